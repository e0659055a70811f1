#pragma once
// Records that the ONVIF adapter answers parameter requests with.
// Each parameter record begins with its own size (u32), which the answering
// side sets; fields the ONVIF path does not fill stay zero.
//
//   502  KvOnvifSysBaseInfo_t   system base information (device-level answer)
//   573  KvOnvifLiveParam_t     channel name and date/time overlays
//   331  KvOnvifUpgradeInfo_t   firmware upgrade start
//   511  KvOnvifNetworkParam_t  network settings (answer buffer; device-level set record)
//   510  KvOnvifPresetItem_t    one PTZ preset (channel-level answer of size 136)
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KvOnvifSysBaseInfo_t {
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
} KvOnvifSysBaseInfo_t;

// Positions on a 704 x 576 grid, origin at the top left.
typedef struct KvOnvifLiveParam_t {
    uint32_t size;
    uint32_t reserved0;
    uint16_t ChnNamePosX;
    uint16_t ChnNamePosY;
    uint16_t DateTimePosX;
    uint16_t DateTimePosY;
    char ChnName[40];
    uint8_t ShowChnNameFlag;
    uint8_t ShowDateTimeFlag;
    // DateMode in the high four bits (0 MM/dd/yyyy, 1 yyyy/MM/dd, 2 dd/MM/yyyy,
    // 3 yyyy-MM-dd); TimeMode in the low four (1 twelve-hour, 0 twenty-four).
    uint8_t DateTimeMode;
    uint8_t reserved1[17];
} KvOnvifLiveParam_t;

typedef struct KvOnvifUpgradeInfo_t {
    uint32_t size;
    uint32_t reserved0;
    uint64_t UploadDelay;      // milliseconds
    uint64_t ExpectedDownTime; // milliseconds
    char url[256];
} KvOnvifUpgradeInfo_t;

// Addresses first octet first.
typedef struct KvOnvifNetworkParam_t {
    uint32_t size;
    uint8_t IPAddr[4];
    uint8_t NetMask[4];
    uint8_t GateWay[4];
    uint32_t Port;
    uint32_t WebPort; // HTTP
    uint8_t NetworkMode; // 0 DHCP, 1 manual
    uint8_t dns1[4];
    uint8_t dns2[4];
    uint8_t EnableDHCP;
    uint8_t reserved0[2];
    uint16_t RtspPort;
    uint16_t reserved1;
    uint32_t HttpsPort;
} KvOnvifNetworkParam_t;

typedef struct KvOnvifPresetItem_t {
    char name[64];
    char token[64];
    uint32_t size; // 136
    uint32_t reserved0;
} KvOnvifPresetItem_t;

#ifdef __cplusplus
}
static_assert(sizeof(KvOnvifPresetItem_t) == 136, "preset item record");
#endif
