# Device HTTP JSON client, parameter request helper and switch sub-device
# client (target kv_devhttp). They reach their device through the small
# KvHttpDeviceInfo interface, so this library stays below the device model.
find_package(ZLIB REQUIRED)
kv_add_library(kv_devhttp QT
  SOURCES
    httpObj.cpp
    KvHttpTransport.cpp
    KvHttpTransportHost.h
    Httparam.cpp
    KvSwSubhttpObj.cpp
  PUBLIC_LIBS kv_debug kv_config kv_platform Qt5::Network
  PRIVATE_LIBS Qt5::NetworkPrivate ZLIB::ZLIB
)
