kv_add_test(widgets_controls_tests LABEL gui GUI
  SOURCES
    controls_buttons_test.cpp
    controls_edits_test.cpp
    controls_tables_test.cpp
    controls_light_test.cpp
    playback_checkbox_test.cpp
  LIBS kv_widgets kv_theme Qt5::Test
  DEPENDS kv_language_files
)
