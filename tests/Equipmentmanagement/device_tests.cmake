# The device object (data, login, events, login reply, rights) against the
# recording fake of the device SDK wrapper and scripted local HTTP devices.
set(_kv_dev_aids
  ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceTestAids.h
)
kv_add_test(device_object_tests LABEL unit
  SOURCES ${_kv_dev_aids} ${CMAKE_CURRENT_LIST_DIR}/device_object_test.cpp
  LIBS kv_equipment Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core
)

kv_add_test(device_login_tests LABEL peer
  SOURCES ${_kv_dev_aids} ${CMAKE_CURRENT_LIST_DIR}/device_login_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.h
  LIBS kv_equipment Qt5::Network Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/comm/devhttp
)

kv_add_test(device_reply_tests LABEL unit
  SOURCES ${_kv_dev_aids} ${CMAKE_CURRENT_LIST_DIR}/device_reply_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_equipment Qt5::Test Qt5::Sql
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/database
)

# The device model (table, checks, paced login, deletions) over device
# objects logged in through the recording fake.
kv_add_test(equipment_model_tests LABEL gui GUI
  SOURCES ${_kv_dev_aids} ${CMAKE_CURRENT_LIST_DIR}/EquipmentModelAids.h ${CMAKE_CURRENT_LIST_DIR}/StoredDevices.h
    ${CMAKE_CURRENT_LIST_DIR}/equipment_login_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/equipment_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/equipment_delete_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/equipment_sort_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_equipment Qt5::Test Qt5::Sql
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/database
  DEPENDS kv_language_files
)
