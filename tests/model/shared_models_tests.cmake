# Tests of the shared table models (hot keys, playback tags, scenes).
kv_add_test(model_shared_models_tests LABEL gui GUI
  SOURCES
    hotkey_model_test.cpp
    tag_model_test.cpp
    transform_widget_test.cpp
    scene_models_test.cpp
    schedule_model_test.cpp
    fill_check_model_test.cpp
    attendance_models_test.cpp
  LIBS kv_sharedmodels kv_theme Qt5::Sql Qt5::Test
  INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/widgets
  DEPENDS kv_language_files
)
# The same on a workstation whose own locale writes other digits (Persian).
kv_add_test_variant(model_shared_models_tests persian_locale ENV LC_ALL=fa_IR.UTF-8)

# The person list against a real "base" database in a temporary folder.
kv_add_test(model_person_model_tests LABEL unit
  SOURCES person_model_test.cpp ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_sharedmodels kv_database
  INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/database
  DEPENDS qsqlcipher kv_db_templates
)

# The person and schedule lists as the service registry hands them out.
kv_add_test(model_registry_models_tests LABEL gui GUI
  SOURCES registry_models_test.cpp
  LIBS kv_sharedmodels kv_comm
  DEPENDS kv_language_files
)

# The personnel and fill-check stores against a real "base" database.
kv_add_test(model_personnel_store_tests LABEL unit
  SOURCES personnel_store_test.cpp ${PROJECT_SOURCE_DIR}/tests/database/DbTestSupport.cpp
  LIBS kv_sharedmodels kv_database
  INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/database
  DEPENDS qsqlcipher kv_db_templates kv_language_files
)
