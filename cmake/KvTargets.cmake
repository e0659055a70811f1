# Helpers that give every target of the tree the same warnings and build aids.

# -Winvalid-pch: a precompiled header that a unit cannot use shows in the log.
set(KV_WARNINGS -Wall -Wextra -Winvalid-pch)
# In a unity build every source is an included file, and GCC takes a class of
# it that uses the file's anonymous namespace for one of a header's.
if(KV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KV_WARNINGS -Wno-subobject-linkage)
endif()

# kv_target_defaults(<target>): warnings for the project's own code.
function(kv_target_defaults target)
  target_compile_options(${target} PRIVATE ${KV_WARNINGS})
endfunction()

# Precompiled headers, one per kind of library: the Qt and standard headers
# that most files of that kind include, nothing more (a large header costs
# every unit that maps it). With GCC each kind is compiled once, by a small
# target of its own, and the libraries of that kind reuse it (GCC ignores the
# compile definitions that the header does not use). Clang refuses a header
# built with other definitions, so there every library compiles its own.
set(KV_PCH_CORE_HEADERS
  <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo>
  <QJsonDocument> <QJsonObject> <QList> <QMap> <QMutex> <QObject> <QString>
  <QStringList> <QTimer> <QVariant>
  <algorithm> <functional> <memory> <vector>
)
set(KV_PCH_WIDGETS_HEADERS
  ${KV_PCH_CORE_HEADERS}
  <QApplication> <QFrame> <QHBoxLayout> <QIcon> <QLabel> <QMouseEvent> <QPainter>
  <QPixmap> <QPushButton> <QVBoxLayout> <QWidget>
)
set(KV_PCH_SHARED OFF)
if(KV_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KV_PCH_SHARED ON)
endif()
# kv_pch_kind(<kind> LIBS ... HEADERS ...): the small target kv_pch_<kind>
# that compiles one kind of precompiled header for the targets reusing it.
function(kv_pch_kind kind)
  cmake_parse_arguments(A "" "" "LIBS;HEADERS" ${ARGN})
  add_library(kv_pch_${kind} STATIC "${PROJECT_SOURCE_DIR}/cmake/kv_pch_holder.cpp")
  target_link_libraries(kv_pch_${kind} PRIVATE ${A_LIBS})
  target_precompile_headers(kv_pch_${kind} PRIVATE ${A_HEADERS})
  set_target_properties(kv_pch_${kind} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  kv_target_defaults(kv_pch_${kind})
endfunction()

if(KV_PCH_SHARED)
  kv_pch_kind(core LIBS Qt5::Core HEADERS ${KV_PCH_CORE_HEADERS})
  kv_pch_kind(widgets LIBS Qt5::Widgets HEADERS ${KV_PCH_WIDGETS_HEADERS})
endif()

# kv_qt_pch(<target> [WIDGETS]): the precompiled Qt headers for a Qt target;
# WIDGETS adds the QtGui and QtWidgets ones to those of QtCore.
function(kv_qt_pch target)
  cmake_parse_arguments(A "WIDGETS" "" "" ${ARGN})
  if(A_WIDGETS)
    kv_use_pch(${target} widgets)
  else()
    kv_use_pch(${target} core)
  endif()
endfunction()

# kv_use_pch(<target> <kind>): the target takes the precompiled header of that
# kind (the one of kv_pch_<kind>, or its own of the same headers).
function(kv_use_pch target kind)
  string(TOUPPER ${kind} _KIND)
  if(KV_PCH_SHARED)
    target_precompile_headers(${target} REUSE_FROM kv_pch_${kind})
  elseif(KV_PCH)
    target_precompile_headers(${target} PRIVATE ${KV_PCH_${_KIND}_HEADERS})
  endif()
endfunction()

# kv_keep_private_links(<target> <lib> ...): a shared library's private links
# still reach the programs that link it, as a static library's do: a program
# may use a library that it only gets through another one.
function(kv_keep_private_links target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    foreach(lib IN LISTS ARGN)
      target_link_libraries(${target} INTERFACE "$<LINK_ONLY:${lib}>")
    endforeach()
  endif()
endfunction()

# kv_add_library(<name> [QT|WIDGETS] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library of one layer (static, or shared with KV_SHARED_LIBS); its folder is its public include root.
# QT reuses the precompiled QtCore headers, WIDGETS those of QtCore, QtGui and
# QtWidgets. Every target is a unity build (KV_UNITY); UNITY is still
# accepted and changes nothing.
function(kv_add_library name)
  cmake_parse_arguments(A "QT;WIDGETS;UNITY" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} ${KV_LIBRARY_TYPE} ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  kv_keep_private_links(${name} ${A_PRIVATE_LIBS})
  kv_target_defaults(${name})
  if(A_WIDGETS)
    kv_qt_pch(${name} WIDGETS)
  elseif(A_QT)
    kv_qt_pch(${name})
  endif()
endfunction()
