// The start block of a device connection turned into its login JSON and
// login record.
#include "DevConnection.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

using namespace kvnet;

namespace {

Json::Value login_json(const DevConnection &c)
{
    Json::Value v;
    Json::CharReaderBuilder rb;
    std::string errs;
    std::istringstream in(c.login_json());
    EXPECT_TRUE(Json::parseFromStream(rb, in, &v, &errs));
    return v;
}

} // namespace

struct StartCase {
    const char *name;
    std::uint32_t login_type;
    std::uint32_t port;
    std::uint8_t protocol_mask;
    std::uint8_t auto_protocol;
    const char *p2p_type;
    std::uint32_t json_port;
    const char *protocol;
};

class StartBlock : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartBlock, gives_route_port_and_protocol)
{
    const StartCase &c = GetParam();
    KvNetConnectionParamV1 p{};
    p.ip_or_id = "dev-42";
    p.port = c.port;
    p.login_type = c.login_type;
    p.ddns_id_server_addr = "dir.example";
    p.protocol_mask = c.protocol_mask;
    p.auto_protocol = c.auto_protocol;
    DevConnection conn;
    ASSERT_TRUE(conn.StartEx(&p, false));
    const Json::Value j = login_json(conn);
    EXPECT_EQ(j["p2p type"].asString(), c.p2p_type);
    EXPECT_EQ(j["port"].asUInt(), c.json_port);
    EXPECT_EQ(j["protocol"].asString(), c.protocol);
    conn.Stop(false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartBlock,
    ::testing::Values(StartCase{"id_type_drops_port", 1, 554, 0, 0, "id", 0, "media"},
                      StartCase{"kv_with_65000_keeps_port", 24, 9000, 8, 0, "kv", 9000, "65000"},
                      StartCase{"kv_with_http_drops_port", 24, 9000, 2, 0, "kv", 0, "http"},
                      StartCase{"mask_3_is_auto", 0, 80, 3, 0, "ip", 80, "auto"},
                      StartCase{"auto_flag_is_auto", 0, 80, 0, 1, "ip", 80, "auto"},
                      StartCase{"unknown_type_is_ip", 30, 80, 4, 0, "ip", 80, "https"},
                      StartCase{"ombry_family_is_vv", 13, 80, 1, 0, "vv", 80, "media"}),
    [](const ::testing::TestParamInfo<StartCase> &i) { return std::string(i.param.name); });

TEST(StartBlockRecord, bad_event_check_text_is_not_kept_and_oem_5_is_default)
{
    KvNetConnectionParamV1 p{};
    p.ip_or_id = "10.0.0.5";
    p.port = 80;
    p.oem_type = 5;
    p.event_check_ext_data = "{bad";
    p.register_uid = "uid";
    DevConnection conn;
    ASSERT_TRUE(conn.StartEx(&p, false));
    const login_info i = conn.Info();
    EXPECT_TRUE(i.event_check_ext.empty());
    EXPECT_EQ(i.oem_code, "default");
    EXPECT_EQ(login_json(conn)["oem type int"].asUInt(), 5u);
    EXPECT_EQ(i.register_hash.size(), 64u);
    conn.Stop(false);
}

TEST(StartBlockRecord, id_types_need_a_directory_server)
{
    KvNetConnectionParamV1 p{};
    p.ip_or_id = "dev";
    p.login_type = 10;
    EXPECT_EQ(KvNetConnectionStartV1(&p), nullptr);
    EXPECT_EQ(KvNetConnectionStartV1(nullptr), nullptr);
}

TEST(StartBlockRecord, register_hash_is_empty_without_address)
{
    KvNetConnectionParamV1 p{};
    p.ip_or_id = "";
    p.register_uid = "uid";
    DevConnection conn;
    ASSERT_TRUE(conn.StartEx(&p, false));
    EXPECT_TRUE(conn.Info().register_hash.empty());
    conn.Stop(false);
}

#include "private_key.h"

struct KeyCase {
    const char *name;
    const char *body;
    bool ok;
};
class KeyReply : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyReply, parses_first_id_and_key)
{
    std::string id, key;
    EXPECT_EQ(parse_private_key_reply(GetParam().body, id, key), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyReply,
    ::testing::Values(KeyCase{"good", R"({"id_keys":[{"id":"a","key":"b"},{"id":"c","key":"d"}]})", true},
                      KeyCase{"empty_array", R"({"id_keys":[]})", false},
                      KeyCase{"no_key", R"({"id_keys":[{"id":"a"}]})", false},
                      KeyCase{"number_key", R"({"id_keys":[{"id":"a","key":5}]})", false},
                      KeyCase{"not_json", "{id_keys", false},
                      KeyCase{"array_root", "[1]", false}),
    [](const ::testing::TestParamInfo<KeyCase> &i) { return std::string(i.param.name); });

TEST(KeyService, relays_a_changed_p2p_mode_once)
{
    GetPrivateKey svc(nullptr);
    std::vector<std::string> seen;
    svc.set_status_sink([&](std::uint32_t, const std::string &t) { seen.push_back(t); });
    int listener = 0;
    svc.notify_p2p_mode(&listener, 2, 1, nullptr, nullptr);
    svc.notify_p2p_mode(&listener, 2, 1, nullptr, nullptr);
    svc.notify_p2p_mode(&listener, 2, 2, nullptr, nullptr);
    svc.notify_p2p_mode(&listener, 1, 0, nullptr, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "{\"status\":\"relay mode\"}");
    EXPECT_EQ(seen[1], "{\"status\":\"lan mode\"}");
}
