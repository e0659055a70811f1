// kv_has_authority and kv_has_ability as one fixture-driven table each: a
// device state (login kind, device type, record bytes, channel status
// records, HTTP abilities), a request and the answer.
#include "CKvDevice.h"
#include "alarm_test_util.h"
#include "connection_messages.h"
#include "kv_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace alarmwrap;

using Setup = std::function<void(connection_record &)>;

// One row of a table: setup prepares a new device's record, request is the JSON text asked, and
// answer is the exact return value expected. The name becomes the last part of the test's name, so
// within one table it must be unique and use letters, digits and underscores alone.
struct AbilityCase {
    const char *name;
    Setup setup;
    const char *request;
    int answer;
};

// Puts the record into the state of a media port login with the given device type. The channel
// count does not limit every answer: with the default of 4, the type 4 row for the main stream of
// channel 200 still expects 1.
void media(connection_record &c, int type, int channels = 4)
{
    c.loginState = 3;
    c.channelCount = channels;
    set_device_type(c, type);
}

// State of an HTTP-interface login. It sets no device type and no descriptions; rows that need
// descriptions add them as a further step.
void http(connection_record &c)
{
    c.loginState = 2;
    c.channelCount = 4;
}

// Channel status records whose "Abilities" word is `abilities` for channel 0.
void status_abilities(connection_record &c, uint32_t abilities)
{
    // Two records of 312 bytes, one per channel. Each opens with the bytes 0x38 0x01, which read
    // low byte first give 0x0138 = 312, the record's own size. The second record keeps its ability
    // word at zero, which the row about the other channel having no bits relies on.
    std::vector<uint8_t> b(312 * 2, 0);
    b[0] = 0x38;
    b[1] = 0x01;
    b[312] = 0x38;
    b[313] = 0x01;
    // Stores the word at offset 52 with the low byte first: for 1u << 10, which is 0x400, byte 53
    // becomes 4 and the other three stay 0.
    for (int k = 0; k < 4; ++k)
        b[52 + k] = uint8_t(abilities >> (8 * k));
    c.open = true;
    // The records go in through the routing function rather than straight into the stored state,
    // so the rows built on them also cover how a report is taken apart and kept.
    connection_messages::route_alarm_report(c, 611, b.data(), uint32_t(b.size()));
    c.open = false;
}

// Joins several setups into one that runs them in the order given. Later steps act on what earlier
// ones wrote, so the rows put the login and device type first and the single bytes or words after
// it.
Setup all(std::initializer_list<Setup> steps)
{
    // The steps are copied into a vector because the array behind an initializer_list is gone once
    // the call's full expression ends, while the returned function runs much later.
    std::vector<Setup> v(steps);
    return [v](connection_record &c) {
        for (const Setup &s : v)
            s(c);
    };
}

// Runs one row: builds a device, applies the setup to its connection record and asks one of the
// two functions. No login takes place; the state is written directly.
int ask(const AbilityCase &c, bool authority)
{
    // A new device for each row, so no bits or descriptions carry over from one row to the next.
    CKvDevice dev;
    c.setup(dev.connection_state());
    return authority ? kv_has_authority(&dev, c.request) : kv_has_ability(&dev, c.request);
}

// A fixture class of its own, though it has the same parameter type as AbilityTable: rows are
// bound to a class, and each class asks a different function.
class AuthorityTable : public ::testing::TestWithParam<AbilityCase> {};
TEST_P(AuthorityTable, answers) { EXPECT_EQ(ask(GetParam(), true), GetParam().answer); }

// Channels 0 to 31 are bits of one word, and higher channels continue in a separate block of
// words. Channel 287 is 255 past channel 32, and 255 = 7 * 32 + 31, so it is bit 31 of the word 7
// * 4 = 28 bytes into the block at 288. Download channel 65 is 33 past, so it is bit 1 of the
// second word, at 352 + 4.
const Setup preview_masks = [](connection_record &c) {
    put32(c, 124, 0x80000001u);      // channels 0 and 31
    put32(c, 288, 0x1u);             // channel 32
    put32(c, 288 + 28, 0x80000000u); // channel 287
    put32(c, 128, 0x4u);             // playback channel 2
    put32(c, 352 + 4, 0x2u);         // download channel 65
    put32(c, 136, 0x8u);             // ptz channel 3
};

// All rows share one setup, so a 0 comes from the request and not from an empty record. The
// channels sit where the lookup changes: 31 and 32 on either side of the step to the second block,
// 287 as its last bit and 288 as the first channel beyond it. Channel -1 must be refused before it
// can serve as a bit number. The last rows cover terms in another letter case, unknown terms and
// texts that are not JSON objects.
INSTANTIATE_TEST_SUITE_P(
    Rights, AuthorityTable,
    ::testing::Values(
        AbilityCase{"preview_channel_0", preview_masks, R"({"term":"preview","channel":0})", 1},
        AbilityCase{"preview_channel_1", preview_masks, R"({"term":"preview","channel":1})", 0},
        AbilityCase{"preview_channel_31", preview_masks, R"({"term":"preview","channel":31})", 1},
        AbilityCase{"preview_channel_32_first_ex_word", preview_masks, R"({"term":"preview","channel":32})", 1},
        AbilityCase{"preview_channel_287_last_ex_bit", preview_masks, R"({"term":"preview","channel":287})", 1},
        AbilityCase{"preview_channel_288", preview_masks, R"({"term":"preview","channel":288})", 0},
        AbilityCase{"preview_negative_channel", preview_masks, R"({"term":"preview","channel":-1})", 0},
        AbilityCase{"playback_channel_2", preview_masks, R"({"term":"remote playback","channel":2})", 1},
        AbilityCase{"download_channel_65", preview_masks, R"({"term":"download","channel":65})", 1},
        AbilityCase{"ptz_channel_3", preview_masks, R"({"term":"ptz","channel":3})", 1},
        AbilityCase{"ptz_channel_0", preview_masks, R"({"term":"ptz","channel":0})", 0},
        AbilityCase{"letter_case_matters", preview_masks, R"({"term":"Preview","channel":0})", 0},
        AbilityCase{"unknown_term", preview_masks, R"({"term":"reboot","channel":0})", 0},
        AbilityCase{"not_json", preview_masks, "preview", 0},
        AbilityCase{"not_an_object", preview_masks, "[1]", 0}),
    [](const ::testing::TestParamInfo<AbilityCase> &i) { return std::string(i.param.name); });

// Counterpart of AuthorityTable for kv_has_ability. Here the setup varies from row to row, since
// the source of an answer depends on the login kind and the device type.
class AbilityTable : public ::testing::TestWithParam<AbilityCase> {};
TEST_P(AbilityTable, answers) { EXPECT_EQ(ask(GetParam(), false), GetParam().answer); }

// media needs a type besides the record, so each lambda fixes one to fit the Setup signature. Used
// alone, these show what a type answers with no ability bits set; type 3, for one, has no main
// stream until a status record arrives.
const Setup type3 = [](connection_record &c) { media(c, 3); };
const Setup type4 = [](connection_record &c) { media(c, 4); };
const Setup type5 = [](connection_record &c) { media(c, 5); };
const Setup type6 = [](connection_record &c) { media(c, 6); };
const Setup http_login = [](connection_record &c) { http(c); };

// Sets a single byte of the device record. Some rows test for a mode and not for a flag: at offset
// 462, a 3 gives half duplex on type 4, a 4 is needed for analogue audio, and a 3 there gives 0.
// The value 0xFF at 552 sets every bit, so the 0 expected from type 4 cannot be due to a wrongly
// chosen bit.
Setup byte_at(std::size_t off, uint8_t v)
{
    // Captured by value, as the returned function is called after byte_at's parameters are gone.
    return [off, v](connection_record &c) { put8(c, off, v); };
}
// The value is the whole word, not a bit to be added to it. Two of the words used work in reverse:
// on type 4, bit 6 at 432 takes the mobile stream away and bit 9 at 228 takes ptz away, so without
// them these terms answer 1.
Setup word_at(std::size_t off, uint32_t v)
{
    return [off, v](connection_record &c) { put32(c, off, v); };
}
// A step that delivers status records with this word for channel 0. It has to follow the step that
// sets the device type, as in the rows below.
Setup status(uint32_t abilities)
{
    return [abilities](connection_record &c) { status_abilities(c, abilities); };
}
// Takes strings by reference but stores copies in the returned function, so the pointers handed on
// by c_str() stay valid during the call.
Setup http_description(const std::string &device, const std::string &channels)
{
    return [device, channels](connection_record &c) {
        connection_messages::apply_http_login_info(c, device.c_str(), channels.c_str());
    };
}

// Names no support for the new record search, while it does for the new download; the rows expect
// 0 and 1 for these two terms, so one must not be answered from the other.
const std::string http_device = R"({"data":{"channel_num":4,"talkback":"TalkHalf","support_ai_pic_report":true,
    "support_playback_new_rec_file_download":true}})";
// An item's position is its channel number: channel 0 has the main stream, fisheye and full duplex
// talk, channel 1 the sub stream and the new ptz. As the two lists share no entry, an answer read
// from the wrong channel shows up as a failed row.
const std::string http_channels = R"({"data":{"channel_param":{"items":[
    {"ability":["Mainstream","Fisheye","TalkFull"]},{"ability":["Substream","NewPtz"]}]}}})";

// Many rows come in pairs that differ in one thing, so keep both halves when changing one. The
// HTTP analogue audio row writes the same two bytes that give 1 on type 5 and expects 0, which
// shows that such a login does not answer from them. The talk to device row with channel 300
// repeats a setup that answers 1 without a channel, so the channel number alone turns it into 0.
// Type 3 answers 0 for the new ptz although byte 452 is set, while type 4 takes a 2 there as a
// yes.
INSTANTIATE_TEST_SUITE_P(
    Abilities, AbilityTable,
    ::testing::Values(
        // Cameras (types 3 and 6) answer from the channel's status record.
        AbilityCase{"type3_main_without_status_record", type3, R"({"term":"main stream","channel":0})", 0},
        AbilityCase{"type3_main_from_bit_0", all({type3, status(1u << 0)}), R"({"term":"main stream","channel":0})", 1},
        AbilityCase{"type3_other_channel_has_no_bits", all({type3, status(1u << 0)}), R"({"term":"main stream","channel":1})", 0},
        AbilityCase{"type6_sub_from_bit_1", all({type6, status(1u << 1)}), R"({"term":"sub stream","channel":0})", 1},
        AbilityCase{"type3_mobile_from_bit_2", all({type3, status(1u << 2)}), R"({"term":"mobile stream","channel":0})", 1},
        AbilityCase{"type3_ptz_from_bit_10", all({type3, status(1u << 10)}), R"({"term":"ptz","channel":0})", 1},
        AbilityCase{"type3_fisheye_from_bit_19", all({type3, status(1u << 19)}), R"({"term":"fisheye","channel":0})", 1},
        AbilityCase{"type3_half_duplex_from_bit_28", all({type3, status(1u << 28)}), R"({"term":"talk to channel half duplex","channel":0})", 1},
        AbilityCase{"type3_full_duplex_from_bit_29", all({type3, status(1u << 29)}), R"({"term":"talk to channel full duplex","channel":0})", 1},
        AbilityCase{"type5_channel_wireless_bit_25", all({type5, status(1u << 25)}), R"({"term":"channel wireless","channel":0})", 1},
        AbilityCase{"type3_human_face_alarm", all({type3, byte_at(552, 1u << 6)}), R"({"term":"human face alarm","channel":0})", 1},
        AbilityCase{"type3_json_hdd_bit_24_of_word_0", all({type3, word_at(552, 1u << 24)}), R"({"term":"json hdd"})", 1},
        AbilityCase{"type3_new_ptz_never", all({type3, byte_at(452, 1)}), R"({"term":"new ptz"})", 0},
        // Recorders of type 4.
        AbilityCase{"type4_main_any_channel", type4, R"({"term":"main stream","channel":200})", 1},
        AbilityCase{"type4_sub_any_channel", type4, R"({"term":"sub stream","channel":9})", 1},
        AbilityCase{"type4_mobile_unless_page_control2_bit6", type4, R"({"term":"mobile stream"})", 1},
        AbilityCase{"type4_mobile_hidden", all({type4, word_at(432, 1u << 6)}), R"({"term":"mobile stream"})", 0},
        AbilityCase{"type4_ptz_unless_hidden", type4, R"({"term":"ptz"})", 1},
        AbilityCase{"type4_ptz_hidden", all({type4, word_at(228, 1u << 9)}), R"({"term":"ptz"})", 0},
        AbilityCase{"type4_fisheye", all({type4, byte_at(420, 1)}), R"({"term":"fisheye"})", 1},
        AbilityCase{"type4_half_duplex_mode_3", all({type4, byte_at(462, 3)}), R"({"term":"talk to channel half duplex"})", 1},
        AbilityCase{"type4_full_duplex_mode_1", all({type4, byte_at(462, 1)}), R"({"term":"talk to channel full duplex"})", 0},
        AbilityCase{"type4_new_ptz", all({type4, byte_at(452, 2)}), R"({"term":"new ptz"})", 1},
        AbilityCase{"type4_human_face_alarm_is_0", all({type4, byte_at(552, 0xFF)}), R"({"term":"human face alarm"})", 0},
        AbilityCase{"type4_human_face_param_is_0", all({type4, byte_at(552, 0xFF)}), R"({"term":"human face param"})", 0},
        // Other types.
        AbilityCase{"type5_ptz_never", type5, R"({"term":"ptz"})", 0},
        AbilityCase{"type5_mobile_always", type5, R"({"term":"mobile stream","channel":3})", 1},
        AbilityCase{"type5_human_face_param_bit_7", all({type5, byte_at(552, 1u << 7)}), R"({"term":"human face param"})", 1},
        // Device-wide terms of the media port.
        AbilityCase{"talk_to_device", all({type5, byte_at(185, 1)}), R"({"term":"talk to device"})", 1},
        AbilityCase{"talk_to_device_analogue_needs_mode_4", all({type5, byte_at(185, 1), byte_at(462, 4)}), R"({"term":"talk to device analogue audio"})", 1},
        AbilityCase{"talk_to_device_analogue_other_mode", all({type5, byte_at(185, 1), byte_at(462, 3)}), R"({"term":"talk to device analogue audio"})", 0},
        AbilityCase{"reverse_playback", all({type5, word_at(500, 1u << 1)}), R"({"term":"reverse playback"})", 1},
        AbilityCase{"device_wireless", all({type5, word_at(500, 1u << 3)}), R"({"term":"device wireless"})", 1},
        AbilityCase{"new_record_search", all({type5, word_at(500, 1u << 7)}), R"({"term":"new record search"})", 1},
        AbilityCase{"new_record_download", all({type5, word_at(500, 1u << 8)}), R"({"term":"new record download"})", 1},
        AbilityCase{"unknown_term", type4, R"({"term":"teleport"})", 0},
        AbilityCase{"other_letter_case", type4, R"({"term":"Main Stream"})", 0},
        AbilityCase{"malformed_request", type4, R"({"term":)", 0},
        // HTTP-interface logins answer from the device and channel descriptions.
        AbilityCase{"http_main_stream", all({http_login, http_description(http_device, http_channels)}), R"({"term":"main stream","channel":0})", 1},
        AbilityCase{"http_sub_stream_other_channel", all({http_login, http_description(http_device, http_channels)}), R"({"term":"sub stream","channel":1})", 1},
        AbilityCase{"http_channel_without_flag", all({http_login, http_description(http_device, http_channels)}), R"({"term":"main stream","channel":1})", 0},
        AbilityCase{"http_fisheye", all({http_login, http_description(http_device, http_channels)}), R"({"term":"fisheye","channel":0})", 1},
        AbilityCase{"http_new_ptz", all({http_login, http_description(http_device, http_channels)}), R"({"term":"new ptz","channel":1})", 1},
        AbilityCase{"http_full_duplex_channel", all({http_login, http_description(http_device, http_channels)}), R"({"term":"talk to channel full duplex","channel":0})", 1},
        AbilityCase{"http_talk_to_device", all({http_login, http_description(http_device, http_channels)}), R"({"term":"talk to device"})", 1},
        AbilityCase{"http_human_face_alarm", all({http_login, http_description(http_device, http_channels)}), R"({"term":"human face alarm"})", 1},
        AbilityCase{"http_new_record_search", all({http_login, http_description(http_device, http_channels)}), R"({"term":"new record search"})", 0},
        AbilityCase{"http_new_record_download", all({http_login, http_description(http_device, http_channels)}), R"({"term":"new record download"})", 1},
        AbilityCase{"http_analogue_audio_never", all({http_login, byte_at(185, 1), byte_at(462, 4)}), R"({"term":"talk to device analogue audio"})", 0},
        AbilityCase{"http_channel_300", all({http_login, http_description(http_device, http_channels)}), R"({"term":"talk to device","channel":300})", 0},
        AbilityCase{"http_main_stream_channel_300", http_login, R"({"term":"main stream","channel":300})", 0}),
    [](const ::testing::TestParamInfo<AbilityCase> &i) { return std::string(i.param.name); });

TEST(Abilities, null_device_answers_0)
{
    // Both requests are well-formed and use terms the tables know, so the 0 is owed to the null
    // device and not to the text.
    EXPECT_EQ(kv_has_ability(nullptr, R"({"term":"main stream"})"), 0);
    EXPECT_EQ(kv_has_authority(nullptr, R"({"term":"preview"})"), 0);
}

} // namespace
