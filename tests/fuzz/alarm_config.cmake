# The AI alarm page's reply readers. Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_alarm_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_config_fuzz_entry.cpp
  LIBS kv_ai_alarmconfig)

kv_add_test(fuzz_alarm_config_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_config_corpus_test.cpp
  LIBS kv_fuzz_alarm_config
)

kv_fuzz_target(alarm_config ENTRY kvfuzz_alarm_config INIT kvfuzz_alarm_config_init LIBRARY kv_fuzz_alarm_config CORPUS corpus/alarm_config
  DICT json.dict)
