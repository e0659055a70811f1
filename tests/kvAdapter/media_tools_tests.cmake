# Playback thumbnails (remote and local) and the remote upgrade of the wrapper.
kv_add_test(kvwrap_media_tools_unit_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_tools_unit_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_media_tools_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_tools_peer_test.cpp
  LIBS kv_wrapper_testsupport kv_playcore_testutil kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 300
)
