// Alarm parameter pages end to end (abnormity, block, alarm inputs, PIR,
// alarm week, PTZ linkage): kv_query_param / kv_set_param against simulated
// devices whose stores are filled from fixtures typed from the records'
// offsets.
#include "CKvDevice.h"
#include "ParamStore.h"
#include "param_fields.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

// Drives the alarm pages through query and save on a simulated device and checks both ends: the
// JSON handed to the client and the bytes the device gets. The usual path is to fill the device's
// store from a fixture, log in, query, then save JSON text. A query with 1000 reads the current
// values, 1200 the defaults, and a small number such as 1 gives one channel's object. Saves lay
// the JSON over the records read before, so a test that expects untouched bytes to survive queries
// first and then inspects the records the store last received.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

// Page numbers as the client passes them to query and save. The store files its records under the
// same numbers, with one twist: a request for alarm_io can reach the device as alarm_io_camera,
// depending on the device type.
constexpr uint32_t abnormity = 517;
constexpr uint32_t alarm_io = 518;
constexpr uint32_t alarm_io_camera = 531;
constexpr uint32_t block = 582;
constexpr uint32_t new_io = 808;
constexpr uint32_t pir = 723;
constexpr uint32_t alarm_plan = 716;
constexpr uint32_t ptz = 814;

// Sets just the two facts these pages depend on: the output count bounds the AlarmOutManager
// bytes, and the type picks the number used for alarm inputs. Everything else keeps the defaults
// of DeviceFacts.
kvwraptest::DeviceFacts facts(int outputs, int type = 0)
{
    kvwraptest::DeviceFacts f;
    f.alarm_outputs = outputs;
    f.device_type = type;
    return f;
}

// ---------------------------------------------------------------------------
// Abnormity alarms: six objects, objects 0 and 2 swapped with the device's
// items 2 and 0, the manager bytes bounded by their 16-byte field.

TEST(AlarmAbnormityPeer, always_six_objects_with_the_first_and_third_swapped)
{
    struct Row {
        int outputs;
        int manager_entries; // -1: no key
    };
    // With no output or a single one the key is left out altogether; 4 outputs give 4 entries, and
    // 17 are cut to the 16 the field can hold.
    const Row rows[] = {{0, -1}, {1, -1}, {4, 4}, {17, 16}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.outputs);
        ParamDevice a(facts(row.outputs));
        ASSERT_TRUE(a.load("alarm_abnormity.json"));
        ASSERT_NE(a.login(), nullptr);
        const Json::Value v = a.query_json(abnormity, 1000);
        ASSERT_EQ(v.size(), 6u); // the device sent three
        // The fixture's items carry 10, 11 and 12 in device order, so the swap makes the list read
        // 12, 11, 10.
        EXPECT_EQ(v[0]["Enable"].asInt(), 12);
        EXPECT_EQ(v[1]["Enable"].asInt(), 11);
        EXPECT_EQ(v[2]["Enable"].asInt(), 10);
        EXPECT_EQ(v[0]["ch"].asInt(), 0);
        EXPECT_EQ(v[2]["AlarmOutManagerEx"][0][0].asInt(), 7);
        // Objects 3 to 5 have no item behind them and read as zero, the size included. A save
        // still sends such items with a proper size word, as the save test below shows.
        for (int i = 3; i < 6; ++i) {
            EXPECT_EQ(v[i]["Enable"].asInt(), 0);
            EXPECT_EQ(v[i]["StructSize"].asUInt(), 0u);
        }
        if (row.manager_entries < 0) {
            EXPECT_FALSE(v[0].isMember("AlarmOutManager"));
        } else {
            ASSERT_EQ(int(v[0]["AlarmOutManager"].size()), row.manager_entries);
            EXPECT_EQ(v[0]["AlarmOutManager"][3]["item"].asInt(), 8);
        }
    }
}

// The abnormities are asked for as one block: neither the current nor the
// default query carries a channel selection, and no more than the page's six
// items are kept, however many the device sends.
TEST(AlarmAbnormityPeer, asks_for_the_block_without_a_channel_selection_and_keeps_six_items)
{
    ParamDevice a(facts(4));
    // Byte 8 is the Enable byte, so the values 20 to 27 identify each item after the swap and the
    // cut. Byte 0 is the low byte of the size word, 128.
    std::vector<devsim::ParamStore::Record> eight;
    for (int i = 0; i < 8; ++i) {
        devsim::ParamStore::Record r(128, 0);
        r[0] = 128;
        r[8] = uint8_t(20 + i);
        eight.push_back(r);
    }
    devsim::ParamStore::Record fallback(128, 0);
    fallback[0] = 128;
    fallback[8] = 9;
    a.store.set_records(abnormity, eight, {fallback});
    ASSERT_NE(a.login(), nullptr);

    const Json::Value now = a.query_json(abnormity, 1000);
    ASSERT_EQ(now.size(), 6u);
    const int shown[] = {22, 21, 20, 23, 24, 25}; // objects 0 and 2 swapped; items 7 and 8 dropped
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(now[i]["Enable"].asInt(), shown[i]) << i;

    const Json::Value defaults = a.query_json(abnormity, 1200);
    ASSERT_EQ(defaults.size(), 6u);
    // Only one default item exists. Device item 0 appears as object 2, hence the 9 there, while
    // object 0 stands for item 2, which was not sent and reads 0.
    EXPECT_EQ(defaults[2]["Enable"].asInt(), 9);
    EXPECT_EQ(defaults[0]["Enable"].asInt(), 0);

    // Collects the requests for this page in the order the device got them. 211 asks for the
    // current values and 217 for the defaults, and an empty payload is what shows that no channel
    // selection was sent.
    std::vector<uint16_t> mains;
    for (const devsim::Received &m : a.dev.sim().received()) {
        if (m.head.sub != abnormity || (m.head.main != 211 && m.head.main != 217))
            continue;
        mains.push_back(m.head.main);
        EXPECT_TRUE(m.payload.empty()) << "main " << m.head.main << " carried " << m.payload.size() << " bytes";
    }
    // Comparing the whole list also proves that each query sent exactly one request; a retry or an
    // extra request per channel would make it longer.
    EXPECT_EQ(mains, (std::vector<uint16_t>{211, 217}));
}

TEST(AlarmAbnormityPeer, saves_edit_the_remapped_item_and_send_all_six)
{
    ParamDevice a(facts(17));
    ASSERT_TRUE(a.load("alarm_abnormity.json"));
    ASSERT_NE(a.login(), nullptr);
    a.store.set_fault(abnormity, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(abnormity, 1000), 0); // 2 counts as done on this page
    a.store.set_fault(abnormity, devsim::ParamStore::Fault::None);
    // A clean query has to follow the busy one, because the save below is expected to send items 0
    // and 1 with the values the device holds.
    ASSERT_EQ(a.query(abnormity, 1000), 0);
    Json::Value manager(Json::arrayValue);
    // Twenty entries for a 16-byte field at offsets 16 to 31. Entry 16 lands in byte 31; if entry
    // 17 were written too, it would compete for byte 32, which belongs to AlarmOutManagerEx and
    // must hold 99.
    for (int k = 0; k < 20; ++k)
        manager.append(Json::Value(Json::objectValue))["item"] = k + 1;
    Json::Value element(Json::objectValue);
    element["Enable"] = 1;
    element["AlarmOutManager"] = manager;
    element["AlarmOutManagerEx"][0][0] = 99;
    Json::Value list(Json::arrayValue);
    // Only object 0 is given. The other five items must still go out, since the block is saved as
    // a whole.
    list.append(element);
    ASSERT_EQ(a.save(abnormity, kvparam::write(list)), 0);
    const Records sent = a.last_set(abnormity);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2][8], 1);        // object 0 is the device's item 2
    EXPECT_EQ(u32_at(sent[2], 0), 128u);
    EXPECT_EQ(sent[2][31], 16);      // sixteen manager bytes, no more
    EXPECT_EQ(sent[2][32], 99);      // the next field is its own
    EXPECT_EQ(sent[0][8], 10);       // other items as queried
    EXPECT_EQ(sent[1][8], 11);
    std::vector<uint8_t> empty(128, 0);
    empty[0] = 128; // an item the device never sent goes out zeroed, with its size
    EXPECT_EQ(sent[5], empty);

    // A second save without a query edits the same item again.
    ASSERT_EQ(a.save(abnormity, R"([{"Enable":2},{},{},{},{},{},{"Enable":7}])"), 0);
    const Records again = a.last_set(abnormity);
    // The text had seven elements; the seventh, with Enable 7, has no item and is dropped.
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[2][8], 2);
    // Object 2 was given as an empty object and maps to device item 0. A missing Enable is written
    // as 0, so the 10 queried earlier is gone: an empty element is not the same as one left out.
    EXPECT_EQ(again[0][8], 0);
}

TEST(AlarmBlockPeer, neither_queries_nor_saves)
{
    ParamDevice a;
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query(block, 1000), -1);
    EXPECT_EQ(a.query(block, 1200), -1);
    EXPECT_EQ(a.save(block, "[]"), -1);
    // The refusal happens before anything is sent. The store counts no query and no save, so the
    // -1 is not an answer from the device.
    EXPECT_TRUE(a.store.sets(block).empty());
    EXPECT_EQ(a.store.queries(block), 0);
}

// ---------------------------------------------------------------------------
// Alarm inputs.

TEST(AlarmIOPeer, cameras_use_531_for_query_and_save)
{
    // Type 4 is the case that switches to 531; 3 and 0 stand for the types that stay on 518.
    for (int type : {4, 3, 0}) {
        SCOPED_TRACE(type);
        ParamDevice a(facts(2, type));
        ASSERT_TRUE(a.load("alarm_io.json"));
        // The records are made available under both numbers, so a request with the wrong one would
        // still be answered. The counters below, not the JSON, are what tell the two apart.
        a.mirror(alarm_io, alarm_io_camera);
        ASSERT_NE(a.login(), nullptr);
        const uint32_t used = type == 4 ? alarm_io_camera : alarm_io;
        const uint32_t other = type == 4 ? alarm_io : alarm_io_camera;
        // The client names alarm_io for every device type; the change of number happens beneath
        // this call, and the save must make the same choice as the query.
        const Json::Value v = a.query_json(alarm_io, 1000);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0]["IoAlarmSet"].asInt(), 3);
        ASSERT_EQ(a.save(alarm_io, "[{}]"), 0);
        EXPECT_EQ(a.store.queries(used), 1);
        EXPECT_EQ(a.store.queries(other), 0);
        // One element was saved, yet both records go out.
        EXPECT_EQ(a.last_set(used).size(), 2u);
        EXPECT_TRUE(a.store.sets(other).empty());
    }
}

TEST(AlarmIOPeer, manager_bytes_by_the_output_count)
{
    struct Row {
        const char *name;
        int outputs;
        int shown;  // -1: no key
        const char *saved;
        // The bytes expected from offset 20 on, the start of the manager field. The comparison is
        // as long as this list, so a last byte beyond the written ones checks where writing
        // stopped.
        std::vector<uint8_t> bytes_20;
    };
    // The fixture holds 9, 8 at offset 20. One output with the key missing writes a single 0 and
    // leaves the 8. Two outputs take 1, 2 and ignore the 3. With seventeen, sixteen values fill
    // bytes 20 to 35 and byte 36 is Record's 5, not the value 17. With none, the given array
    // changes nothing.
    const Row rows[] = {
        {"one output: not shown, its byte written", 1, -1, R"([{}])", {0, 8}},
        {"two outputs", 2, 2, R"([{"AlarmOutManager":[1,2,3]}])", {1, 2, 0}},
        {"seventeen: the sixteen bytes of the field", 17, 16,
         R"([{"AlarmOutManager":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18],"Record":5}])",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 5}},
        {"none: the bytes stay", 0, -1, R"([{"AlarmOutManager":[1,2]}])", {9, 8}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ParamDevice a(facts(row.outputs));
        ASSERT_TRUE(a.load("alarm_io.json"));
        ASSERT_NE(a.login(), nullptr);
        const Json::Value v = a.query_json(alarm_io, 1000);
        if (row.shown < 0) {
            EXPECT_FALSE(v[0].isMember("AlarmOutManager"));
        } else {
            EXPECT_EQ(int(v[0]["AlarmOutManager"].size()), row.shown);
        }
        ASSERT_EQ(a.save(alarm_io, row.saved), 0);
        EXPECT_EQ(bytes(a.last_set(alarm_io)[0], 20, row.bytes_20.size()), row.bytes_20);
    }
}

TEST(AlarmIOPeer, saves_keep_unsigned_words_and_conditional_bytes)
{
    ParamDevice a(facts(2));
    ASSERT_TRUE(a.load("alarm_io.json"));
    ASSERT_NE(a.login(), nullptr);
    // Each row is a save's text, the record to look at, an offset in it and the bytes expected
    // there. Missing keys follow two rules that must not be merged: IoAlarmSet becomes 0, while
    // Snapshot and c2CloudNotify keep the device's byte, and a null c2CloudNotify counts as
    // missing.
    const SavedBytes rows[] = {
        {"RecordChannel_EX of all bits round-trips", R"([{"RecordChannel_EX":[4294967295]}])", 0, 40,
         {255, 255, 255, 255, 0, 0, 0, 0}},
        {"missing Snapshot and c2CloudNotify keep their bytes", R"([{}])", 0, 78, {1}},
        {"c2CloudNotify kept", R"([{"c2CloudNotify":null}])", 0, 39, {1}},
        {"c2CloudNotify written when present", R"([{"c2CloudNotify":0}])", 0, 39, {0}},
        {"missing IoAlarmSet writes 0", R"([{}])", 0, 8, {0}},
        {"unused bytes as delivered", R"([{}])", 0, 100, {165}},
        {"size word", R"([{}])", 0, 0, {136, 0, 0, 0}},
    };
    expect_saved_bytes(a, alarm_io, 136, "alarm_io.json", rows);
}

TEST(AlarmNewIOPeer, three_inputs_per_item_in_input_order)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("alarm_new_io.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(new_io, 1000);
    ASSERT_EQ(v.size(), 6u);
    // Two items with three inputs each are listed input by input: element i is input i / 2 of item
    // i % 2. Element 3 is therefore input 1 of item 1, with value 21.
    const int order[] = {10, 20, 11, 21, 12, 22};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i]["IoAlarmSet"].asInt(), order[i]) << i;
        EXPECT_FALSE(v[i].isMember("ch"));
    }
    EXPECT_EQ(v[0]["AlarmLinkPtzEnable"][0].asInt(), 1);
    EXPECT_EQ(v[2]["LinkagePtzMode"].size(), 256u);
    EXPECT_EQ(v[2]["LinkagePtzMode"][0].asInt(), 5); // input 1 of item 0
    EXPECT_EQ(v[3]["LinkagePtzMode"][0].asInt(), 0);

    // The save uses the same mapping as the query. The inputs of an item lie 152 bytes apart, so
    // IoAlarmSet sits at 8, 160 and 312. The elements stop at index 2, which leaves inputs such as
    // element 5 (item 1, byte 312) as they were.
    ASSERT_EQ(a.save(new_io, R"([{"IoAlarmSet":1},{},{"IoAlarmSet":7,"LinkagePtzMode":[300]}])"), 0);
    const Records sent = a.last_set(new_io);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][8], 1);
    EXPECT_EQ(sent[1][8], 0);     // element 1: input 0 of item 1, missing key writes 0
    EXPECT_EQ(sent[0][160], 7);   // element 2: input 1 of item 0
    EXPECT_EQ(sent[0][3120], 44); // 300 keeps its low 8 bits
    EXPECT_EQ(sent[1][312], 22);  // elements not given leave their inputs
    EXPECT_EQ(u32_at(sent[0], 0), 3632u);
}

// ---------------------------------------------------------------------------
// PIR alarm, alarm week, PTZ linkage.

TEST(AlarmPIRPeer, motion_bytes_plus_its_own)
{
    ParamDevice a(facts(2));
    ASSERT_TRUE(a.load("alarm_pir.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(pir, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["Sensitivity"].asInt(), 3);
    EXPECT_EQ(v[0]["PIRFlag"].asInt(), 1);
    // JSON keys are case-sensitive, so the other spelling has to be ruled out separately.
    EXPECT_FALSE(v[0].isMember("Pirflag"));
    EXPECT_FALSE(v[0].isMember("SensitivityExNight"));
    EXPECT_FALSE(v[0].isMember("HumanDetect"));
    ASSERT_EQ(v[0]["DetectArea"].size(), 8u);
    EXPECT_EQ(v[0]["DetectArea"][0]["x"].asInt(), 1000);
    EXPECT_EQ(v[0]["DetectArea"][1]["x"].asInt(), 3);
    // Asking for one channel gives the bare object, not a list with one entry.
    const Json::Value one = a.query_json(pir, 1);
    EXPECT_EQ(one["ch"].asInt(), 1);
    EXPECT_EQ(one["Sensitivity"].asInt(), 4);

    // A point takes four bytes, x then y, low byte first. 70000 is 0x11170 and keeps its low 16
    // bits, 0x1170, stored as 0x70, 0x11. The 3, 0 after it is the x of the next point, which was
    // not given and stays. The size word is 472, or 0x1D8.
    const SavedBytes rows[] = {
        {"missing Snapshot keeps it", R"([{}])", 0, 289, {1}},
        {"null Snapshot keeps it", R"([{"Snapshot":null}])", 0, 289, {1}},
        {"DetectArea: the points given", R"([{"DetectArea":[{"x":5,"y":70000}]}])", 0, 440, {5, 0, 0x70, 0x11, 3, 0}},
        {"DetectArea: a point's missing member writes 0", R"([{"DetectArea":[{"x":5}]}])", 0, 440, {5, 0, 0, 0, 3, 0}},
        {"PIRFlag not written", R"([{"PIRFlag":0}])", 0, 280, {1}},
        {"unused bytes as delivered", R"([{}])", 0, 290, {165}},
        {"size word", R"([{}])", 0, 0, {0xD8, 1, 0, 0}},
    };
    expect_saved_bytes(a, pir, 472, "alarm_pir.json", rows);
}

TEST(AlarmPlanPeer, eight_kinds_per_slot_byte)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("alarm_plan.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(alarm_plan, 1000);
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(v[0]["Alarm1"].size(), 7u);
    // A day has 48 slots: 32 bits in AlarmLo and 16 in AlarmHi. All ones in both means kind 1 is
    // set for the whole day.
    EXPECT_EQ(v[0]["Alarm1"][0]["AlarmLo"].asUInt(), 4294967295u);
    EXPECT_EQ(v[0]["Alarm1"][0]["AlarmHi"].asUInt(), 65535u);
    for (const char *k : {"Alarm2", "Alarm8"}) {
        EXPECT_EQ(v[0][k][0]["AlarmLo"].asUInt(), 0u);
        EXPECT_EQ(v[0][k][0]["AlarmHi"].asUInt(), 0u);
    }
    // A slot is one byte with a bit per kind, kind 1 lowest. 0x04 sets only Alarm3 and 0xFF sets
    // all, so Alarm3 has slots 0 and 1 (3) while Alarm8 has just slot 1 (2).
    EXPECT_EQ(v[1]["Alarm3"][0]["AlarmLo"].asUInt(), 3u); // slots 0 (0x04) and 1 (0xFF)
    EXPECT_EQ(v[1]["Alarm8"][0]["AlarmLo"].asUInt(), 2u);

    // The query's own text saves every slot byte back as it was.
    std::string text;
    ASSERT_EQ(a.query(alarm_plan, 1000, &text), 0);
    ASSERT_EQ(a.save(alarm_plan, text), 0);
    EXPECT_EQ(a.last_set(alarm_plan), a.store.records(alarm_plan));
    // Byte 8 + 47 is the last slot of day 0, and the 0 after it is the first of day 1. In the
    // second row only Alarm8 is given with slot 1, so slot 0 falls from 0x04 to 0 and slot 1 from
    // 0xFF to 0x80. Seven days of 48 slots end at 344, where the unused bytes begin.
    const SavedBytes rows[] = {
        {"all of day 0 for kind 1", text.c_str(), 0, 8 + 47, {1, 0}},
        {"without Alarm3 its bit is cleared", R"([{},{"Alarm8":[{"AlarmLo":2}]}])", 1, 8, {0, 0x80}},
        {"unused bytes as delivered", R"([{}])", 0, 344, {165}},
        {"size word", R"([{}])", 0, 0, {0x88, 1, 0, 0}},
    };
    expect_saved_bytes(a, alarm_plan, 392, "alarm_plan.json", rows);
}

TEST(AlarmPtzPeer, object_answer_and_records_only_saves)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("alarm_ptz.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(ptz, 1000);
    ASSERT_TRUE(v.isObject());
    ASSERT_EQ(v["AllChData"].size(), 1u);
    EXPECT_EQ(v["AllChData"][0]["ch"].asInt(), 0);
    EXPECT_EQ(v["AllChData"][0]["ChnSwitch"].asInt(), 1);
    EXPECT_EQ(v["AllChData"][0]["AlarmLinkagePtzChn"][0].asInt(), 2);
    ASSERT_EQ(v["NoChData"].size(), 256u);
    ASSERT_EQ(v["NoChData"][255].size(), 256u);
    EXPECT_EQ(v["NoChData"][1][2].asInt(), 9);
    EXPECT_EQ(v["NoChData"][255][255].asInt(), 255);

    // Unlike the alarm week, this page cannot save its own query text: a save takes the list of
    // channel records. The store is checked right away, before the valid save adds an entry.
    EXPECT_EQ(a.save(ptz, kvparam::write(v)), -1); // the whole object is not a save
    EXPECT_TRUE(a.store.sets(ptz).empty());
    ASSERT_EQ(a.save(ptz, R"([{"ChnSwitch":258,"AlarmLinkPtzEnable":[1]}])"), 0);
    const Records sent = a.last_set(ptz);
    ASSERT_EQ(sent.size(), 1u);
    // 258 keeps its low 8 bits, 258 - 256 = 2.
    EXPECT_EQ(sent[0][8], 2);
    EXPECT_EQ(sent[0][80], 1);
    EXPECT_EQ(sent[0][13], 4); // not the page's, kept
    EXPECT_EQ(a.last_head(ptz).size(), 4u); // the structure is never sent

    // Without channel records the answer keeps its shape: AllChData is an empty list and NoChData
    // is still filled in. Only the start of the text is compared, because the table of 256 by 256
    // values makes it long.
    a.store.set_records(ptz, {});
    std::string text;
    ASSERT_EQ(a.query(ptz, 1000, &text), 0);
    EXPECT_EQ(text.rfind("{\"AllChData\":[],\"NoChData\":[[", 0), 0u);
}

} // namespace
