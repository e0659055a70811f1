# The AI request object's reply and alarm intake. Entry library, corpus
# replay, fuzzer.
kv_fuzz_library(kv_fuzz_face_operate SOURCES ${CMAKE_CURRENT_LIST_DIR}/face_operate_fuzz_entry.cpp LIBS kv_ai_faceops)

kv_add_test(fuzz_face_operate_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/face_operate_corpus_test.cpp
  LIBS kv_fuzz_face_operate
)

kv_fuzz_target(face_operate ENTRY kvfuzz_face_operate INIT kvfuzz_face_operate_init LIBRARY kv_fuzz_face_operate
  CORPUS corpus/face_operate DICT json.dict)
