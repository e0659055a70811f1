# P2P helper controller, e-mail manager, cloud share of the client database,
# window scale helper and watchdog client.
find_package(OpenSSL REQUIRED)
kv_add_library(kv_appservices WIDGETS
  SOURCES
    kvDoublecheckPross.cpp
    KvEMailManager.cpp
    RSizeWidget.cpp
    KvWatchDogManagement.cpp
    kvAuth.cpp
  PUBLIC_LIBS kv_debug kv_config kv_platform kv_database kv_devhttp kv_recordfile KvSmtpClient Qt5::Widgets Qt5::Sql
  PRIVATE_LIBS kv_widgets OpenSSL::Crypto
)
