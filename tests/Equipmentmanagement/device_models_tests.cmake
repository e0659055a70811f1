# The device health table and the switch status list over real device objects.
kv_add_test(device_models_tests LABEL gui GUI
  SOURCES ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp ${CMAKE_CURRENT_LIST_DIR}/device_models_test.cpp
  LIBS kv_devicemodels kv_equipment Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/model
  DEPENDS kv_language_files
)

# The parameter import against scripted loopback devices; Python's hashlib
# checks the password proof.
kv_add_test(device_config_model_tests LABEL peer GUI
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.h
    ${CMAKE_CURRENT_LIST_DIR}/DeviceOpsTestAids.h
    ${CMAKE_CURRENT_LIST_DIR}/device_config_model_test.cpp
  LIBS kv_devicemodels kv_equipment Qt5::Network Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/comm/devhttp ${PROJECT_SOURCE_DIR}/tests/model
)

# The backup task queue over device session objects whose library calls go
# to the recording fake of the device SDK wrapper.
kv_add_test(backup_model_tests LABEL gui GUI
  SOURCES ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp ${CMAKE_CURRENT_LIST_DIR}/backup_model_test.cpp
  LIBS kv_devicemodels kv_equipment Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/model
  DEPENDS kv_language_files
)
