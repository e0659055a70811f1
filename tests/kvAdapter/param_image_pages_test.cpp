// Camera image and platform pages end to end (image control with its camera
// modes, fisheye, flood light, platform access) against simulated devices
// whose stores are filled from fixtures typed from the offsets.
#include "ParamStore.h"
#include "param_settings_test_util.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t image = 587;
constexpr uint32_t camera_modes = 712;
constexpr uint32_t fisheye = 711;
constexpr uint32_t flood = 838;
constexpr uint32_t platform = 709;

// ---------------------------------------------------------------------------
// Image control.

TEST(ImgCtrlPeer, one_element_save_sends_the_record_its_ch_names)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("img_ctrl.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(image, 1000);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3]["eShutterSpeed"].asInt(), -1);
    EXPECT_EQ(v[3]["StartTime"], kvwraptest::parse(R"({"Hour":6,"Minute":30,"Second":15})"));
    EXPECT_EQ(v[3]["AgcMode"].asInt(), 3);

    ASSERT_EQ(a.save(image, R"([{"ch":3,"IRCutMode":5,"eShutterSpeed":-1,"StartTime":{"Hour":1,"Minute":2,"Second":3},
                                 "AgcMode":0,"IRLEDNum":0}])"),
              0);
    const Records sent = a.last_set(image);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 104u);
    EXPECT_EQ(u32_at(sent[0], 0), 104u);
    EXPECT_EQ(u32_at(sent[0], 4), 8u);
    EXPECT_EQ(sent[0][8], 5);
    EXPECT_EQ(u32_at(sent[0], 28), 0xFFFFFFFFu);
    EXPECT_EQ(bytes(sent[0], 38, 3), (std::vector<uint8_t>{1, 2, 3})); // seconds too
    EXPECT_EQ(bytes(sent[0], 42, 3), (std::vector<uint8_t>{0, 0, 0})); // EndTime absent
    EXPECT_EQ(sent[0][27], 3);  // read only
    EXPECT_EQ(sent[0][65], 4);
    EXPECT_EQ(sent[0][63], 70); // optional and absent
    EXPECT_EQ(sent[0][26], 165);
    EXPECT_EQ(sent[0][66], 165);

    for (const char *text : {R"([{"ch":4}])", R"([{"ch":-1}])", R"([{"ch":"3"}])", "[]", "null"})
        EXPECT_EQ(a.save(image, text), -1) << text;
    EXPECT_EQ(a.store.sets(image).size(), 1u);
}

TEST(ImgCtrlPeer, two_elements_send_the_whole_list_and_one_channel_refreshes)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("img_ctrl.json"));
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.query(image, 3), -1); // nothing held yet
    ASSERT_EQ(a.query(image, 1000), 0);
    Records now = a.store.records(image);
    now[3][9] = 44;
    a.store.set_records(image, now);
    const Json::Value one = a.query_json(image, 3);
    EXPECT_EQ(one["ch"].asInt(), 3);
    EXPECT_EQ(one["IRCutDelay"].asInt(), 44);
    ASSERT_EQ(a.save(image, R"([{"IRCutMode":7},{"IRCutMode":8}])"), 0);
    const Records sent = a.last_set(image);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0][8], 7);
    EXPECT_EQ(sent[1][8], 8);
    EXPECT_EQ(sent[3][9], 44);
}

TEST(ImgCtrlPeer, camera_modes_by_is_default_and_a_mode_save_keeps_the_seconds)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("img_ctrl.json"));
    ASSERT_TRUE(a.load("cam_mode.json"));
    ASSERT_NE(a.login(), nullptr);
    std::string text;
    ASSERT_EQ(query_with_data(a, image, "{}", &text), 0);
    const Json::Value v = kvwraptest::parse(text);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["mode"].asInt(), 1);
    ASSERT_EQ(v[0]["item"].size(), 3u);
    EXPECT_EQ(v[0]["item"][0]["IRCutMode"].asInt(), 2);
    EXPECT_EQ(v[0]["item"][0]["HideRotate"].asInt(), 1);
    EXPECT_EQ(v[0]["item"][2]["StartTime"], kvwraptest::parse(R"({"Hour":7,"Minute":8,"Second":33})"));
    EXPECT_FALSE(v[0]["item"][0].isMember("ch"));
    ASSERT_EQ(query_with_data(a, image, R"({"isDefault":true})", &text), 0);
    EXPECT_EQ(kvwraptest::parse(text)[0]["item"][0]["IRCutMode"].asInt(), 9);
    EXPECT_EQ(query_with_data(a, image, "{"), -1);
    EXPECT_EQ(query_with_data(a, image, R"({"isDefault":"yes"})"), -1);

    ASSERT_EQ(query_with_data(a, image, "{}"), 0);
    ASSERT_EQ(a.save(image, R"([{"mode":2,"item":[{"HideRotate":0,"StartTime":{"Hour":1,"Minute":1,"Second":1}},{},
                                 {"EndTime":{"Hour":2,"Minute":2,"Second":2}}]}])"),
              0);
    const Records sent = a.last_set(camera_modes);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].size(), 336u);
    EXPECT_EQ(sent[0][8], 2);
    EXPECT_EQ(sent[0][9], 165);
    EXPECT_EQ(bytes(sent[0], 62, 3), (std::vector<uint8_t>{1, 1, 15})); // seconds kept
    EXPECT_EQ(sent[0][70], 1);                                         // HideRotate kept
    EXPECT_EQ(sent[0][32], 0);                                         // IRCutMode absent: 0
    EXPECT_EQ(bytes(sent[0], 270, 3), (std::vector<uint8_t>{0, 0, 33}));
    EXPECT_EQ(bytes(sent[0], 274, 3), (std::vector<uint8_t>{2, 2, 44}));
    EXPECT_EQ(sent[1][8], 2); // no element: as queried
    EXPECT_TRUE(a.store.sets(image).empty());
}

// ---------------------------------------------------------------------------
// Fisheye and flood light.

TEST(FishEyePeer, one_object_current_values_and_save)
{
    ParamDevice a;
    ASSERT_NE(a.login(), nullptr);
    EXPECT_EQ(a.save(fisheye, R"({"code_mode":1})"), -1); // nothing delivered yet
    EXPECT_TRUE(a.store.sets(fisheye).empty());
    ASSERT_TRUE(a.load("fisheye.json"));
    const Json::Value v = a.query_json(fisheye, 1000);
    EXPECT_EQ(v["code_mode"].asInt(), 1);
    EXPECT_EQ(v["bsave_pos"].asInt(), 3);
    EXPECT_EQ(v["show_mode_1"].asInt(), 7);
    ASSERT_EQ(v["pos"].size(), 4u);
    EXPECT_EQ(v["pos"][0], kvwraptest::parse(R"({"x":-1,"y":2,"w":300,"h":400})"));
    EXPECT_EQ(a.query_json(fisheye, 1200), v);
    EXPECT_EQ(kvwraptest::received_of(a.dev.sim(), 217).size(), 0u);
    ASSERT_EQ(a.save(fisheye, R"({"code_mode":257,"pos":[{"x":-2}],"show_mode_0":9})"), 0);
    const std::vector<uint8_t> sent = a.last_head(fisheye);
    ASSERT_EQ(sent.size(), 80u);
    EXPECT_EQ(u32_at(sent, 0), 80u);
    EXPECT_EQ(bytes(sent, 4, 4), (std::vector<uint8_t>{1, 0, 0, 165}));
    EXPECT_EQ(bytes(sent, 16, 2), (std::vector<uint8_t>{0, 9}));
    EXPECT_EQ(bytes(sent, 48, 8), (std::vector<uint8_t>{0xFE, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[72], 0); // missing positions write 0
}

TEST(FloodLightPeer, plan_region_by_rows_and_optional_keys)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("flood_light.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(flood, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["Flood"][0], kvwraptest::parse(R"({"FloodLo":3,"FloodHi":32768})"));
    EXPECT_EQ(v[0]["Flood"][1]["FloodLo"].asUInt(), 1u); // slot byte 3 counts as set
    EXPECT_EQ(v[0]["RectRegion"]["MotionNum"], kvwraptest::parse("[1,2,3,4]"));
    EXPECT_EQ(v[0]["RectRegion"]["Rect"][0]["x"].asInt(), -3);
    EXPECT_EQ(v[0]["BlockRegion"].size(), 200u);
    EXPECT_EQ(v[1]["BlockRegion"][2].asInt(), 12);
    EXPECT_TRUE(v[1].isMember("RectRegion"));
    EXPECT_EQ(v[1]["MbCol"].asInt(), 22);

    std::string long_blocks = R"([{},{"BlockRegion":[)";
    for (int k = 0; k < 250; ++k)
        long_blocks += k ? ",5" : "5";
    long_blocks += "]}]";
    const SavedBytes rows[] = {
        {"FloodLo 3 FloodHi 32768 rebuild the day", R"([{"Flood":[{"FloodLo":3,"FloodHi":32768}]}])", 0, 16,
         {1, 1, 0}},
        {"slot 47 set", R"([{"Flood":[{"FloodLo":3,"FloodHi":32768}]}])", 0, 63, {1}},
        {"a slot byte 3 is stored as 1", R"([{"Flood":[{},{"FloodLo":1}]}])", 0, 64, {1}},
        {"rows 201: rectangles, block list ignored", R"([{"RectRegion":{"MotionNum":[9]},"BlockRegion":[7,7]}])", 0,
         400, {9, 0, 0, 0, 0, 0}},
        {"rows 201: bytes past the rectangles kept", R"([{"RectRegion":{}}])", 0, 440, {9}},
        {"rows 16: blocks, rectangles ignored", R"([{},{"BlockRegion":[7],"RectRegion":{"MotionNum":[9,9]}}])", 1,
         400, {7, 11, 12}},
        {"a long block list stays in the region", long_blocks.c_str(), 1, 599, {5, 0}},
        {"missing SirenType kept", R"([{}])", 0, 612, {2}},
        {"missing SirenValue writes 0", R"([{}])", 0, 608, {0}},
        {"PageBit never written", R"([{"PageBit":0}])", 0, 613, {1}},
        {"reserved as delivered", R"([{}])", 0, 610, {165}},
    };
    expect_saved_bytes(a, flood, 624, "flood_light.json", rows);
}

// ---------------------------------------------------------------------------
// Platform access.

TEST(EPlatformPeer, address_items_ports_and_cut_texts)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("eplatform.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(platform, 1000);
    EXPECT_EQ(v["platform_ip"], kvwraptest::parse(R"([{"item":192},{"item":168},{"item":1},{"item":10}])"));
    EXPECT_EQ(v["remotePort"].asInt(), 40000);
    EXPECT_EQ(v["rtsp_port"].asInt(), -1);
    EXPECT_EQ(v["device_name"].asString(), "camera-7");
    EXPECT_EQ(v["passwd"].asString(), "secret");
    EXPECT_EQ(v["expire"].asInt(), 60);
    EXPECT_EQ(a.query(platform, 1200), 0);

    const std::string id40(40, 'd');
    ASSERT_EQ(a.save(platform, R"({"device_id":")" + id40 +
                                    R"(","remotePort":40000,"platform_ip":[{"item":10},{"item":256}]})"),
              0);
    const std::vector<uint8_t> sent = a.last_head(platform);
    ASSERT_EQ(sent.size(), 2400u);
    EXPECT_EQ(bytes(sent, 228, 33), text_bytes(std::string(32, 'd') + '\0'));
    EXPECT_EQ(bytes(sent, 2398, 2), (std::vector<uint8_t>{0x40, 0x9C}));
    EXPECT_EQ(bytes(sent, 2308, 4), (std::vector<uint8_t>{10, 0, 0, 0}));
    EXPECT_EQ(sent[4], 0);     // missing name: empty
    EXPECT_EQ(sent[132], 165); // unused bytes as delivered
    EXPECT_EQ(sent[2312], 165);
    EXPECT_EQ(sent[2397], 165);
    EXPECT_EQ(a.query_json(platform, 1000)["device_id"].asString(), std::string(32, 'd'));

    // A failed query keeps the structure delivered before.
    a.store.set_fault(platform, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(platform, 1000), -18);
    a.store.set_fault(platform, devsim::ParamStore::Fault::None);
    ASSERT_EQ(a.save(platform, R"({"remotePort":1})"), 0);
    EXPECT_EQ(a.last_head(platform)[2312], 165);
}

// A device whose query never delivered the structure cannot save: the
// structure would go out as zeros and wipe the device's settings.
TEST(EPlatformPeer, a_save_before_any_delivered_structure_sends_nothing)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("eplatform.json"));
    ASSERT_NE(a.login(), nullptr);
    a.store.set_fault(platform, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(platform, 1000), -18);
    a.store.set_fault(platform, devsim::ParamStore::Fault::None);
    EXPECT_EQ(a.save(platform, R"({"remotePort":1})"), -1);
    EXPECT_TRUE(a.store.sets(platform).empty());
}

} // namespace
