# The topology page's link analysis of the switches' neighbour replies.
# Entry library, corpus replay, fuzzer.
kv_fuzz_library(kv_fuzz_topology SOURCES ${CMAKE_CURRENT_LIST_DIR}/topology_fuzz_entry.cpp LIBS kv_switch_topology)

kv_add_test(fuzz_topology_corpus_tests LABEL unit GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/topology_corpus_test.cpp
  LIBS kv_fuzz_topology
)

kv_fuzz_target(topology ENTRY kvfuzz_topology INIT kvfuzz_topology_init LIBRARY kv_fuzz_topology CORPUS corpus/topology DICT json.dict)
