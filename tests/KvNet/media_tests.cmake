# Media-port sessions against the simulated device: live preview, remote
# playback, talk, record search; the socket's message and pack rules; the
# HTTP client handle against a scripted HTTP peer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KVM_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

kv_add_test(kvnet_media_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_socket_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_search_parse_test.cpp
  LIBS kv_net PkgConfig::KVM_JSONCPP
)

kv_add_test(kvnet_media_live_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_live_test.cpp
  LIBS kv_devsim kv_net Qt5::Core
  TIMEOUT 120
)

kv_add_test(kvnet_media_playback_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_playback_test.cpp
  LIBS kv_devsim kv_net Qt5::Core
  TIMEOUT 120
)

kv_add_test(kvnet_media_talk_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_talk_test.cpp
  LIBS kv_devsim kv_net Qt5::Core
  TIMEOUT 120
)

kv_add_test(kvnet_media_search_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_search_test.cpp
  LIBS kv_devsim kv_net Qt5::Core PkgConfig::KVM_JSONCPP
  TIMEOUT 120
)

kv_add_test(kvnet_media_http_client_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/media_http_client_test.cpp
  LIBS kv_devsim kv_net Qt5::Core PkgConfig::KVM_JSONCPP
  TIMEOUT 120
)

kv_add_test(kvnet_recorder_sim_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/recorder_sim_test.cpp
  LIBS kv_devsim kv_devsim_recording kv_net Qt5::Core
  TIMEOUT 120
)
