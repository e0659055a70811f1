# The device object's HTTP queue and reply dispatch, channel names and device
# page, upgrade, disk alarms and information replies, against scripted local
# HTTP devices (loopback) and the recording fake of the device SDK wrapper.
kv_add_test(device_ops_tests LABEL peer GUI
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.h
    ${CMAKE_CURRENT_LIST_DIR}/DeviceOpsTestAids.h
    ${CMAKE_CURRENT_LIST_DIR}/device_ops_http_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_ops_channels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_ops_alarms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_ops_upgrade_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_ops_chlist_test.cpp
  LIBS kv_equipment Qt5::Network Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/comm/devhttp
)
