# The ONVIF client's reply readers (fed from memory), WS-Discovery answers and
# text scanners: one entry library, three libFuzzer programs with their seed
# corpora (corpus/onvif_*, written by make_onvif_corpus.py) and one replay.
kv_fuzz_library(kv_fuzz_onvif SOURCES ${CMAKE_CURRENT_LIST_DIR}/onvif_fuzz_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/onvif_attr_lists_fuzz_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/onvif_osd_analytics_fuzz_entry.cpp ${CMAKE_CURRENT_LIST_DIR}/onvif_transfer_fuzz_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/onvif_search_fuzz_entry.cpp ${CMAKE_CURRENT_LIST_DIR}/onvif_alarm_fuzz_entry.cpp
  LIBS kv_onvif)

kv_add_test(fuzz_onvif_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/onvif_corpus_test.cpp
  LIBS kv_fuzz_onvif
)

kv_fuzz_target(onvif_reply ENTRY kvfuzz_onvif_reply LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_reply DICT onvif.dict)
kv_fuzz_target(onvif_probe_matches ENTRY kvfuzz_onvif_probe_matches LIBRARY kv_fuzz_onvif
  CORPUS corpus/onvif_probe_matches DICT onvif.dict)
kv_fuzz_target(onvif_text ENTRY kvfuzz_onvif_text LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_text)
kv_fuzz_target(onvif_attr_lists ENTRY kvfuzz_onvif_attr_lists LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_attr_lists)
kv_fuzz_target(onvif_osd_analytics_reply ENTRY kvfuzz_onvif_osd_analytics_reply LIBRARY kv_fuzz_onvif
  CORPUS corpus/onvif_osd_analytics_reply DICT onvif.dict)
kv_fuzz_target(onvif_active_cells ENTRY kvfuzz_onvif_active_cells LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_active_cells)
kv_fuzz_target(onvif_notify_request ENTRY kvfuzz_onvif_notify_request LIBRARY kv_fuzz_onvif
  CORPUS corpus/onvif_notify_request)
kv_fuzz_target(onvif_transfer_uri ENTRY kvfuzz_onvif_transfer_uri LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_transfer_uri)
kv_fuzz_target(onvif_search_reply ENTRY kvfuzz_onvif_search_reply LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_search_reply
  DICT onvif.dict)
kv_fuzz_target(onvif_alarm_push ENTRY kvfuzz_onvif_alarm_push LIBRARY kv_fuzz_onvif CORPUS corpus/onvif_alarm_push)
