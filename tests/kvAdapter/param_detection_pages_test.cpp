// Detection and analysis rule pages end to end (people and face detection,
// left objects, intrusion, red mantle, face capture) against simulated
// devices whose stores are filled from fixtures typed from the offsets.
#include "ParamStore.h"
#include "pages/DetectionRules.h"
#include "param_settings_test_util.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

#include <cmath>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace paramtest;

constexpr uint32_t human = 705;
constexpr uint32_t face = 706;
constexpr uint32_t goods = 568;
constexpr uint32_t intrusion = 725;
constexpr uint32_t red_mantle = 726;
constexpr uint32_t dovrane = 817;

TEST(RoundTable, four_decimals_halves_away_from_zero)
{
    struct Row {
        double value;
        short digits;
        double expected;
    };
    const Row rows[] = {
        {2.34565, 4, 2.3457}, {1.5, 0, 2.0},           {-1.5, 0, -2.0},  {-0.00005, 4, -0.0001},
        {double(0.3f), 4, 0.3}, {double(0.12345f), 4, 0.1235}, {double(0.1f), 4, 0.1}, {-0.25, 4, -0.25},
        {0.0, 4, 0.0},
    };
    for (const Row &row : rows) {
        EXPECT_NEAR(IntrusionDetection::Round(row.value, row.digits), row.expected, 1e-12)
            << row.value << " to " << row.digits;
        EXPECT_EQ(RedMantleDetection::Round(row.value, row.digits), IntrusionDetection::Round(row.value, row.digits));
    }
}

// ---------------------------------------------------------------------------
// People and face detection.

TEST(FaceDetectionPeer, rules_masks_and_the_face_tail)
{
    ParamDevice a(with_alarm_outputs(20));
    ASSERT_TRUE(a.load("face_detection.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(face, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["ch"].asInt(), 0);
    EXPECT_EQ(v[0]["RuleRect"][0], kvwraptest::parse(R"({"x1":0,"y1":0,"x2":0,"y2":0})"));
    EXPECT_EQ(v[0]["RuleRect"][1], kvwraptest::parse(R"({"x1":10,"y1":20,"x2":30,"y2":-5})"));
    EXPECT_EQ(v[0]["RuleRect"].size(), 16u);
    EXPECT_EQ(v[0]["RuleLine"][0], kvwraptest::parse(R"({"x1":1,"y1":2,"x2":3,"y2":4})"));
    EXPECT_EQ(v[0]["RecordChannel"].asUInt(), 4294967295u);
    EXPECT_EQ(v[0]["RecordChannel_EX"].size(), 8u);
    EXPECT_EQ(v[0]["RecordChannel_EX"][0].asUInt(), 2147483648u);
    EXPECT_EQ(v[0]["AlarmOutManager"].size(), 4u); // whatever the device's outputs
    EXPECT_EQ(v[0]["AlarmOutManagerEx"][0][0].asInt(), 1);
    EXPECT_EQ(v[0]["AlarmOutManagerEx"][2][31].asInt(), 2);
    EXPECT_EQ(v[0]["FaceType"].asInt(), 2);
    EXPECT_EQ(v[0]["RollRange"].asInt(), 180);
    EXPECT_EQ(v[0]["MinPixel"].asInt(), 1080);
    EXPECT_EQ(v[0]["FaceEnhance"].asInt(), 1);
    EXPECT_FALSE(v[0].isMember("DetectType"));

    const SavedBytes rows[] = {
        {"record mask 2^32-1 round-trips", R"([{"RecordChannel":4294967295}])", 0, 16, {255, 255, 255, 255}},
        {"missing Sensitive writes 0", R"([{}])", 0, 26, {0}},
        {"missing RuleRect keeps all 16", R"([{}])", 0, 32, {0xFF, 0xFF, 50, 0}},
        {"two rectangles given: the rest kept", R"([{"RuleRect":[{"x1":1},{"x1":2,"y2":-1}]}])", 0, 32,
         {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
        {"six outputs given: the four of the record written", R"([{"AlarmOutManager":[9,9,9,9,9,9],"RecordChannel":7}])",
         0, 12, {9, 9, 9, 9, 7, 0}},
        {"missing FaceEnhance keeps it", R"([{}])", 0, 434, {1}},
        {"null FaceEnhance keeps it", R"([{"FaceEnhance":null}])", 0, 434, {1}},
        {"FaceEnhance 0 written", R"([{"FaceEnhance":0}])", 0, 434, {0}},
        {"DetectType byte never touched", R"([{"DetectType":0}])", 0, 432, {7}},
        {"missing AlarmOutManagerEx clears 96 bytes", R"([{}])", 0, 320, {0}},
        {"reserved tail as delivered", R"([{}])", 0, 436, {165}},
        {"a short array still sends every record", R"([{"ChnSwitch":1}])", 1, 434, {1}},
        {"MinPixel keeps 16 bits", R"([{"MinPixel":65537}])", 0, 428, {1, 0}},
    };
    expect_saved_bytes(a, face, 440, "face_detection.json", rows);
}

TEST(FaceDetectionPeer, face_kind_defaults_from_the_message_the_data_names)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("face_detection.json"));
    Records kind(1, Records::value_type(440, 0));
    kind[0][0] = 0xB8;
    kind[0][1] = 1;
    kind[0][423] = 1;
    a.store.set_records(874, {}, kind);
    kind[0][423] = 0;
    a.store.set_records(873, {}, kind);
    kind[0][423] = 2;
    a.store.set_records(875, {}, kind); // a kind the client's web pages do not know yet
    ASSERT_NE(a.login(), nullptr);
    std::string text;
    ASSERT_EQ(query_with_data(a, face, R"({"defaultKind":874})", &text), 0);
    Json::Value v = kvwraptest::parse(text);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["FaceType"].asInt(), 1);
    EXPECT_TRUE(v[0].isMember("RuleRect"));
    ASSERT_EQ(query_with_data(a, face, R"({"defaultKind":873})", &text), 0);
    EXPECT_EQ(kvwraptest::parse(text)[0]["FaceType"].asInt(), 0);
    // Any kind is asked under the number it names, in the form of message 706.
    ASSERT_EQ(query_with_data(a, face, R"({"defaultKind":875})", &text), 0);
    v = kvwraptest::parse(text);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["FaceType"].asInt(), 2);
    EXPECT_FALSE(v[0].isMember("DetectType"));
    EXPECT_EQ(a.store.queries(875), 1);
    // What cannot be read as an unsigned number, and text that does not parse,
    // ask the device nothing.
    const int asked = a.store.queries(875);
    for (const char *data : {R"({"defaultKind":-1})", R"({"defaultKind":"875"})", "{", "[875]"})
        EXPECT_EQ(query_with_data(a, face, data), -1) << data;
    EXPECT_EQ(a.store.queries(875), asked);
}

TEST(HumanDetectionPeer, object_classes_and_the_face_bytes_kept)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("face_detection.json"));
    a.mirror(face, human);
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(human, 1000);
    EXPECT_EQ(v[0]["DetectType"].asInt(), 7);
    EXPECT_FALSE(v[0].isMember("FaceType"));
    EXPECT_FALSE(v[0].isMember("FaceEnhance"));
    ASSERT_EQ(a.save(human, R"([{"DetectType":3,"FaceType":0,"FaceEnhance":0}])"), 0);
    const Records sent = a.last_set(human);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][432], 3);
    EXPECT_EQ(bytes(sent[0], 423, 5), (std::vector<uint8_t>{2, 0xB4, 0x5A, 0x2D, 0x14}));
    EXPECT_EQ(sent[0][434], 1);
    EXPECT_EQ(u32_at(sent[0], 0), 440u);
}

TEST(GoodsLostLegacyPeer, rectangles_ai_channel_and_enable_flags)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("goods_lost.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(goods, 1000);
    EXPECT_EQ(v[0]["RuleRect"][0], kvwraptest::parse(R"({"x1":0,"y1":20,"x2":300,"y2":0})"));
    EXPECT_EQ(v[0]["RuleRect"][1]["x1"].asInt(), 0); // 40000 is negative as 16 bits
    EXPECT_EQ(v[0]["RuleRect"].size(), 32u);
    EXPECT_EQ(v[0]["AIChannel"].asInt(), -1);
    EXPECT_EQ(v[0]["RuleRectEnable"].size(), 8u);
    EXPECT_EQ(v[0]["DetonateTime"].asInt(), 8);
    const SavedBytes rows[] = {
        {"AIChannel -1 stores 255", R"([{"AIChannel":-1}])", 0, 29, {255}},
        {"four enable flags keep flags 4 to 7", R"([{"RuleRectEnable":[0,0,0,0]}])", 0, 32, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"reserved byte as delivered", R"([{}])", 0, 30, {165}},
        {"missing FtpLink writes 0", R"([{}])", 0, 424, {0}},
        {"size word", R"([{}])", 0, 0, {0xB0, 1, 0, 0}},
    };
    expect_saved_bytes(a, goods, 432, "goods_lost.json", rows);
    ASSERT_TRUE(a.load("goods_lost.json"));
    ASSERT_EQ(a.query(goods, 1000), 0);
    ASSERT_EQ(a.save(goods, R"([{"AIChannel":-1}])"), 0);
    EXPECT_EQ(a.query_json(goods, 1000)[0]["AIChannel"].asInt(), -1);
}

TEST(IntrusionDetectionPeer, points_bounded_by_the_record_and_rounded_reals)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("intrusion.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(intrusion, 1000);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0]["totalPoints"].asInt(), 3);
    ASSERT_EQ(v[0]["points"].size(), 3u);
    EXPECT_EQ(v[0]["points"][0], kvwraptest::parse(R"({"x":10,"y":-20})"));
    EXPECT_DOUBLE_EQ(v[0]["imgResizeFactor"].asDouble(), 0.1);
    EXPECT_DOUBLE_EQ(v[0]["minPersonConf"].asDouble(), -0.25);
    EXPECT_EQ(v[0]["skipFrameNum"].asInt(), -7);
    EXPECT_EQ(v[0]["bgsUpdataFactor"].asInt(), -1);
    EXPECT_EQ(v[0]["Enable"].asInt(), 1);
    EXPECT_FALSE(v[1].isMember("points")); // no points in use
    // A device claiming 40 points: the 16 the record holds are shown.
    ASSERT_EQ(v[2]["points"].size(), 16u);
    EXPECT_EQ(v[2]["points"][15], kvwraptest::parse(R"({"x":16,"y":17})"));
    EXPECT_DOUBLE_EQ(v[2]["imgResizeFactor"].asDouble(), 0.3);

    const std::string many_points = [] {
        std::string t = R"([{"totalPoints":20,"points":[)";
        for (int k = 0; k < 20; ++k)
            t += std::string(k ? "," : "") + R"({"x":)" + std::to_string(k + 1) + R"(,"y":1})";
        return t + "]}]";
    }();
    const SavedBytes rows[] = {
        {"20 points store the 16 the record holds", many_points.c_str(), 0, 8, {16, 0, 0, 0}},
        {"point 16 is the last written", many_points.c_str(), 0, 132, {16, 0, 0, 0, 1, 0, 0, 0}},
        {"nothing past the points", many_points.c_str(), 0, 140, {0, 0, 0, 0}},
        {"a missing point reads 0", R"([{"totalPoints":2,"points":[{"x":5,"y":6}]}])", 0, 12,
         {5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no points with total 0", R"([{},{"totalPoints":0,"points":[{"x":1}]}])", 1, 12, {99}},
        {"reals stored unrounded as f32", R"([{"imgResizeFactor":0.123456}])", 0, 140, {0x80, 0xD6, 0xFC, 0x3D}},
        {"Enable keeps its low byte", R"([{"Enable":257}])", 0, 188, {1}},
        {"reserved bytes as delivered", R"([{}])", 0, 190, {165}},
    };
    expect_saved_bytes(a, intrusion, 200, "intrusion.json", rows, 3);
}

TEST(RedMantleDetectionPeer, rounded_tuning_and_enable)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("red_mantle.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(red_mantle, 1000);
    EXPECT_DOUBLE_EQ(v[0]["fImgResizeFactor"].asDouble(), 0.7);
    EXPECT_EQ(v[0]["minFilterSize"].asInt(), -3);
    EXPECT_EQ(v[0]["ch"].asInt(), 0);
    ASSERT_EQ(a.save(red_mantle, R"([{"minCircleConf":0.123456,"Enable":1}])"), 0);
    EXPECT_DOUBLE_EQ(a.query_json(red_mantle, 1000)[0]["minCircleConf"].asDouble(), 0.1235);
    Records sent = a.last_set(red_mantle);
    EXPECT_EQ(sent[0][72], 1);
    EXPECT_EQ(sent[0][73], 165);
    ASSERT_EQ(a.save(red_mantle, "[{}]"), 0);
    sent = a.last_set(red_mantle);
    EXPECT_EQ(sent[0][72], 0); // no Enable: off
    EXPECT_EQ(u32_at(sent[0], 8), 0u);
}

TEST(DovraneFDPeer, no_channel_key_current_values_and_signed_kinds)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("dovrane_fd.json"));
    ASSERT_NE(a.login(), nullptr);
    const Json::Value v = a.query_json(dovrane, 1000);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FALSE(v[0].isMember("ch"));
    EXPECT_EQ(v[0]["faceSensitivity"].asUInt(), 4294967295u);
    EXPECT_EQ(v[0]["faceImageType"].asInt(), -1);
    EXPECT_EQ(a.query_json(dovrane, 1200), v);
    EXPECT_EQ(kvwraptest::received_of(a.dev.sim(), 217).size(), 0u);
    ASSERT_EQ(a.save(dovrane, R"([{"faceImageType":-1,"ploy":2,"SiaIntSwitch":257}])"), 0);
    const Records sent = a.last_set(dovrane);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(u32_at(sent[0], 68), 0xFFFFFFFFu);
    EXPECT_EQ(u32_at(sent[0], 8), 0u);
    EXPECT_EQ(sent[0][84], 1);
    EXPECT_EQ(sent[0][90], 165);
}

TEST(DetectionPagesPeer, refused_and_unparsable_saves_send_nothing)
{
    ParamDevice a;
    ASSERT_TRUE(a.load("face_detection.json"));
    ASSERT_NE(a.login(), nullptr);
    ASSERT_EQ(a.query(face, 1000), 0);
    for (const char *text : {"null", "[{", R"([{"Sensitive":"high"}])", R"([{"RuleRect":{"x1":1}}])"})
        EXPECT_EQ(a.save(face, text), -1) << text;
    EXPECT_TRUE(a.store.sets(face).empty());
    a.store.set_fault(face, devsim::ParamStore::Fault::Busy);
    EXPECT_EQ(a.query(face, 1000), -18);
    EXPECT_EQ(a.save(face, "[{}]"), -18);
}

} // namespace
