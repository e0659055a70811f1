// The supervisor's reading of an HTTP(S) login, reply by reply: refusal codes,
// the login range stage (first login, API version check, the range report to
// the alarm callback), the device information block with its byte offsets,
// the channel names, the event check reports and hostile bodies.
#include "DevConnection.h"
#include "KvNetMsg.h"
#include "session_conn.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace kvnet;

namespace {

struct ReplySeen {
    std::vector<std::uint32_t> codes;
    std::vector<std::string> code_data;
    std::vector<std::uint16_t> alarm_types;
    std::vector<std::string> alarm_texts;
    std::vector<std::uint32_t> http_codes;
    std::string device_json;
    std::string channel_json;

    static void on_status(std::uint32_t code, void *data, void *user)
    {
        auto *s = static_cast<ReplySeen *>(user);
        s->codes.push_back(code);
        // The refusals carry the body as text; the mode reports carry a record.
        s->code_data.push_back(data && code >= 103 && code != 121 && code != 122 && code != 127
                                   ? std::string(static_cast<const char *>(data))
                                   : std::string());
    }
    static void on_alarm(std::uint16_t type, void *data, std::uint32_t length, void *user)
    {
        auto *s = static_cast<ReplySeen *>(user);
        s->alarm_types.push_back(type);
        s->alarm_texts.emplace_back(static_cast<const char *>(data), length);
    }
    static void on_http(std::uint32_t code, const char *device, const char *channels, void *user)
    {
        auto *s = static_cast<ReplySeen *>(user);
        s->http_codes.push_back(code);
        s->device_json = device ? device : "";
        s->channel_json = channels ? channels : "";
    }
};

// A supervisor that is never started: the transport's replies are handed to
// its reply entry by the test, on the test's thread.
struct ReplySupervisor {
    ReplySeen seen;
    DevConnection handle;
    std::shared_ptr<session_conn> conn;

    explicit ReplySupervisor(const std::string &protocol = "http", bool version_check = false)
    {
        login_info info;
        info.address = "dev-7";
        info.login_port = 80;
        info.ip = "192.0.2.7";
        info.port = 8080;
        info.protocol = protocol;
        info.log_tag = "[dev-7:80]";
        info.user_data = &seen;
        info.status_callback = &ReplySeen::on_status;
        info.alarm_callback = &ReplySeen::on_alarm;
        info.http_status_callback = &ReplySeen::on_http;
        info.enable_http_api_version_check = version_check;
        conn = std::make_shared<session_conn>(&handle, handle.io(), "{}", info);
    }
    ~ReplySupervisor() { conn->stop(); }

    bool reply(int status, const std::string &body, int stage)
    {
        bool is_switch = false;
        return conn->LoginStatusFunc(status, body, stage, "session=1", "tok", is_switch);
    }
};

Json::Value parse_reply_json(const std::string &text)
{
    Json::Value v;
    Json::CharReaderBuilder rb;
    std::string errs;
    std::istringstream in(text);
    Json::parseFromStream(rb, in, &v, &errs);
    return v;
}

struct ReplyRefusalCase {
    const char *name;
    int status;
    const char *body;
    int stage;
    std::uint32_t code;
};

class SupervisorHttpRefusal : public ::testing::TestWithParam<ReplyRefusalCase> {};

TEST_P(SupervisorHttpRefusal, maps_the_reply_to_its_code_with_the_body_as_data)
{
    const ReplyRefusalCase &c = GetParam();
    ReplySupervisor s;
    EXPECT_FALSE(s.reply(c.status, c.body, c.stage));
    ASSERT_EQ(s.seen.codes.size(), 1u);
    EXPECT_EQ(s.seen.codes[0], c.code);
    EXPECT_EQ(s.seen.code_data[0], c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SupervisorHttpRefusal,
    ::testing::Values(
        ReplyRefusalCase{"blocked", 400, R"({"error_code":"login_failed_or_block"})", 2, KvNetHttpLoginBlocked},
        ReplyRefusalCase{"illegal_param", 400, R"({"error_code":"illegal_param"})", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"verify_failed", 400, R"({"error_code":"verify_failed"})", 2, KvNetLoginPasswordRejected},
        ReplyRefusalCase{"have_login", 400, R"({"error_code":"have_login"})", 2, KvNetHttpHaveLogin},
        ReplyRefusalCase{"black_ip", 400, R"({"error_code":"black_ip"})", 3, KvNetHttpBlackIp},
        ReplyRefusalCase{"device_reboot", 400, R"({"error_code":"device_reboot"})", 4, KvNetHttpDeviceReboot},
        ReplyRefusalCase{"unknown_error_code", 400, R"({"error_code":"other"})", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"error_code_not_text", 400, R"({"error_code":7})", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"error_code_null", 400, R"({"error_code":null})", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"no_error_code", 400, R"({"data":{}})", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"unreadable_400", 400, "<html>", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"array_400", 400, "[1,2]", 2, KvNetHttpIllegalParam},
        ReplyRefusalCase{"challenge_left", 401, "denied", 1, KvNetLoginPasswordRejected},
        ReplyRefusalCase{"not_found", 404, "missing", 3, KvNetHttpNotFound},
        ReplyRefusalCase{"server_error", 500, "oops", 2, KvNetLoginRefused},
        ReplyRefusalCase{"redirect_left", 302, "moved", 2, KvNetLoginRefused}),
    [](const ::testing::TestParamInfo<ReplyRefusalCase> &i) { return std::string(i.param.name); });

TEST(SupervisorHttpRefusalData, an_empty_body_is_reported_without_data)
{
    ReplySupervisor s;
    EXPECT_FALSE(s.reply(401, "", 2));
    ASSERT_EQ(s.seen.codes.size(), 1u);
    EXPECT_EQ(s.seen.codes[0], uint32_t(KvNetLoginPasswordRejected));
    EXPECT_EQ(s.seen.code_data[0], "");
}

struct ReplyRangeCase {
    const char *name;
    bool version_check;
    const char *body;
    bool go_on;
    std::vector<std::uint32_t> codes;
    bool range_report; // the body reached the alarm callback as 65504
};

class SupervisorLoginRange : public ::testing::TestWithParam<ReplyRangeCase> {};

TEST_P(SupervisorLoginRange, first_login_and_the_api_version_decide_the_login)
{
    const ReplyRangeCase &c = GetParam();
    ReplySupervisor s("http", c.version_check);
    EXPECT_EQ(s.reply(200, c.body, stage_login_range), c.go_on);
    EXPECT_EQ(s.seen.codes, c.codes);
    EXPECT_EQ(!s.seen.alarm_types.empty(), c.range_report);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SupervisorLoginRange,
    ::testing::Values(
        ReplyRangeCase{"plain", false, R"({"data":{"password_enc":true}})", true, {}, true},
        ReplyRangeCase{"first_login_before_the_version_check", true, R"({"data":{"first_login_flag":true}})", false,
                  {KvNetHttpFirstLogin}, false},
        ReplyRangeCase{"version_missing", true, R"({"data":{"default_username":"admin"}})", false,
                  {KvNetHttpApiVersionMissing}, false},
        ReplyRangeCase{"version_null", true, R"({"data":{"http_api_version":null}})", false,
                  {KvNetHttpApiVersionMissing}, false},
        ReplyRangeCase{"version_given", true, R"({"data":{"http_api_version":"1.2"}})", true, {}, true},
        ReplyRangeCase{"version_unchecked", false, R"({"data":{}})", true, {}, true},
        ReplyRangeCase{"no_data", true, R"({"result":"ok"})", true, {}, false},
        ReplyRangeCase{"data_not_an_object", true, R"({"data":[1]})", true, {}, false},
        ReplyRangeCase{"unreadable", true, "{oops", false, {}, false}),
    [](const ::testing::TestParamInfo<ReplyRangeCase> &i) { return std::string(i.param.name); });

TEST(SupervisorLoginRangeRecord, range_flags_reach_the_record_and_the_range_report_names_the_route)
{
    ReplySupervisor s("https");
    const std::string body =
        R"({"data":{"password_enc":true,"default_username":"admin","support_recover_password":1,)"
        R"("use_recover_password":false,"activation_pwd":true,"set_recover_password_enable":true}})";
    ASSERT_TRUE(s.reply(200, body, stage_login_range));
    const login_info &i = s.conn->info();
    EXPECT_TRUE(i.password_enc);
    EXPECT_EQ(i.default_username, "admin");
    EXPECT_TRUE(i.support_recover_password);
    EXPECT_FALSE(i.use_recover_password);
    EXPECT_TRUE(i.activation_pwd);
    EXPECT_TRUE(i.set_recover_password_enable);
    EXPECT_FALSE(i.bHas_default_connect_pwd);
    ASSERT_EQ(s.seen.alarm_types.size(), 1u);
    EXPECT_EQ(s.seen.alarm_types[0], 65504);
    const Json::Value r = parse_reply_json(s.seen.alarm_texts[0])["info"];
    EXPECT_EQ(r["real_ip_or_id"].asString(), "dev-7");
    EXPECT_EQ(r["real_port"].asUInt(), 80u);
    EXPECT_EQ(r["protocol"].asString(), "https");
    EXPECT_EQ(r["ip"].asString(), "192.0.2.7");
    EXPECT_EQ(r["port"].asUInt(), 8080u);
    EXPECT_EQ(r["is_https"].asInt(), 1);
    EXPECT_EQ(r["login_range_info"].asString(), body);
}

TEST(SupervisorLoginRangeRecord, a_first_login_leaves_the_handle_with_the_record_but_not_logged_in)
{
    ReplySupervisor s;
    ASSERT_FALSE(s.reply(200, R"({"data":{"first_login_flag":true,"default_username":"root"}})", 1));
    EXPECT_TRUE(s.conn->first_login_seen());
    EXPECT_FALSE(s.handle.logged_in());
    EXPECT_EQ(s.handle.Info().default_username, "root");
}

TEST(SupervisorLoginFirst, cookie_and_token_are_kept_only_together)
{
    ReplySupervisor s;
    bool sw = false;
    EXPECT_FALSE(s.conn->LoginStatusFunc(200, "{}", stage_login_first, "session=1", "", sw));
    EXPECT_FALSE(s.conn->LoginStatusFunc(200, "{}", stage_login_first, "", "tok", sw));
    EXPECT_TRUE(s.conn->info().cookie.empty());
    EXPECT_TRUE(s.conn->LoginStatusFunc(200, "{}", stage_login_first, "session=1", "tok", sw));
    EXPECT_EQ(s.conn->info().cookie, "session=1");
    EXPECT_EQ(s.conn->info().token, "tok");
    EXPECT_TRUE(s.seen.codes.empty());
}

// Device kinds live in bits 40 to 43 of the device type: kind 7 is a switch
// whatever the bits around it hold.
struct ReplyKindCase {
    const char *name;
    std::uint64_t dev_type;
    bool is_switch;
};

class SupervisorDeviceKind : public ::testing::TestWithParam<ReplyKindCase> {};

TEST_P(SupervisorDeviceKind, only_kind_7_is_a_switch_and_event_checks_report_by_kind)
{
    ReplySupervisor s;
    Json::Value v;
    v["data"]["dev_type"] = Json::UInt64(GetParam().dev_type);
    bool sw = !GetParam().is_switch;
    ASSERT_TRUE(s.conn->LoginStatusFunc(200, Json::writeString(Json::StreamWriterBuilder(), v), stage_device_info,
                                        "c", "t", sw));
    EXPECT_EQ(sw, GetParam().is_switch);
    ASSERT_TRUE(s.reply(200, R"({"data":{"event":1}})", stage_event_check));
    ASSERT_EQ(s.seen.alarm_types.size(), 1u);
    EXPECT_EQ(s.seen.alarm_types[0], GetParam().is_switch ? 65503 : 65502);
    EXPECT_EQ(s.seen.alarm_texts[0], R"({"data":{"event":1}})");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SupervisorDeviceKind,
    ::testing::Values(ReplyKindCase{"recorder", 0x0000010000001234ull, false},
                      ReplyKindCase{"switch", 0x0000070000000001ull, true},
                      ReplyKindCase{"switch_with_high_bits", 0xFFFFF7FFFFFFFFFFull, true},
                      ReplyKindCase{"kind_15", 0x00000F0000000000ull, false},
                      ReplyKindCase{"kind_7_one_bit_too_high", 0x0000700000000000ull, false},
                      ReplyKindCase{"kind_7_one_bit_too_low", 0x0000038000000000ull, false}),
    [](const ::testing::TestParamInfo<ReplyKindCase> &i) { return std::string(i.param.name); });

TEST(SupervisorDeviceInformation, the_block_takes_the_reply_values_at_their_offsets)
{
    ReplySupervisor s;
    const std::string mac(40, 'M');
    const std::uint64_t dev_type = 0x0123456789ABCDEFull;
    Json::Value v;
    Json::Value &d = v["data"];
    d["dev_type"] = Json::UInt64(dev_type);
    d["mac_addr"] = mac;
    d["channel_num"] = 300; // the block holds the low byte: 44
    d["analog_channel_num"] = 260;
    d["dev_play_backcap"] = 511;
    d["support_backward_play"] = true;
    d["sys_channel_num"] = 70000;
    d["support_new_schedule"] = true;
    d["enable_encryption"] = true;
    const std::string device = Json::writeString(Json::StreamWriterBuilder(), v);
    bool sw = false;
    ASSERT_TRUE(s.conn->LoginStatusFunc(200, device, stage_device_info, "c", "t", sw));
    EXPECT_EQ(s.conn->info().channel_num, 300u);
    EXPECT_EQ(s.conn->info().analog_channel_num, 260u);
    EXPECT_TRUE(s.conn->info().enable_encryption);
    // Not logged in yet: the block is not handed out before the channels.
    std::uint8_t block[2048];
    EXPECT_FALSE(s.conn->GetDevInfoEx(block, sizeof block));

    ASSERT_TRUE(s.reply(200, R"({"data":{"channel_param":{"items":[{"channel":"CH1"}]}}})", stage_channel_info));
    std::memset(block, 0xEE, sizeof block);
    ASSERT_TRUE(s.conn->GetDevInfoEx(block, sizeof block));
    EXPECT_EQ(get_u64(block), dev_type);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block + 80), 36), mac.substr(0, 36));
    EXPECT_EQ(block[116], 0); // nothing of the MAC beyond its 36 bytes
    EXPECT_EQ(block[166], 44);
    EXPECT_EQ(block[245], 4);
    EXPECT_EQ(block[282], 0xFF);
    EXPECT_EQ(block[500], 0x02);
    EXPECT_EQ(get_u32(block + 724), 70000u);
    EXPECT_EQ(block[893], 1);
    EXPECT_EQ(block[1231], 0);
    EXPECT_EQ(block[1232], 0xEE); // 1232 bytes are handed out
    // A smaller buffer gets the first bytes only.
    std::uint8_t small[8] = {};
    ASSERT_TRUE(s.conn->GetDevInfoEx(small, sizeof small));
    EXPECT_EQ(get_u64(small), dev_type);
}

TEST(SupervisorChannelInformation, keeps_at_most_256_names_logs_in_and_reports_the_login)
{
    for (const char *protocol : {"http", "https"}) {
        ReplySupervisor s(protocol);
        ASSERT_TRUE(s.reply(200, R"({"data":{"channel_num":300}})", stage_device_info));
        Json::Value v;
        Json::Value &items = v["data"]["channel_param"]["items"];
        for (int i = 0; i < 300; ++i) {
            Json::Value item;
            if (i == 1)
                item["channel"] = 5; // not a text
            else if (i != 2)         // item 2 has no "channel"
                item["channel"] = "CH" + std::to_string(i);
            items.append(i == 3 ? Json::Value("bare") : item);
        }
        const std::string body = Json::writeString(Json::StreamWriterBuilder(), v);
        ASSERT_TRUE(s.reply(200, body, stage_channel_info));
        EXPECT_TRUE(s.handle.logged_in());
        EXPECT_EQ(s.conn->login_state(), 1);
        const std::vector<std::string> names = s.handle.ChannelNames();
        ASSERT_EQ(names.size(), 256u);
        EXPECT_EQ(names[0], "CH0");
        EXPECT_EQ(names[1], "");
        EXPECT_EQ(names[2], "");
        EXPECT_EQ(names[3], "");
        EXPECT_EQ(names[255], "CH255");
        // The mode was never reported: 157 comes before the login report.
        EXPECT_EQ(s.seen.codes, std::vector<std::uint32_t>{KvNetModeUnknown});
        const std::uint32_t want =
            std::string(protocol) == "https" ? KvNetHttpsLoginSuccess : KvNetHttpLoginSuccess;
        EXPECT_EQ(s.seen.http_codes, std::vector<std::uint32_t>{want});
        EXPECT_EQ(parse_reply_json(s.seen.device_json)["data"]["channel_num"].asInt(), 300);
        EXPECT_EQ(s.seen.channel_json, body);
    }
}

// Device bodies of any JSON shape are read without throwing: a member that
// is not the object the stage expects gives no names, not a broken login.
struct ReplyHostileCase {
    const char *name;
    int stage;
    const char *body;
    bool go_on;
};

class SupervisorHostileBody : public ::testing::TestWithParam<ReplyHostileCase> {};

TEST_P(SupervisorHostileBody, is_read_without_throwing)
{
    const ReplyHostileCase &c = GetParam();
    ReplySupervisor s;
    bool go_on = false;
    EXPECT_NO_THROW(go_on = s.reply(200, c.body, c.stage));
    EXPECT_EQ(go_on, c.go_on);
    if (c.stage == stage_channel_info && c.go_on) {
        EXPECT_TRUE(s.handle.logged_in());
        EXPECT_EQ(s.handle.ChannelNames()[0], "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, SupervisorHostileBody,
    ::testing::Values(ReplyHostileCase{"channels_data_array", stage_channel_info, R"({"data":[1]})", true},
                      ReplyHostileCase{"channels_data_text", stage_channel_info, R"({"data":"x"})", true},
                      ReplyHostileCase{"channels_param_array", stage_channel_info, R"({"data":{"channel_param":[]}})",
                                  true},
                      ReplyHostileCase{"channels_items_object", stage_channel_info,
                                  R"({"data":{"channel_param":{"items":{"channel":"a"}}}})", true},
                      ReplyHostileCase{"channels_root_array", stage_channel_info, "[1]", false},
                      ReplyHostileCase{"channels_unreadable", stage_channel_info, "{", false},
                      ReplyHostileCase{"device_data_array", stage_device_info, R"({"data":[1]})", true},
                      ReplyHostileCase{"device_root_array", stage_device_info, "[]", false},
                      ReplyHostileCase{"range_root_array", stage_login_range, "[]", true},
                      ReplyHostileCase{"event_check_text", stage_event_check, "\"x\"", true}),
    [](const ::testing::TestParamInfo<ReplyHostileCase> &i) { return std::string(i.param.name); });

} // namespace
