# Parameter pages: the field engine, the page drivers and the pages.
list(APPEND KV_ADAPTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/param_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/page_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/AlarmMotion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/AlarmInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/AlarmLinkage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/CaptureReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/ChannelPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/DeviceWide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/Devlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/EmailPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/EncodePages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/IPCSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/RecPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/RecordPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/rule_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/DetectionRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/ImageControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/RulePages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/SingleChannelPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/EPlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/SystemPages.cpp
)
