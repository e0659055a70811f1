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

# A simulated ONVIF camera (tests/onvifsim) logged in through the vendor
# dispatch, played live into a native window on the X display and its motion
# alarm delivered: the real adapter, player and GL renderer.
find_package(X11 REQUIRED)
kv_add_test(onvifgui_live_e2e_tests LABEL peer GUI PROGRAM test_comm_onvifgui_e2e
  SOURCES ${_kv_onvifgui}/onvif_live_e2e_test.cpp
  LIBS kv_onvifgui_install kv_render kv_player X11::X11
  INCLUDES ${_kv_onvifgui} ${PROJECT_SOURCE_DIR}/tests/KvOnvifs
  ENV QT_QPA_PLATFORM=xcb
  TIMEOUT 300
)
set_tests_properties(onvifgui_live_e2e_tests PROPERTIES RESOURCE_LOCK kv_x_screen)
kv_add_test_variant(onvifgui_live_e2e_tests strict ENV KV_ONVIF_SIM_STRICT=1)
