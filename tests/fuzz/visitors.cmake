# The repeat visitors page's reply rules. Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_visitors SOURCES ${CMAKE_CURRENT_LIST_DIR}/visitors_fuzz_entry.cpp LIBS kv_ai_visitors)

kv_add_test(fuzz_visitors_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/visitors_corpus_test.cpp
  LIBS kv_fuzz_visitors
)

kv_fuzz_target(visitors ENTRY kvfuzz_visitors INIT kvfuzz_visitors_init LIBRARY kv_fuzz_visitors CORPUS corpus/visitors DICT json.dict)
