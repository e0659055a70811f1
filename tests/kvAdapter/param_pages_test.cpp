// Parameter pages end to end: kv_query_param / kv_set_param through the
// network SDK to simulated devices whose parameter stores are filled from
// fixtures typed by hand from the records' offsets. Two devices share each
// page object and must never see each other's records.
#include "ApiSim.h"
#include "KvTestSupport.h"
#include "CKvDevice.h"
#include "MediaSim.h"
#include "ParamStore.h"
#include "param_test_device.h"
#include "WrapperTestDevice.h"
#include "kv_sdk_wrapper.h"
#include "param_page.h"
#include "param_router.h"
#include "wrap_test_util.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr uint32_t motion = 516;
constexpr uint32_t plan = 520;
constexpr std::size_t motion_size = 440;
constexpr std::size_t plan_size = 2268;
using namespace paramtest;

// ---------------------------------------------------------------------------
// The device's login facts.

TEST(ParamLoginFacts, pages_read_what_the_login_reply_said)
{
    kvwraptest::DeviceFacts f;
    f.alarm_outputs = 4;
    f.analog_channels = 2;
    f.ui_type = 52;
    f.user_key = 0xA1B2C3D4u;
    f.page_control = 0x00010020u;
    f.video_format = 1;
    f.device_type = 3;
    ParamDevice a(f);
    ASSERT_NE(a.login(), nullptr);
    const kv_login_facts got = CKvDevice::get_device(a.handle)->login_facts();
    EXPECT_EQ(got.AlarmOutNum, 4);
    EXPECT_EQ(got.AnalogChNum, 2);
    EXPECT_EQ(got.UiType, 50); // 52 is reported as 50 ...
    EXPECT_TRUE(got.UI52Type); // ... with the mark
    EXPECT_EQ(got.UserKey, 0xA1B2C3D4u);
    EXPECT_EQ(got.PageControl, 0x00010020u);
    EXPECT_EQ(got.VideoFormat, 1);
    EXPECT_EQ((got.dev_type >> 40) & 0xF, 3u);
    EXPECT_EQ(got.password, kvwraptest::WrapperTestDevice::password());
}

// ---------------------------------------------------------------------------
// Motion alarm page.

class AlarmMotionPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(a.load("alarm_motion_a.json"));
        ASSERT_NE(a.login(), nullptr);
    }
    ParamDevice a{with_alarm_outputs(2)};
};

TEST_F(AlarmMotionPeer, renders_each_record_from_its_bytes)
{
    std::string text;
    ASSERT_EQ(a.query(motion, 1000, &text), 0);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find(' '), std::string::npos);
    const Json::Value v = kvwraptest::parse(text);
    ASSERT_EQ(v.size(), 2u);
    const Json::Value &r0 = v[0];
    EXPECT_EQ(r0["ch"].asInt(), 0);
    EXPECT_EQ(r0["Sensitivity"].asInt(), 3);
    EXPECT_TRUE(r0["RecordChannel"].isUInt());
    EXPECT_EQ(r0["RecordChannel"].asUInt(), 4294967295u);
    EXPECT_EQ(r0["RegionSetting"].size(), 32u);
    EXPECT_EQ(r0["RegionSetting"][1].asInt(), 0x0b);
    EXPECT_EQ(r0["AlarmOutManager"].size(), 2u); // the device's alarm outputs
    EXPECT_EQ(r0["BlockRegion"].size(), 200u);
    EXPECT_EQ(r0["BlockRegion"][1].asInt(), 2);
    EXPECT_EQ(r0["RecordChannel_EX"][0].asUInt(), 7u);
    EXPECT_EQ(r0["AlarmOutManagerEx"][0][0].asInt(), 9);
    EXPECT_EQ(r0["PageBit"].asInt(), 5);
    const Json::Value &r1 = v[1];
    EXPECT_EQ(r1["ch"].asInt(), 1);
    EXPECT_EQ(r1["MbRow"].asInt(), 201);
    EXPECT_EQ(r1["RectRegion"]["MotionNum"][0].asInt(), 2);
    EXPECT_EQ(r1["RectRegion"]["Rect"][0]["x"].asInt(), -5);
    EXPECT_EQ(r1["RectRegion"]["Rect"][0]["h"].asInt(), 50);
    EXPECT_EQ(r1["RectRegion"]["Sensitivities"][0].asInt(), 4);

    // Default values come from the device's default records (217).
    const Json::Value d = a.query_json(motion, 1200);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["Sensitivity"].asInt(), 9);
}

TEST_F(AlarmMotionPeer, saves_write_the_saved_fields_into_the_queried_records)
{
    const SavedBytes rows[] = {
        {"missing Snapshot keeps the byte", R"([{"Sensitivity":3}])", 0, 294, {1}},
        {"missing ChnSwitch writes 0", R"([{"Sensitivity":3}])", 0, 9, {0}},
        {"RecordChannel keeps all 32 bits", R"([{"RecordChannel":4294967295}])", 0, 12, {255, 255, 255, 255}},
        {"a byte from 4294967295 keeps its low bits", R"([{"Sensitivity":4294967295}])", 0, 8, {255}},
        {"a real is truncated", R"([{"Sensitivity":6.8}])", 0, 8, {6}},
        {"Snapshot when present", R"([{"Snapshot":0}])", 0, 294, {0}},
        {"alarm outputs: the device's count only", R"([{"AlarmOutManager":[7,8,9]}])", 0, 56, {7, 8, 0}},
        {"block grid for MbRow 18", R"([{"BlockRegion":[5,6],"RectRegion":{"MotionNum":[9]}}])", 0, 72, {5, 6}},
        {"rectangles for MbRow 201", R"([{},{"BlockRegion":[5,6],"RectRegion":{"MotionNum":[9],"Rect":[{"x":-1}]}}])",
         1, 72, {9, 0, 0, 0, 0xFF, 0xFF}},
        {"unshown bytes as delivered", R"([{}])", 0, 296, {165}},
        {"MbRow and PageBit not written", R"([{"MbRow":1,"PageBit":1}])", 0, 52, {18}},
        {"size word set", R"([{}])", 0, 0, {0xB8, 0x01, 0, 0}},
    };
    expect_saved_bytes(a, motion, motion_size, "alarm_motion_a.json", rows);
}

TEST_F(AlarmMotionPeer, refused_saves_send_nothing)
{
    ASSERT_EQ(a.query(motion, 1000), 0);
    const char *refused[] = {
        "null",
        "[{",
        R"({"Sensitivity":1})",        // an object where the list is expected
        R"([{"Sensitivity":"5"}])",    // a string for a number
        R"([{"RegionSetting":7}])",    // a number where an array is expected
        R"([5])",                      // an element that is not an object
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(a.save(motion, text), -1);
    }
    EXPECT_TRUE(a.store.sets(motion).empty());
    // The held records were not touched: a save now sends them as queried.
    ASSERT_EQ(a.save(motion, "[]"), 0);
    EXPECT_EQ(a.last_set(motion), a.store.records(motion));
}

TEST_F(AlarmMotionPeer, longer_lists_than_the_held_records_edit_only_those)
{
    ASSERT_EQ(a.query(motion, 1000), 0);
    ASSERT_EQ(a.save(motion, R"([{"Sensitivity":1},{"Sensitivity":2},{"Sensitivity":3}])"), 0);
    const Records sent = a.last_set(motion);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][8], 1);
    EXPECT_EQ(sent[1][8], 2);
}

TEST_F(AlarmMotionPeer, device_faults_become_codes)
{
    struct Row {
        const char *name;
        devsim::ParamStore::Fault fault;
        int type;
        int code;
    };
    const Row rows[] = {
        {"busy: no right", devsim::ParamStore::Fault::Busy, 1000, -18},
        {"busy on defaults: what came", devsim::ParamStore::Fault::Busy, 1200, 0},
        {"malformed reply", devsim::ParamStore::Fault::Malformed, 1000, -1},
        {"silent device", devsim::ParamStore::Fault::Silence, 1000, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        a.store.set_fault(motion, row.fault);
        std::string text;
        EXPECT_EQ(a.query(motion, row.type, &text), row.code);
        if (row.code == 0) {
            EXPECT_EQ(text, "[]\n");
        }
    }
    a.store.set_fault(motion, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.save(motion, "[]"), -18);
    a.store.set_fault(motion, devsim::ParamStore::Fault::Silence);
    EXPECT_EQ(a.save(motion, "[]"), -1);
}

TEST_F(AlarmMotionPeer, short_records_are_padded_and_saved_at_full_size)
{
    a.store.set_fault(motion, devsim::ParamStore::Fault::Short);
    const Json::Value v = a.query_json(motion, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["Sensitivity"].asInt(), 3);
    EXPECT_EQ(v[0]["Snapshot"].asInt(), 0); // beyond the 220 bytes delivered
    a.store.set_fault(motion, devsim::ParamStore::Fault::None);
    ASSERT_EQ(a.save(motion, "[{}]"), 0);
    const Records sent = a.last_set(motion);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), motion_size);
    EXPECT_EQ(u32_at(sent[0], 0), motion_size);
}

// A device of 48 channels whose records carry their channel word: 1 << c
// below 32, 0xFFFF in the high half and c above.
Records channel_records(uint8_t sensitivity_of_40)
{
    Records out;
    for (uint32_t c = 0; c < 48; ++c) {
        devsim::ParamStore::Record r = devsim::sized_record(motion_size, 0);
        const uint32_t word = c < 32 ? 1u << c : 0xFFFF0000u | c;
        for (int k = 0; k < 4; ++k)
            r[4 + std::size_t(k)] = uint8_t(word >> (8 * k));
        r[8] = c == 40 ? sensitivity_of_40 : uint8_t(c);
        out.push_back(std::move(r));
    }
    return out;
}

TEST(AlarmMotionChannel, one_channel_refresh_replaces_only_the_record_its_word_names)
{
    for (bool surplus : {false, true}) {
        SCOPED_TRACE(surplus ? "device sends every record" : "device sends the one asked");
        ParamDevice a;
        a.store.set_records(motion, channel_records(40));
        ASSERT_NE(a.login(), nullptr);
        ASSERT_EQ(a.query(motion, 1000), 0);
        a.store.set_records(motion, channel_records(99));
        if (surplus)
            a.store.set_fault(motion, devsim::ParamStore::Fault::Surplus);
        const Json::Value one = a.query_json(motion, 40);
        EXPECT_TRUE(one.isObject());
        EXPECT_EQ(one["ch"].asInt(), 40);
        EXPECT_EQ(one["Sensitivity"].asInt(), 99);
        a.store.set_fault(motion, devsim::ParamStore::Fault::None);
        ASSERT_EQ(a.save(motion, "[]"), 0);
        const Records sent = a.last_set(motion);
        ASSERT_EQ(sent.size(), 48u);
        for (std::size_t c = 0; c < 48; ++c)
            EXPECT_EQ(sent[c][8], c == 40 ? 99 : c) << "record " << c;
    }
}

TEST(AlarmMotionChannel, one_channel_answer_replaces_every_held_record_its_mask_names)
{
    struct Row {
        const char *name;
        uint32_t word;                 // the channel word of the answer for channel 3
        std::vector<std::size_t> replaced;
    } const rows[] = {
        {"its_own_bit", 1u << 3, {3}},
        {"two_bits", (1u << 3) | (1u << 5), {3, 5}},
        {"another_channel_only", 1u << 7, {7}},
        {"no_bit", 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ParamDevice a;
        a.store.set_records(motion, channel_records(40));
        ASSERT_NE(a.login(), nullptr);
        ASSERT_EQ(a.query(motion, 1000), 0);
        Records answer = channel_records(40);
        for (int k = 0; k < 4; ++k)
            answer[3][4 + std::size_t(k)] = uint8_t(row.word >> (8 * k));
        answer[3][8] = 77;
        a.store.set_records(motion, answer);
        a.query_json(motion, 3);
        ASSERT_EQ(a.save(motion, "[]"), 0);
        const Records sent = a.last_set(motion);
        ASSERT_EQ(sent.size(), 48u);
        for (std::size_t c = 0; c < 48; ++c) {
            const bool replaced = std::find(row.replaced.begin(), row.replaced.end(), c) != row.replaced.end();
            // Record 35 shares bit 3 of the word but is never named by it.
            EXPECT_EQ(sent[c][8], replaced ? 77 : (c == 40 ? 40 : c)) << "record " << c;
        }
    }
}

TEST(AlarmMotionChannel, a_channel_never_delivered_answers_err)
{
    ParamDevice a;
    a.store.set_records(motion, channel_records(40));
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query(motion, 3), -1); // nothing queried yet
    ASSERT_EQ(a.query(motion, 1000), 0);
    EXPECT_EQ(a.query(motion, 48), -1);
    EXPECT_EQ(a.query(motion, 400), -1); // the unnamed query slot
    EXPECT_EQ(a.save(motion, "{}", 800), 0); // the default password slot: 1, nothing sent
    EXPECT_TRUE(a.store.sets(motion).empty());
}

// ---------------------------------------------------------------------------
// Two devices on one page.

TEST(ParamTwoDevices, each_device_saves_its_own_records)
{
    ParamDevice a(with_alarm_outputs(2));
    ParamDevice b(with_alarm_outputs(0));
    ASSERT_TRUE(a.load("alarm_motion_a.json"));
    ASSERT_TRUE(b.load("alarm_motion_b.json"));
    ASSERT_TRUE(a.load("rec_plan_a.json"));
    ASSERT_TRUE(b.load("rec_plan_b.json"));
    ASSERT_NE(a.login(), nullptr);
    ASSERT_NE(b.login(), nullptr);

    // A device that never queried the page meets a fresh page.
    ASSERT_EQ(b.save(motion, "[{\"Sensitivity\":1}]"), 0);
    EXPECT_TRUE(b.last_set(motion).empty());
    ASSERT_TRUE(b.load("alarm_motion_b.json")); // that empty set replaced B's records

    for (uint32_t message : {motion, plan}) {
        SCOPED_TRACE(message);
        ASSERT_EQ(a.query(message, 1000), 0);
        ASSERT_EQ(b.query(message, 1000), 0);
        const std::size_t b_sets = b.store.sets(message).size();
        ASSERT_EQ(a.save(message, "[]"), 0);
        EXPECT_EQ(a.last_set(message), a.store.records(message)); // A's own records, as queried
        EXPECT_EQ(b.store.sets(message).size(), b_sets);
    }
    // B has no alarm outputs: no record of B carries the key.
    const Json::Value bv = b.query_json(motion, 1000);
    ASSERT_EQ(bv.size(), 1u);
    EXPECT_FALSE(bv[0].isMember("AlarmOutManager"));
    EXPECT_EQ(bv[0]["Sensitivity"].asInt(), 7);

    // A logout drops what the pages kept of the device.
    ASSERT_EQ(kv_device_logout(a.handle), 0);
    a.dev.status().clear();
    ASSERT_EQ(a.dev.login(), a.handle);
    ASSERT_EQ(a.save(motion, "[]"), 0);
    EXPECT_TRUE(a.last_set(motion).empty());
}

// ---------------------------------------------------------------------------
// Record schedule page.

class RecPlanPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(a.load("rec_plan_a.json"));
        ASSERT_NE(a.login(), nullptr);
    }
    ParamDevice a;
};

TEST_F(RecPlanPeer, renders_the_slot_grid_and_smart_arrays_of_smart_records_only)
{
    const Json::Value v = a.query_json(plan, 1000);
    ASSERT_EQ(v.size(), 2u);
    const Json::Value &r0 = v[0];
    EXPECT_EQ(r0["SmartScheduleEnable"].asInt(), 1);
    EXPECT_EQ(r0["onlySDexit"].asInt(), 1);
    ASSERT_EQ(r0["SmartNormalResolution"].size(), 7u);
    EXPECT_EQ(r0["SmartNormalResolution"][0]["item"].asInt(), 5);
    EXPECT_EQ(r0["SmartNormalHour"][2]["item"].asInt(), -1);
    EXPECT_EQ(r0["SubNormalHour"][6]["item"].asInt(), 123);
    ASSERT_EQ(r0["Normal"].size(), 7u);
    EXPECT_EQ(r0["Normal"][0]["NormalLo"].asUInt(), 1u);
    EXPECT_EQ(r0["Motion"][0]["MotionLo"].asUInt(), 1u);
    EXPECT_EQ(r0["Pir"][0]["PirLo"].asUInt(), 1u);
    EXPECT_EQ(r0["Alarm"][1]["AlarmHi"].asUInt(), 32768u); // slot 47 of day 1
    EXPECT_EQ(r0["Intelligent"][0]["IntelligentHi"].asUInt(), 2u); // slot 33 of day 0
    EXPECT_EQ(r0["Intelligent"][0]["IntelligentLo"].asUInt(), 0u);
    const Json::Value &r1 = v[1];
    EXPECT_FALSE(r1.isMember("SmartNormalResolution"));
    EXPECT_FALSE(r1.isMember("SmartAlarmHour"));
    EXPECT_TRUE(r1.isMember("SubMotionHour"));
    EXPECT_EQ(r1["Normal"][0]["NormalLo"].asUInt(), 2u);
}

TEST_F(RecPlanPeer, saves_edit_the_slot_bits_and_keep_what_the_page_does_not_own)
{
    // Slot bytes of day 0 begin at 348; row 7 at 684; smart arrays at 140.
    const SavedBytes rows[] = {
        {"Lo all bits: slots 0..31 on, 32..47 off",
         R"([{"ScheduleMode":1,"Normal":[{"NormalLo":4294967295,"NormalHi":0}],"Motion":[{"MotionLo":1}],
             "Pir":[{"PirLo":1}]}])",
         0, 348 + 31, {0x01, 0x00}},
        {"Hi 65535: slots 32..47 on", R"([{},{"Normal":[{"NormalLo":0,"NormalHi":65535}]}])", 1, 348 + 47, {0x01}},
        {"Hi 65536: bits above slot 47 ignored", R"([{},{"Normal":[{"NormalLo":0,"NormalHi":65536}]}])", 1,
         348 + 32, {0x00}},
        {"Hi 3.9 counts as 3", R"([{},{"Normal":[{"NormalHi":3.9}]}])", 1, 348 + 32, {0x01, 0x01, 0x00}},
        {"no Motion: the Motion bit cleared, bit 3 kept", R"([{"Normal":[{"NormalLo":1}],"Pir":[{"PirLo":1}]}])", 0,
         348, {0x89}},
        {"row 7 never written", R"([{}])", 0, 684, {0xFF}},
        {"smart record in smart mode: arrays read back",
         R"([{"ScheduleMode":1,"SmartNormalResolution":[{"item":9}],"SmartScheduleEnable":0}])", 0, 136,
         {1, 1, 1, 1, 9}},
        {"smart record, other mode: arrays kept", R"([{"ScheduleMode":0,"SmartNormalResolution":[{"item":9}]}])", 0,
         136, {1, 0, 1, 1, 5}},
        // Record 0 made the device a smart one: its other records are saved
        // as smart ones too, whatever their own mark or element says.
        {"plain record of a smart device, smart mode: marked, arrays read back",
         R"([{},{"ScheduleMode":1,"SmartScheduleEnable":0,"SmartNormalResolution":[{"item":9}]}])", 1, 136,
         {1, 1, 0, 0, 9}},
        {"plain record of a smart device, other mode: marked, arrays kept",
         R"([{},{"ScheduleMode":0,"SmartNormalResolution":[{"item":9}]}])", 1, 136, {1, 0, 0, 0, 0}},
        {"Intelligent: only bit 0 of the slot words", R"([{"Intelligent":[{"IntelligentLo":0,"IntelligentHi":0}]}])",
         0, 732 + 4 * 33, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"size word", R"([{}])", 0, 0, {0xDC, 0x08, 0, 0}},
    };
    expect_saved_bytes(a, plan, plan_size, "rec_plan_a.json", rows);
}

TEST_F(RecPlanPeer, empty_list_sends_the_records_as_queried_and_null_sends_nothing)
{
    ASSERT_EQ(a.query(plan, 1000), 0);
    EXPECT_EQ(a.save(plan, "null"), -1);
    EXPECT_TRUE(a.store.sets(plan).empty());
    ASSERT_EQ(a.save(plan, "[]"), 0);
    EXPECT_EQ(a.last_set(plan), a.store.records(plan));
    EXPECT_EQ(a.query(plan, 0), -1); // no one-channel query on this page
}

TEST(RecPlanTwoDevices, a_smart_record_of_one_device_never_marks_another_devices_records)
{
    ParamDevice a;
    ParamDevice b;
    ASSERT_TRUE(a.load("rec_plan_a.json"));
    ASSERT_TRUE(b.load("rec_plan_b.json"));
    ASSERT_NE(a.login(), nullptr);
    ASSERT_NE(b.login(), nullptr);
    ASSERT_EQ(a.query(plan, 1000), 0); // A has a smart record
    ASSERT_EQ(b.query(plan, 1000), 0);
    ASSERT_EQ(b.save(plan, R"([{"ScheduleMode":1,"SmartScheduleEnable":1,"SmartNormalResolution":[{"item":9}]}])"),
              0);
    const Records sent = b.last_set(plan);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][136], 0);
    EXPECT_EQ(sent[0][137], 1);
    EXPECT_EQ(sent[0][140], 6); // B's own value, not read back
    EXPECT_EQ(sent[0][348], 0); // Motion cleared (absent), Normal absent
}

// ---------------------------------------------------------------------------
// The single-structure and head+list drivers, for the pages to come.

constexpr uint32_t single_message = 601;
constexpr uint32_t head_list_message = 602;

const kvparam::field single_rows[] = {
    kvparam::scalar("Enable", 4, kvparam::kind::u8),
    kvparam::text("Name", 8, 8),
    kvparam::scalar("Addr", 16, kvparam::kind::ipv4),
    kvparam::scalar("Id", 20, kvparam::kind::u64),
    kvparam::scalar("Port", 28, kvparam::kind::u16, kvparam::save::when_present),
};

class SinglePage : public kvparam::param_page {
public:
    SinglePage() : param_page(make()) {}
    static kvparam::page_spec make()
    {
        kvparam::page_spec s;
        s.message = single_message;
        s.shape = kvparam::form::single;
        s.head_size = 32;
        s.head_fields = single_rows;
        s.head_field_count = sizeof single_rows / sizeof single_rows[0];
        s.defaults = false;
        return s;
    }
};

const kvparam::field head_rows[] = {kvparam::scalar("Count", 4, kvparam::kind::u8)};
const kvparam::field item_rows[] = {kvparam::scalar("v", 4, kvparam::kind::u8)};

class HeadListPage : public kvparam::param_page {
public:
    HeadListPage() : param_page(make()) {}
    static kvparam::page_spec make()
    {
        kvparam::page_spec s;
        s.message = head_list_message;
        s.shape = kvparam::form::head_list;
        s.head_size = 16;
        s.head_fields = head_rows;
        s.head_field_count = 1;
        s.record_size = 8;
        s.fields = item_rows;
        s.field_count = 1;
        s.cond = kvparam::condition::none;
        s.index = kvparam::index_key::none;
        return s;
    }
};

TEST(ParamDrivers, single_structure_and_head_with_list)
{
    param_router router({{int(single_message), "SinglePage", [] { return std::make_unique<SinglePage>(); }},
                         {int(head_list_message), "HeadListPage", [] { return std::make_unique<HeadListPage>(); }}});
    ParamDevice a;
    devsim::ParamStore::Record single;
    ASSERT_TRUE(devsim::ParamStore::typed_record(
        R"([{"at":4,"u8":1},{"at":8,"text":"ABCDEFGH"},{"at":16,"hex":"c0a80114"},{"at":20,"u32":5},
            {"at":24,"u32":6},{"at":28,"u16":8080}])",
        32, single));
    a.store.set_head(single_message, single);
    devsim::ParamStore::Record head;
    ASSERT_TRUE(devsim::ParamStore::typed_record(R"([{"at":4,"u8":2}])", 16, head));
    a.store.set_head(head_list_message, head);
    devsim::ParamStore::Record r0;
    devsim::ParamStore::Record r1;
    ASSERT_TRUE(devsim::ParamStore::typed_record(R"([{"at":4,"u8":1}])", 8, r0));
    ASSERT_TRUE(devsim::ParamStore::typed_record(R"([{"at":4,"u8":2}])", 8, r1));
    a.store.set_records(head_list_message, {r0, r1});
    ASSERT_NE(a.login(), nullptr);
    CKvDevice *device = CKvDevice::get_device(a.handle);
    std::vector<char> buffer(4096);
    auto query = [&](uint32_t message, int type) {
        const int r = router.query(device, request(message, type).c_str(), buffer.data(), int(buffer.size()));
        return r == 0 ? std::string(buffer.data()) : std::to_string(r);
    };

    EXPECT_EQ(query(single_message, 1000),
              "{\"Addr\":\"192.168.1.20\",\"Enable\":1,\"IdHi\":6,\"IdLo\":5,\"Name\":\"ABCDEFGH\",\"Port\":8080}\n");
    EXPECT_EQ(query(single_message, 1200), "-1"); // this page asks no default values
    ASSERT_EQ(router.set(device, request(single_message, 2000).c_str(),
                         R"({"Enable":0,"Name":"xy","Addr":"10.0.0.1","IdLo":7,"IdHi":8})"),
              0);
    const devsim::ParamStore::Record stored = a.store.head(single_message);
    ASSERT_EQ(stored.size(), 32u);
    EXPECT_EQ(u32_at(stored, 0), 32u);
    EXPECT_EQ(stored[4], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&stored[8]), 8), std::string("xy\0\0\0\0\0\0", 8));
    EXPECT_EQ(stored[16], 10);
    EXPECT_EQ(u32_at(stored, 20), 7u);
    EXPECT_EQ(u32_at(stored, 24), 8u);
    EXPECT_EQ(stored[28] | stored[29] << 8, 8080); // when present only
    EXPECT_EQ(router.set(device, request(single_message, 2000).c_str(), "[1]"), -1);

    EXPECT_EQ(query(head_list_message, 1000), "{\"Count\":2,\"list\":[{\"v\":1},{\"v\":2}]}\n");
    ASSERT_EQ(router.set(device, request(head_list_message, 2000).c_str(), R"({"Count":3,"list":[{"v":9}]})"), 0);
    EXPECT_EQ(a.store.head(head_list_message)[4], 3);
    const Records sent = a.last_set(head_list_message);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][4], 9);
    EXPECT_EQ(sent[1][4], 2);
}

// A recorder that never answers a disk query holds that query's thread; a
// second recorder logging out meanwhile (as a re-login does) returns at once
// instead of waiting for the first one's network.
TEST(ParamRouterPeer, a_logout_never_waits_for_another_devices_silent_query)
{
    ParamDevice slow;
    ParamDevice other;
    ASSERT_TRUE(slow.load("hdd.json"));
    ASSERT_TRUE(other.load("hdd.json"));
    slow.store.set_fault(503, devsim::ParamStore::Fault::Silence);
    ASSERT_NE(slow.login(), nullptr);
    ASSERT_NE(other.login(), nullptr);
    EXPECT_EQ(other.query(503, 1000), 0); // the other recorder has used the page too
    std::future<int> waiting = std::async(std::launch::async, [&] { return slow.query(503, 1000); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return slow.store.queries(503) >= 1; }, 30000));
    const auto begin = std::chrono::steady_clock::now();
    std::future<int> logout = std::async(std::launch::async, [&] { return kv_device_logout(other.handle); });
    ASSERT_EQ(logout.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(1000 * 60))), std::future_status::ready);
    EXPECT_EQ(logout.get(), 0);
    other.handle = nullptr;
    // Much less than the silent query's own time-out, which it still waits for.
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_NE(waiting.get(), 0); // the silent query fails in the end, and nothing else
}

} // namespace
