# Tests of the device tree model (target kv_treemodel).
kv_add_test(model_tree_tests LABEL unit GUI
  SOURCES
    tree_fixture.h
    tree_model_test.cpp
    tree_check_test.cpp
    tree_drag_test.cpp
    tree_status_test.cpp
  LIBS kv_treemodel kv_equipment Qt5::Test
)

# The same tree on the real "base" database (SQLCipher template copy).
kv_add_test(model_tree_db_tests LABEL unit GUI
  SOURCES
    tree_db_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_treemodel kv_equipment
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/database
  DEPENDS qsqlcipher kv_db_templates
)
