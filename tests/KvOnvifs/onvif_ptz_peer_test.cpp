// PTZ calls and the command dispatcher against the simulated camera, which
// keeps presets and preset tours and logs every request it checked.
#include "OnvifSim.h"

#include "onvif/onvif_ptz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const char *const kVelocityPT = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
const char *const kVelocityZ = "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace";
const char *const kTourPT = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace";
const char *const kTourZ = "http://www.onvif.org/ver10/tptz/ZoomSpaces/ZoomGenericSpeedSpace";

// The attributes of the element at a path of a logged request.
QJsonObject attrs(const QJsonObject &request, const QString &path, int index = 0)
{
    return request.value(QStringLiteral("attrs")).toObject().value(path).toArray().at(index).toObject();
}

double num(const QJsonObject &a, const char *name)
{
    bool ok = false;
    const double v = a.value(QLatin1String(name)).toString().toDouble(&ok);
    return ok ? v : NAN;
}

// The requests the camera accepted (a Digest camera first refuses each
// exchange without credentials), from the index-th logged one.
QList<QJsonObject> accepted(const OnvifSim &sim, int from)
{
    QList<QJsonObject> out;
    const QList<QJsonObject> r = sim.requests();
    for (int i = from; i < r.size(); ++i)
        if (r[i].value(QStringLiteral("auth_ok")).toBool())
            out << r[i];
    return out;
}

QStringList ops(const OnvifSim &sim, int from)
{
    QStringList out;
    for (const QJsonObject &o : accepted(sim, from))
        out << o.value(QStringLiteral("op")).toString();
    return out;
}

QStringList values(const QJsonObject &request, const char *path)
{
    QStringList out;
    for (const QJsonValue &v : request.value(QStringLiteral("values")).toObject().value(QLatin1String(path)).toArray())
        out << v.toString();
    return out;
}

KvNet_Ptz_Ctl_s command(uint32_t cmd, uint8_t speed = 50, uint8_t mode = 0)
{
    KvNet_Ptz_Ctl_s c{};
    c.enPtzCmd = cmd;
    c.speed = speed;
    c.mode = mode;
    return c;
}

QJsonArray tour(const char *token, std::initializer_list<const char *> points)
{
    QJsonArray spots;
    for (const char *p : points)
        spots.append(QJsonArray{p, "0.3", "PT4S"});
    const QJsonObject start{{"RandomPresetOrder", "true"}, {"RecurringTime", "3"}, {"Direction", "Backward"}};
    return QJsonArray{QJsonObject{
        {"token", token}, {"name", "Round"}, {"state", "Touring"}, {"spots", spots}, {"start", start}}};
}

QJsonArray presets(std::initializer_list<const char *> tokens)
{
    QJsonArray out;
    for (const char *t : tokens)
        out.append(QJsonArray{t, QStringLiteral("P") + t});
    return out;
}

// One command of the dispatcher: the requests it sends, in order, and its
// result; the values of the requests are checked by the cases below.
struct Row {
    uint32_t cmd;
    uint8_t mode;
    QStringList ops;
    int result;
    // Expected pan-tilt and zoom of the move (NAN: element absent).
    double pan, tilt, zoom;
};

TEST(PtzDispatcher, each_command_sends_its_requests_and_gives_its_result)
{
    const double no = NAN;
    const QList<Row> rows = {
        {0, 0, {}, 0, no, no, no},
        {16, 0, {}, 0, no, no, no},
        {17, 0, {}, 0, no, no, no},
        {21, 0, {}, 0, no, no, no},
        {23, 0, {}, 0, no, no, no},
        {1, 0, {"ContinuousMove"}, 0, 0, 0.5, no},
        {2, 0, {"ContinuousMove"}, 0, 0, -0.5, no},
        {3, 0, {"ContinuousMove"}, 0, -0.5, 0, no},
        {22, 0, {"ContinuousMove"}, 0, -0.5, 0, no},
        {4, 0, {"ContinuousMove"}, 0, 0.5, 0, no},
        {5, 0, {"ContinuousMove"}, 0, -0.5, 0.5, no},
        {6, 0, {"ContinuousMove"}, 0, 0.5, 0.5, no},
        {7, 0, {"ContinuousMove"}, 0, -0.5, -0.5, no},
        {8, 0, {"ContinuousMove"}, 0, 0.5, -0.5, no},
        {12, 0, {"ContinuousMove"}, 0, no, no, 0.5},
        {13, 0, {"ContinuousMove"}, 0, no, no, -0.5},
        {3, 1, {"RelativeMove"}, 0, -0.5, 0, 0},
        {22, 1, {"RelativeMove"}, 0, -0.5, 0, 0},
        {12, 1, {"RelativeMove"}, 0, 0, 0, 0.5},
        {9, 0, {"GetPresets", "SetPreset"}, 0, no, no, no}, // is "2" a preset of the camera?
        {10, 0, {"GetPresets", "GotoPreset"}, 0, no, no, no},
        {11, 0, {"GetPresets", "RemovePreset"}, 0, no, no, no},
        {14, 0, {"Move"}, 0, no, no, no},
        {15, 0, {"Move"}, 0, no, no, no},
        {18, 0, {"Stop"}, 0, no, no, no},
        {19, 0, {"ContinuousMove", "Stop"}, 0, no, no, -0.01},
        {19, 1, {"RelativeMove", "Stop"}, 0, 0, 0, -0.01},
        {20, 0, {"GetConfiguration", "GotoHomePosition"}, 0, no, no, no},
        {24, 0, {"GetPresets"}, 0, no, no, no},
        {25, 0, {"GetPresetTours"}, -2, no, no, no}, // no tour: nothing operated
        {26, 0, {"GetPresetTours"}, 0, no, no, no},
        {27, 0, {"GetPresetTours"}, 0, no, no, no},
        {30, 0, {"GetPresetTours"}, 0, no, no, no},
        {31, 0, {"GetPresetTours"}, 0, no, no, no},
        {32, 0, {"Stop"}, 0, no, no, no},
        {33, 0, {}, -1, no, no, no},
        {255, 0, {}, -1, no, no, no},
        {28, 0, {"GetPresetTours", "CreatePresetTour"}, 0, no, no, no}, // last: it makes a tour
    };
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "command " << r.cmd << " mode " << int(r.mode));
        const int from = cam.sim.requests().size();
        KvNet_Ptz_Ctl_s c = command(r.cmd, 50, r.mode);
        strcpy(c.token, "2");
        EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), r.result);
        EXPECT_EQ(ops(cam.sim, from), r.ops);
        const QList<QJsonObject> sent = accepted(cam.sim, from);
        if (sent.isEmpty() || (sent[0].value(QStringLiteral("op")) != QStringLiteral("ContinuousMove")
                               && sent[0].value(QStringLiteral("op")) != QStringLiteral("RelativeMove")))
            continue;
        const QString vec = r.mode ? QStringLiteral("Translation") : QStringLiteral("Velocity");
        const QJsonObject pt = attrs(sent[0], vec + "/PanTilt"), z = attrs(sent[0], vec + "/Zoom");
        EXPECT_EQ(OnvifSim::value(sent[0], QStringLiteral("ProfileToken")), QStringLiteral("Profile_1"));
        if (std::isnan(r.pan)) {
            EXPECT_TRUE(pt.isEmpty());
        } else {
            EXPECT_NEAR(num(pt, "x"), r.pan, 1e-6);
            EXPECT_NEAR(num(pt, "y"), r.tilt, 1e-6);
            EXPECT_EQ(pt.value(QStringLiteral("space")).toString(), r.mode ? QString() : QLatin1String(kVelocityPT));
        }
        if (std::isnan(r.zoom)) {
            EXPECT_TRUE(z.isEmpty());
        } else {
            EXPECT_NEAR(num(z, "x"), r.zoom, 1e-6);
            EXPECT_EQ(z.value(QStringLiteral("space")).toString(), r.mode ? QString() : QLatin1String(kVelocityZ));
        }
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
}

TEST(PtzDispatcher, command_values_reach_the_requests)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    // Goto: the command's token; no speed given, so none is sent (a speed of
    // 0 would keep a camera that honours it from moving).
    KvNet_Ptz_Ctl_s c = command(10);
    strcpy(c.token, "3");
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    QJsonObject go = cam.last("GotoPreset");
    EXPECT_EQ(OnvifSim::value(go, QStringLiteral("PresetToken")), QStringLiteral("3"));
    EXPECT_TRUE(attrs(go, QStringLiteral("Speed/PanTilt")).isEmpty());
    EXPECT_TRUE(attrs(go, QStringLiteral("Speed/Zoom")).isEmpty());
    EXPECT_FALSE(go.value(QStringLiteral("values")).toObject().contains(QStringLiteral("Speed")));
    // Removal of that preset.
    c = command(11);
    strcpy(c.token, "3");
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("RemovePreset"), QStringLiteral("PresetToken")), QStringLiteral("3"));
    // Focus far and near move in opposite directions at speed / 100.
    c = command(14, 40);
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    const double far = OnvifSim::value(cam.last("Move"), QStringLiteral("Focus/Continuous/Speed")).toDouble();
    c = command(15, 40);
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    const double near = OnvifSim::value(cam.last("Move"), QStringLiteral("Focus/Continuous/Speed")).toDouble();
    EXPECT_NEAR(std::fabs(far), 0.4, 1e-6);
    EXPECT_NEAR(far, -near, 1e-6);
    EXPECT_EQ(OnvifSim::value(cam.last("Move"), QStringLiteral("VideoSourceToken")), QStringLiteral("VideoSource_0"));
    // Stop: pan-tilt and zoom.
    c = command(18);
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("Stop"), QStringLiteral("PanTilt")), QStringLiteral("true"));
    EXPECT_EQ(OnvifSim::value(cam.last("Stop"), QStringLiteral("Zoom")), QStringLiteral("true"));
    // The home is set on profile 0.
    ASSERT_EQ(NVC_SetHomePosition(cam.d.dev), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("SetHomePosition"), QStringLiteral("ProfileToken")), QStringLiteral("Profile_1"));
    // Home at the configuration's default speeds.
    c = command(20);
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    const QJsonObject home = cam.last("GotoHomePosition");
    EXPECT_NEAR(num(attrs(home, QStringLiteral("Speed/PanTilt")), "x"), 0.5, 1e-6);
    EXPECT_NEAR(num(attrs(home, QStringLiteral("Speed/PanTilt")), "y"), 0.25, 1e-6);
    EXPECT_NEAR(num(attrs(home, QStringLiteral("Speed/Zoom")), "x"), 0.75, 1e-6);
    // Speeds in the generic speed spaces every PTZ camera knows.
    EXPECT_EQ(attrs(home, QStringLiteral("Speed/PanTilt")).value(QStringLiteral("space")).toString(), kTourPT);
    EXPECT_EQ(attrs(home, QStringLiteral("Speed/Zoom")).value(QStringLiteral("space")).toString(), kTourZ);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
}

struct FocusCase {
    const char *name;
    const char *mode; // the camera's AutoFocusMode
};

class FocusMode : public ::testing::TestWithParam<FocusCase> {};

// A focus move goes to the camera as asked, whatever its focus mode: its
// settings are neither read nor changed. The stop goes with the action the
// imaging service defines for it.
TEST_P(FocusMode, a_focus_move_is_sent_as_asked_and_the_settings_stay)
{
    const FocusCase &c = GetParam();
    SimCamera cam(QJsonObject{{"imaging", QStringLiteral("<tt:Brightness>50</tt:Brightness><tt:Focus><tt:AutoFocusMode>%1"
                                                         "</tt:AutoFocusMode><tt:DefaultSpeed>0.5</tt:DefaultSpeed>"
                                                         "</tt:Focus>").arg(QLatin1String(c.mode))}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Ptz_Ctl_s far = command(14, 40);
    EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &far), 0);
    QStringList imaging;
    for (const QJsonObject &o : cam.sim.requests())
        if (o.value(QStringLiteral("service")).toString() == QLatin1String("timg"))
            imaging << o.value(QStringLiteral("op")).toString();
    EXPECT_EQ(imaging, QStringList{QStringLiteral("Move")});
    EXPECT_NEAR(std::fabs(OnvifSim::value(cam.last("Move"), QStringLiteral("Focus/Continuous/Speed")).toDouble()), 0.4, 1e-6);
    KvNet_Ptz_Ctl_s stop = command(32);
    EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &stop), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("Stop"), QStringLiteral("VideoSourceToken")), QStringLiteral("VideoSource_0"));
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("SetImagingSettings")).isEmpty());
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Modes, FocusMode,
                         ::testing::Values(FocusCase{"auto", "AUTO"}, FocusCase{"manual", "MANUAL"}),
                         [](const ::testing::TestParamInfo<FocusCase> &i) { return std::string(i.param.name); });

struct PresetStep {
    uint32_t cmd;          // 9 set, 10 goto, 11 remove
    const char *number;    // the line's preset number
    const char *sent;      // the PresetToken the request carried ("" none)
    bool ok;
};

// A camera that names its presets "Preset_<n>": the line's numbers reach the
// camera's tokens, the one a set gave being kept for its number.
TEST(PtzPresets, numbers_are_sent_as_the_cameras_tokens)
{
    SimCamera cam(QJsonObject{{"preset_token_prefix", "Preset_"},
                              {"ptz_presets", QJsonArray{QJsonArray{"Preset_1", "Door"}, QJsonArray{"Preset_2", "Gate"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    const PresetStep steps[] = {
        {10, "2", "Preset_2", true},  // a preset of the camera: by its number's digits
        {9, "5", "", true},           // a new number: the camera names it (Preset_3)
        {10, "5", "Preset_3", true},
        {9, "5", "Preset_3", true},   // set again: the same preset
        {11, "5", "Preset_3", true},
        {10, "5", "5", false},        // gone: nothing to name it by
        {11, "1", "Preset_1", true},
    };
    for (const PresetStep &st : steps) {
        SCOPED_TRACE(testing::Message() << "command " << st.cmd << " preset " << st.number);
        KvNet_Ptz_Ctl_s c = command(st.cmd);
        strcpy(c.token, st.number);
        EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c) == 0, st.ok);
        const QList<QJsonObject> presets = cam.sim.ofKind("preset");
        ASSERT_FALSE(presets.isEmpty());
        EXPECT_EQ(presets.last().value(QStringLiteral("token")).toString(), QLatin1String(st.sent));
        EXPECT_EQ(presets.last().value(QStringLiteral("known")).toBool() || !*st.sent, st.ok);
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(PtzDispatcher, speed_above_100_becomes_50_in_the_record)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    const struct {
        uint8_t speed;
        uint8_t stored;
        double pan;
    } cases[] = {{150, 50, 0.5}, {100, 100, 1.0}, {101, 50, 0.5}, {0, 0, 0.0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.speed));
        KvNet_Ptz_Ctl_s c = command(4, k.speed);
        ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
        EXPECT_EQ(c.speed, k.stored);
        const QJsonObject pt = attrs(cam.last("ContinuousMove"), QStringLiteral("Velocity/PanTilt"));
        if (k.pan == 0.0)
            EXPECT_TRUE(pt.isEmpty()); // a stand-still velocity is not sent
        else
            EXPECT_NEAR(num(pt, "x"), k.pan, 1e-6);
    }
}

TEST(PtzPresets, set_preset_sends_what_is_present_and_returns_the_cameras_token)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    // A preset the camera has: set again under its token.
    KvNet_Ptz_Ctl_s c = command(9);
    strcpy(c.token, "2");
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    QJsonObject set = cam.last("SetPreset");
    EXPECT_EQ(values(set, "PresetToken"), QStringList{"2"});
    EXPECT_TRUE(values(set, "PresetName").isEmpty());
    EXPECT_STREQ(c.token, "2");

    c = command(9);
    strcpy(c.name, "Porch");
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    set = cam.last("SetPreset");
    EXPECT_EQ(values(set, "PresetName"), QStringList{"Porch"});
    EXPECT_TRUE(values(set, "PresetToken").isEmpty());
    EXPECT_STREQ(c.token, "101"); // the camera's new token

    // A token the camera does not know makes a new preset: the camera names it.
    c = command(9);
    strcpy(c.token, "5");
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_TRUE(values(cam.last("SetPreset"), "PresetToken").isEmpty());
    EXPECT_STREQ(c.token, "102");

    auto list = std::make_unique<KvNet_Ptz_Preset_s>();
    ASSERT_EQ(NVC_Get_PTZ_Presets_Operation(cam.d.dev, list.get()), 0);
    ASSERT_EQ(list->count, 5);
    EXPECT_STREQ(list->presets[3].name, "Porch");
    EXPECT_STREQ(list->presets[3].token, "101");
    EXPECT_STREQ(list->presets[4].token, "102");
}

// A preset token of 64 characters (the most ONVIF allows) is kept and sent
// back whole by goto and removal; one that does not fit its field is none,
// so no request names another preset by a cut one.
TEST(PtzPresets, a_token_of_64_characters_is_kept_and_sent_whole)
{
    const std::string token64(64, 'T');
    const std::string token65(65, 'U');
    SimCamera cam(QJsonObject{{"ptz_presets", QJsonArray{QJsonArray{QString::fromStdString(token64), "Door"},
                                                         QJsonArray{QString::fromStdString(token65), "Gate"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    auto list = std::make_unique<KvNet_Ptz_Preset_s>();
    ASSERT_EQ(NVC_Get_PTZ_Presets_Operation(cam.d.dev, list.get()), 0);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(std::string(list->presets[0].token), token64);
    EXPECT_STREQ(list->presets[1].token, "");
    EXPECT_STREQ(list->presets[1].name, "Gate");

    for (const uint32_t cmd : {10u, 11u}) {
        KvNet_Ptz_Ctl_s c = command(cmd);
        strcpy(c.token, token64.c_str());
        EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0) << cmd;
    }
    EXPECT_EQ(values(cam.last("GotoPreset"), "PresetToken"), QStringList{QString::fromStdString(token64)});
    EXPECT_EQ(values(cam.last("RemovePreset"), "PresetToken"), QStringList{QString::fromStdString(token64)});
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(PtzPresets, a_long_list_gives_the_full_count_and_301_entries)
{
    QJsonArray many;
    for (int i = 0; i < 350; ++i)
        many.append(QJsonArray{QString::number(i), QStringLiteral("n%1").arg(i)});
    SimCamera cam(QJsonObject{{"ptz_presets", many}});
    ASSERT_NE(cam.d.dev, nullptr);
    auto list = std::make_unique<KvNet_Ptz_Preset_s>();
    ASSERT_EQ(NVC_Get_PTZ_Presets_Operation(cam.d.dev, list.get()), 0);
    EXPECT_EQ(list->count, 350);
    EXPECT_STREQ(list->presets[300].token, "300");
    EXPECT_STREQ(list->presets[300].name, "n300");
}

TEST(PtzPresets, a_failed_preset_read_ends_goto_and_removal)
{
    SimCamera cam(QJsonObject{{"faults", QJsonObject{{"GetPresets", "500"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    for (uint32_t cmd : {10u, 11u, 24u}) {
        SCOPED_TRACE(cmd);
        KvNet_Ptz_Ctl_s c = command(cmd);
        strcpy(c.token, "1");
        const int r = NVC_Control_PTZ_Operation(cam.d.dev, &c);
        EXPECT_NE(r, 0);
        if (cmd == 24)
            EXPECT_EQ(r, -1);
    }
    EXPECT_TRUE(cam.sim.requests("GotoPreset").isEmpty());
    EXPECT_TRUE(cam.sim.requests("RemovePreset").isEmpty());
}

TEST(PtzPresets, positions_and_the_token_of_a_preset_by_name)
{
    SimCamera cam(QJsonObject{{"ptz_presets", QJsonArray{QJsonArray{"7", "Front Door"}, QJsonArray{"8", "Gate"},
                                                         QJsonArray{"9", "back door"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    auto list = std::make_unique<NVC_PTZ_Preset_s>();
    ASSERT_EQ(Get_PTZ_Presets_Operation(cam.d.dev, list.get()), 0);
    ASSERT_EQ(list->count, 3);
    EXPECT_STREQ(list->presets[2].token, "9");
    EXPECT_FLOAT_EQ(list->presets[2].panPosition, 0.1f);
    EXPECT_FLOAT_EQ(list->presets[2].tiltPosition, 0.2f);
    EXPECT_FLOAT_EQ(list->presets[2].zoomPosition, 0.3f);

    const struct {
        const char *name;
        const char *token;
    } cases[] = {{"DOOR", "7"}, {"gat", "8"}, {"back", "9"}, {"cellar", "keep"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        KvNet_Ptz_Ctl_s c = command(9);
        strcpy(c.name, k.name);
        Ptz_Preset_s p{};
        strcpy(p.token, "keep");
        AddOrRemove_PTZTokenName_Suffix(cam.d.dev, &c, &p);
        EXPECT_STREQ(p.token, k.token);
    }
}

// Auxiliary commands: read from the first node, then matched by their two
// words; a device record as opened has none.
TEST(PtzAux, commands_of_the_first_node_are_matched_by_their_words)
{
    QJsonArray many;
    for (int i = 0; i < 70; ++i)
        many.append(i == 0 ? QStringLiteral("tt:Wiper|On") : QStringLiteral("vendor:cmd%1").arg(i));
    many.append(QStringLiteral("tt:IRLamp|Off")); // the 71st: past the 64 kept
    SimCamera cam(QJsonObject{{"ptz_aux", many}});
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_EQ(NVC_SEND_AUXCMD(cam.d.dev, AUX_WIPER_ON), -1); // nothing read yet
    NVC_PTZ_AUX_ aux{};
    ASSERT_EQ(NVC_Get_PTZ_Nodes(cam.d.dev, &aux), 0);
    EXPECT_EQ(aux.maxPresets, 255);
    ASSERT_EQ(aux.auxCommandCount, kNvcAuxCommands);
    EXPECT_STREQ(aux.auxCommands[0], "tt:Wiper|On");
    cam.d.dev->auxCommandCount = aux.auxCommandCount;
    memcpy(cam.d.dev->auxCommands, aux.auxCommands, sizeof(aux.auxCommands)); // freed by the close

    const struct {
        int cmd;
        int result;
        const char *sent;
    } cases[] = {{AUX_WIPER_ON, 0, "tt:Wiper|On"}, {AUX_LAMP_OFF, -1, nullptr}, {6, -1, nullptr}, {-1, -1, nullptr}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.cmd);
        const int before = cam.sim.requests("SendAuxiliaryCommand").size();
        EXPECT_EQ(NVC_SEND_AUXCMD(cam.d.dev, AUX_CMD_(k.cmd)), k.result);
        const QList<QJsonObject> sent = cam.sim.requests("SendAuxiliaryCommand");
        if (k.sent)
            EXPECT_EQ(OnvifSim::value(sent.last(), QStringLiteral("AuxiliaryData")), QLatin1String(k.sent));
        else
            EXPECT_EQ(sent.size(), before);
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
}

// Tour points: points on presets that are gone are dropped whenever the
// tour is rewritten.
TEST(PtzTours, adding_and_removing_points_keeps_the_tour_in_step_with_the_presets)
{
    struct Case {
        const char *name;
        uint32_t cmd;
        QJsonArray tours, presets;
        const char *token;
        QStringList points; // sent, in order
        QStringList ops;
    };
    const QList<Case> cases = {
        {"add: preset 2 is gone", 29, tour("T1", {"1", "2", "3"}), presets({"1", "3", "5"}), "5", {"1", "3", "5"},
         {"GetPresetTours", "GetPresets", "ModifyPresetTour"}},
        {"add without a tour", 29, QJsonArray{}, presets({"1", "5"}), "5", {"5"},
         {"GetPresetTours", "CreatePresetTour", "GetPresetTours", "GetPresets", "ModifyPresetTour"}},
        {"add with no presets: points kept", 29, tour("T1", {"1", "2"}), QJsonArray{}, "9", {"1", "2", "9"},
         {"GetPresetTours", "GetPresets", "ModifyPresetTour"}},
        {"remove 3 and the gone", 31, tour("T1", {"1", "2", "3", "3", "1"}), presets({"1", "3"}), "3", {"1", "1"},
         {"GetPresetTours", "GetPresets", "ModifyPresetTour"}},
        {"clear", 30, tour("T1", {"1", "3"}), presets({"1", "3"}), "", {}, {"GetPresetTours", "ModifyPresetTour"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SimCamera cam(QJsonObject{{"ptz_tours", k.tours}, {"ptz_presets", k.presets}});
        ASSERT_NE(cam.d.dev, nullptr);
        const int from = cam.sim.requests().size();
        KvNet_Ptz_Ctl_s c = command(k.cmd, 40);
        strcpy(c.token, k.token);
        c.stayTime = 7;
        ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
        EXPECT_EQ(ops(cam.sim, from), k.ops);
        const QJsonObject mod = cam.last("ModifyPresetTour");
        EXPECT_EQ(values(mod, "PresetTour/TourSpot/PresetDetail/PresetToken"), k.points);
        // Status and starting condition go back as the camera gave them
        // (a tour just made: Idle and no condition).
        const bool made = k.tours.isEmpty();
        EXPECT_EQ(values(mod, "PresetTour/Status/State"), QStringList{made ? "Idle" : "Touring"});
        EXPECT_EQ(values(mod, "PresetTour/StartingCondition/RecurringTime"),
                  made ? QStringList{} : QStringList{"3"});
        EXPECT_EQ(values(mod, "PresetTour/StartingCondition/Direction"), made ? QStringList{} : QStringList{"Backward"});
        EXPECT_EQ(attrs(mod, QStringLiteral("PresetTour/StartingCondition"))
                      .value(QStringLiteral("RandomPresetOrder"))
                      .toString(),
                  made ? QString() : QStringLiteral("true"));
        if (k.cmd == 29) {
            const int last = k.points.size() - 1;
            EXPECT_EQ(values(mod, "PresetTour/TourSpot/StayTime").value(last), QStringLiteral("PT7S"));
            const QJsonObject pt = attrs(mod, QStringLiteral("PresetTour/TourSpot/Speed/PanTilt"), last);
            const QJsonObject z = attrs(mod, QStringLiteral("PresetTour/TourSpot/Speed/Zoom"), last);
            EXPECT_NEAR(num(pt, "x"), 0.4, 1e-6);
            EXPECT_NEAR(num(pt, "y"), 0.4, 1e-6);
            EXPECT_EQ(num(z, "x"), 0.0);
            EXPECT_EQ(pt.value(QStringLiteral("space")).toString(), kTourPT);
            EXPECT_EQ(z.value(QStringLiteral("space")).toString(), kTourZ);
        }
        if (k.points.size() > 1 && k.cmd != 29) // points read back keep their stay time (4 s)
            EXPECT_EQ(values(mod, "PresetTour/TourSpot/StayTime").value(0), QStringLiteral("PT4S"));
        EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
    }
}

TEST(PtzTours, tour_commands_act_on_the_first_tour)
{
    SimCamera cam(QJsonObject{{"ptz_tours", tour("T1", {"1"})}});
    ASSERT_NE(cam.d.dev, nullptr);
    const char *operations[] = {"Start", "Stop", "Pause", "Extended"};
    for (uint8_t mode = 0; mode < 4; ++mode) {
        KvNet_Ptz_Ctl_s c = command(25, 50, mode);
        ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
        const QJsonObject op = cam.last("OperatePresetTour");
        EXPECT_EQ(OnvifSim::value(op, QStringLiteral("PresetTourToken")), QStringLiteral("T1"));
        EXPECT_EQ(OnvifSim::value(op, QStringLiteral("Operation")), QLatin1String(operations[mode]));
    }
    const int operated = cam.sim.requests("OperatePresetTour").size();
    KvNet_Ptz_Ctl_s c = command(25, 50, 4); // no such operation: refused, nothing sent
    EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), -1);
    EXPECT_EQ(cam.sim.requests("OperatePresetTour").size(), operated);

    c = command(28);
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_TRUE(cam.sim.requests("CreatePresetTour").isEmpty());

    std::list<KvNet_Ptz_PresetTour_s> tours;
    ASSERT_EQ(NVC_GetPresetTours(cam.d.dev, &tours, 0), 0);
    ASSERT_EQ(tours.size(), 1u);
    EXPECT_STREQ(tours.front().name, "Round");
    EXPECT_EQ(tours.front().state, 1);
    ASSERT_EQ(tours.front().steps.size(), 1u);
    EXPECT_EQ(tours.front().steps.front().stayTime, 4);
    EXPECT_FLOAT_EQ(tours.front().steps.front().panSpeed, 0.3f);

    c = command(27);
    strcpy(c.token, "T1");
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("RemovePresetTour"), QStringLiteral("PresetTourToken")), QStringLiteral("T1"));

    c = command(28); // the tour is gone: a new one, its token into the command
    ASSERT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_STREQ(c.token, "Tour101");
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
}

// The set sends the camera's configuration back with the record's fields:
// the members the record does not carry (use count, limits) and the schema's
// attributes (ramps) come back as read, in order. The camera's vendor
// elements directly under the configuration stay out: its type takes none
// there (only its Extension takes foreign elements), and a camera that keeps
// to the schema would refuse the whole set for them.
TEST(PtzConfiguration, set_keeps_the_cameras_members_and_leaves_out_what_its_type_does_not_take)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Ptz_Config_t_s conf{};
    ASSERT_EQ(NVC_Get_PTZConfiguration(cam.d.dev, &conf), 0);
    EXPECT_STREQ(conf.name, "PTZConfig");
    EXPECT_STREQ(conf.token, "PTZCfg_0");
    EXPECT_STREQ(conf.nodeToken, "Node_0");
    EXPECT_FLOAT_EQ(conf.defaultPanSpeed, 0.5f);
    EXPECT_FLOAT_EQ(conf.defaultTiltSpeed, 0.25f);
    EXPECT_FLOAT_EQ(conf.defaultZoomSpeed, 0.75f);
    EXPECT_EQ(conf.defaultTimeout, 5000);

    strcpy(conf.name, "Renamed");
    conf.defaultPanSpeed = 0.125f;
    conf.defaultTimeout = 2500;
    strcpy(cam.d.dev->profiles[0].ptzToken, "PTZCfg_0");
    ASSERT_EQ(NVC_Set_PTZConfiguration(cam.d.dev, &conf), 0);
    const QJsonObject set = cam.last("SetConfiguration");
    const QString tt = QStringLiteral("{http://www.onvif.org/ver10/schema}");
    EXPECT_EQ(SimCamera::configChildren(set),
              (QStringList{tt + "Name", tt + "UseCount", tt + "NodeToken", tt + "DefaultPTZSpeed",
                           tt + "DefaultPTZTimeout", tt + "PanTiltLimits"}));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("PTZConfiguration/Name")), QStringLiteral("Renamed"));
    // The camera's attributes go back as read.
    const QJsonObject attrsSent = set.value(QStringLiteral("config")).toObject().value(QStringLiteral("attrs")).toObject();
    EXPECT_EQ(attrsSent.value(QStringLiteral("MoveRamp")).toString(), QStringLiteral("2"));
    EXPECT_EQ(attrsSent.value(QStringLiteral("token")).toString(), QStringLiteral("PTZCfg_0"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ForcePersistence")), QStringLiteral("true"));
    const QString xml = set.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString();
    EXPECT_FALSE(xml.contains(QStringLiteral("urn:vendor"))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("urn:limits"))) << qPrintable(xml);

    KvNet_Ptz_Config_t_s back{};
    ASSERT_EQ(NVC_Get_PTZConfiguration(cam.d.dev, &back), 0);
    EXPECT_STREQ(back.name, "Renamed");
    EXPECT_FLOAT_EQ(back.defaultPanSpeed, 0.125f);
    EXPECT_EQ(back.defaultTimeout, 2500);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
}

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its configuration: the set carries them
// only where the schema's types take them (foreign elements first in the
// extension, the configuration's own namespace in the direction's members,
// attributes where a type takes any), and a camera that keeps to the schema
// takes it. Each vendor element and attribute has a name of its own.
TEST(PtzConfiguration, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    const QString config = QStringLiteral(
        "<tt:Name>P</tt:Name><v:eTop>1</v:eTop><tt:UseCount>1</tt:UseCount><tt:NodeToken>Node_0</tt:NodeToken>"
        "<tt:DefaultPTZSpeed v:aSpeed=\"1\" uSpeed=\"1\"><tt:PanTilt x=\"0.5\" y=\"0.25\" v:aPanTilt=\"1\" "
        "uPanTilt=\"1\"/><v:eSpeed>1</v:eSpeed><tt:Zoom x=\"0.75\" uZoom=\"1\"/></tt:DefaultPTZSpeed>"
        "<tt:DefaultPTZTimeout>PT5S</tt:DefaultPTZTimeout>"
        "<tt:PanTiltLimits><tt:Range><tt:URI>urn:limits</tt:URI><tt:XRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max>"
        "<v:eXRange>1</v:eXRange></tt:XRange><tt:YRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:YRange>"
        "<v:eRange>1</v:eRange></tt:Range><v:eLimits>1</v:eLimits></tt:PanTiltLimits>"
        "<tt:ZoomLimits><tt:Range><tt:URI>urn:zoom</tt:URI><tt:XRange><tt:Min>0</tt:Min><tt:Max>1</tt:Max>"
        "</tt:XRange><v:eZoomRange>1</v:eZoomRange></tt:Range></tt:ZoomLimits>"
        "<tt:Extension><v:eExt>1</v:eExt><tt:PTControlDirection v:aDirection=\"1\"><tt:EFlip><tt:Mode>OFF</tt:Mode>"
        "<v:eEFlip>1</v:eEFlip><tt:eEFlipOwn>1</tt:eEFlipOwn></tt:EFlip><tt:Reverse><tt:Mode>OFF</tt:Mode>"
        "<v:eReverse>1</v:eReverse></tt:Reverse><tt:Extension><v:eDirectionExt>1</v:eDirectionExt></tt:Extension>"
        "</tt:PTControlDirection><v:eExtLate>1</v:eExtLate><eBare xmlns=\"\">1</eBare>"
        "<tt:Extension><v:eExt2>1</v:eExt2></tt:Extension></tt:Extension><v:eLast>1</v:eLast>");
    SimCamera cam(QJsonObject{{"ptz_config", config}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Ptz_Config_t_s conf{};
    ASSERT_EQ(NVC_Get_PTZConfiguration(cam.d.dev, &conf), 0);
    strcpy(cam.d.dev->profiles[0].ptzToken, "PTZCfg_0");
    ASSERT_EQ(NVC_Set_PTZConfiguration(cam.d.dev, &conf), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetConfiguration");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(SimCamera::markedElements(set, {"eTop", "eSpeed", "eXRange", "eRange", "eLimits", "eZoomRange", "eExt",
                                              "eEFlip", "eEFlipOwn", "eReverse", "eDirectionExt", "eExtLate", "eBare",
                                              "eExt2", "eLast"}),
              (QStringList{"eExt", "eEFlipOwn", "eExtLate"}))
        << SimCamera::configXml(set).toStdString();
    EXPECT_EQ(SimCamera::markedAttributes(set, {"aSpeed", "uSpeed", "aPanTilt", "uPanTilt", "uZoom", "aDirection"}),
              QStringList{"aDirection"});
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("PTZConfiguration/ZoomLimits/Range/URI")), QStringLiteral("urn:zoom"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// A configuration without default speeds or time-out (a camera without
// zoom names no zoom speed) goes back without them unless the record is given
// one: a default speed of 0 would stop every move that names none.
TEST(PtzConfiguration, a_set_adds_no_default_the_configuration_did_not_have)
{
    struct Row {
        const char *name;
        const char *config; // the camera's configuration, inside the element
        float pan, zoom;    // given to the record (0: left as read)
        int64_t timeout;
        bool speed, panTilt, zoomSpeed, timeoutSent;
    };
    const char *bare = "<tt:Name>PTZConfig</tt:Name><tt:UseCount>1</tt:UseCount><tt:NodeToken>Node_0</tt:NodeToken>";
    const char *panOnly = "<tt:Name>PTZConfig</tt:Name><tt:UseCount>1</tt:UseCount><tt:NodeToken>Node_0</tt:NodeToken>"
                          "<tt:DefaultPTZSpeed><tt:PanTilt x=\"0.5\" y=\"0.25\"/></tt:DefaultPTZSpeed>";
    const Row rows[] = {
        {"none_as_read", bare, 0, 0, 0, false, false, false, false},
        {"none_given_speeds", bare, 0.5f, 0.25f, 3000, true, true, true, true},
        {"pan_tilt_only_as_read", panOnly, 0, 0, 0, true, true, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SimCamera cam(QJsonObject{{"ptz_config", r.config}});
        ASSERT_NE(cam.d.dev, nullptr);
        KvNet_Ptz_Config_t_s conf{};
        ASSERT_EQ(NVC_Get_PTZConfiguration(cam.d.dev, &conf), 0);
        strcpy(conf.name, "Renamed");
        if (r.pan != 0)
            conf.defaultPanSpeed = r.pan;
        if (r.zoom != 0)
            conf.defaultZoomSpeed = r.zoom;
        if (r.timeout != 0)
            conf.defaultTimeout = r.timeout;
        strcpy(cam.d.dev->profiles[0].ptzToken, "PTZCfg_0");
        ASSERT_EQ(NVC_Set_PTZConfiguration(cam.d.dev, &conf), 0);
        const QString xml = SimCamera::configXml(cam.last("SetConfiguration"));
        EXPECT_EQ(xml.contains(QStringLiteral("DefaultPTZSpeed")), r.speed) << qPrintable(xml);
        EXPECT_EQ(xml.contains(QStringLiteral("PanTilt")), r.panTilt) << qPrintable(xml);
        EXPECT_EQ(xml.contains(QStringLiteral("Zoom")), r.zoomSpeed) << qPrintable(xml);
        EXPECT_EQ(xml.contains(QStringLiteral("DefaultPTZTimeout")), r.timeoutSent) << qPrintable(xml);
        EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
    }
}

// Default speeds of no finite number go back as the schema writes them, where
// "inf" and "nan" made a camera that checks the schema refuse the set.
TEST(PtzConfiguration, speeds_of_no_finite_number_go_back_as_the_camera_wrote_them)
{
    const QString config = QStringLiteral(
        "<tt:Name>P</tt:Name><tt:UseCount>1</tt:UseCount><tt:NodeToken>Node_0</tt:NodeToken>"
        "<tt:DefaultPTZSpeed><tt:PanTilt x=\"INF\" y=\"NaN\"/><tt:Zoom x=\"-INF\"/></tt:DefaultPTZSpeed>"
        "<tt:DefaultPTZTimeout>PT5S</tt:DefaultPTZTimeout>");
    SimCamera cam(QJsonObject{{"ptz_config", config}, {"strict", true}});
    ASSERT_NE(cam.d.dev, nullptr) << cam.sim.errorText();
    KvNet_Ptz_Config_t_s conf{};
    ASSERT_EQ(NVC_Get_PTZConfiguration(cam.d.dev, &conf), 0);
    strcpy(cam.d.dev->profiles[0].ptzToken, "PTZCfg_0");
    ASSERT_EQ(NVC_Set_PTZConfiguration(cam.d.dev, &conf), 0) << cam.sim.errorText();
    const QJsonObject attrs = cam.last("SetConfiguration").value(QStringLiteral("attrs")).toObject();
    const QJsonObject panTilt =
        attrs.value(QStringLiteral("PTZConfiguration/DefaultPTZSpeed/PanTilt")).toArray().at(0).toObject();
    const QJsonObject zoom = attrs.value(QStringLiteral("PTZConfiguration/DefaultPTZSpeed/Zoom")).toArray().at(0).toObject();
    EXPECT_EQ(panTilt.value(QStringLiteral("x")).toString(), QStringLiteral("INF"));
    EXPECT_EQ(panTilt.value(QStringLiteral("y")).toString(), QStringLiteral("NaN"));
    EXPECT_EQ(zoom.value(QStringLiteral("x")).toString(), QStringLiteral("-INF"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(PtzConfiguration, a_failed_read_writes_nothing)
{
    SimCamera cam(QJsonObject{{"faults", QJsonObject{{"GetConfiguration", "500"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Ptz_Config_t_s conf{};
    EXPECT_NE(NVC_Set_PTZConfiguration(cam.d.dev, &conf), 0);
    KvNet_Ptz_Ctl_s c = command(20);
    EXPECT_NE(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0);
    EXPECT_TRUE(cam.sim.requests("SetConfiguration").isEmpty());
    EXPECT_TRUE(cam.sim.requests("GotoHomePosition").isEmpty());
}

// The options ask names the configuration as the configuration setter does;
// only the status comes back.
TEST(PtzConfiguration, options_ask_names_the_configuration_and_gives_the_status)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    strcpy(cam.d.dev->profiles[0].ptzToken, "PTZCfg_0");
    EXPECT_EQ(NVC_Get_PTZConfigurationOptions(cam.d.dev), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("GetConfigurationOptions"), QStringLiteral("ConfigurationToken")),
              QStringLiteral("PTZCfg_0"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));

    SimCamera refusing(QJsonObject{{"faults", QJsonObject{{"GetConfigurationOptions", "500"}}}});
    ASSERT_NE(refusing.d.dev, nullptr);
    EXPECT_NE(NVC_Get_PTZConfigurationOptions(refusing.d.dev), 0);
    EXPECT_NE(NVC_Get_PTZConfigurationOptions(nullptr), 0);
}

TEST(PtzErrors, missing_record_profiles_or_address_send_nothing)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Ptz_Ctl_s c = command(4);
    EXPECT_EQ(NVC_Control_PTZ_Operation(nullptr, &c), -1);
    EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, nullptr), -1);
    EXPECT_EQ(NVC_ContinusMove_PTZ_Operation(cam.d.dev, nullptr), -1);
    const int before = cam.sim.requests().size();
    char saved[256];
    memcpy(saved, cam.d.dev->services->ptz->address, sizeof(saved));
    cam.d.dev->services->ptz->address[0] = '\0';
    EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), -1);
    memcpy(cam.d.dev->services->ptz->address, saved, sizeof(saved));
    NVC_Profile_s *profiles = cam.d.dev->profiles;
    cam.d.dev->profiles = nullptr;
    EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), -1);
    cam.d.dev->profiles = profiles;
    EXPECT_EQ(cam.sim.requests().size(), before);
}

// Token rules on a hand-made device record: two channels, four profiles.
TEST(PtzTokens, each_rule_picks_its_profile_token)
{
    NVC_Profile_s profiles[4]{};
    auto fill = [](NVC_Profile_s &p, const char *media, const char *media2, const char *ptz, const char *node,
                   const char *vsc, const char *source) {
        strcpy(p.token, media);
        strcpy(p.token2, media2);
        strcpy(p.ptzToken, ptz);
        strcpy(p.ptzNodeToken, node);
        strcpy(p.vscToken, vsc);
        strcpy(p.vscSourceToken, source);
    };
    fill(profiles[0], "M0", "", "", "N0", "VSC0", "");
    fill(profiles[1], "M1", "", "", "N1", "VSC1", "");
    fill(profiles[2], "", "X2", "PTZ2", "N2", "VSC2", "SRC2");
    fill(profiles[3], "M3", "X3", "PTZ3", "N3", "", "SRC3");
    NVC_Channel_Stream_s ch0[1]{};
    strcpy(ch0[0].token, "C0");
    strcpy(ch0[0].vscToken, "CVSC0");
    NVC_Channel_s channels[2]{};
    channels[0].entries = ch0;
    channels[0].entryCount = 1;
    NVC_Device_Capa_s device{};
    device.channelCount = 2;
    device.channelProfiles = channels;
    NVC_Service_Table_s services{};
    services.device = &device;
    NVC_Dev_s dev{};
    dev.profiles = profiles;
    dev.profileCount = dev.profileCount2 = 4;
    dev.services = &services;

    using nvc::ptz::Rule;
    const struct {
        Rule rule;
        int channel;
        const char *token;
    } cases[] = {
        {Rule::A, 0, "C0"},         // the channel's first profile
        {Rule::A, 1, "M0"},         // a channel without profiles: profile 0
        {Rule::A, 2, "M0"},         // past the channels: first with a token, Media2 first (M0 has no Media2)
        {Rule::A, -1, "M0"},
        {Rule::APresets, 1, ""},    // no fallback for the preset list
        {Rule::APresets, 0, "C0"},
        {Rule::B, 0, "X2"},         // first PTZ profile, its Media2 token
        {Rule::C, 0, "C0"},
        {Rule::C, 5, "X2"},
        {Rule::D, 0, "CVSC0"},      // the channel's source token, else its configuration token
        {Rule::D, 1, "M0"},
        {Rule::D, 9, "SRC2"},       // first source token in table order
        {Rule::E, 0, "PTZ2"},       // with a Media2 token: the configuration token
        {Rule::F, 0, ""},
        {Rule::G, 0, "M0"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.rule) << " channel " << k.channel);
        EXPECT_EQ(nvc::ptz::token(&dev, k.rule, k.channel), k.token);
    }
    // A Media-only camera: rule E gives the configuration token of the first
    // PTZ profile as well; without any PTZ profile, profile 0's node token.
    strcpy(profiles[2].token, "M2");
    profiles[2].token2[0] = '\0';
    EXPECT_EQ(nvc::ptz::token(&dev, Rule::E, 0), "PTZ2");
    profiles[2].ptzToken[0] = profiles[3].ptzToken[0] = '\0';
    EXPECT_EQ(nvc::ptz::token(&dev, Rule::E, 0), "N0");
    EXPECT_EQ(nvc::ptz::token(&dev, Rule::B, 0), "M0");
    // Past the channels, the first profile with a token gives its Media2
    // token when it has one.
    strcpy(profiles[0].token2, "X0");
    EXPECT_EQ(nvc::ptz::token(&dev, Rule::A, 7), "X0");
}

} // namespace

namespace {

// A camera whose first profile carries a token longer than 64 characters (and
// a PTZ configuration) and whose second, on the same source, a whole one: the
// first is no profile of the client at all, and every PTZ request names the
// second.
TEST(PtzProfiles, a_profile_refused_for_its_token_is_never_named)
{
    const QString token65 = QStringLiteral("P") + QString(64, QLatin1Char('t'));
    const auto profile = [](const QString &token) {
        return QJsonObject{{"token", token}, {"encoding", "H264"}, {"width", 1280}, {"height", 720},
                           {"source", "VideoSource_0"}, {"ptz", true}};
    };
    SimCamera cam(QJsonObject{{"profiles", QJsonArray{profile(token65), profile(QStringLiteral("Profile_2"))}},
                              {"ptz_presets", presets({"1", "2"})}});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_GE(cam.d.dev->profileCount, 1);
    EXPECT_EQ(cam.d.dev->profileCount, 1);
    EXPECT_STREQ(cam.d.dev->profiles[0].token, "Profile_2");
    EXPECT_STREQ(cam.d.dev->profiles[0].ptzToken, "PTZCfg_1");
    const int from = cam.sim.requests().size();
    for (const uint32_t cmd : {1u, 18u, 9u, 10u, 20u, 28u}) {
        KvNet_Ptz_Ctl_s c = command(cmd);
        strcpy(c.token, "2");
        EXPECT_EQ(NVC_Control_PTZ_Operation(cam.d.dev, &c), 0) << cmd;
    }
    EXPECT_EQ(NVC_SetHomePosition(cam.d.dev), 0);
    const QStringList named = {"ContinuousMove", "Stop", "GetPresets", "SetPreset", "GotoPreset",
                               "GotoHomePosition", "GetPresetTours", "CreatePresetTour", "SetHomePosition"};
    QStringList seen;
    for (const QJsonObject &r : accepted(cam.sim, from)) {
        const QString op = r.value(QStringLiteral("op")).toString();
        if (!named.contains(op))
            continue;
        seen << op;
        EXPECT_EQ(OnvifSim::value(r, QStringLiteral("ProfileToken")), QStringLiteral("Profile_2")) << qPrintable(op);
    }
    for (const QString &op : named)
        EXPECT_TRUE(seen.contains(op)) << qPrintable(op);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << qPrintable(cam.sim.errors().join('\n'));
}

} // namespace
