# Thumbnails, timing, capture, device pictures and the remote upgrade against
# the simulated device and a python HTTP peer.
kv_add_test(kvnet_ops_media_upgrade_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_media_upgrade_test.cpp
  LIBS kv_devsim kv_net Qt5::Core
  TIMEOUT 120
)

find_package(PkgConfig REQUIRED)
pkg_check_modules(KVMT_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
kv_add_test(kvnet_ops_media_tools_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_media_tools_test.cpp
  LIBS kv_devsim kv_net Qt5::Core PkgConfig::KVMT_JSONCPP
  TIMEOUT 120
)
