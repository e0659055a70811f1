#pragma once
// The parameter records exchanged with the ONVIF adapter for the parameter
// pages (message numbers 502, 573, 331, 511, 524 and the 510 preset item).
// Records with a size field carry their own size in it. Texts are
// zero-terminated within their field unless they fill it.
#include <cstdint>

namespace onvif_param {

constexpr uint32_t kMsgBaseInfo = 502;     // system base information
constexpr uint32_t kMsgLive = 573;         // live-view overlay of a channel
constexpr uint32_t kMsgUpgrade = 331;      // remote upgrade information
constexpr uint32_t kMsgPtzPreset = 510;    // PTZ presets (answered as a JSON text)
constexpr uint32_t kMsgNetwork = 511;      // network settings
constexpr uint32_t kMsgGeneral = 524;      // general settings (clock)
constexpr uint32_t kMsgRestore = 521;      // factory settings
constexpr uint32_t kMsgReboot = 303;

struct base_info_502 {
    uint32_t size;
    char DeviceName[36];
    uint32_t DeviceID;
    uint8_t TvSystem;
    char DeviceType[36];
    char MacAddr[36];
    char SoftwareVer[36];
    char HardwareVer[36];
    char IEVer[36];
    char IpAddr[16];
    uint32_t MobilePort;
    uint32_t Port;
    uint32_t WebPort;
    uint8_t reserved[64];
    char SerialNumberEX[32];
};

struct live_573 {
    uint32_t size;
    uint32_t reserved0;
    uint16_t ChnNamePosX;                  // on a 704 x 576 grid, origin top left
    uint16_t ChnNamePosY;
    uint16_t DateTimePosX;
    uint16_t DateTimePosY;
    char ChnName[40];
    uint8_t ShowChnNameFlag;
    uint8_t ShowDateTimeFlag;
    uint8_t DateTimeMode;                  // DateMode in the high four bits, TimeMode in the low four
    uint8_t reserved1[33];
};

struct upgrade_331 {
    uint32_t size;
    uint32_t reserved0;
    uint64_t UploadDelay;                  // milliseconds
    uint64_t ExpectedDownTime;             // milliseconds
    char url[256];
};

struct network_511 {
    uint32_t size;
    uint8_t IPAddr[4];                     // first octet first
    uint8_t NetMask[4];
    uint8_t GateWay[4];
    uint32_t Port;
    uint32_t WebPort;                      // HTTP port
    uint8_t NetworkMode;                   // 0 address by DHCP, 1 manual
    uint8_t dns1[4];
    uint8_t reserved0[3];
    uint8_t EnableDHCP;
    uint8_t reserved1[1];
    uint16_t RtspPort;
    uint32_t reserved2[16];
    uint32_t HttpsPort;
};

struct general_524 {
    char TimeZone[16];
    int8_t DateTimeType;
    int8_t DaylightSavings;
    int16_t SyncTime;
    int32_t Year;
    int8_t Month;
    int8_t Day;
    int8_t Hour;
    int8_t Second;
    int8_t Minute;
    int8_t HostMode;
    char NTPServer[64];
};

static_assert(sizeof(general_524) <= sizeof(network_511), "the extended query's buffer holds either record");

} // namespace onvif_param
