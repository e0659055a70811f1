# Service registry and device session layer. The device model and the device
# tree sit above it: the registry and the sessions reach them only through
# KvDeviceModelHooks, KvReportingDevice and the KvStartup* services, which
# start-up installs.
kv_add_library(kv_comm WIDGETS
  SOURCES
    devBase.cpp
    kvVendorDispatch.cpp
    kvOtherVendors.cpp
    kvDevSearch.cpp
    kvDevWrap.cpp
    kvDevThread.cpp
    kvMulticastSearch.cpp
    KvMulticastExchange.cpp
    KvDevParamWrap.cpp
    Model_ServiceLocator.cpp
    Model_ServiceLocator_face.cpp
    KvCurUserRight.cpp
    KvCertStore.cpp
  PUBLIC_LIBS kv_events kv_sdkwrapper kv_multicast_pb kv_devhttp kv_appservices kv_debug kv_config kv_config_pages kv_database
              kv_appcore kv_widgets Qt5::Widgets Qt5::Network
)
