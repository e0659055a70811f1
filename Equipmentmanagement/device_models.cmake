# Table models of the device pages that read the device objects: the device
# health table, the switch status list and the parameter import (target
# kv_devicemodels).
kv_add_library(kv_devicemodels WIDGETS
  SOURCES
    KvDeviceHealthModel.cpp
    kvDeviceConfigModel.cpp
    kvPBBackupRecordModel.cpp
    kvPBBackupRecordModel_run.cpp
    KvOnlineDevicesModel.cpp
  PUBLIC_LIBS kv_devpasswords kv_equipment kv_treemodel kv_devviews kv_comm kv_widgets kv_appcore Qt5::Widgets
  PRIVATE_LIBS kv_net
)
