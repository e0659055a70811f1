# The RTSP client: parsers and depacketizers in memory, then sessions against
# GStreamer's RTSP server and a scripted server on loopback.
kv_add_test(rtsp_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rtsp_message_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtsp_sdp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtsp_auth_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtsp_depacketizer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hl_strand_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtsp_upkeep_test.cpp
  LIBS kv_rtsp
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp
)

kv_add_test(rtsp_gst_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_gst_peer_test.cpp
  LIBS kv_rtsp kv_net
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp ${PROJECT_SOURCE_DIR}/KvNet
  TIMEOUT 300
)

kv_add_test(rtsp_script_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_script_peer_test.cpp
  LIBS kv_rtsp
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp
  TIMEOUT 300
)

# Session upkeep against the scripted server: keep-alive, checked PLAY,
# TEARDOWN, redirects, server requests, track URLs and granted channels.
kv_add_test(rtsp_upkeep_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_upkeep_peer_test.cpp
  LIBS kv_rtsp
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp
  TIMEOUT 300
)
# One session kept for 90 s by keep-alives alone: a group of its own for its length.
kv_add_test(rtsp_upkeep_long_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_upkeep_long_peer_test.cpp
  LIBS kv_rtsp
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp
  TIMEOUT 300
)

kv_add_test(rtsp_tunnel_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_tunnel_test.cpp
  LIBS kv_rtsp kv_net
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp ${PROJECT_SOURCE_DIR}/KvNet
  TIMEOUT 300
)

# The audio back-channel: packets in memory, then the talk exchange against a
# scripted server (caller-fed, from the frame buffer, through the client) and
# GStreamer's ONVIF server with its back-channel.
kv_add_test(rtsp_talk_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_talk_test.cpp
  LIBS kv_rtsp
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/rtsp
  TIMEOUT 300
)

# The frame buffer: allocator, streams, readers and reports in memory; the
# final stop in a run of its own.
kv_add_test(kv_buffer_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_test_util.h
  LIBS kv_buffer
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/buffer
)
kv_add_test(kv_buffer_stop_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_stop_test.cpp
  LIBS kv_buffer
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/buffer
)
# Writers and readers on several threads; a program of its own so that a
# ThreadSanitizer build needs only the frame buffer.
kv_add_test(kv_buffer_thread_tests LABEL unit PROGRAM test_kv_buffer_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_thread_test.cpp ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_test_util.h
  LIBS kv_buffer
  INCLUDES ${PROJECT_SOURCE_DIR}/KvOnvifs/onvif/buffer
  TIMEOUT 180
)
