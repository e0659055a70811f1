# The GUI side of ONVIF devices: the device object, connection, parameter
# bridge, PTZ control, live sessions and LAN search behind the vendor
# dispatch's KvOnvifBackend, which start-up installs.
kv_add_library(kv_onvifgui QT
  SOURCES
    onvif_gui_calls.cpp
    onvif_connection.cpp
    onvif_connection_reply.cpp
    onvif_connection_param.cpp
    onvif_ptz_control_impl.cpp
    onvif_preview.cpp
    onvif_search_modify.cpp
    CONVIFDevice.cpp
    KvOnvifGuiBackend.cpp
  PUBLIC_LIBS kv_comm kv_onvif kv_net kv_player
)

# The libraries' own calls and the start-up install, apart so that tests that
# install their stand-in link without the adapter and the player.
kv_add_library(kv_onvifgui_install
  SOURCES KvOnvifGuiInstall.cpp
  PUBLIC_LIBS kv_onvifgui kv_onvif kv_player
)
