# The plate pages' list files, capture search replies and plate database
# replies. Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_plates SOURCES ${CMAKE_CURRENT_LIST_DIR}/plates_fuzz_entry.cpp LIBS kv_ai_plate_search)

kv_add_test(fuzz_plates_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plates_corpus_test.cpp
  LIBS kv_fuzz_plates
)

kv_fuzz_target(plates ENTRY kvfuzz_plates INIT kvfuzz_plates_init LIBRARY kv_fuzz_plates CORPUS corpus/plates DICT json.dict)
