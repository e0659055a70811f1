// Device log search, e-mail week and encoding pages end to end against
// simulated devices: the log answers of TransferSim (main 328) and the
// parameter stores filled from fixtures typed from the offsets.
#include "ApiSim.h"
#include "pages/Devlog.h"
#include "ParamStore.h"
#include "param_fields.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t device_log = 160608;
constexpr uint32_t email_plan = 578;
constexpr uint32_t main_encode = 570;
constexpr uint32_t sub_encode = 571;
constexpr uint32_t mobile_encode = 572;
constexpr uint32_t mobile_area = 704;
constexpr uint32_t alarm_encode = 815;
constexpr uint16_t log_command = 328;
constexpr uint16_t defaults_command = 217;
constexpr uint16_t set_command = 216;

// ---------------------------------------------------------------------------
// Device log.

// A log search through kv_query_param type 900; the answer or the code.
std::string search_log(ParamDevice &a, const std::string &condition)
{
    Json::Value req(Json::objectValue);
    req["message"] = device_log;
    req["type"] = 900;
    req["data"] = condition;
    std::vector<char> buffer(1 << 16, 0);
    const int r = kv_query_param(a.handle, kvparam::write(req).c_str(), buffer.data(), int(buffer.size()));
    return r == 0 ? std::string(buffer.data()) : std::to_string(r);
}

struct LogRecord {
    std::vector<uint8_t> b = std::vector<uint8_t>(64, 0);
    LogRecord &time(std::size_t at, int y, int mo, int d, int h, int mi, int s)
    {
        const uint8_t t[8] = {0, uint8_t(s), uint8_t(mi), uint8_t(h), uint8_t(d), uint8_t(mo), uint8_t(y), uint8_t(y >> 8)};
        std::copy(t, t + 8, b.begin() + std::ptrdiff_t(at));
        return *this;
    }
    LogRecord &text(std::size_t at, const std::string &s)
    {
        std::copy(s.begin(), s.end(), b.begin() + std::ptrdiff_t(at));
        return *this;
    }
    LogRecord &byte(std::size_t at, uint8_t v)
    {
        b[at] = v;
        return *this;
    }
};

// Record of "MainType" 4: logged 2024-05-01 09:08:07, period 10:00:00 to
// 11:30:15, user "admin", address "10.1.1.1".
std::vector<uint8_t> playback_record()
{
    return LogRecord()
        .time(0, 2024, 5, 1, 9, 8, 7)
        .byte(8, 1)
        .byte(9, 4)
        .byte(12, 0x02)
        .byte(13, 0x01)
        .text(16, "admin")
        .time(32, 2024, 5, 1, 10, 0, 0)
        .time(40, 2024, 5, 1, 11, 30, 15)
        .text(48, "10.1.1.1")
        .b;
}

std::vector<uint8_t> resized(std::vector<uint8_t> r, std::size_t n)
{
    r.resize(n, 0xEE);
    return r;
}

TEST(DevlogPeer, condition_bytes_of_the_search)
{
    ParamDevice a;
    devsim::TransferSim log(a.dev.sim());
    ASSERT_NE(a.login(), nullptr);
    log.set_payload(devsim::TransferSim::log_payload(0, 64, {}));
    EXPECT_EQ(search_log(a, R"({"year1":2024,"month1":5,"day1":1,"hour1":0,"minute1":0,"second1":0,"year2":2024,
                               "month2":5,"day2":1,"hour2":23,"minute2":59,"second2":59,"MainType":0,"SubType":0})"),
              "{}\n");
    const auto sent = kvwraptest::received_of(a.dev.sim(), log_command);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].payload.size(), 32u);
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x00, 0x01, 0x05, 0xE8, 0x07, 0x00, 0x3B, 0x3B, 0x17,
                                           0x01, 0x05, 0xE8, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes(sent[0].payload, 8, 24), expected);
    EXPECT_EQ(search_log(a, R"({"MainType":7,"SubType":65537,"year1":70000})"), "{}\n");
    const auto again = kvwraptest::received_of(a.dev.sim(), log_command);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(bytes(again[1].payload, 8 + 6, 2), (std::vector<uint8_t>{0x70, 0x11})); // 16 bits of the year
    EXPECT_EQ(bytes(again[1].payload, 8 + 16, 8), (std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(search_log(a, "{not json"), "-1");
}

TEST(DevlogPeer, records_by_their_size_and_type)
{
    ParamDevice a;
    devsim::TransferSim log(a.dev.sim());
    ASSERT_NE(a.login(), nullptr);
    struct Row {
        const char *name;
        std::vector<uint8_t> payload;
        std::size_t records;
        const char *ip;         // "IPaddr" of the first record
        const char *end_time;   // "EndTime" of the first record
    };
    std::vector<uint8_t> two = playback_record();
    two.insert(two.end(), two.begin(), two.end());
    std::vector<uint8_t> wide = resized(playback_record(), 80);
    wide.insert(wide.end(), wide.begin(), wide.end());
    const Row rows[] = {
        {"64-byte records", devsim::TransferSim::log_payload(2, 64, two), 2, "10.1.1.1", "2024-05-01 11:30:15"},
        {"80-byte records: the first 64 bytes", devsim::TransferSim::log_payload(2, 80, wide), 2, "10.1.1.1",
         "2024-05-01 11:30:15"},
        {"48-byte records: the rest zero", devsim::TransferSim::log_payload(1, 48, resized(playback_record(), 48)), 1,
         "", "2024-05-01 11:30:15"},
        {"short: the whole records present", devsim::TransferSim::log_payload(3, 64, resized(two, 100)), 1,
         "10.1.1.1", "2024-05-01 11:30:15"},
        {"surplus bytes after the records", devsim::TransferSim::log_payload(1, 64, two), 1, "10.1.1.1",
         "2024-05-01 11:30:15"},
        {"records of no bytes are none", devsim::TransferSim::log_payload(1000000, 0, {}), 0, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log.set_payload(row.payload);
        const std::string text = search_log(a, R"({"MainType":4})");
        const Json::Value v = kvwraptest::parse(text);
        if (!row.records) {
            EXPECT_EQ(text, "{}\n");
            continue;
        }
        ASSERT_EQ(v["logArr"].size(), row.records);
        const Json::Value &r = v["logArr"][0];
        EXPECT_EQ(r["time"].asString(), "2024-05-01 09:08:07");
        EXPECT_EQ(r["Level"].asInt(), 1);
        EXPECT_EQ(r["MainType"].asInt(), 4);
        EXPECT_EQ(r["Operation"].asInt(), 0x0102);
        EXPECT_EQ(r["LogInfo"]["UserName"].asString(), "admin");
        EXPECT_EQ(r["LogInfo"]["StartTime"].asString(), "2024-05-01 10:00:00");
        EXPECT_EQ(r["LogInfo"]["EndTime"].asString(), row.end_time);
        EXPECT_EQ(r["LogInfo"]["IPaddr"].asString(), row.ip);
        EXPECT_EQ(r["LogInfo"]["MaxSize"].asString(), "admin");
    }
}

TEST(DevlogPeer, detail_by_main_type_and_empty_answers)
{
    ParamDevice a;
    devsim::TransferSim log(a.dev.sim());
    ASSERT_NE(a.login(), nullptr);
    std::vector<uint8_t> records = LogRecord().byte(9, 9).text(16, "anything at all").b;
    const std::vector<uint8_t> disk = LogRecord().byte(9, 5).text(16, "op").byte(28, 3).text(32, "SN1").byte(47, 0xFF).b;
    const std::vector<uint8_t> channel = LogRecord().byte(9, 2).byte(16, 'A').byte(17, 'B').byte(20, 1).b;
    records.insert(records.end(), disk.begin(), disk.end());
    records.insert(records.end(), channel.begin(), channel.end());
    log.set_payload(devsim::TransferSim::log_payload(3, 64, records));
    const Json::Value v = kvwraptest::parse(search_log(a, "{}"));
    ASSERT_EQ(v["logArr"].size(), 3u);
    EXPECT_EQ(v["logArr"][0]["LogInfo"], kvwraptest::parse(R"({"MaxSize":"anything at all"})"));
    EXPECT_EQ(v["logArr"][1]["LogInfo"]["Result"].asInt(), -1);
    EXPECT_EQ(v["logArr"][1]["LogInfo"]["HddID"].asUInt(), 3u);
    EXPECT_EQ(v["logArr"][1]["LogInfo"]["SeriorNo"].asString(), "SN1");
    EXPECT_EQ(v["logArr"][2]["LogInfo"]["ChnID"].asUInt(), 0x4241u);
    EXPECT_EQ(v["logArr"][2]["LogInfo"]["MaxSize"].asString(), "AB");
    EXPECT_EQ(v["logArr"][0]["time"].asString(), "0000-00-00 00:00:00");

    // No records: "{}" whether or not a search answered before.
    log.set_payload(devsim::TransferSim::log_payload(0, 64, {}));
    EXPECT_EQ(search_log(a, "{}"), "{}\n");
    // No payload at all: "suc"; a refused search: failure.
    log.set_payload({});
    EXPECT_EQ(search_log(a, "{}"), "suc");
    log.set_open_ack(50);
    EXPECT_EQ(search_log(a, "{}"), "-1");
}

TEST(DevlogPeer, first_search_without_records_is_an_empty_object)
{
    ParamDevice a;
    devsim::TransferSim log(a.dev.sim());
    ASSERT_NE(a.login(), nullptr);
    log.set_payload(devsim::TransferSim::log_payload(0, 64, {}));
    EXPECT_EQ(search_log(a, "{}"), "{}\n");
}

// The answer store as a member call: the same bounds as the callback's.
TEST(DevlogStore, a_payload_handed_over_keeps_only_the_whole_records_it_holds)
{
    Devlog page;
    EXPECT_EQ(page.storedRecords(), 0u);
    const std::vector<uint8_t> two = [] {
        std::vector<uint8_t> r = playback_record();
        r.insert(r.end(), r.begin(), r.end());
        return r;
    }();
    struct Row {
        const char *name;
        std::vector<uint8_t> payload;
        std::size_t stored;
    };
    const Row rows[] = {
        {"two records", devsim::TransferSim::log_payload(2, 64, two), 2},
        {"a head cut short stores nothing new", std::vector<uint8_t>{1, 0, 0}, 2},
        {"seven announced, two and a half present", devsim::TransferSim::log_payload(7, 64, resized(two, 160)), 2},
        {"records of no bytes", devsim::TransferSim::log_payload(5, 0, {}), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        page.SearchLogProc(row.payload.data(), uint32_t(row.payload.size()));
        EXPECT_EQ(page.storedRecords(), row.stored);
    }
    page.SearchLogProc(nullptr, 64);
    EXPECT_EQ(page.storedRecords(), 0u);
}

// ---------------------------------------------------------------------------
// E-mail week.

TEST(EmailPlanPeer, kinds_of_the_slot_bytes_and_the_common_event_week)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("email_plan.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(email_plan, 1000);
    ASSERT_EQ(v.size(), 2u);
    const Json::Value &d0 = v[0];
    EXPECT_EQ(d0["Motion"][0]["MotionLo"].asUInt(), 1u);  // 0x25: bits 0, 2, 5
    EXPECT_EQ(d0["QIVEvent"][0]["EventLo"].asUInt(), 1u);
    EXPECT_EQ(d0["Pir"][0]["PirLo"].asUInt(), 1u);
    EXPECT_EQ(d0["QIVAlarm2"][0]["AlarmLo"].asUInt(), 1u);
    for (const char *k : {"Alarm", "QIVAlarm1", "QIVAlarm3"})
        EXPECT_EQ(d0[k][0]["AlarmLo"].asUInt(), 0u) << k;
    EXPECT_EQ(d0["Intelli"][0]["IntelliLo"].asUInt(), 0u);
    EXPECT_EQ(d0["Event"][0]["EventLo"].asUInt(), 3u);
    EXPECT_EQ(v[1]["Event"], d0["Event"]); // every object carries the common week

    struct Row {
        const char *name;
        const char *text;
        std::vector<uint8_t> slots_8;   // item 0 bytes 8, 9
        std::vector<uint8_t> events_4;  // common bytes 4..6
    };
    const Row rows[] = {
        {"Motion alone rewrites each slot byte", R"([{"Motion":[{"MotionLo":4294967295,"MotionHi":65535}]}])",
         {1, 1},
         {0, 0, 0}},
        {"Event from the first element", R"([{"Event":[{"EventLo":4}]}])", {0, 0}, {0, 0, 1}},
        {"Event of a later element ignored", R"([{},{"Event":[{"EventLo":1}]}])", {0, 0}, {0, 0, 0}},
        {"QIVAlarm2 is not read: Pir sets bit 5", R"([{"QIVAlarm2":[{"AlarmLo":1}],"Pir":[{"PirLo":2}]}])",
         {0, 0x20},
         {0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(a.load("email_plan.json"));
        ASSERT_EQ(a.query(email_plan, 1000), 0);
        ASSERT_EQ(a.save(email_plan, row.text), 0);
        const Records sent = a.last_set(email_plan);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(bytes(sent[0], 8, 2), row.slots_8);
        EXPECT_EQ(sent[0][350], 165); // row 7 and beyond untouched
        EXPECT_EQ(u32_at(sent[0], 0), 392u);
        const std::vector<uint8_t> head = a.last_head(email_plan);
        ASSERT_EQ(head.size(), 1924u);
        EXPECT_EQ(bytes(head, 4, 3), row.events_4);
        EXPECT_EQ(head[400], 165);
        EXPECT_EQ(u32_at(head, 0), 1924u);
    }

    a.store.set_records(email_plan, {});
    std::string text;
    ASSERT_EQ(a.query(email_plan, 1000, &text), 0);
    EXPECT_EQ(text, "[]\n");
    ASSERT_EQ(a.save(email_plan, "[]"), 0);
    EXPECT_EQ(bytes(a.last_head(email_plan), 4, 2), (std::vector<uint8_t>{0, 0}));
}

// ---------------------------------------------------------------------------
// Encoding pages.

TEST(EncodePeer, each_page_shows_and_saves_its_columns)
{
    kvwraptest::DeviceFacts f;
    f.video_format = 1;
    ParamDevice a(f);
    ASSERT_TRUE(a.load("main_encode.json"));
    a.mirror(main_encode, sub_encode);
    a.mirror(main_encode, mobile_encode);
    ASSERT_NE(a.login(), nullptr);
    const Json::Value m = a.query_json(main_encode, 1000);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]["UseJPEG"].asInt(), 1);
    EXPECT_EQ(m[0]["HideEncType"].asInt(), 1);
    EXPECT_EQ(m[0]["CustomBitrate"].asInt(), 2048);
    ASSERT_EQ(m[0]["BitrateRange"].size(), 8u);
    EXPECT_EQ(m[0]["BitrateRange"][0]["item"].asUInt(), 4294967295u);
    EXPECT_EQ(m[0]["ResolutionWidth"][0]["item"].asInt(), 1920);
    EXPECT_FALSE(m[0].isMember("AudioEncType"));
    EXPECT_FALSE(m[0].isMember("VideoSwitch"));
    EXPECT_TRUE(m[0].isMember("AMRSwitch"));
    const Json::Value s = a.query_json(sub_encode, 1000);
    EXPECT_FALSE(s[0].isMember("AMRSwitch"));
    EXPECT_TRUE(s[0].isMember("VideoSwitch"));
    const Json::Value mo = a.query_json(mobile_encode, 1000);
    EXPECT_EQ(mo[0]["TvSystem"].asInt(), 1);
    EXPECT_EQ(mo[0]["AudioEncType"].asInt(), 7);

    struct Row {
        const char *name;
        uint32_t message;
        std::size_t at;
        uint8_t byte;
    };
    const Row rows[] = {
        {"main: missing AudioEncType writes 0", main_encode, 117, 0},
        {"sub: AudioEncType as queried", sub_encode, 117, 7},
        {"main: missing pageBit keeps it", main_encode, 126, 9},
        {"sub: missing OSDSwitch writes 0", sub_encode, 125, 0},
        {"mobile: missing OSDSwitch keeps it", mobile_encode, 125, 1},
        {"main: byte 124 as delivered", main_encode, 124, 165},
        {"main: capabilities never written", main_encode, 28, 255},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(a.query(row.message, 1000), 0);
        ASSERT_EQ(a.save(row.message, R"([{"BitrateRange":[{"item":0}]}])"), 0);
        const Records sent = a.last_set(row.message);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0][row.at], row.byte);
        EXPECT_EQ(u32_at(sent[0], 0), 132u);
    }
}

TEST(EncodePeer, mobile_area_records_on_devices_with_page_control_bit_4)
{
    kvwraptest::DeviceFacts f;
    f.page_control = 0x10;
    ParamDevice a(f);
    ASSERT_TRUE(a.load("mobile_area.json"));
    ASSERT_TRUE(a.load("main_encode.json"));
    a.mirror(main_encode, mobile_encode);
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(mobile_encode, 1200); // defaults asked: current 704
    EXPECT_TRUE(kvwraptest::received_of(a.dev.sim(), defaults_command).empty());
    EXPECT_EQ(a.store.queries(mobile_encode), 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["res_w"].asInt(), 1920);
    EXPECT_EQ(v[0]["rect"]["x"].asInt(), 10);
    EXPECT_EQ(v[0]["rect"]["w"].asInt(), -25536);
    EXPECT_EQ(v[0]["BitRateMode"].asInt(), 3);
    EXPECT_EQ(v[0]["UseJPEG"].asInt(), 1);
    EXPECT_EQ(v[0]["areaSwitch"].asInt(), 1);
    EXPECT_FALSE(v[0].isMember("pageBit"));
    EXPECT_FALSE(v[0].isMember("AMRSwitch"));

    ASSERT_EQ(a.save(mobile_encode, R"([{"rect":{"x":1,"y":2,"w":40000,"h":4},"BitRateMode":6}])"), 0);
    EXPECT_TRUE(a.store.sets(mobile_encode).empty());
    const Records sent = a.last_set(mobile_area);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 160u);
    EXPECT_EQ(u32_at(sent[0], 0), 160u);
    EXPECT_EQ(bytes(sent[0], 12, 8), (std::vector<uint8_t>{1, 0, 2, 0, 0x40, 0x9C, 4, 0}));
    EXPECT_EQ(sent[0][28], 6);
    EXPECT_EQ(sent[0][8], 0x80); // res_w never written
    EXPECT_EQ(sent[0][153], 165);
}

TEST(EncodePeer, alarm_stream_beside_the_main_stream_and_815_first)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("main_encode.json"));
    ASSERT_TRUE(a.load("alarm_stream.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(alarm_encode, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["BitRateMode"].asInt(), 1);
    EXPECT_EQ(v[0]["OSDSwitch"].asInt(), 1); // the main record's switch
    EXPECT_EQ(v[0]["AlarmStream"]["ch"].asInt(), 0);
    EXPECT_EQ(v[0]["AlarmStream"]["BitRateMode"].asInt(), 5);
    EXPECT_FALSE(v[0]["AlarmStream"].isMember("OSDSwitch"));
    EXPECT_FALSE(v[1].isMember("AlarmStream")); // the device sent one alarm record

    ASSERT_EQ(a.save(alarm_encode, R"([{"BitRateMode":2,"OSDSwitch":0,"AlarmStream":{"BitRateMode":4}},{}])"), 0);
    const auto sets = kvwraptest::received_of(a.dev.sim(), set_command);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].head.sub, alarm_encode);
    EXPECT_EQ(sets[1].head.sub, main_encode);
    EXPECT_EQ(a.last_set(alarm_encode)[0][8], 4);
    EXPECT_EQ(a.last_set(alarm_encode)[0][125], 6); // no OSDSwitch in the alarm object: kept
    EXPECT_EQ(a.last_set(main_encode)[0][8], 2);
    EXPECT_EQ(a.last_set(main_encode)[0][125], 1); // the main record's switch is not written

    // A refused 815 stops before 570, in the query and in the save.
    a.store.set_fault(alarm_encode, devsim::ParamStore::Fault::Busy);
    const int main_queries = a.store.queries(main_encode);
    EXPECT_EQ(a.query(alarm_encode, 1000), -18);
    EXPECT_EQ(a.store.queries(main_encode), main_queries);
    EXPECT_EQ(a.save(alarm_encode, "[{}]"), -18);
    EXPECT_EQ(kvwraptest::received_of(a.dev.sim(), set_command).size(), 3u);
    EXPECT_EQ(a.store.sets(main_encode).size(), 1u);
}

} // namespace
