# LAN search and modification and the remote tests of the wrapper: records,
# reports and binary layouts without a network; searches and changes against
# devices answering on loopback addresses; remote tests through a logged-in
# simulated device. No test sends a broadcast.
kv_add_test(kvwrap_lan_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lan_unit_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_lan_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lan_peer_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 120
)
