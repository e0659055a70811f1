// An ONVIF camera through the whole path: the simulated camera (its live
// H.264 stream served by GStreamer's RTSP server), the adapter, the GUI's
// ONVIF classes behind the vendor dispatch, the player and the GL renderer
// in a native window on the X display (Xvfb in CI). The camera's motion
// alarm, pushed to the adapter's alarm server, reaches the GUI.
#include "GuiReceiver.h"
#include "KvOnvif.h"
#include "KvOnvifGuiBackend.h"
#include "KvTestGroups.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "OnvifGuiEnv.h"
#include "OnvifSim.h"
#include "kvOtherVendors.h"
#include "render/GlRendererFactory.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr int kWaitMs = 45000;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;

// The player draws through the GL renderers here.
class OnvifEnv : public OnvifGuiEnv {
protected:
    void addRenderers() override { kv_render::installGlRenderers(); }
};
KV_TEST_ENVIRONMENT(OnvifEnv);

bool hasStatus(const GuiReceiver &gui, const std::string &status)
{
    for (const std::string &s : gui.statuses())
        if (s == status)
            return true;
    return false;
}

bool hasMotion(const GuiReceiver &gui)
{
    for (const auto &m : gui.messages()) {
        if (m.first != "OtherSDKAlarmStatus")
            continue;
        const Json::Value report = GuiReceiver::parse(m.second);
        if (report["data"][0]["motion"].asInt() == 1)
            return true;
    }
    return false;
}

// Whether a picture shows the simulator's test pattern: a light ball on a
// dark ground (an empty or black window shows only one of them).
bool showsPattern(const QImage &image)
{
    bool light = false;
    bool dark = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            light = light || grey > 200;
            dark = dark || grey < 60;
        }
    }
    return light && dark;
}

TEST(OnvifLive, camera_logs_in_through_the_dispatch_plays_into_a_window_and_delivers_motion)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    const QJsonObject rtsp{{QStringLiteral("uri_host"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("auth"), QStringLiteral("digest")}};
    // One video source with a main and a sub profile: a camera of one channel.
    auto profile = [](const char *token, const char *name) {
        return QJsonObject{{QStringLiteral("token"), QLatin1String(token)}, {QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("encoding"), QStringLiteral("H264")}, {QStringLiteral("width"), kPictureWidth},
                           {QStringLiteral("height"), kPictureHeight}, {QStringLiteral("source"), QStringLiteral("VideoSource_0")}};
    };
    OnvifSim sim(QJsonObject{{QStringLiteral("auth"), QStringLiteral("digest")},
                             {QStringLiteral("rtsp"), rtsp},
                             {QStringLiteral("profiles"), QJsonArray{profile("Profile_1", "main"), profile("Profile_101", "sub")}},
                             {QStringLiteral("device_io"), QJsonObject{{QStringLiteral("VideoSources"), 1},
                                                                      {QStringLiteral("RelayOutputs"), 1}}},
                             {QStringLiteral("notify_on_subscribe"), true}});
    ASSERT_NE(sim.port(), 0);

    GuiReceiver gui;
    void *dev = onvif_create_device();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(dispatchLogin(dev, sim.port(), gui), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return hasStatus(gui, "success"); }, kWaitMs))
        << "statuses: " << ::testing::PrintToString(gui.statuses()) << "\n" << sim.errorText();
    EXPECT_EQ(onvif_get_device_type(dev), 4);
    EXPECT_EQ(onvif_get_channel_number(dev), 1);
    char reply[16384] = {};
    ASSERT_EQ(onvif_get_login_rsp(dev, reply, sizeof reply), 0);
    EXPECT_EQ(GuiReceiver::parse(reply)["HighType"].asUInt(), 0x4B480401u);

    QWidget window;
    window.setAttribute(Qt::WA_NativeWindow);
    window.setWindowTitle(QStringLiteral("ONVIF live"));
    window.setGeometry(60, 60, kPictureWidth, kPictureHeight);
    window.show();
    ASSERT_TRUE(kvtest::waitUntil([&] { return window.isVisible() && window.windowHandle()->isExposed(); }, kWaitMs));

    GuiReceiver live;
    _preview_param_ preview{};
    preview.device = dev;
    preview.json = R"({"channel":0,"stream type":"main stream","auto connect":true})";
    preview.window = reinterpret_cast<void *>(window.winId());
    preview.status_callback = &GuiReceiver::status_cb;
    preview.user = &live;
    void *session = onvif_start_preview(&preview);
    ASSERT_NE(session, nullptr);

    // The camera's picture through the player: its size, and a capture that decodes.
    const QString capture = kvtest::pictureDir() + QStringLiteral("/onvif_live_capture.png");
    QFile::remove(capture);
    const std::string captureJson = "{\"picture name\":\"" + capture.toStdString() + "\"}";
    QImage captured;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            return onvif_capture_picture(session, captureJson.c_str()) == 0 && captured.load(capture) &&
                   showsPattern(captured);
        },
        kWaitMs))
        << "no capture of the camera's picture";
    EXPECT_EQ(captured.size(), QSize(kPictureWidth, kPictureHeight));

    // What the window shows on the X screen.
    QImage shown;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            shown = window.screen()->grabWindow(0, window.geometry().x(), window.geometry().y(), kPictureWidth,
                                                kPictureHeight).toImage();
            return showsPattern(shown);
        },
        kWaitMs))
        << "the window stayed empty";
    shown.save(kvtest::pictureDir() + QStringLiteral("/onvif_live_window.png"));

    // The motion alarm the camera pushed after the subscription.
    EXPECT_TRUE(kvtest::waitUntil([&] { return hasMotion(gui); }, kWaitMs))
        << ::testing::PrintToString(gui.messages());

    // The stream reports only after its first frame, and nothing that says it failed.
    for (const std::string &status : live.statuses())
        EXPECT_NE(status, "open stream failed");
    EXPECT_EQ(onvif_stop_preview(session), 0);
    EXPECT_EQ(onvif_device_logout(dev), 0);
    const std::size_t after = gui.statuses().size();
    EXPECT_EQ(onvif_destroy_device(dev), 0);
    EXPECT_EQ(gui.statuses().size(), after);
}

} // namespace
