# Renderer tests: PNG overlays, geometry, snapshots (ffmpeg is the referee)
# and drawing into an offscreen EGL surface (software rendering is enough).
find_package(ZLIB REQUIRED)
add_library(kv_render_testutil STATIC ${CMAKE_CURRENT_LIST_DIR}/render/RenderTestUtil.cpp)
target_link_libraries(kv_render_testutil PUBLIC kv_testsupport Qt5::Gui ZLIB::ZLIB)
target_include_directories(kv_render_testutil PUBLIC "${CMAKE_CURRENT_LIST_DIR}/render")
kv_target_defaults(kv_render_testutil)
set_target_properties(kv_render_testutil PROPERTIES AUTOMOC OFF)

kv_add_test(render_png_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/png_test.cpp
  LIBS kv_render kv_render_testutil)

kv_add_test(render_geometry_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/geometry_test.cpp
  LIBS kv_render kv_render_testutil)

kv_add_test(render_snapshot_test LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/snapshot_test.cpp
  LIBS kv_render kv_render_testutil)

kv_add_test(render_gl_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/gl_render_test.cpp
  LIBS kv_render kv_render_testutil)

kv_add_test(render_legacy_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/legacy_render_test.cpp
  LIBS kv_render kv_render_testutil)

# Starts an X server of its own (Xvfb) for its windows.
find_package(X11 REQUIRED)
kv_add_test(render_window_surface_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/window_surface_test.cpp
  LIBS kv_render kv_render_testutil X11::X11)
if(KV_SANITIZE)
  # Mesa's X11 EGL driver leaks a few blocks (a bare EGL window program does
  # too) and is unloaded by eglTerminate before the leak check, so no
  # suppression can name its frames: this one test runs without it.
  set_property(TEST render_window_surface_test APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()


# Texts need the application's fonts: a GUI group (offscreen QApplication).
kv_add_test(render_legacy_text_test LABEL gui GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/legacy_text_test.cpp
  LIBS kv_render kv_render_testutil)
