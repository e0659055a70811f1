// The login reply: one JSON object describing the device, the logged-in
// user's rights and the device's capabilities, built from the device
// information record, the channel count and the last connection-status
// message.
#include "connection_messages.h"

#include "CKvDevice.h"
#include "kv_connection.h"
#include "kv_wrapper_json.h"

#include <cctype>
#include <cstring>

namespace login_reply {

namespace {

enum class width { u8, u16, u32 };

struct number_field {
    const char *key;
    std::size_t offset;
    width w;
};

// Integer members read straight from the record.
constexpr number_field number_fields[] = {
    {"DeviceID", 116, width::u32},
    {"UserSetRight", 120, width::u32},
    {"PreviewChannel", 124, width::u32},
    {"PlayBackChannel", 128, width::u32},
    {"BackupChannel", 132, width::u32},
    {"PtzControlChannel", 136, width::u32},
    {"UserPreview", 140, width::u8},
    {"UserPlayBack", 141, width::u8},
    {"UserBackup", 142, width::u8},
    {"UserPtzControl", 143, width::u8},
    {"UserKey", 160, width::u32},
    {"ISAdmin", 173, width::u8},
    {"UserId", 513, width::u8},
    {"TotalFPS", 164, width::u16},
    {"VideoFormat", 167, width::u8},
    {"AlarmInNum", 168, width::u8},
    {"AlarmOutNum", 169, width::u8},
    {"AIAnalyzeCap", 170, width::u8},
    {"AIAnalyzeChannels", 171, width::u8},
    {"SerialNum", 172, width::u8},
    {"AudioNum", 174, width::u8},
    {"ResolutioFrameFix", 175, width::u8},
    {"PreviewOff", 176, width::u8},
    {"VideoCoverNum", 177, width::u8},
    {"SupportSpot", 178, width::u8},
    {"SubStreamMin", 179, width::u8},
    {"SubStreamMax", 180, width::u8},
    {"PlatformSupport", 181, width::u8},
    {"ChnInfoSize", 182, width::u16},
    {"SubStreamRestrict", 184, width::u8},
    {"DualtalkShowTag", 185, width::u8},
    {"RouterShowTag", 186, width::u8},
    {"LANShowTag", 187, width::u8},
    {"PlatFormShowTag", 188, width::u32},
    {"PlatFormSwitch", 216, width::u32},
    {"VideoActivateSwitch", 220, width::u8},
    {"MotionMode", 221, width::u8},
    {"ResolutionMode", 222, width::u8},
    {"HidePhonePage", 223, width::u8},
    {"UpgradeType", 224, width::u8},
    {"ElecLockFlag", 225, width::u8},
    {"TotalFPS_960", 226, width::u16},
    {"MaxPOENum", 233, width::u8},
    {"ChipNum", 235, width::u8},
    {"ProtocolType", 236, width::u32},
    {"AnalogChNum", 245, width::u8},
    {"PushType", 283, width::u8},
    {"RemoteSearchLogFlag", 286, width::u8},
    {"PageControl", 416, width::u32},
    {"PreviewNum", 430, width::u8},
    {"DefualtStream", 431, width::u8},
    {"PageControl2", 432, width::u32},
    {"PirAreaMode", 461, width::u8},
    {"TalkMode", 462, width::u8},
    {"ControlBit", 464, width::u32},
    {"ControlBit2", 500, width::u32},
    {"ClientAutoLogoutTime", 508, width::u32},
    {"MaxCloudVideoUploadNum", 512, width::u8},
    {"PushInfoType", 548, width::u32},
    {"SupportEncAbility", 584, width::u32},
    {"MaxCloudPictureUploadNum", 720, width::u8},
    {"MaxFtpVideoUploadNum", 721, width::u8},
    {"MaxFtpPictureUploadNum", 722, width::u8},
    {"sys_channel_num", 724, width::u32},
    {"SupportedModifIpcNetmode", 728, width::u32},
    {"mobileRemoteSettingProtocol", 864, width::u32},
    {"SupportRecordTypes", 868, width::u32},
};

struct text_field {
    const char *key;
    std::size_t offset;
    std::size_t size;
};

constexpr text_field text_fields[] = {
    {"DevVer", 8, 36},          {"DeviceName", 44, 36},  {"MacAddr", 80, 36},
    {"device_type", 588, 36},   {"SerialNumber", 624, 96}, {"ProductName", 192, 24},
    {"DeviceName2", 736, 128},
};

struct array_field {
    const char *key;
    std::size_t offset;
};

constexpr array_field array_fields[] = {
    {"PreviewChannel_EX", 288}, {"PlayBackChannel_EX", 320}, {"BackupChannel_EX", 352},
    {"PtzControlChannel_Ex", 384}, {"ControlBitArray", 552}, {"PreviewCovert", 516},
};

struct bit_field {
    const char *key;
    std::size_t offset; // byte of the record; the function word is read as u32
    unsigned first;
    unsigned count;
};

constexpr std::size_t function_word_offset = 228;

// Bits of the function word (u32 at 228).
constexpr bit_field function_bits[] = {
    {"WifiStatus", 0, 0, 1},          {"RtspPageEnable", 0, 1, 1},     {"FtpPageFlag", 0, 2, 1},
    {"c32PasswordFlag", 0, 3, 1},     {"QuarnDevStatusFlag", 0, 4, 1}, {"FileSystemFlag", 0, 5, 1},
    {"TalqenP2pUidFlag", 0, 6, 1},    {"EmailFlagSwitch", 0, 7, 1},    {"EmailScheduleFlag", 0, 8, 1},
    {"PtzHiddenFlag", 0, 9, 1},       {"c3GFlagSwitch", 0, 10, 1},     {"c3GFlag", 0, 11, 1},
    {"RecordTypeFlag", 0, 12, 1},     {"SystemIDCtrl", 0, 13, 1},      {"FtpPcSendFlag", 0, 14, 1},
    {"CloudStorageFlag", 0, 15, 1},   {"AutoMaintenance", 0, 16, 1},   {"CloudSGSerSwitch", 0, 17, 4},
    {"ShieldColorSetFlag", 0, 21, 1}, {"IntelligentAnalysis", 0, 22, 1}, {"RemoteUpgradeMode", 0, 23, 1},
    {"CloudeSGType", 0, 24, 4},       {"CloudeStorageMode", 0, 28, 1}, {"VBRFlag", 0, 29, 1},
    {"RemoteFtpUpgradeSupport", 0, 30, 1}, {"MainStreamMutex", 0, 31, 1},
};

// Bits of single flag bytes.
constexpr bit_field flag_bits[] = {
    {"NewAapterQTParamFlag", 232, 0, 1}, {"PtzSupported", 232, 1, 1}, {"PasswordSwitch", 232, 2, 2},
    {"NvrFlag", 232, 4, 2},              {"MaintainUserEnabled", 232, 6, 1},
    {"showVersionFlag", 240, 5, 1},      {"pppoeFlag", 240, 7, 1},
    {"hybirdDVRFlag", 244, 0, 4},        {"customProtolFlag", 244, 5, 1},
    {"ZeroChFlag", 247, 1, 1},           {"GetAlarmChns", 247, 2, 1}, {"CoaxialFlag", 247, 3, 1},
    {"eSATAEnabled", 247, 4, 4},
    {"HkDomeFlag", 287, 1, 1},           {"NewEmailTest", 287, 4, 1}, {"UserNameFlag", 287, 5, 1},
    {"WizardFlag", 460, 0, 1},
};

const char *const http_bool_keys[] = {
    "support_ai_cc", "support_heat_map", "support_face_config", "support_human_vehicle_search",
    "support_face_attribute", "support_ai_pidlcd", "support_face_attendance", "support_cc_scenario",
    "support_record_tag", "support_pir_record", "sound", "support_playback_new_rec_detail",
    "support_playback_new_rec_file_download", "support_ie_down_snap", "support_smart_record",
    "support_backward_play", "support_ftp_upgrade", "support_ftp_ipc_upgrade", "support_cloud_upgrade",
    "support_set_mobiledev", "support_eventchk_snap", "soundOpen", "support_disarming", "support_disarm_new_api",
};

const char *const http_text_keys[] = {"talkback", "mac_addr", "device_type"};

uint16_t rd16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The record offset of a number member of the reply.
constexpr std::size_t offset_of(const char *key)
{
    for (const number_field &f : number_fields) {
        const char *a = f.key;
        const char *b = key;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b)
            return f.offset;
    }
    return 0;
}

constexpr std::size_t ui_type_offset = 234;
constexpr uint8_t ui_type_52 = 52;
constexpr uint8_t ui_type_52_reported = 50;

struct ui_type {
    uint8_t type;
    bool is52;
};

// Interface type 52 is reported as 50 with the UI52Type mark.
ui_type read_ui_type(const uint8_t *d)
{
    if (d[ui_type_offset] == ui_type_52)
        return {ui_type_52_reported, true};
    return {d[ui_type_offset], false};
}

uint64_t read_dev_type(const uint8_t *d)
{
    uint64_t type = 0;
    for (int i = 7; i >= 0; --i)
        type = type << 8 | d[i];
    return type;
}

// A zero-terminated text within its field.
std::string field_text(const uint8_t *p, std::size_t size)
{
    const void *end = std::memchr(p, 0, size);
    return std::string(reinterpret_cast<const char *>(p),
                       end ? static_cast<const uint8_t *>(end) - p : static_cast<std::ptrdiff_t>(size));
}

bool starts_alnum(const uint8_t *p) { return std::isalnum(static_cast<unsigned char>(p[0])) != 0; }

Json::Value u32_array(const uint8_t *p)
{
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < 8; ++i)
        a.append(Json::UInt(rd32(p + 4 * i)));
    return a;
}

void add_http_keys(Json::Value &reply, const Json::Value &lastStatus)
{
    if (!lastStatus.isObject())
        return;
    const Json::Value &info = lastStatus["info"];
    if (!info.isObject() || !info["isApiDev"].isBool() || !info["isApiDev"].asBool())
        return;
    Json::Value parsed;
    Json::Value data(Json::objectValue);
    if (kvwrap::parse_object(kvwrap::get_text(info, "device_info").c_str(), parsed) && parsed["data"].isObject())
        data = parsed["data"];
    for (const char *k : http_bool_keys)
        reply[k] = data[k].isBool() && data[k].asBool();
    for (const char *k : http_text_keys)
        reply[k] = kvwrap::get_text(data, k);
    reply["ZeroChFlag"] = data["support_zero_chn"].isBool() && data["support_zero_chn"].asBool();
    reply["magic_channel_num"] = Json::UInt(data["magic_channel"].isArray() ? data["magic_channel"].size() : 0);
    const Json::Value &aiStream = data["client_ai_playback_streamtype"];
    reply["client_ai_playback_streamtype"] = aiStream.isIntegral() ? aiStream : Json::Value(0);
    const Json::Value &autoOpen = data["autoOpenPreview"];
    // Missing or null means open; a member of another type counts as missing.
    reply["autoOpenPreview"] = autoOpen.isBool() ? autoOpen.asBool() : true;
}

} // namespace

std::string build(const connection_record &conn)
{
    const uint8_t *d = conn.deviceInfo;
    Json::Value r(Json::objectValue);

    const uint64_t type = read_dev_type(d);
    r["dev_type"] = Json::UInt64(type);
    r["HighType"] = Json::UInt(uint32_t(type >> 32));
    r["LowType"] = Json::UInt(uint32_t(type));
    for (const text_field &f : text_fields)
        r[f.key] = field_text(d + f.offset, f.size);
    r["p2pId"] = starts_alnum(d + 248) ? field_text(d + 248, 35) : std::string();

    for (const number_field &f : number_fields) {
        const uint8_t *p = d + f.offset;
        r[f.key] = Json::UInt(f.w == width::u8 ? p[0] : f.w == width::u16 ? rd16(p) : rd32(p));
    }
    r["ChannelNum"] = Json::Int(conn.channelCount);
    for (const array_field &f : array_fields)
        r[f.key] = u32_array(d + f.offset);

    Json::Value fish(Json::objectValue);
    fish["isFishEye"] = Json::UInt(d[420]);
    fish["isSupportHard_dec"] = Json::UInt(d[421]);
    fish["curShowMode"] = Json::UInt(d[422]);
    fish["curStreamNum"] = Json::UInt(d[423]);
    fish["fishEyeflag"] = Json::UInt(d[424]);
    r["FishEye"] = fish;
    Json::Value focus(Json::objectValue);
    focus["PTZVersion"] = Json::UInt(d[452]);
    focus["mixZoomPosition"] = Json::UInt(rd32(d + 436));
    focus["maxZoomPosition"] = Json::UInt(rd32(d + 440));
    focus["mixFocusPosition"] = Json::UInt(rd32(d + 444));
    focus["maxFocusPosition"] = Json::UInt(rd32(d + 448));
    r["autoFocus"] = focus;

    const ui_type ui = read_ui_type(d);
    r["UiType"] = Json::UInt(ui.type);
    if (ui.is52)
        r["UI52Type"] = true;

    const uint32_t function_word = rd32(d + function_word_offset);
    for (const bit_field &b : function_bits)
        r[b.key] = Json::UInt((function_word >> b.first) & ((1u << b.count) - 1));
    for (const bit_field &b : flag_bits)
        r[b.key] = Json::UInt((uint32_t(d[b.offset]) >> b.first) & ((1u << b.count) - 1));

    if (starts_alnum(d + 876)) {
        r["http_api_version"] = field_text(d + 876, 16);
        r["https_port"] = Json::UInt(rd32(d + 872));
        r["support_http_api_config_net"] = Json::UInt(d[892]);
    }

    {
        std::lock_guard<std::mutex> lock(conn.statusMutex);
        add_http_keys(r, conn.lastStatus);
    }
    return kvwrap::write_styled(r);
}

} // namespace login_reply

kv_login_facts CKvDevice::login_facts() const
{
    using namespace login_reply;
    const auto info = device_info_copy();
    const uint8_t *d = info.data();
    kv_login_facts f;
    f.AlarmOutNum = d[offset_of("AlarmOutNum")];
    f.AnalogChNum = d[offset_of("AnalogChNum")];
    const ui_type ui = read_ui_type(d);
    f.UiType = ui.type;
    f.UI52Type = ui.is52;
    f.UserKey = rd32(d + offset_of("UserKey"));
    f.dev_type = read_dev_type(d);
    f.PageControl = rd32(d + offset_of("PageControl"));
    f.VideoFormat = d[offset_of("VideoFormat")];
    f.password = conn_->password;
    return f;
}

int CKvDevice::get_login_rsp(char *buffer, int length)
{
    const std::string reply = login_reply::build(connection_state());
    if (!buffer || reply.empty() || reply.size() >= std::size_t(length > 0 ? length : 0))
        return -6;
    std::memcpy(buffer, reply.c_str(), reply.size() + 1);
    return 0;
}

extern "C" int kv_get_login_rsp(void *dev, char *buf, int size)
{
    CKvDevice *device = CKvDevice::get_device(dev);
    if (!device)
        return -4;
    return device->get_login_rsp(buf, size);
}

int CKvDevice::get_device_playback_capability() const
{
    constexpr std::size_t playback_capability_offset = 282;
    return device_info_copy()[playback_capability_offset];
}

void CKvDevice::get_channel_status_rpt(int channel, RemoteChnStatusRpt *rpt) const
{
    connection_messages::channel_status_report(*conn_, channel, rpt);
}
