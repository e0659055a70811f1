#pragma once
// The parameter messages of the parameter pages for ONVIF devices and their
// records (those the adapter answers are its own, KvOnvifRecords.h). Texts
// are zero-terminated within their field unless they fill it.
#include "KvOnvifRecords.h"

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

using base_info_502 = KvOnvifSysBaseInfo_t;
using live_573 = KvOnvifLiveParam_t;
using upgrade_331 = KvOnvifUpgradeInfo_t;
using network_511 = KvOnvifNetworkParam_t;

// The general settings; the adapter refuses to answer them today.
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

// The extended query's answer buffer: large enough for either record.
union extended_answer {
    network_511 network;
    general_524 general;
};

} // namespace onvif_param
