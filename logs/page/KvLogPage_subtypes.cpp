// The sub-type keys of device logs with the texts the page shows for them,
// grouped by the main types of the remote main-type selector.
#include "KvLogPage.h"

#include "CXmlLanguage.h"

namespace {

constexpr int kAllKeysText = 14;
constexpr int kNoMainType = 0; // in the full list only

// Keys with consecutive text ids from firstText, or with their own ids.
struct SubTypeRun {
    int mainType;
    int firstText; // 0: each key has its id in `ids`
    QStringList keys;
    QList<int> ids;
};

const QList<SubTypeRun> &runs()
{
    static const QList<SubTypeRun> table{
        {1, 2041, {"SystemStartup", "Shutdown", "Reboot", "SystemMaintain", "Update", "ChangeTime", "Ntp"}, {}},
        {2, 2048,
         {"RECParameters", "ScheduleRecord", "MainstreamSettings", "NetworkSettings", "SubstreamSettings",
          "EmailSetting", "DdnsSettings", "ColorSettings", "DisplaySettings", "VideoSettings", "VideoCover", "Motion",
          "I/O", "HddSettings", "PtzSettings", "SerialPort", "NtpSettings", "DstSettings", "GeneralSetup",
          "MultiUser", "Maintenance", "AbnormalSettings", "EmailSchedual", "RtspSettings", "IntelligentSchedual",
          "IpcChannel", "FtpSettings", "ImageControl", "MobileStream", "ProtocolConfigure", "CaptureSettings",
          "CaptureSchedule", "IntelligentSettings", "IntelligentSettings2", "IntelligentSettings3",
          "IntelligentSettings4", "IntelligentSettings5", "IntelligentSettings6", "AlarmLinkagePTZ", "CloudStorage",
          "PirAlarmSettings", "AlarmStream", "IpcPreviewCtrl", "IPV6", "ProtocolInfo", "HttpsSettings",
          "DeterrenceSettings", "SdSetting", "OdSetting", "FtpSchedual", "IpFilter", "AlarmSchedule", "EmailTest",
          "ExportParam", "ImportParam", "LoadDefault", "IpcReboot", "IpcExport", "IpcImport", "IpcLoadDefault",
          "IpcUpgrade", "SearchLog", "ChannelAdd", "ChannelDelete", "Modify", "IpcSearch", "PtzControl",
          "ManualAlarm", "BackupLog", "CrosscountSearch", "DefaultImgControl", "DefaultColor", "IpcChannelDelete",
          "DisplaySettings", "PlatformSettings", "ChannelModify", "AbnormalSettings", "PosAdd", "PosDelete",
          "PosModify", "PosSettings", "SmartHomeSettings", "VersionSettings", "SNMPSettings"},
         {}},
        {3, 2132,
         {"MotionStart", "MotionEnd", "IoAlarmStart", "IoAlarmEnd", "VideoLoss", "PidStart", "PidEnd", "LcdStart",
          "LcdEnd", "SodStart", "SodEnd", "PirStart", "PirEnd", "PdStart", "PdEnd", "FdStart", "FdEnd", "CcStart",
          "CcEnd", "CdStart", "CdEnd", "QdStart", "QdEnd", "ShellBroken", "SdStart", "SdEnd", "OdStart", "OdEnd"},
         {}},
        {4, 2160,
         {"Login", "Logout", "AddUser", "DeleteUser", "ModifyUser", "LockScreen", "Unlock", "UsernameError",
          "PasswordError"},
         {}},
        {5, 2169,
         {"ScheduleRecordStart", "ManualRecordStart", "RecordStop", "RecordSearch", "Playback", "RecordBackup",
          "PictureSearch", "PicturePlayback", "PictureBackup", "ManulCapture", "InstantPlayback"},
         {}},
        {6, 2180, {"FormatHDD", "NoSpaceOnDisk", "DiskError", "Auto", "HddPartitionChanged", "HddSmart"}, {}},
        {7, 2186, {"Stranger"}, {}},
        {kNoMainType, 916, {"Human"}, {}},
        {3, 2688, {"SensorStart", "SensorEnd", "PersonStart", "PersonEnd", "FdFrStart", "FdFrEnd"}, {}},
        {3, 2712, {"Pd/Hd&VdStart", "Pd/Hd&VdEnd"}, {}},
        {3, 3084,
         {"IntrusionStart", "IntrusionEnd", "RegionEntranceStart", "RegionEntranceEnd", "RegionExitingStart",
          "RegionExitingEnd", "Pd&VdStart", "Pd&VdEnd", "LpdStart", "LpdEnd", "RsdStart", "RsdEnd"},
         {}},
        {4, 685, {"Lock"}, {}},
        {2, 0, {"Intelligent", "MaintenanceSettings"}, {109, 3115}},
        {kNoMainType, 0, {"Human & Vehicle", "Vehicle", "Pedestrian"}, {915, 917, 1491}},
        {kNoMainType, 1294,
         {"Perimeter Intrusion[Motor Vehicle]", "Perimeter Intrusion[Pedestrian]", "Line Crossing[Pedestrian]",
          "Line Crossing[Motor Vehicle]"},
         {}},
        {kNoMainType, 2630,
         {"Intrusion", "Region Entrance", "Region Exiting", "Intrusion[Pedestrian]", "Intrusion[Motor Vehicle]",
          "Intrusion[Non-motorized Vehicle]", "RegionEntrance[Pedestrian]", "Region Entrance[Motor Vehicle]",
          "Region Entrance[Non-motorized Vehicle]", "RegionExiting[Pedestrian]", "Region Exiting[Motor Vehicle]",
          "Region Exiting[Non-motorized Vehicle]", "Face Detection", "Pedestrian & Vehicle", "Perimeter Intrusion",
          "Line Crossing", "Cross Counting", "Heat Map", "Crowd Density", "Queue Length", "License Plate",
          "Rare Sound", "Object Detection", "Sound Detection", "Video Tampering", "Face Features"},
         {}},
        {1, 0, {"NTP", "FanAbnormal"}, {2064, 3128}},
        {2, 0,
         {"EmailSchedule", "IntelligentSchedule", "AudioSettings", "CaptureSchedual", "EventPush", "Capture",
          "Deterrence", "AISchedule", "FTP", "DDNS", "PPPOE", "SNMP", "HTTPS", "Audio", "Siren"},
         {2070, 2072, 3129, 2079, 3130, 30, 2094, 3131, 3132, 2054, 3133, 3134, 2093, 3135, 3136}},
        {3, 3137,
         {"Hd&VdStart", "Hd&VdEnd", "FrStart", "FrEnd", "PidMotionStart", "PidMotionEnd", "PidHumanStart",
          "PidHumanEnd", "PidVehicleStart", "PidVehicleEnd", "LcdMotionStart", "LcdMotionEnd", "LcdHumanStart",
          "LcdHumanEnd", "LcdVehicleStart", "LcdVehicleEnd", "SodLegencyStart", "SodLegencyEnd", "SodLostStart",
          "SodLostEnd", "Pd&VdHumanStart", "Pd&VdHumanEnd", "Pd&VdVehicleStart", "Pd&VdVehicleEnd", "VqaStart",
          "VqaEnd", "LDHumanStart", "LDHumanEnd", "LDVehicleStart", "LDVehicleEnd", "TDBlockStart", "TDBlockEnd",
          "TDSceneStart", "TDSceneEnd", "TDExposureStart", "TDExposureEnd", "TfdtStart", "TfdtEnd", "TmsStart",
          "TmsEnd", "TmsrStart", "TmsrEnd"},
         {}},
        {kNoMainType, 3179,
         {"NetworkDown", "NetworkConnect", "NetworkError", "NetworkChangeMode", "License Plate Detection"},
         {}},
        {kNoMainType, 3130, {"EventPush"}, {}},
        {kNoMainType, 3184,
         {"LowBattery", "FormatRAID", "RAIDCreate", "RAIDDelete", "RAIDRebuildStart", "RAIDRebuildEnd", "AddHotDisk",
          "RemoveHotDisk", "ThermalStart", "ThermalEnd", "FAttrStart", "FAttrEnd", "DisarmingModify",
          "EventPushPlatform", "CombinationAlarm", "VoicePrompts", "RTMPModify", "Exception", "SysUpgrade",
          "RoiModify", "GB28181Modify", "Developer"},
         {}},
    };
    return table;
}

} // namespace

void KvLogPage::getRemoteSubType(int mainType, QStringList &keys, QStringList &names)
{
    keys << QStringLiteral("All");
    names << LoadStringFromID(kAllKeysText);
    for (const SubTypeRun &run : runs()) {
        if (mainType != 0 && run.mainType != mainType)
            continue;
        for (int i = 0; i < run.keys.size(); ++i) {
            keys << run.keys.at(i);
            names << LoadStringFromID(run.firstText ? run.firstText + i : run.ids.at(i));
        }
    }
}
