# Record search, record index, local, remote and synchronous playback, file
# conversion and file time.
kv_add_test(kvwrap_playback_unit_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback_unit_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_playback_local_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback_local_test.cpp
  LIBS kv_sdkwrapper kv_playcore_testutil kv_net kv_player Qt5::Core
  TIMEOUT 300
)

kv_add_test(kvwrap_playback_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/playback_peer_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_devsim_recording kv_net kv_player Qt5::Core
  TIMEOUT 300
)

