# Check-box headers of the list tables, the QR code widget of P2P ids and the
# small password check, used by the device pages and by pages below them
# such as the live view (target kv_devviews).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KV_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
kv_add_library(kv_devviews WIDGETS
  SOURCES
    KvCustomHeaderView.cpp
    KvEquipmentHeadView.cpp
    QBarcode.cpp
    CheckCurrentPassword.cpp
  PUBLIC_LIBS kv_widgets kv_appcore PkgConfig::KV_QRENCODE Qt5::Widgets
)
