# The stream protocol's message parser: entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_stream_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_frame_fuzz_entry.cpp
  LIBS kv_net PkgConfig::KV_FUZZ_JSONCPP)

kv_add_test(fuzz_stream_frame_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_corpus_replay_test.cpp
  LIBS kv_fuzz_stream_frame
)

kv_fuzz_target(stream_frame ENTRY kvfuzz_stream_frame LIBRARY kv_fuzz_stream_frame CORPUS corpus/stream_frame)
