// Login of a device reached over its HTTP interface (the Python device peer):
// the success message with its "info" member, the channel description handed
// to the alarm messages, and the refusals that become status texts.
#include "WrapperTestDevice.h"
#include "wrap_test_util.h"
#include "kvnet_peer_util.h"

#include "CKvDevice.h"
#include "KvWideLetters.h"
#include "kv_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <set>
#include <sstream>
#include <string>

KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::WrapperTestDevice;

namespace {

using kvwraptest::read_json;

std::string http_login_json(uint16_t port, const char *password = kvnettest::password)
{
    Json::Value req(Json::objectValue);
    req["ip or id"] = "127.0.0.1";
    req["port"] = port;
    req["user"] = kvnettest::user;
    req["password"] = password;
    req["real_protocol"] = "http";
    Json::StreamWriterBuilder wb;
    return Json::writeString(wb, req);
}

} // namespace

TEST(WrapperHttpLogin, success_message_carries_the_http_login_info)
{
    kvnettest::Peer peer({"device", "--user", kvnettest::user, "--password", kvnettest::password});
    ASSERT_NE(peer.port(), 0);
    WrapperTestDevice dev;
    ASSERT_EQ(dev.start_login(http_login_json(peer.port())), 0);
    ASSERT_TRUE(dev.status().wait_containing("\"status\" : \"success\"")) << dev.status().joined();

    std::string success;
    for (const auto &t : dev.status().texts())
        if (read_json(t)["status"].asString() == "success")
            success = t;
    const Json::Value msg = read_json(success);
    EXPECT_EQ(msg.getMemberNames(), (std::vector<std::string>{"info", "status"}));
    const Json::Value &info = msg["info"];
    const std::set<std::string> keys = {
        "real_ip_or_id", "real_port", "protocol", "ip", "port", "isApiDev", "token", "cookie", "is_https",
        "password_enc", "username", "support_recover_password", "use_recover_password", "activation_pwd",
        "syn_activation_pwd_enable", "bHas_default_connect_pwd", "recover_password_need_authentication",
        "set_recover_password_flag", "set_recover_password_enable", "bHas_system_default_pwd", "device_info",
        "channel_info"};
    const auto names = info.getMemberNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), keys) << success;
    EXPECT_EQ(info["real_ip_or_id"].asString(), "127.0.0.1");
    EXPECT_EQ(info["port"].asInt(), peer.port());
    EXPECT_EQ(info["protocol"].asString(), "http");
    EXPECT_TRUE(info["isApiDev"].asBool());
    EXPECT_EQ(info["is_https"].asInt(), 0);
    EXPECT_FALSE(info["token"].asString().empty());
    EXPECT_FALSE(info["cookie"].asString().empty());
    EXPECT_EQ(read_json(info["device_info"].asString())["data"]["channel_num"].asInt(), 4);
    EXPECT_NE(info["channel_info"].asString().find("CH4"), std::string::npos);

    auto *device = static_cast<CKvDevice *>(dev.handle());
    EXPECT_EQ(device->login_state(), 2);
    EXPECT_EQ(kv_get_channel_number(dev.handle()), 4);
    // The channel description reached the alarm messages before the status.
    EXPECT_FALSE(dev.alarms().texts_of("KvSDKChannelStatusEx").empty());
    // No media-port style channel list for an HTTP login.
    EXPECT_TRUE(dev.alarms().texts_of("KvSDKChannelStatus").empty());
}

TEST(WrapperHttpLogin, refusals_become_status_texts)
{
    const struct {
        const char *refuse;
        const char *status;
    } rows[] = {
        {"login_failed_or_block", "login_failed_or_block"},
        {"have_login", "http have login"},
        {"something_else", "illegal_param"},
    };
    for (const auto &r : rows) {
        kvnettest::Peer peer(
            {"device", "--user", kvnettest::user, "--password", kvnettest::password, "--refuse", r.refuse});
        ASSERT_NE(peer.port(), 0);
        WrapperTestDevice dev;
        ASSERT_EQ(dev.start_login(http_login_json(peer.port())), 0);
        // The device's answer body comes along as "http_body".
        const std::string expected = std::string("{\n\t\"http_body\" : \"{\\\"error_code\\\": \\\"") + r.refuse +
                                     "\\\"}\",\n\t\"status\" : \"" + r.status + "\"\n}";
        EXPECT_TRUE(dev.status().wait_for(expected)) << r.refuse << "\n" << expected << "\n" << dev.status().joined();
        EXPECT_FALSE(dev.status().wait_containing("\"status\" : \"success\"", 100)) << r.refuse;
    }
}

// The device's default user name becomes the user the client logs in as: it
// reaches the success message whole while it fits its 32-byte field (31
// bytes and the terminator), and a longer one is left out, never cut into
// another user's name (the client then keeps the user it logged in with).
TEST(WrapperHttpLogin, a_default_user_name_reaches_the_client_whole_or_not_at_all)
{
    constexpr std::size_t kRoom = 31;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {kRoom - 1, kRoom, kRoom + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const std::string name = kvtest::lettersOf(bytes, letter);
            // The peer reads its argument's JSON escapes: the name as UTF-16 units.
            QString escaped;
            for (const QChar c : QString::fromStdString(name))
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            kvnettest::Peer peer(
                {"device", "--user", kvnettest::user, "--password", kvnettest::password, "--default-user", escaped});
            ASSERT_NE(peer.port(), 0);
            WrapperTestDevice dev;
            ASSERT_EQ(dev.start_login(http_login_json(peer.port())), 0);
            ASSERT_TRUE(dev.status().wait_containing("\"status\" : \"success\"")) << dev.status().joined();
            Json::Value info;
            for (const auto &t : dev.status().texts())
                if (read_json(t)["status"].asString() == "success")
                    info = read_json(t)["info"];
            if (bytes <= kRoom)
                EXPECT_EQ(info["username"].asString(), name);
            else
                EXPECT_FALSE(info.isMember("username")) << info["username"].asString();
        }
    }
}
