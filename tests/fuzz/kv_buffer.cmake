# The frame buffer's request documents and frame path: entry library, corpus
# replay, fuzzers.
kv_fuzz_library(kv_fuzz_kv_buffer SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_fuzz_entries.cpp LIBS kv_buffer)

kv_add_test(fuzz_kv_buffer_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_corpus_test.cpp
  LIBS kv_fuzz_kv_buffer
)

kv_fuzz_target(kv_buffer_request ENTRY kvfuzz_kv_buffer_request LIBRARY kv_fuzz_kv_buffer
  CORPUS corpus/kv_buffer_request DICT json.dict)
kv_fuzz_target(kv_buffer_frames ENTRY kvfuzz_kv_buffer_frames LIBRARY kv_fuzz_kv_buffer
  CORPUS corpus/kv_buffer_frames)
