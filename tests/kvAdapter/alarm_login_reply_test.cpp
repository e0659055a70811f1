// The login reply built from a device information record, the channel count
// and the last connection-status message.
#include "CKvDevice.h"
#include "alarm_test_util.h"
#include "connection_messages.h"
#include "kv_connection.h"
#include "kv_wrapper_json.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace alarmwrap;

Json::Value reply_of(const connection_record &c)
{
    Json::Value v;
    EXPECT_TRUE(kvwrap::parse_object(login_reply::build(c).c_str(), v));
    return v;
}

struct FieldCase {
    const char *key;
    std::size_t offset;
    int width;          // 1, 2 or 4 bytes
    uint32_t value;
};

// Every integer field gets its own value, so a wrong offset or width shows.
const FieldCase integer_fields[] = {
    {"DeviceID", 116, 4, 0x11223344},   {"UserSetRight", 120, 4, 0x55667788}, {"PreviewChannel", 124, 4, 0x80000001},
    {"PlayBackChannel", 128, 4, 3},     {"BackupChannel", 132, 4, 5},       {"PtzControlChannel", 136, 4, 9},
    {"UserPreview", 140, 1, 1},         {"UserPlayBack", 141, 1, 2},        {"UserBackup", 142, 1, 3},
    {"UserPtzControl", 143, 1, 4},      {"UserKey", 160, 4, 0xCAFE},        {"ISAdmin", 173, 1, 1},
    {"UserId", 513, 1, 7},              {"TotalFPS", 164, 2, 480},          {"VideoFormat", 167, 1, 2},
    {"AlarmInNum", 168, 1, 16},         {"AlarmOutNum", 169, 1, 4},         {"AIAnalyzeCap", 170, 1, 6},
    {"AIAnalyzeChannels", 171, 1, 8},   {"SerialNum", 172, 1, 2},           {"AudioNum", 174, 1, 9},
    {"ResolutioFrameFix", 175, 1, 10},  {"PreviewOff", 176, 1, 11},         {"VideoCoverNum", 177, 1, 12},
    {"SupportSpot", 178, 1, 13},        {"SubStreamMin", 179, 1, 14},       {"SubStreamMax", 180, 1, 15},
    {"PlatformSupport", 181, 1, 17},    {"ChnInfoSize", 182, 2, 0x1234},    {"SubStreamRestrict", 184, 1, 18},
    {"DualtalkShowTag", 185, 1, 19},    {"RouterShowTag", 186, 1, 20},      {"LANShowTag", 187, 1, 21},
    {"PlatFormShowTag", 188, 4, 0xABCDEF01}, {"PlatFormSwitch", 216, 4, 0x0F0F0F0F}, {"VideoActivateSwitch", 220, 1, 22},
    {"MotionMode", 221, 1, 23},         {"ResolutionMode", 222, 1, 24},     {"HidePhonePage", 223, 1, 25},
    {"UpgradeType", 224, 1, 26},        {"ElecLockFlag", 225, 1, 27},       {"TotalFPS_960", 226, 2, 960},
    {"MaxPOENum", 233, 1, 28},          {"ChipNum", 235, 1, 29},            {"ProtocolType", 236, 4, 0x01000002},
    {"AnalogChNum", 245, 1, 30},        {"PushType", 283, 1, 31},           {"RemoteSearchLogFlag", 286, 1, 32},
    {"PageControl", 416, 4, 0xFFFFFFFF}, {"PreviewNum", 430, 1, 33},        {"DefualtStream", 431, 1, 34},
    {"PageControl2", 432, 4, 0x40},     {"PirAreaMode", 461, 1, 35},        {"TalkMode", 462, 1, 3},
    {"ControlBit", 464, 4, 0x10203040}, {"ControlBit2", 500, 4, 0x186},     {"ClientAutoLogoutTime", 508, 4, 600},
    {"MaxCloudVideoUploadNum", 512, 1, 36}, {"PushInfoType", 548, 4, 0x7},  {"SupportEncAbility", 584, 4, 0x99},
    {"MaxCloudPictureUploadNum", 720, 1, 37}, {"MaxFtpVideoUploadNum", 721, 1, 38}, {"MaxFtpPictureUploadNum", 722, 1, 39},
    {"sys_channel_num", 724, 4, 64},    {"SupportedModifIpcNetmode", 728, 4, 0x3}, {"mobileRemoteSettingProtocol", 864, 4, 2},
    {"SupportRecordTypes", 868, 4, 0xF00F},
};

TEST(LoginReply, integer_fields_come_from_their_offsets_and_widths)
{
    auto c = std::make_unique<connection_record>();
    for (const FieldCase &f : integer_fields) {
        if (f.width == 1)
            put8(*c, f.offset, uint8_t(f.value));
        else if (f.width == 2)
            put16(*c, f.offset, uint16_t(f.value));
        else
            put32(*c, f.offset, f.value);
    }
    c->channelCount = 16;
    const Json::Value r = reply_of(*c);
    for (const FieldCase &f : integer_fields) {
        ASSERT_TRUE(r.isMember(f.key)) << f.key;
        EXPECT_EQ(r[f.key].asUInt(), f.value) << f.key;
    }
    EXPECT_EQ(r["ChannelNum"].asInt(), 16);
}

TEST(LoginReply, identity_texts_arrays_and_objects)
{
    auto c = std::make_unique<connection_record>();
    const uint64_t type = 0x00000A4500000123ull;
    for (int i = 0; i < 8; ++i)
        c->deviceInfo[i] = uint8_t(type >> (8 * i));
    put_text(*c, 8, "V1.2.3");
    put_text(*c, 44, std::string(36, 'N'));   // no terminator within the field: cut at 36
    put_text(*c, 80, "00:11:22:33:44:55");
    put_text(*c, 588, "NVR-16");
    put_text(*c, 624, "SN0001");
    put_text(*c, 192, "ProdX");
    put_text(*c, 248, "P2PID123");
    put_text(*c, 736, "Second name");
    for (int i = 0; i < 8; ++i) {
        put32(*c, 288 + 4 * i, 0x100 + i);
        put32(*c, 552 + 4 * i, 0x200 + i);
        put32(*c, 516 + 4 * i, 0x300 + i);
    }
    put8(*c, 420, 1);
    put8(*c, 424, 5);
    put8(*c, 452, 2);
    put32(*c, 436, 100);
    put32(*c, 448, 900);
    const Json::Value r = reply_of(*c);
    EXPECT_EQ(r["dev_type"].asUInt64(), type);
    EXPECT_EQ(r["HighType"].asUInt(), 0x00000A45u);
    EXPECT_EQ(r["LowType"].asUInt(), 0x123u);
    EXPECT_EQ(r["DevVer"].asString(), "V1.2.3");
    EXPECT_EQ(r["DeviceName"].asString(), std::string(36, 'N'));
    EXPECT_EQ(r["MacAddr"].asString(), "00:11:22:33:44:55");
    EXPECT_EQ(r["device_type"].asString(), "NVR-16");
    EXPECT_EQ(r["SerialNumber"].asString(), "SN0001");
    EXPECT_EQ(r["ProductName"].asString(), "ProdX");
    EXPECT_EQ(r["p2pId"].asString(), "P2PID123");
    EXPECT_EQ(r["DeviceName2"].asString(), "Second name");
    ASSERT_EQ(r["PreviewChannel_EX"].size(), 8u);
    EXPECT_EQ(r["PreviewChannel_EX"][7].asUInt(), 0x107u);
    EXPECT_EQ(r["ControlBitArray"][0].asUInt(), 0x200u);
    EXPECT_EQ(r["PreviewCovert"][3].asUInt(), 0x303u);
    EXPECT_EQ(r["FishEye"]["isFishEye"].asUInt(), 1u);
    EXPECT_EQ(r["FishEye"]["fishEyeflag"].asUInt(), 5u);
    EXPECT_EQ(r["autoFocus"]["PTZVersion"].asUInt(), 2u);
    EXPECT_EQ(r["autoFocus"]["mixZoomPosition"].asUInt(), 100u);
    EXPECT_EQ(r["autoFocus"]["maxFocusPosition"].asUInt(), 900u);
    EXPECT_FALSE(r.isMember("http_api_version"));
    EXPECT_FALSE(r.isMember("autoOpenPreview"));
}

TEST(LoginReply, function_word_and_flag_bytes_give_one_key_per_bit_group)
{
    auto c = std::make_unique<connection_record>();
    // bits 1, 9, 17-20 = 0b1011, 24-27 = 0b0110, 31
    put32(*c, 228, (1u << 1) | (1u << 9) | (0xBu << 17) | (0x6u << 24) | (1u << 31));
    put8(*c, 232, 0x02 | (0x3 << 2) | (0x1 << 4));
    put8(*c, 244, 0x0A | 0x20);
    put8(*c, 247, 0x02 | 0x04 | 0xF0);
    put8(*c, 460, 1);
    const Json::Value r = reply_of(*c);
    const struct {
        const char *key;
        unsigned value;
    } want[] = {
        {"WifiStatus", 0}, {"RtspPageEnable", 1}, {"PtzHiddenFlag", 1}, {"CloudSGSerSwitch", 0xB},
        {"CloudeSGType", 6}, {"MainStreamMutex", 1}, {"VBRFlag", 0}, {"NewAapterQTParamFlag", 0},
        {"PtzSupported", 1}, {"PasswordSwitch", 3}, {"NvrFlag", 1}, {"hybirdDVRFlag", 0xA},
        {"customProtolFlag", 1}, {"ZeroChFlag", 1}, {"GetAlarmChns", 1}, {"CoaxialFlag", 0},
        {"eSATAEnabled", 0xF}, {"WizardFlag", 1},
    };
    for (const auto &w : want)
        EXPECT_EQ(r[w.key].asUInt(), w.value) << w.key;
}

TEST(LoginReply, ui_type_p2p_identifier_and_http_interface_keys)
{
    struct Row {
        uint8_t ui;
        int want_ui;
        bool ui52;
    } rows[] = {{52, 50, true}, {51, 51, false}, {0, 0, false}};
    for (const Row &row : rows) {
        auto c = std::make_unique<connection_record>();
        put8(*c, 234, row.ui);
        const Json::Value r = reply_of(*c);
        EXPECT_EQ(r["UiType"].asInt(), row.want_ui);
        EXPECT_EQ(r.isMember("UI52Type"), row.ui52);
        if (row.ui52)
            EXPECT_TRUE(r["UI52Type"].asBool());
    }
    for (const char *id : {" ABC", "-ABC", ""}) {
        auto c = std::make_unique<connection_record>();
        put_text(*c, 248, id);
        EXPECT_EQ(reply_of(*c)["p2pId"].asString(), "") << id;
    }
    auto c = std::make_unique<connection_record>();
    put_text(*c, 876, "2.1");
    put32(*c, 872, 443);
    put8(*c, 892, 1);
    const Json::Value r = reply_of(*c);
    EXPECT_EQ(r["http_api_version"].asString(), "2.1");
    EXPECT_EQ(r["https_port"].asUInt(), 443u);
    EXPECT_EQ(r["support_http_api_config_net"].asUInt(), 1u);
}

Json::Value http_status(const std::string &deviceInfo)
{
    Json::Value s(Json::objectValue);
    s["status"] = "success";
    s["info"]["isApiDev"] = true;
    s["info"]["device_info"] = deviceInfo;
    return s;
}

TEST(LoginReply, http_devices_add_the_keys_of_their_device_description)
{
    auto c = std::make_unique<connection_record>();
    put_text(*c, 588, "from-record");
    put8(*c, 247, 0x02);
    c->lastStatus = http_status(R"({"data":{"support_ai_cc":true,"sound":"yes","talkback":"TalkHalf",
        "device_type":"IPC-HTTP","support_zero_chn":false,"magic_channel":[1,2,3],
        "client_ai_playback_streamtype":2,"autoOpenPreview":false}})");
    Json::Value r = reply_of(*c);
    EXPECT_TRUE(r["support_ai_cc"].asBool());
    EXPECT_FALSE(r["sound"].asBool()) << "a member of another type reads as false";
    EXPECT_FALSE(r["support_heat_map"].asBool());
    EXPECT_EQ(r["talkback"].asString(), "TalkHalf");
    EXPECT_EQ(r["mac_addr"].asString(), "");
    EXPECT_EQ(r["device_type"].asString(), "IPC-HTTP");
    EXPECT_FALSE(r["ZeroChFlag"].asBool());
    EXPECT_EQ(r["magic_channel_num"].asUInt(), 3u);
    EXPECT_EQ(r["client_ai_playback_streamtype"].asInt(), 2);
    EXPECT_FALSE(r["autoOpenPreview"].asBool());

    c->lastStatus = http_status(R"({"data":{}})");
    EXPECT_TRUE(reply_of(*c)["autoOpenPreview"].asBool()) << "missing means true";
    c->lastStatus = http_status("not json");
    r = reply_of(*c);
    EXPECT_TRUE(r["autoOpenPreview"].asBool());
    EXPECT_FALSE(r["support_ai_cc"].asBool());

    // A later status without "info" drops the keys of HTTP devices.
    c->lastStatus = Json::Value(Json::objectValue);
    c->lastStatus["status"] = "close";
    r = reply_of(*c);
    EXPECT_FALSE(r.isMember("autoOpenPreview"));
    EXPECT_EQ(r["device_type"].asString(), "from-record");
    EXPECT_EQ(r["ZeroChFlag"].asUInt(), 1u);
}

TEST(LoginReply, kv_get_login_rsp_needs_room_for_the_terminator)
{
    CKvDevice dev;
    dev.connection_state().channelCount = 256;
    const std::string reply = login_reply::build(dev.connection_state());
    ASSERT_FALSE(reply.empty());
    std::vector<char> buf(reply.size() + 1, 'x');
    EXPECT_EQ(kv_get_login_rsp(&dev, buf.data(), int(reply.size())), -6);
    EXPECT_EQ(buf[0], 'x') << "untouched on failure";
    EXPECT_EQ(kv_get_login_rsp(&dev, buf.data(), int(reply.size() + 1)), 0);
    EXPECT_EQ(std::string(buf.data()), reply);
    EXPECT_NE(reply.find("\"ChannelNum\" : 256"), std::string::npos);
    EXPECT_EQ(kv_get_login_rsp(nullptr, buf.data(), int(buf.size())), -4);
}

TEST(LoginReply, playback_capability_and_channel_status_record_readers)
{
    CKvDevice dev;
    connection_record &c = dev.connection_state();
    put8(c, 282, 3);
    EXPECT_EQ(dev.get_device_playback_capability(), 3);
    c.channelCount = 2;
    std::vector<uint8_t> report(312, 0);
    report[0] = 0x38;
    report[1] = 0x01;
    report[36] = 2;
    c.open = true;
    connection_messages::route_alarm_report(c, 611, report.data(), uint32_t(report.size()));
    c.open = false;
    RemoteChnStatusRpt rpt;
    std::memset(&rpt, 0xAB, sizeof rpt);
    dev.get_channel_status_rpt(0, &rpt);
    EXPECT_EQ(rpt.size, 312u);
    EXPECT_EQ(rpt.CurChnState, 2);
    std::memset(&rpt, 0xAB, sizeof rpt);
    dev.get_channel_status_rpt(1, &rpt);
    EXPECT_EQ(rpt.size, 0u) << "a channel the report did not hold reads as zeros";
    EXPECT_EQ(rpt.Abilities, 0u);
    std::memset(&rpt, 0xAB, sizeof rpt);
    dev.get_channel_status_rpt(2, &rpt);
    EXPECT_EQ(rpt.size, 0u) << "beyond the channel count";
}

} // namespace
