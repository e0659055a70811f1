# The face search page's device side: listings, pages and compare answers.
# Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_face_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/face_search_fuzz_entry.cpp LIBS kv_ai_search)

kv_add_test(fuzz_face_search_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/face_search_corpus_test.cpp
  LIBS kv_fuzz_face_search
)

kv_fuzz_target(face_search ENTRY kvfuzz_face_search INIT kvfuzz_face_search_init LIBRARY kv_fuzz_face_search
  CORPUS corpus/face_search DICT json.dict)
