# The device object's HTTP request queue and reply dispatch, channel list and
# names, device page, firmware upgrade, disk alarms and information replies.
list(APPEND KV_DEVICE_OPS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KvNetworkSerial.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KvDeviceOpsServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvUpgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchUpgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KvUpgradeCodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceIteminfo_http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceIteminfo_channels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceIteminfo_upgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceIteminfo_alarms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceIteminfo_info.cpp
)

