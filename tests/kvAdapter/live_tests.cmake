# Live view: preview, window operations, PTZ, device pictures and talk.
kv_add_test(kvwrap_live_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/live_unit_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_live_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/live_peer_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 300
)

# The calls over a socket of their own (a picture the device takes, the
# parameter backup, the device log) while the client logs the device out. A
# program of its own: it stands in front of the C library's address look-up.
kv_add_test(kvwrap_own_socket_logout_tests LABEL peer
  PROGRAM test_kvwrap_own_socket_logout
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/own_socket_logout_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core ${CMAKE_DL_LIBS}
  TIMEOUT 120
)
