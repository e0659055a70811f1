# Table models of the device pages that read the device objects: the device
# health table and the switch status list (target kv_devicemodels).
kv_add_library(kv_devicemodels WIDGETS
  SOURCES
    KvDeviceHealthModel.cpp
  PUBLIC_LIBS kv_equipment kv_treemodel kv_comm kv_appcore Qt5::Widgets
)
