# Wrapper tools: the parameter page router, the P2P services, the HTTP
# client's record and null handles without a device; the HTTP client against
# a local Python peer and the device tools on a logged-in simulated device.
kv_add_test(kvwrap_tools_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tools_unit_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_tools_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tools_peer_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 180
)
