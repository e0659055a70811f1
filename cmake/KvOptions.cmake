# Build options shared by every target of the tree.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "build type" FORCE)
endif()

option(KV_BUILD_TESTS "build the tests" ON)
option(KV_BUILD_BENCH "build the benchmarks" OFF)
option(KV_UNITY "unity builds: several sources of a target compiled as one unit" ON)
set(KV_UNITY_BATCH 8 CACHE STRING "sources per unit of a unity build")
option(KV_FAST_LINKER "link with mold (or lld) when the system has it" ON)
option(KV_SANITIZE "AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KV_TSAN "ThreadSanitizer (not together with KV_SANITIZE)" OFF)
option(KV_FUZZ "libFuzzer targets (needs clang)" OFF)
option(KV_PCH "precompiled Qt headers" ON)
# Debug builds link the project's libraries as shared libraries: each of the
# hundred-odd test programs then holds only its own code instead of a static
# copy of nearly the whole tree, which keeps the links short and the build
# folders (above all the sanitizer one) small. Release and fuzzing builds stay
# static, and so do ThreadSanitizer builds: their test programs announce the
# QMutex calls of the project's code, which must then lie in the program.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT KV_FUZZ AND NOT KV_TSAN)
  set(_kv_shared_default ON)
else()
  set(_kv_shared_default OFF)
endif()
option(KV_SHARED_LIBS "the project's libraries as shared libraries" ${_kv_shared_default})
if(KV_SHARED_LIBS)
  set(KV_LIBRARY_TYPE SHARED)
  # A changed library does not relink the programs that use it (the loader
  # finds the new one); a changed header recompiles their sources anyway.
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
else()
  set(KV_LIBRARY_TYPE STATIC)
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Debug builds stay lean: line tables only keep objects and links small.
set(CMAKE_C_FLAGS_DEBUG "-O0 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1" CACHE STRING "" FORCE)

# Every target is a unity build unless a source opts out with
# SKIP_UNITY_BUILD_INCLUSION (each such file says why).
set(CMAKE_UNITY_BUILD ${KV_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})

# Objects do not depend on where the tree lies: file names in debug
# information, __FILE__ and the unity sources' includes are relative to the
# source and build folders (the later map wins for a build folder inside the
# source folder). A fresh clone of the same commit in another folder so hits
# the compiler cache of an earlier build.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
  # ccache rewrites absolute paths below CCACHE_BASEDIR to relative ones; the
  # base is the folder holding both trees. The build folder itself stays out
  # of the hash (CCACHE_NOHASHDIR): the prefix maps above keep it out of the
  # objects.
  set(_base "${CMAKE_SOURCE_DIR}")
  string(FIND "${CMAKE_BINARY_DIR}/" "${_base}/" _at)
  while(NOT _at EQUAL 0 AND NOT _base STREQUAL "/")
    get_filename_component(_base "${_base}" DIRECTORY)
    string(FIND "${CMAKE_BINARY_DIR}/" "${_base}/" _at)
  endwhile()
  if(_base STREQUAL "/")
    set(_base "${CMAKE_SOURCE_DIR}")
  endif()
  set(_launcher "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;CCACHE_BASEDIR=${_base};CCACHE_NOHASHDIR=1;${KV_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER "${_launcher}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${_launcher}")
endif()

# mold links the test programs several times faster than GNU ld; lld where
# mold is missing or too old. The compiler must accept -fuse-ld= for it.
# mold before 2.4 (Debian 12 has 1.10) counts thread-local data without file
# space (.tbss) into the read-only-after-relocation span: when .tbss falls in
# the gap after the text segment, that span starts on a page no segment maps
# and the loader fails before main ("cannot apply additional memory protection
# after relocation"), depending only on the program's sizes.
# ThreadSanitizer builds keep GNU ld: the test programs' QMutex and QSemaphore
# announcements must stay local to the program (a version script), and mold
# exports them to Qt's own libraries anyway.
set(KV_LINKER "default")
if(KV_FAST_LINKER AND NOT KV_TSAN)
  include(CheckLinkerFlag)
  foreach(_ld mold lld)
    find_program(KV_LD_${_ld} NAMES ${_ld} ld.${_ld})
    if(KV_LD_${_ld} AND _ld STREQUAL "mold")
      execute_process(COMMAND "${KV_LD_${_ld}}" --version OUTPUT_VARIABLE _ld_version ERROR_QUIET)
      set(_ld_number "")
      if(_ld_version MATCHES "mold ([0-9]+(\\.[0-9]+)+)")
        set(_ld_number "${CMAKE_MATCH_1}")
      endif()
      if(NOT _ld_number OR _ld_number VERSION_LESS 2.4)
        message(STATUS "Linker: not mold ${_ld_number}, which puts .tbss into RELRO")
        continue()
      endif()
    endif()
    if(KV_LD_${_ld})
      check_linker_flag(CXX "-fuse-ld=${_ld}" KV_CXX_LINKS_WITH_${_ld})
      if(KV_CXX_LINKS_WITH_${_ld})
        add_link_options("-fuse-ld=${_ld}")
        set(KV_LINKER ${_ld})
        break()
      endif()
    endif()
  endforeach()
endif()
message(STATUS "Linker: ${KV_LINKER}")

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
