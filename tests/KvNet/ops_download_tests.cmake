# Record download: the parts without a device (calendar seconds, names,
# codes, percentages, the stream client's request and statuses, argument
# checks), and downloads over the media port against the simulated device,
# checked with ffprobe.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KVD_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

kv_add_test(kvnet_download_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_download_unit_test.cpp
  LIBS kv_net PkgConfig::KVD_JSONCPP
  ENV TZ=UTC
)

kv_add_test(kvnet_download_media_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_download_media_test.cpp
  LIBS kv_devsim kv_net kv_recordfile kv_record_testutil Qt5::Core PkgConfig::KVD_JSONCPP
  ENV TZ=UTC
  TIMEOUT 180
)

# A device reached over its HTTP API: stream key from the scripted HTTP peer,
# the download through the stream client against the stream simulator.
kv_add_test(kvnet_download_http_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ops_download_http_test.cpp
  LIBS kv_devsim kv_net kv_recordfile Qt5::Core PkgConfig::KVD_JSONCPP
  ENV TZ=UTC
  TIMEOUT 120
)
