// The adapter's PTZ control against the simulated camera: each line command
// code becomes the ONVIF requests it stands for, and the preset commands keep
// the camera's first preset tour in step with the presets.
#include "OnvifSim.h"
#include "adapter_ops_test_util.h"

#include "onvif/adapter/ptz_commands.h"
#include "onvif/onvif_ptz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace adapter_ptz_test {

// Token number of a preset request that names none.
constexpr uint32_t kNoToken = 10000;

using adapter_test::acceptedOps;

double attr(const QJsonObject &request, const char *path, const char *name)
{
    const QJsonObject a =
        request.value(QStringLiteral("attrs")).toObject().value(QLatin1String(path)).toArray().at(0).toObject();
    bool ok = false;
    const double v = a.value(QLatin1String(name)).toString().toDouble(&ok);
    return ok ? v : NAN;
}

PTZControlReq_t request(uint32_t channel, uint32_t value, uint8_t speed = 50)
{
    PTZControlReq_t r{};
    r.channel = channel;
    r.value = value;
    r.detail[0] = speed;
    return r;
}

// A preset request: token number, name, time and speed in their detail bytes.
PTZControlReq_t presetRequest(uint32_t token, const char *name, uint8_t time = 4, uint8_t speed = 30)
{
    PTZControlReq_t r{};
    r.value = token;
    strncpy(r.presetName, name, sizeof(r.presetName) - 1);
    r.detail[1] = time;
    r.detail[2] = speed;
    return r;
}

QJsonArray tourOn(std::initializer_list<const char *> points)
{
    QJsonArray spots;
    for (const char *p : points)
        spots.append(QJsonArray{p, "0.3", "PT4S"});
    return QJsonArray{QJsonObject{{"token", "Tour_1"}, {"name", "Round"}, {"state", "Idle"}, {"spots", spots}}};
}

// The preset tokens of the camera's first tour, in order.
QStringList tourPoints(NVC_Dev_s *dev)
{
    std::list<KvNet_Ptz_PresetTour_s> tours;
    QStringList out;
    if (NVC_GetPresetTours(dev, &tours, 0) != 0 || tours.empty())
        return out;
    for (const Ptz_Preset_s &p : tours.front().steps)
        out << QString::fromUtf8(p.token);
    return out;
}

// The camera's presets as "token=name".
QStringList presetList(NVC_Dev_s *dev)
{
    auto list = std::make_unique<KvNet_Ptz_Preset_s>();
    QStringList out;
    if (NVC_Get_PTZ_Presets_Operation(dev, list.get()) != 0)
        return out;
    for (int i = 0; i < list->count && i < kNvcMaxPresets; ++i)
        out << QStringLiteral("%1=%2").arg(QString::fromUtf8(list->presets[i].token),
                                           QString::fromUtf8(list->presets[i].name));
    return out;
}

struct Row {
    uint32_t code;
    uint32_t value;
    QStringList ops;
    bool result;
};

TEST(AdapterPtz, line_codes_send_their_onvif_requests)
{
    const QList<Row> rows = {
        {1, 0, {"ContinuousMove"}, true},          // up
        {3, 1, {"Stop"}, true},                    // "stop" of a move is a PTZ stop
        {11, 0, {"ContinuousMove"}, true},         // zoom in
        {12, 0, {"ContinuousMove"}, true},         // zoom out
        {13, 0, {"Move"}, true},                   // focus near
        {14, 0, {"Move"}, true},                   // focus far
        {13, 1, {"Stop"}, true},                   // focus stop (imaging)
        {15, 0, {}, true},                         // iris open: nothing to send
        {16, 0, {}, true},                         // iris close
        {107, 0, {}, true},                        // refresh
        {21, 0, {"ContinuousMove"}, true},         // auto scan pans left
        {100, 0, {"GetConfiguration", "GotoHomePosition"}, true},
        {105, 0, {"ContinuousMove", "Stop"}, true}, // auto focus: zoom nudge
        {51, 0, {"GetPresetTours"}, false},        // cruise without a tour
        {90, 0, {"GetPresetTours"}, true},         // nothing to clear
        {150, 0, {}, false},                       // unknown code refused
        {150, 1, {"Stop"}, true},                  // ...but its stop is a stop
    };
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << " value " << r.value);
        const int from = cam.sim.requests().size();
        PTZControlReq_t req = request(0, r.value);
        EXPECT_EQ(kv_onvifs::ptz_run(cam.d.dev, r.code, req), r.result);
        EXPECT_EQ(acceptedOps(cam.sim, from), r.ops);
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(AdapterPtz, zoom_and_focus_directions_follow_the_line_codes)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    PTZControlReq_t req = request(0, 0, 40);
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_zoom_in, req));
    EXPECT_NEAR(attr(cam.last("ContinuousMove"), "Velocity/Zoom", "x"), 0.4, 1e-6);
    EXPECT_TRUE(std::isnan(attr(cam.last("ContinuousMove"), "Velocity/PanTilt", "x")));
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_zoom_out, req));
    EXPECT_NEAR(attr(cam.last("ContinuousMove"), "Velocity/Zoom", "x"), -0.4, 1e-6);
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_focus_near, req));
    const double near = OnvifSim::value(cam.last("Move"), QStringLiteral("Focus/Continuous/Speed")).toDouble();
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_focus_far, req));
    const double far = OnvifSim::value(cam.last("Move"), QStringLiteral("Focus/Continuous/Speed")).toDouble();
    EXPECT_LT(near, 0);
    EXPECT_GT(far, 0);
}

TEST(AdapterPtz, set_without_token_takes_the_cameras_token_and_adds_a_tour_point)
{
    SimCamera cam(QJsonObject{{"ptz_presets", QJsonArray{QJsonArray{"1", "Door"}}}, {"ptz_tours", tourOn({"1"})}});
    ASSERT_NE(cam.d.dev, nullptr);
    PTZControlReq_t req = presetRequest(kNoToken, "Porch");
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, req));
    const QJsonObject set = cam.last("SetPreset");
    EXPECT_TRUE(OnvifSim::value(set, QStringLiteral("PresetToken")).isEmpty());
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("PresetName")), QStringLiteral("Porch"));
    const QStringList presets = presetList(cam.d.dev);
    ASSERT_EQ(presets.size(), 2);
    const QString token = presets[1].section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(presets[1], token + QStringLiteral("=Porch"));
    EXPECT_EQ(req.value, token.toUInt());
    EXPECT_EQ(tourPoints(cam.d.dev), (QStringList{"1", token}));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// The preset's time is a byte of seconds: the tour point holds it whole,
// also above 127.
TEST(AdapterPtz, the_tour_point_holds_the_presets_whole_time)
{
    for (const uint8_t time : {uint8_t(1), uint8_t(127), uint8_t(128), uint8_t(200), uint8_t(255)}) {
        SCOPED_TRACE(int(time));
        SimCamera cam(QJsonObject{{"ptz_tours", tourOn({})}});
        ASSERT_NE(cam.d.dev, nullptr);
        PTZControlReq_t req = presetRequest(kNoToken, "Porch", time, 40);
        ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, req));
        const QJsonObject modify = cam.last("ModifyPresetTour");
        EXPECT_EQ(OnvifSim::value(modify, QStringLiteral("PresetTour/TourSpot/StayTime")),
                  QStringLiteral("PT%1S").arg(int(time)));
        EXPECT_NEAR(attr(modify, "PresetTour/TourSpot/Speed/PanTilt", "x"), 0.4, 1e-6);
        EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
    }
}

TEST(AdapterPtz, the_cameras_token_becomes_the_value_as_far_as_it_reads_as_a_number)
{
    struct Row {
        const char *token;
        uint32_t value;
    };
    const std::vector<Row> rows = {{"Preset_3", 0}, {"12abc", 12}, {" +7", 7}, {"44", 44}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.token);
        SimCamera cam(QJsonObject{{"preset_token_text", r.token}});
        ASSERT_NE(cam.d.dev, nullptr);
        PTZControlReq_t req = presetRequest(kNoToken, "Porch");
        EXPECT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, req));
        EXPECT_EQ(req.value, r.value);
        EXPECT_EQ(tourPoints(cam.d.dev), QStringList{QString::fromUtf8(r.token)});
    }
}

TEST(AdapterPtz, second_set_on_a_token_clears_the_old_preset_then_sets_it_anew)
{
    // What the PTZ panel sends for a repeated "set" on one index: a clear
    // with the old token, then the set with the same token and the new name.
    SimCamera cam(QJsonObject{{"ptz_presets", QJsonArray{QJsonArray{"5", "Old"}, QJsonArray{"6", "Other"}}},
                              {"ptz_tours", tourOn({"5", "6", "9"})}});
    ASSERT_NE(cam.d.dev, nullptr);
    PTZControlReq_t clear = presetRequest(5, "New");
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_clear_preset, clear));
    EXPECT_EQ(OnvifSim::value(cam.last("RemovePreset"), QStringLiteral("PresetToken")), QStringLiteral("5"));
    // The points on 5 and on the preset 9 that no longer exists have left the tour.
    EXPECT_EQ(tourPoints(cam.d.dev), QStringList{"6"});
    // The camera no longer knows 5: the preset is made anew under the token
    // the camera gives it, which the value then holds.
    PTZControlReq_t set = presetRequest(5, "New");
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, set));
    EXPECT_TRUE(OnvifSim::value(cam.last("SetPreset"), QStringLiteral("PresetToken")).isEmpty());
    EXPECT_EQ(presetList(cam.d.dev), (QStringList{"6=Other", "101=New"}));
    EXPECT_EQ(tourPoints(cam.d.dev), (QStringList{"6", "101"}));
    EXPECT_EQ(set.value, 101u);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(AdapterPtz, a_refused_set_sends_no_tour_change_and_keeps_the_value)
{
    SimCamera cam(QJsonObject{{"faults", QJsonObject{{"SetPreset", "500"}}}, {"ptz_tours", tourOn({"1"})}});
    ASSERT_NE(cam.d.dev, nullptr);
    PTZControlReq_t req = presetRequest(kNoToken, "Porch");
    EXPECT_FALSE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, req));
    EXPECT_EQ(req.value, kNoToken);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("ModifyPresetTour")).isEmpty());
}

TEST(AdapterPtz, preset_names_and_tokens_reach_the_requests)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    // A name that fills its field without a terminating zero is sent whole
    // (the command's name field is wider), not cut to 63 bytes.
    PTZControlReq_t set = presetRequest(40, "");
    memset(set.presetName, 'A', sizeof(set.presetName));
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, set));
    EXPECT_EQ(OnvifSim::value(cam.last("SetPreset"), QStringLiteral("PresetName")), QString(64, QLatin1Char('A')));
    // 40 is no preset of the camera: the camera names the new one.
    EXPECT_TRUE(OnvifSim::value(cam.last("SetPreset"), QStringLiteral("PresetToken")).isEmpty());
    EXPECT_EQ(set.value, 101u);
    PTZControlReq_t again = presetRequest(2, "Gate");
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_set_preset, again));
    EXPECT_EQ(OnvifSim::value(cam.last("SetPreset"), QStringLiteral("PresetToken")), QStringLiteral("2"));
    PTZControlReq_t call = presetRequest(2, "");
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_call_preset, call));
    EXPECT_EQ(OnvifSim::value(cam.last("GotoPreset"), QStringLiteral("PresetToken")), QStringLiteral("2"));
}

TEST(AdapterPtz, clear_all_empties_the_first_tour_and_keeps_the_presets)
{
    SimCamera cam(QJsonObject{{"ptz_tours", tourOn({"1", "2"})}});
    ASSERT_NE(cam.d.dev, nullptr);
    PTZControlReq_t req = request(0, 0);
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_clear_all_presets, req));
    EXPECT_TRUE(tourPoints(cam.d.dev).isEmpty());
    EXPECT_EQ(presetList(cam.d.dev).size(), 3);
    // A cruise start now operates that tour.
    ASSERT_TRUE(kv_onvifs::ptz_run(cam.d.dev, kv_onvifs::ptz_cruise, req));
    const QJsonObject op = cam.last("OperatePresetTour");
    EXPECT_EQ(OnvifSim::value(op, QStringLiteral("PresetTourToken")), QStringLiteral("Tour_1"));
    EXPECT_EQ(OnvifSim::value(op, QStringLiteral("Operation")), QStringLiteral("Start"));
}

} // namespace adapter_ptz_test
