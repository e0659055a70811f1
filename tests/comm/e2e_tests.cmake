# The device session layer (devBase/kvDev and the vendor dispatch) through the
# real wrapper and network SDK to the device simulator, over loopback.
# A program of its own: the other groups link the recording fake of the
# wrapper (core/FakeSdk.cpp) in place of the real one.
set(_kv_e2e "${CMAKE_CURRENT_LIST_DIR}/e2e")

kv_add_test(core_e2e_tests LABEL peer PROGRAM test_comm_e2e
  SOURCES
    ${_kv_e2e}/login_alarm_e2e_test.cpp
    ${_kv_e2e}/session_stream_e2e_test.cpp
    ${_kv_e2e}/device_object_e2e_test.cpp
    ${_kv_e2e}/device_channel_names_e2e_test.cpp
    ${_kv_e2e}/lan_search_e2e_test.cpp
  LIBS kv_comm kv_equipment kv_wrapper_testsupport kv_devsim kv_net kv_player
  INCLUDES ${_kv_e2e} ${CMAKE_CURRENT_LIST_DIR}/core ${PROJECT_SOURCE_DIR}/tests/KvNet
  TIMEOUT 300
)
