# Build options shared by every target of the tree.
option(KV_BUILD_TESTS "build the tests" ON)
option(KV_BUILD_BENCH "build the benchmarks" OFF)
option(KV_UNITY "unity builds for the large GUI targets" OFF)
option(KV_SANITIZE "AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KV_TSAN "ThreadSanitizer (not together with KV_SANITIZE)" OFF)
option(KV_FUZZ "libFuzzer targets (needs clang)" OFF)
option(KV_PCH "precompiled Qt headers" ON)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "build type" FORCE)
endif()
# Debug builds stay lean: line tables only keep objects and links small.
set(CMAKE_C_FLAGS_DEBUG "-O0 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1" CACHE STRING "" FORCE)

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
  set(_launcher "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};${KV_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER "${_launcher}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${_launcher}")
endif()

if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # precompiled headers and sanitizer flags mix poorly with ccache's checks
  set(KV_PCH OFF)
endif()

if(KV_TSAN)
  if(KV_SANITIZE)
    message(FATAL_ERROR "KV_TSAN and KV_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(KV_PCH OFF)
endif()

if(KV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The coverage hooks need a run-time in every program, not only in the
  # fuzzers; a sanitizer's run-time brings them, otherwise clang links the
  # small UBSan one for them.
  if(NOT (KV_SANITIZE OR KV_TSAN))
    add_link_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

# Output layout: the client and its data files in one folder, as installed.
set(KV_RUNTIME_DIR "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${KV_RUNTIME_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${KV_RUNTIME_DIR}")
