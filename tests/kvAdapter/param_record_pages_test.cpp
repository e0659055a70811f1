// Intelligent schedule, analysis tuning, IP channel, sensor arming, record
// schedule, record configuration and state, and zero-channel pages end to
// end against simulated devices whose stores are filled from fixtures typed
// from the offsets.
#include "ParamStore.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

#include <cstring>

// Drives the adapter's query and save calls and checks both ends: the JSON text handed back and
// the bytes the simulated device received. A test loads a fixture into a device, logs in, queries
// a page and then saves JSON against what that query delivered, so the order load, login, query,
// save matters. Bytes that a page does not edit, such as reserved bytes and the eighth row of a
// week grid, are expected to go out as they came in. Most expectations are therefore pairs of an
// offset and its bytes, with multi-byte numbers stored low byte first.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

// These numbers select the page in query and save, and also the store entry a test inspects
// afterwards. The two need not match: saves of intelligent_plan and plan_ipc are looked up under
// schedule, and one kind of ipc_set save arrives under ipc_network.
constexpr uint32_t schedule = 520;
constexpr uint32_t intelligent_plan = 522;
constexpr uint32_t new_user = 826;
constexpr uint32_t ipc_set = 530;
constexpr uint32_t ipc_network = 848;
constexpr uint32_t sensors = 818;
constexpr uint32_t plan_ipc = 160825;
constexpr uint32_t plan_smart = 585;
constexpr uint32_t rec_config = 519;
constexpr uint32_t rec_info = 702;
constexpr uint32_t zero_channel = 601;
// Command numbers of requests the device received. Several pages answer a query of kind 1200 with
// current values, and the tests prove it by finding no request with defaults_asked.
constexpr uint16_t defaults_asked = 217;
constexpr uint16_t current_asked = 211;

// The ui value is compared as a character code in some rows: '0' is 48 and differs from the plain
// 0 passed for device types 3 and 4.
kvwraptest::DeviceFacts kind_of_device(int type, int ui)
{
    kvwraptest::DeviceFacts f;
    f.device_type = type;
    f.ui_type = ui;
    return f;
}

// ---------------------------------------------------------------------------
// Intelligent schedule (sent as the record schedule) and analysis tuning.

TEST(IntelligentPlanPeer, layout_by_type_and_ui_and_no_ai_bits_on_cameras)
{
    // One device kind, the masks its query must report for day 0, and the bytes expected from
    // offset `at` of the first saved record.
    struct Row {
        const char *name;
        int type;
        int ui;
        uint32_t intelligent_lo; // day 0
        uint32_t ai_lo;          // AI_FD, AI_PD and aiIntelligent of day 0
        const char *saved;
        std::size_t at;
        std::vector<uint8_t> sent;
    };
    // The grid exists twice in a record: one byte per slot from 348 and one 32-bit word per slot
    // from 732, both in rows of 48. In the slot bytes Intelligent is bit 3; in the words it is bit
    // 0, next to AI bits 1 to 3. Saving IntelligentLow 2 as slot bytes arms slot 1 only, so 0x09
    // in slot 0 becomes 0x01 and slot 1 gets 0x08. The last row reads slot 47 at 732 + 4 * 47 =
    // 920; the fifth byte starts the next day's row and must stay 0.
    const Row rows[] = {
        {"recorder 6, UiType 0: slot bytes", 6, '0', 1, 1, R"([{"Intelligent":[{"IntelligentLow":2}]}])", 348,
         {0x01, 0x08}},
        {"recorder 6, UiType 0: the word's bit 0 stays", 6, '0', 1, 1, R"([{}])", 736, {0x41}},
        {"recorder 6, UiType '2': slot words, AI bits absent cleared", 6, '2', 2, 1,
         R"([{"Intelligent":[{"IntelligentLow":1}]}])", 732, {0x01, 0, 0, 0, 0x40}},
        {"recorder 6, UiType '4': slot words", 6, '4', 2, 1, R"([{}])", 348, {0x09}},
        {"without AI_PD its bits clear", 3, 0, 2, 1,
         R"([{"AI_FD":[{"AI_FDLow":1}],"aiIntelligent":[{"aiIntelligentLow":1}]}])", 732, {0x0A}},
        {"camera: AI bits kept", 4, 0, 2, 0,
         R"([{"AI_FD":[{"AI_FDLow":4294967295,"AI_FDHi":65535}],"Intelligent":[{"IntelligentLow":2}]}])", 732,
         {0x0E, 0, 0, 0, 0x41}},
        {"all 48 slots armed, higher bits ignored", 3, 0, 2, 1,
         R"([{"Intelligent":[{"IntelligentLow":4294967295,"IntelligentHi":4294967295}]}])", 732 + 4 * 47,
         {0x01, 0, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new device per row keeps one row's save and held records out of the next.
        ParamDevice a(kind_of_device(row.type, row.ui));
        ASSERT_TRUE(a.load("intelligent_plan.json"));
        ASSERT_NE(a.login(), nullptr);
        const Json::Value v = a.query_json(intelligent_plan, 1000);
        ASSERT_EQ(v.size(), 2u);
        // Masks carry slot n in bit n, so 1 means slot 0 and 2 means slot 1. The same fixture
        // yields either value, depending on whether the device kind makes the page read slot bytes
        // or slot words.
        EXPECT_EQ(v[0]["Intelligent"][0]["IntelligentLow"].asUInt(), row.intelligent_lo);
        // A camera reports 0 here although its stored words do have AI bits: its save row still
        // expects 0x0E in slot 0, which is those three bits passed through.
        EXPECT_EQ(v[0]["AI_FD"][0]["AI_FDLow"].asUInt(), row.ai_lo);
        EXPECT_EQ(v[0]["AI_PD"][0]["AI_PDLow"].asUInt(), row.ai_lo);
        EXPECT_EQ(v[0]["aiIntelligent"][0]["aiIntelligentLow"].asUInt(), row.ai_lo);
        EXPECT_EQ(v[0]["AI_FD"].size(), 7u);
        ASSERT_EQ(a.save(intelligent_plan, row.saved), 0);
        // The page has no set of its own; its edit travels inside the whole schedule record, so
        // the other recording kinds must survive it.
        const Records sent = a.last_set(schedule);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(bytes(sent[0], row.at, row.sent.size()), row.sent);
        // Offset 684 is 348 + 7 * 48, the first byte of the eighth row, which the seven days of
        // the JSON never reach.
        EXPECT_EQ(sent[0][684], 255); // the rest of the schedule as queried
        EXPECT_EQ(u32_at(sent[0], 0), 2268u);
    }
}

TEST(IntelligentNewUserPeer, tuning_values_and_snapshot_frames)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("intelligent_new_user.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(new_user, 1000);
    EXPECT_EQ(v[0]["delaycount"].asUInt(), 7u);
    // A negative x shows that the 16-bit coordinate is read as signed.
    EXPECT_EQ(v[0]["Rect"]["x"].asInt(), -5);
    EXPECT_EQ(v[0]["HGIntSwitch"].asInt(), 1);
    EXPECT_EQ(v[0]["SnapShotFrame"], kvwraptest::parse("[11,12]"));
    // The two frame entries sit at 68 and 72, and SavePic follows at 76. With [1,2,3] a third
    // entry would land on SavePic, so the expected 2, 0, 0, 0, 9 shows that the list is cut at
    // two. A shorter list leaves the remaining entry alone, whereas a missing delaycount is
    // written as 0.
    const SavedBytes rows[] = {
        {"SnapShotFrame [5] changes entry 0 only", R"([{"SnapShotFrame":[5]}])", 0, 68, {5, 0, 0, 0, 12, 0, 0, 0}},
        {"more frames than two change nothing else", R"([{"SnapShotFrame":[1,2,3],"SavePic":9}])", 0, 72,
         {2, 0, 0, 0, 9}},
        {"Rect 65535 keeps 16 bits", R"([{"Rect":{"x":65535}}])", 0, 48, {0xFF, 0xFF, 0, 0}},
        {"missing delaycount writes 0", R"([{}])", 0, 8, {0, 0, 0, 0}},
        {"reserved bytes as delivered", R"([{}])", 0, 100, {165}},
        {"size word", R"([{}])", 0, 0, {208, 0, 0, 0}},
    };
    expect_saved_bytes(a, new_user, 208, "intelligent_new_user.json", rows);
    // A value of the wrong type fails the save instead of being converted.
    EXPECT_EQ(a.save(new_user, R"([{"delaycount":"x"}])"), -1);
}

// ---------------------------------------------------------------------------
// IP channels.

devsim::ParamStore::Record found_camera(const std::vector<uint8_t> &ip, uint32_t port, const char *kind)
{
    // Builds one search result: address from offset 4, mask from 8, port from 24, kind text from
    // 32. `ip` must hold four bytes, since a longer one would run into the mask. The fourth mask
    // byte stays at the zero filler, giving 255.255.255.0.
    devsim::ParamStore::Record r = devsim::sized_record(408, 0);
    std::copy(ip.begin(), ip.end(), r.begin() + 4);
    r[8] = 255;
    r[9] = 255;
    r[10] = 255;
    // Port 9000 is 0x2328 and is stored as 0x28, 0x23, 0, 0.
    for (int k = 0; k < 4; ++k)
        r[24 + std::size_t(k)] = uint8_t(port >> (8 * k));
    // The terminator is not copied; the zero filler behind the text ends it.
    std::copy(kind, kind + std::strlen(kind), r.begin() + 32);
    return r;
}

// Logs in to a recorder with three IP channels and four devices to be found on its network. The
// key given to set_found equals the user_key of the device facts; a search is answered only while
// the two agree. A failed assertion in SetUp keeps the test body from running.
class IPCSetPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(a.load("ipc_set.json"));
        a.store.set_found({found_camera({192, 168, 1, 10}, 9000, "IPC"), found_camera({192, 168, 1, 11}, 9000, "IPC"),
                           found_camera({10, 0, 0, 5}, 80, "NVR-8"), found_camera({10, 0, 0, 6}, 80, "IPC")},
                          key);
        ASSERT_NE(a.login(), nullptr);
    }
    static kvwraptest::DeviceFacts with_key()
    {
        kvwraptest::DeviceFacts f;
        f.user_key = key;
        return f;
    }
    static constexpr uint32_t key = 0x5EC0DE01u;
    ParamDevice a{with_key()};
};

// Kind 1300 returns the list held from the last query without needing new data: it is empty before
// the first kind 1000 query and equals that query's text afterwards.
TEST_F(IPCSetPeer, channel_records_and_the_stored_list)
{
    std::string before;
    ASSERT_EQ(a.query(ipc_set, 1300, &before), 0);
    EXPECT_EQ(before, "[]\n");
    std::string current;
    std::string defaults;
    ASSERT_EQ(a.query(ipc_set, 1000, &current), 0);
    ASSERT_EQ(a.query(ipc_set, 1200, &defaults), 0);
    // Kinds 1000 and 1200 give the same text, and the next check shows that no defaults were
    // requested for it.
    EXPECT_EQ(current, defaults);
    EXPECT_TRUE(kvwraptest::received_of(a.dev.sim(), defaults_asked).empty());
    const Json::Value v = kvwraptest::parse(current);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0]["IP3"].asInt(), 10);
    EXPECT_EQ(v[0]["Port"].asUInt(), 9000u);
    EXPECT_EQ(v[0]["mask"].asString(), "255.255.255.0");
    EXPECT_EQ(v[0]["GateWay"], kvwraptest::parse("[192,168,1,1]"));
    EXPECT_EQ(v[0]["u64devType_Low"].asInt(), -1);
    EXPECT_EQ(v[0]["sIPAddr"].asString(), "192.168.1.10");
    std::string stored;
    ASSERT_EQ(a.query(ipc_set, 1300, &stored), 0);
    EXPECT_EQ(stored, current);
    a.store.set_fault(ipc_set, devsim::ParamStore::Fault::Busy);
    // A failure reported by the device comes back as -18, while a save text that cannot be used
    // gives -1.
    EXPECT_EQ(a.query(ipc_set, 1000), -18);
}

TEST_F(IPCSetPeer, search_lists_cameras_no_enabled_channel_binds)
{
    // Before any list: only the recorders are left out.
    Json::Value found = a.query_json(ipc_set, 1100);
    // Four devices are found; the one whose kind is "NVR-8" is dropped.
    ASSERT_EQ(found.size(), 3u);
    ASSERT_EQ(a.query(ipc_set, 1000), 0);
    found = a.query_json(ipc_set, 1100);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["IPAddr"].asString(), "192.168.1.11"); // bound to a disabled channel: listed
    EXPECT_EQ(found[1]["IPAddr"].asString(), "10.0.0.6");
    EXPECT_EQ(found[1]["port"].asUInt(), 80u);
    EXPECT_EQ(found[1]["Netmask"], kvwraptest::parse("[255,255,255,0]"));
    EXPECT_EQ(found[1]["Netmask_2"].asInt(), 255);
    const auto searches = kvwraptest::received_of(a.dev.sim(), 310);
    ASSERT_FALSE(searches.empty());
    // The search request carries the user key as its payload, low byte first.
    EXPECT_EQ(searches.back().payload, (std::vector<uint8_t>{0x01, 0xDE, 0xC0, 0x5E}));

    a.store.set_found({devsim::sized_record(408, 0)}, key); // a lone record without address
    std::string text;
    ASSERT_EQ(a.query(ipc_set, 1100, &text), 0);
    EXPECT_EQ(text, "[]\n");
    a.store.set_found({found_camera({10, 0, 0, 6}, 80, "IPC")}, key + 1); // the device refuses this client
    // A refusal is no right, not an empty list that reads as "no camera found".
    EXPECT_EQ(a.query(ipc_set, 1100), -18);
}

// A recorder of 48 IP channels, all disabled.
Records ip_channels()
{
    // Byte 90, the enable flag, stays 0. Offset 4 is filled with a value that is no channel's
    // selector, so the selectors expected after an add can only come from the channel number.
    Records out;
    for (uint32_t c = 0; c < 48; ++c) {
        devsim::ParamStore::Record r = devsim::sized_record(768, 0);
        r[4] = 0xAB;
        r[88] = uint8_t(c);
        out.push_back(std::move(r));
    }
    return out;
}

// Channels 3 and 31 select themselves by a bit: 1 << 3 is 8 and 1 << 31 is 0x80000000. Channel 40
// has no bit in a 32-bit word and is sent as 0xFFFF0000 + 40, which is 0xFFFF0028. A wrong form
// here would address another channel.
TEST_F(IPCSetPeer, add_binds_channels_with_their_selector_words)
{
    // The store must be replaced before the query, because adds are checked against and applied to
    // the list that the query leaves behind.
    a.store.set_records(ipc_set, ip_channels());
    ASSERT_EQ(a.query(ipc_set, 1000), 0);
    const std::string user40(40, 'u');
    ASSERT_EQ(a.save(ipc_set, R"({"type":0,"data":[{"boundchannel":3,"ip":"10.0.0.3","username":")" + user40 +
                                  R"(","Netmask_0":1,"mask_0":255,"mask_1":254,"DevTypeULLlo":1,"DevTypeULLhi":2},
                                  {"boundchannel":31,"Enable":0},{"boundchannel":40,"port":554}]})"),
              0);
    const Records sent = a.last_set(ipc_set);
    // Only the three channels named in the request are sent, in request order, not the whole list
    // of 48.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(u32_at(sent[0], 4), 0x00000008u);
    EXPECT_EQ(u32_at(sent[1], 4), 0x80000000u);
    EXPECT_EQ(u32_at(sent[2], 4), 0xFFFF0000u + 40);
    EXPECT_EQ(sent[0][90], 1); // no "Enable": enabled
    EXPECT_EQ(sent[1][90], 0);
    EXPECT_EQ(u32_at(sent[2], 12), 554u);
    EXPECT_EQ(u32_at(sent[0], 0), 768u);
    // The name is cut from 40 to 36 characters and fills its field. The 37th byte compared lies
    // behind the field and must still be 0.
    EXPECT_EQ(bytes(sent[0], 16, 37), text_bytes(std::string(36, 'u') + '\0')); // 36 bytes, no zero
    // An add takes its mask from the mask_N keys: the first byte is 255 although Netmask_0 says 1.
    // Keys not given write 0.
    EXPECT_EQ(bytes(sent[0], 284, 4), (std::vector<uint8_t>{255, 254, 0, 0}));
    EXPECT_EQ(bytes(sent[1], 284, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(bytes(sent[0], 96, 8), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
    // The held records carry the edit: the list shows it.
    const Json::Value v = a.query_json(ipc_set, 1300);
    // Reading a full field back gives exactly 36 characters, so the reader has to stop at the
    // field's length rather than look for a zero.
    EXPECT_EQ(v[3]["UserName"].asString(), std::string(36, 'u'));

    // A save text without "type" reads type 0: an add.
    ASSERT_EQ(a.save(ipc_set, R"({"data":[{"boundchannel":5,"port":8000}]})"), 0);
    const Records added = a.last_set(ipc_set);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(u32_at(added[0], 4), 0x00000020u);
    EXPECT_EQ(u32_at(added[0], 12), 8000u);
    EXPECT_EQ(added[0][90], 1);
}

TEST_F(IPCSetPeer, operations_outside_the_list_send_nothing)
{
    // The held list has three channels, 0 to 2, and bounds the valid numbers below.
    ASSERT_EQ(a.query(ipc_set, 1000), 0);
    const char *refused[] = {
        R"({"type":0,"data":[{"boundchannel":3}]})",                       // beyond the three channels
        R"({"type":0,"data":[{"boundchannel":-1}]})",
        R"({"type":0,"data":[{"boundchannel":0},{"boundchannel":9}]})",    // one bad item refuses the add
        R"({"type":0,"data":[{},{},{},{}]})",                              // more items than channels
        R"({"type":0,"data":[]})",
        R"({"type":1,"data":{"boundchannel":3}})",
        R"({"type":2,"data":[{"deleteindex":0},{"deleteindex":7}]})",
        R"({"type":2,"data":[]})",
        R"({"type":4,"data":{}})",
        R"({"data":{}})",
        // An item that names no channel edits none: as channel 0 it would
        // rebind or release a camera the request never named.
        R"({"type":0,"data":[{"ip":"10.0.0.9"}]})",
        R"({"type":1,"data":{"devalias":"Yard"}})",
        R"({"type":2,"data":[{}]})",
        "{",
    };
    // Each request must be checked in full before anything is changed. In the release of 0 and 7,
    // the first index is valid; had it been applied before 7 was rejected, channel 0 would no
    // longer read as enabled in the last check.
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(a.save(ipc_set, text), -1);
    }
    EXPECT_TRUE(a.store.sets(ipc_set).empty());
    EXPECT_EQ(a.query_json(ipc_set, 1300)[0]["Enable"].asInt(), 1); // nothing held changed
}

TEST_F(IPCSetPeer, modify_release_and_network_settings)
{
    // One query serves all three saves below, since each works on the held list.
    ASSERT_EQ(a.query(ipc_set, 1000), 0);
    ASSERT_EQ(a.save(ipc_set, R"({"type":1,"data":{"boundchannel":2,"devalias":"Yard","netmask_0":255,
                                  "ip":"cam.local","port":8000}})"),
              0);
    Records sent = a.last_set(ipc_set);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bytes(sent[0], 288, 5), text_bytes(std::string("Yard") + '\0'));
    // Unlike an add, a modify reads the netmask_N keys. Only netmask_0 is given, so the other
    // three bytes become 0.
    EXPECT_EQ(bytes(sent[0], 284, 4), (std::vector<uint8_t>{255, 0, 0, 0})); // the four bytes always written
    // Channel 2 gives the selector 1 << 2.
    EXPECT_EQ(u32_at(sent[0], 4), 4u);
    // Filler outside the edited fields goes back unchanged.
    EXPECT_EQ(sent[0][700], 165);

    ASSERT_EQ(a.save(ipc_set, R"({"type":2,"data":[{"deleteindex":0}]})"), 0);
    sent = a.last_set(ipc_set);
    ASSERT_EQ(sent.size(), 1u);
    // A release clears the enable flag and sends the rest of the record, including the camera's
    // address checked below.
    EXPECT_EQ(sent[0][90], 0);
    EXPECT_EQ(u32_at(sent[0], 4), 1u); // the selector as the device delivered it
    EXPECT_EQ(sent[0][8], 192);

    // Type 3 edits no channel record. It sends a separate 832-byte structure under ipc_network,
    // and ChannelMask goes out as given: 999 is not checked against the three channels.
    ASSERT_EQ(a.save(ipc_set, R"({"type":3,"data":{"ChannelMask":999,"ipaddr":[10,0,0,9],"DevTypeULL_Low":5,
                                  "DevTypeULL_High":1,"UserName":"admin"}})"),
              0);
    const Records net = a.last_set(ipc_network);
    ASSERT_EQ(net.size(), 1u);
    ASSERT_EQ(net[0].size(), 832u);
    EXPECT_EQ(u32_at(net[0], 0), 832u);
    EXPECT_EQ(u32_at(net[0], 4), 999u);
    // The 64-bit device type is put together from two halves, the low one first.
    EXPECT_EQ(bytes(net[0], 8, 8), (std::vector<uint8_t>{5, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(bytes(net[0], 316, 5), (std::vector<uint8_t>{10, 0, 0, 9, 0}));
    EXPECT_EQ(net[0][700], 'a');
}

// ---------------------------------------------------------------------------
// Sensor arming and the zero channel: one structure each.

TEST(IOAlarmManagePeer, sixteen_sensors_and_their_names)
{
    // The structure holds 16 flag bytes from offset 16 and 16 names of 64 bytes from 32, which
    // ends at 32 + 16 * 64 = 1056, its full size.
    ParamDevice a;
    ASSERT_TRUE(a.load("io_alarm_manage.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(sensors, 1200);
    EXPECT_TRUE(kvwraptest::received_of(a.dev.sim(), defaults_asked).empty());
    EXPECT_EQ(v["DispatchedFlag"].asUInt(), 1u);
    ASSERT_EQ(v["ChangeDispatched"].size(), 16u);
    EXPECT_EQ(v["ChangeDispatched"][1].asInt(), 1);
    EXPECT_EQ(v["SensorName"][0].asString(), "Door");
    // A name that fills all 64 bytes has no terminator and must still be read without running past
    // its field.
    EXPECT_EQ(v["SensorName"][15].asString(), std::string(64, 'z'));
    ASSERT_EQ(a.save(sensors, R"({"DispatchedFlag":0,"ChangeDispatched":[1],"SensorName":["a"]})"), 0);
    std::vector<uint8_t> sent = a.last_head(sensors);
    ASSERT_EQ(sent.size(), 1056u);
    EXPECT_EQ(u32_at(sent, 0), 1056u);
    EXPECT_EQ(bytes(sent, 16, 2), (std::vector<uint8_t>{1, 0}));     // shorter arrays clear the rest
    EXPECT_EQ(bytes(sent, 32, 2), (std::vector<uint8_t>{'a', 0}));
    // Offset 992 is 32 + 15 * 64, the start of the last name, which a one-element array clears.
    EXPECT_EQ(sent[992], 0);
    ASSERT_EQ(a.save(sensors, R"({"SensorName":[")" + std::string(64, 'y') + R"("]})"), 0);
    // All 64 bytes are used, and the 65th is the first byte of the next name, cleared because the
    // array has no entry for it.
    EXPECT_EQ(bytes(a.last_head(sensors), 32, 65), text_bytes(std::string(64, 'y') + '\0'));
    // JSON that parses but is no object is rejected.
    EXPECT_EQ(a.save(sensors, "null"), -1);
}

TEST(ZeroChannelPeer, the_structure_is_its_own_condition)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("zero_channel.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(zero_channel, 1200);
    EXPECT_TRUE(kvwraptest::received_of(a.dev.sim(), defaults_asked).empty());
    const auto asked = kvwraptest::received_of(a.dev.sim(), current_asked);
    ASSERT_EQ(asked.size(), 1u);
    // The request consists of a 4-byte word followed by a complete 352-byte structure, whose own
    // first word is already set to its size.
    ASSERT_EQ(asked[0].payload.size(), 4u + 352u);
    EXPECT_EQ(u32_at(asked[0].payload, 4), 352u);
    EXPECT_EQ(v["ChnName"].asString(), "Zero");
    EXPECT_EQ(v["bitrate"].asInt(), 5);
    ASSERT_EQ(v["ChnList"].size(), 256u);
    EXPECT_EQ(v["ChnList"][1].asInt(), 2);

    ASSERT_EQ(a.save(zero_channel, R"({"ChnName":")" + std::string(64, 'q') + R"(","bitrate":300,"ChnList":[9]})"),
              0);
    const std::vector<uint8_t> sent = a.last_head(zero_channel);
    ASSERT_EQ(sent.size(), 352u);
    EXPECT_EQ(bytes(sent, 4, 65), text_bytes(std::string(64, 'q') + '\0'));
    // The bitrate field is one byte wide, so 300 is stored as 300 - 256 = 44.
    EXPECT_EQ(sent[72], 44);
    // The list's 256 one-byte entries run from 80 to 335. Entries missing from the JSON are
    // cleared, while the filler at 340 behind them is kept.
    EXPECT_EQ(bytes(sent, 80, 2), (std::vector<uint8_t>{9, 0}));
    EXPECT_EQ(sent[340], 165);
    EXPECT_EQ(u32_at(sent, 0), 352u);
    // Reads the saved name back from the device at its full length of 64.
    EXPECT_EQ(a.query_json(zero_channel, 1000)["ChnName"].asString(), std::string(64, 'q'));
    a.store.set_fault(zero_channel, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(zero_channel, 1000), -18);
}

// ---------------------------------------------------------------------------
// Record schedules, configuration and state.

TEST(RecPlanIPCPeer, four_byte_kinds_and_sound_saved_from_flat_arrays)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("rec_plan_a.json"));
    ASSERT_NE(a.login(), nullptr);
    std::string text;
    // The text is kept because a row below saves it again and holds a pointer into it, so it must
    // not change until the rows have run.
    ASSERT_EQ(a.query(plan_ipc, 1000, &text), 0);
    const Json::Value v = kvwraptest::parse(text);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["Normal"][0]["NormalLo"].asUInt(), 1u);
    EXPECT_EQ(v[0]["Pir"][0]["PirLo"].asUInt(), 1u);
    // Bit 1 of the Hi half means slot 32 + 1 = 33, whose word lies at 732 + 4 * 33.
    EXPECT_EQ(v[0]["Sound"][0]["SoundHi"].asUInt(), 2u); // slot 33's word has bit 6
    EXPECT_FALSE(v[0].isMember("Intelligent"));
    EXPECT_FALSE(v[0].isMember("SmartNormalResolution"));
    // Queries nest the masks per day, but saves read flat arrays such as "NormalLo":[...] with one
    // entry per day. The query's own text has none of these, so saving it clears the seven days.
    // In a slot byte Normal is bit 0, Motion bit 1 and Pir bit 7, which together make 0x83; Sound
    // is bit 6 of the slot word.
    const SavedBytes rows[] = {
        {"Normal only: the other bits of the byte cleared", R"([{"NormalLo":[1],"NormalHi":[0]}])", 0, 348,
         {0x01, 0}},
        {"every slot word rewritten", R"([{"NormalLo":[1]}])", 0, 732 + 4 * 33, {0, 0, 0, 0}},
        {"Sound into bit 6 of the words", R"([{"SoundLo":[0],"SoundHi":[2]}])", 0, 732 + 4 * 33, {0x40, 0, 0, 0}},
        {"the query's own form clears the grid", text.c_str(), 0, 348, {0}},
        {"Pir and Motion added to Normal", R"([{"NormalLo":[1],"MotionLo":[1],"PirLo":[1]}])", 0, 348, {0x83}},
        {"row 7 kept", R"([{}])", 0, 684, {255}},
        {"bytes before the grid kept", R"([{}])", 0, 136, {1, 1}},
    };
    expect_saved_bytes(a, plan_ipc, 2268, "rec_plan_a.json", rows, 2, schedule);
    // A bare number where the flat array belongs fails the save.
    EXPECT_EQ(a.save(plan_ipc, R"([{"NormalLo":1}])"), -1);

    // The recorder's own schedule page then reads the camera's save: the
    // Intelligent bits of the week are gone, the Normal slot stays.
    ASSERT_TRUE(a.load("rec_plan_a.json"));
    ASSERT_EQ(a.query(plan_ipc, 1000), 0);
    // Seven entries of 1 set slot 0 on each day of the week.
    ASSERT_EQ(a.save(plan_ipc, R"([{"NormalLo":[1,1,1,1,1,1,1]}])"), 0);
    const Json::Value week = a.query_json(schedule, 1000);
    ASSERT_EQ(week[0]["Intelligent"].size(), 7u);
    for (Json::ArrayIndex d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(week[0]["Intelligent"][d], kvwraptest::parse(R"({"IntelligentLo":0,"IntelligentHi":0})"));
        EXPECT_EQ(week[0]["Normal"][d]["NormalLo"].asUInt(), 1u);
        EXPECT_EQ(week[0]["Motion"][d]["MotionLo"].asUInt(), 0u);
    }
}

TEST(RecPlanSmartPeer, smart_slots_saved_as_63)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("rec_plan_smart.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(plan_smart, 1000);
    // SmartLo 2 means that slot 1 alone counts as set: a non-zero slot byte is not enough.
    EXPECT_EQ(v[0]["Smart"][0]["SmartLo"].asUInt(), 2u); // slot 0 holds 2: not set
    // Slots are single bytes from offset 8 in rows of 48, so row 7 starts at 8 + 7 * 48 = 344 and
    // the record ends at 392, or 0x188. Offset 8 + 31 is the last slot of the Lo half and stays 0;
    // the next byte is slot 32, the first of the Hi half, and becomes 63.
    const SavedBytes rows[] = {
        {"Hi 65535: slots 32..47 at 63", R"([{"Smart":[{"SmartLo":0,"SmartHi":65535}]}])", 0, 8 + 31, {0, 63}},
        {"a slot not set is written 0", R"([{"Smart":[{"SmartLo":2}]}])", 0, 8, {0, 63, 0}},
        {"row 7 kept", R"([{}])", 0, 344, {165}},
        {"size word", R"([{}])", 0, 0, {0x88, 1, 0, 0}},
    };
    expect_saved_bytes(a, plan_smart, 392, "rec_plan_smart.json", rows);
}

TEST(RecConfigPeer, head_values_from_the_element_cur_ch_names)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("rec_config.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(rec_config, 1000);
    ASSERT_EQ(v.size(), 2u);
    // The head exists once per device, but the query repeats its values in each channel's element.
    for (const Json::Value &e : v) {
        EXPECT_EQ(e["RecordMode"].asInt(), 1);
        EXPECT_EQ(e["RedundanceRec"].asInt(), 4);
    }
    // The largest 32-bit value must stay unsigned in the JSON.
    EXPECT_EQ(v[0]["BitrateRange"][0]["item"].asUInt(), 4294967295u);
    EXPECT_EQ(v[0]["ResolutionWidth"][0]["item"].asInt(), 1920);
    EXPECT_EQ(v[0]["Audio"].asInt(), 1);

    // head_4 holds RecordMode, PackTime, PreRecordTime and RedundanceRec in the order of head
    // bytes 4 to 7.
    struct Row {
        const char *name;
        const char *text;
        std::vector<uint8_t> head_4;
    };
    // Only one element supplies the head. With curCh 1 the 5 in element 0 is ignored, and element
    // 1 gives 9 and 3 plus zeros for the two keys it lacks. An index past the end does not fail
    // the save; it writes four zeros.
    const Row rows[] = {
        {"no curCh: element 0", R"([{"RecordMode":5,"PackTime":6,"PreRecordTime":7,"RedundanceRec":8},{"RecordMode":9}])",
         {5, 6, 7, 8}},
        {"curCh 1", R"([{"curCh":1,"RecordMode":5},{"RecordMode":9,"PackTime":3}])", {9, 3, 0, 0}},
        {"curCh beyond the elements: zeros", R"([{"curCh":5,"RecordMode":5},{}])", {0, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Reloading and querying again undoes the previous row's save, on which the kept bytes
        // below would otherwise depend.
        ASSERT_TRUE(a.load("rec_config.json"));
        ASSERT_EQ(a.query(rec_config, 1000), 0);
        ASSERT_EQ(a.save(rec_config, row.text), 0);
        // A save sends the 8-byte head apart from the channel records, so both are checked.
        const std::vector<uint8_t> head = a.last_head(rec_config);
        ASSERT_EQ(head.size(), 8u);
        EXPECT_EQ(u32_at(head, 0), 8u);
        EXPECT_EQ(bytes(head, 4, 4), row.head_4);
        const Records sent = a.last_set(rec_config);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0][8], 0);   // missing ChnCloseOrOpen writes 0
        EXPECT_EQ(sent[0][112], 1); // missing Audio keeps it
        EXPECT_EQ(sent[0][114], 2);
        EXPECT_EQ(sent[0][110], 165);
        EXPECT_EQ(u32_at(sent[0], 0), 116u);
    }
}

TEST(RecInfoPeer, states_of_present_channels)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("rec_info.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(rec_info, 1200);
    EXPECT_TRUE(kvwraptest::received_of(a.dev.sim(), defaults_asked).empty());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["ChnNo"].asInt(), 0);
    EXPECT_EQ(v[0]["Resolution"].asString(), "1920 x 1080");
    EXPECT_EQ(v[0]["Bitrate"].asUInt(), 4096u);
    EXPECT_EQ(v[0]["Fps"].asInt(), 25);
    // A channel without a state still gets an element, holding nothing but its number, so
    // positions in the array stay usable.
    EXPECT_EQ(v[1], kvwraptest::parse(R"({"ch":1})"));
    // The page is read-only: a save reports success, yet nothing reaches the device.
    EXPECT_EQ(a.save(rec_info, "[{}]"), 0);
    EXPECT_TRUE(a.store.sets(rec_info).empty());
}

} // namespace
