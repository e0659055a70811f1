# The ONVIF adapter's camera texts of its record search and parameter groups:
# one entry library, one libFuzzer program with its seed corpus
# (corpus/onvif_adapter_texts) and its replay.
kv_fuzz_library(kv_fuzz_onvif_adapter_ops SOURCES ${CMAKE_CURRENT_LIST_DIR}/onvif_adapter_ops_fuzz_entry.cpp
  LIBS kv_onvif)

kv_add_test(fuzz_onvif_adapter_ops_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/onvif_adapter_ops_corpus_test.cpp
  LIBS kv_fuzz_onvif_adapter_ops
)

kv_fuzz_target(onvif_adapter_texts ENTRY kvfuzz_onvif_adapter_texts LIBRARY kv_fuzz_onvif_adapter_ops
  CORPUS corpus/onvif_adapter_texts)
