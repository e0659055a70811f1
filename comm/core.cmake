kv_add_library(kv_comm WIDGETS
  SOURCES
    devBase.cpp
    Model_ServiceLocator.cpp
  PUBLIC_LIBS kv_appservices kv_debug kv_config kv_config_pages kv_database kv_equipment kv_appcore kv_widgets Qt5::Widgets
)
