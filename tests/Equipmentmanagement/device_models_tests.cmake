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
          ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_devicemodels kv_equipment kv_database Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core ${PROJECT_SOURCE_DIR}/tests/model ${PROJECT_SOURCE_DIR}/tests/database
  DEPENDS kv_language_files qsqlcipher kv_db_templates
)
# The backup records' times under a Persian system locale: Latin digits still.
kv_add_test_variant(backup_model_tests persian_locale ENV LC_ALL=fa_IR.UTF-8
                    KV_TEST_PICTURE_DIR=${KV_TEST_PICTURE_DIR}/persian_locale)

# The backup task queue against the device simulator through the real
# device wrapper, and local copies through the real converter (ffprobe reads
# the files).
if(TARGET kv_wrapper_testsupport)
  kv_add_test(backup_peer_tests LABEL peer GUI PROGRAM test_Equipmentmanagement_wrapper
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_peer_test.cpp
    LIBS kv_devicemodels kv_equipment kv_wrapper_testsupport kv_playcore_testutil kv_sdkwrapper kv_devsim kv_net
         kv_player kv_recordfile kv_devsim_recording kv_playback_record
    ENV TZ=UTC
    TIMEOUT 120
  )
endif()
