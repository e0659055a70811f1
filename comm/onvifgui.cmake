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
  PUBLIC_LIBS kv_comm kv_net kv_player
)
# The adapter's C interface and records, without its library: the adapter's
# calls are made by kv_onvifgui_install (or a test's stand-in).
target_include_directories(kv_onvifgui PUBLIC $<TARGET_PROPERTY:kv_onvif,INTERFACE_INCLUDE_DIRECTORIES>)

# The libraries' own calls and the start-up install, apart so that tests that
# install their stand-in link without the adapter and the player.
kv_add_library(kv_onvifgui_install
  SOURCES KvOnvifGuiInstall.cpp
  PUBLIC_LIBS kv_onvifgui kv_onvif kv_player
)
