# The firmware upgraders (HTTPS, plain HTTP, the SDK's callback) against the
# loopback upgrade device tests/devsim/upgrade_peer.py.
kv_add_test(device_upgrade_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_drivers_test.cpp ${CMAKE_CURRENT_LIST_DIR}/UpgradePeerAids.h
  LIBS kv_devupgrade kv_net Qt5::Network Qt5::Test
)

# The upgrade offer and the device object's upgrade dialog.
kv_add_test(device_upgrade_offer_tests LABEL gui GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_dialog_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upgrade_switch_page_test.cpp
  LIBS kv_devupgradeui Qt5::Test
  DEPENDS kv_language_files
)

# One batch on an HTTPS, a plain-HTTP and a media-port device at once (a
# program of its own: it runs the real network SDK with the device simulator).
kv_add_test(device_upgrade_three_devices_tests LABEL peer PROGRAM test_upgrade_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_three_devices_test.cpp ${CMAKE_CURRENT_LIST_DIR}/UpgradePeerAids.h
          ${CMAKE_CURRENT_LIST_DIR}/MediaPortFirmware.h
  LIBS kv_devupgrade kv_devsim kv_net Qt5::Network Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/KvNet
)

# Parameter files of the device web pages against the recording SDK fake.
kv_add_test(device_webfile_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/webwritefile_test.cpp ${PROJECT_SOURCE_DIR}/tests/comm/core/FakeSdk.cpp
  LIBS kv_devupgrade Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/core
)

# A media-port recorder's upgrade through its device object, with the SDK
# connection found as start-up installs it (a program of its own: the real
# wrapper and network SDK with the device simulator).
kv_add_test(device_upgrade_media_port_tests LABEL peer GUI PROGRAM test_upgrade_media_port
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_media_port_device_test.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaPortFirmware.h
  LIBS kv_appshell kv_wrapper_testsupport kv_devsim kv_net Qt5::Test
)
