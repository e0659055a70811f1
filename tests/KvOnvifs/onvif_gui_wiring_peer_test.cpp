// What the live view's PTZ panel and its preset list hand over reaches the
// camera: JSON through the GUI's vendor dispatch, the GUI's ONVIF classes,
// the adapter's function interface and the ONVIF client, against the
// simulated camera (a recorder of two channels).
#include "GuiReceiver.h"
#include "KvTestGroups.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"
#include "OnvifGuiEnv.h"
#include "OnvifSim.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace onvif_gui_wiring_test {

constexpr int kWaitMs = 30000;

KV_TEST_ENVIRONMENT(OnvifGuiEnv);

// An attribute of a request element the camera logged (NAN when absent).
double attr(const QJsonObject &request, const char *path, const char *name)
{
    const QJsonArray list = request.value(QStringLiteral("attrs")).toObject().value(QLatin1String(path)).toArray();
    bool ok = false;
    const double v = list.at(0).toObject().value(QLatin1String(name)).toString().toDouble(&ok);
    return ok ? v : NAN;
}

// A recorder of two channels (Profile_1 and Profile_101 on the first,
// Profile_2 and Profile_201 on the second), logged in through the dispatch.
struct Recorder {
    OnvifSim sim;
    GuiReceiver gui;
    void *dev = nullptr;

    explicit Recorder(QJsonObject config) : sim(withTwoChannels(std::move(config)))
    {
        dev = onvif_create_device();
        if (dispatchLogin(dev, sim.port(), gui) != 0)
            return;
        loggedIn = kvtest::waitUntil(
            [&] {
                for (const std::string &s : gui.statuses())
                    if (s == "success")
                        return true;
                return false;
            },
            kWaitMs);
    }
    ~Recorder()
    {
        onvif_device_logout(dev);
        onvif_destroy_device(dev);
    }
    static QJsonObject withTwoChannels(QJsonObject config)
    {
        config.insert(QStringLiteral("auth"), QStringLiteral("digest"));
        config.insert(QStringLiteral("device_io"),
                      QJsonObject{{QStringLiteral("VideoSources"), 2}, {QStringLiteral("RelayOutputs"), 1}});
        return config;
    }
    int ptz(const std::string &json) { return onvif_ptz_control(dev, json.c_str()); }
    QJsonObject last(const char *op) const
    {
        const QList<QJsonObject> r = sim.requests(QLatin1String(op));
        return r.isEmpty() ? QJsonObject() : r.last();
    }

    bool loggedIn = false;
};

std::string move(const char *operation, int channel, int speed, const char *flag = "start")
{
    return std::string(R"({"ptz type":"normal","operation":")") + operation + R"(","channel":)" +
           std::to_string(channel) + R"(,"speed":)" + std::to_string(speed) + R"(,"flag":")" + flag + R"("})";
}

std::string preset(const char *operation, int channel, int index, int token, int time, const char *name = "")
{
    return std::string(R"({"ptz type":"preset","operation":")") + operation + R"(","channel":)" +
           std::to_string(channel) + R"(,"index":)" + std::to_string(index) + R"(,"token":)" +
           std::to_string(token) + R"(,"time":)" + std::to_string(time) + R"(,"name":")" + name + R"("})";
}

// The panel's speed (0 to 100) is the camera's generic velocity (0 to 1) in
// the direction of the button, on the profile of the panel's channel.
TEST(OnvifGuiWiring, panel_moves_reach_the_camera_at_their_speed_and_channel)
{
    Recorder rec(QJsonObject{});
    ASSERT_TRUE(rec.loggedIn) << ::testing::PrintToString(rec.gui.statuses()) << rec.sim.errorText();
    const struct {
        const char *operation;
        int channel;
        int speed;
        double pan, tilt, zoom; // NAN: no such velocity in the request
        const char *profile;
    } rows[] = {
        {"up", 0, 100, 0, 1.0, NAN, "Profile_1"},
        {"left", 1, 30, -0.3, 0, NAN, "Profile_2"},
        {"down right", 0, 1, 0.01, -0.01, NAN, "Profile_1"},
        {"up left", 1, 75, -0.75, 0.75, NAN, "Profile_2"},
        {"zoom in", 0, 40, NAN, NAN, 0.4, "Profile_1"},
        {"zoom out", 1, 100, NAN, NAN, -1.0, "Profile_2"},
        {"right", 0, 0, NAN, NAN, NAN, "Profile_1"}, // speed 0 moves nothing
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.operation << " speed " << r.speed);
        const int before = rec.sim.requests(QStringLiteral("ContinuousMove")).size();
        ASSERT_EQ(rec.ptz(move(r.operation, r.channel, r.speed)), 0) << rec.sim.errorText();
        ASSERT_GT(rec.sim.requests(QStringLiteral("ContinuousMove")).size(), before);
        const QJsonObject m = rec.last("ContinuousMove");
        EXPECT_EQ(OnvifSim::value(m, QStringLiteral("ProfileToken")), QLatin1String(r.profile));
        const double pan = attr(m, "Velocity/PanTilt", "x");
        const double tilt = attr(m, "Velocity/PanTilt", "y");
        const double zoom = attr(m, "Velocity/Zoom", "x");
        EXPECT_EQ(std::isnan(pan), std::isnan(r.pan));
        EXPECT_EQ(std::isnan(zoom), std::isnan(r.zoom));
        if (!std::isnan(r.pan)) {
            EXPECT_NEAR(pan, r.pan, 1e-6);
            EXPECT_NEAR(tilt, r.tilt, 1e-6);
        }
        if (!std::isnan(r.zoom)) {
            EXPECT_NEAR(zoom, r.zoom, 1e-6);
        }
    }
    // Releasing the button stops pan, tilt and zoom of that channel.
    ASSERT_EQ(rec.ptz(move("left", 1, 30, "stop")), 0);
    const QJsonObject stop = rec.last("Stop");
    EXPECT_EQ(OnvifSim::value(stop, QStringLiteral("ProfileToken")), QStringLiteral("Profile_2"));
    EXPECT_EQ(OnvifSim::value(stop, QStringLiteral("PanTilt")), QStringLiteral("true"));
    EXPECT_EQ(OnvifSim::value(stop, QStringLiteral("Zoom")), QStringLiteral("true"));
    EXPECT_TRUE(rec.sim.errors().isEmpty()) << rec.sim.errorText();
}

// A preset set from the panel becomes a point of the camera's first tour
// that holds for the panel's dwell time, and a call by the row reaches it.
TEST(OnvifGuiWiring, a_preset_set_from_the_panel_holds_its_dwell_in_the_tour_and_is_called_by_its_row)
{
    const QJsonArray tour{QJsonObject{{QStringLiteral("token"), QStringLiteral("Tour_1")},
                                      {QStringLiteral("name"), QStringLiteral("Round")},
                                      {QStringLiteral("spots"), QJsonArray{}}}};
    Recorder rec(QJsonObject{{QStringLiteral("ptz_tours"), tour}});
    ASSERT_TRUE(rec.loggedIn) << rec.sim.errorText();
    const struct {
        int index;
        int time;
        const char *stay;
    } rows[] = {{0, 15, "PT15S"}, {1, 127, "PT127S"}, {2, 200, "PT200S"}, {3, 255, "PT255S"}, {4, 3600, "PT255S"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.time);
        ASSERT_EQ(rec.ptz(preset("set", 0, r.index, 0, r.time, "Porch")), 0) << rec.sim.errorText();
        // A row without a token of its own: the camera names the preset.
        const QJsonObject set = rec.last("SetPreset");
        EXPECT_EQ(OnvifSim::value(set, QStringLiteral("PresetName")), QStringLiteral("Porch"));
        EXPECT_TRUE(OnvifSim::value(set, QStringLiteral("PresetToken")).isEmpty());
        const QJsonObject modify = rec.last("ModifyPresetTour");
        const int spots = modify.value(QStringLiteral("values"))
                              .toObject()
                              .value(QStringLiteral("PresetTour/TourSpot/StayTime"))
                              .toArray()
                              .size();
        ASSERT_EQ(spots, r.index + 1);
        EXPECT_EQ(OnvifSim::value(modify, QStringLiteral("PresetTour/TourSpot/StayTime"), r.index),
                  QLatin1String(r.stay));
    }
    // The camera named the third preset; calling its row goes to that preset.
    const QString third = OnvifSim::value(rec.last("ModifyPresetTour"),
                                          QStringLiteral("PresetTour/TourSpot/PresetDetail/PresetToken"), 2);
    ASSERT_FALSE(third.isEmpty());
    ASSERT_EQ(rec.ptz(preset("call", 0, 2, 0, 15)), 0) << rec.sim.errorText();
    EXPECT_EQ(OnvifSim::value(rec.last("GotoPreset"), QStringLiteral("PresetToken")), third);
    EXPECT_TRUE(rec.sim.errors().isEmpty()) << rec.sim.errorText();
}

// A name that fills the request's 64 bytes reaches the camera whole, at the
// first set and at a repeated one (which clears the row's preset first),
// where its last byte was cut and the camera's preset renamed; one byte
// more is cut before the letter that does not fit.
TEST(OnvifGuiWiring, a_preset_name_of_64_bytes_reaches_the_camera_whole)
{
    Recorder rec(QJsonObject{});
    ASSERT_TRUE(rec.loggedIn) << rec.sim.errorText();
    int index = 0;
    for (const std::string &letter : {std::string("a"), kvtest::wideLetters()[0], kvtest::wideLetters()[1]}) {
        for (std::size_t bytes : {std::size_t(64), std::size_t(65)}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const std::string name = kvtest::lettersOf(bytes, letter);
            const QString kept = QString::fromStdString(kvtest::keptOf(bytes, letter, 64));
            for (int time = 0; time < 2; ++time) { // the first set, then a repeated one
                ASSERT_EQ(rec.ptz(preset("set", 0, index, 0, 15, name.c_str())), 0) << rec.sim.errorText();
                EXPECT_EQ(OnvifSim::value(rec.last("SetPreset"), QStringLiteral("PresetName")), kept);
            }
            ++index;
        }
    }
    EXPECT_TRUE(rec.sim.errors().isEmpty()) << rec.sim.errorText();
}

// The PTZ panel lists the presets of its own channel.
TEST(OnvifGuiWiring, the_preset_list_of_a_channel_is_that_channels)
{
    const QJsonObject byProfile{
        {QStringLiteral("Profile_1"), QJsonArray{QJsonArray{"1", "Door"}}},
        {QStringLiteral("Profile_2"), QJsonArray{QJsonArray{"7", "Dock"}, QJsonArray{"8", "Lane"}}},
    };
    Recorder rec(QJsonObject{{QStringLiteral("ptz_presets_by_profile"), byProfile}});
    ASSERT_TRUE(rec.loggedIn) << rec.sim.errorText();
    const struct {
        int channel;
        const char *profile;
        const char *presets;
    } rows[] = {
        {0, "Profile_1", R"([{"name":"Door","token":"1"}])"},
        {1, "Profile_2", R"([{"name":"Dock","token":"7"},{"name":"Lane","token":"8"}])"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.channel);
        const std::string query = R"({"type":"PTZPreset","flag":0,"channel":)" + std::to_string(r.channel) + "}";
        char reply[8192] = {};
        ASSERT_EQ(onvif_query_param(rec.dev, query.c_str(), reply, sizeof reply), 0) << rec.sim.errorText();
        EXPECT_EQ(OnvifSim::value(rec.last("GetPresets"), QStringLiteral("ProfileToken")), QLatin1String(r.profile));
        const Json::Value data = GuiReceiver::parse(reply)["data"];
        EXPECT_EQ(GuiReceiver::compact(Json::writeString(Json::StreamWriterBuilder(), data["presets"])), r.presets);
    }
    EXPECT_TRUE(rec.sim.errors().isEmpty()) << rec.sim.errorText();
}

} // namespace onvif_gui_wiring_test
