// The network base page (511 merged with 600 and 548) and the address filter
// page (547), end to end against a simulated device.
#include "param_net_util.h"

#include "wrap_test_util.h"

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace netbase_filter_test {

using namespace nettest;
using paramtest::bytes;
using paramtest::text_bytes;

constexpr uint32_t base = 511;
constexpr uint32_t ipv6 = 600;
constexpr uint32_t rtsp = 548;
constexpr uint32_t filter = 547;

// ---------------------------------------------------------------------------
// NetBase.

Bytes base_structure(uint8_t use_ipv6)
{
    Bytes h(460);
    h.u8(4, 192).u8(5, 168).u8(6, 1).u8(7, 10).u32(16, 9000).u32(20, 80).u8(24, 0).u16(26, 9001);
    const char *const texts[] = {"pppoe-user", "pppoe-pw", "apn", "dial", "wifi-user", "wifi-pw"};
    for (int i = 0; i < 6; ++i)
        h.text(36 + std::size_t(i) * 36, texts[i]);
    h.text(280, "user3g").text(316, "pwd3g");
    h.u8(254, 1).u8(255, 100).u8(265, use_ipv6).u8(270, 1).u8(278, 2).u8(352, 172).u8(356, 255).u8(360, 172);
    h.u8(385, 1).u8(386, 1).u8(387, 2).u16(388, 4443).u16(390, 5554).text(400, "203.0.113.7").u8(416, 3);
    return h;
}

Bytes ipv6_structure()
{
    Bytes h(136);
    h.u32(4, 0xFFFFFFFFu).text(8, "fe80::1").text(48, "2001:db8::1").text(88, "2001:db8::53");
    return h;
}

Bytes rtsp_structure()
{
    Bytes h(88);
    h.u32(4, 554).text(16, "keep-me").u8(82, 1).u32(84, 1554);
    return h;
}

class NetBasePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(a.login(), nullptr);
        hold(1);
    }
    void hold(uint8_t use_ipv6)
    {
        a.store.set_head(base, base_structure(use_ipv6).b);
        a.store.set_head(ipv6, ipv6_structure().b);
        a.store.set_head(rtsp, rtsp_structure().b);
    }
    ParamDevice a;
};

TEST_F(NetBasePeer, one_object_from_three_structures)
{
    const Json::Value v = a.query_json(base, 1000);
    ASSERT_EQ(v["IPAddr"].size(), 4u);
    EXPECT_EQ(v["IPAddr"][0]["item"], 192);
    EXPECT_EQ(v["IPAddr"][3]["item"], 10);
    EXPECT_EQ(v["Port"].asUInt(), 9000u);
    EXPECT_EQ(v["MobilePort"], 9001);
    EXPECT_EQ(v["PPPOEuser"], "pppoe-user");
    EXPECT_EQ(v["PPPoEIPaddr"][0]["item"], 100);
    EXPECT_EQ(v["ExternIP"], "203.0.113.7");
    EXPECT_EQ(v["UseIPV6"], 1);
    EXPECT_EQ(v["prefixlen"], -1);
    EXPECT_EQ(v["Global_ipv6_addr"], "2001:db8::1");
    EXPECT_EQ(v["RtspPort"].asUInt(), 554u);
    EXPECT_EQ(v["RtspExtPort"].asUInt(), 1554u);
    EXPECT_EQ(v["IpEyeEnable"], 1);
    EXPECT_FALSE(v.isMember("RtspUserName")); // the RTSP page's, not this one's
    EXPECT_FALSE(v.isMember("curPage"));
}

TEST_F(NetBasePeer, failed_ipv6_and_rtsp_queries_leave_their_keys_out)
{
    a.store.set_fault(ipv6, devsim::ParamStore::Fault::Malformed);
    a.store.set_fault(rtsp, devsim::ParamStore::Fault::Malformed);
    const Json::Value v = a.query_json(base, 1000);
    for (const char *key : {"Local_ipv6_addr", "Global_ipv6_addr", "ipv6_dns_addr", "prefixlen", "IpEyeEnable",
                            "RtspPort", "RtspExtPort"})
        EXPECT_FALSE(v.isMember(key)) << key;
    EXPECT_EQ(v["WebPort"].asUInt(), 80u);
    EXPECT_EQ(v["HttpsAutoExtPort"], 4443);
    a.store.set_fault(base, devsim::ParamStore::Fault::Malformed);
    EXPECT_EQ(a.query(base, 1000), failed);
}

TEST_F(NetBasePeer, default_query_asks_defaults_only_for_the_base_structure)
{
    ASSERT_EQ(a.query(base, 1200), 0);
    EXPECT_EQ(mains_of(a, base).back(), 217);
    EXPECT_EQ(mains_of(a, ipv6).back(), 211);
    EXPECT_EQ(mains_of(a, rtsp).back(), 211);
}

TEST_F(NetBasePeer, save_sends_548_then_511_then_600)
{
    ASSERT_EQ(a.query(base, 1000), 0);
    ASSERT_EQ(a.save(base, R"({"Port":9100,"RtspPort":8554,"Local_ipv6_addr":"fe80::2","prefixlen":64})"), 0);
    EXPECT_EQ(set_order(a), (std::vector<uint32_t>{rtsp, base, ipv6}));
    const std::vector<uint8_t> r = a.last_head(rtsp);
    ASSERT_EQ(r.size(), 88u);
    EXPECT_EQ(paramtest::u32_at(r, 4), 8554u);
    EXPECT_EQ(bytes(r, 16, 7), text_bytes("keep-me")); // not carried: as queried
    EXPECT_EQ(paramtest::u32_at(r, 84), 0u);             // carried and absent: 0
    const std::vector<uint8_t> six = a.last_head(ipv6);
    ASSERT_EQ(six.size(), 136u);
    EXPECT_EQ(paramtest::u32_at(six, 0), 136u);
    EXPECT_EQ(paramtest::u32_at(six, 4), 64u);
    EXPECT_EQ(bytes(six, 8, 8), join(text_bytes("fe80::2"), {0}));
    EXPECT_EQ(paramtest::u32_at(a.last_head(base), 16), 9100u);
}

TEST_F(NetBasePeer, ipv6_off_never_sends_600)
{
    hold(0);
    ASSERT_EQ(a.query(base, 1000), 0);
    ASSERT_EQ(a.save(base, R"({"Local_ipv6_addr":"fe80::9","prefixlen":48})"), 0);
    EXPECT_EQ(set_order(a), (std::vector<uint32_t>{rtsp, base}));
    EXPECT_TRUE(a.store.sets(ipv6).empty());
}

TEST_F(NetBasePeer, refused_548_sends_nothing_more_and_gives_2)
{
    ASSERT_EQ(a.query(base, 1000), 0);
    a.store.set_fault(rtsp, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.save(base, R"({"Port":1})"), no_right);
    EXPECT_EQ(set_order(a), (std::vector<uint32_t>{rtsp}));
}

TEST_F(NetBasePeer, refused_or_bad_texts_send_nothing)
{
    ASSERT_EQ(a.query(base, 1000), 0);
    for (const char *text : {"null", "{", "[]", R"({"Port":"9000"})", R"({"IPAddr":[{"item":"a"}]})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(a.save(base, text), failed);
    }
    EXPECT_TRUE(set_order(a).empty());
}

TEST_F(NetBasePeer, credential_texts_follow_network_mode_or_current_page)
{
    // Offsets of PPPOEuser, Password, APN, DialCode, WirelessUser,
    // WirelessPwd, User3G, Pwd3G.
    const std::size_t at[] = {36, 72, 108, 144, 180, 216, 280, 316};
    const char *const keys[] = {"PPPOEuser", "Password", "APN", "DialCode", "WirelessUser", "WirelessPwd",
                                "User3G",    "Pwd3G"};
    struct Row {
        const char *name;
        const char *select;
        unsigned written; // bit i: field i gets the new text
    };
    const Row rows[] = {
        {"mode 0 without page: none", R"("NetworkMode":0)", 0},
        {"mode 1: PPPoE", R"("NetworkMode":1)", 0x03},
        {"page 1: PPPoE", R"("NetworkMode":0,"curPage":1)", 0x03},
        {"mode 3: mobile", R"("NetworkMode":3)", 0xFC},
        {"page 2: mobile", R"("NetworkMode":2,"curPage":2)", 0xFC},
        {"mode 4: wireless", R"("NetworkMode":4)", 0x30},
        {"mode 2 page 3: wireless only", R"("NetworkMode":2,"curPage":3)", 0x30},
        {"mode 1 wins over page 3", R"("NetworkMode":1,"curPage":3)", 0x03},
    };
    std::string texts;
    for (const char *k : keys)
        texts += std::string(",\"") + k + "\":\"new\"";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        hold(1);
        ASSERT_EQ(a.query(base, 1000), 0);
        ASSERT_EQ(a.save(base, std::string("{") + row.select + texts + "}"), 0);
        const std::vector<uint8_t> sent = a.last_head(base);
        const Bytes before = base_structure(1);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(keys[i]);
            const std::vector<uint8_t> expected =
                (row.written >> i) & 1u ? join(text_bytes("new"), repeat(33, 0)) : bytes(before.b, at[i], 36);
            EXPECT_EQ(bytes(sent, at[i], 36), expected);
        }
    }
}

TEST_F(NetBasePeer, keys_read_only_when_present)
{
    const HeadSave rows[] = {
        {"without P2Pswitch it stays", R"({"Port":1})", 270, {1}},
        {"without DnsType it stays", R"({"Port":1})", 278, {2}},
        {"without switchIPAddr the switch addresses stay", R"({"switchNetMask":[1,1,1,1]})", 352,
         {172, 0, 0, 0, 255, 0, 0, 0, 172}},
        {"switchIPAddr writes all three", R"({"switchIPAddr":[10,0,0,1],"switchNetMask":[255,0,0,0]})", 352,
         {10, 0, 0, 1, 255, 0, 0, 0, 0, 0, 0, 0}},
        {"without TOEFlag, strategy and ports they stay", R"({"Port":1})", 385, {1, 1, 2, 0x5B, 0x11, 0xB2, 0x15}},
        {"present ones are written",
         R"({"TOEFlag":0,"UpnpMapingStrategy":[3,4],"HttpsAutoExtPort":1,"RtspAutoExtPort":2})", 385,
         {0, 3, 4, 1, 0, 2, 0}},
        {"without Port it writes 0", "{}", 16, le32(0)},
        {"status bytes are never written", R"({"PPPoEState":9,"ExternIP":"x","ExternPortStatus":9})", 400,
         text_bytes("203.0.113.7")},
        {"size word", "{}", 0, le32(460)},
        {"PPPoE user of 40 keeps 36, no terminator",
         R"({"NetworkMode":1,"PPPOEuser":")" + std::string(40, 'q') + R"("})", 36, join(repeat(36, 'q'), {0})},
    };
    expect_head_saves(a, base, base_structure(1), rows);
    ASSERT_EQ(a.save(base, R"({"NetworkMode":1,"PPPOEuser":")" + std::string(40, 'q') + R"("})"), 0);
    EXPECT_EQ(a.query_json(base, 1000)["PPPOEuser"].asString(), std::string(36, 'q'));
}

TEST(NetBaseTwoDevices, a_save_never_sends_what_another_device_queried)
{
    ParamDevice one;
    ParamDevice two;
    ASSERT_NE(one.login(), nullptr);
    ASSERT_NE(two.login(), nullptr);
    one.store.set_head(base, base_structure(1).b);
    one.store.set_head(rtsp, rtsp_structure().b);
    ASSERT_EQ(one.query(base, 1000), 0);
    // The second device never queried: its save starts from a fresh page.
    ASSERT_EQ(two.save(base, R"({"Port":1})"), 0);
    EXPECT_EQ(set_order(two), (std::vector<uint32_t>{rtsp, base})); // IPv6 not known to be on
    const std::vector<uint8_t> sent = two.last_head(base);
    ASSERT_EQ(sent.size(), 460u);
    EXPECT_EQ(bytes(sent, 36, 36), repeat(36, 0)); // not the first device's PPPoE user
    EXPECT_EQ(bytes(two.last_head(rtsp), 16, 7), repeat(7, 0));
}

// ---------------------------------------------------------------------------
// IPFilter.

std::vector<uint8_t> entry(uint8_t first, uint8_t enable)
{
    return Bytes(16).u8(4, 0xEE).u8(8, first).u8(9, 2).u8(10, 3).u8(11, 4).u8(12, enable).u8(13, 0xDD).b;
}

class IPFilterPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(a.login(), nullptr);
        a.store.set_head(filter, Bytes(8).u8(4, 1).b);
    }
    ParamDevice a;
};

TEST_F(IPFilterPeer, shows_the_entries_before_the_first_empty_one)
{
    struct Row {
        const char *name;
        std::vector<uint8_t> firsts;
        unsigned count;
    };
    const Row rows[] = {
        {"192, 10, 0, 0", {192, 10, 0, 0}, 2},
        {"all in use", {1, 2, 3}, 3},
        {"empty in between", {5, 0, 7}, 1},
        {"no records", {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        paramtest::Records records;
        for (uint8_t f : row.firsts)
            records.push_back(entry(f, 1));
        a.store.set_records(filter, records);
        const Json::Value v = a.query_json(filter, 1000);
        EXPECT_EQ(v["Count"].asUInt(), row.count);
        EXPECT_EQ(v["FilterSwitch"], 1);
        if (row.count) {
            ASSERT_EQ(v["IpInfo"].size(), row.count);
            EXPECT_EQ(v["IpInfo"][0]["IPAddr_0"], row.firsts[0]);
            EXPECT_EQ(v["IpInfo"][0]["IPAddr_3"], 4);
            EXPECT_EQ(v["IpInfo"][0]["Enable"], 1);
        } else {
            EXPECT_FALSE(v.isMember("IpInfo"));
        }
    }
}

TEST_F(IPFilterPeer, save_never_lengthens_and_empties_only_the_first_byte)
{
    a.store.set_records(filter, {entry(192, 1), entry(10, 1), entry(11, 1)});
    ASSERT_EQ(a.query(filter, 1000), 0);
    ASSERT_EQ(a.save(filter, R"({"FilterSwitch":0,"IpInfo":[{"IPAddr_0":172,"IPAddr_1":16,"Enable":0}]})"), 0);
    std::vector<uint8_t> head;
    paramtest::Records sent;
    a.last_payload(filter, head, sent);
    EXPECT_EQ(head, Bytes(8).b); // switch 0, size 8
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Bytes(16).u8(4, 0xEE).u8(8, 172).u8(9, 16).u8(13, 0xDD).b);
    // Left out: the first address byte is zeroed, every other byte stays.
    std::vector<uint8_t> emptied = entry(10, 1);
    emptied[8] = 0;
    EXPECT_EQ(sent[1], emptied);
    emptied = entry(11, 1);
    emptied[8] = 0;
    EXPECT_EQ(sent[2], emptied);

    ASSERT_EQ(a.query(filter, 1000), 0);
    std::string five = R"({"IpInfo":[)";
    for (int i = 0; i < 5; ++i)
        five += std::string(i ? "," : "") + R"({"IPAddr_0":9,"Enable":1})";
    five += "]}";
    ASSERT_EQ(a.save(filter, five), 0);
    EXPECT_EQ(a.last_set(filter).size(), 3u); // surplus entries ignored
}

TEST_F(IPFilterPeer, data_query_picks_the_channel_mask_by_ch)
{
    a.store.set_records(filter, {entry(1, 1)});
    struct Row {
        const char *data;
        uint32_t first_word;
        uint32_t last_word;
    };
    const Row rows[] = {{R"({"ch":0})", 0xFFFFu, 0u}, {R"({"ch":1})", 0xFFFFFFFFu, 0xFFFFFFFFu},
                        {"{}", 0xFFFFu, 0u}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.data);
        std::string text;
        ASSERT_EQ(query_with_data(a, filter, row.data, &text), 0);
        EXPECT_EQ(kvwraptest::parse(text)["Count"].asUInt(), 1u);
        devsim::Received last;
        for (const auto &m : a.dev.sim().received())
            if (m.head.main == 211 && m.head.sub == filter)
                last = m;
        ASSERT_EQ(last.payload.size(), 4u + 36u); // length-prefixed mask block
        EXPECT_EQ(paramtest::u32_at(last.payload, 4), 36u);
        EXPECT_EQ(paramtest::u32_at(last.payload, 8), row.first_word);
        EXPECT_EQ(paramtest::u32_at(last.payload, 36), row.last_word);
    }
    for (const char *bad : {"null", "{", R"({"ch":"1"})"})
        EXPECT_EQ(query_with_data(a, filter, bad), failed) << bad;
}

TEST_F(IPFilterPeer, refusals_and_a_save_before_any_query)
{
    ASSERT_EQ(a.save(filter, R"({"FilterSwitch":1,"IpInfo":[{"IPAddr_0":1}]})"), 0);
    std::vector<uint8_t> head;
    paramtest::Records sent;
    a.last_payload(filter, head, sent);
    EXPECT_EQ(head, Bytes(8).u8(4, 1).b);
    EXPECT_TRUE(sent.empty());
    a.store.set_fault(filter, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(filter, 1000), no_right);
    EXPECT_EQ(a.save(filter, "{}"), no_right);
    EXPECT_EQ(a.save(filter, R"({"IpInfo":{}})"), failed);
}

} // namespace netbase_filter_test
