# Helpers that give every target of the tree the same warnings and build aids.

set(KV_WARNINGS -Wall -Wextra)

# kv_target_defaults(<target>): warnings for the project's own code.
function(kv_target_defaults target)
  target_compile_options(${target} PRIVATE ${KV_WARNINGS})
endfunction()

# kv_qt_pch(<target> [WIDGETS]): precompiled Qt headers for a Qt-heavy target;
# WIDGETS adds QtGui and QtWidgets to QtCore.
function(kv_qt_pch target)
  cmake_parse_arguments(A "WIDGETS" "" "" ${ARGN})
  if(KV_PCH)
    if(A_WIDGETS)
      target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/kv_qt_pch.h")
    else()
      target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/kv_qt_core_pch.h")
    endif()
  endif()
endfunction()

# kv_add_library(<name> [QT|WIDGETS] [UNITY] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of one layer; its folder is its public include root.
# QT precompiles the QtCore headers, WIDGETS those of QtCore, QtGui and QtWidgets.
function(kv_add_library name)
  cmake_parse_arguments(A "QT;WIDGETS;UNITY" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  kv_target_defaults(${name})
  if(A_WIDGETS)
    kv_qt_pch(${name} WIDGETS)
  elseif(A_QT)
    kv_qt_pch(${name})
  endif()
  if(A_UNITY AND KV_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()
