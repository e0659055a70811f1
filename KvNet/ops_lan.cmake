# LAN search and change of network settings by datagram, remote tests.
list(APPEND KV_NET_OPS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/search_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modify_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote_test.cpp
)
