# The table of devices of the camera-password dialog (target kv_syncpwdmodel).
kv_add_library(kv_syncpwdmodel QT
  SOURCES
    kvSyncIPCPasswordModel.cpp
  PUBLIC_LIBS kv_database kv_appcore Qt5::Core
)
