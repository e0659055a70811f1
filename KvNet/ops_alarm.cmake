# Alarm request (HTTP long poll and media-port report subscription) and the
# alarm parameter info channel.
list(APPEND KV_NET_OPS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/alarm_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alarm_param_info.cpp
)
