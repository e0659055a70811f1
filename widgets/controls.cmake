# Shared controls: buttons, edits, tables, delegates, filters, panels.
list(APPEND KV_WIDGETS_CONTROL_SOURCES
  KvControlEditions.cpp
  KvClientSvgPushBtn.cpp
  KvBaseToolBox.cpp
  kvBaseLineEdit.cpp
  Widget_Playback_CheckBox.cpp
  kvBaseComboBox.cpp
  KvXPComboBox.cpp
  kvRecordTYpeWidget.cpp
  KvEventPlayBack.cpp
  presetCruiseDelegate.cpp
  kvpopupwidget.cpp
  kvDisplayNumbar.cpp
  KvLightWidget.cpp
  KvFacePicWidget.cpp
  kvCustomTreeWidget.cpp
)
