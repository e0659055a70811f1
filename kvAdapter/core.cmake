# Wrapper frame: the C interface's start-up and log, the device object, the
# session base, login and connection, the login reply.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/base_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kv_wrapper_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kv_wrapper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CKvDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_callbacks.cpp
)
