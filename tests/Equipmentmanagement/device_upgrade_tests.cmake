# The firmware upgraders (HTTPS, plain HTTP, the SDK's callback) against the
# loopback upgrade device tests/devsim/upgrade_peer.py.
kv_add_test(device_upgrade_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_drivers_test.cpp
  LIBS kv_devupgrade kv_net Qt5::Network Qt5::Test
)

# The upgrade offer and the device object's upgrade dialog.
kv_add_test(device_upgrade_offer_tests LABEL gui GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_dialog_test.cpp
  LIBS kv_devupgradeui Qt5::Test
  DEPENDS kv_language_files
)
