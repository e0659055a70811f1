# Wrapper frame: start-up, log, device object, session map, login and the
# connection-status messages; and the shared support of the wrapper tests.

# A logged-in wrapper device on the simulator (tests/kvAdapter/support):
# every area's end-to-end tests link this.
add_library(kv_wrapper_testsupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/support/WrapperTestDevice.cpp
)
target_include_directories(kv_wrapper_testsupport PUBLIC
  ${CMAKE_CURRENT_LIST_DIR}/support
  ${PROJECT_SOURCE_DIR}/tests/KvNet
)
target_link_libraries(kv_wrapper_testsupport PUBLIC
  kv_sdkwrapper kv_devsim kv_net kv_player kv_testsupport GTest::gtest Qt5::Core)
kv_target_defaults(kv_wrapper_testsupport)
set_target_properties(kv_wrapper_testsupport PROPERTIES AUTOMOC OFF)

kv_add_test(kvwrap_core_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_frame_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_session_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

kv_add_test(kvwrap_core_login_tests LABEL peer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_login_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_http_login_test.cpp
  LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player Qt5::Core
  TIMEOUT 120
)
