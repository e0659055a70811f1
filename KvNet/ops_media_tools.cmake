# Thumbnails, timing, capture, device pictures and the remote upgrade.
list(APPEND KV_NET_OPS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/media_tools_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote_upgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timing.cpp
)
