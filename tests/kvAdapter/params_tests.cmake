# Parameter pages: the field engine alone, and the pages end to end through
# kv_query_param / kv_set_param against simulated devices' parameter stores.
kv_add_test(kvwrap_param_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/param_engine_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_text_fields_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_text_rows.h
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_param_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/param_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_alarm_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_channel_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_log_encode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_record_pages_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 180
)

# Network, service, cloud, security, JSON pass-through and file pages.
kv_add_test(kvwrap_param_file_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/param_local_file_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_param_net_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/param_net_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_netbase_filter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_json_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_file_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_cloud_push_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 180
)

# Image, detection, rule, colour and system setting pages.
kv_add_test(kvwrap_param_settings_peer_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/param_single_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_detection_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_image_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_rule_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/param_system_pages_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 180
)
