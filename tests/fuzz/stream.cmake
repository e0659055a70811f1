# The stream protocol's message parser: entry library, corpus replay, fuzzer.
add_library(kv_fuzz_stream_frame STATIC ${CMAKE_CURRENT_LIST_DIR}/stream_frame_fuzz_entry.cpp)
target_link_libraries(kv_fuzz_stream_frame PUBLIC kv_net)
target_include_directories(kv_fuzz_stream_frame PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
kv_target_defaults(kv_fuzz_stream_frame)
set_target_properties(kv_fuzz_stream_frame PROPERTIES AUTOMOC OFF)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KV_FUZZ_STREAM_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
target_link_libraries(kv_fuzz_stream_frame PUBLIC PkgConfig::KV_FUZZ_STREAM_JSONCPP)

kv_add_test(fuzz_stream_frame_corpus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_corpus_replay_test.cpp
  LIBS kv_fuzz_stream_frame
)

if(KV_FUZZ)
  add_executable(kv_stream_frame_fuzzer ${CMAKE_CURRENT_LIST_DIR}/stream_frame_fuzzer.cpp)
  target_link_libraries(kv_stream_frame_fuzzer PRIVATE kv_fuzz_stream_frame)
  target_link_options(kv_stream_frame_fuzzer PRIVATE -fsanitize=fuzzer)
  kv_target_defaults(kv_stream_frame_fuzzer)
  set_target_properties(kv_stream_frame_fuzzer PROPERTIES AUTOMOC OFF)
endif()
