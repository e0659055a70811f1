# The client's receive path of the multicast discovery exchange: a datagram
# through envelope, opening, DecReply and dispatch (seeds written by
# make_multicast_corpus.py).
kv_fuzz_library(kv_fuzz_multicast SOURCES ${CMAKE_CURRENT_LIST_DIR}/multicast_fuzz_entry.cpp LIBS kv_comm)
kv_add_test(fuzz_multicast_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/multicast_corpus_test.cpp
  LIBS kv_fuzz_multicast
)
kv_fuzz_target(multicast_datagram ENTRY kvfuzz_multicast_datagram INIT kvfuzz_multicast_datagram_init LIBRARY kv_fuzz_multicast
  CORPUS corpus/multicast_datagram)
