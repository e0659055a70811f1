# The GUI side of ONVIF devices against a recording stand-in of the adapter
# and the player (onvifgui/FakeOnvifCalls.h).
set(_kv_onvifgui "${CMAKE_CURRENT_LIST_DIR}/onvifgui")

kv_add_test(onvifgui_unit_tests LABEL unit PROGRAM test_comm_onvifgui
  SOURCES
    ${_kv_onvifgui}/connection_test.cpp
    ${_kv_onvifgui}/param_bridge_test.cpp
    ${_kv_onvifgui}/ptz_test.cpp
    ${_kv_onvifgui}/device_session_test.cpp
  LIBS kv_onvifgui
  INCLUDES ${_kv_onvifgui}
)
