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
  LIBS kv_devsim kv_net kv_recordfile kv_record_testutil PkgConfig::KVT_STREAM_JSONCPP
  ENV TZ=UTC
  TIMEOUT 120
)

# The connection's live preview loop over the stream protocol, against the
# key peer and the stream simulator behind one port.
kv_add_test(kvnet_live_http_tests LABEL peer
  SOURCES
    live_http_preview_test.cpp
  LIBS kv_devsim kv_net Qt5::Core PkgConfig::KVT_STREAM_JSONCPP
  ENV TZ=UTC
  TIMEOUT 120
)
