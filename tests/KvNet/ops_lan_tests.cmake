# LAN search, change of network settings and remote tests: datagram bodies and
# tables without a network, then the searches and changes against devices
# answering on loopback addresses, and remote tests through the device
# simulator. No test sends a broadcast.
kv_add_test(kvnet_lan_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_lan_unit_test.cpp
  LIBS kv_net
)

kv_add_test(kvnet_lan_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_lan_peer_test.cpp
  LIBS kv_devsim kv_net Qt5::Core
  TIMEOUT 120
)
