// Occlusion, line rule, sound, audio, meter and rule display pages end to
// end against simulated devices whose stores are filled from fixtures typed
// from the offsets. The alarm-output arrays follow the device's count, never
// past the room the record has.
#include "ParamStore.h"
#include "param_settings_test_util.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

// Drives settings pages through query and save calls and checks how device records become JSON and
// how JSON becomes record bytes again. A test loads a fixture into the simulated device's store,
// logs in, queries, then saves short texts and inspects the bytes that were sent. The query comes
// before the save because the save builds on the records the query delivered. Bytes a text doesn't
// cover are either kept or cleared, depending on the field, and the expected offsets pin down
// which. The value 165 turns up at many offsets as filler that has to survive a save.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t lens = 592;
constexpr uint32_t line = 566;
constexpr uint32_t zone = 703;
constexpr uint32_t cross = 707;
constexpr uint32_t sound = 861;
constexpr uint32_t voice = 581;
constexpr uint32_t meter = 724;
constexpr uint32_t display = 708;

// Gives n bytes rising from the first value. With n = 0 the result is empty, which the 17 and 20
// output cases need: counting(18, 0) adds nothing to the expected bytes.
std::vector<uint8_t> counting(int from, int n)
{
    std::vector<uint8_t> v;
    for (int k = 0; k < n; ++k)
        v.push_back(uint8_t(from + k));
    return v;
}

// Writes a JSON array of n equal numbers, so (4, 9) gives [9,9,9,9]. For n = 0 it gives [], so the
// save then carries an empty array and not a missing key.
std::string outputs_of(int n, int value)
{
    std::string t = "[";
    for (int k = 0; k < n; ++k)
        t += (k ? "," : "") + std::to_string(value);
    return t + "]";
}

// ---------------------------------------------------------------------------
// Alarm outputs bounded by the record: lens occlusion and sound alarm.

struct OutputsCase {
    int outputs;
    std::size_t shown;
};
// Pairs of device output count and the number of outputs the page may show. The last pair is the
// bounding case: a device with 20 outputs still gets 17, the room in the record.
const OutputsCase output_cases[] = {{0, 0}, {4, 4}, {17, 17}, {20, 17}};

TEST(LensShadePeer, alarm_outputs_follow_the_device_within_17)
{
    for (const OutputsCase &c : output_cases) {
        SCOPED_TRACE(c.outputs);
        ParamDevice a(with_alarm_outputs(c.outputs));
        ASSERT_TRUE(a.load("lens_shade.json"));
        ASSERT_NE(a.login(), nullptr);
        const Json::Value v = a.query_json(lens, 1000);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FALSE(v[0].isMember("ch"));
        // With no outputs the key has to be missing altogether. The size check below still holds
        // then, since reading a missing member of a const Json::Value gives null, whose size is 0.
        EXPECT_EQ(v[0].isMember("AlarmOutManager"), c.shown > 0);
        EXPECT_EQ(v[0]["AlarmOutManager"].size(), c.shown);
        // The guard keeps c.shown - 1 from wrapping round when nothing is shown.
        if (c.shown) {
            EXPECT_EQ(v[0]["AlarmOutManager"][Json::ArrayIndex(c.shown - 1)].asInt(), int(c.shown));
        }
        // The text carries as many values as the device has outputs, so the last case offers 20
        // nines for 17 bytes.
        ASSERT_EQ(a.save(lens, R"([{"AlarmOutManager":)" + outputs_of(c.outputs, 9) + "}]"), 0);
        const Records sent = a.last_set(lens);
        // The saved nines cover only the shown outputs; behind them the delivered bytes must
        // remain. For 4 outputs that is four nines followed by 5, 6 and so on up to 17.
        std::vector<uint8_t> expected(c.shown, 9);
        const std::vector<uint8_t> rest = counting(int(c.shown) + 1, 17 - int(c.shown));
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(bytes(sent[0], 56, 17), expected);
        EXPECT_EQ(sent[0][73], 0); // the byte after the outputs is its own key
    }
}

TEST(LensShadePeer, current_values_record_masks_and_kept_bytes)
{
    ParamDevice a(with_alarm_outputs(4));
    ASSERT_TRUE(a.load("lens_shade.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(lens, 1000);
    EXPECT_EQ(v[0]["RecordChannel"][0].asUInt(), 4294967295u);
    EXPECT_EQ(v[0]["RecordChannel"].size(), 8u);
    EXPECT_EQ(v[0]["CloudVideoUpload"].asInt(), 3);
    EXPECT_EQ(a.query_json(lens, 1200), v);
    // Neither query type may have caused a 217 request to the device.
    EXPECT_EQ(kvwraptest::received_of(a.dev.sim(), 217).size(), 0u);
    // A row holds a name, the text to save, the record index, the offset in that record and the
    // bytes expected there. The second and third rows show the two treatments side by side: byte
    // 19 belongs to a key and goes to 0 when the key is missing, while byte 20 has no key and
    // stays 165.
    const SavedBytes rows[] = {
        {"first mask word all set, others cleared", R"([{"RecordChannel":[4294967295]}])", 0, 24,
         {255, 255, 255, 255, 0, 0, 0, 0}},
        {"missing BuzzerMooTime writes 0", R"([{}])", 0, 19, {0}},
        {"reserved bytes as delivered", R"([{}])", 0, 20, {165}},
        {"tail reserved as delivered", R"([{}])", 0, 76, {165}},
    };
    expect_saved_bytes(a, lens, 88, "lens_shade.json", rows);
}

TEST(SoundAlarmPeer, plan_optional_keys_and_outputs_within_17)
{
    for (const OutputsCase &c : output_cases) {
        SCOPED_TRACE(c.outputs);
        ParamDevice a(with_alarm_outputs(c.outputs));
        ASSERT_TRUE(a.load("sound_alarm.json"));
        ASSERT_NE(a.login(), nullptr);
        const Json::Value v = a.query_json(sound, 1000);
        EXPECT_EQ(v[0]["AlarmOutManager"].size(), c.shown);
        EXPECT_EQ(v[0].isMember("AlarmOutManager"), c.shown > 0);
        ASSERT_EQ(a.save(sound, R"([{"AlarmOutManager":)" + outputs_of(c.outputs, 9) + "}]"), 0);
        const Records sent = a.last_set(sound);
        std::vector<uint8_t> expected(c.shown, 9);
        const std::vector<uint8_t> rest = counting(int(c.shown) + 1, 17 - int(c.shown));
        expected.insert(expected.end(), rest.begin(), rest.end());
        // The same bound as for lens occlusion, with the 17 output bytes at 442 in this record.
        EXPECT_EQ(bytes(sent[0], 442, 17), expected);
    }

    ParamDevice a(with_alarm_outputs(2));
    ASSERT_TRUE(a.load("sound_alarm.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(sound, 1000);
    // A day has 48 slots, one byte each in the record and one bit each in the answer: 32 bits in
    // SoundLo and 16 in SoundHi. A full day therefore reads 4294967295 and 65535.
    EXPECT_EQ(v[0]["Sound"][0], kvwraptest::parse(R"({"SoundLo":4294967295,"SoundHi":65535})"));
    EXPECT_EQ(v[0]["Sound"][1]["SoundLo"].asUInt(), 1u);
    EXPECT_EQ(v[0]["RecordChannel"][0].asUInt(), 4294967295u);
    // The plan starts at byte 24 with 48 bytes a day, so the first day ends at 71, the second
    // starts at 72 and seven days end at 359. SoundHi 65536 is bit 16 of the high word, slot 48
    // counted from 0, and must not set a slot.
    const SavedBytes rows[] = {
        {"all slots set", R"([{"Sound":[{"SoundLo":4294967295,"SoundHi":65535}]}])", 0, 71, {1}},
        {"bit 48 is past the day", R"([{"Sound":[{"SoundLo":0,"SoundHi":65536}]}])", 0, 24, {0}},
        {"a slot byte 3 saves as 1", R"([{"Sound":[{},{"SoundLo":1}]}])", 0, 72, {1}},
        {"missing Snapshot and sendToFTP kept", R"([{}])", 0, 22, {1, 1}},
        {"missing RecordSwitch cleared", R"([{}])", 0, 16, {0}},
        {"kept gap after the plan", R"([{}])", 0, 360, {165}},
        {"kept tail", R"([{}])", 0, 462, {165}},
        {"size word", R"([{}])", 0, 0, {0x98, 2, 0, 0}},
    };
    expect_saved_bytes(a, sound, 664, "sound_alarm.json", rows, 1);
}

// ---------------------------------------------------------------------------
// Line rules.

TEST(PerimeterPeer, segments_ai_channel_and_linkage)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("perimeter.json"));
    a.mirror(line, zone);
    ASSERT_NE(a.login(), nullptr);
    std::string line_text;
    std::string zone_text;
    ASSERT_EQ(a.query(line, 1000, &line_text), 0);
    ASSERT_EQ(a.query(zone, 1000, &zone_text), 0);
    // Both messages have to render the same text from the mirrored records.
    EXPECT_EQ(line_text, zone_text);
    const Json::Value v = kvwraptest::parse(line_text);
    EXPECT_EQ(v[0]["RuleLine"].size(), 32u);
    EXPECT_EQ(v[0]["RuleLine"][0], kvwraptest::parse(R"({"x1":0,"y1":0,"x2":0,"y2":0})"));
    EXPECT_EQ(v[0]["RuleLine"][1], kvwraptest::parse(R"({"x1":0,"y1":-5,"x2":10,"y2":-20})"));
    EXPECT_EQ(v[0]["AIChannel"].asInt(), -1);
    EXPECT_EQ(v[0]["LineTwoWay"].asInt(), 2);
    EXPECT_FALSE(v[0].isMember("RuleTypeAdd"));
    // Segments start at byte 32 and take 8 bytes each, four signed 16-bit numbers. The third is at
    // 48 and the sixth at 72, which a list of three leaves alone. A 33rd segment would land at
    // 288, directly behind the array, so the bytes there must stay 255.
    const SavedBytes rows[] = {
        {"AIChannel -1 stores 255", R"([{"AIChannel":-1}])", 0, 30, {255}},
        {"RecordChannel -1 all bits", R"([{"RecordChannel":-1}])", 0, 16, {255, 255, 255, 255}},
        {"RecordChannel 3.9 stores 3", R"([{"RecordChannel":3.9}])", 0, 16, {3, 0, 0, 0}},
        {"three segments: the third written whole", R"([{"RuleLine":[{"x1":9},{"x1":9},{"x1":9}]}])", 0, 48,
         {9, 0, 0, 0, 0, 0, 0, 0}},
        {"three segments: later ones kept", R"([{"RuleLine":[{"x1":9},{"x1":9},{"x1":9}]}])", 0, 72,
         {7, 0, 7, 0, 7, 0, 7, 0}},
        {"missing AlarmOutManagerEx clears to 423", R"([{}])", 0, 423, {0}},
        {"kept byte 31", R"([{}])", 0, 31, {165}},
        {"missing array keeps the outputs", R"([{}])", 0, 12, {1, 2, 3, 4}},
        {"a long segment list writes the 32 of the record", R"([{"RuleLine":[)"
                                                           R"({},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},)"
                                                           R"({},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},)"
                                                           R"({"x1":5}]}])",
         0, 288, {255, 255, 255, 255}},
    };
    expect_saved_bytes(a, line, 424, "perimeter.json", rows);
    // The saves above changed the device's records, so the fixture is loaded and queried again
    // before the empty list is sent.
    ASSERT_TRUE(a.load("perimeter.json"));
    ASSERT_EQ(a.query(line, 1000), 0);
    ASSERT_EQ(a.save(line, "[]"), 0);
    EXPECT_EQ(a.last_set(line).size(), 2u); // the held records unchanged
}

TEST(PeopleCrossCountingPeer, own_layout)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("cross_counting.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(cross, 1000);
    EXPECT_EQ(v[0]["RuleTypeAdd"].asInt(), 4);
    EXPECT_EQ(v[0]["RuleType"].asInt(), 1);
    EXPECT_EQ(v[0]["IVALines"].asInt(), 1);
    EXPECT_EQ(v[0]["CloudVideoUpload"].asInt(), 1);
    EXPECT_EQ(v[0]["RuleLine"][0]["y1"].asInt(), 0);
    // These two keys belong to the 566 layout; RuleTypeAdd, in turn, is found here and not there.
    EXPECT_FALSE(v[0].isMember("LineTwoWay"));
    EXPECT_FALSE(v[0].isMember("AIChannel"));
    // Four bytes from 419 show both treatments at once: 420 and 421 are cleared because their keys
    // are missing, while 419 and 422 are kept. The size word 0xB8, 1 is 0x1B8, or 440.
    const SavedBytes rows[] = {
        {"missing AlarmOutManagerEx clears 320..415", R"([{}])", 0, 415, {0}},
        {"kept bytes 419 and 422", R"([{}])", 0, 419, {165, 0, 0, 165}},
        {"size word", R"([{}])", 0, 0, {0xB8, 1, 0, 0}},
    };
    expect_saved_bytes(a, cross, 440, "cross_counting.json", rows, 1);
}

// ---------------------------------------------------------------------------
// Audio, meter and display.

TEST(VoiceCtrlPeer, five_bytes_written_the_rest_kept)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("voice_ctrl.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(voice, 1000);
    EXPECT_EQ(v, kvwraptest::parse(R"({"VoiceCtrl":1,"MicInVolume":2,"LineOutVolume":3,"AdecEncoding":4,
                                       "AudioSampleRate":5,"AudioSampleEnable":6,"AdecEncodingSupport":7})"));
    EXPECT_EQ(a.query_json(voice, 1200), v);
    ASSERT_EQ(a.save(voice, R"({"MicInVolume":80,"AudioSampleEnable":0})"), 0);
    const std::vector<uint8_t> sent = a.last_head(voice);
    ASSERT_EQ(sent.size(), 24u);
    // Bytes 4 to 7 and byte 10 are written, with 0 for a missing key. AudioSampleEnable is only
    // shown: the text gives 0, yet byte 11 still holds the delivered 6.
    EXPECT_EQ(bytes(sent, 4, 10), (std::vector<uint8_t>{0, 80, 0, 0, 165, 165, 0, 6, 7, 165}));
}

TEST(TypeMeterRecognitionPeer, signed_fields_and_enable)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("meter.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(meter, 1000);
    EXPECT_EQ(v[0]["Enable"].asInt(), -1);
    EXPECT_EQ(v[0]["left"].asInt(), -5);
    EXPECT_EQ(v[0]["begangle"].asInt(), 270);
    // Enable is one signed byte, so -1 becomes 255. left is a signed 32-bit number in
    // little-endian order, so -2 becomes FE FF FF FF.
    const SavedBytes rows[] = {
        {"Enable -1 stores 255", R"([{"Enable":-1}])", 0, 40, {255}},
        {"missing initv writes 0", R"([{}])", 0, 32, {0, 0, 0, 0}},
        {"negative left whole", R"([{"left":-2}])", 0, 8, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"kept tail", R"([{}])", 0, 41, {165}},
    };
    expect_saved_bytes(a, meter, 48, "meter.json", rows, 1);
}

TEST(ShowIntellPeer, read_only_display_words)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("show_intell.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(display, 1000);
    ASSERT_EQ(v.size(), 2u);
    // 2147483648 is bit 31 alone and must come out unsigned; as a signed number it would be
    // negative.
    EXPECT_EQ(v[0]["AlramDisplay"].asUInt(), 2147483648u);
    EXPECT_EQ(v[0]["FtpPictureIsUsed"].asInt(), 5);
    EXPECT_EQ(v[1]["ch"].asInt(), 1);
    EXPECT_EQ(a.query_json(display, 1200), v);
    EXPECT_EQ(a.save(display, "[{}]"), 0); // answered done without a device call
    EXPECT_TRUE(a.store.sets(display).empty());
}

} // namespace
