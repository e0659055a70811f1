# The device session layer (devBase/kvDev and the vendor dispatch) through the
# real wrapper and network SDK to the device simulator, over loopback.
set(_kv_e2e "${CMAKE_CURRENT_LIST_DIR}/e2e")

kv_add_test(core_e2e_tests LABEL peer
  SOURCES
    ${_kv_e2e}/login_alarm_e2e_test.cpp
    ${_kv_e2e}/session_stream_e2e_test.cpp
    ${_kv_e2e}/device_object_e2e_test.cpp
  LIBS kv_comm kv_equipment kv_wrapper_testsupport kv_devsim kv_net kv_player
  TIMEOUT 300
)
target_include_directories(core_e2e_tests PRIVATE
  ${_kv_e2e}
  ${CMAKE_CURRENT_LIST_DIR}/core
  ${PROJECT_SOURCE_DIR}/tests/KvNet
)
