// Login, logout and the connection-status messages against the simulated
// device, through the kv_* interface and the real network SDK.
#include "WrapperTestDevice.h"
#include "wrap_test_util.h"
#include "KvTestSupport.h"

#include "CKvDevice.h"
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using kvwraptest::DeviceFacts;
using kvwraptest::WrapperTestDevice;
using kvwraptest::status_text;

namespace {

// The "success" message of a media-port login to the simulator.
std::string media_success_text(uint16_t port)
{
    const std::string p = std::to_string(port);
    return "{\n\t\"info\" : \n\t{\n\t\t\"ip\" : \"127.0.0.1\",\n\t\t\"isApiDev\" : false,\n\t\t\"port\" : " + p +
           ",\n\t\t\"protocol\" : \"media\",\n\t\t\"real_ip_or_id\" : \"127.0.0.1\",\n\t\t\"real_port\" : " + p +
           "\n\t},\n\t\"status\" : \"success\"\n}";
}

std::mutex g_log_mutex;
std::vector<std::string> g_log;
void log_receiver(const char *line, int)
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log.emplace_back(line);
}
std::vector<std::string> log_lines()
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    return g_log;
}
bool log_has(const std::string &part)
{
    const auto lines = log_lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(part) != std::string::npos; });
}

class WrapperLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_log_mutex);
            g_log.clear();
        }
        init_log_ex_param p{};
        p.log_callback = &log_receiver;
        kv_init_log_ex(&p);
    }
    void TearDown() override
    {
        init_log_ex_param p{};
        kv_init_log_ex(&p);
    }
};

// A session that only records its stop and deletion.
class probe_session : public base_instance {
public:
    probe_session(CKvDevice *owner, std::vector<std::string> &events)
        : base_instance(owner, kv_kind_preview, "preview", owner->name().c_str()), events_(events)
    {
        set_active(true);
    }
    ~probe_session() override
    {
        stop();
        events_.push_back("delete");
    }
    int stop() override
    {
        if (deactivate_locked())
            events_.push_back("stop");
        return 0;
    }

private:
    std::vector<std::string> &events_;
};

} // namespace

TEST_F(WrapperLogin, success_messages_in_order_and_channels_online)
{
    DeviceFacts facts;
    facts.channels = 3;
    facts.analog_channels = 2;
    facts.device_type = 1;
    WrapperTestDevice dev(facts);
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    ASSERT_TRUE(dev.alarms().wait_for_name("KvSDKChannelStatusEx"));
    EXPECT_EQ(dev.status().texts(),
              (std::vector<std::string>{status_text("connecting"), media_success_text(dev.sim().port())}));

    EXPECT_EQ(kv_get_channel_number(h), 3);
    EXPECT_EQ(kv_get_analogy_channel_number(h), 2);
    EXPECT_EQ(kv_get_device_type(h), 1);
    EXPECT_EQ(static_cast<CKvDevice *>(h)->login_state(), 3);
    EXPECT_NE(static_cast<CKvDevice *>(h)->login_handle(), nullptr);

    const auto alarms = dev.alarms().messages();
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].name, "KvSDKChannelStatus");
    EXPECT_EQ(alarms[0].text, "[\n\t{\n\t\t\"online\" : true\n\t},\n\t{\n\t\t\"online\" : true\n\t},\n\t{\n\t\t"
                              "\"online\" : true\n\t}\n]");
    EXPECT_EQ(alarms[1].name, "KvSDKChannelStatusEx");
    EXPECT_EQ(alarms[1].text, "{\n\t\"channel status\" : \n\t[\n\t\t{\n\t\t\t\"online\" : 1\n\t\t},\n\t\t{\n\t\t\t"
                              "\"online\" : 1\n\t\t},\n\t\t{\n\t\t\t\"online\" : 1\n\t\t}\n\t]\n}");
    EXPECT_TRUE(log_has("] [127.0.0.1] call <connection login> result:success\n"));
    EXPECT_TRUE(log_has("] [127.0.0.1] ===channel_status:{111}\n"));
}

TEST_F(WrapperLogin, camera_types_and_channelless_devices_get_no_channel_messages)
{
    const struct {
        int type;
        int channels;
    } rows[] = {{3, 4}, {6, 4}, {0, 0}};
    for (const auto &r : rows) {
        const int type = r.type;
        DeviceFacts facts;
        facts.device_type = type;
        facts.channels = r.channels;
        WrapperTestDevice dev(facts);
        void *h = dev.login();
        ASSERT_NE(h, nullptr) << type << dev.status().joined();
        EXPECT_EQ(kv_get_device_type(h), type);
        // Another status round trip so that late alarm messages would have arrived.
        EXPECT_EQ(kv_device_logout(h), 0);
        EXPECT_TRUE(dev.alarms().messages().empty()) << type;
    }
}

TEST_F(WrapperLogin, device_with_256_channels)
{
    DeviceFacts facts;
    facts.channels = 256;
    WrapperTestDevice dev(facts);
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    EXPECT_EQ(kv_get_channel_number(h), 256);
    ASSERT_TRUE(dev.alarms().wait_for_name("KvSDKChannelStatus"));
    Json::CharReaderBuilder rb;
    Json::Value v;
    std::string errors;
    const std::string text = dev.alarms().texts_of("KvSDKChannelStatus").at(0);
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors));
    EXPECT_EQ(v.size(), 256u);
}

// The login reply is decoded from the block the device sent at login.
TEST_F(WrapperLogin, login_reply_comes_from_the_devices_reply_block)
{
    DeviceFacts facts;
    facts.channels = 8;
    facts.analog_channels = 2;
    facts.device_type = 3;
    facts.function_word = 1u << 22;
    WrapperTestDevice dev(facts);
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    std::vector<char> buffer(64 * 1024, 0);
    ASSERT_EQ(kv_get_login_rsp(h, buffer.data(), int(buffer.size())), 0);
    Json::CharReaderBuilder rb;
    Json::Value v;
    std::string errors;
    const std::string text(buffer.data());
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
    EXPECT_EQ(v["ChannelNum"].asInt(), 8);
    EXPECT_EQ(v["AnalogChNum"].asInt(), 2);
    EXPECT_EQ((v["dev_type"].asUInt64() >> 40) & 0xF, 3u);
    EXPECT_EQ(v["IntelligentAnalysis"].asInt(), 1);
    EXPECT_EQ(kv_get_device_type(h), 3);
    EXPECT_EQ(kv_get_analogy_channel_number(h), 2);
}

TEST_F(WrapperLogin, wrong_password_is_reported_and_never_succeeds)
{
    WrapperTestDevice dev;
    const std::string json = dev.login_json(R"({"password": "not-the-password"})");
    ASSERT_EQ(dev.start_login(json), 0);
    ASSERT_TRUE(dev.status().wait_for(status_text("user or password error"))) << dev.status().joined();
    const auto texts = dev.status().texts();
    EXPECT_EQ(texts.front(), status_text("connecting"));
    for (const auto &t : texts)
        EXPECT_EQ(t.find("success"), std::string::npos) << t;
    EXPECT_TRUE(dev.alarms().messages().empty());
    EXPECT_EQ(kv_get_channel_number(dev.handle()), 0);
}

TEST_F(WrapperLogin, device_gone_reports_close)
{
    WrapperTestDevice dev;
    ASSERT_NE(dev.login(), nullptr) << dev.status().joined();
    dev.sim().stop();
    ASSERT_TRUE(dev.status().wait_for(status_text("close"))) << dev.status().joined();
    const auto texts = dev.status().texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], status_text("connecting"));
    EXPECT_EQ(texts[1], media_success_text(dev.sim().port()));
    EXPECT_EQ(texts[2], status_text("close"));
    // A close leaves the wrapper's state alone: still a connection to logout.
    EXPECT_NE(static_cast<CKvDevice *>(dev.handle())->login_handle(), nullptr);
    for (std::size_t i = 3; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i] == status_text("close") || texts[i] == status_text("connecting")) << texts[i];
}

TEST_F(WrapperLogin, logout_stops_sessions_closes_the_link_and_silences_status)
{
    WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    auto *device = static_cast<CKvDevice *>(h);
    std::vector<std::string> events;
    void *s1 = device->finish_start(new probe_session(device, events), true);
    void *s2 = device->finish_start(new probe_session(device, events), true);
    ASSERT_TRUE(device->is_session_exist(s1));
    ASSERT_TRUE(device->is_session_exist(s2));

    EXPECT_EQ(kv_device_logout(h), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"stop", "delete", "stop", "delete"}));
    EXPECT_FALSE(device->is_session_exist(s1));
    EXPECT_EQ(device->login_handle(), nullptr);
    EXPECT_TRUE(dev.sim().wait_closed(0, kvwraptest::wait_ms));
    EXPECT_TRUE(log_has("] [127.0.0.1] call <logout_clear_instance> name:preview\n"));
    EXPECT_TRUE(log_has("] [127.0.0.1] call <connection logout> result:success\n"));

    // The device goes away after logout: no message follows.
    const std::size_t before = dev.status().size();
    dev.sim().stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(dev.status().size(), before);
}

TEST_F(WrapperLogin, second_login_replaces_the_first_connection)
{
    WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    std::vector<std::string> events;
    auto *device = static_cast<CKvDevice *>(h);
    device->finish_start(new probe_session(device, events), true);
    dev.status().clear();
    ASSERT_EQ(dev.start_login(dev.login_json()), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"stop", "delete"}));
    EXPECT_TRUE(dev.sim().wait_closed(0, kvwraptest::wait_ms));
    ASSERT_TRUE(dev.status().wait_for(media_success_text(dev.sim().port()))) << dev.status().joined();
    EXPECT_GE(dev.sim().connection_count(), 2);
}

TEST_F(WrapperLogin, bad_text_starts_nothing)
{
    WrapperTestDevice dev;
    for (const char *bad : {"", "[]", "{\"ip or id\": \"127.0.0.1\"", "null"})
        EXPECT_EQ(dev.start_login(bad), -3) << bad;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(dev.sim().connection_count(), 0);
    EXPECT_TRUE(dev.status().texts().empty());
    EXPECT_EQ(static_cast<CKvDevice *>(dev.handle())->login_handle(), nullptr);
    EXPECT_TRUE(log_has("] [] call <connection login> error:kv_parse_json_error\n"));
}

TEST_F(WrapperLogin, media_port_key_and_port_kept_from_the_previous_login)
{
    WrapperTestDevice dev;
    dev.login_json(); // starts the simulator: its port is known from here on
    // "port" null: "media port" is taken.
    Json::Value req(Json::objectValue);
    req["ip or id"] = "127.0.0.1";
    req["media port"] = dev.sim().port();
    req["user"] = WrapperTestDevice::user();
    req["password"] = WrapperTestDevice::password();
    req["real_protocol"] = "media";
    Json::StreamWriterBuilder wb;
    ASSERT_EQ(dev.start_login(Json::writeString(wb, req)), 0);
    ASSERT_TRUE(dev.status().wait_containing("\"status\" : \"success\"")) << dev.status().joined();
    auto *device = static_cast<CKvDevice *>(dev.handle());
    EXPECT_EQ(device->port(), dev.sim().port());
    // Neither key: the port of the previous login stays.
    req.removeMember("media port");
    dev.status().clear();
    ASSERT_EQ(dev.start_login(Json::writeString(wb, req)), 0);
    ASSERT_TRUE(dev.status().wait_containing("\"status\" : \"success\"")) << dev.status().joined();
    EXPECT_EQ(device->port(), dev.sim().port());
}

TEST_F(WrapperLogin, reset_connection_logs_in_again)
{
    WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    EXPECT_EQ(kv_reset_connection(h), 0);
    EXPECT_TRUE(log_has("] [127.0.0.1] call <connection reset_connection> result:success\n"));
    ASSERT_TRUE(dev.status().wait_for(media_success_text(dev.sim().port()), 2)) << dev.status().joined();
    EXPECT_GE(dev.sim().connection_count(), 2);
}

namespace {
// The commands of the simple-command messages (main 890) the device received.
std::vector<int> simple_commands(devsim::DeviceSim &sim)
{
    std::vector<int> out;
    for (const auto &m : sim.received())
        if (m.head.main == 890)
            out.push_back(m.head.sub);
    return out;
}
} // namespace

// The commands go out through KvNetSimpleCmd with main 890, the command as
// sub-number and no data.
TEST_F(WrapperLogin, start_up_commands_by_device_type)
{
    constexpr uint32_t intelligent = 1u << 22;
    const struct {
        int type;
        uint32_t function;
        std::vector<int> commands;
    } rows[] = {
        {3, 0, {611, 610}},
        {6, intelligent, {611, 610, 612, 613}},
        {4, 0, {610}},
        {0, intelligent, {612, 613}},
    };
    for (const auto &r : rows) {
        DeviceFacts facts;
        facts.device_type = r.type;
        facts.function_word = r.function;
        WrapperTestDevice dev(facts);
        ASSERT_NE(dev.login(), nullptr) << r.type << dev.status().joined();
        // The commands are queued before the success message; the device
        // reads them from the link shortly after.
        kvtest::waitUntil([&] { return simple_commands(dev.sim()).size() >= r.commands.size(); }, 5000);
        EXPECT_EQ(simple_commands(dev.sim()), r.commands) << "type " << r.type;
    }
}

TEST_F(WrapperLogin, no_start_up_commands_when_switched_off_or_not_needed)
{
    constexpr uint32_t intelligent = 1u << 22;
    const struct {
        int type;
        uint32_t function;
        const char *extra;
    } rows[] = {
        {1, 0, ""},
        {6, intelligent, R"({"disable auto send msg": true})"},
        {4, intelligent, R"({"disable auto send msg": true})"},
    };
    for (const auto &r : rows) {
        DeviceFacts facts;
        facts.device_type = r.type;
        facts.function_word = r.function;
        WrapperTestDevice dev(facts);
        ASSERT_EQ(dev.start_login(dev.login_json(r.extra)), 0);
        ASSERT_TRUE(dev.status().wait_containing("\"status\" : \"success\"")) << r.type << dev.status().joined();
        EXPECT_EQ(kv_device_logout(dev.handle()), 0);
        EXPECT_TRUE(simple_commands(dev.sim()).empty()) << "type " << r.type << " " << r.extra;
    }
}

// ---- the connection parameters the login text becomes ----

#include "DevConnection.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::read_json;

TEST_F(WrapperLogin, login_keys_become_the_connection_parameters)
{
    // Each row: extra login keys (replacing the defaults of login_json, whose
    // "real_protocol" is removed first) and what the SDK's connection took.
    const struct {
        const char *extra;
        const char *protocol;       // the SDK's text of the protocol mode
        int hasReal;
        unsigned loginType;
        unsigned oemType;
        const char *terminal;
        const char *registerUid;
        int apiCheck;
        int cgiCheck;
    } rows[] = {
        {R"({"real_protocol": "http", "protocol": "media"})", "http", 1, 0, 0, "mac", "", 0, 0},
        {R"({"protocol": "https"})", "https", 0, 0, 0, "mac", "", 0, 0},
        {R"({"protocol": "media http"})", "auto", 0, 0, 0, "mac", "", 0, 0},
        {R"({"protocol": "http", "enable_http_check": true})", "http", 0, 0, 0, "mac", "", 0, 0},
        {R"({"enable_http_check": true})", "auto", 0, 0, 0, "mac", "", 0, 0},
        {R"({"enable_http_check": false})", "media", 0, 0, 0, "mac", "", 0, 0},
        {R"({"protocol": "media", "p2p type": "TUTK", "oem type": "E41-6"})", "media", 0, 0, 12, "mac", "", 0, 0},
        {R"({"protocol": "media", "oem type": "sorbell", "remote_terminal_info": "term-1", "register_uid": "uid-9",
             "enable_http_api_version_check": true, "enable_new_cgi_check": true})",
         "media", 0, 0, 6, "term-1", "uid-9", 1, 1},
    };
    for (const auto &r : rows) {
        WrapperTestDevice dev;
        Json::Value req = read_json(dev.login_json());
        req.removeMember("real_protocol");
        const Json::Value extra = read_json(r.extra);
        for (const auto &key : extra.getMemberNames())
            req[key] = extra[key];
        Json::StreamWriterBuilder wb;
        ASSERT_EQ(dev.start_login(Json::writeString(wb, req)), 0) << r.extra;
        auto *conn = static_cast<kvnet::DevConnection *>(static_cast<CKvDevice *>(dev.handle())->login_handle());
        ASSERT_NE(conn, nullptr);
        const Json::Value taken = read_json(conn->login_json());
        EXPECT_EQ(taken["protocol"].asString(), r.protocol) << r.extra;
        EXPECT_EQ(taken["has_real_protocol"].asInt(), r.hasReal) << r.extra;
        EXPECT_EQ(taken["login type int"].asUInt(), r.loginType) << r.extra;
        EXPECT_EQ(taken["oem type int"].asUInt(), r.oemType) << r.extra;
        EXPECT_EQ(taken["remote_terminal_info"].asString(), r.terminal) << r.extra;
        EXPECT_EQ(taken["register_uid"].asString(), r.registerUid) << r.extra;
        EXPECT_EQ(taken["enable_http_api_version_check"].asInt(), r.apiCheck) << r.extra;
        EXPECT_EQ(taken["enable_new_cgi_check"].asInt(), r.cgiCheck) << r.extra;
        EXPECT_EQ(taken["ip or id"].asString(), "127.0.0.1");
        EXPECT_EQ(taken["port"].asUInt(), dev.sim().port());
        EXPECT_EQ(kv_device_logout(dev.handle()), 0);
    }
}

TEST_F(WrapperLogin, refused_parameters_fail_and_stay_logged_out)
{
    WrapperTestDevice dev;
    // An identifier login without its identity server is refused by the SDK.
    EXPECT_EQ(dev.start_login(dev.login_json(R"({"p2p type": "id"})")), -1);
    EXPECT_EQ(static_cast<CKvDevice *>(dev.handle())->login_handle(), nullptr);
    EXPECT_TRUE(log_has("] [127.0.0.1] call <connection login> result:fail\n"));
    // The identity server makes the same text acceptable.
    EXPECT_EQ(dev.start_login(dev.login_json(R"({"p2p type": "id", "ddns id server addr": "127.0.0.1"})")), 0);
    auto *conn = static_cast<kvnet::DevConnection *>(static_cast<CKvDevice *>(dev.handle())->login_handle());
    ASSERT_NE(conn, nullptr);
    const Json::Value taken = read_json(conn->login_json());
    EXPECT_EQ(taken["login type int"].asUInt(), 1u);
    EXPECT_EQ(taken["ddns id server addr"].asString(), "127.0.0.1");
}
