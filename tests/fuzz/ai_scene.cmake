# The AI scene window's reply dispatch. Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_ai_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_scene_fuzz_entry.cpp LIBS kv_ai_scene)

kv_add_test(fuzz_ai_scene_corpus_tests LABEL unit GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_scene_corpus_test.cpp
  LIBS kv_fuzz_ai_scene
)

kv_fuzz_target(ai_scene ENTRY kvfuzz_ai_scene INIT kvfuzz_ai_scene_init LIBRARY kv_fuzz_ai_scene CORPUS corpus/ai_scene DICT json.dict)
