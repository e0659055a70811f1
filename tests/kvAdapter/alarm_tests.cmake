# Login reply, alarm and status messages, abilities and authority, the face
# report block and the face sessions.
kv_add_test(kvwrap_alarm_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/alarm_login_reply_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alarm_messages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alarm_abilities_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alarm_face_report_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_alarm_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/alarm_face_session_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 120
)
