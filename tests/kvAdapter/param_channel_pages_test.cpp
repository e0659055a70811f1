// Report server, analogue channel, upgrade, snapshot, channel display,
// channel information and factory-value pages end to end against simulated
// devices whose stores are filled from fixtures typed from the offsets.
#include "ParamStore.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

// Checks which keys each channel page shows, which it writes back and which it leaves alone, by
// comparing the query's JSON with the bytes a later save sends. A test loads a fixture into the
// simulated store, logs in, queries and then saves; the factory page is the exception, as it has
// no query and builds its block from the save alone. Requests for defaults are counted as well,
// because some pages answer a defaults query with the current values and must not ask the device
// for defaults.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t report = 810;
constexpr uint32_t analog = 597;
constexpr uint32_t upgrade = 556;
constexpr uint32_t capture_plan = 599;
constexpr uint32_t capture = 598;
constexpr uint32_t live = 573;
constexpr uint32_t info = 701;
constexpr uint32_t factory = 521;
constexpr uint16_t main_defaults = 217;

// Counts the defaults requests the simulated device has received since the test began, whatever
// page they were for. It is a running total, so its place among the queries matters.
std::size_t default_queries(ParamDevice &a) { return kvwraptest::received_of(a.dev.sim(), main_defaults).size(); }

TEST(OVRAReportPeer, one_object_and_defaults_read_the_current_values)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("ovra_report.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(report, 1000);
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v["ReportIpAddr1"].asString(), "10.0.0.9");
    EXPECT_EQ(v["Port1"].asUInt(), 7000u);
    EXPECT_EQ(v["ReportTypeMask"].asUInt(), 3u);
    EXPECT_EQ(v["EnableReport"].asInt(), -1);
    // The defaults query gives the same object, and the count below shows why: no defaults request
    // went out, so these are the current values.
    EXPECT_EQ(a.query_json(report, 1200), v);
    EXPECT_EQ(default_queries(a), 0u);
    a.store.set_fault(report, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(report, 1000), 0); // 2 counts as done
    a.store.set_fault(report, devsim::ParamStore::Fault::None);
    ASSERT_EQ(a.query(report, 1000), 0);

    // Six characters more than the 64-byte address field can take.
    const std::string long_addr(70, 'a');
    ASSERT_EQ(a.save(report, R"({"ReportIpAddr1":")" + long_addr + R"(","ReportTypeMask":0,"EnableReport":-1})"), 0);
    const std::vector<uint8_t> sent = a.last_head(report);
    ASSERT_EQ(sent.size(), 160u);
    EXPECT_EQ(u32_at(sent, 0), 160u);
    // The 65 bytes read are the field at offsets 4 to 67 and the byte behind it. That last zero is
    // not part of the address; it shows that the cut text did not run on.
    EXPECT_EQ(bytes(sent, 4, 65), text_bytes(std::string(64, 'a') + '\0')); // 64 bytes, no terminating zero
    EXPECT_EQ(u32_at(sent, 140), 3u); // never written
    // EnableReport is a signed byte: -1 is stored as 0xFF and was read back as -1 by the query
    // above.
    EXPECT_EQ(sent[149], 0xFF);
    EXPECT_EQ(sent[150], 165);
    EXPECT_EQ(u32_at(sent, 132), 0u); // missing Port1 writes 0
}

TEST(AnalogChPeer, only_the_analogue_channels_are_shown_and_saved)
{
    // The store holds eight records in both runs. The count of analogue channels alone decides how
    // many are shown and may be edited, and 0 must still give a valid empty list.
    for (int analog_count : {4, 0}) {
        SCOPED_TRACE(analog_count);
        kvwraptest::DeviceFacts f;
        f.analog_channels = analog_count;
        ParamDevice a(f);
        ASSERT_TRUE(a.load("analog_ch.json"));
        ASSERT_NE(a.login(), nullptr);
        const Json::Value v = a.query_json(analog, 1000);
        ASSERT_EQ(int(v.size()), analog_count);
        if (analog_count) {
            EXPECT_EQ(v[3]["ChnName"].asString(), "A3");
            EXPECT_EQ(v[0]["NewNameFlag"].asInt(), 165);
        }
        // Offers eight elements on purpose, more than there are analogue channels, so that the
        // surplus has to be ignored. With a count of 0 the save still succeeds and sends the
        // records unchanged.
        ASSERT_EQ(a.save(analog, R"([{"Status":9,"ChnName":"x","NewNameFlag":0},{"Status":9},{"Status":9},{"Status":9},
                                    {"Status":9},{"Status":9},{"Status":9},{"Status":9}])"),
                  0);
        const Records sent = a.last_set(analog);
        ASSERT_EQ(sent.size(), 8u);
        // Status is byte 28, and the fixture gives each record its own index there. With 4
        // channels the bytes become 9, 9, 9, 9, 4, 5, 6, 7; with 0 they stay 0 to 7.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sent[std::size_t(i)][28], i < analog_count ? 9 : i) << i;
        EXPECT_EQ(sent[0][8], 'A');  // the name is never written
        EXPECT_EQ(sent[0][31], 165);
    }
}

TEST(AutoUpgradePeer, switches_saved_texts_kept)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("auto_upgrade.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(upgrade, 1000);
    EXPECT_EQ(v["AutoUpgradeEnable"].asInt(), 1);
    EXPECT_EQ(v["DeviceType"].asString(), "NVR-X");
    EXPECT_EQ(v["SoftwareVer"].asString(), "V1");
    EXPECT_EQ(a.query_json(upgrade, 1200)["DeviceType"].asString(), "NVR-X");
    // Unlike the report page, this one does ask the device for its defaults, once for the single
    // 1200 query.
    EXPECT_EQ(default_queries(a), 1u);
    ASSERT_EQ(a.save(upgrade, R"({"AutoUpgradeEnable":0,"AutoUpgradePrompt":1,"DeviceType":"zz"})"), 0);
    const std::vector<uint8_t> sent = a.last_head(upgrade);
    ASSERT_EQ(sent.size(), 88u);
    // Bytes 4 and 5 are the two switches. The 165 after them is the fixture's own byte and shows
    // that the write ended there.
    EXPECT_EQ(bytes(sent, 4, 3), (std::vector<uint8_t>{0, 1, 165}));
    EXPECT_EQ(bytes(sent, 16, 6), text_bytes(std::string("NVR-X") + '\0'));
}

TEST(CaptureJhPeer, five_kinds_and_bits_four_to_six_cleared)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("capture_jh.json"));
    ASSERT_NE(a.login(), nullptr);
    std::string text;
    ASSERT_EQ(a.query(capture_plan, 1000, &text), 0);
    const Json::Value v = kvwraptest::parse(text);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["PageBit"].asInt(), 5);
    // 0x71 has bits 0, 4, 5 and 6 set. Bit 0 is Normal; no key shows the other three, so slot 0
    // appears under Normal alone.
    EXPECT_EQ(v[0]["Normal"][0]["NormalLo"].asUInt(), 1u); // 0x71: Normal only
    // 0x8E has bits 1, 2, 3 and 7 set, one for each of these four kinds. It is the byte of slot 1,
    // hence the value 2.
    for (const char *k : {"Motion", "Alarm", "Intelligent", "Pir"})
        EXPECT_EQ(v[0][k][0][std::string(k) + "Lo"].asUInt(), 2u) << k; // 0x8E
    // A save rebuilds the slot bytes from the five kinds, so what the query could not show is
    // lost: 0x71 comes back as 0x01, while 0x8E survives whole. The size word is 396, or 0x18C.
    const SavedBytes rows[] = {
        {"the query saved back drops bits 4..6", text.c_str(), 0, 8, {0x01, 0x8E, 0}},
        {"PageBit never written", R"([{"PageBit":0}])", 0, 392, {5}},
        {"unused bytes as delivered", R"([{}])", 0, 344, {165}},
        {"size word", R"([{}])", 0, 0, {0x8C, 1, 0, 0}},
    };
    expect_saved_bytes(a, capture_plan, 396, "capture_jh.json", rows);
}

TEST(CaptureSetPeer, unsigned_intervals_round_trip_and_optional_keys_stay)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("capture_set.json"));
    ASSERT_NE(a.login(), nullptr);
    std::string text;
    ASSERT_EQ(a.query(capture, 1000, &text), 0);
    const Json::Value v = kvwraptest::parse(text);
    // Both values lie above the signed 32-bit range (0xFFFFFFFF and 0x80000000), so they must be
    // kept unsigned from the record to the JSON and back.
    EXPECT_EQ(v[0]["EmailCapInterv"].asUInt(), 4294967295u);
    EXPECT_EQ(v[0]["FTPCapInterv"].asUInt(), 2147483648u);
    EXPECT_EQ(v[0]["MainResolutionWidth"], kvwraptest::parse("[1920,1280,0]"));
    EXPECT_EQ(v[0]["MainResolutionHeight"][0].asInt(), 1080);
    EXPECT_EQ(v[0]["FileName"].asString(), "snap");
    // Three rules for keys meet here. Intervals, FileName, FileMode and AlarmCapEncIndex keep the
    // device's bytes when missing, so an empty FileName is the way to clear the name. ChnEnable
    // becomes 0 when missing. HideStreamType and the resolutions ignore what is given: bytes 0x80,
    // 0x07 are still 1920. The interval 4294967297 is 2^32 + 1 and is stored as 1.
    const SavedBytes rows[] = {
        {"queried intervals above 2^31 - 1 save unchanged", text.c_str(), 0, 160,
         {255, 255, 255, 255, 0, 0, 0, 0x80}},
        {"an interval keeps its low 32 bits", R"([{"EmailCapInterv":4294967297}])", 0, 160, {1, 0, 0, 0}},
        {"missing intervals keep theirs", R"([{}])", 0, 164, {0, 0, 0, 0x80}},
        {"missing FileName keeps the name", R"([{}])", 0, 88, {'s', 'n', 'a', 'p'}},
        {"empty FileName clears it", R"([{"FileName":""}])", 0, 88, {0, 0, 0, 0}},
        {"missing FileMode and AlarmCapEncIndex keep theirs", R"([{}])", 0, 14, {2}},
        {"HideStreamType never written", R"([{"HideStreamType":0}])", 0, 13, {7}},
        {"missing ChnEnable writes 0", R"([{}])", 0, 8, {0}},
        {"resolutions never written", R"([{"MainResolutionWidth":[1,1,1]}])", 0, 20, {0x80, 0x07}},
        {"unused bytes as delivered", R"([{}])", 0, 200, {165}},
    };
    expect_saved_bytes(a, capture, 344, "capture_set.json", rows);
}

// ---------------------------------------------------------------------------
// Channel display, information and factory values.

TEST(ChLivePeer, names_modes_lines_and_colours)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("ch_live.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(live, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["ChnName"].asString(), "Front");
    EXPECT_EQ(v[0]["TimeMode"].asInt(), 1);
    EXPECT_EQ(v[0]["DateMode"].asInt(), 2);
    EXPECT_EQ(v[0]["ChnNamePos_X"].asInt(), 300);
    // The text lines are split over two keys, 11 in the first and 9 in the second.
    ASSERT_EQ(v[0]["MulitRowOsdContent"].size(), 11u);
    EXPECT_EQ(v[0]["MulitRowOsdContent"][10].asString(), "L10");
    EXPECT_EQ(v[0]["MulitRowOsdContent2"].size(), 9u);
    EXPECT_EQ(v[0]["ColorArr"][0], kvwraptest::parse("[1,2,3,4]"));
    EXPECT_EQ(v[1]["NewNameFlag"].asInt(), 165);
    EXPECT_EQ(v[1]["NewChName"].asString(), "Long name of the back door");
    EXPECT_EQ(a.query_json(live, 1)["ChnName"].asString(), "Back");

    const std::string name45(45, 'n');
    const std::string long_name = R"([{"ChnName":")" + name45 + R"("}])";
    // TimeMode and DateMode share byte 58, DateMode in the high half: 3 and 2 give 0x23, and
    // TimeMode 18 (0x12) keeps only its low half, giving 0x22. Text lines take 64 bytes each from
    // 264, so the third starts at 392. A colour has four one-byte members: 257 becomes 1, and the
    // members not given become 0.
    const SavedBytes rows[] = {
        {"a 45-byte name keeps 40 bytes, no zero", long_name.c_str(), 0, 16,
         text_bytes(std::string(40, 'n') + '\0')},
        {"TimeMode 3, DateMode 2", R"([{"TimeMode":3,"DateMode":2}])", 0, 58, {0x23}},
        {"TimeMode 18 keeps its low half", R"([{"TimeMode":18,"DateMode":2}])", 0, 58, {0x22}},
        {"missing signalStrength keeps the byte", R"([{}])", 0, 71, {7}},
        {"missing Covert writes 0", R"([{}])", 0, 61, {0}},
        {"three lines clear the rest", R"([{"MulitRowOsdContent":["a","b","c"]}])", 0, 264 + 64 * 2,
         {'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"colour members truncated, missing ones 0", R"([{"ColorArr":[[257,2]]}])", 0, 1552, {1, 2, 0, 0, 0}},
        {"NewNameFlag never written", R"([{},{"NewNameFlag":0}])", 1, 65, {165}},
        {"unused bytes as delivered", R"([{}])", 0, 1600, {165}},
        {"size word", R"([{}])", 0, 0, {0xA0, 0x06, 0, 0}},
    };
    expect_saved_bytes(a, live, 1696, "ch_live.json", rows);

    // Restores the fixture and queries again, so that the save works on known records. The
    // shortened name is then read back through the page: 45 characters go in and 40 come out.
    ASSERT_TRUE(a.load("ch_live.json"));
    ASSERT_EQ(a.query(live, 1000), 0);
    ASSERT_EQ(a.save(live, long_name), 0);
    EXPECT_EQ(a.query_json(live, 1000)[0]["ChnName"].asString(), std::string(40, 'n'));
}

TEST(ChLivePeer, refused_default_values_answer_no_right)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("ch_live.json"));
    ASSERT_NE(a.login(), nullptr);
    // A busy device ends in -18 here for current and default values alike, whereas the report page
    // takes the same answer as done.
    a.store.set_fault(live, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(live, 1200), -18);
    EXPECT_EQ(a.query(live, 1000), -18);
}

TEST(ChnInfoPeer, stream_texts_and_absent_channels)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("chn_info.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(info, 1200);
    // The query above asked for defaults, but no such request was sent.
    EXPECT_EQ(default_queries(a), 0u); // the current values
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["ChnNo"].asInt(), 0);
    EXPECT_EQ(v[0]["ChnAlias"].asString(), "Door");
    EXPECT_EQ(v[0]["Mainstream"].asString(), "1920 x 1080,25Fps,4096Kbps");
    // A stream key is either a text or the integer 0, so a reader has to check its type before
    // using it. The type is tested on its own because a text "0" would be a different answer.
    EXPECT_TRUE(v[0]["Substream"].isInt());
    EXPECT_EQ(v[0]["Substream"].asInt(), 0);
    EXPECT_EQ(v[0]["Mobilestream"].asString(), "352 x 288,15Fps,256Kbps");
    EXPECT_EQ(v[0]["MotionDetection"].asInt(), 1);
    EXPECT_EQ(v[0]["PrivacyZone"].asInt(), 1);
    EXPECT_EQ(v[0]["NewChnAliasFlag"].asInt(), 1);
    EXPECT_EQ(v[0]["ExtendChnAliasMask"].asString(), "Ext");
    // An absent channel keeps its place in the list but carries only its number, with none of the
    // other keys.
    EXPECT_EQ(v[1], kvwraptest::parse(R"({"ch":1})"));
    EXPECT_EQ(a.save(info, "[{}]"), 0); // nothing to save: done without sending
    EXPECT_TRUE(a.store.sets(info).empty());
}

TEST(DefaultparamPeer, each_save_sends_a_fresh_block_of_its_flags)
{
    ParamDevice a;
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query(factory, 1000), -1);
    ASSERT_EQ(a.save(factory, R"({"RecordSet_flag":1})"), 0);
    // The block is 24 bytes with its length in the first; RecordSet_flag is byte 5 and
    // Pairing_flag byte 12.
    std::vector<uint8_t> expected(24, 0);
    expected[0] = 24;
    expected[5] = 1;
    EXPECT_EQ(a.last_head(factory), expected);
    ASSERT_EQ(a.save(factory, R"({"Pairing_flag":300})"), 0);
    // The flag of the first save must not linger in the second block, or an item nobody asked for
    // would be sent again. 300 keeps its low 8 bits, 300 - 256 = 44.
    expected[5] = 0;
    expected[12] = 44;
    EXPECT_EQ(a.last_head(factory), expected);
    EXPECT_EQ(a.save(factory, "null"), -1);
    // Still two, so the null text was refused without sending a block.
    EXPECT_EQ(a.store.sets(factory).size(), 2u);
}

} // namespace
