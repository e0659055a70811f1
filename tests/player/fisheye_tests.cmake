# Fisheye correction: tables of defaults, clamps and interaction formulas,
# meshes checked against an independent script, and offscreen renders.
set(KV_FISHEYE_SOURCES)
include(${PROJECT_SOURCE_DIR}/player/fisheye.cmake)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(Threads REQUIRED)

# The corrector on its own (with the shared colour conversion it draws with),
# so that its tests do not wait for the whole renderer library.
add_library(kv_fisheye_testlib STATIC ${KV_FISHEYE_SOURCES} ${PROJECT_SOURCE_DIR}/player/render/kv_yuv_color.cpp)
target_include_directories(kv_fisheye_testlib PUBLIC "${PROJECT_SOURCE_DIR}/player" "${PROJECT_SOURCE_DIR}/player/fisheye")
target_link_libraries(kv_fisheye_testlib PUBLIC OpenGL::OpenGL Threads::Threads)
kv_target_defaults(kv_fisheye_testlib)
set_target_properties(kv_fisheye_testlib PROPERTIES AUTOMOC OFF)

# name, source, extra libraries
set(_kv_fish_tests
  "player_fisheye_math_test|fisheye_math_test.cpp|"
  "player_fisheye_model_test|fisheye_model_test.cpp|"
  "player_fisheye_ctrl_test|fisheye_ctrl_test.cpp|"
  "player_fisheye_mesh_test|fisheye_mesh_test.cpp|"
  "player_fisheye_render_test|fisheye_render_test.cpp|kv_platform_gl"
)
foreach(_t IN LISTS _kv_fish_tests)
  string(REPLACE "|" ";" _parts "${_t}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _src)
  list(GET _parts 2 _extra)
  if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/fisheye/${_src}")
    kv_add_test(${_name} LABEL unit
      SOURCES fisheye/${_src}
      LIBS kv_fisheye_testlib ${_extra}
      TIMEOUT 120)
  endif()
endforeach()
if(TARGET player_fisheye_render_test)
  find_package(Qt5 REQUIRED COMPONENTS Gui)
  target_link_libraries(player_fisheye_render_test PRIVATE Qt5::Gui)
endif()
