// The local player plays the client's own recordings at the pace of their
// own times, whatever their frame rate, and a seek while paused shows the
// picture of the new place. The recordings are made as the client makes its
// own: stream frames as the line's devices send them (the second time stamp
// left 0) go through the player's local recording into an MP4, private or
// AVI file. Every picture carries its own time (milliseconds from the start)
// burnt in as a row of sixteen black and white blocks, its complement below;
// the test reads it back from the X server while the player window plays the
// file through the client's renderers.
#include "CXmlLanguage.h"
#include "KvOwnDisplay.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "PlayTestUtil.h"
#include "Widget_Menu_OpenVideo.h"
#include "render/GlRendererFactory.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "LocalPlayerScreen.h"

namespace {

constexpr int kWaitMs = 60000;
constexpr int kBits = 16;
// Media time from the start of the recordings: a whole second, so that the
// slider's seconds are the pictures' seconds.
constexpr uint64_t kStartUs = 1709625600000000ull; // 2024-03-05 08:00:00 UTC
// How long the pace is watched.
constexpr int kWatchMs = 3000;

struct Recording {
    const char *name;
    const char *suffix;  // the client's record types: mp4, rf, avi
    const char *rate;    // frames a second of the source, as ffmpeg takes it
    int frames;          // six seconds of them
    int gop;             // frames from one key frame to the next
    bool variable;       // 40, 80 and 120 ms apart in turn instead
    int longestGapMs;    // the longest time between two pictures
};

void PrintTo(const Recording &r, std::ostream *os) { *os << r.name; }

// The burnt-in clock: block b of the upper half is white when bit b of the
// picture's time in milliseconds is set, the lower half is the complement.
QString clockFilter(bool variable)
{
    QString f = QStringLiteral("settb=1/90000,");
    if (variable)
        f += QStringLiteral("setpts='(floor(N/3)*0.24+gt(mod(N,3),0)*0.04+gt(mod(N,3),1)*0.08)/TB',");
    f += QStringLiteral("geq=lum='st(0,floor(T*1000+0.5));st(1,mod(floor(ld(0)/pow(2,floor(X*%1/W))),2));"
                        "if(lt(Y,H/2),40+180*ld(1),220-180*ld(1))':cb=128:cr=128,"
                        "scale=640:360:flags=neighbor")
             .arg(kBits);
    return f;
}

// The source clip (H.264 in MPEG-TS, which keeps each picture's own time).
bool makeSource(const Recording &r, const QString &path, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("color=c=gray:s=160x90:r=%1").arg(QLatin1String(r.rate)),
                  QStringLiteral("-vf"), clockFilter(r.variable), QStringLiteral("-frames:v"),
                  QString::number(r.frames), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-bf"),
                  QStringLiteral("0"), QStringLiteral("-g"), QString::number(r.gop), QStringLiteral("-crf"),
                  QStringLiteral("12"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  QStringLiteral("-x264-params"), QStringLiteral("repeat-headers=1"), QStringLiteral("-fps_mode"),
                  QStringLiteral("passthrough"), QStringLiteral("-enc_time_base:v"), QStringLiteral("1/90000"), path});
    if (!ffmpeg.waitForFinished(kvtest::programWaitMs(60000)) || ffmpeg.exitCode() != 0) {
        *error = QString::fromUtf8(ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}

// Records the clip as a live window records its channel: the frames with the
// device's head (its nominal rate, no second time stamp) go through the
// player's local recording into `target`.
bool recordAsTheClientDoes(const QString &source, const QString &target, int deviceRate)
{
    std::vector<rectest::Frame> frames = rectest::videoFramesByPts(source.toStdString(), 2, kStartUs);
    if (frames.empty())
        return false;
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    if (!play)
        return false;
    const std::string path = target.toStdString();
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    bool ok = KvPlayStartlocalrecordFileEx(play, &info) == 0;
    for (rectest::Frame &f : frames) {
        if (!ok)
            break;
        f.head().time_stamp2 = 0;
        f.head().video.frame_rate = uint8_t(deviceRate);
        ok = KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size())) == 0;
    }
    uint64_t begin = 0;
    uint64_t end = 0;
    ok = KvPlayStoplocalrecord(play, &begin, &end) == 0 && ok;
    KvPlayDestroyPlayInstance(play);
    return ok && begin == kStartUs;
}

class LocalPlayerPace : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        KvPlayInitPlayLib(4, 0, nullptr);
        // The renderers the client installs at start, drawing into the
        // player's native window, read back from the X server.
        kv_render::installGlRenderers();
        ASSERT_TRUE(dir.isValid());
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(m_x, nullptr);
    }
    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
    }

    // A recording of the case made through the client's recorder.
    QString recording(const Recording &r)
    {
        const QString source = dir.filePath(QStringLiteral("%1.ts").arg(QLatin1String(r.name)));
        const QString target =
            dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(r.name), QLatin1String(r.suffix)));
        QString error;
        if (!makeSource(r, source, &error)) {
            ADD_FAILURE() << error.toStdString();
            return QString();
        }
        const int deviceRate = r.variable ? 30 : int(std::max(1.0, 1000.0 / r.longestGapMs + 0.5));
        if (!recordAsTheClientDoes(source, target, deviceRate)) {
            ADD_FAILURE() << "recording " << target.toStdString();
            return QString();
        }
        return target;
    }

    // The time burnt into the picture the video area shows, in milliseconds;
    // -1 while no whole picture of the clip is there.
    int shownClock(QWidget *video) const
    {
        const QPoint g = video->mapToGlobal(QPoint(0, 0));
        const int w = video->width();
        const int h = video->height();
        XSync(m_x, False);
        int lum[2][kBits];
        for (int half = 0; half < 2; ++half) {
            XImage *row = XGetImage(m_x, DefaultRootWindow(m_x), g.x(), g.y() + h * (1 + 2 * half) / 4, unsigned(w),
                                    1, AllPlanes, ZPixmap);
            if (!row)
                return -1;
            for (int b = 0; b < kBits; ++b) {
                const unsigned long p = XGetPixel(row, (2 * b + 1) * w / (2 * kBits), 0);
                lum[half][b] = int(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)) / 3;
            }
            XDestroyImage(row);
        }
        int value = 0;
        for (int b = 0; b < kBits; ++b) {
            const bool upper = lum[0][b] > 128;
            const bool lower = lum[1][b] > 128;
            if (upper == lower)
                return -1;
            if (upper)
                value |= 1 << b;
        }
        return value;
    }

    // The clock once it reads the same twice, `apartMs` apart.
    int stillClock(QWidget *video, int apartMs)
    {
        int seen = -1;
        int before = -2;
        kvtest::waitUntil(
            [&] {
                before = seen;
                QTest::qWait(apartMs);
                seen = shownClock(video);
                return seen >= 0 && seen == before;
            },
            kWaitMs);
        return seen == before ? seen : -1;
    }

    // The player window shown and playing the case's recording, as a file
    // added with a request to play it.
    void open(const Recording &r, Widget_Menu_OpenVideo &player)
    {
        const QString path = recording(r);
        ASSERT_FALSE(path.isEmpty());
        player.setGeometry(0, 0, 1200, 700);
        player.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
        player.setFileName(path, true);
        ASSERT_TRUE(player.isOpen());
    }

    QTemporaryDir dir;
    Display *m_x = nullptr;
};

const Recording kFps10Mp4{"fps10_mp4", "mp4", "10", 60, 5, false, 100};
const Recording kVariableMp4{"variable_mp4", "mp4", "30", 75, 9, true, 120};
const Recording kFps10Rf{"fps10_rf", "rf", "10", 60, 5, false, 100};
const Recording kFps10Avi{"fps10_avi", "avi", "10", 60, 5, false, 100};

std::string caseName(const ::testing::TestParamInfo<Recording> &i) { return i.param.name; }

class PaceOfEveryRate : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// Watched for three seconds of the wall clock, the burnt-in clock keeps step
// with it: it never runs ahead or falls behind by more than two of the
// file's longest picture intervals (a picture stays until the next is due)
// and a little reading time, and the six-second file still plays at the end.
TEST_P(PaceOfEveryRate, DISABLED_the_burnt_in_clock_advances_with_the_wall_clock)
{
    const Recording &r = GetParam();
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(r, player));
    QWidget *video = player.videoArea();

    struct Sample {
        qint64 wallMs;
        int clockMs;
    };
    std::vector<Sample> samples;
    QElapsedTimer wall;
    int first = -1;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            first = shownClock(video);
            return first >= 0;
        },
        kWaitMs));
    wall.start();
    samples.push_back({0, first});
    while (wall.elapsed() < kWatchMs && player.isOpen()) {
        QTest::qWait(10);
        const int c = shownClock(video);
        if (c >= 0)
            samples.push_back({wall.elapsed(), c});
    }
    kvtest::savePicture(lpscreen::shownImage(m_x, video),
                        QStringLiteral("local_player_pace_%1.png").arg(QLatin1String(r.name)));
    EXPECT_TRUE(player.isOpen()) << "the six-second file ended after " << wall.elapsed() << " ms";
    ASSERT_GE(samples.size(), 10u);
    const int allowedMs = 2 * r.longestGapMs + kvtest::deadlineMs(60);
    int worst = 0;
    for (const Sample &s : samples) {
        const int ahead = int((s.clockMs - first) - s.wallMs);
        if (std::abs(ahead) > std::abs(worst))
            worst = ahead;
    }
    const Sample &last = samples.back();
    EXPECT_LE(std::abs(worst), allowedMs)
        << "clock " << (last.clockMs - first) << " ms in " << last.wallMs << " ms of the wall clock";
    EXPECT_GE(last.wallMs, kWatchMs - kvtest::deadlineMs(100));
    // Pictures come in the file's order.
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end(),
                               [](const Sample &a, const Sample &b) { return a.clockMs < b.clockMs; }));
    player.stop();
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, PaceOfEveryRate,
    ::testing::Values(kFps10Mp4, Recording{"fps12_5_mp4", "mp4", "25/2", 75, 6, false, 80},
                      Recording{"fps25_mp4", "mp4", "25", 150, 12, false, 40},
                      Recording{"fps30_mp4", "mp4", "30", 180, 15, false, 34}, kVariableMp4, kFps10Rf,
                      Recording{"variable_rf", "rf", "30", 75, 9, true, 120}, kFps10Avi),
    caseName);

class SeekWhilePaused : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// A click on the slider while the file is paused shows the picture of the
// clicked time at once (a key frame next to it) and stays paused; play goes
// on from there.
TEST_P(SeekWhilePaused, DISABLED_shows_the_picture_of_the_new_time_and_play_goes_on_from_it)
{
    const Recording &r = GetParam();
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(r, player));
    QWidget *video = player.videoArea();
    ASSERT_TRUE(kvtest::waitUntil([&] { return shownClock(video) >= 500; }, kWaitMs)) << shownClock(video);
    player.play();
    ASSERT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Paused));
    const int held = stillClock(video, 300);
    ASSERT_GE(held, 500);
    ASSERT_LT(held, 2500);
    // The file's length as the label counts it, whole seconds.
    const QString label = player.timeText();
    const QTime total = QTime::fromString(label.section(QLatin1Char('/'), 1), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(total.isValid()) << label.toStdString();
    const int totalS = QTime(0, 0).secsTo(total);
    // Six seconds of pictures, the last one 5.9 s or so after the first.
    ASSERT_GE(totalS, 5);
    ASSERT_LE(totalS, 6);

    QSlider *slider = player.slider();
    const int x = slider->width() * 3 / 4;
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
    const int value = int(x * 1000.0 / slider->width());
    const int targetMs = int(totalS * value / 1000) * 1000;
    // A key frame next to the target: the MP4 and private readers take the
    // one at or after it, the AVI reader the one before; one frame more for
    // the picture's rounding.
    const int keyGapMs = r.gop * r.longestGapMs;
    const int earliestMs = targetMs - keyGapMs;
    const int latestMs = targetMs + keyGapMs + r.longestGapMs;
    ASSERT_LT(held, earliestMs);
    int shown = -1;
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            shown = shownClock(video);
            return shown >= earliestMs && shown <= latestMs;
        },
        kvtest::deadlineMs(3000)))
        << "shows " << shown << " ms, held " << held << " ms, wanted " << earliestMs << " to " << latestMs;
    EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Paused));
    // Still paused: the picture stays.
    const int after = stillClock(video, 400);
    EXPECT_EQ(after, shown);
    // The time label follows: the second of the shown picture (the player's
    // time text is a whole second).
    const auto labelSecond = [&] {
        const QTime t = QTime::fromString(player.timeText().section(QLatin1Char('/'), 0, 0), QStringLiteral("hh:mm:ss"));
        return t.isValid() ? QTime(0, 0).secsTo(t) : -1;
    };
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            const int s = labelSecond();
            return s >= 0 && std::abs(s * 1000 - shown) < 1000;
        },
        kWaitMs))
        << player.timeText().toStdString() << " for " << shown << " ms";

    player.play();
    ASSERT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Playing));
    QElapsedTimer wall;
    wall.start();
    int now = -1;
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            now = shownClock(video);
            return now > shown;
        },
        kWaitMs));
    // From the shown picture on, not from where the pause was nor beyond.
    EXPECT_GE(now, shown);
    EXPECT_LE(now - shown, int(wall.elapsed()) + 2 * r.longestGapMs + kvtest::deadlineMs(60)) << now;
    player.stop();
}

INSTANTIATE_TEST_SUITE_P(Recordings, SeekWhilePaused,
                         ::testing::Values(kFps10Mp4, kVariableMp4, kFps10Rf, kFps10Avi), caseName);

// Runs the cases above in a child of the program on an X server of its own:
// they read the player's pictures from the screen, where the windows of other
// groups on the suite's display could cover them.
TEST(LocalPlayerPaceOwnDisplay, every_recording_keeps_pace_and_a_paused_seek_shows_its_new_picture)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb missing (scripts/setup.sh installs it)";
    kvtest::expectCasesPassOnOwnDisplay(QStringLiteral("*PaceOfEveryRate.DISABLED_*:*SeekWhilePaused.DISABLED_*"), 12,
                                        240000);
}

} // namespace
