# Alarm request (HTTP long poll and media-port reports) and the alarm
# parameter channel.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KVA_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

kv_add_test(kvnet_ops_alarm_unit_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ops_alarm_unit_test.cpp
  LIBS kv_net PkgConfig::KVA_JSONCPP
)

kv_add_test(kvnet_ops_alarm_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_alarm_media_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ops_alarm_http_test.cpp
  LIBS kv_devsim kv_net Qt5::Core PkgConfig::KVA_JSONCPP
  TIMEOUT 120
)
