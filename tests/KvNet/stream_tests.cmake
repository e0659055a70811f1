# The stream protocol: message layer and parser without a network, and the four
# kinds of stream client against the device simulator over loopback.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KVT_STREAM_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

kv_add_test(kvnet_stream_unit_tests LABEL unit
  SOURCES
    stream_message_test.cpp
  LIBS kv_net PkgConfig::KVT_STREAM_JSONCPP
  ENV TZ=UTC
)

kv_add_test(kvnet_stream_peer_tests LABEL peer
  SOURCES
    stream_peer_test.cpp
  LIBS kv_devsim kv_net kv_recordfile PkgConfig::KVT_STREAM_JSONCPP
  ENV TZ=UTC
  TIMEOUT 120
)
