// Live view without a device: the PTZ command table, the device-picture
// record, talk set-up, the preview's texts, and the window operations on a
// session whose play instance records what the wrapper asks of it.
#include "kv_sdk_wrapper.h"
#include "preview.h"
#include "ptz_control.h"
#include "talk.h"

#include "KvPlayer.h"
#include "fisheye/FishEyeTypes.h"
#include "play/PlayInstance.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// PTZ command table

using Bytes = std::vector<uint8_t>;

// Puts the lowest byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00, and
// uint32_t(-2) becomes FE FF FF FF.
Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The 40-byte parameter area from its leading bytes, zero after them.
Bytes area(std::initializer_list<Bytes> parts)
{
    // Joins the parts in the order given. A part shorter than four bytes is not padded, so it
    // would shift whatever follows it.
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    // Pads with zeros, and would also cut a longer list without a word. The longest lists here are
    // 4 + 4 + 32 bytes, which fill the 40 exactly.
    out.resize(40, 0);
    return out;
}

// One planned command in a form that compares with ==. The parameter bytes sit in a vector, so a
// mismatch anywhere in the 40 bytes fails and gtest can print both sides.
struct SentCommand {
    int32_t code;
    uint32_t channel;
    Bytes param;
};

// Copies the commands out of the plan in planning order, so the result does not depend on the plan
// staying alive.
std::vector<SentCommand> sent_of(const kvptz::ptz_plan &plan)
{
    std::vector<SentCommand> out;
    // Takes the full 40 bytes, not just the used ones, so that stray data after the last
    // meaningful word is noticed too.
    for (const auto &c : plan.commands)
        out.push_back({c.code, c.param.channel, Bytes(c.param.param, c.param.param + 40)});
    return out;
}

// One row of the table: a request, the protocol flavour it is planned for, and the commands
// expected from it. Name and json are plain pointers, so the text behind them must outlive the
// test run.
struct PtzCase {
    const char *name;
    const char *json;
    bool newVersion;
    int result;                      // of planning: 0, -3 or -12
    // In sending order; empty for a refused request, which must plan no command.
    std::vector<SentCommand> sent;
};

// gtest prints a failing parameter through this operator, so a failure shows the row's name
// instead of a dump of the object's bytes.
std::ostream &operator<<(std::ostream &os, const PtzCase &c) { return os << c.name; }

class PtzTable : public ::testing::TestWithParam<PtzCase> {};

// Plans the row's request without sending it, then compares result, number of commands and each
// command in turn. Refused rows pass through the same checks with an empty list.
TEST_P(PtzTable, request_becomes_command_code_and_parameter_area)
{
    const PtzCase &c = GetParam();
    const kvptz::ptz_plan plan = kvptz::plan_ptz(c.json, c.newVersion);
    ASSERT_EQ(plan.result, c.result);
    const auto got = sent_of(plan);
    // Has to stop the test on a mismatch: the loop below indexes both lists with got.size(), and
    // would read past the end of a shorter expected list.
    ASSERT_EQ(got.size(), c.sent.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, c.sent[i].code) << i;
        EXPECT_EQ(got[i].channel, c.sent[i].channel) << i;
        EXPECT_EQ(got[i].param, c.sent[i].param) << i;
    }
}

// First words of the parameter area. Old commands use 0 for start and 1 for stop; new ones use 2
// for stop, which leaves 0 and 1 free to carry a direction. kOne has the same bytes as kStopOld
// and serves where the word is not a stop flag.
const Bytes kStart = le32(0), kStopOld = le32(1), kStopNew = le32(2), kOne = le32(1);

// Builds a ptzcruise request for channel 2 whose list holds 1 to entries. PpCount stays 40
// whatever the list's length, so the tests can tell the announced count from the number of presets
// really listed.
std::string cruise_json(const char *flag, int entries)
{
    Json::Value v(Json::objectValue);
    v["ptz type"] = "ptzcruise";
    v["channel"] = 2;
    v["flag"] = flag;
    v["time"] = 300;  // cut to 8 bits: 44
    // Comes back as the first byte of the second word, 40, even when the list has three entries:
    // the count is taken from this field and not from the array.
    v["PpCount"] = 40;
    for (int i = 0; i < entries; ++i)
        v["Ppsarray"].append(i + 1);
    return Json::writeString(Json::StreamWriterBuilder(), v);
}

// The 32-byte preset list that follows two words in command 53. presets(3) is 1, 2, 3 and 29
// zeros; presets(40) would stop at 32, the room left in the 40-byte area.
Bytes presets(int n)
{
    Bytes b(32, 0);
    for (int i = 0; i < n && i < 32; ++i)
        b[size_t(i)] = uint8_t(i + 1);
    return b;
}

// These strings live at namespace scope because the table keeps only their c_str() pointers; a
// temporary would be gone before the tests run.
const std::string kCruise40 = cruise_json("start", 40);
const std::string kCruise3 = cruise_json("start", 3);
const std::string kCruiseStop = cruise_json("stop", 3);
// Neither start nor stop. The list is still sent, but the second command is then 51 with a first
// word of 0 instead of 54.
const std::string kCruiseOther = cruise_json("pause", 3);

// In normal requests the second word is the speed, zero when absent. A missing channel reads as 0,
// and a missing flag counts as stop. Preset indexes go out one higher: index 4 is sent as 5. Text
// that is no JSON object gives -3; an object with unusable content gives -12. Channel 4294967297
// is refused and not narrowed to 1. In Bytes{40, 44, 50, 0} the 40 is PpCount and 44 is 300 cut to
// 8 bits; 50 has no counterpart in the request. Row names become test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, PtzTable,
    ::testing::Values(
        PtzCase{"zoom_in_start_old", R"({"ptz type":"normal","channel":1,"speed":5,"operation":"zoom in","flag":"start"})",
                false, 0, {{11, 1, area({kStart, le32(5)})}}},
        PtzCase{"zoom_in_start_new", R"({"ptz type":"normal","channel":1,"speed":5,"operation":"zoom in","flag":"start"})",
                true, 0, {{103, 1, area({le32(1), le32(5)})}}},
        PtzCase{"zoom_in_stop_old", R"({"ptz type":"normal","channel":1,"operation":"zoom in","flag":"stop"})", false, 0,
                {{11, 1, area({kStopOld})}}},
        PtzCase{"zoom_in_stop_new", R"({"ptz type":"normal","channel":1,"operation":"zoom in","flag":"stop"})", true, 0,
                {{103, 1, area({kStopNew})}}},
        PtzCase{"zoom_out_start_new", R"({"ptz type":"normal","operation":"zoom out","flag":"start"})", true, 0,
                {{103, 0, area({kStart})}}},
        PtzCase{"focus_far_start_new", R"({"ptz type":"normal","operation":"focus far","flag":"start"})", true, 0,
                {{104, 0, area({le32(1)})}}},
        PtzCase{"focus_near_old", R"({"ptz type":"normal","operation":"focus near","flag":"start"})", false, 0,
                {{13, 0, area({kStart})}}},
        PtzCase{"left_stop_old", R"({"ptz type":"normal","channel":3,"speed":-2,"operation":"left","flag":"stop"})",
                false, 0, {{3, 3, area({kStopOld, le32(uint32_t(-2))})}}},
        PtzCase{"left_stop_new", R"({"ptz type":"normal","channel":3,"operation":"left","flag":"stop"})", true, 0,
                {{3, 3, area({kStopNew})}}},
        PtzCase{"auto_scan_old", R"({"ptz type":"normal","operation":"auto scan","flag":"start"})", false, 0,
                {{21, 0, area({kStart})}}},
        PtzCase{"auto_scan_new", R"({"ptz type":"normal","operation":"auto scan","flag":"start"})", true, 0,
                {{105, 0, area({kStart})}}},
        PtzCase{"refresh_missing_channel", R"({"ptz type":"normal","operation":"refresh"})", false, 0,
                {{107, 0, area({kStopOld})}}},
        PtzCase{"preset_index_0_is_preset_1", R"({"ptz type":"preset","channel":2,"index":0,"operation":"call","time":7})",
                false, 0, {{93, 2, area({le32(1), le32(7)})}}},
        PtzCase{"preset_set", R"({"ptz type":"preset","index":4,"operation":"set"})", false, 0,
                {{91, 0, area({le32(5)})}}},
        PtzCase{"preset_clear", R"({"ptz type":"preset","index":4,"operation":"clear"})", false, 0,
                {{92, 0, area({le32(5)})}}},
        PtzCase{"cruise_stop", R"({"ptz type":"cruise","channel":1,"speed":6,"time":9,"flag":"stop"})", false, 0,
                {{51, 1, area({kOne, kOne, le32(9), le32(6)})}}},
        PtzCase{"cruise_start", R"({"ptz type":"cruise","channel":1,"speed":6,"time":9,"flag":"start"})", false, 0,
                {{51, 1, area({kStart, kOne, le32(9), le32(6)})}}},
        PtzCase{"ptzcruise_40_entries_send_32", kCruise40.c_str(), false, 0,
                {{53, 2, area({kOne, Bytes{40, 44, 50, 0}, presets(32)})}, {54, 2, area({kOne})}}},
        PtzCase{"ptzcruise_3_entries_new_version", kCruise3.c_str(), true, 0,
                {{53, 2, area({kOne, Bytes{40, 44, 50, 0}, presets(3)})}, {54, 2, area({kOne})}}},
        PtzCase{"ptzcruise_stop_sends_only_51", kCruiseStop.c_str(), false, 0, {{51, 2, area({kOne, kOne})}}},
        PtzCase{"ptzcruise_other_flag_lists_then_halts", kCruiseOther.c_str(), false, 0,
                {{53, 2, area({kOne, Bytes{40, 44, 50, 0}, presets(3)})}, {51, 2, area({kStart, kOne})}}},
        PtzCase{"preset_on_new_version", R"({"ptz type":"preset","index":0,"operation":"call"})", true, -12, {}},
        PtzCase{"cruise_on_new_version", R"({"ptz type":"cruise","flag":"start"})", true, -12, {}},
        PtzCase{"unknown_operation", R"({"ptz type":"normal","operation":"spin"})", false, -12, {}},
        PtzCase{"unknown_preset_operation", R"({"ptz type":"preset","operation":"move"})", false, -12, {}},
        PtzCase{"unknown_type", R"({"ptz type":"lens","operation":"up"})", false, -12, {}},
        PtzCase{"missing_type", R"({"operation":"up"})", false, -12, {}},
        PtzCase{"channel_2147483648", R"({"ptz type":"normal","channel":2147483648,"operation":"up"})", false, -12, {}},
        PtzCase{"channel_negative", R"({"ptz type":"preset","channel":-1,"operation":"call"})", false, -12, {}},
        PtzCase{"channel_beyond_32_bits", R"({"ptz type":"normal","channel":4294967297,"operation":"up"})", false, -12,
                {}},
        PtzCase{"channel_as_text", R"({"ptz type":"normal","channel":"1","operation":"up"})", false, -12, {}},
        PtzCase{"presets_not_an_array", R"({"ptz type":"ptzcruise","flag":"start","Ppsarray":5})", false, -12, {}},
        PtzCase{"array_not_object", R"([1,2])", false, -3, {}},
        PtzCase{"number_not_object", "7", false, -3, {}},
        PtzCase{"not_json", "{ptz", false, -3, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// One lens request and what it must become; action is the first word of the parameter area, where
// direction and stop share one value.
struct LensCase {
    const char *operation;
    const char *flag;
    int32_t code;
    uint32_t action;
};

// plan_new_ptz is called directly here, with channel and speed fixed, so the rows differ only in
// operation and flag.
TEST(NewPtzTable, lens_operations_carry_direction_in_the_action)
{
    // Zoom in and focus far start with action 1, their opposites with 0, and stop gives 2 whatever
    // the direction. The direction counts only for the flag start: focus far with "hold" falls
    // back to 0.
    const LensCase cases[] = {
        {"zoom out", "start", 103, 0}, {"zoom in", "start", 103, 1},   {"focus near", "start", 104, 0},
        {"focus far", "start", 104, 1}, {"zoom in", "stop", 103, 2},   {"focus far", "hold", 104, 0},
        {"zoom position", "start", 101, 0}, {"focus position", "start", 102, 0}, {"auto focus", "stop", 105, 2},
        {"restore", "start", 100, 0},   {"refresh", "start", 107, 0},
    };
    for (const LensCase &c : cases) {
        Json::Value v(Json::objectValue);
        v["ptz type"] = "normal";
        v["channel"] = 4;
        v["speed"] = 3;
        v["operation"] = c.operation;
        v["flag"] = c.flag;
        const auto plan = kvptz::plan_new_ptz(Json::writeString(Json::StreamWriterBuilder(), v).c_str());
        ASSERT_EQ(plan.result, 0) << c.operation;
        const auto sent = sent_of(plan);
        // Guards the sent[0] reads below; a lens operation is expected to be a single command.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, c.code) << c.operation;
        EXPECT_EQ(sent[0].channel, 4u);
        EXPECT_EQ(sent[0].param, area({le32(c.action), le32(3)})) << c.operation << " " << c.flag;
    }
    // Movement such as "up" is not accepted by this planner, nor is a preset request even when its
    // operation would be a valid lens one. Both give -12, as a negative channel does; an array
    // gives -3 because it is no object.
    EXPECT_EQ(kvptz::plan_new_ptz(R"({"ptz type":"normal","operation":"up","flag":"start"})").result, -12);
    EXPECT_EQ(kvptz::plan_new_ptz(R"({"ptz type":"preset","operation":"zoom in"})").result, -12);
    EXPECT_EQ(kvptz::plan_new_ptz(R"({"ptz type":"normal","channel":-5,"operation":"zoom in"})").result, -12);
    EXPECT_EQ(kvptz::plan_new_ptz("[]").result, -3);
}

// Runs a real two-command plan against scripted answers instead of a device, and checks both the
// mapped result and how many commands went out.
TEST(PtzRun, sdk_results_map_and_a_failed_first_command_sends_nothing_more)
{
    struct RunCase {
        // What the fake SDK returns, by call number. Two answers are listed even where one call is
        // expected, so an unwanted second call shows up as a wrong count and not as a read past
        // the end.
        std::vector<int> answers;
        int result;
        size_t sent;
    };
    // An answer of 1 is success, 2 becomes -18 and 0 becomes -1. With {2, 1} the run ends after
    // the first command with -18; with {1, 2} both are sent and the second decides. 0x101 keeps
    // only its low byte, 1, and so succeeds.
    const RunCase cases[] = {
        {{1, 1}, 0, 2},
        {{2, 1}, -18, 1},   // the preset list refused: the run is not sent
        {{0, 1}, -1, 1},
        {{1, 2}, -18, 2},
        {{1, 0}, -1, 2},
        {{1, 0x101}, 0, 2},  // the result is a signed 8-bit value
    };
    for (const RunCase &c : cases) {
        // Planned afresh for every row, so no row sees a plan that an earlier run has handled.
        kvptz::ptz_plan plan = kvptz::plan_ptz(kCruise3.c_str(), false);
        ASSERT_EQ(plan.commands.size(), 2u);
        std::vector<int32_t> codes;
        const int r = kvptz::run_plan(plan, [&](int32_t code, KvNetPtzCommandParam *) {
            // Recorded before the answer is picked, which is why the index below is size() - 1:
            // the first call reads answers[0].
            codes.push_back(code);
            return c.answers[codes.size() - 1];
        });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(codes.size(), c.sent);
        // The preset list, 53, must go first, since the run command 54 refers to what it sets.
        EXPECT_EQ(codes.front(), 53);
    }
}

// The picture's path goes into a field of 260 bytes (259 and the
// terminator) whole or not at all: one longer is refused (-22), where it was
// cut and the picture written under another name.
TEST(DeviceCapture, record_holds_channel_whole_path_and_value_8)
{
    // One record serves all the calls below, so values left by an earlier request would show if
    // plan_capture did not overwrite them.
    KvNetDevCaptureParam p;
    // Two lengths that fit, the second filling the field up to its terminator, and the first one
    // that does not.
    for (std::size_t bytes : {std::size_t(258), std::size_t(259), std::size_t(260)}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        // "/tmp/" is 5 characters, hence bytes - 5 for the rest. The subtraction is unsigned, so a
        // length under 5 would wrap to a huge number.
        const std::string path = "/tmp/" + std::string(bytes - 5, 'x');
        Json::Value v(Json::objectValue);
        v["channel"] = 6;
        v["picture name"] = path;
        const int r = kvptz::plan_capture(Json::writeString(Json::StreamWriterBuilder(), v).c_str(), p);
        if (bytes > 259) {
            EXPECT_EQ(r, -22);
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(p.channel, 6u);
        EXPECT_EQ(p.reserved0, 0u);
        EXPECT_EQ(p.reserved1, 0u);
        EXPECT_EQ(std::string(p.path), path);
        EXPECT_EQ(std::uint64_t(p.request_value), 8u); // packed member: compared by value
        EXPECT_EQ(p.reserved2, 0u);
    }

    // Arrays, bare numbers and a null pointer share one result, so a null request must be caught
    // before it is parsed.
    EXPECT_EQ(kvptz::plan_capture("[]", p), -3);
    EXPECT_EQ(kvptz::plan_capture("12", p), -3);
    EXPECT_EQ(kvptz::plan_capture(nullptr, p), -3);
    // An empty object is a valid request. The record was given channel 6 and a long path earlier,
    // so the zeros checked next show that missing fields are reset and not left as they were.
    ASSERT_EQ(kvptz::plan_capture("{}", p), 0);
    EXPECT_EQ(p.channel, 0u);
    EXPECT_EQ(p.path[0], '\0');
}

// ---------------------------------------------------------------------------
// Talk set-up

struct TalkCase {
    // The request as text; it goes through the JSON parser like a caller's request would.
    const char *json;
    // Expected bytes of the net record: toChannel is compared with new_protocol, fullDuplex with
    // full_duplex and analogue with analog_channel.
    uint8_t toChannel, fullDuplex, analogue;
    // Expected fields of the audio record: external stands for external_capture, mode for
    // talk_mode and option for talk_option.
    int32_t rate, codec, fourth, external, mode, option;
    bool db;
};

// make_settings works on parsed JSON alone, so the whole mapping from request to records is
// checked without opening a talk session.
TEST(TalkSettings, mode_echo_cancellation_rate_and_codec)
{
    // In full duplex, no echo cancellation gives fourth 1 and option 0, "enable aec" gives 0 and
    // 1, and adding "enable kv aec" gives 0 and 2. Half duplex ignores both switches and keeps 1
    // and 0. "old mode" takes "enable kv aec" by itself. "walkie talkie" and a missing talk mode
    // give the same values as half duplex. A sample rate of 0 counts as absent and becomes 8000.
    const TalkCase cases[] = {
        {R"({"talk mode":"full duplex","enable aec":true,"enable kv aec":true})", 1, 1, 0, 8000, 1, 0, 0, 1, 2, false},
        {R"({"talk mode":"full duplex"})", 1, 1, 0, 8000, 1, 1, 0, 1, 0, false},
        {R"({"talk mode":"full duplex","enable aec":true})", 1, 1, 0, 8000, 1, 0, 0, 1, 1, false},
        {R"({"talk mode":"half duplex","enable aec":true,"enable kv aec":true})", 1, 0, 0, 8000, 1, 1, 0, 2, 0, false},
        {R"({"talk mode":"walkie talkie","sample rate":0})", 1, 0, 0, 8000, 1, 1, 0, 2, 0, false},
        {R"({"talk mode":"old mode","enable kv aec":true,"sample rate":16000})", 0, 0, 0, 16000, 1, 0, 0, 1, 2, false},
        {R"({"talk mode":"analogue audio","audio format":"g726 asf","disable record":true})", 0, 0, 1, 8000, 38, 1, 1, 1,
         0, false},
        {R"({"audio format":"g726 asf 32","enable db":true})", 1, 0, 0, 8000, 38, 1, 0, 2, 0, true},
        {R"({"audio format":"g726 asf 40"})", 1, 0, 0, 8000, 39, 1, 0, 2, 0, false},
        {R"({"audio format":"g726 asf 24"})", 1, 0, 0, 8000, 37, 1, 0, 2, 0, false},
        {R"({"audio format":"g726 asf 16"})", 1, 0, 0, 8000, 36, 1, 0, 2, 0, false},
        {R"({"audio format":"aac lc"})", 1, 0, 0, 8000, 10, 1, 0, 2, 0, false},
        {R"({"audio format":"G726 ASF"})", 1, 0, 0, 8000, 1, 1, 0, 2, 0, false},
    };
    for (const TalkCase &c : cases) {
        Json::Value req;
        std::istringstream in(c.json);
        // A row that does not parse ends the test here; otherwise make_settings would be judged on
        // an empty value.
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &req, nullptr));
        const talk::settings s = talk::make_settings(req);
        EXPECT_EQ(s.net.new_protocol, c.toChannel) << c.json;
        EXPECT_EQ(s.net.full_duplex, c.fullDuplex) << c.json;
        EXPECT_EQ(s.net.analog_channel, c.analogue) << c.json;
        EXPECT_EQ(s.net.speaker_channel, 0) << c.json;
        EXPECT_EQ(s.audio.sample_rate, c.rate) << c.json;
        EXPECT_EQ(s.audio.bits_per_sample, 16) << c.json;
        // The bit rate in the format name picks 36 to 39: 16 gives 36, 24 gives 37, 32 gives 38
        // and 40 gives 39. "g726 asf" without a number means 38 as well. Names are case-sensitive,
        // and an unknown one such as "G726 ASF" falls back to 1.
        EXPECT_EQ(s.audio.codec, c.codec) << c.json;
        EXPECT_EQ(s.audio.fourth, c.fourth) << c.json;
        EXPECT_EQ(s.audio.fifth, 0) << c.json;
        // Set by "disable record": the one row that has it expects 1, the others 0.
        EXPECT_EQ(s.audio.external_capture, c.external) << c.json;
        EXPECT_EQ(s.audio.talk_mode, c.mode) << c.json;
        EXPECT_EQ(s.audio.talk_option, c.option) << c.json;
        EXPECT_EQ(s.enableDb, c.db) << c.json;
    }
}

// The SDK reads this record by position. A field added, removed or resized before any of these
// would move them, and the library would take a callback pointer from the wrong bytes without a
// compile error.
TEST(TalkRecord, request_record_layout_matches_the_sdk)
{
    EXPECT_EQ(offsetof(KvNetDualtalkParam, new_protocol), 28u);
    EXPECT_EQ(offsetof(KvNetDualtalkParam, channel), 32u);
    EXPECT_EQ(offsetof(KvNetDualtalkParam, status_callback), 40u);
    EXPECT_EQ(offsetof(KvNetDualtalkParam, speaker_channel), 56u);
}

// ---------------------------------------------------------------------------
// Preview texts

TEST(PreviewTexts, stream_type_codes)
{
    // The match is exact: a capital letter or a trailing blank makes the text unknown, and unknown
    // texts give 0, the main stream's code. A misspelt name therefore opens the main stream
    // instead of failing.
    const std::pair<const char *, int> cases[] = {
        {"main stream", 0},  {"sub stream", 1},          {"mobile stream", 2}, {"zero stream", 4},
        {"zero channel stream", 4}, {"fourth stream", 6}, {"Sub Stream", 0},    {"sub stream ", 0},
        {"", 0},             {"third stream", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(preview::stream_code(c.first), c.second) << c.first;
}

// The two lookups differ on unknown codes: events give a null pointer, which a caller has to test
// for, while player messages give a real text.
TEST(PreviewTexts, stream_events_and_player_messages)
{
    // nullptr marks an event that has no text. 200, 205 and 350 lie outside or between the known
    // codes, so gaps in the range are covered too.
    const std::pair<uint32_t, const char *> events[] = {
        {200, nullptr},
        {201, "start open stream"},
        {202, "open stream success"},
        {203, "open stream failed"},
        {204, "preivew closed"},
        {205, nullptr},
        {208, "max preivew number"},
        {209, "network frame arrieved"},
        {306, "device playback"},
        {308, "not enough bandwidth"},
        {309, "no authority"},
        {323, "preview active failed"},
        {326, "4k frame"},
        {340, "device refused"},
        {350, nullptr},
    };
    for (const auto &e : events) {
        const char *t = preview::stream_event_text(e.first);
        if (e.second)
            EXPECT_STREQ(t, e.second) << e.first;
        else
            EXPECT_EQ(t, nullptr) << e.first;
    }
    const std::pair<unsigned, const char *> messages[] = {
        {21, "create decoder failed"}, {31, "file create failed"}, {32, "file write failed"},
        {34, "fisheye frame"}, {35, "normal frame"}, {40, "render picture"},
        {41, "device lost"},           {42, "device reset"},  {43, "file play next"}, {99, "unknown error"},
        {0, "unknown error"},
    };
    for (const auto &m : messages)
        EXPECT_STREQ(preview::player_message_text(m.first), m.second) << m.first;
    // The exact layout counts, tab and blanks included: callers get this text as it is, with no
    // newline at its end.
    EXPECT_EQ(preview::status_json("preivew closed"), "{\n\t\"status\" : \"preivew closed\"\n}");
}

// Offsets and the total size are pinned because the SDK finds the fields by position.
// data_callback at 16 and user at 24 leave 8 bytes for the function pointer, so these numbers hold
// for a 64-bit build.
TEST(PreviewRecord, request_record_layout_matches_the_sdk)
{
    EXPECT_EQ(sizeof(KvNetPreviewParam), 320u);
    EXPECT_EQ(offsetof(KvNetPreviewParam, stream_type), 4u);
    EXPECT_EQ(offsetof(KvNetPreviewParam, auto_reconnect), 12u);
    EXPECT_EQ(offsetof(KvNetPreviewParam, data_callback), 16u);
    EXPECT_EQ(offsetof(KvNetPreviewParam, user), 24u);
    EXPECT_EQ(offsetof(KvNetPreviewParam, status_callback), 48u);
    EXPECT_EQ(offsetof(KvNetPreviewParam, json_status_callback), 56u);
}

// ---------------------------------------------------------------------------
// Window operations on a recording play instance

struct RecordingPlay final : CPlayInstance {
    // Returned by each method that goes through note(), so one assignment makes the whole player
    // succeed (0) or fail.
    int answer = 0;
    // Names of the noted operations in call order. Methods that do not use note(), such as
    // GetVolume_s and AdjustViewArea, leave no entry.
    std::vector<std::string> calls;
    int width = 0;
    int height = 0;
    // The accepted texts map to 0 to 3, so a -1 that is still here means the player was not asked.
    int proportion = -1;
    int fishMode = -1;
    std::vector<_FISH_CONTROL_REQ_S_> fish;
    // One entry per call, in the player's order: left, right, top, bottom.
    std::vector<std::array<int, 4>> views;
    std::string recordPath, recordPicture, recordPassword;
    bool recordPasswordNull = false;
    int32_t recordMax = -1;
    // Starts as a non-null marker, so that a null found later must have been passed in. It is
    // compared and not dereferenced.
    const void *recordBackup = reinterpret_cast<const void *>(1);
    std::string switchPath;
    bool switchPasswordNull = false;
    // Starts away from 0 because 0 is the value the switch request is expected to carry.
    uint32_t switchValue = 99;
    std::string capturePath;
    int captureFormat = -1;
    void *captureUser = nullptr;
    int volume = 50;
    KvPlayFrameInfo info{};

    int note(const char *name)
    {
        calls.push_back(name);
        return answer;
    }
    int OpenSound() override { return note("open sound"); }
    int CloseSound() override { return note("close sound"); }
    // Keeps the value even when the answer is a failure, so a test can read back what was asked
    // last.
    int SetVolume_s(int v) override
    {
        volume = v;
        return note("volume");
    }
    int GetVolume_s() override { return volume; }
    int SetMute_s(bool m) override { return note(m ? "mute on" : "mute off"); }
    // Copies the texts, since the pointers need only be good during the call. Null becomes
    // "(null)" because a std::string cannot be built from a null pointer; for the password a
    // separate flag tells null from an empty text.
    int StartlocalrecordFileEx(KvFILE_INFO_EX *i) override
    {
        recordPath = i->path ? i->path : "(null)";
        recordPicture = i->picture_path ? i->picture_path : "(null)";
        recordPasswordNull = i->password == nullptr;
        recordPassword = i->password ? i->password : "";
        recordMax = i->max_file_mib;
        recordBackup = i->backup_info;
        return note("start record");
    }
    // Writes two distinct fixed values, so a caller that swaps begin and end is noticed.
    int StopLocalRecord(uint64_t &b, uint64_t &e) override
    {
        b = 111;
        e = 222;
        return note("stop record");
    }
    int SwitchRecordFile(const _SwitchRecordFileParam_ *p) override
    {
        switchPath = p->path ? p->path : "(null)";
        switchPasswordNull = p->password == nullptr;
        switchValue = p->value;
        return note("switch record");
    }
    int CapturePicture(const char *path) override
    {
        capturePath = path ? path : "(null)";
        return note("capture");
    }
    // The callback is left unnamed and is not called: no picture is delivered, just the format and
    // the user pointer are kept.
    int CapturePictureBuf(KvPlayCaptureBufCallback, void *user, int format) override
    {
        captureUser = user;
        captureFormat = format;
        return note("capture buf");
    }
    int RenderActualProportion(int mode) override
    {
        proportion = mode;
        return note("proportion");
    }
    // Fails on purpose whatever answer says, so a caller that passed the result on would be
    // caught.
    int FishSetMode(int mode) override
    {
        fishMode = mode;
        return -1;  // not looked at
    }
    // Stores a copy of the request, because the wrapper's own object need not outlive the call.
    int FishControl(_FISH_CONTROL_REQ_S_ *q) override
    {
        fish.push_back(*q);
        return note("fish control");
    }
    // Succeeds even while the size is still 0 x 0, which is how the tests stand for the time
    // before the first picture.
    int GetPlayPicSize(int *w, int *h) override
    {
        if (w)
            *w = width;
        if (h)
            *h = height;
        return 0;
    }
    int AdjustViewArea(int l, int r, int t, int b) override
    {
        views.push_back({l, r, t, b});
        return 0;
    }
    int WindowInZoomStatus() override { return 1; }
    // Returns the length it was given, which lets a test choose the player's result: 4 is a
    // success, -3 a failure.
    int UploadPictureFromMemory(const char *, int length) override { return length; }
    int GetFrameInfo(KvPlayFrameInfo *out) override
    {
        *out = info;
        return 0;
    }
    // Adds 1 to both figures, so the text made from them shows whether the decoder's or the
    // network's numbers were asked for.
    int GetNetFrameInfo(KvPlayFrameInfo *out) override
    {
        out->frames_per_second = info.frames_per_second + 1;
        out->bits_per_second = info.bits_per_second + 1;
        return 0;
    }
    int LostPlay(const _LostPlayParam_ *) override { return note("lost"); }
    int ResetPlay(const _ResetPlayParam_ *) override { return note("reset"); }
    int DrawLine(const kv_rect *, int) override { return note("line"); }
};

// A session of a kind that offers none of the kind-specific operations.
class PlainSession final : public base_instance {
public:
    // Built without a device. The player arrives as an untyped pointer and is borrowed from the
    // fixture. RecordingPlay must keep CPlayInstance as its single base, so that the same address
    // is good for both types.
    explicit PlainSession(void *play) : base_instance(nullptr, kv_kind_search_record, "search_record", "dev")
    {
        play_ = play;
    }
    int stop() override { return 0; }
};

class WindowOps : public ::testing::Test {
protected:
    // Declared before the sessions because members are built in order and destroyed in reverse:
    // the player exists before session takes its address and outlasts it. gtest makes a new
    // fixture for each test, so the records start empty.
    RecordingPlay play;
    PlainSession session{&play};
    // A valid session with no player behind it, which is a different case from a null session.
    PlainSession bare{nullptr};
    void *ses() { return &session; }
};

// The other arguments are usable wherever the call takes some, so a refusal comes from the missing
// session.
TEST_F(WindowOps, null_session_is_refused_by_every_call)
{
    kv_rect r{0, 0, 1, 1};
    kv_color color{};
    char buf[64];
    int w = 0, h = 0;
    record_ex_param rec{};
    capture_picture_buf_param cap{};
    // Gathered in one array so that a single loop checks them; the index in the failure message
    // counts the calls in the order written here.
    const int results[] = {
        kv_switch_stream_type(nullptr, "{}"), kv_set_play_mode(nullptr, "{}"), kv_request_more_frame(nullptr),
        kv_open_sound(nullptr), kv_close_sound(nullptr), kv_set_volume(nullptr, 1), kv_get_volume(nullptr),
        kv_set_mute_on(nullptr), kv_set_mute_off(nullptr), kv_start_record(nullptr, "{}"), kv_stop_record(nullptr),
        kv_stop_record_ex(nullptr, &rec), kv_manual_switch_record(nullptr, "{}"), kv_capture_picture(nullptr, "{}"),
        kv_capture_picture_to_buf(nullptr, &cap), kv_set_video_proportion(nullptr, "{}"),
        kv_set_fishsye_mode(nullptr, KV_FISHEYE_COMB_NONE), kv_fisheye_mouse_control(nullptr, "{}"),
        kv_fisheye_ptz_control(nullptr, "{}"), kv_set_color(nullptr, &color), kv_draw_line(nullptr, &r, 1),
        kv_draw_rect(nullptr, &r, 1), kv_draw_solid_rect(nullptr, &r, 1, 0.5f), kv_draw_hollow_circle(nullptr, &r, 1),
        kv_draw_text(nullptr, "t", &r), kv_delete_picture(nullptr, 1), kv_set_picture(nullptr, nullptr, nullptr),
        kv_draw_picture(nullptr, 1, &r, 1.0f), kv_get_frame_width_and_height(nullptr, &w, &h),
        kv_adjust_render_frame_rect(nullptr, &r), kv_get_stream_info(nullptr, buf, 64),
        kv_get_net_stream_info(nullptr, buf, 64), kv_play_lost(nullptr, nullptr), kv_play_reset(nullptr, nullptr),
        kv_stop_preview(nullptr), kv_stop_talk(nullptr), kv_talk_send_record_data(nullptr)};
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], -5) << "call " << i;
    // Calls whose result is a state or an amount answer 0 for a null session, since a negative
    // code would read as "zoomed" or as a length.
    EXPECT_EQ(kv_window_in_zoom_status(nullptr), 0);
    EXPECT_EQ(kv_upload_picture_from_memory(nullptr, "abc", 3), 0);
    // Starts at 1, so the 0 found afterwards must have been written by the call even though there
    // was no session.
    int flag = 1;
    EXPECT_EQ(kv_get_decoded_frame(nullptr, &flag), 0);
    EXPECT_EQ(flag, 0);
    // The parameter record exists but names no session; a null record, tested above, gives the
    // same -5.
    talk_send_record_data_param noSession{};
    EXPECT_EQ(kv_talk_send_record_data(&noSession), -5);
    EXPECT_EQ(kv_start_preview(nullptr), nullptr);
    // A start returns a handle and has no room for an error code, so a missing record and a
    // missing device both come back as a null pointer.
    _preview_param_ noDevice{};
    EXPECT_EQ(kv_start_preview(&noDevice), nullptr);
}

// A missing device has its own code, -4, distinct from the -5 of a missing session. The talk
// starts return handles and so give null.
TEST_F(WindowOps, null_device_is_refused)
{
    EXPECT_EQ(kv_ptz_control(nullptr, "{}"), -4);
    EXPECT_EQ(kv_new_ptz_control(nullptr, "{}"), -4);
    EXPECT_EQ(kv_capture_picture_from_device(nullptr, "{}"), -4);
    EXPECT_EQ(kv_start_talk_to_device(nullptr, "{}", nullptr, nullptr), nullptr);
    EXPECT_EQ(kv_start_talk_to_channel(nullptr, "{}", nullptr, nullptr), nullptr);
    EXPECT_EQ(kv_start_talk_to_device_v1(nullptr), nullptr);
    talk_to_channel_param p{};
    EXPECT_EQ(kv_start_talk_to_channel_v1(&p), nullptr);
}

TEST_F(WindowOps, session_without_play_instance)
{
    kv_rect r{0.1f, 0.1f, 0.9f, 0.9f};
    kv_color color{};
    // Odd starting values, to show whether the size call writes to them when there is no player.
    int w = -7, h = -7;
    char buf[64];
    // Sound, recording and capture: -1.
    EXPECT_EQ(kv_open_sound(&bare), -1);
    EXPECT_EQ(kv_set_volume(&bare, 3), -1);
    EXPECT_EQ(kv_get_volume(&bare), -1);
    EXPECT_EQ(kv_set_mute_on(&bare), -1);
    EXPECT_EQ(kv_start_record(&bare, "{}"), -1);
    EXPECT_EQ(kv_start_record(&bare, "not json"), -1);  // -1 comes before the text is read
    EXPECT_EQ(kv_stop_record(&bare), -1);
    EXPECT_EQ(kv_stop_record_ex(&bare, nullptr), -1);
    EXPECT_EQ(kv_capture_picture(&bare, "{}"), -1);
    EXPECT_EQ(kv_set_video_proportion(&bare, "{}"), -1);
    EXPECT_EQ(kv_fisheye_ptz_control(&bare, "{}"), -1);
    EXPECT_EQ(kv_get_stream_info(&bare, buf, 64), -1);
    // Drawing: 0, nothing done.
    EXPECT_EQ(kv_set_color(&bare, &color), 0);
    EXPECT_EQ(kv_draw_line(&bare, &r, 1), 0);
    EXPECT_EQ(kv_draw_text(&bare, "x", &r), 0);
    EXPECT_EQ(kv_delete_picture(&bare, 3), 0);
    // Reports success without writing the size, so a caller has to initialise both numbers itself.
    EXPECT_EQ(kv_get_frame_width_and_height(&bare, &w, &h), 0);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(kv_adjust_render_frame_rect(&bare, &r), 0);
    EXPECT_EQ(kv_window_in_zoom_status(&bare), 0);
    EXPECT_EQ(kv_upload_picture_from_memory(&bare, "abc", 3), 0);
    EXPECT_EQ(kv_play_lost(&bare, nullptr), 0);
    EXPECT_EQ(kv_play_reset(&bare, "{}"), 0);
}

// PlainSession overrides nothing but stop(), so the answers seen here are base_instance's
// defaults: -1 for an operation the kind does not offer.
TEST_F(WindowOps, kind_specific_operations_give_the_base_result)
{
    EXPECT_EQ(kv_switch_stream_type(ses(), R"({"stream type":"sub stream"})"), -1);
    EXPECT_EQ(kv_set_play_mode(ses(), "{}"), -1);
    EXPECT_EQ(kv_request_more_frame(ses()), -1);
    talk_send_record_data_param p{ses(), "pcm", 3};
    EXPECT_EQ(kv_talk_send_record_data(&p), -1);
    int flag = 0;
    EXPECT_EQ(kv_get_decoded_frame(ses(), &flag), 0);  // a device-less session: asked directly
    EXPECT_EQ(flag, 1);
}

TEST_F(WindowOps, player_answers_map_to_zero_or_minus_one)
{
    // Zero alone counts as success; a positive 3 is turned into -1 just like the negative answers.
    for (int answer : {0, -1, -2, 3}) {
        play.answer = answer;
        const int want = answer == 0 ? 0 : -1;
        EXPECT_EQ(kv_open_sound(ses()), want);
        EXPECT_EQ(kv_close_sound(ses()), want);
        // A different volume for each round: 30, 29, 28, then 33. The last one is read back after
        // the loop.
        EXPECT_EQ(kv_set_volume(ses(), 30 + answer), want);
        EXPECT_EQ(kv_set_mute_on(ses()), want);
        EXPECT_EQ(kv_set_mute_off(ses()), want);
        EXPECT_EQ(kv_stop_record(ses()), want);
        EXPECT_EQ(kv_capture_picture(ses(), R"({"picture name":"/tmp/a.png"})"), want);
        // Drawing results are not looked at.
        kv_rect r{0, 0, 1, 1};
        EXPECT_EQ(kv_draw_line(ses(), &r, 1), 0);
        EXPECT_EQ(kv_play_lost(ses(), "ignored"), 0);
    }
    // The volume is passed through as a value and not mapped to 0 or -1. It is 33 although the
    // player answered 3, a failure, when it was set.
    EXPECT_EQ(kv_get_volume(ses()), 33);
    EXPECT_EQ(play.capturePath, "/tmp/a.png");
}

TEST_F(WindowOps, local_recording_requests)
{
    // The line break falls between two members, where JSON allows white space, so the raw string
    // stays one valid object.
    ASSERT_EQ(kv_start_record(ses(), R"({"file name":"/r/a.mp4","picture name":"/r/a.png","password":"pw",
                                        "max single file size":512})"),
              0);
    EXPECT_EQ(play.recordPath, "/r/a.mp4");
    EXPECT_EQ(play.recordPicture, "/r/a.png");
    EXPECT_EQ(play.recordPassword, "pw");
    EXPECT_EQ(play.recordMax, 512);
    EXPECT_EQ(play.recordBackup, nullptr);
    ASSERT_EQ(kv_start_record(ses(), R"({"file name":"/r/b.avi"})"), 0);
    // A password missing from the request reaches the player as a null pointer, not as an empty
    // text; a missing size limit becomes 0.
    EXPECT_TRUE(play.recordPasswordNull);
    EXPECT_EQ(play.recordMax, 0);
    EXPECT_EQ(kv_start_record(ses(), "[1]"), -3);

    // Switching takes over just the file name: the size of 3 in the request does not reach the
    // player, whose value is 0, and the password is null.
    ASSERT_EQ(kv_manual_switch_record(ses(), R"({"file name":"/r/c.dat","picture name":"x","max single file size":3})"),
              0);
    EXPECT_EQ(play.switchPath, "/r/c.dat");
    EXPECT_TRUE(play.switchPasswordNull);
    EXPECT_EQ(play.switchValue, 0u);
    EXPECT_EQ(kv_manual_switch_record(ses(), "nope"), -3);

    record_ex_param rec{};
    EXPECT_EQ(kv_stop_record_ex(ses(), &rec), 0);
    EXPECT_EQ(rec.begin, 111u);
    EXPECT_EQ(rec.end, 222u);
    // A null record stops recording as well.
    const size_t before = play.calls.size();
    EXPECT_EQ(kv_stop_record_ex(ses(), nullptr), 0);
    EXPECT_EQ(play.calls.size(), before + 1);
    EXPECT_EQ(play.calls.back(), "stop record");
}

TEST_F(WindowOps, capture_to_buffer_passes_format_and_user)
{
    int user = 0;
    capture_picture_buf_param p{2, nullptr, &user};
    EXPECT_EQ(kv_capture_picture_to_buf(ses(), &p), 0);
    EXPECT_EQ(play.captureFormat, 2);
    EXPECT_EQ(play.captureUser, &user);
    // A missing parameter record gives -1, where a missing session gives -5.
    EXPECT_EQ(kv_capture_picture_to_buf(ses(), nullptr), -1);
}

TEST_F(WindowOps, display_proportion_texts)
{
    // An unknown text and a missing member both give 0, the same as "full window", so a wrong text
    // is not reported as an error.
    const std::pair<const char *, int> cases[] = {
        {R"({"proportion":"full window"})", 0},     {R"({"proportion":"picture proportion"})", 1},
        {R"({"proportion":"4:3 proportion"})", 2},  {R"({"proportion":"16:9 proportion"})", 3},
        {R"({"proportion":"21:9 proportion"})", 0}, {"{}", 0},
    };
    for (const auto &c : cases) {
        // Reset before each request; otherwise a value left by the row before could hide a call
        // that was not made.
        play.proportion = -1;
        EXPECT_EQ(kv_set_video_proportion(ses(), c.first), 0);
        EXPECT_EQ(play.proportion, c.second) << c.first;
    }
    play.proportion = -1;
    // Valid JSON, but a string and not an object: refused with -3 before the player is asked.
    EXPECT_EQ(kv_set_video_proportion(ses(), "\"full window\""), -3);
    EXPECT_EQ(play.proportion, -1);
}

TEST_F(WindowOps, fisheye_mode_result_is_not_looked_at)
{
    // 12 goes through unchanged, so the wrapper does not limit the mode to a range of its own that
    // ends below it. The player answers -1 and the caller still gets 0.
    EXPECT_EQ(kv_set_fishsye_mode(ses(), static_cast<kvFISHEYE_COMB_TYPE_E>(12)), 0);
    EXPECT_EQ(play.fishMode, 12);
}

TEST_F(WindowOps, fisheye_ptz_control_request)
{
    ASSERT_EQ(kv_fisheye_ptz_control(ses(), R"({"operation":"zoom in","speed":5,"flag":"start"})"), 0);
    ASSERT_EQ(kv_fisheye_ptz_control(ses(), R"({"operation":"zoom out","speed":10,"flag":"stop"})"), 0);
    ASSERT_EQ(kv_fisheye_ptz_control(ses(), R"({"operation":"down right","speed":3})"), 0);
    // An unknown operation is refused before the player is reached, which is why three requests
    // are counted below and not five.
    EXPECT_EQ(kv_fisheye_ptz_control(ses(), R"({"operation":"spin","speed":3})"), -3);
    EXPECT_EQ(kv_fisheye_ptz_control(ses(), "[]"), -3);
    ASSERT_EQ(play.fish.size(), 3u);
    // References into the vector hold only while nothing is added to it, so all the requests are
    // made before this point.
    const _FISH_CONTROL_REQ_S_ &in = play.fish[0];
    EXPECT_EQ(in.eReqType, 0);
    EXPECT_EQ(in.ptz.ePtzCmd, 8);
    // The speed is divided by 10: 5 becomes 0.5 and 10 becomes 1.0.
    EXPECT_FLOAT_EQ(in.ptz.fSpeed, 0.5f);
    EXPECT_FLOAT_EQ(in.ptz.fZoomDir, 1.0f);
    EXPECT_EQ(in.ptz.bStart, 1);
    EXPECT_EQ(in.nChn, 0);
    const _FISH_CONTROL_REQ_S_ &out = play.fish[1];
    EXPECT_EQ(out.ptz.ePtzCmd, 9);
    EXPECT_FLOAT_EQ(out.ptz.fSpeed, 1.0f);
    EXPECT_FLOAT_EQ(out.ptz.fZoomDir, -1.0f);
    EXPECT_EQ(out.ptz.bStart, 0);
    // A plain movement carries no zoom direction: 1 and -1 belong to zoom in and zoom out, and
    // "down right" leaves 0.
    EXPECT_EQ(play.fish[2].ptz.ePtzCmd, 7);
    EXPECT_FLOAT_EQ(play.fish[2].ptz.fZoomDir, 0.0f);
}

TEST_F(WindowOps, fisheye_mouse_control_request)
{
    // Each text becomes its position in this list. There is none for pressing the right button,
    // which the last request below uses.
    const std::pair<const char *, int> flags[] = {
        {"mouse move", 0},       {"mouse wheel", 1},           {"mouse lbutton down", 2},
        {"mouse lbutton up", 3}, {"mouse lbutton dbclick", 4}, {"mouse rbutton dbclick", 5},
    };
    for (const auto &f : flags) {
        Json::Value v(Json::objectValue);
        v["mouse flag"] = f.first;
        v["mouse x"] = 0.25;
        v["mouse y"] = 0.75;
        v["mouse delta"] = -120;
        ASSERT_EQ(kv_fisheye_mouse_control(ses(), Json::writeString(Json::StreamWriterBuilder(), v).c_str()), 0);
        // The newest request, fetched again in each round because adding to the vector may move
        // its elements.
        const _FISH_CONTROL_REQ_S_ &q = play.fish.back();
        // 1 marks a mouse request, where the PTZ requests above carry 0; it tells the player which
        // part of the record to read.
        EXPECT_EQ(q.eReqType, 1);
        EXPECT_EQ(q.mouse.eMouseEvent, f.second) << f.first;
        EXPECT_FLOAT_EQ(q.mouse.fX, 0.25f);
        EXPECT_FLOAT_EQ(q.mouse.fY, 0.75f);
        EXPECT_FLOAT_EQ(q.mouse.fDelta, -120.0f);
    }
    const size_t n = play.fish.size();
    EXPECT_EQ(kv_fisheye_mouse_control(ses(), R"({"mouse flag":"mouse rbutton down"})"), -3);
    // The count is unchanged, so the refused flag did not reach the player with some default
    // event.
    EXPECT_EQ(play.fish.size(), n);
}

TEST_F(WindowOps, view_area_in_picture_pixels)
{
    // Fractions of the picture in the order left, top, right, bottom. The player wants left,
    // right, top, bottom, so the two middle values change places on the way.
    const kv_rect r{0.25f, 0.25f, 0.75f, 0.75f};
    // Before the first picture: nothing asked.
    EXPECT_EQ(kv_adjust_render_frame_rect(ses(), &r), 0);
    EXPECT_TRUE(play.views.empty());
    play.width = 1920;
    play.height = 1080;
    EXPECT_EQ(kv_adjust_render_frame_rect(ses(), &r), 0);
    ASSERT_EQ(play.views.size(), 1u);
    // 0.25 and 0.75 of 1920 are 480 and 1440, of 1080 they are 270 and 810.
    EXPECT_EQ(play.views[0], (std::array<int, 4>{480, 1440, 270, 810}));
    // Products are cut toward zero.
    const kv_rect odd{0.3333f, 0.0f, 0.9999f, 0.5f};
    play.width = 100;
    play.height = 3;
    kv_adjust_render_frame_rect(ses(), &odd);
    EXPECT_EQ(play.views.back(), (std::array<int, 4>{33, 99, 0, 1}));
}

TEST_F(WindowOps, picture_size_zoom_state_and_uploads)
{
    play.width = 640;
    play.height = 360;
    int w = 0, h = 0;
    EXPECT_EQ(kv_get_frame_width_and_height(ses(), &w, &h), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(kv_window_in_zoom_status(ses()), 1);
    EXPECT_EQ(kv_upload_picture_from_memory(ses(), "abcd", 4), 4);
    EXPECT_EQ(kv_upload_picture_from_memory(ses(), "abcd", -3), 0);  // the player's failure reads as 0
}

TEST_F(WindowOps, stream_statistics_text_and_short_buffers)
{
    play.info.frames_per_second = 25;
    play.info.bits_per_second = 4096;
    char buf[64];
    // Fills the buffer with a visible letter, so that bytes the call did not touch can be told
    // from zeros it wrote.
    std::memset(buf, 'Z', sizeof buf);
    ASSERT_EQ(kv_get_stream_info(ses(), buf, 64), 0);
    EXPECT_STREQ(buf, "{\"frame rate\": 25, \"bit rate\": 4096}");
    EXPECT_EQ(buf[63], 0);  // the whole given length is zero-filled
    ASSERT_EQ(kv_get_net_stream_info(ses(), buf, 64), 0);
    EXPECT_STREQ(buf, "{\"frame rate\": 26, \"bit rate\": 4097}");

    // The longest text (two 11-character numbers) is 52 characters.
    play.info.frames_per_second = -2147483647 - 1;
    play.info.bits_per_second = -2147483647 - 1;
    // 30 fixed characters and two numbers of 11 make 52; with the terminator, 53 is the smallest
    // length that holds the text whole.
    ASSERT_EQ(kv_get_stream_info(ses(), buf, 53), 0);
    EXPECT_EQ(std::strlen(buf), 52u);

    // A short buffer is never written past its length.
    std::memset(buf, 'Z', sizeof buf);
    // A short length still succeeds with a cut text: 9 characters and the terminator fill the 10
    // bytes. buf[10] is the first byte outside and must keep its Z.
    ASSERT_EQ(kv_get_stream_info(ses(), buf, 10), 0);
    EXPECT_EQ(std::strlen(buf), 9u);
    EXPECT_EQ(buf[10], 'Z');
    // Without room for even a terminator, or without a buffer, the call fails instead of writing.
    EXPECT_EQ(kv_get_stream_info(ses(), buf, 0), -1);
    EXPECT_EQ(kv_get_stream_info(ses(), nullptr, 10), -1);
}

TEST_F(WindowOps, lost_and_reset_ignore_their_text)
{
    // The cast gives the list one element type; a bare nullptr next to string literals would leave
    // the loop's type undeducible.
    for (const char *text : {static_cast<const char *>(nullptr), "", "not json", "{}"}) {
        // Cleared each round, so the comparison below sees just this text's two calls, in order.
        play.calls.clear();
        EXPECT_EQ(kv_play_lost(ses(), text), 0);
        EXPECT_EQ(kv_play_reset(ses(), text), 0);
        EXPECT_EQ(play.calls, (std::vector<std::string>{"lost", "reset"}));
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Sessions whose network side cannot start

void count_text(const char *, void *user) { ++*static_cast<int *>(user); }

TEST(SessionStart, preview_without_connection_fails_and_leaves_nothing)
{
    int texts = 0;
    // Without a connection there is nothing to open a stream on, so start() must fail after it has
    // filled in its request.
    preview p(nullptr, "dev", nullptr);
    _preview_param_ param;
    std::memset(&param, 0, sizeof param);
    param.json = R"({"channel":3,"stream type":"fourth stream","auto connect":true})";
    param.status_callback = &count_text;
    // The caller's own pointer goes to the caller's callback; it is not what the SDK receives as
    // user, as the request shows below.
    param.user = &texts;
    EXPECT_EQ(p.start(param), -1);
    EXPECT_FALSE(p.is_active());
    EXPECT_EQ(p.stream(), nullptr);
    // What the stream would have been asked for.
    EXPECT_EQ(p.request().channel, 3u);
    EXPECT_EQ(p.request().stream_type, 6);
    EXPECT_EQ(p.request().auto_reconnect, 1);
    // The SDK is given the session itself, and the static callback needs it to find its way back
    // from a plain function pointer to the object.
    EXPECT_EQ(p.request().user, &p);
    EXPECT_EQ(p.request().data_callback, &preview::KvNetPreviewDataCallbackFun);
    // An inactive session reports nothing and refuses a switch.
    preview::KvNetPreviewStatusCallbackFun(202, &p);
    preview::PLAY_FUN_CALLBACK_FUN(41, &p);
    EXPECT_EQ(texts, 0);
    EXPECT_EQ(p.switch_stream_type(R"({"stream type":"sub stream"})"), -1);
    EXPECT_EQ(p.stop(), 0);
    EXPECT_EQ(p.play_instance(), nullptr);
    // A second stop finds nothing left to release and still succeeds, so callers need not track
    // whether they have stopped already.
    EXPECT_EQ(p.stop(), 0);

    // The same object is started again after its stop. A request that is no object gives -3,
    // unlike the -1 of a failed connection, and leaves no player behind.
    param.json = "[]";
    EXPECT_EQ(p.start(param), -3);
    EXPECT_EQ(p.play_instance(), nullptr);
}

TEST(SessionStart, talk_without_connection_fails_and_stop_is_idempotent)
{
    int texts = 0;
    // Neither device nor connection, so everything up to the network start runs and the start
    // itself fails.
    talk t(nullptr, "dev", nullptr);
    EXPECT_EQ(t.start(R"({"talk mode":"full duplex","enable db":true})", &count_text, &texts, nullptr, nullptr), -1);
    EXPECT_FALSE(t.is_active());
    EXPECT_EQ(t.talk_handle(), nullptr);
    // Both callbacks are called by hand on a session that is not active. The level callback is
    // tried as well because "enable db" was requested; neither may reach the caller's counter.
    talk::KvNetDualtalkStatusCallbackFun(350, &t);
    talk::AudioDbCallbackFun(40, 0, &t);
    EXPECT_EQ(texts, 0);
    // Sound data is refused while no talk is running, so it cannot be sent on a null handle.
    EXPECT_EQ(t.talk_send_record_data("pcm", 3), -1);
    EXPECT_EQ(t.stop(), 0);
    EXPECT_EQ(t.play_instance(), nullptr);
    EXPECT_EQ(t.stop(), 0);
    // Text that does not parse gives -3 and, like the failed start after its stop, leaves no play
    // instance.
    EXPECT_EQ(t.start("{talk", &count_text, &texts, nullptr, nullptr), -3);
    EXPECT_EQ(t.play_instance(), nullptr);
}

} // namespace
