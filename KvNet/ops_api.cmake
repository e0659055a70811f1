# The rest of the flat interface: connection calls, query-set requests
# (PTZ, searches, JSON and parameter requests), own-socket requests and the
# calls with fixed results.
list(APPEND KV_NET_OPS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kvnet_api_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvnet_api_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvnet_api_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvnet_api_stubs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_socket_requests.cpp
)
