// The local player plays recordings at the pace of their own times, whatever
// their frame rate, their still stretches or their B-frames, and a seek while
// paused shows the picture of the new place. The client's own recordings are
// made as the client makes them: stream frames as the line's devices send
// them (the second time stamp left 0) go through the player's local
// recording into an MP4, private or AVI file; files of other writers, with
// B-frames, are made by ffmpeg (MP4, fragmented MP4, AVI). Every picture
// carries its own time (milliseconds from the start) burnt in as a row of
// sixteen black and white blocks, its complement below.
//
// The player window plays the file through the client's path (the window,
// the device wrapper, the player) into renderers that read each picture's
// burnt-in time and the time the player's pacing had it due. The pace is
// judged on that schedule: the due times of the pictures stand apart as far
// as their burnt-in times, and no picture is shown before it is due. A
// loaded or sanitized machine shows pictures late, which moves neither; a
// player off pace (2 or 4 times, or a gap shown at once) moves the first, one
// that does not wait the second.
#include "CXmlLanguage.h"
#include "KvClock.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvVideoSink.h"
#include "Model_MsgHelper.h"
#include "PlayTestUtil.h"
#include "Widget_Menu_OpenVideo.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kBits = 16;
// Media time from the start of the client's recordings: a whole second, so
// that the slider's seconds are the pictures' seconds.
constexpr uint64_t kStartUs = 1709625600000000ull; // 2024-03-05 08:00:00 UTC
// The burnt-in time against the stamps: both are whole milliseconds.
constexpr int64_t kScheduleSlackUs = 2000;
// A picture due within 3 ms is shown at once, and the clock reads whole
// milliseconds.
constexpr int64_t kEarlySlackUs = 5000;

// How a case's file is made.
enum class Made {
    Client,        // recorded by the client from a stream without B-frames
    FfmpegMp4,     // an MP4 of ffmpeg with B-frames
    FfmpegPlainMp4, // an MP4 of ffmpeg without B-frames
    FfmpegFragMp4, // a fragmented MP4 of ffmpeg with B-frames
    FfmpegAvi,     // an AVI of ffmpeg with B-frames
    // MP4s of ffmpeg whose times start an hour in: told an offset (with
    // B-frames), or remuxed from an MPEG-TS with its times kept.
    FfmpegOffsetMp4,
    FfmpegRemuxedTsMp4,
};

struct Recording {
    const char *name;
    const char *suffix;  // mp4, rf, avi
    const char *rate;    // frames a second of the source, as ffmpeg takes it
    int frames;
    int gop;             // frames from one key frame to the next
    const char *times;   // the pictures' times (a setpts expression), or null for the rate's
    int longestGapMs;    // the longest time between two pictures
    int watchMs;         // how much of the file's time is watched
    Made made = Made::Client;
    // Grain over the picture: frames of a camera's size (tens of KiB) instead
    // of a few hundred bytes.
    bool grain = false;
    // Where the damaged bytes start, in per cent of the file.
    int damageAtPercent = 50;
    // The stream's parameters at every key frame (x264's repeated headers).
    bool repeatHeaders = false;
};

void PrintTo(const Recording &r, std::ostream *os) { *os << r.name; }

// 40, 80 and 120 ms apart in turn.
const char kVariable[] = "(floor(N/3)*0.24+gt(mod(N,3),0)*0.04+gt(mod(N,3),1)*0.08)";
// A second at 30 frames a second, five seconds of still scene, then another.
const char kStillStretch[] = "(N/30+gte(N,30)*5)";

// The burnt-in clock: block b of the upper half is white when bit b of the
// picture's time in milliseconds is set, the lower half is the complement.
QString clockFilter(const Recording &r)
{
    QString f = QStringLiteral("settb=1/90000,");
    if (r.times)
        f += QStringLiteral("setpts='%1/TB',").arg(QLatin1String(r.times));
    f += QStringLiteral("geq=lum='st(0,floor(T*1000+0.5));st(1,mod(floor(ld(0)/pow(2,floor(X*%1/W))),2));"
                        "if(lt(Y,H/2),40+180*ld(1),220-180*ld(1))':cb=128:cr=128,"
                        "scale=320:180:flags=neighbor")
             .arg(kBits);
    if (r.grain)
        f += QStringLiteral(",noise=alls=16:allf=t");
    return f;
}

bool runFfmpeg(const QStringList &args, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                                                       QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                       QStringLiteral("-y")}
                                               + args);
    if (!ffmpeg.waitForFinished(kvtest::programWaitMs(60000)) || ffmpeg.exitCode() != 0) {
        *error = QString::fromUtf8(ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}

// The clip with the clock burnt in: for the client's recordings H.264
// without B-frames in MPEG-TS (which keeps each picture's own time), for the
// other writers the file itself, with B-frames.
bool makeSource(const Recording &r, const QString &path, QString *error)
{
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("color=c=gray:s=160x90:r=%1").arg(QLatin1String(r.rate)),
                     QStringLiteral("-vf"), clockFilter(r), QStringLiteral("-frames:v"), QString::number(r.frames),
                     QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QString::number(r.gop),
                     QStringLiteral("-crf"), QStringLiteral("12"), QStringLiteral("-pix_fmt"),
                     QStringLiteral("yuv420p"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough")};
    if (r.made == Made::Client) {
        args << QStringLiteral("-bf") << QStringLiteral("0") << QStringLiteral("-x264-params")
             << QStringLiteral("repeat-headers=1") << QStringLiteral("-enc_time_base:v") << QStringLiteral("1/90000");
    } else if (r.made == Made::FfmpegPlainMp4) {
        args << QStringLiteral("-bf") << QStringLiteral("0");
    } else if (r.made == Made::FfmpegRemuxedTsMp4) {
        const QString ts = path + QStringLiteral(".ts");
        args << QStringLiteral("-bf") << QStringLiteral("0") << QStringLiteral("-output_ts_offset")
             << QStringLiteral("3600");
        return runFfmpeg(args << ts, error)
               && runFfmpeg({QStringLiteral("-copyts"), QStringLiteral("-i"), ts, QStringLiteral("-c"),
                             QStringLiteral("copy"), path},
                            error);
    } else {
        // Three B-frames between the references, as x264 places them.
        args << QStringLiteral("-bf") << QStringLiteral("3") << QStringLiteral("-b_strategy") << QStringLiteral("0");
        if (r.made == Made::FfmpegFragMp4)
            args << QStringLiteral("-movflags") << QStringLiteral("frag_keyframe+empty_moov+default_base_moof");
        if (r.made == Made::FfmpegOffsetMp4)
            args << QStringLiteral("-output_ts_offset") << QStringLiteral("3600");
        if (r.repeatHeaders)
            args << QStringLiteral("-x264-params") << QStringLiteral("repeat-headers=1");
    }
    return runFfmpeg(args << path, error);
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

// The pictures' times of a file as ffprobe decodes them (an AVI has no
// presentation times: ffprobe's best guess), in milliseconds and in the
// order they are shown; `keys` gets the times of its key frames.
std::vector<int> picturesOf(const QString &path, std::vector<int> *keys = nullptr)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("frame=key_frame,best_effort_timestamp_time"), QStringLiteral("-of"),
                 QStringLiteral("compact=p=0"), path});
    std::vector<std::pair<int, bool>> pictures;
    if (!probe.waitForFinished(kvtest::programWaitMs(60000)))
        return {};
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        // key_frame=1|best_effort_timestamp_time=0.066667|(side data)
        QByteArray time;
        bool key = false;
        bool haveTime = false;
        for (const QByteArray &field : line.split('|')) {
            if (field.startsWith("key_frame="))
                key = field.mid(10).trimmed() == "1";
            if (field.startsWith("best_effort_timestamp_time=")) {
                time = field.mid(27).trimmed();
                haveTime = true;
            }
        }
        if (!haveTime)
            continue;
        bool ok = false;
        const double t = time.toDouble(&ok);
        if (ok) {
            pictures.push_back({int(std::floor(t * 1000 + 0.5)), key});
        } else if (time == "N/A" && pictures.size() >= 2) {
            // The last pictures of an AVI with B-frames, after the last
            // time ffprobe could take: one frame after the one before.
            pictures.push_back({2 * pictures.back().first - pictures[pictures.size() - 2].first, key});
        }
    }
    std::sort(pictures.begin(), pictures.end());
    // From the first picture on, as the burnt-in clock counts (MPEG-TS starts later).
    const int first = pictures.empty() ? 0 : pictures.front().first;
    std::vector<int> times;
    for (const auto &p : pictures) {
        times.push_back(p.first - first);
        if (keys && p.second)
            keys->push_back(p.first - first);
    }
    return times;
}

// The time burnt into a picture, in milliseconds; -1 when it holds none
// (the player's black or placeholder picture).
int burntClock(const kv::VideoPicture &p)
{
    if (!p.y || p.width < 2 * kBits || p.height < 4)
        return -1;
    int value = 0;
    for (int b = 0; b < kBits; ++b) {
        const int x = (2 * b + 1) * p.width / (2 * kBits);
        const bool upper = p.y[size_t(p.height / 4) * size_t(p.stride_y) + size_t(x)] > 128;
        const bool lower = p.y[size_t(p.height * 3 / 4) * size_t(p.stride_y) + size_t(x)] > 128;
        if (upper == lower)
            return -1;
        if (upper)
            value |= 1 << b;
    }
    return value;
}

// One picture as the renderer got it first.
struct Shown {
    int clockMs;       // burnt in
    uint64_t dueUs;    // when the player's pacing had it due
    int64_t shownUs;   // when the renderer got it (the player's clock)
};

// Renderers for the player's windows that keep, of every picture they are
// given, its burnt-in time and its due time; a picture drawn again (the
// player redraws a still picture every 40 ms) counts once.
class ScheduleRecorder final : public kv::VideoRendererFactory {
public:
    std::unique_ptr<kv::VideoRenderer> create(void *, bool) override { return std::make_unique<Renderer>(*this); }
    std::vector<Shown> shown() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_shown;
    }
    // The burnt-in time of the picture drawn last; -1 before any.
    int lastClock() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_last;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_shown.clear();
        m_last = -1;
    }

private:
    class Renderer final : public kv::VideoRenderer {
    public:
        explicit Renderer(ScheduleRecorder &owner) : m_owner(owner) {}
        int update(const kv::VideoPicture &p) override
        {
            m_pictureWidth = p.width;
            m_pictureHeight = p.height;
            m_owner.note(burntClock(p), p.due_us, kv::clock().monotonicMs() * 1000);
            return 0;
        }
        void pictureSize(int *w, int *h) override
        {
            if (m_pictureWidth > 0) {
                *w = m_pictureWidth;
                *h = m_pictureHeight;
            }
        }
        void setFisheyeMode(int) override {}

    private:
        ScheduleRecorder &m_owner;
    };

    void note(int clock, uint64_t due, int64_t now)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_last = clock;
        if (clock < 0 || (!m_shown.empty() && m_shown.back().clockMs == clock))
            return;
        m_shown.push_back({clock, due, now});
    }

    mutable std::mutex m_lock;
    std::vector<Shown> m_shown;
    int m_last = -1;
};

// The messages the window shows, kept while the object lives.
struct TestMessages : Model_MsgHelper {
    TestMessages() { Model_MsgHelper::setInstance(this); }
    ~TestMessages() override { Model_MsgHelper::setInstance(nullptr); }
};

class LocalPlayerPace : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString language = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        InitXmlLanguage(language);
        // Without the string table every message is empty and none is shown:
        // the cases that wait for one would fail only by a time-out.
        ASSERT_FALSE(LoadStringFromID(654).isEmpty()) << "no texts at " << language.toStdString();
        kvInitThemeResources();
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&m_recorder);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }

    // The case's file: recorded through the client's recorder, or ffmpeg's own.
    QString recording(const Recording &r)
    {
        const QString target =
            dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(r.name), QLatin1String(r.suffix)));
        const QString source =
            r.made == Made::Client ? dir.filePath(QStringLiteral("%1.ts").arg(QLatin1String(r.name))) : target;
        QString error;
        if (!makeSource(r, source, &error)) {
            ADD_FAILURE() << error.toStdString();
            return QString();
        }
        m_keys.clear();
        m_expected = picturesOf(source, &m_keys);
        if (m_expected.size() != size_t(r.frames)) {
            ADD_FAILURE() << "ffprobe read " << m_expected.size() << " pictures of " << r.frames;
            return QString();
        }
        if (r.made != Made::Client)
            return target;
        const int deviceRate = r.times ? 30 : int(std::max(1.0, 1000.0 / r.longestGapMs + 0.5));
        if (!recordAsTheClientDoes(source, target, deviceRate)) {
            ADD_FAILURE() << "recording " << target.toStdString();
            return QString();
        }
        return target;
    }

    // The clock once it reads the same twice, `apartMs` apart.
    int stillClock(int apartMs)
    {
        int seen = -1;
        int before = -2;
        kvtest::waitUntil(
            [&] {
                before = seen;
                QTest::qWait(apartMs);
                seen = m_recorder.lastClock();
                return seen >= 0 && seen == before;
            },
            kWaitMs);
        return seen == before ? seen : -1;
    }

    // The player window shown and playing the file at `path`, as a file
    // added with a request to play it.
    void open(const QString &path, Widget_Menu_OpenVideo &player)
    {
        ASSERT_FALSE(path.isEmpty());
        player.setGeometry(0, 0, 1200, 700);
        player.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
        player.setFileName(path, true);
        ASSERT_TRUE(player.isOpen());
    }

    // The file played through the player window to its end, nothing told on
    // screen: the burnt-in times of the pictures shown, in the order shown.
    std::vector<int> playedToItsEndUntold(const QString &path)
    {
        TestMessages messages;
        Widget_Menu_OpenVideo player(nullptr, nullptr);
        open(path, player);
        if (HasFatalFailure())
            return {};
        EXPECT_TRUE(kvtest::waitUntil([&] { return !player.isOpen(); }, kWaitMs + m_expected.back()))
            << "shown up to " << m_recorder.lastClock() << " ms";
        EXPECT_EQ(messages.popup(), nullptr) << "told " << messages.popup()->textLabel()->text().toStdString();
        std::vector<int> clocks;
        for (const Shown &s : m_recorder.shown())
            clocks.push_back(s.clockMs);
        return clocks;
    }

    // The pictures a click at x shows the one of: those of the whole second
    // the window asks for, counted from the range's first whole second, and
    // the last one before that second (a still stretch, or a range that
    // begins inside its first second).
    std::vector<int> picturesOfClick(QSlider *slider, int totalS, int x) const
    {
        const int value = int(x * 1000.0 / slider->width());
        const int targetMs = int(totalS * value / 1000) * 1000;
        std::vector<int> out;
        int before = -1;
        for (int t : m_expected) {
            if (t <= targetMs - 1000)
                before = std::max(before, t);
            else if (t <= targetMs)
                out.push_back(t);
        }
        if (before >= 0)
            out.push_back(before);
        return out;
    }
    // Where a click tells a new picture from the held one (none of the
    // pictures it may show lies at it or a second after it): three quarters
    // of the slider, else another place; -1 when there is none.
    int judgedClick(QSlider *slider, int totalS, int held, int longestGapMs) const
    {
        for (const int eighths : {6, 2, 4, 7, 1}) {
            const int at = slider->width() * eighths / 8;
            const std::vector<int> near = picturesOfClick(slider, totalS, at);
            if (!near.empty() && std::none_of(near.begin(), near.end(), [&](int k) {
                    return k >= held - longestGapMs && k <= held + 1000;
                }))
                return at;
        }
        return -1;
    }

    QTemporaryDir dir;
    ScheduleRecorder m_recorder;
    std::vector<int> m_expected; // the pictures' times of the case's file
    std::vector<int> m_keys;     // the times of its key frames
};

// The client's recordings of one picture every 100 ms and the like.
const Recording kFps10Mp4{"fps10_mp4", "mp4", "10", 60, 5, nullptr, 100, 3000};
const Recording kVariableMp4{"variable_mp4", "mp4", "30", 75, 9, kVariable, 120, 3000};
const Recording kFps10Rf{"fps10_rf", "rf", "10", 60, 5, nullptr, 100, 3000};
const Recording kFps10Avi{"fps10_avi", "avi", "10", 60, 5, nullptr, 100, 3000};
// ffmpeg's files with B-frames, a key frame every second.
const Recording kBframesMp4{"bframes_mp4", "mp4", "10", 60, 10, nullptr, 100, 3000, Made::FfmpegMp4};
const Recording kBframesFragMp4{"bframes_fragmented_mp4", "mp4", "10", 60, 10, nullptr, 100, 3000,
                                Made::FfmpegFragMp4};
const Recording kBframesAvi{"bframes_avi", "avi", "10", 60, 10, nullptr, 100, 3000, Made::FfmpegAvi};
// Files whose times start an hour in: the window counts from their first picture.
const Recording kOffsetMp4{"time_offset_mp4", "mp4", "10", 60, 10, nullptr, 100, 3000, Made::FfmpegOffsetMp4};
const Recording kRemuxedTsMp4{"remuxed_ts_mp4", "mp4", "10", 60, 10, nullptr, 100, 3000, Made::FfmpegRemuxedTsMp4};
// One without B-frames whose key frames lie 10 s apart.
const Recording kSparseKeysMp4{"key_frames_10s_apart_mp4", "mp4", "10", 150, 100, nullptr, 100, 3000,
                               Made::FfmpegPlainMp4};

std::string caseName(const ::testing::TestParamInfo<Recording> &i) { return i.param.name; }

class PaceOfEveryRate : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// Each picture of the watched span is shown once, in order; its due time
// lies as far after the first picture's as its burnt-in time, and it is not
// shown before it is due.
TEST_P(PaceOfEveryRate, each_picture_is_due_at_its_own_time_and_not_shown_before)
{
    const Recording &r = GetParam();
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(recording(r), player));
    std::vector<int> wanted;
    for (int t : m_expected)
        if (t <= r.watchMs)
            wanted.push_back(t);
    ASSERT_GE(wanted.size(), 3u);
    // At the real pace the span takes watchMs; a slow machine takes longer.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            const std::vector<Shown> s = m_recorder.shown();
            return !s.empty() && s.back().clockMs >= wanted.back();
        },
        kWaitMs + r.watchMs))
        << "shown up to " << m_recorder.lastClock() << " ms";
    player.stop();

    std::vector<Shown> shown = m_recorder.shown();
    while (!shown.empty() && shown.back().clockMs > wanted.back())
        shown.pop_back();
    std::vector<int> clocks;
    for (const Shown &s : shown)
        clocks.push_back(s.clockMs);
    ASSERT_EQ(clocks, wanted) << "the pictures shown, in the order shown";
    // The first picture is due when it comes (the player's clock may then
    // still read 0); each later one is due by its own time.
    const Shown &first = shown.front();
    for (const Shown &s : shown) {
        SCOPED_TRACE(s.clockMs);
        if (&s != &first) {
            ASSERT_NE(s.dueUs, 0u) << "not paced";
        }
        const int64_t dueAfterUs = int64_t(s.dueUs - first.dueUs);
        const int64_t timeAfterUs = int64_t(s.clockMs - first.clockMs) * 1000;
        EXPECT_LE(std::abs(dueAfterUs - timeAfterUs), kScheduleSlackUs)
            << "due " << dueAfterUs / 1000 << " ms after the first picture, its time " << timeAfterUs / 1000
            << " ms after";
        EXPECT_GE(s.shownUs, int64_t(s.dueUs) - kEarlySlackUs)
            << "shown " << (int64_t(s.dueUs) - s.shownUs) / 1000 << " ms before it was due";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, PaceOfEveryRate,
    ::testing::Values(kFps10Mp4, Recording{"fps12_5_mp4", "mp4", "25/2", 75, 6, nullptr, 80, 3000},
                      Recording{"fps25_mp4", "mp4", "25", 150, 12, nullptr, 40, 3000},
                      Recording{"fps30_mp4", "mp4", "30", 180, 15, nullptr, 34, 3000}, kVariableMp4, kFps10Rf,
                      Recording{"variable_rf", "rf", "30", 75, 9, kVariable, 120, 3000}, kFps10Avi,
                      // One picture a second and one every two seconds.
                      Recording{"fps1_mp4", "mp4", "1", 6, 1, nullptr, 1000, 2000},
                      Recording{"fps0_5_mp4", "mp4", "1/2", 5, 1, nullptr, 2000, 4000},
                      Recording{"fps0_5_rf", "rf", "1/2", 5, 1, nullptr, 2000, 4000},
                      Recording{"fps0_5_avi", "avi", "1/2", 5, 1, nullptr, 2000, 4000},
                      // A variable rate with a still stretch of five seconds.
                      Recording{"still_stretch_mp4", "mp4", "30", 60, 30, kStillStretch, 5034, 6100},
                      Recording{"still_stretch_rf", "rf", "30", 60, 30, kStillStretch, 5034, 6100}, kBframesMp4,
                      kBframesFragMp4, kBframesAvi, kOffsetMp4, kRemuxedTsMp4),
    caseName);

class SeekWhilePaused : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// A click on the slider while the file is paused shows the picture of the
// clicked time at once and stays paused; the time label follows, and play
// goes on from there.
TEST_P(SeekWhilePaused, shows_the_picture_of_the_new_time_and_play_goes_on_from_it)
{
    const Recording &r = GetParam();
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(recording(r), player));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_recorder.lastClock() >= 500; }, kWaitMs)) << m_recorder.lastClock();
    player.play();
    ASSERT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Paused));
    const int held = stillClock(300);
    ASSERT_GE(held, 500);
    // The file's length as the label counts it, whole seconds.
    const QString label = player.timeText();
    const QTime total = QTime::fromString(label.section(QLatin1Char('/'), 1), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(total.isValid()) << label.toStdString();
    const int totalS = QTime(0, 0).secsTo(total);
    const int lastMs = m_expected.back();
    ASSERT_GE(totalS * 1000, lastMs - 1000);
    ASSERT_LE(totalS * 1000, lastMs + 1000);

    // The paused seek shows the picture at the clicked time, decoded from
    // the key frame before it: the window asks for a whole second of the
    // range, which begins at the first picture's whole second, so the
    // picture shown is one of the clicked second (or the last one before it,
    // in a still stretch). A click is judged only where no such picture lies
    // at the held picture or within a second after it (the faulty player
    // moved a few frames on from the held picture), wherever the pause
    // landed: at three quarters of the slider, else at another place.
    QSlider *slider = player.slider();
    const int x = judgedClick(slider, totalS, held, r.longestGapMs);
    ASSERT_GE(x, 0) << "no place to click that tells the held picture at " << held << " ms from a new one";
    const std::vector<int> wanted = picturesOfClick(slider, totalS, x);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
    int shown = -1;
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            shown = m_recorder.lastClock();
            return std::find(wanted.begin(), wanted.end(), shown) != wanted.end();
        },
        kvtest::deadlineMs(3000)))
        << "shows " << shown << " ms, held " << held << " ms, wanted one of " << ::testing::PrintToString(wanted);
    EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Paused));
    // Still paused: the picture stays.
    const int after = stillClock(400);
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
    // And the slider stands where the picture is in the file.
    EXPECT_NEAR(slider->value(), shown / totalS, 200) << "per mille of the slider for " << shown << " ms";

    m_recorder.clear();
    player.play();
    ASSERT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Playing));
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            const std::vector<Shown> s = m_recorder.shown();
            return s.size() >= 3;
        },
        kWaitMs));
    player.stop();
    // From the shown picture on, in order: not from where the pause was, nor
    // from an older picture the decoder still held.
    const std::vector<Shown> s = m_recorder.shown();
    ASSERT_GE(s.size(), 3u);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_GE(s[i].clockMs, shown) << i;
        if (i > 0) {
            EXPECT_GT(s[i].clockMs, s[i - 1].clockMs) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, SeekWhilePaused,
                         ::testing::Values(kFps10Mp4, kVariableMp4, kFps10Rf, kFps10Avi, kBframesMp4, kBframesFragMp4,
                                           kBframesAvi, kSparseKeysMp4, kOffsetMp4, kRemuxedTsMp4),
                         caseName);

class SeekPastLastKeyFrame : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// A click past the last key frame, while paused, shows the picture at the
// clicked time (decoded from that key frame, the time lying in its group of
// pictures) and play goes on from it; a click at the very end of the slider
// shows the picture there. A reader that found no key frame at or after the
// time and stayed where it was let the play go on from the frames read ahead
// of the picture shown, seconds after it, or from the file's start.
TEST_P(SeekPastLastKeyFrame, shows_the_picture_there_and_play_goes_on_from_it)
{
    const Recording &r = GetParam();
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(recording(r), player));
    ASSERT_GE(m_keys.size(), 2u);
    const int lastKey = m_keys.back();
    // The clicks fall two seconds past the last key frame and at the end.
    const int pastKeyMs = (lastKey / 1000 + 2) * 1000;
    ASSERT_LT(pastKeyMs, m_expected.back()) << "the file's last group of pictures is too short to click into";
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_recorder.lastClock() >= 500; }, kWaitMs)) << m_recorder.lastClock();
    player.play();
    ASSERT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Paused));
    const int held = stillClock(300);
    ASSERT_GE(held, 500);
    ASSERT_LT(held, lastKey - 1000);

    QSlider *slider = player.slider();
    const QTime total =
        QTime::fromString(player.timeText().section(QLatin1Char('/'), 1), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(total.isValid()) << player.timeText().toStdString();
    const int totalS = QTime(0, 0).secsTo(total);
    // The slider's place of that time, as the window takes a click (per
    // mille of the file's whole seconds), then its last pixel.
    int pastKey = 0;
    while (pastKey < slider->width() && int(totalS * (pastKey * 1000 / slider->width()) / 1000) * 1000 < pastKeyMs)
        ++pastKey;
    ASSERT_LT(pastKey, slider->width() - 1);
    int shown = -1;
    for (const int x : {slider->width() - 1, pastKey}) {
        SCOPED_TRACE(x);
        const std::vector<int> wanted = picturesOfClick(slider, totalS, x);
        ASSERT_FALSE(wanted.empty());
        ASSERT_GT(*std::min_element(wanted.begin(), wanted.end()), lastKey);
        m_recorder.clear();
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                shown = m_recorder.lastClock();
                return std::find(wanted.begin(), wanted.end(), shown) != wanted.end();
            },
            kvtest::deadlineMs(3000)))
            << "shows " << shown << " ms, held " << held << " ms, wanted one of " << ::testing::PrintToString(wanted);
        EXPECT_EQ(stillClock(400), shown) << "paused on another picture";
        EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Paused));
    }

    m_recorder.clear();
    player.play();
    ASSERT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Playing));
    EXPECT_TRUE(kvtest::waitUntil([&] { return m_recorder.shown().size() >= 5; }, kWaitMs));
    player.stop();
    const std::vector<Shown> s = m_recorder.shown();
    ASSERT_GE(s.size(), 5u);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_GE(s[i].clockMs, shown) << i;
        EXPECT_LE(s[i].clockMs, shown + 2000) << i;
        if (i > 0) {
            EXPECT_GT(s[i].clockMs, s[i - 1].clockMs) << i;
        }
    }
}

// 25 pictures a second for 30 s, a key frame every 10 s or sooner (x264's
// scene cuts). The client's private recordings end at their last key frame:
// nothing lies past it to click.
INSTANTIATE_TEST_SUITE_P(
    Recordings, SeekPastLastKeyFrame,
    ::testing::Values(Recording{"last_key_fragmented_mp4", "mp4", "25", 750, 250, nullptr, 40, 0, Made::FfmpegFragMp4},
                      Recording{"last_key_mp4", "mp4", "25", 750, 250, nullptr, 40, 0, Made::FfmpegMp4},
                      Recording{"last_key_avi", "avi", "25", 750, 250, nullptr, 40, 0, Made::FfmpegAvi},
                      Recording{"last_key_client_mp4", "mp4", "25", 750, 250, nullptr, 40, 0},
                      Recording{"last_key_client_avi", "avi", "25", 750, 250, nullptr, 40, 0}),
    caseName);

// 4 KiB of random bytes written over the file at `percent` of its length.
void damage(const QString &path, int percent)
{
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray noise(4096, '\0');
    QRandomGenerator random(190);
    for (char &c : noise)
        c = char(random.bounded(256));
    ASSERT_TRUE(f.seek(f.size() * percent / 100));
    ASSERT_EQ(f.write(noise), noise.size());
}

class DamagedRecording : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// A recording of the client's with 4 KiB of random bytes in its middle, as
// a bad sector leaves it, plays around the damage: the pictures before and
// after it are shown in order, up to the end. With frames of a camera's size
// the bytes fall into one frame; with small frames into several, their
// heads and the file's own records among them.
TEST_P(DamagedRecording, plays_the_pictures_around_the_damage_to_the_end)
{
    const Recording &r = GetParam();
    const QString path = recording(r);
    ASSERT_NO_FATAL_FAILURE(damage(path, GetParam().damageAtPercent));
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(path, player));
    // Played to its end: the window closes the file when the player tells it.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !player.isOpen(); }, kWaitMs + m_expected.back()))
        << "shown up to " << m_recorder.lastClock() << " ms";
    const std::vector<Shown> shown = m_recorder.shown();
    ASSERT_FALSE(shown.empty()) << "nothing shown";
    std::vector<int> clocks;
    for (const Shown &s : shown)
        clocks.push_back(s.clockMs);
    EXPECT_TRUE(std::is_sorted(clocks.begin(), clocks.end()));
    // The last pictures of the file are shown, and all but those the damage
    // took (with small frames 4 KiB hold many) and the rest of their group
    // of pictures (the decoder starts again at the next key frame).
    EXPECT_GE(clocks.back(), m_expected[m_expected.size() - 2]);
    const size_t lost = r.grain ? size_t(2 * r.gop) : m_expected.size() / 2;
    EXPECT_GE(clocks.size() + lost, m_expected.size()) << clocks.size() << " pictures shown: " << ::testing::PrintToString(clocks);
}

INSTANTIATE_TEST_SUITE_P(Recordings, DamagedRecording,
                         ::testing::Values(Recording{"damaged_mp4", "mp4", "10", 60, 5, nullptr, 100, 6000, Made::Client, true},
                                           Recording{"damaged_rf", "rf", "10", 60, 5, nullptr, 100, 6000, Made::Client,
                                                     true},
                                           Recording{"damaged_avi", "avi", "10", 60, 5, nullptr, 100, 6000,
                                                     Made::Client, true},
                                           Recording{"small_frames_damaged_avi", "avi", "10", 60, 5, nullptr, 100,
                                                     6000},
                                           // Among the frames, and on the frames and their index.
                                           Recording{"small_frames_damaged_rf", "rf", "10", 60, 5, nullptr, 100, 6000,
                                                     Made::Client, false, 25},
                                           Recording{"small_frames_damaged_key_frames_rf", "rf", "10", 60, 5, nullptr, 100,
                                                     6000},
                                           // Among the frames of the client's MP4, before its index: 4 KiB
                                           // hold some 30 of its frames.
                                           Recording{"small_frames_damaged_mp4", "mp4", "10", 90, 5, nullptr, 100, 9000,
                                                     Made::Client, false, 25},
                                           // Other writers' files with B-frames, damaged early and in the middle.
                                           Recording{"ffmpeg_damaged_at_20_mp4", "mp4", "10", 60, 10, nullptr, 100, 6000,
                                                     Made::FfmpegMp4, true, 20},
                                           Recording{"ffmpeg_damaged_at_50_mp4", "mp4", "10", 60, 10, nullptr, 100, 6000,
                                                     Made::FfmpegMp4, true, 50},
                                           Recording{"ffmpeg_damaged_at_20_fragmented_mp4", "mp4", "10", 60, 10, nullptr,
                                                     100, 6000, Made::FfmpegFragMp4, true, 20},
                                           Recording{"ffmpeg_damaged_at_50_fragmented_mp4", "mp4", "10", 60, 10, nullptr,
                                                     100, 6000, Made::FfmpegFragMp4, true, 50},
                                           Recording{"ffmpeg_damaged_at_20_avi", "avi", "10", 60, 10, nullptr, 100, 6000,
                                                     Made::FfmpegAvi, true, 20},
                                           Recording{"ffmpeg_damaged_at_50_avi", "avi", "10", 60, 10, nullptr, 100, 6000,
                                                     Made::FfmpegAvi, true, 50},
                                           // With small frames the bytes fall on the files' own records:
                                           // fragments' heads and tables, an AVI's chunk heads.
                                           Recording{"small_frames_ffmpeg_damaged_at_30_fragmented_mp4", "mp4", "30", 90,
                                                     10, nullptr, 34, 3000, Made::FfmpegFragMp4, false, 30},
                                           Recording{"small_frames_ffmpeg_damaged_at_30_avi", "avi", "30", 90, 10, nullptr,
                                                     34, 3000, Made::FfmpegAvi, false, 30}),
                         caseName);

// The client's private recording damaged at its end, as a copy onto a disk
// that was pulled or a bad sector in its last bytes leaves it.
struct TailCase {
    const char *name;
    int cutPercent;   // cut to this share of its bytes; 0: its index overwritten with random bytes
};

void PrintTo(const TailCase &c, std::ostream *os) { *os << c.name; }

class PrivateRecordingDamagedAtItsEnd : public LocalPlayerPace, public ::testing::WithParamInterface<TailCase> {};

// The recording plays every picture it still holds whole, in order, and ends
// after the last one. Its index not read, it was refused whole ("The video
// file cannot be played") although its frames were intact.
TEST_P(PrivateRecordingDamagedAtItsEnd, plays_every_picture_it_still_holds)
{
    const Recording r{"tail_rf", "rf", "10", 80, 10, nullptr, 100, 0, Made::Client, true};
    const QString path = recording(r);
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.mid(12, 4), QByteArray("Full"));
    quint64 indexAt = 0;
    std::memcpy(&indexAt, bytes.constData() + 16, 8);
    ASSERT_GT(indexAt, 56u);
    ASSERT_LT(indexAt, quint64(bytes.size()));
    if (GetParam().cutPercent) {
        bytes.resize(int(qint64(bytes.size()) * GetParam().cutPercent / 100));
    } else {
        QRandomGenerator random(11);
        for (int i = int(indexAt); i < bytes.size(); ++i)
            bytes[i] = char(random.bounded(256));
    }
    ASSERT_TRUE(f.resize(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    // The pictures whose frames are still whole, by the frames' own heads.
    size_t whole = 0;
    const quint64 end = std::min<quint64>(quint64(bytes.size()), indexAt);
    for (quint64 at = 56; at + 40 <= end;) {
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + at + 12, 4);
        if (bytes.mid(int(at), 4) != QByteArray("KvFm") || at + 40 + size > end)
            break;
        if (bytes[int(at + 4)] == 'I' || bytes[int(at + 4)] == 'P')
            ++whole;
        at += (40 + quint64(size) + 7) & ~quint64(7);
    }
    ASSERT_GE(whole, 2u);
    const std::vector<int> clocks = playedToItsEndUntold(path);
    EXPECT_EQ(clocks, std::vector<int>(m_expected.begin(), m_expected.begin() + long(whole)))
        << "the pictures shown, in the order shown";
}

INSTANTIATE_TEST_SUITE_P(Damage, PrivateRecordingDamagedAtItsEnd,
                         ::testing::Values(TailCase{"cut_at_10_percent", 10}, TailCase{"cut_at_50_percent", 50},
                                           TailCase{"cut_at_99_percent", 99}, TailCase{"index_overwritten", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The bytes of the file's first key frame overwritten with random ones, as
// ffprobe places its packet.
void damageFirstKeyFrame(const QString &path)
{
    ASSERT_FALSE(path.isEmpty());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-show_entries"), QStringLiteral("packet=pos,size,flags"), QStringLiteral("-of"),
                 QStringLiteral("compact=p=0"), path});
    ASSERT_TRUE(probe.waitForFinished(kvtest::programWaitMs(60000)));
    qint64 pos = -1;
    qint64 size = 0;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        // size=2345|pos=5754|flags=K__
        qint64 p = -1;
        qint64 n = 0;
        bool key = false;
        for (const QByteArray &field : line.split('|')) {
            if (field.startsWith("pos="))
                p = field.mid(4).trimmed().toLongLong();
            else if (field.startsWith("size="))
                n = field.mid(5).trimmed().toLongLong();
            else if (field.startsWith("flags="))
                key = field.mid(6).startsWith('K');
        }
        if (key && p > 0 && n > 0) {
            pos = p;
            size = n;
            break;
        }
    }
    ASSERT_GT(pos, 0) << "no key frame";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray noise(int(size), '\0');
    QRandomGenerator random(193);
    for (char &c : noise)
        c = char(random.bounded(256));
    ASSERT_TRUE(f.seek(pos));
    ASSERT_EQ(f.write(noise), noise.size());
}

class FirstKeyFrameDamaged : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// Another writer's file whose first key frame is damaged plays from its next
// key frame to the end, every picture from there on shown once, in order.
// The AVI was refused ("The AVI file cannot be played"): the stream's
// parameters were taken from its first key frame only.
TEST_P(FirstKeyFrameDamaged, plays_from_the_next_key_frame_to_the_end)
{
    const Recording &r = GetParam();
    const QString path = recording(r);
    ASSERT_NO_FATAL_FAILURE(damageFirstKeyFrame(path));
    ASSERT_GE(m_keys.size(), 3u);
    const std::vector<int> clocks = playedToItsEndUntold(path);
    EXPECT_TRUE(std::is_sorted(clocks.begin(), clocks.end())) << ::testing::PrintToString(clocks);
    std::vector<int> fromNextKey;
    for (int c : clocks)
        if (c >= m_keys[1])
            fromNextKey.push_back(c);
    std::vector<int> wanted;
    for (int t : m_expected)
        if (t >= m_keys[1])
            wanted.push_back(t);
    EXPECT_EQ(fromNextKey, wanted) << "the pictures shown from the next key frame on";
}

// 10 pictures a second, 6 s, a key frame every second, B-frames.
INSTANTIATE_TEST_SUITE_P(Recordings, FirstKeyFrameDamaged,
                         ::testing::Values(Recording{"first_key_damaged_avi", "avi", "10", 60, 10, nullptr, 100, 0,
                                                     Made::FfmpegAvi, false, 0, true},
                                           Recording{"first_key_damaged_mp4", "mp4", "10", 60, 10, nullptr, 100, 0,
                                                     Made::FfmpegMp4, false, 0, true},
                                           Recording{"first_key_damaged_fragmented_mp4", "mp4", "10", 60, 10, nullptr,
                                                     100, 0, Made::FfmpegFragMp4, false, 0, true}),
                         caseName);

class DamagedRecords : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// In a small MP4 the same bytes fall on its index: nothing can be played,
// and the window says so.
TEST_P(DamagedRecords, a_file_whose_records_are_damaged_is_told_it_cannot_be_played)
{
    const QString path = recording(GetParam());
    ASSERT_NO_FATAL_FAILURE(damage(path, GetParam().damageAtPercent));
    TestMessages messages;
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.setGeometry(0, 0, 1200, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
    player.setFileName(path, true);
    EXPECT_FALSE(player.isOpen());
    ASSERT_NE(messages.popup(), nullptr) << "nothing told; 654 is " << LoadStringFromID(654).toStdString();
    EXPECT_EQ(messages.popup()->textLabel()->text(), LoadStringFromID(654));
    EXPECT_EQ(m_recorder.lastClock(), -1) << "a picture was shown";
}

// Every picture's bytes of an MP4 overwritten with 0xff, its boxes left
// whole: the file opens and no sample holds a picture.
void damageEverySample(const QString &path)
{
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    int boxes = 0;
    for (qint64 at = 0; at + 8 <= f.size();) {
        ASSERT_TRUE(f.seek(at));
        const QByteArray head = f.read(16);
        qint64 size = qint64(quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16 | quint32(uchar(head[2])) << 8
                             | quint32(uchar(head[3])));
        qint64 body = 8;
        if (size == 1) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | uchar(head[i]);
            body = 16;
        } else if (size == 0) {
            size = f.size() - at;
        }
        ASSERT_GE(size, body);
        if (head.mid(4, 4) == "mdat") {
            ASSERT_TRUE(f.seek(at + body));
            ASSERT_EQ(f.write(QByteArray(int(size - body), char(0xff))), size - body);
            ++boxes;
        }
        at += size;
    }
    ASSERT_GT(boxes, 0) << "no media data box";
}

class UnplayableRecording : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// A file whose every picture is damaged yields no picture: the window says
// it cannot be played, not only closes it. An MP4's reader finds that out
// at the open and refuses the file there; a file that opens ends without a
// picture.
TEST_P(UnplayableRecording, a_file_that_ends_without_a_picture_is_told_it_cannot_be_played)
{
    const QString path = recording(GetParam());
    ASSERT_NO_FATAL_FAILURE(damageEverySample(path));
    TestMessages messages;
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.setGeometry(0, 0, 1200, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
    player.setFileName(path, true);
    EXPECT_TRUE(kvtest::waitUntil([&] { return !player.isOpen() && messages.popup(); }, kWaitMs))
        << "the file never ended, or nothing was told";
    ASSERT_NE(messages.popup(), nullptr) << "nothing told; 654 is " << LoadStringFromID(654).toStdString();
    EXPECT_EQ(messages.popup()->textLabel()->text(), LoadStringFromID(654));
    EXPECT_EQ(m_recorder.lastClock(), -1) << "a picture was shown";
}

INSTANTIATE_TEST_SUITE_P(Recordings, UnplayableRecording,
                         ::testing::Values(Recording{"every_picture_damaged_mp4", "mp4", "10", 20, 10, nullptr, 100, 2000,
                                                     Made::FfmpegMp4},
                                           Recording{"every_picture_damaged_fragmented_mp4", "mp4", "10", 20, 10, nullptr,
                                                     100, 2000, Made::FfmpegFragMp4}),
                         caseName);

class EndingSlowly : public LocalPlayerPace, public ::testing::WithParamInterface<Recording> {};

// A recording that ends in a still stretch or at a slow rate plays to its
// last picture: the window closes the file when the player tells its end,
// and the player tells it once that picture has been shown. Told when the
// end was read, the window closed with the last pictures still waiting for
// their time, the last seconds of the recording never shown.
TEST_P(EndingSlowly, the_last_picture_is_shown_before_the_window_closes)
{
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(recording(GetParam()), player));
    EXPECT_TRUE(kvtest::waitUntil([&] { return !player.isOpen(); }, kWaitMs + m_expected.back()))
        << "the file never ended; shown up to " << m_recorder.lastClock() << " ms";
    std::vector<int> clocks;
    for (const Shown &s : m_recorder.shown())
        clocks.push_back(s.clockMs);
    EXPECT_EQ(clocks, m_expected) << "the pictures shown, in the order shown";
}

// A second at 30 frames a second, then one picture three seconds later.
const char kStillEnd[] = "(N/30+gte(N,30)*3)";

INSTANTIATE_TEST_SUITE_P(Recordings, EndingSlowly,
                         ::testing::Values(Recording{"ends_still_mp4", "mp4", "30", 31, 30, kStillEnd, 3034, 4000},
                                           Recording{"ends_still_rf", "rf", "30", 31, 30, kStillEnd, 3034, 4000},
                                           Recording{"ends_still_bframes_mp4", "mp4", "30", 31, 30, kStillEnd, 3034,
                                                     4000, Made::FfmpegMp4},
                                           Recording{"ends_at_0_5_fps_avi", "avi", "1/2", 4, 1, nullptr, 2000, 6000}),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Recordings, DamagedRecords,
                         ::testing::Values(Recording{"small_frames_damaged_records_mp4", "mp4", "10", 60, 5, nullptr, 100,
                                                     6000}),
                         caseName);

} // namespace
