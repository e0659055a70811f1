# The check-box headers, the QR code widget and dialog, the password check.
kv_add_test(model_devviews_tests LABEL gui GUI
  SOURCES devviews_test.cpp
  LIBS kv_devviews kv_theme Qt5::Test
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/widgets
  DEPENDS kv_language_files
)
