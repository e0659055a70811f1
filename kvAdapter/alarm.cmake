# Login reply, alarm and status messages, abilities and authority, the face
# alarm report and face parameter sessions.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/connection_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_reply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/abilities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/human_face_sessions.cpp
)
