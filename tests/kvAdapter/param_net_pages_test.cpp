// Network service pages of one structure each, end to end through
// kv_query_param / kv_set_param against a simulated device whose structures
// are typed by hand from the pages' offsets.
#include "param_net_util.h"

#include "wrap_test_util.h"

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace net_pages_test {

using namespace nettest;
using paramtest::bytes;
using paramtest::text_bytes;

constexpr uint32_t ftp = 549;
constexpr uint32_t gb = 722;
constexpr uint32_t http = 804;
constexpr uint32_t ieee = 819;
constexpr uint32_t rtsp = 548;
constexpr uint32_t platform = 529;
constexpr uint32_t switch_set = 713;
constexpr uint32_t dns = 512;
constexpr uint32_t snmp = 825;
constexpr uint32_t email = 514;
constexpr uint32_t new_email = 813;
constexpr uint32_t ssl = 822;
constexpr uint32_t vpn = 872;
constexpr uint32_t filter_list = 863;
constexpr uint32_t net_filter = 809;

class NetPages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(a.login(), nullptr); }
    ParamDevice a;
};

// ---------------------------------------------------------------------------
// FTP (549): an 8800-byte head and a 12-byte record.

Bytes ftp_head()
{
    Bytes h(8800);
    h.text(4, "10.0.0.9").text(20, "uploader").u32(148, 2121).u8(152, 1).u8(155, 1).u32(156, 7);
    h.text(160, "/cam").fill(256, 32, 0x5A).fill(416, 4096, 'c').text(4512, "pw");
    h.u8(8742, 1).u8(8773, 1).text(8776, "fixed.jpg").u8(8792, 2);
    return h;
}

std::vector<uint8_t> ftp_record(uint8_t mask)
{
    return Bytes(12).u8(9, mask).u8(10, 0x77).b;
}

TEST_F(NetPages, ftp_shows_head_keys_and_the_mask_of_the_last_record)
{
    a.store.set_head(ftp, ftp_head().b);
    a.store.set_records(ftp, {ftp_record(1), ftp_record(6)});
    const Json::Value v = a.query_json(ftp, 1000);
    EXPECT_EQ(v["FtpIpAddr"], "10.0.0.9");
    EXPECT_EQ(v["FtpPort"].asUInt(), 2121u);
    EXPECT_EQ(v["useFtpIpAddr2"], 1);
    EXPECT_EQ(v["CertPem"].asString(), std::string(4096, 'c')); // fills its field: no terminator
    EXPECT_EQ(v["CertPwd"], "pw");
    EXPECT_EQ(v["ReqTypeMask"], 6);
    ASSERT_EQ(v["NormalVideoSwitch"].size(), 32u);
    EXPECT_EQ(v["NormalVideoSwitch"][31], 1);
    EXPECT_EQ(v["FileName"], "fixed.jpg");
}

TEST_F(NetPages, ftp_save_writes_head_and_record)
{
    a.store.set_records(ftp, {ftp_record(1)});
    const HeadSave rows[] = {
        {"path of 120 bytes keeps its first 96, the reserved bytes stay",
         R"({"FilePath":")" + std::string(120, 'p') + R"("})", 160, join(repeat(96, 'p'), repeat(32, 0x5A))},
        {"certificate of 5000 bytes is cut to 4096 without terminator",
         R"({"CertPem":")" + std::string(5000, 'x') + R"(","CertPwd":"k"})", 416,
         join(repeat(4096, 'x'), text_bytes("k"))},
        {"a save without FileName keeps the stored name", R"({"UseFtp":1})", 8776, text_bytes("fixed.jpg")},
        {"FileName when present", R"({"FileName":"n"})", 8776, join(text_bytes("n"), repeat(15, 0))},
        {"always-read keys absent write 0", R"({"UseFtp":1})", 148, join(le32(0), {1})},
        {"size word as the device delivered it", "{}", 0, le32(8800)},
        {"switches of normal recording", R"({"NormalVideoSwitch":[1,0,1]})", 8742,
         join({1, 0, 1}, repeat(29, 0))},
    };
    expect_head_saves(a, ftp, ftp_head(), rows);
    a.store.set_head(ftp, ftp_head().b);
    ASSERT_EQ(a.query(ftp, 1000), 0);
    ASSERT_EQ(a.save(ftp, R"({"ReqTypeMask":3})"), 0);
    const paramtest::Records sent = a.last_set(ftp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ftp_record(3)); // byte 9 edited, the others as delivered
}

TEST_F(NetPages, ftp_refusals)
{
    a.store.set_head(ftp, ftp_head().b);
    a.store.set_fault(ftp, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(ftp, 1000), no_right);
    // A refused default query still answers the (cleared) head.
    const Json::Value v = a.query_json(ftp, 1200);
    EXPECT_EQ(v["FtpPort"].asUInt(), 0u);
    EXPECT_EQ(v["FtpIpAddr"], "");
    EXPECT_EQ(a.save(ftp, "{}"), no_right);
    const std::size_t sets = a.store.sets(ftp).size();
    EXPECT_EQ(a.save(ftp, "null"), failed);
    EXPECT_EQ(a.save(ftp, "{"), failed);
    EXPECT_EQ(a.store.sets(ftp).size(), sets);
}

// ---------------------------------------------------------------------------
// GB28181 (722) and HttpSet (804).

TEST_F(NetPages, gb28181_channel_ids_and_ports)
{
    Bytes h(4348);
    h.u32(4, 5060).text(8, "10.1.1.1").text(168 + 63 * 64, "id63").u8(4328, 1).u32(4332, 5061);
    a.store.set_head(gb, h.b);
    const Json::Value v = a.query_json(gb, 1000);
    EXPECT_EQ(v["server_port"].asUInt(), 5060u);
    EXPECT_EQ(v["local_port"].asUInt(), 5061u);
    ASSERT_EQ(v["channel_nvr_id"].size(), 64u);
    EXPECT_EQ(v["channel_nvr_id"][63], "id63");
    std::string ten = R"({"channel_nvr_id":[)";
    for (int i = 0; i < 10; ++i)
        ten += std::string(i ? "," : "") + "\"c" + std::to_string(i) + "\"";
    ten += "]}";
    const HeadSave rows[] = {
        {"ten ids clear channels 10..63", ten, 168 + 9 * 64, join(text_bytes("c9"), repeat(62 + 54 * 64, 0))},
        {"absent ports write 0", "{}", 4332, le32(0)},
        {"size set", "{}", 0, le32(4348)},
    };
    expect_head_saves(a, gb, h, rows);
    // Default values come from the default request.
    ASSERT_EQ(a.query(gb, 1200), 0);
    EXPECT_EQ(mains_of(a, gb).back(), 217);
}

TEST_F(NetPages, http_push_entries_are_signed_bytes)
{
    Bytes h(1028);
    h.u8(4, 200).text(44, "http://srv").u8(236 + 8 * 88 + 1, 0xFF).text(236 + 8 * 88 + 8, "cc");
    a.store.set_head(http, h.b);
    const Json::Value v = a.query_json(http, 1000);
    EXPECT_EQ(v["Switch"], -56);
    ASSERT_EQ(v["data"].size(), 9u);
    EXPECT_EQ(v["data"][8]["PostAlarmTime"], -1);
    EXPECT_EQ(v["data"][8]["MessageInfo"], "cc");
    const HeadSave rows[] = {
        {"URL of 200 bytes keeps 128, no terminator",
         R"({"c2URL":")" + std::string(200, 'u') + R"(","UserName":"me"})", 44,
         join(repeat(128, 'u'), text_bytes("me"))},
        {"entry written from data[i]", R"({"data":[{},{"AlarmEnable":-1,"MessageInfo":"io"}]})", 236 + 88,
         join({0, 0, 0, 0xFF, 0, 0, 0, 0}, text_bytes("io"))},
        {"entries absent from the text are cleared", R"({"data":[]})", 236 + 8 * 88, repeat(10, 0)},
    };
    expect_head_saves(a, http, h, rows);
    // The flag is ignored: current values.
    ASSERT_EQ(a.query(http, 1200), 0);
    EXPECT_EQ(mains_of(a, http).back(), 211);
}

// ---------------------------------------------------------------------------
// IEEEX (819), SSL (822), SwitchSet (713), NetVPN (872): heads of list queries.

TEST_F(NetPages, ieee8021x_identity)
{
    Bytes h(104);
    h.u8(4, 1).u32(36, 2).fill(40, 32, 'e').text(72, "secret");
    a.store.set_head(ieee, h.b);
    const Json::Value v = a.query_json(ieee, 1000);
    EXPECT_EQ(v["EapId"].asString(), std::string(32, 'e'));
    EXPECT_EQ(v["EapolVersion"].asUInt(), 2u);
    const HeadSave rows[] = {
        {"identity of 32 bytes fills the field", R"({"EapId":")" + std::string(32, 'i') + R"("})", 40,
         join(repeat(32, 'i'), repeat(32, 0))},
        {"a save without Password clears it", R"({"Ieee8021xSwitch":1})", 72, repeat(32, 0)},
        {"switch and version", R"({"Ieee8021xSwitch":1,"EapolVersion":3})", 36, le32(3)},
    };
    expect_head_saves(a, ieee, h, rows);
    a.store.set_fault(ieee, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(ieee, 1000), no_right);
}

TEST_F(NetPages, ssl_switch_type_and_port)
{
    Bytes h(16);
    h.u32(4, 1).u8(8, 1).u32(12, 443);
    a.store.set_head(ssl, h.b);
    const Json::Value v = a.query_json(ssl, 1200); // the flag is ignored
    EXPECT_EQ(v["HttpsPort"].asUInt(), 443u);
    EXPECT_EQ(mains_of(a, ssl).back(), 211);
    const HeadSave rows[] = {
        {"all three", R"({"HttpsType":2,"HttpsSwitch":0,"HttpsPort":8443})", 4,
         join(join(le32(2), {0, 0, 0, 0}), le32(8443))},
    };
    expect_head_saves(a, ssl, h, rows);
    a.store.set_fault(ssl, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(ssl, 1000), no_right);
    EXPECT_EQ(a.save(ssl, "{}"), no_right);
}

TEST_F(NetPages, switch_segment_keeps_the_transmission_modes)
{
    Bytes h(48);
    h.u8(4, 192).u8(5, 168).u8(6, 10).u8(7, 1).fill(16, 16, 3).u8(32, 1);
    a.store.set_head(switch_set, h.b);
    const Json::Value v = a.query_json(switch_set, 1200);
    EXPECT_EQ(v["IPAddr"][3], 1);
    EXPECT_EQ(v["TransmissionMode"].size(), 16u);
    EXPECT_EQ(mains_of(a, switch_set).back(), 211);
    // The condition block is the structure itself.
    for (const auto &m : a.dev.sim().received())
        if (m.head.sub == switch_set && m.head.main == 211) {
            ASSERT_EQ(m.payload.size(), 4u + 48u); // length-prefixed
            EXPECT_EQ(paramtest::u32_at(m.payload, 4), 48u);
        }
    const HeadSave rows[] = {
        {"modes sent as stored", R"({"TransmissionMode":[9,9,9],"SwitchMode":0})", 16,
         join(repeat(16, 3), {0})},
        {"addresses", R"({"IPAddr":[10,0,0,2],"NetMask":[255,255,255,0]})", 4,
         {10, 0, 0, 2, 255, 255, 255, 0, 0, 0, 0, 0}},
    };
    expect_head_saves(a, switch_set, h, rows);
    a.store.set_fault(switch_set, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(switch_set, 1000), no_right);
}

TEST_F(NetPages, vpn_texts_fill_their_fields)
{
    Bytes h(392);
    h.u8(4, 1).u32(8, 1194).text(16, "vpn.example").u8(384, 1);
    a.store.set_head(vpn, h.b);
    const Json::Value v = a.query_json(vpn, 1000);
    EXPECT_EQ(v["VpnPort"].asUInt(), 1194u);
    EXPECT_EQ(v["VpnServerIP"], "vpn.example");
    const HeadSave rows[] = {
        {"server of 40 characters keeps 32", R"({"VpnServerIP":")" + std::string(40, 's') + R"("})", 16,
         join(repeat(32, 's'), repeat(32, 0))},
        {"absent switch writes 0", "{}", 384, {0}},
    };
    expect_head_saves(a, vpn, h, rows);
    ASSERT_EQ(a.save(vpn, R"({"VpnServerIP":")" + std::string(40, 's') + R"("})"), 0);
    const Json::Value back = a.query_json(vpn, 1000);
    EXPECT_EQ(back["VpnServerIP"].asString(), std::string(32, 's'));
    EXPECT_EQ(a.save(vpn, "[1]"), failed);
    a.store.set_fault(vpn, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(vpn, 1000), no_right);
}

// ---------------------------------------------------------------------------
// RTSP (548), PlatformSet (529).

TEST_F(NetPages, rtsp_server_and_default_values)
{
    Bytes h(88);
    h.u32(4, 554).u32(12, 1).text(16, "viewer").u8(81, 1);
    a.store.set_head(rtsp, h.b);
    const Json::Value v = a.query_json(rtsp, 1000);
    EXPECT_EQ(v["RtspPort"].asUInt(), 554u);
    EXPECT_EQ(v["anonymousLogin"], 1);
    ASSERT_EQ(a.query(rtsp, 1200), 0);
    EXPECT_EQ(mains_of(a, rtsp).back(), 217);
    const HeadSave rows[] = {
        {"password of 40 bytes keeps 32", R"({"RtspPassword":")" + std::string(40, 'w') + R"("})", 48,
         join(repeat(32, 'w'), {0, 0, 0})},
        {"ports and switches", R"({"RtspPort":8554,"IpEyeEnable":1})", 4, join(le32(8554), le32(0))},
    };
    expect_head_saves(a, rtsp, h, rows);
}

TEST(NetPagesFresh, platform_save_before_any_query_is_sized)
{
    ParamDevice a;
    ASSERT_NE(a.login(), nullptr);
    ASSERT_EQ(a.save(platform, R"({"PlatAddr":"plat.example","PlatPort":7000,"PlatProtocol":1})"), 0);
    const std::vector<uint8_t> sent = a.last_head(platform);
    ASSERT_EQ(sent.size(), 88u);
    EXPECT_EQ(paramtest::u32_at(sent, 0), 88u);
    EXPECT_EQ(bytes(sent, 40, 13), join(text_bytes("plat.example"), {0}));
    EXPECT_EQ(paramtest::u32_at(sent, 76), 7000u);
    EXPECT_EQ(sent[82], 1);
    ASSERT_EQ(a.query(platform, 1200), 0);
    EXPECT_EQ(mains_of(a, platform).back(), 211);
    // A page that sends its size word as delivered still frames a save that
    // comes before any query.
    ASSERT_EQ(a.save(switch_set, R"({"SwitchMode":1})"), 0);
    EXPECT_EQ(paramtest::u32_at(a.last_head(switch_set), 0), 48u);
    ASSERT_EQ(a.save(549, R"({"UseFtp":1})"), 0);
    EXPECT_EQ(paramtest::u32_at(a.last_head(549), 0), 8800u);
}

// ---------------------------------------------------------------------------
// NetDNS (512), SNMP (825).

TEST_F(NetPages, ddns_keeps_what_it_never_writes)
{
    Bytes h(304);
    h.text(4, "cam.ddns").u32(112, 9).u8(116, 2).text(132, "p2pkey").u32(168, 5).u8(172, 1).text(176, "http://u");
    a.store.set_head(dns, h.b);
    const Json::Value v = a.query_json(dns, 1000);
    EXPECT_EQ(v["DDNSUseFlag"].asUInt(), 9u);
    EXPECT_EQ(v["P2pKeyID"], "p2pkey");
    const HeadSave rows[] = {
        {"without UserUrl the URL stays", R"({"HostName":"h"})", 176, text_bytes("http://u")},
        {"URL of 200 keeps 128", R"({"UserUrl":")" + std::string(200, 'r') + R"("})", 176, repeat(128, 'r')},
        {"never changes flag, key and extension", R"({"DDNSUseFlag":1,"P2pKeyID":"x","extendDDNS":0})", 112,
         le32(9)},
        {"key stays", R"({"P2pKeyID":"x"})", 132, text_bytes("p2pkey")},
        {"extension stays", R"({"extendDDNS":0})", 168, join(le32(5), {1})},
        {"DDNSID cut to 12", R"({"DDNSID":"0123456789abcdef"})", 120, join(text_bytes("0123456789ab"), {'p'})},
    };
    expect_head_saves(a, dns, h, rows);
    a.store.set_head(dns, h.b);
    ASSERT_EQ(a.query(dns, 1000), 0);
    ASSERT_EQ(a.save(dns, R"({"UserUrl":")" + std::string(200, 'r') + R"("})"), 0);
    EXPECT_EQ(a.query_json(dns, 1000)["UserUrl"].asString(), std::string(128, 'r'));
}

TEST_F(NetPages, snmp_users_and_switch)
{
    Bytes h(296);
    h.u32(4, 161).u32(8, 162).u8(12, 1).u8(81, 3).u8(82, 0xAA).fill(88, 16, 'r');
    h.u8(184, 1).u8(185, 0xFF).text(192, "ro");
    a.store.set_head(snmp, h.b);
    const Json::Value v = a.query_json(snmp, 1000);
    EXPECT_EQ(v["readcommunity"].asString(), std::string(16, 'r'));
    EXPECT_EQ(v["UserR"]["EncryptedType"], -1);
    EXPECT_EQ(v["UserR"]["Username"], "ro");
    EXPECT_EQ(v["Mac"][0], 0xAA);
    const HeadSave rows[] = {
        {"without SnmpEnable the switch stays; without Trapport 0", R"({"SnmpPort":161})", 8, {0, 0, 0, 0, 1}},
        {"EncryptedType -1 stores 0xFF", R"({"UserRW":{"Authentication":2,"EncryptedType":-1}})", 240, {2, 0xFF}},
        {"community of 16 fills its field", R"({"writecommunity":")" + std::string(16, 'w') + R"("})", 104,
         repeat(16, 'w')},
    };
    expect_head_saves(a, snmp, h, rows);
    a.store.set_fault(snmp, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(snmp, 1000), no_right);
    // A refused default query renders the cleared structure.
    EXPECT_EQ(a.query_json(snmp, 1200)["SnmpPort"].asUInt(), 0u);
}

// ---------------------------------------------------------------------------
// NetEmail (514), NewNetEmail (813).

TEST_F(NetPages, mail_pages_widths_and_flags)
{
    const std::string forty(40, 'm');
    const HeadSave old_rows[] = {
        {"recipient of 40 keeps 36", R"({"RecvEmail_0":")" + forty + R"("})", 112, repeat(36, 'm')},
        {"RecvEmail_2 left out clears it", "{}", 184, repeat(36, 0)},
        {"without Port writes 0; switches", R"({"EmailSwitch":1,"SSLSwitch":1,"intervaltime":4})", 220,
         {0, 0, 0, 0, 1, 1, 4}},
    };
    Bytes old_head(264);
    old_head.text(184, "third@x").u32(220, 25);
    expect_head_saves(a, email, old_head, old_rows);
    const HeadSave new_rows[] = {
        {"recipient of 40 stored whole", R"({"RecvEmail_0":")" + forty + R"("})", 392, join(repeat(40, 'm'), {0})},
        {"per-recipient flags at 4, 5, 6", R"({"EnReceivePasswd":[1,0,1],"StreamType":2})", 4, {1, 0, 1, 2}},
        {"without Port writes 0", "{}", 776, le32(0)},
    };
    Bytes new_head(912);
    new_head.u32(776, 465);
    expect_head_saves(a, new_email, new_head, new_rows);
    a.store.set_head(email, old_head.b);
    EXPECT_EQ(a.query_json(email, 1000)["RecvEmail_2"], "third@x");
}

// ---------------------------------------------------------------------------
// IPFilterList (863), NetFilter (809).

TEST_F(NetPages, filter_lists_always_show_64_entries)
{
    Bytes h(5136);
    h.u8(4, 1).u32(8, 1).u32(12, 4).fill(16, 16, 10).u8(16 + 32, 4);
    for (int i = 0; i < 4; ++i)
        h.u8(2576 + std::size_t(i) * 40, uint8_t(i + 1)).u8(2576 + std::size_t(i) * 40 + 32, 6);
    a.store.set_head(filter_list, h.b);
    const Json::Value v = a.query_json(filter_list, 1000);
    ASSERT_EQ(v["Blacklist"].size(), 64u);
    ASSERT_EQ(v["Whitelist"].size(), 64u);
    EXPECT_EQ(v["Blacklist"][0]["StartIPAddress"].size(), 16u);
    EXPECT_EQ(v["Blacklist"][0]["IPType"], 4);
    EXPECT_EQ(v["Whitelist"][3]["StartIPAddress"][0], 4);
    const HeadSave rows[] = {
        {"a white list of 3 zeroes entries 3..63",
         R"({"WhitelistCount":3,"Whitelist":[{"IPType":6},{"IPType":6},{"IPType":6}]})", 2576 + 3 * 40,
         repeat(33, 0)},
        {"third entry written", R"({"Whitelist":[{},{},{"StartIPAddress":[1,2],"IPType":6}]})", 2576 + 2 * 40,
         join(join({1, 2}, repeat(30, 0)), {6})},
        {"counts", R"({"BlacklistCount":2,"WhitelistCount":3})", 8, join(le32(2), le32(3))},
    };
    expect_head_saves(a, filter_list, h, rows);
}

TEST_F(NetPages, net_filter_rows_are_bounded_by_the_structure)
{
    struct Row {
        const char *name;
        uint32_t reported;
        int rows;
    };
    const Row rows[] = {{"no rows", 0, 0}, {"two rows", 2, 2}, {"sixteen", 16, 16}, {"forty", 40, 16},
                        {"negative", 0xFFFFFFFFu, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes h(304);
        h.u32(4, row.reported).u8(280, 1);
        for (int i = 0; i < 16; ++i)
            h.u8(8 + std::size_t(i) * 16, uint8_t(i + 1)).u8(264 + std::size_t(i), uint8_t(i));
        a.store.set_head(net_filter, h.b);
        const Json::Value v = a.query_json(net_filter, 1000);
        EXPECT_EQ(v["RowNum"], row.rows);
        ASSERT_TRUE(v["RowsData"].isArray());
        ASSERT_EQ(v["RowsData"].size(), Json::ArrayIndex(row.rows));
        if (row.rows) {
            EXPECT_EQ(v["RowsData"][row.rows - 1]["Type"], row.rows - 1);
            EXPECT_EQ(v["RowsData"][row.rows - 1]["AddressArr"][0], row.rows);
        }
    }
    Bytes h(304);
    h.u32(4, 2).fill(8, 32, 7);
    std::string seventeen = R"({"RowsData":[)";
    for (int i = 0; i < 17; ++i)
        seventeen += std::string(i ? "," : "") + R"({"Type":1,"AddressArr":[1,2,3,4,5,6,7,8]})";
    seventeen += "]}";
    const HeadSave saves[] = {
        {"empty rows: RowNum 0, old row bytes stay", R"({"RowsData":[]})", 4, join(le32(0), repeat(8, 7))},
        {"one row", R"({"RowsData":[{"Type":3,"AddressArr":[9,8]}],"FilterMode":1})", 4,
         join(le32(1), {9, 8, 0, 0, 0, 0, 0, 0, 7})},
    };
    expect_head_saves(a, net_filter, h, saves);
    const std::size_t sets = a.store.sets(net_filter).size();
    EXPECT_EQ(a.save(net_filter, seventeen), failed); // no room for a 17th row: nothing is dropped silently
    EXPECT_EQ(a.store.sets(net_filter).size(), sets);
}

} // namespace net_pages_test
