# The alarm engine's decoders of device alarm reports (binary records, the
# HTTP alarm push, the ONVIF alarm status), with the seed corpus
# corpus/alarm_report and its replay.
kv_fuzz_library(kv_fuzz_alarm_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_report_fuzz_entry.cpp
  LIBS kv_alarm_engine kv_sdkwrapper)

kv_add_test(fuzz_alarm_corpus_tests LABEL unit PROGRAM test_fuzz_alarm
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_corpus_test.cpp
  LIBS kv_fuzz_alarm_report
)
kv_fuzz_target(alarm_report ENTRY kvfuzz_alarm_report INIT kvfuzz_alarm_report_init LIBRARY kv_fuzz_alarm_report CORPUS corpus/alarm_report
  DICT json.dict)
