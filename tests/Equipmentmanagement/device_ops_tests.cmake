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

# The device tree over the environment start-up installs: renames written to
# the device, its login status, name limits, abilities and open sessions.
kv_add_test(device_tree_env_tests LABEL peer GUI
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceOpsTestAids.h
    ${CMAKE_CURRENT_LIST_DIR}/device_tree_env_test.cpp
  LIBS kv_equipment kv_treeviews Qt5::Network Qt5::Sql Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/comm/devhttp
           ${PROJECT_SOURCE_DIR}/tests/database
)
