# The device object's information query against the device simulator through
# the parameter worker and the real device wrapper.
if(TARGET kv_wrapper_testsupport)
  kv_add_test(device_info_peer_tests LABEL peer GUI PROGRAM test_Equipmentmanagement_wrapper
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_info_peer_test.cpp
    LIBS kv_equipment kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player
    TIMEOUT 120
  )
endif()

# Channel parameter files of the web pages against the device simulator
# through the real device wrapper.
if(TARGET kv_wrapper_testsupport)
  kv_add_test(device_webfile_peer_tests LABEL peer GUI PROGRAM test_Equipmentmanagement_wrapper
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/webwritefile_peer_test.cpp
    LIBS kv_devupgrade kv_equipment kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Test
    TIMEOUT 120
  )
endif()
