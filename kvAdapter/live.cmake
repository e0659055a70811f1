# Live view: preview sessions, window operations on a session's play
# instance, PTZ commands and device pictures, two-way talk.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_window_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ptz_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/talk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_device.cpp
)
