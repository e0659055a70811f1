# Renderers of decoded pictures, overlay pictures and snapshots.
list(APPEND KV_RENDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/render/kv_yuv_color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/opengl_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/kv_png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/BaseRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/AppleRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/SafariRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/GlRendererFactory.cpp
)
