#pragma once
// The switch settings window's requests: message types, paths, time-outs
// and the notices of the switch's refusals.
#include <QString>

class DeviceIteminfo;

namespace kvswitchreq {
constexpr int kHttpOk = 200;
constexpr int kRequestTimeoutSec = 20;
constexpr int kUploadTimeoutSec = 120;
// Bytes of the firmware file's head sent with the upgrade token request.
constexpr int kUpgradeHeadBytes = 1024;

constexpr int kUserGet = 148;
constexpr int kUserSet = 149;
constexpr int kGeneralGet = 150;
constexpr int kGeneralSet = 151;
constexpr int kPortInfoGet = 152;
constexpr int kPortInfoSet = 153;
constexpr int kReset = 154;
constexpr int kReboot = 155;
constexpr int kUpgradeToken = 156;
constexpr int kUpgradeFile = 157;
constexpr int kLogSearch = 158;
constexpr int kNetGet = 159;
constexpr int kNetSet = 160;
constexpr int kLogToken = 162;
constexpr int kLogDownload = 163;
constexpr int kPasswordRules = 169;
constexpr int kTransKey = 181;
constexpr int kAdvancedGet = 241;
constexpr int kAdvancedSet = 242;

const char *const kPathUserGet = "/API/switch/SystemConfig/User/Get";
const char *const kPathUserSet = "/API/switch/SystemConfig/User/Set";
const char *const kPathGeneralGet = "/API/switch/SystemConfig/General/Get";
const char *const kPathGeneralSet = "/API/switch/SystemConfig/General/Set";
const char *const kPathPortInfoGet = "/API/switch/portConfig/info/Get";
const char *const kPathPortInfoSet = "/API/switch/portConfig/info/Set";
const char *const kPathReset = "/API/switch/Maintenance/Reset/Set";
const char *const kPathReboot = "/API/switch/Maintenance/DeviceReboot/Set";
const char *const kPathUpgradeToken = "/API/switch/Maintenance/SystemUpgrade/Token";
const char *const kPathUpgradeFile = "/API/switch/Maintenance/SystemUpgrade/Upgrade";
const char *const kPathLogSearch = "/API/switch/Maintenance/Log/Search";
const char *const kPathNetGet = "/API/switch/NetworkConfig/NetBase/Get";
const char *const kPathNetSet = "/API/switch/NetworkConfig/NetBase/Set";
const char *const kPathLogToken = "/API/switch/Maintenance/Log/Token";
const char *const kPathLogDownload = "/API/switch/Maintenance/Log/Download";
const char *const kPathPasswordRules = "/API/AccountRules/Get";
const char *const kPathTransKey = "/API/Maintenance/TransKey/Get";
const char *const kPathAdvancedGet = "/API/switch/advancedConfig/Get";
const char *const kPathAdvancedSet = "/API/switch/advancedConfig/Set";

const char *const kParamChanged = "param_changed";
const char *const kLinkMutexVlan = "Link_mutex_Vlan";
constexpr int kNoticeNoPermission = 1972;
constexpr int kNoticeFarSwitch = 1973;

// The notice of a refusal for a setting that conflicts with another one
// (the upgrade display keeps running after these); 0 for any other code.
int conflictNotice(const QString &code);
// Writes the device's row to the local device table.
void saveDeviceRow(DeviceIteminfo *device);
} // namespace kvswitchreq
