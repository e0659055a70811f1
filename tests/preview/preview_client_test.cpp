// The built client in a throw-away installation that an operator left with
// one recorder and a full-screen live view of its four channels: at start it
// logs the recorder in (the simulator runs in this test), restores the page
// and its grid full screen, and the four windows show the fixture's four
// colours on the X display.
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "PreviewSimDevice.h"
#include "WrapperTestDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include "PreviewScreen.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kStartMs = 60000;
constexpr int kPictureMs = 30000;
constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
// The live window's control bar (Widget_Video_Controlbar::kHeight).
constexpr int kBarHeight = 30;


class ClientLiveView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !(m_x = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(QFileInfo(install.programPath()).isExecutable());
        frames = devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
        ASSERT_EQ(frames.size(), 10u);
        media.set_live_pace_us(devsim::fixture_frame_interval_us);
        media.script_live(frames, 1 << 20);
        device.login_json(); // starts the simulator with the test account
    }
    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
        media.stop();
        if (m_x)
            XCloseDisplay(m_x);
    }

    pvscreen::Rgb pixel(int x, int y) { return pvscreen::rootPixel(m_x, x, y); }
    // A part of the screen into the test pictures.
    void saveScreen(const QString &name, int x, int y, int w, int h)
    {
        XImage *img = XGetImage(m_x, DefaultRootWindow(m_x), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!img)
            return;
        QImage shot(w, h, QImage::Format_RGB32);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                shot.setPixel(i, j, QRgb(XGetPixel(img, i, j)) | 0xff000000u);
        XDestroyImage(img);
        shot.save(kvtest::pictureDir() + QLatin1Char('/') + name);
    }

    // Seeds the installation with the simulated recorder and a full-screen
    // live view (`extra`: more options of seed_install), then starts the client.
    void seedAndStart(const QStringList &extra)
    {
        QProcess seed;
        seed.setProcessChannelMode(QProcess::MergedChannels);
        seed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seed_install"),
                   QStringList{QStringLiteral("--app"), install.appDir(), QStringLiteral("--port"),
                               QString::number(device.sim().port()), QStringLiteral("--user"),
                               QString::fromLatin1(kvwraptest::WrapperTestDevice::user()), QStringLiteral("--password"),
                               QString::fromLatin1(kvwraptest::WrapperTestDevice::password()),
                               QStringLiteral("--full-screen"), QStringLiteral("--program"), kvtest::programName()} +
                       extra);
        ASSERT_TRUE(seed.waitForFinished(kStartMs));
        const QByteArray seeded = seed.readAll();
        ASSERT_EQ(seed.exitCode(), 0) << seeded.constData();
        ASSERT_TRUE(seeded.contains("seeded device")) << seeded.constData();

        QProcessEnvironment env = install.environment();
        env.insert(QStringLiteral("TMPDIR"), install.root());
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(install.appDir());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(install.programPath(), QStringList());
        ASSERT_TRUE(client.waitForStarted(kStartMs));
    }

    // Every window of the full-screen 2 x 2 grid shows the four quadrants.
    bool gridShowsQuadrants(QString *seen)
    {
        const int ww = kScreenW / 2;
        const int wh = kScreenH / 2;
        bool all = true;
        seen->clear();
        for (int w = 0; w < 4; ++w) {
            const int ox = (w % 2) * ww;
            const int oy = (w / 2) * wh;
            for (int q = 0; q < 4; ++q) {
                const int x = ox + ww / 4 + (q % 2) * ww / 2;
                const int y = oy + wh / 4 + (q / 2) * wh / 2;
                const pvscreen::Rgb c = pixel(x, y);
                *seen += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
                all = all && pvscreen::near(c, pvscreen::kQuadrants[q]);
            }
        }
        return all;
    }

    Display *m_x = nullptr;
    kvtest::TempInstall install{true};
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(4)};
    devsim::MediaDevice media{device.sim()};
    std::vector<devsim::Frame> frames;
    QProcess client;
};

TEST_F(ClientLiveView, restored_full_screen_grid_shows_the_four_colours)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    QString seen;
    QByteArray out;
    const bool shown = kvtest::waitUntil(
        [&] {
            out.append(client.readAll());
            return client.state() == QProcess::NotRunning || gridShowsQuadrants(&seen);
        },
        kPictureMs);
    EXPECT_TRUE(shown && client.state() == QProcess::Running)
        << seen.toStdString() << "\n" << out.right(4000).constData();
    // The pointer over the first window brings up its control bar over the
    // bottom of the picture (the blue quadrant there).
    XWarpPointer(m_x, None, DefaultRootWindow(m_x), 0, 0, 0, 0, kScreenW / 4, kScreenH / 4);
    XFlush(m_x);
    const int barY = kScreenH / 2 - 1 - kBarHeight / 2;
    pvscreen::Rgb under{};
    const bool bar = kvtest::waitUntil(
        [&] {
            out.append(client.readAll());
            under = pixel(kScreenW / 8, barY);
            return !pvscreen::near(under, pvscreen::kQuadrants[2]);
        },
        kPictureMs);
    saveScreen(QStringLiteral("client_live_controlbar.png"), 0, kScreenH / 2 - 3 * kBarHeight, kScreenW / 2, 3 * kBarHeight);
    EXPECT_TRUE(bar) << under.r << "," << under.g << "," << under.b;
    // Above the bar the picture goes on.
    EXPECT_TRUE(pvscreen::near(pixel(kScreenW / 8, barY - 2 * kBarHeight), pvscreen::kQuadrants[2]));
    // The recorder was logged in and asked for the four channels.
    int opens = 0;
    for (const auto &m : device.sim().received())
        opens += m.head.main == 71 ? 1 : 0;
    EXPECT_GE(opens, 4);
}

} // namespace

namespace {

// The operator left the full-screen grid on a custom layout: a 2 x 2 grid
// whose top row is one window. At start the client reads screen.xml before it
// restores the page, so the first channel fills the whole top half.
TEST_F(ClientLiveView, restored_custom_layout_from_screen_xml)
{
    QFile xml(install.appDir() + QStringLiteral("/screen.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<customScreenConfig>\n"
              "    <screenName name=\"Top\" row=\"2\" colum=\"2\" ScreenID=\"21\">\n"
              "        <elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"2\" right_line=\"1\" buttom_line=\"0\"/>\n"
              "        <elementScreen value=\"0\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" buttom_line=\"0\"/>\n"
              "        <elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" buttom_line=\"0\"/>\n"
              "        <elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" buttom_line=\"0\"/>\n"
              "        <elementSelScreen SelRect_left_top=\"0\" SelRect_right_bottom=\"1\"/>\n"
              "    </screenName>\n"
              "</customScreenConfig>\n");
    xml.close();
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--layout"), QStringLiteral("21")}));
    // The top window spans the screen's width: its four quadrants lie at the
    // quarter points of the top half.
    const int w = kScreenW;
    const int h = kScreenH / 2;
    QString seen;
    QByteArray out;
    auto topWindowShowsQuadrants = [&] {
        bool all = true;
        seen.clear();
        for (int q = 0; q < 4; ++q) {
            const pvscreen::Rgb c = pixel(w / 4 + (q % 2) * w / 2, h / 4 + (q / 2) * h / 2);
            seen += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
            all = all && pvscreen::near(c, pvscreen::kQuadrants[q]);
        }
        return all;
    };
    const bool shown = kvtest::waitUntil(
        [&] {
            out.append(client.readAll());
            return client.state() == QProcess::NotRunning || topWindowShowsQuadrants();
        },
        kPictureMs);
    EXPECT_TRUE(shown && client.state() == QProcess::Running)
        << seen.toStdString() << "\n" << out.right(4000).constData();
}

} // namespace
