// Pages read one channel at a time (colour, live parameters, lens focus,
// privacy masks, regions of interest) end to end against simulated devices
// whose stores are filled from fixtures typed from the records' offsets.
// The single-channel saves start from the record the same device's query
// of that channel delivered, never from another device's or channel's.
#include "ParamStore.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

// Tests pages whose query and save can address one channel: the type argument is then the channel
// number, while 1000 asks for the list. A single-channel query leaves a record behind that the
// next save of this channel changes and sends, with the channel named in the word at offset 4. If
// the channel was not read singly, its record from the last list query is used, and with neither
// the save fails and sends nothing. A save also replaces the records in the simulated store, so
// tests that go on afterwards load the fixture again.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t colour = 508;
constexpr uint32_t live = 715;
constexpr uint32_t focus = 714;
constexpr uint32_t cover = 509;
constexpr uint32_t roi = 591;

// Lets a test show that a refused save reached the device with nothing, which the return code
// alone can't prove.
std::size_t set_count(ParamDevice &a, uint32_t message) { return a.store.sets(message).size(); }

// ---------------------------------------------------------------------------
// Colour: the live view's colour panel.

TEST(VideoSetPeer, colour_panel_change_keeps_the_queried_sun_times)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("video_set.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value one = a.query_json(colour, 3);
    EXPECT_EQ(one["Ruvoziness"].asInt(), 50);
    EXPECT_EQ(one["ColorMode"].asInt(), 1);
    EXPECT_EQ(one["DisplayRule"].asInt(), 3);
    EXPECT_EQ(one["ShowDefault"].asInt(), 1);
    EXPECT_EQ(one["Gamma"].asInt(), 9);
    EXPECT_EQ(one["sound"].asInt(), -1); // the player's volume query has no device behind it
    // The sun times and second colour set are left out of the single-channel answer, so the panel
    // can't send them back. The save has to take them from the held record.
    EXPECT_FALSE(one.isMember("SunRiseTime"));
    EXPECT_FALSE(one.isMember("Chroma2"));

    ASSERT_EQ(a.save(colour, R"({"key":1,"Ruvoziness":60})", 3), 0);
    const Records sent = a.last_set(colour);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 96u);
    EXPECT_EQ(u32_at(sent[0], 0), 96u);
    // The channel word is a bit mask for low channels: channel 3 is 1 << 3 = 8.
    EXPECT_EQ(u32_at(sent[0], 4), 8u);
    EXPECT_EQ(sent[0][9], 60);
    EXPECT_EQ(sent[0][8], 40); // other colours as queried
    // Byte 12 is the restore flag that key 6 sets; a colour change must leave it at 0.
    EXPECT_EQ(sent[0][12], 0);
    // Hour, minute, second and a spare byte for sunrise, then the same for sunset, taken over from
    // the query although the text names neither.
    EXPECT_EQ(bytes(sent[0], 88, 8), (std::vector<uint8_t>{6, 30, 15, 0, 18, 45, 5, 0}));
    EXPECT_EQ(sent[0][60], 165);
    // The device's times survive the change.
    EXPECT_EQ(bytes(a.store.records(colour)[0], 88, 8), (std::vector<uint8_t>{6, 30, 15, 0, 18, 45, 5, 0}));
}

TEST(VideoSetPeer, single_channel_save_keys)
{
    // One save text with the offset and bytes expected in the sent record.
    struct Row {
        const char *name;
        const char *text;
        std::size_t at;
        std::vector<uint8_t> bytes;
    };
    // The number in "key" selects the one field to write, and other values in the text are
    // ignored. Key 5 therefore leaves Chroma at 40 although 99 is given, and key 10 takes 33 from
    // ColorRuvozi2, not 1 from Ruvoziness2. Numbers are cut to their low byte, so saturation 257
    // is stored as 1. LoadBalancing 1 sets bit 8 of the word at 14 and leaves its low byte 0x4D
    // alone.
    const Row rows[] = {
        {"2 contrast", R"({"key":2,"contrast":1})", 10, {1}},
        {"3 saturation keeps its low byte", R"({"key":3,"saturation":257})", 11, {1}},
        {"4 chroma", R"({"key":4,"Chroma":99})", 8, {99}},
        {"5 volume leaves the record", R"({"key":5,"Chroma":99})", 8, {40, 50, 60, 70}},
        {"6 restore flag", R"({"key":6})", 12, {1}},
        {"7 sharpness", R"({"key":7,"Sharpness":3})", 13, {3}},
        {"8 balancing into bits 8-9 only", R"({"key":8,"LoadBalancing":1})", 14, {0x4D, 0x01}},
        {"9 gamma", R"({"key":9,"Gamma":4})", 16, {4}},
        {"10 second ruvoziness from ColorRuvozi2", R"({"key":10,"ColorRuvozi2":33,"Ruvoziness2":1})", 18, {33}},
        {"13 second chroma", R"({"key":13,"Chroma2":8})", 17, {8}},
        {"14 second sharpness", R"({"key":14,"Sharpness2":2})", 21, {2}},
        {"unknown key sends the record unchanged", R"({"key":99,"Chroma":1})", 8, {40, 50, 60, 70, 0, 7}},
        {"sun times given are written, seconds never",
         R"({"key":0,"SunRiseTime":{"Hour":5,"Minute":4,"Second":3},"SunSetTime":{"Hour":20}})", 88,
         {5, 4, 15, 0, 20, 45, 5}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new device for each row, since a save changes both the store and the held record and
        // would carry over into the next row.
        ParamDevice a;
        ASSERT_TRUE(a.load("video_set.json"));
        ASSERT_NE(a.login(), nullptr);
        ASSERT_EQ(a.query(colour, 3), 0);
        ASSERT_EQ(a.save(colour, row.text, 3), 0);
        const Records sent = a.last_set(colour);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(bytes(sent[0], row.at, row.bytes.size()), row.bytes);
    }
}

TEST(VideoSetPeer, a_save_starts_only_from_the_same_device_and_channel)
{
    ParamDevice a;
    ParamDevice b;
    ASSERT_TRUE(a.load("video_set.json"));
    ASSERT_TRUE(b.load("video_set.json"));
    // Device b's channel 3 is another camera with other times.
    Records other = b.store.records(colour);
    // Byte 88 is the sunrise hour. With 22 here and 6 on device a, the sent record tells whose
    // query it came from.
    other[3][88] = 22;
    b.store.set_records(colour, other);
    ASSERT_NE(a.login(), nullptr);
    ASSERT_NE(b.login(), nullptr);

    ASSERT_EQ(a.query(colour, 3), 0);
    // Channel 4 has neither a single read nor a list behind it at this point, so there is no
    // record to start from.
    EXPECT_EQ(a.save(colour, R"({"key":1,"Ruvoziness":1})", 4), -1); // channel 4 never read
    EXPECT_EQ(set_count(a, colour), 0u);
    EXPECT_EQ(b.save(colour, R"({"key":1,"Ruvoziness":1})", 3), -1); // device b read nothing
    EXPECT_EQ(set_count(b, colour), 0u);

    // Reading b just before saving a is the point of this order: a record shared between devices
    // would now hold b's hour 22.
    ASSERT_EQ(b.query(colour, 3), 0);
    ASSERT_EQ(a.save(colour, R"({"key":1,"Ruvoziness":1})", 3), 0);
    EXPECT_EQ(a.last_set(colour)[0][88], 6); // a's own record, not b's last read
    ASSERT_EQ(b.save(colour, R"({"key":1,"Ruvoziness":1})", 3), 0);
    EXPECT_EQ(b.last_set(colour)[0][88], 22);

    // Without a single read the channel's record of the last list query serves.
    ASSERT_TRUE(a.load("video_set.json")); // the sets above replaced the device's records
    ASSERT_EQ(a.query(colour, 1000), 0);
    ASSERT_EQ(a.save(colour, R"({"key":1,"Ruvoziness":1})", 4), 0);
    const Records sent = a.last_set(colour);
    // The values 14 and 7 belong to channel 4's record in the list, and the channel word is 1 << 4
    // = 16.
    EXPECT_EQ(sent[0][8], 14);
    EXPECT_EQ(sent[0][88], 7);
    EXPECT_EQ(u32_at(sent[0], 4), 16u);
}

TEST(VideoSetPeer, channel_word_above_31_and_list_form)
{
    ParamDevice a;
    // Builds 41 records so that channel 40 exists. Only the size word, 96, is filled in, plus one
    // sunrise hour to recognise the record by.
    Records many(41, Records::value_type(96, 0));
    for (auto &r : many)
        r[0] = 96;
    many[40][88] = 9;
    a.store.set_records(colour, many);
    ASSERT_NE(a.login(), nullptr);
    ASSERT_EQ(a.query(colour, 40), 0);
    ASSERT_EQ(a.save(colour, R"({"key":2,"contrast":5})", 40), 0);
    // A 32-bit mask has no bit for channel 40. The word then carries the number itself in its low
    // half, 0x28 = 40, under a high half of 0xFFFF.
    EXPECT_EQ(u32_at(a.last_set(colour)[0], 4), 0xFFFF0028u);
    EXPECT_EQ(a.last_set(colour)[0][88], 9);

    ASSERT_TRUE(a.load("video_set.json"));
    const Json::Value list = a.query_json(colour, 1000);
    ASSERT_EQ(list.size(), 5u);
    // Single-channel keys like ColorMode are missing in the list form, which shows the sun times
    // and second colours instead.
    EXPECT_FALSE(list[3].isMember("ColorMode"));
    EXPECT_FALSE(list[3].isMember("LoadBalancing"));
    EXPECT_FALSE(list[3].isMember("ch"));
    EXPECT_EQ(list[3]["SunRiseTime"], kvwraptest::parse(R"({"Hour":6,"Minute":30,"Second":15})"));
    EXPECT_EQ(list[3]["Ruvoziness2"].asInt(), 17);
    // The list save writes the times it is given, seconds never.
    ASSERT_EQ(a.save(colour, R"([{},{},{},{"SunRiseTime":{"Hour":1,"Second":9},"DisplayRule":0}])"), 0);
    const Records sent = a.last_set(colour);
    ASSERT_EQ(sent.size(), 5u);
    // Here a missing Minute is written as 0, unlike the single-channel save, which keeps the held
    // minute. The given second 9 is ignored and 15 stays.
    EXPECT_EQ(bytes(sent[3], 88, 3), (std::vector<uint8_t>{1, 0, 15}));
    // DisplayRule 0 was in the text, but the list save doesn't write this byte.
    EXPECT_EQ(sent[3][14], 0x4D);
    EXPECT_EQ(sent[4][88], 7); // no element: as queried
}

TEST(VideoSetPeer, bad_save_texts_send_nothing)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("video_set.json"));
    ASSERT_NE(a.login(), nullptr);
    ASSERT_EQ(a.query(colour, 3), 0);
    // The texts are null, broken JSON, an array where one object is expected, a key that is no
    // number and a value that is no number. Each must be refused before anything is sent.
    for (const char *text : {"null", "{", "[1]", R"({"key":"one"})", R"({"key":1,"Ruvoziness":"x"})"})
        EXPECT_EQ(a.save(colour, text, 3), -1) << text;
    EXPECT_EQ(set_count(a, colour), 0u);
}

// ---------------------------------------------------------------------------
// Live parameters and lens focus.

TEST(LiveParamPeer, list_by_data_text_one_channel_and_save)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("live_param.json"));
    ASSERT_NE(a.login(), nullptr);
    // This page has no plain list query. The list is only answered for type 900 with a data text,
    // whose content doesn't matter here.
    EXPECT_EQ(a.query(live, 1000), -1);
    EXPECT_EQ(a.query(live, 1200), -1);
    std::vector<char> buffer(answer_room);
    ASSERT_EQ(kv_query_param(a.handle, R"({"message":715,"type":900,"data":"anything"})", buffer.data(), answer_room),
              0);
    const Json::Value list = kvwraptest::parse(buffer.data());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["chn"].asInt(), 0);
    EXPECT_EQ(list[0]["IntCrossSwitch"].asUInt(), 4294967295u);
    EXPECT_EQ(list[0]["OnvifVersion"].asString(), "2.6");
    EXPECT_FALSE(list[0].isMember("OperBtn"));

    const Json::Value one = a.query_json(live, 1);
    EXPECT_EQ(one["chn"].asInt(), 1);
    // The version text fills its 16-byte field, so there is no terminating zero and reading has to
    // stop at the field's width.
    EXPECT_EQ(one["OnvifVersion"].asString(), "ONVIF-19.12-full"); // 16 bytes, no zero
    // OperBtn can be saved although the answers never show it.
    ASSERT_EQ(a.save(live, R"({"IntCrossSwitch":4294967295,"OperBtn":3,"FloodLightMode":1})", 1), 0);
    const Records sent = a.last_set(live);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(u32_at(sent[0], 4), 2u);
    EXPECT_EQ(u32_at(sent[0], 8), 0xFFFFFFFFu);
    EXPECT_EQ(sent[0][13], 1);
    EXPECT_EQ(sent[0][18], 9);  // FlashFrequency absent: kept
    EXPECT_EQ(sent[0][22], 3);  // OperBtn written
    EXPECT_EQ(sent[0][40], 77); // PageBit absent: kept
    EXPECT_EQ(sent[0][41], 1);
    EXPECT_EQ(a.save(live, "{}", 5), -1); // channel 5 never delivered
    EXPECT_EQ(a.save(live, "[{}]"), 0);    // the list save is not served: answered done, nothing sent
    // Still the one save from above; neither the refused channel 5 nor the list text reached the
    // device.
    EXPECT_EQ(set_count(a, live), 1u);
}

TEST(UserAFPeer, current_values_and_one_channel)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("user_af.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value list = a.query_json(focus, 1000);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["TDNAFSwitch"].asInt(), 6);
    EXPECT_FALSE(list[1].isMember("ch"));
    EXPECT_EQ(a.query_json(focus, 1200), list);
    EXPECT_EQ(kvwraptest::received_of(a.dev.sim(), 217).size(), 0u);
    const Json::Value one = a.query_json(focus, 1);
    EXPECT_EQ(one["chn"].asInt(), 1);
    EXPECT_EQ(one["AFMode"].asInt(), 4);
    ASSERT_EQ(a.save(focus, R"({"AFMode":9})", 1), 0);
    const Records sent = a.last_set(focus);
    ASSERT_EQ(sent.size(), 1u);
    // Size word 32, channel mask 1 << 1 = 2, then AFMode 9. The bytes after it belong to keys the
    // text lacks and go to 0.
    EXPECT_EQ(bytes(sent[0], 0, 11), (std::vector<uint8_t>{32, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0}));
    // The store holds only what the save above sent, so the list is loaded again before it is
    // read.
    ASSERT_TRUE(a.load("user_af.json"));
    ASSERT_EQ(a.query(focus, 1000), 0);
    ASSERT_EQ(a.save(focus, R"({"PowerMode":1})", 0), 0); // channel 0 from the list
    // Byte 20 has no key and is carried over from the list's record.
    EXPECT_EQ(a.last_set(focus)[0][20], 165);
}

// ---------------------------------------------------------------------------
// Privacy masks.

TEST(VideoCoverPeer, modes_zero_to_three_render)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("video_cover.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(cover, 1000);
    ASSERT_EQ(v.size(), 4u);
    // Mode 0: rectangles, grid zeros.
    EXPECT_EQ(v[0]["VideoCoverSwitch"].asInt(), 1);
    EXPECT_EQ(v[0]["ShelterMode"].asInt(), 0);
    EXPECT_EQ(v[0]["VideoCoverArea"][0], kvwraptest::parse(R"({"CoverSwitch":1,"x":-10,"y":20,"w":300,"h":400})"));
    EXPECT_EQ(v[0]["VideoCoverArea"].size(), 8u);
    EXPECT_EQ(v[0]["regionSonix"][0].asInt(), 0);
    EXPECT_EQ(v[0]["VideoCoverArea2"][0]["x"].asInt(), 5);
    EXPECT_EQ(v[0]["resWidth"].asUInt(), 704u);
    EXPECT_EQ(v[0]["mosaicLevel"].asInt(), 3);
    // Mode 1: zero rectangles, the grid bytes.
    EXPECT_EQ(v[1]["ShelterMode"].asInt(), 1);
    // In mode 1 the same bytes of the record hold the grid, so the rectangles must be shown as
    // zeros and not read from grid bytes.
    EXPECT_EQ(v[1]["VideoCoverArea"][0], kvwraptest::parse(R"({"CoverSwitch":0,"x":0,"y":0,"w":0,"h":0})"));
    ASSERT_EQ(v[1]["regionSonix"].size(), 48u);
    EXPECT_EQ(v[1]["regionSonix"][0].asInt(), 1);
    EXPECT_EQ(v[1]["regionSonix"][47].asInt(), 200);
    // Modes 2 and 3: neither.
    for (int i : {2, 3}) {
        EXPECT_EQ(v[i]["ShelterMode"].asInt(), i);
        EXPECT_FALSE(v[i].isMember("VideoCoverArea"));
        EXPECT_FALSE(v[i].isMember("regionSonix"));
        EXPECT_TRUE(v[i].isMember("VideoCoverArea2"));
    }
}

TEST(VideoCoverPeer, saves_by_the_held_mode)
{
    // The mode of the held record decides how bytes 12 and up are written; ShelterMode in the text
    // has no say. In byte 8 the switch takes the low two bits and the mode the next two, so switch
    // 7 on 0xF0 gives 0xF3, and mode 3 with a cleared switch gives 12. A rectangle keeps its first
    // word, here 77, then takes switch, x, y, w and h, with 0 for missing ones. The grid is 48
    // bytes from 12 to 59.
    const SavedBytes rows[] = {
        {"switch 7 keeps two bits and the mode", R"([{"VideoCoverSwitch":7,"ShelterMode":1}])", 0, 8, {0xF3}},
        {"mode 0 writes the given rectangles", R"([{"VideoCoverArea":[{"CoverSwitch":0,"x":-2}]}])", 0, 12,
         {77, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"mode 0 ignores the grid", R"([{"regionSonix":[9]}])", 0, 40, {1}},
        {"missing mosaic and null mosaic keep it", R"([{"mosaicLevel":null}])", 0, 11, {3}},
        {"missing second rectangles keep them", R"([{}])", 0, 208, {1, 0, 0, 0, 5}},
        {"mode 1 writes all 48 grid bytes", R"([{},{"regionSonix":[9,8]}])", 1, 12, {9, 8, 0, 0}},
        {"mode 1 missing grid clears it", R"([{},{}])", 1, 59, {0}},
        {"mode 2 touches neither", R"([{},{},{"VideoCoverArea":[{"x":1}],"regionSonix":[1]}])", 2, 12,
         {0xAA, 0xBB, 0xCC, 0xDD}},
        {"missing switch clears it", R"([{},{},{},{}])", 3, 8, {12, 0, 0, 9}},
        {"size word", R"([{}])", 0, 0, {0x34, 1, 0, 0}},
    };
    ParamDevice a;
    ASSERT_NE(a.login(), nullptr);
    expect_saved_bytes(a, cover, 308, "video_cover.json", rows, 4);
}

TEST(VideoCoverPeer, one_channel_refresh_by_channel_bits)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("video_cover.json"));
    ASSERT_NE(a.login(), nullptr);
    // A single-channel query only refreshes a list that is already held, so before the first list
    // query it fails even though the device has the records.
    EXPECT_EQ(a.query(cover, 3), -1); // nothing held yet
    ASSERT_EQ(a.query(cover, 1000), 0);
    // The device answers channel 3 with a record that also names channel 1.
    Records now = a.store.records(cover);
    // 0x0A has bits 1 and 3 set, so this one record stands for both channels. Byte 11 is the
    // mosaic level by which it is recognised below.
    now[3][4] = 0x0A;
    now[3][11] = 42;
    a.store.set_records(cover, now);
    const Json::Value one = a.query_json(cover, 3);
    EXPECT_EQ(one["ch"].asInt(), 3);
    EXPECT_EQ(one["mosaicLevel"].asInt(), 42);
    const Json::Value list = a.query_json(cover, 1000);
    EXPECT_EQ(list[3]["mosaicLevel"].asInt(), 42);
    // The list query above brought record 1 back as the store has it, so channel 3 is read once
    // more to apply the two-channel answer again.
    ASSERT_EQ(a.query(cover, 3), 0);
    // An empty list sends the held records unchanged, which makes the effect of the refresh
    // visible.
    ASSERT_EQ(a.save(cover, "[]"), 0);
    const Records sent = a.last_set(cover);
    EXPECT_EQ(sent[1][11], 42); // record 1 replaced as well
    EXPECT_EQ(sent[2][11], 0);
}

// ---------------------------------------------------------------------------
// Regions of interest.

TEST(VideoRoiPeer, three_streams_under_data_and_region_index_by_position)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("video_roi.json"));
    ASSERT_NE(a.login(), nullptr);
    // With nothing held the save still succeeds and sends a set without records. That empties the
    // store, hence the second load.
    EXPECT_EQ(a.save(roi, R"({"data":[]})"), 0); // before any query: no records sent
    EXPECT_EQ(a.last_set(roi).size(), 0u);
    ASSERT_TRUE(a.load("video_roi.json"));
    const Json::Value v = a.query_json(roi, 1000);
    ASSERT_EQ(v["data"].size(), 3u); // mask word 7
    EXPECT_EQ(v["data"][0]["roi"].size(), 8u);
    EXPECT_EQ(v["data"][0]["roi"][0]["Rect_w"].asUInt(), 4294967295u);
    // The answer shows the stored index 5 although the region is third in the list.
    EXPECT_EQ(v["data"][0]["roi"][2]["RoiIndex"].asInt(), 5);
    EXPECT_EQ(v["data"][0]["Maxfps"].asInt(), 25);
    EXPECT_EQ(v["data"][2]["StreamType"].asUInt(), 2u);
    EXPECT_FALSE(v["data"][0].isMember("ch"));
    EXPECT_EQ(a.query(roi, 1200), 0);
    EXPECT_EQ(kvwraptest::received_of(a.dev.sim(), 217).size(), 0u);

    ASSERT_EQ(a.save(roi, R"({"data":[{"roi":[{},{},{"RoiIndex":5,"RoiSwitch":1,"Rect_x":-1}],"StreamType":7,"Maxfps":30}]})"),
              0);
    const Records sent = a.last_set(roi);
    ASSERT_EQ(sent.size(), 3u);
    // Regions start at byte 8 and take 24 bytes, so the third is at 8 + 48. Its index byte becomes
    // 2, its position, and not the 5 from the text.
    EXPECT_EQ(bytes(sent[0], 8 + 48, 2), (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(u32_at(sent[0], 8 + 48 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(u32_at(sent[0], 4), 7u);
    EXPECT_EQ(sent[0][200], 30);
    EXPECT_EQ(sent[0][201], 165); // kept bytes as delivered
    EXPECT_EQ(sent[0][13], 0xA5);
    // Unlike the colour list, a record without an element is not left as queried: its fields are
    // cleared and its regions numbered afresh. Byte 200 is Maxfps, right behind the eight regions,
    // 8 + 8 * 24.
    EXPECT_EQ(sent[1][8 + 24 * 7], 7);  // a record the text lacks: zeros, indexes 0..7
    EXPECT_EQ(sent[1][200], 0);
    a.store.set_records(roi, {});
    EXPECT_EQ(a.query(roi, 1000), -1); // nothing delivered
}

} // namespace
