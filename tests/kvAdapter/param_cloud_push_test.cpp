// Cloud storage, Wi-Fi, push and weekly plan pages end to end against a
// simulated device whose structures are typed by hand from their offsets.
#include "param_net_util.h"

#include "pages/CloudPushPages.h"
#include "wrap_test_util.h"

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace cloud_push_test {

using namespace nettest;
using paramtest::bytes;
using paramtest::text_bytes;

constexpr uint32_t cloud = 563;
constexpr uint32_t cloud_mail = 564;
constexpr uint32_t wifi = 717;
constexpr uint32_t push = 596;
constexpr uint32_t subscription = 728;
constexpr uint32_t tolva = 805;
constexpr uint32_t ptz = 868;
constexpr uint32_t ftp_plan = 866;

class CloudPeer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(a.login(), nullptr); }
    ParamDevice a;
};

// ---------------------------------------------------------------------------
// NormalCloSto, NormalCloStoEm, TolvaWifi.

TEST_F(CloudPeer, cloud_storage_channel_words_and_texts)
{
    Bytes h(496);
    h.text(4, "key0").fill(132, 64, 0x33).u8(388, 1).u32(424, 0x80000001u).fill(464, 32, 0xFF);
    a.store.set_head(cloud, h.b);
    const Json::Value v = a.query_json(cloud, 1200);
    EXPECT_EQ(mains_of(a, cloud).back(), 211); // the flag is ignored
    EXPECT_EQ(v["Channel"].asUInt(), 0x80000001u);
    EXPECT_EQ(v["Channel_EX"][7].asUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(v["key_0"], "key0");
    const HeadSave rows[] = {
        {"Channel 4294967295: all bits", R"({"Channel":4294967295})", 424, le32(0xFFFFFFFFu)},
        {"Channel 3.9: 3", R"({"Channel":3.9})", 424, le32(3)},
        {"key of 80 keeps 64, no terminator", R"({"key_0":")" + std::string(80, 'k') + R"(","key_1":"k1"})", 4,
         join(repeat(64, 'k'), text_bytes("k1"))},
        {"without Channel_EX all eight words are zero", "{}", 464, repeat(32, 0)},
        {"uncarried bytes as queried", "{}", 132, repeat(64, 0x33)},
    };
    expect_head_saves(a, cloud, h, rows);
}

TEST_F(CloudPeer, cloud_mail_switches_stand_in_their_own_order)
{
    const HeadSave rows[] = {
        {"EmailSwitch at 225, SSLSwitch at 224", R"({"EmailSwitch":1,"SSLSwitch":0,"Port":465})", 220,
         join(le32(465), {0, 1})},
        {"one recipient", R"({"RecvEmail":"to@x"})", 112, join(text_bytes("to@x"), {0})},
    };
    expect_head_saves(a, cloud_mail, Bytes(240), rows);
}

TEST_F(CloudPeer, wifi_version_is_never_written)
{
    Bytes h(56);
    h.u32(4, 6).fill(8, 8, 0x11).u8(16, 2).text(17, "wifi-1.2");
    a.store.set_head(wifi, h.b);
    const Json::Value v = a.query_json(wifi, 1000);
    EXPECT_EQ(v["channel"].asUInt(), 6u);
    EXPECT_EQ(v["wifiVersion"], "wifi-1.2");
    const HeadSave rows[] = {
        {"new version text is not sent", R"({"channel":11,"region":3,"wifiVersion":"evil"})", 4,
         join(join(le32(11), repeat(8, 0x11)), join({3}, text_bytes("wifi-1.2")))},
    };
    expect_head_saves(a, wifi, h, rows);
    ASSERT_EQ(a.query(wifi, 1200), 0);
    EXPECT_EQ(mains_of(a, wifi).back(), 217);
    a.store.set_fault(wifi, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query_json(wifi, 1000)["channel"].asUInt(), 0u); // no "no_right" on this page
}

// ---------------------------------------------------------------------------
// KvPush, KvPushSubscription.

// A registration text with all seven texts ("channel id" empty), plus `more`
// members (a JSON fragment starting with a comma, or empty).
std::string registration(const std::string &token, const std::string &more = std::string())
{
    return R"({"device token":")" + token +
           R"(","channel id":"","api key":"ak","secret key":"sk","deviece name":"dvr","phone name":"pn",)"
           R"("phone type":"p")" +
           more + "}";
}

TEST_F(CloudPeer, push_registration_is_built_afresh)
{
    const std::string token(300, 't');
    ASSERT_EQ(a.save(push, registration(token, R"(,"msg type":1,"push type":-2)")), 0);
    const std::vector<uint8_t> sent = a.last_head(push);
    ASSERT_EQ(sent.size(), 1824u);
    EXPECT_EQ(paramtest::u32_at(sent, 0), 1824u);
    EXPECT_EQ(paramtest::u32_at(sent, 4), 1u);
    EXPECT_EQ(paramtest::u32_at(sent, 8), 0u); // a missing number: 0
    EXPECT_EQ(paramtest::u32_at(sent, 16), 0xFFFFFFFEu);
    EXPECT_EQ(bytes(sent, 24, 8), repeat(8, 0));
    EXPECT_EQ(bytes(sent, 32, 257), join(repeat(256, 't'), {0})); // cut after 256 bytes
    EXPECT_EQ(bytes(sent, 288, 256), repeat(256, 0));             // the empty text
    EXPECT_EQ(bytes(sent, 544, 3), std::vector<uint8_t>({'a', 'k', 0}));
    EXPECT_EQ(bytes(sent, 800, 3), std::vector<uint8_t>({'s', 'k', 0}));
    EXPECT_EQ(bytes(sent, 1056, 4), std::vector<uint8_t>({'d', 'v', 'r', 0}));
    EXPECT_EQ(bytes(sent, 1312, 3), std::vector<uint8_t>({'p', 'n', 0}));
    EXPECT_EQ(bytes(sent, 1568, 2), std::vector<uint8_t>({'p', 0}));
    EXPECT_EQ(KvPush::last_timeout_ms(), 0u); // without "time out": the SDK's default
    EXPECT_EQ(a.query(push, 1000), failed);   // no query
}

// Clamped, never cut to the field's 32 bits: 2^32 ms would wrap to 0 (the
// SDK's default) and 1 ms would leave no time for an answer.
TEST_F(CloudPeer, push_time_out_is_clamped_to_one_to_sixty_seconds)
{
    struct Row {
        const char *more;
        uint32_t sent_ms;
    };
    const Row rows[] = {{R"(,"time out":0)", 0},          {R"(,"time out":1)", 1000},
                        {R"(,"time out":5000)", 5000},    {R"(,"time out":600000)", 60000},
                        {R"(,"time out":-5)", 1000},      {R"(,"time out":4294967296)", 60000}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.more);
        ASSERT_EQ(a.save(push, registration("t", row.more)), 0);
        EXPECT_EQ(KvPush::last_timeout_ms(), row.sent_ms);
    }
}

TEST_F(CloudPeer, push_refusals_are_reported)
{
    const std::size_t before = a.store.sets(push).size();
    const std::string refused[] = {
        registration("t", R"(,"time out":"5")"),
        R"({"device token":7,"channel id":"","api key":"","secret key":"","deviece name":"","phone name":"","phone type":""})",
        R"({"device token":"","channel id":"","api key":[],"secret key":"","deviece name":"","phone name":"","phone type":""})",
        // Each text is required: a registration that lacks one is not sent.
        R"({"channel id":"","api key":"","secret key":"","deviece name":"","phone name":"","phone type":""})",
        R"({"device token":"t","channel id":"","api key":"","secret key":"","deviece name":"","phone name":""})",
        R"({"device token":"t","channel id":null,"api key":"","secret key":"","deviece name":"","phone name":"","phone type":""})",
        "{}",
        "{",
        "null",
    };
    for (const std::string &text : refused)
        EXPECT_EQ(a.save(push, text), failed) << text;
    EXPECT_EQ(a.store.sets(push).size(), before);
    a.store.set_fault(push, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.save(push, registration("t")), no_right); // not reported as success
    a.store.set_fault(subscription, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.save(subscription, "{}"), no_right);
}

TEST_F(CloudPeer, subscription_carries_nothing_over_from_the_query)
{
    Bytes h(620);
    h.fill(4, 6, 0x44).u8(10, 1).u32(12, 7).fill(16, 60, 0x55).u32(204, 0x10).fill(268, 352, 0x66);
    a.store.set_head(subscription, h.b);
    const Json::Value v = a.query_json(subscription, 1000);
    EXPECT_EQ(v["hddPushSub"].asUInt(), 7u);
    EXPECT_EQ(v["lowPower"][0], 16);
    ASSERT_EQ(v["motionAlarm"].size(), 8u);
    ASSERT_EQ(a.save(subscription, R"({"intellect":1,"motionAlarm":[-1,2]})"), 0);
    const std::vector<uint8_t> sent = a.last_head(subscription);
    ASSERT_EQ(sent.size(), 620u);
    EXPECT_EQ(bytes(sent, 4, 6), repeat(6, 0));
    EXPECT_EQ(sent[10], 1);
    EXPECT_EQ(paramtest::u32_at(sent, 12), 0u);
    EXPECT_EQ(bytes(sent, 16, 60), repeat(60, 0));
    EXPECT_EQ(bytes(sent, 76, 8), join(le32(0xFFFFFFFFu), le32(2)));
    EXPECT_EQ(bytes(sent, 204, 32), repeat(32, 0)); // lowPower absent: eight zero words
    EXPECT_EQ(bytes(sent, 268, 352), repeat(352, 0));
    a.store.set_fault(subscription, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query_json(subscription, 1000)["intellect"], 0); // no "no_right": the cleared buffer
}

// ---------------------------------------------------------------------------
// TolvaCloSto.

std::vector<uint8_t> tolva_record(const std::string &drive, uint8_t motion)
{
    return Bytes(164).u32(4, 3).text(36, drive).u8(100, motion).fill(108, 56, 0x77).b;
}

TEST_F(CloudPeer, new_cloud_storage_head_values_from_cur_ch)
{
    Bytes h(196);
    h.u8(4, 2).text(5, "tok").u8(133, 1).u8(134, 1).u8(135, 1).u8(136, 4).u32(164, 0xF);
    a.store.set_head(tolva, h.b);
    a.store.set_records(tolva, {tolva_record("d0", 1), tolva_record("d1", 0), tolva_record("d2", 1)});
    const Json::Value v = a.query_json(tolva, 1000);
    ASSERT_EQ(v.size(), 3u);
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i]["ch"], int(i));
        EXPECT_EQ(v[i]["Dropboxtoken"], "tok");
        EXPECT_EQ(v[i]["MaxChnRecNum"], 4);
        EXPECT_EQ(v[i]["ChnRecordEnable"][0].asUInt(), 15u);
    }
    EXPECT_EQ(v[2]["DriveName"], "d2");

    struct Row {
        const char *name;
        std::string text;
        uint8_t cloud_type;
    };
    const std::string e0 = R"({"CloudType":5,"HttpsEnable":0,"MaxChnRecNum":9,"DriveName":"n0")";
    const std::string e1 = R"({"CloudType":6,"ChnRecordEnable":[7.9],"Dropboxtoken":")" + std::string(200, 'd') + "\"";
    const Row rows[] = {
        {"curCh 1 takes element 1", "[" + e0 + R"(,"curCh":1},)" + e1 + "}]", 6},
        {"without curCh element 0", "[" + e0 + "}," + e1 + "}]", 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        a.store.set_head(tolva, h.b);
        a.store.set_records(tolva, {tolva_record("d0", 1), tolva_record("d1", 0), tolva_record("d2", 1)});
        ASSERT_EQ(a.query(tolva, 1000), 0);
        ASSERT_EQ(a.save(tolva, row.text), 0);
        std::vector<uint8_t> head;
        paramtest::Records sent;
        a.last_payload(tolva, head, sent);
        ASSERT_EQ(head.size(), 196u);
        EXPECT_EQ(head[4], row.cloud_type);
        EXPECT_EQ(bytes(head, 134, 3), std::vector<uint8_t>({1, 1, 4})); // capabilities as queried
        ASSERT_EQ(sent.size(), 3u);                                      // the untouched record goes out too
        EXPECT_EQ(sent[2], tolva_record("d2", 1));
        EXPECT_EQ(bytes(sent[0], 36, 3), std::vector<uint8_t>({'n', '0', 0}));
        EXPECT_EQ(bytes(sent[0], 108, 56), repeat(56, 0x77));
        if (row.cloud_type == 6) {
            EXPECT_EQ(paramtest::u32_at(head, 164), 7u);
            EXPECT_EQ(bytes(head, 5, 129), join(repeat(128, 'd'), {0})); // cloudEnable absent: 0
        }
    }
    ASSERT_EQ(a.save(tolva, "[" + e0 + R"(,"curCh":1},)" + e1 + "}]"), 0);
    EXPECT_EQ(a.query_json(tolva, 1000)[0]["Dropboxtoken"].asString(), std::string(128, 'd'));
    // curCh past the last element: the device-wide values read as empty and
    // go out as 0 (the record settings page does the same).
    ASSERT_EQ(a.query(tolva, 1000), 0);
    ASSERT_EQ(a.save(tolva, R"([{"curCh":3,"CloudType":5,"cloudEnable":1,"Dropboxtoken":"x"},{},{}])"), 0);
    {
        std::vector<uint8_t> head;
        paramtest::Records sent;
        a.last_payload(tolva, head, sent);
        ASSERT_EQ(head.size(), 196u);
        EXPECT_EQ(paramtest::u32_at(head, 0), 196u);
        EXPECT_EQ(head[4], 0);
        EXPECT_EQ(bytes(head, 5, 129), repeat(129, 0)); // token and cloudEnable
        EXPECT_EQ(bytes(head, 134, 3), std::vector<uint8_t>({1, 1, 4})); // capabilities as queried
        EXPECT_EQ(bytes(head, 164, 32), repeat(32, 0));
        EXPECT_EQ(sent.size(), 3u);
    }
    const std::size_t before = a.store.sets(tolva).size();
    for (const char *bad : {R"([{"curCh":1},7])", R"([{"curCh":"1"}])", "{}", "null", "[1]"})
        EXPECT_EQ(a.save(tolva, bad), failed) << bad;
    EXPECT_EQ(a.store.sets(tolva).size(), before);
}

// ---------------------------------------------------------------------------
// PtzSchedule, FtpPlan.

std::vector<uint8_t> ptz_record(uint32_t word_33)
{
    return Bytes(1560).u32(4, 0xABCDEF01u).u32(8 + 33 * 4, word_33).u32(1544, 30).u8(1548, 1).u8(1549, 0x99).b;
}

TEST_F(CloudPeer, ptz_schedule_tasks_per_slot_word)
{
    a.store.set_records(ptz, {ptz_record(0x105), ptz_record(0), ptz_record(0x1FF)});
    const Json::Value v = a.query_json(ptz, 1000);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1]["ch"], 1);
    for (int j = 0; j < 8; ++j)
        ASSERT_EQ(v[0]["PTZ" + std::to_string(j)].size(), 7u);
    EXPECT_EQ(v[0]["PTZ0"][0]["PTZHi"].asUInt(), 2u);
    EXPECT_EQ(v[0]["PTZ0"][0]["PTZLo"].asUInt(), 0u);
    EXPECT_EQ(v[0]["PTZ2"][0]["PTZHi"].asUInt(), 2u);
    EXPECT_EQ(v[0]["PTZ1"][0]["PTZHi"].asUInt(), 0u);
    EXPECT_EQ(v[0]["Recovertime"].asUInt(), 30u);
    // Saved back as queried: bits above the eight tasks are cleared; a text
    // shorter than the held records sends the others unchanged.
    Json::Value two(Json::arrayValue);
    two.append(v[0]);
    two.append(v[1]);
    ASSERT_EQ(a.save(ptz, kvparam::write(two)), 0);
    const paramtest::Records sent = a.last_set(ptz);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], ptz_record(5)); // bit 8 of the word is cleared
    EXPECT_EQ(sent[1], ptz_record(0));
    EXPECT_EQ(sent[2], ptz_record(0x1FF)); // not in the text: as held
    a.store.set_fault(ptz, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(ptz, 1000), no_right);
    EXPECT_EQ(a.query_json(ptz, 1200).size(), 0u); // a refused default query: what arrived
}

// The last task in the last slot of the last weekday: word 6 x 48 + 47,
// bit 7, is bit 15 of PTZ7's Sunday-six high half and comes back in place.
TEST_F(CloudPeer, ptz_schedule_last_task_of_the_last_slot_of_the_week)
{
    const std::vector<uint8_t> rec = Bytes(1560).u32(8 + (6 * 48 + 47) * 4, 0x80u).b;
    a.store.set_records(ptz, {rec});
    const Json::Value v = a.query_json(ptz, 1000);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["PTZ7"][6]["PTZHi"].asUInt(), 0x8000u);
    EXPECT_EQ(v[0]["PTZ7"][6]["PTZLo"].asUInt(), 0u);
    EXPECT_EQ(v[0]["PTZ6"][6]["PTZHi"].asUInt(), 0u);
    ASSERT_EQ(a.save(ptz, kvparam::write(v)), 0);
    EXPECT_EQ(a.last_set(ptz).at(0), rec);
}

TEST_F(CloudPeer, ftp_plan_keeps_the_high_bits_and_page_bit)
{
    const std::vector<uint8_t> rec = Bytes(456).u8(8, 0xE1).u8(8 + 47, 0x02).u8(392, 3).b;
    a.store.set_records(ftp_plan, {rec});
    const Json::Value v = a.query_json(ftp_plan, 1000);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["Normal"][0]["NormalLo"].asUInt(), 1u);
    EXPECT_EQ(v[0]["Motion"][0]["MotionHi"].asUInt(), 0x8000u);
    EXPECT_EQ(v[0]["PageBit"], 3);
    ASSERT_EQ(a.save(ftp_plan, R"([{"PageBit":0,"Alarm":[{"AlarmLo":1}]}])"), 0);
    const paramtest::Records sent = a.last_set(ftp_plan);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][8], 0xE4);  // bits 5..7 kept, Normal cleared, Alarm set
    EXPECT_EQ(sent[0][8 + 47], 0); // Motion cleared
    EXPECT_EQ(sent[0][392], 3);
    EXPECT_EQ(a.save(ftp_plan, "{}"), failed);
}

} // namespace cloud_push_test
