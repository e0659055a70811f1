# The secret forms of the transport-key exchange and the password rule and
# recovery records, with known-answer vectors of python3-cryptography.
kv_add_test(device_password_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/password_secrets_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/password_rules_test.cpp
  LIBS kv_devpasswords kv_net
  DEPENDS kv_language_files
)

# The password dialogs on Qt's offscreen platform; the recovery set-up asks a
# scripted local device for its key.
kv_add_test(device_password_dialog_tests LABEL gui GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/password_dialogs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/password_users_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PasswordTestAids.h
          ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.cpp
          ${PROJECT_SOURCE_DIR}/tests/comm/devhttp/FakeDeviceServer.h
  LIBS kv_devpasswords kv_theme Qt5::Network Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/comm/devhttp
  DEPENDS kv_language_files
)

# The waiting sign on the xcb platform of the display the test runs under
# (xvfb-run); the test gives the root window a work area for a while, so no
# other group that reads the screen's free area runs beside it.
kv_add_test(device_waiting_x11_tests LABEL gui GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/waiting_x11_test.cpp
  LIBS kv_devpasswords Qt5::Test
  ENV QT_QPA_PLATFORM=xcb
  DEPENDS kv_language_files
)
set_tests_properties(device_waiting_x11_tests PROPERTIES RESOURCE_LOCK kv_x11_work_area)
