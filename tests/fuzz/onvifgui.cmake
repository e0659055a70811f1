# The GUI's ONVIF bridge: parameter, PTZ and login texts and the adapter's
# answers and reports. Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_onvif_gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/onvif_gui_bridge_fuzz_entry.cpp LIBS kv_onvifgui)

kv_add_test(fuzz_onvif_gui_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/onvif_gui_corpus_test.cpp
  LIBS kv_fuzz_onvif_gui
)

kv_fuzz_target(onvif_gui_bridge ENTRY kvfuzz_onvif_gui_bridge LIBRARY kv_fuzz_onvif_gui
  CORPUS corpus/onvif_gui_bridge DICT json.dict)
