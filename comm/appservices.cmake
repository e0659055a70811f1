kv_add_library(kv_appservices QT
  SOURCES
    kvDoublecheckPross.cpp
  PUBLIC_LIBS kv_debug kv_config Qt5::Core
)
