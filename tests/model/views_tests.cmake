# Tests of the tree proxy, the group tree view and the channel table.
kv_add_test(model_views_tests LABEL gui GUI
  SOURCES
    views_proxy_test.cpp
    views_tree_test.cpp
    views_side_tree_test.cpp
    views_table_test.cpp
    widget_action_test.cpp
  LIBS kv_treeviews kv_equipment kv_theme Qt5::Test
  INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/widgets
  DEPENDS kv_language_files
)

# The preset and tour tables of the PTZ panels.
kv_add_test(model_preset_tests LABEL gui GUI
  SOURCES preset_models_test.cpp
  LIBS kv_treeviews kv_theme Qt5::Test
  DEPENDS kv_language_files
)
