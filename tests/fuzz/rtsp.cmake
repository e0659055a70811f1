# The RTSP client's parsers of camera bytes: entry library, corpus replay, fuzzers.
kv_fuzz_library(kv_fuzz_rtsp SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_fuzz_entries.cpp LIBS kv_rtsp)

kv_add_test(fuzz_rtsp_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_corpus_test.cpp
  LIBS kv_fuzz_rtsp
)

foreach(parser rtsp_reply rtsp_sdp rtsp_interleaved rtsp_tunnel_reply)
  kv_fuzz_target(${parser} ENTRY kvfuzz_${parser} LIBRARY kv_fuzz_rtsp CORPUS corpus/${parser} DICT rtsp.dict)
endforeach()
