# Play instances, decoding, audio and talk (player/play and platform sinks).
add_library(kv_playcore_testutil STATIC play/PlayTestUtil.cpp)
target_link_libraries(kv_playcore_testutil PUBLIC kv_record_testutil kv_player kv_platform Qt5::Core)
target_include_directories(kv_playcore_testutil PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/play")
kv_target_defaults(kv_playcore_testutil)
set_target_properties(kv_playcore_testutil PROPERTIES AUTOMOC OFF)

find_library(KV_TEST_SPANDSP_LIB spandsp REQUIRED)

kv_add_test(player_standard_frame_test LABEL unit
  SOURCES play/standard_frame_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_capi_test LABEL unit
  SOURCES play/capi_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_decoder_test LABEL unit
  SOURCES play/decoder_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 400)

kv_add_test(player_bframe_test LABEL unit
  SOURCES play/bframe_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 120)

kv_add_test(player_picture_pool_test LABEL unit
  SOURCES play/picture_pool_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 120)

kv_add_test(player_stream_test LABEL unit
  SOURCES play/stream_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_audio_test LABEL unit
  SOURCES play/audio_test.cpp
  LIBS kv_playcore_testutil ${KV_TEST_SPANDSP_LIB}
  TIMEOUT 300)

kv_add_test(player_audio_codec_test LABEL unit
  SOURCES play/audio_codec_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_talk_test LABEL unit
  SOURCES play/talk_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_local_record_test LABEL unit
  SOURCES play/record_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

# Every recording format, read back by ffprobe/ffmpeg and the client's reader.
kv_add_test(player_recording_formats_test LABEL unit
  SOURCES play/recording_formats_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_localfile_test LABEL unit
  SOURCES play/localfile_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 400)

kv_add_test(player_sync_test LABEL unit
  SOURCES play/sync_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 120)

kv_add_test(player_still_wait_test LABEL unit
  SOURCES play/still_wait_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_capture_test LABEL unit
  SOURCES play/capture_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 120)

kv_add_test(player_convert_test LABEL unit
  SOURCES play/convert_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

kv_add_test(player_settings_test LABEL unit
  SOURCES play/settings_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 120)

kv_add_test(player_render_settings_test LABEL unit
  SOURCES play/render_settings_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 120)

# Every input handed to libavcodec's parsers and decoders is padded or copied.
# A program of its own: it stands in front of libavcodec's parser.
kv_add_test(player_padding_test LABEL unit
  PROGRAM test_player_padding
  SOURCES play/padding_test.cpp
  LIBS kv_playcore_testutil
  TIMEOUT 300)

# Other writers' files (AVI, MP4, fragmented MP4) against ffmpeg's reading,
# the rows grown from a matrix: a group per part of it, so that they run side
# by side and each stays short on a loaded machine.
foreach(_part avi mp4 fmp4 avi_layout mp4_layout fmp4_layout)
  kv_add_test(player_other_writers_${_part}_test LABEL unit
    SOURCES play/other_writers_${_part}_test.cpp play/OtherWritersTable.cpp
    LIBS kv_playcore_testutil
    TIMEOUT 300)
endforeach()
