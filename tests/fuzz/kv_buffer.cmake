# The frame buffer's request documents and frame path: entry library, corpus
# replay, fuzzers.
kv_fuzz_library(kv_fuzz_kv_buffer SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_fuzz_entries.cpp LIBS kv_buffer)
if(KV_SANITIZE)
  # RapidJSON 1.1.0 (Debian 12) adds an offset to its still-empty parse stack
  # (a null pointer) before the first allocation; later releases compare
  # sizes instead. Its parser is instantiated only in this file.
  target_compile_options(kv_fuzz_kv_buffer PRIVATE -fno-sanitize=pointer-overflow)
endif()

kv_add_test(fuzz_kv_buffer_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kv_buffer_corpus_test.cpp
  LIBS kv_fuzz_kv_buffer
)

kv_fuzz_target(kv_buffer_request ENTRY kvfuzz_kv_buffer_request LIBRARY kv_fuzz_kv_buffer
  CORPUS corpus/kv_buffer_request DICT json.dict)
kv_fuzz_target(kv_buffer_frames ENTRY kvfuzz_kv_buffer_frames LIBRARY kv_fuzz_kv_buffer
  CORPUS corpus/kv_buffer_frames)
