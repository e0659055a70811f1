# Fisheye correction: tables of defaults, clamps and interaction formulas,
# meshes checked against an independent script, and offscreen renders. The
# corrector is linked from kv_render, which compiles it.
# name, source
set(_kv_fish_tests
  "player_fisheye_math_test|fisheye_math_test.cpp"
  "player_fisheye_model_test|fisheye_model_test.cpp"
  "player_fisheye_ctrl_test|fisheye_ctrl_test.cpp"
  "player_fisheye_mesh_test|fisheye_mesh_test.cpp"
  "player_fisheye_render_test|fisheye_render_test.cpp"
)
foreach(_t IN LISTS _kv_fish_tests)
  string(REPLACE "|" ";" _parts "${_t}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _src)
  if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/fisheye/${_src}")
    kv_add_test(${_name} LABEL unit
      SOURCES fisheye/${_src}
      LIBS kv_render kv_platform_gl Qt5::Gui
      INCLUDES ${PROJECT_SOURCE_DIR}/player/fisheye
      TIMEOUT 120)
  endif()
endforeach()
