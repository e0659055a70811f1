kv_add_test(widgets_dialogs_tests LABEL gui GUI
  SOURCES
    dialogs_frame_test.cpp
    dialogs_controls_test.cpp
    dialogs_tree_test.cpp
    dialogs_password_port_test.cpp
  LIBS kv_widgets kv_theme Qt5::Test
  DEPENDS kv_language_files
)
