# Parameter pages: the field engine, the page drivers and the pages.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/param_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/AlarmMotion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/RecPlan.cpp
)
