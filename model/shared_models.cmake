# Table models shared by pages of several areas: hot keys, playback tags, AI
# scene tables, alarm schedules, persons and the flip widget, and how the
# service registry makes the person and schedule lists (target kv_sharedmodels).
kv_add_library(kv_sharedmodels WIDGETS
  SOURCES
    HotkeyItemModel.cpp
    tagInfoModel.cpp
    kvTransformWidget.cpp
    kvSceneModels.cpp
    KvScheduleModel.cpp
    KvPersonData.cpp
    KvPersonnelManagementTable.cpp
    kvPersonelFillCheckTable.cpp
    KvPersonManagementModel.cpp
    KvPersonFillCheckModel.cpp
    KvHolidaySetupModel.cpp
    kvLeaveTypeModel.cpp
    kvLeaveTypeListWidgetModel.cpp
    KvSharedModelServices.cpp
  PUBLIC_LIBS kv_database kv_widgets kv_config kv_appcore Qt5::Widgets
  PRIVATE_LIBS kv_comm
)
