# Devices answering LAN search and change datagrams on loopback addresses.
target_sources(kv_devsim PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LanResponder.cpp)
