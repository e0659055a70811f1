#pragma once
// Per-connection tables of the alarm and status messages: channel online
// states, channel names and connect states, video-loss states, the channel
// status report table and the channel ability table. The alarm reports write
// them on network SDK threads while the ability queries read them on the
// caller's thread: every access takes the tables' mutex.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr int kv_max_channels = 256;
constexpr std::size_t kv_channel_name_max = 15;

// One entry of the channel status report (kind 611), 312 bytes.
struct RemoteChnStatusRpt {
    uint32_t size;              // entry size
    uint32_t reserved0;
    uint64_t DevType;           // "DevTypeH" / "DevTypeL"
    char CurChnName[20];
    int8_t CurChnState;
    int8_t RecState;
    int8_t CurRecType;
    int8_t MDState;
    int8_t IOState;
    int8_t VLossState;
    int8_t HddState;
    int8_t MDSchedule;
    int8_t AlarmSchedule;
    uint8_t ChannelNum;
    uint8_t IPCDevTypeFlag;
    uint8_t reserved1;
    uint32_t ProtocolType;
    uint32_t Abilities;         // bit 25: a channel that can sleep
    char chnName_EX[128];
    int8_t chnMode;
    uint8_t u8WirelessIpcType;
    uint8_t reserved2[6];
    uint32_t AbilitiesEx;
    uint32_t AbilitiesArr[8];
    uint8_t reserved3[84];
};
static_assert(sizeof(RemoteChnStatusRpt) == 312, "channel status report entry size");
static_assert(offsetof(RemoteChnStatusRpt, CurChnName) == 16 && offsetof(RemoteChnStatusRpt, CurChnState) == 36 &&
                  offsetof(RemoteChnStatusRpt, ChannelNum) == 45 && offsetof(RemoteChnStatusRpt, ProtocolType) == 48 &&
                  offsetof(RemoteChnStatusRpt, Abilities) == 52 && offsetof(RemoteChnStatusRpt, chnName_EX) == 56 &&
                  offsetof(RemoteChnStatusRpt, chnMode) == 184 && offsetof(RemoteChnStatusRpt, AbilitiesEx) == 192 &&
                  offsetof(RemoteChnStatusRpt, AbilitiesArr) == 196,
              "channel status report entry layout");

// A channel of the channel description of an HTTP login.
struct kv_channel_entry {
    char name[kv_channel_name_max + 1];
    int32_t connect_state;
};

// Ability flags of one channel, in the order of the device's texts.
struct kv_channel_ability {
    uint8_t Mainstream;
    uint8_t Substream;
    uint8_t Mobilestream;
    uint8_t TalkHalf;
    uint8_t TalkFull;
    uint8_t Ptz;
    uint8_t NewPtz;
    uint8_t Fisheye;
};

// Device-level abilities of an HTTP login, then the per-channel flags.
struct kv_channel_ability_table {
    uint8_t talk_half;
    uint8_t talk_full;
    uint8_t new_rec_detail;
    uint8_t new_rec_download;
    uint8_t ai_pic_report;
    kv_channel_ability channels[kv_max_channels];
};

struct connection_tables {
    mutable std::mutex mutex;
    int32_t onlineA[kv_max_channels] = {};
    int32_t onlineB[kv_max_channels] = {};
    kv_channel_entry channels[kv_max_channels] = {};
    int32_t videoLoss[kv_max_channels] = {};
    // Replaced by every channel status report; freed at logout.
    std::vector<RemoteChnStatusRpt> statusReports;
    kv_channel_ability_table abilities = {};
};
