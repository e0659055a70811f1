// PTZ commands of an ONVIF device: the line's command codes and request
// records sent to the adapter, and the preset table kept per channel.
#include "FakeOnvifCalls.h"
#include "onvif_ptz_control_impl.h"

#include "KvWideLetters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void *const kHandle = reinterpret_cast<void *>(0x55);

uint32_t u32_at(const uint8_t *p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

struct Ptz : ::testing::Test {
    FakeOnvifCalls fake;
    onvif_ptz_control_impl ptz;

    int preset(const char *operation, int channel, int index, int token, const std::string &name = "p")
    {
        const std::string json = std::string(R"({"ptz type":"preset","operation":")") + operation +
                                 R"(","channel":)" + std::to_string(channel) + R"(,"index":)" + std::to_string(index) +
                                 R"(,"token":)" + std::to_string(token) + R"(,"time":3,"speed":4,"name":")" + name +
                                 R"("})";
        return ptz(json.c_str(), kHandle);
    }
};

TEST_F(Ptz, moves_send_their_codes_with_speed_and_stop_flag)
{
    const struct {
        const char *operation;
        const char *flag;
        uint32_t code;
        uint32_t value;
    } rows[] = {
        {"up", "start", 1, 0},       {"down right", "start", 8, 0}, {"zoom in", "start", 11, 0},
        {"zoom out", "stop", 12, 1}, {"iris close", "other", 16, 0}, {"auto scan", "start", 21, 0},
        {"restore", "start", 100, 0}, {"refresh", "start", 107, 0},
    };
    for (const auto &row : rows) {
        const std::string json = std::string(R"({"ptz type":"normal","channel":2,"speed":5,"operation":")") +
                                 row.operation + R"(","flag":")" + row.flag + R"("})";
        ASSERT_EQ(ptz(json.c_str(), kHandle), 0) << row.operation;
        EXPECT_EQ(fake.ptz_codes.back(), row.code) << row.operation;
        EXPECT_EQ(fake.ptz_requests.back().value, row.value) << row.operation;
        EXPECT_EQ(fake.ptz_requests.back().channel, 2u);
        EXPECT_EQ(u32_at(fake.ptz_requests.back().detail), 5u);
    }
}

TEST_F(Ptz, refusals_and_bad_commands_send_nothing_or_answer_minus_one)
{
    EXPECT_EQ(ptz(R"({"ptz type":"normal","operation":"spin","channel":0})", kHandle), -1);
    EXPECT_EQ(ptz(R"({"ptz type":"normal","operation":"up","channel":-1})", kHandle), -1);
    EXPECT_EQ(ptz(R"({"ptz type":"normal","operation":"up","channel":0})", nullptr), -1);
    EXPECT_EQ(ptz(R"({"ptz type":"twirl","channel":0})", kHandle), -1);
    EXPECT_EQ(ptz(R"({"ptz type":"preset","operation":"move","channel":0})", kHandle), -1);
    EXPECT_EQ(ptz("[]", kHandle), -3);
    EXPECT_TRUE(fake.ptz_codes.empty());

    fake.ptz_answer = 0;
    EXPECT_EQ(ptz(R"({"ptz type":"normal","operation":"up","channel":0})", kHandle), -1);
    // -1 is the adapter's "no device": not a success either.
    fake.ptz_answer = -1;
    EXPECT_EQ(ptz(R"({"ptz type":"normal","operation":"up","channel":0})", kHandle), -1);
    EXPECT_EQ(ptz(R"({"ptz type":"cruise","flag":"start","channel":0})", kHandle), -1);
}

TEST_F(Ptz, tour_sends_code_51_with_tour_time_and_speed)
{
    ASSERT_EQ(ptz(R"({"ptz type":"ptzcruise","flag":"stop","channel":1,"time":7,"speed":9})", kHandle), 0);
    EXPECT_EQ(fake.ptz_codes.back(), 51u);
    const PTZControlReq_t &req = fake.ptz_requests.back();
    EXPECT_EQ(req.value, 1u);
    EXPECT_EQ(u32_at(req.detail), 1u);
    EXPECT_EQ(u32_at(req.detail + 4), 7u);
    EXPECT_EQ(u32_at(req.detail + 8), 9u);
}

TEST_F(Ptz, call_by_index_uses_the_token_the_set_was_given)
{
    ASSERT_EQ(preset("set", 0, 1, 5), 0);
    EXPECT_EQ(fake.ptz_codes.back(), 91u);
    EXPECT_EQ(fake.ptz_requests.back().detail[1], 3);
    EXPECT_EQ(fake.ptz_requests.back().detail[2], 4);
    ASSERT_EQ(preset("call", 0, 1, 0), 0);
    EXPECT_EQ(fake.ptz_codes.back(), 93u);
    EXPECT_EQ(fake.ptz_requests.back().value, 5u);
    ASSERT_EQ(preset("call", 0, 2, -1), 0);
    EXPECT_EQ(fake.ptz_requests.back().value, 10000u);
}

// The panel offers ONVIF dwell times up to an hour; the request's byte holds
// at most 255 seconds, never a wrapped few seconds.
TEST_F(Ptz, preset_time_and_speed_keep_to_their_byte)
{
    const struct {
        int time;
        int speed;
        uint8_t detailTime;
        uint8_t detailSpeed;
    } rows[] = {{15, 0, 15, 0}, {127, 50, 127, 50}, {200, 100, 200, 100}, {255, 255, 255, 255},
                {300, 256, 255, 255}, {3600, 300, 255, 255}, {-5, -1, 0, 0}};
    for (const auto &row : rows) {
        const std::string json = R"({"ptz type":"preset","operation":"set","channel":0,"index":1,"token":5,"time":)" +
                                 std::to_string(row.time) + R"(,"speed":)" + std::to_string(row.speed) +
                                 R"(,"name":"p"})";
        ASSERT_EQ(ptz(json.c_str(), kHandle), 0) << row.time;
        EXPECT_EQ(fake.ptz_requests.back().detail[1], row.detailTime) << row.time;
        EXPECT_EQ(fake.ptz_requests.back().detail[2], row.detailSpeed) << row.speed;
    }
}

TEST_F(Ptz, second_set_on_an_index_clears_the_old_preset_first)
{
    ASSERT_EQ(preset("set", 0, 1, 5, "old"), 0);
    fake.ptz_codes.clear();
    fake.ptz_requests.clear();
    ASSERT_EQ(preset("set", 0, 1, 0, "new"), 0);
    ASSERT_EQ(fake.ptz_codes, (std::vector<uint32_t>{92, 91}));
    EXPECT_EQ(fake.ptz_requests[0].value, 5u);
    EXPECT_STREQ(fake.ptz_requests[0].presetName, "new");
    EXPECT_EQ(fake.ptz_requests[1].value, 5u);

    // A set that fails after its clear leaves the index without an entry.
    fake.ptz_script = [](uint32_t code, PTZControlReq_t &) { return code == 91 ? 0 : 1; };
    EXPECT_EQ(preset("set", 0, 1, 0, "newer"), -1);
    EXPECT_TRUE(ptz.presets().empty());
    // A refused clear (-1) keeps the entry and sends no set.
    fake.ptz_script = nullptr;
    ASSERT_EQ(preset("set", 0, 1, 6), 0);
    fake.ptz_script = [](uint32_t code, PTZControlReq_t &) { return code == 92 ? -1 : 1; };
    fake.ptz_codes.clear();
    EXPECT_EQ(preset("set", 0, 1, 7), -1);
    EXPECT_EQ(fake.ptz_codes, std::vector<uint32_t>{92});
    EXPECT_EQ(ptz.presets().at({0, 1}).value, 6u);
}

TEST_F(Ptz, set_keeps_the_token_the_adapter_wrote_back_and_names_go_whole_up_to_64_bytes)
{
    fake.ptz_script = [](uint32_t, PTZControlReq_t &req) {
        req.value = 42;
        return 1;
    };
    // The field's 64 bytes need no terminator: the adapter reads them all.
    const auto sentName = [this] {
        const PTZControlReq_t &req = fake.ptz_requests.back();
        return std::string(req.presetName, strnlen(req.presetName, sizeof req.presetName));
    };
    ASSERT_EQ(preset("set", 0, 3, 0, std::string(100, 'a')), 0);
    EXPECT_EQ(sentName(), std::string(64, 'a'));
    EXPECT_EQ(ptz.presets().at({0, 3}).value, 42u);
    // The name field holds 64 bytes: a camera's own name of 64 goes back
    // whole, where its last byte was cut and the camera's preset renamed. Of
    // 名 and 😀, 63 and 64 bytes go whole and one byte more is cut before the
    // letter that does not fit, never inside it.
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {std::size_t(63), std::size_t(64), std::size_t(65)}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            ASSERT_EQ(preset("set", 0, 4, 0, kvtest::lettersOf(bytes, letter)), 0);
            EXPECT_EQ(sentName(), kvtest::keptOf(bytes, letter, 64));
        }
    }
}

// The same index on two channels names two presets.
TEST_F(Ptz, presets_of_two_channels_with_the_same_index_are_kept_apart)
{
    ASSERT_EQ(preset("set", 0, 1, 5), 0);
    ASSERT_EQ(preset("set", 1, 1, 8), 0);
    EXPECT_EQ(fake.count("ptz_control"), 2);  // no clear of channel 0's preset
    ASSERT_EQ(preset("call", 0, 1, 0), 0);
    EXPECT_EQ(fake.ptz_requests.back().value, 5u);
    ASSERT_EQ(preset("call", 1, 1, 0), 0);
    EXPECT_EQ(fake.ptz_requests.back().value, 8u);

    ASSERT_EQ(preset("clear", 0, 1, 0), 0);
    EXPECT_EQ(fake.ptz_requests.back().value, 5u);
    EXPECT_EQ(ptz.presets().count({0, 1}), 0u);
    EXPECT_EQ(ptz.presets().count({1, 1}), 1u);
    ASSERT_EQ(preset("set", 0, 2, 9), 0);
    ASSERT_EQ(preset("clear all", 1, 77, 0), 0);
    EXPECT_EQ(fake.ptz_codes.back(), 90u);
    EXPECT_EQ(ptz.presets().count({1, 1}), 0u);
    EXPECT_EQ(ptz.presets().count({0, 2}), 1u);
}

} // namespace
