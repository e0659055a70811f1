# HTTP client, async JSON, simple commands, parameter import and export, the
# P2P services and the parameter page router.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/p2p_tunnel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kv_wrapper_http_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/async_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simple_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CParamBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param_router.cpp
)
