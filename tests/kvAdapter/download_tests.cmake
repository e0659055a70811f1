# Record download in the wrapper: the status texts, source records, refused
# requests and the delivery rule without a device; and downloads through the
# kv_* interface on a logged-in device of the simulator.
kv_add_test(kvwrap_download_unit_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/download_unit_test.cpp
  LIBS kv_sdkwrapper kv_net kv_player Qt5::Core
)

if(TARGET kv_wrapper_testsupport)
  kv_add_test(kvwrap_download_device_tests LABEL peer
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/download_device_test.cpp
    LIBS kv_wrapper_testsupport kv_sdkwrapper kv_devsim kv_net kv_player kv_recordfile Qt5::Core
    ENV TZ=UTC
    TIMEOUT 120
  )
endif()
