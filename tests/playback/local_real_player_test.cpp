// The local player and a local playback window on the real player behind
// the device wrapper, in real windows of the suite's X display: a
// password-protected record file plays in the player (a wrong password is
// refused), a window plays its files until the player reports their end,
// and a window's clip on a disk that fills ends with the disk-full notice.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "KvAppSettingItem.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvSmallDisk.h"
#include "KvStillValue.h"
#include "KvTestSupport.h"
#include "KvPlayer.h"
#include "KvThemeResources.h"
#include "KvVideoSink.h"
#include "KvWideLetters.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PlayTestUtil.h"
#include "PreviewTestEnv.h"
#include "Widget_LocalPlayback_Controlbar.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Video.h"
#include "Widget_Menu_OpenVideo.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "KvRecordWriteFailure.h"
#include "ManualClipRows.h"
#include "kvinputpsdwidget.h"
#include "record/KvPrivateRecordFile.h"
#include "repairRecFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "render/GlRendererFactory.h"

#include "LocalPlayerScreen.h"

namespace {

// Generous (scaled on slow builds): the suite runs on loaded machines.
constexpr int kWaitMs = 60000;

// The fixture's H.264 frames in a private-format file protected with a
// password (none: a plain file); the first frame at `startUs`. A count other than the fixture's
// own repeats its frames (each repetition opens with its key frame), numbered
// and timed on, 25 a second.
bool writeProtected(const QString &path, const char *password, uint64_t startUs, size_t count = 0)
{
    const auto fixture = rectest::videoFrames(playtest::videoFixture("h264"), 2, startUs, rectest::kStep);
    if (fixture.empty())
        return false;
    CKvPrivateRecordFile rf;
    if (rf.Open(path.toStdString().c_str(), false, password) != 0)
        return false;
    const size_t n = count ? count : fixture.size();
    for (size_t i = 0; i < n; ++i) {
        rectest::Frame f = fixture[i % fixture.size()];
        f.head().FrameNo = uint32_t(i + 1);
        f.head().time_stamp = f.head().time_stamp2 = startUs + rectest::kStep * i;
        rectest::normaliseStartCodes(f);
        int size = int(f.bytes.size());
        if (rf.WriteFrame(f.bytes.data(), size) < 0)
            return false;
    }
    return rf.Close() == 0;
}

// The distinct times of the pictures drawn into a window, in drawing order (a
// stalled stream redraws its last picture).
std::vector<uint64_t> drawnTimes(const kv::NullVideoRendererFactory &renderers, void *window)
{
    std::vector<uint64_t> times;
    for (const kv::RecordedPicture &p : renderers.pictures())
        if (p.window == window && (times.empty() || times.back() != p.time_us))
            times.push_back(p.time_us);
    return times;
}

// The first local playback window with its time line, shown on the display.
struct WindowOnScreen {
    Widget_LocalPlayback_TimeCtrl timeLine{nullptr, 4};
    KvLocalIndexObject index;
    Widget_LocalPlayback_Video window{nullptr, &index};
    WindowOnScreen()
    {
        window.setWndIndex(0);
        window.setTimeControl(&timeLine);
        window.resize(480, 320);
        window.show();
    }
};

// The record folder of both login kinds while it lives.
struct RecordFolder {
    explicit RecordFolder(const QString &folder)
    {
        for (const char *key : {"file/video", "file-device/video"})
            KvAppSettingItemBase::settings()->setValue(QLatin1String(key), folder);
    }
    ~RecordFolder()
    {
        for (const char *key : {"file/video", "file-device/video"})
            KvAppSettingItemBase::settings()->remove(QLatin1String(key));
    }
};

class LocalRealPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        // As the client's start-up does: without it the player decodes nothing.
        KvPlayInitPlayLib(4, 0, nullptr);
        renderers.setKeepPixels(false);
        kv::setVideoRendererFactory(&renderers);
        ASSERT_TRUE(dir.isValid());
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kv::setVideoRendererFactory(nullptr);
    }
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    // Password dialogs are answered with *answer (read when asked), counted in *asked.
    static void answerPasswords(const QString *answer, int *asked = nullptr)
    {
        kvwidgets::setDialogRunner([answer, asked](Dialog_Base *d) {
            if (asked)
                ++*asked;
            auto *input = qobject_cast<kvinputpsdwidget *>(d->contentWidget());
            if (!input)
                return int(ResultCancelled);
            input->m_strPassword = *answer;
            return int(ResultAccepted);
        });
    }

    // The window plays a forty-second file of the channel from `start`.
    void playFortySeconds(Widget_LocalPlayback_Video &window, kvChannelData *channel, const QDateTime &start)
    {
        const QString path = dir.filePath(QStringLiteral("long.rf"));
        ASSERT_TRUE(writeProtected(path, nullptr, uint64_t(start.toMSecsSinceEpoch()) * 1000u, 1000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
        window.setCurChannel(channel);
        auto *f = new KvLocalRecordFileInfo;
        f->path = path;
        f->start = start.toLocalTime();
        f->end = f->start.addSecs(40);
        f->hasTimes = true;
        *window.recordFileList() << f;
        window.repairToUISlot();
        window.play(false);
        ASSERT_TRUE(window.m_bPlaying);
    }

    QTemporaryDir dir;
    kv::NullVideoRendererFactory renderers;
};

TEST_F(LocalRealPlayer, a_password_protected_file_plays_in_the_player)
{
    const QString path = dir.filePath(QStringLiteral("protected.rf"));
    ASSERT_TRUE(writeProtected(path, "secret-42", rectest::kStart));
    QString answer = QStringLiteral("wrong-pass");
    int asked = 0;
    answerPasswords(&answer, &asked);
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.resize(1300, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
    player.setFileName(path, true);
    ASSERT_EQ(asked, 1);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(shown(), LoadStringFromID(2397));

    answer = QStringLiteral("secret-42");
    player.play(player.listWidget()->item(0));
    ASSERT_EQ(asked, 2);
    ASSERT_TRUE(player.isOpen());
    // The player plays the file to its end and says so; the file passed its
    // checks on the way.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !player.isOpen(); }, kWaitMs));
    EXPECT_NE(shown(), LoadStringFromID(2396));
    EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Stopped));
    // Its pictures were decoded and drawn in the file's order, from its first
    // on, none left out (the end may come before the last few are drawn).
    const auto times = drawnTimes(renderers, reinterpret_cast<void *>(player.videoArea()->winId()));
    ASSERT_FALSE(times.empty());
    EXPECT_LE(times.size(), 20u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], rectest::kStart + rectest::kStep * i) << "picture " << i;
}

// Another writer's MP4 of 2 s whose track header gives its length as one
// tick (its pictures all there, ffmpeg decodes each): the player opens it
// but has no time range for it. Written by ffmpeg, the header changed here.
bool writeOneTickLongMp4(const QString &path)
{
    int status = -1;
    rectest::run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -frames:v 20 -c:v libx264 -bf 0 -g 10 "
                 "-pix_fmt yuv420p '" + path.toStdString() + "' 2>&1",
                 &status);
    QFile file(path);
    if (status != 0 || !file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The media header: size, "mdhd", version 0 and flags, two dates, the
    // time scale, then the length.
    const int box = bytes.indexOf("mdhd") - 4;
    constexpr int kLengthAt = 24;
    if (box < 0 || bytes.at(box + 8) != 0 || bytes.size() < box + kLengthAt + 4)
        return false;
    const char oneTick[4] = {0, 0, 0, 1};
    bytes.replace(box + kLengthAt, 4, oneTick, 4);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// A file the player opens without a time range is told as one that cannot
// be played (the range was written 0 to 0 and the file "played" with
// nothing to move in); the file time call says so with -2 and leaves its
// buffer alone.
TEST_F(LocalRealPlayer, a_file_without_a_time_range_is_told_as_one_that_cannot_be_played)
{
    const QString path = dir.filePath(QStringLiteral("one_tick_long.mp4"));
    ASSERT_TRUE(writeOneTickLongMp4(path));
    char reply[512];
    std::memset(reply, 'x', sizeof reply);
    EXPECT_EQ(devBase::getLocalPlayTime(0, path, reply, int(sizeof reply), QString()), -2);
    EXPECT_EQ(reply[0], 'x');
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.resize(1300, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
    player.setFileName(path, true);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(shown(), LoadStringFromID(654));
    if (Msg()->popup())
        kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("open_video_no_time_range.png"));
}

// A file whose path holds more bytes than the player's entry takes (1023)
// is not opened and the operator is told so, where its path was cut and the
// player looked for another file (the notice said the file could not be
// opened); at 1023 bytes of 名 or 😀 it plays. A password longer than the
// entry's 63 bytes is told as too long, not tried cut.
TEST_F(LocalRealPlayer, a_path_or_password_longer_than_the_player_takes_is_told)
{
    constexpr int kPath = 1023;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (int bytes : {kPath, kPath + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + "-byte path of " + std::to_string(letter.size()) + "-byte letters");
            QString path = dir.path() + QStringLiteral("/") + QString::number(letter.size()) + QStringLiteral("_") +
                           QString::number(bytes);
            QDir().mkpath(path);
            while (bytes - path.toUtf8().size() > 250) {
                path += QStringLiteral("/") + kvtest::lettersText(240, letter);
                QDir().mkpath(path);
            }
            path += QStringLiteral("/") + kvtest::lettersText(bytes - path.toUtf8().size() - 4, letter) +
                    QStringLiteral(".rf");
            ASSERT_EQ(path.toUtf8().size(), bytes);
            ASSERT_TRUE(writeProtected(path, nullptr, rectest::kStart));
            if (Msg()->popup())
                Msg()->popup()->textLabel()->clear();
            Widget_Menu_OpenVideo player(nullptr, nullptr);
            player.resize(1300, 700);
            player.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
            player.setFileName(path, true);
            if (bytes > kPath) {
                EXPECT_FALSE(player.isOpen());
                EXPECT_EQ(shown(), LoadStringFromID(4557).arg(kPath));
                if (letter.size() == 3 && Msg()->popup())
                    Msg()->popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/open_video_path_too_long.png"));
            } else {
                EXPECT_TRUE(player.isOpen());
            }
        }
    }
    const QString path = dir.filePath(QStringLiteral("long_password.rf"));
    const std::string password = kvtest::lettersOf(64, "\xe5\x90\x8d");
    ASSERT_TRUE(writeProtected(path, password.c_str(), rectest::kStart));
    const QString answer = QString::fromStdString(password);
    answerPasswords(&answer);
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.resize(1300, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
    player.setFileName(path, true);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(shown(), LoadStringFromID(4483).arg(63));
}

// The end of a file is the player's only sign to close it, however soon or
// late it comes: a single picture is read to its end while the start call
// still runs; a file longer than the player's frame queue is read in turns
// (the reader stops when the queue pushes back and starts again once it
// drains), here at the fastest speed so that it takes several turns in a few
// seconds. The end is told once the last picture has been shown: told when
// the last frame was decoded, the window closed with the pictures still
// queued undrawn, all but the first of a short file.
TEST_F(LocalRealPlayer, a_protected_file_of_any_length_plays_to_its_end)
{
    struct Clip {
        const char *name;
        size_t frames;
        int faster; // presses of the fast button once the file plays
    };
    const Clip clips[] = {
        {"one picture", 1, 0},
        {"a few pictures", 5, 0},
        {"more pictures than the frame queue holds", 1000, 4},
    };
    for (const Clip &clip : clips) {
        SCOPED_TRACE(clip.name);
        const QString path = dir.filePath(QStringLiteral("clip%1.rf").arg(clip.frames));
        ASSERT_TRUE(writeProtected(path, "secret-42", rectest::kStart, clip.frames));
        const QString password = QStringLiteral("secret-42");
        answerPasswords(&password);
        Widget_Menu_OpenVideo player(nullptr, nullptr);
        player.resize(1300, 700);
        player.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
        player.setFileName(path, true);
        ASSERT_TRUE(player.isOpen());
        for (int i = 0; i < clip.faster; ++i)
            player.fast();
        if (clip.faster) {
            EXPECT_EQ(player.speedText(), QStringLiteral("x16"));
        }
        EXPECT_TRUE(kvtest::waitUntil([&] { return !player.isOpen(); }, kWaitMs));
        EXPECT_NE(shown(), LoadStringFromID(2396));
        EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Stopped));
        // Pictures from the file's first on, in its order; at the fastest
        // speed late ones are skipped, never drawn out of order.
        const auto times = drawnTimes(renderers, reinterpret_cast<void *>(player.videoArea()->winId()));
        ASSERT_FALSE(times.empty()) << "closed before its first picture was drawn";
        EXPECT_EQ(times.front(), rectest::kStart);
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        const uint64_t lastUs = rectest::kStart + rectest::kStep * (clip.frames - 1);
        // At its own pace the file's last picture is drawn too.
        if (clip.faster == 0) {
            EXPECT_EQ(times.back(), lastUs);
        } else {
            EXPECT_LE(times.back(), lastUs);
        }
        renderers.clear();
    }
}

TEST_F(LocalRealPlayer, a_window_plays_its_files_until_the_player_reports_their_end)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
    const uint64_t startUs = uint64_t(start.toMSecsSinceEpoch()) * 1000u;
    const QString path = dir.filePath(QStringLiteral("clip.rf"));
    ASSERT_TRUE(playtest::writeH264Record(path.toStdString(), startUs));
    WindowOnScreen screen;
    Widget_LocalPlayback_Video &window = screen.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
    auto *f = new KvLocalRecordFileInfo;
    f->path = path;
    f->start = start.toLocalTime();
    f->end = f->start.addSecs(10);
    f->hasTimes = true;
    *window.recordFileList() << f;
    window.repairToUISlot();
    ASSERT_EQ(window.getRecFileCount(), 1);
    QSignalSpy ended(&window, &Widget_LocalPlayback_Video::curWndPlayFileEnd);
    window.play(false);
    ASSERT_TRUE(window.m_bPlaying);
    EXPECT_TRUE(ended.wait(kvtest::deadlineMs(kWaitMs)));
    // The player's end of the files, not a failure.
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
    EXPECT_FALSE(window.m_bPlaying);
    EXPECT_EQ(window.titleTime(), QStringLiteral("0000-00-00 00:00:00"));
}

// A click on the time line of a window that plays a list of files moves the
// play into the file the time lies in. A file the player cannot move in
// (here one without a key frame) refuses the click: the window plays on
// from the picture it showed and does not keep the click as its last move.
// Moved there all the same, the window stopped on the picture it had in a
// file with nothing to show, the click taken as made.
TEST_F(LocalRealPlayer, a_click_into_a_file_the_player_cannot_move_in_leaves_the_window_playing_where_it_was)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
    const QString path = dir.filePath(QStringLiteral("forty_seconds.rf"));
    ASSERT_TRUE(writeProtected(path, nullptr, uint64_t(start.toMSecsSinceEpoch()) * 1000u, 1000));
    const QString noKey = dir.filePath(QStringLiteral("no_key_frame.mp4"));
    ASSERT_TRUE(playtest::writeFragmentedWithoutKeyFrames(noKey.toStdString()));
    kvChannelData channel;
    channel.setID(104);
    WindowOnScreen screen;
    Widget_LocalPlayback_Video &window = screen.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
    window.setCurChannel(&channel);
    const struct {
        QString path;
        int fromSecond;
        int seconds;
    } files[] = {{path, 0, 40}, {noKey, 60, 10}};
    for (const auto &file : files) {
        auto *f = new KvLocalRecordFileInfo;
        f->path = file.path;
        f->start = start.addSecs(file.fromSecond).toLocalTime();
        f->end = f->start.addSecs(file.seconds);
        f->hasTimes = true;
        *window.recordFileList() << f;
    }
    window.repairToUISlot();
    ASSERT_EQ(window.getRecFileCount(), 2);
    window.play(false);
    ASSERT_TRUE(window.m_bPlaying);
    const auto drawn = [&] { return drawnTimes(renderers, reinterpret_cast<void *>(window.videoSurface()->winId())); };
    ASSERT_TRUE(kvtest::waitUntil([&] { return drawn().size() >= 5 && !window.m_strCurTime.isEmpty(); }, kWaitMs));

    const size_t before = drawn().size();
    const uint64_t shownUs = drawn().back();
    window.changeVideoPlayTime(QTime(8, 1, 5));
    EXPECT_TRUE(window.m_strLastSeek.isEmpty()) << window.m_strLastSeek.toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return drawn().size() >= before + 10; }, kWaitMs))
        << "the window stopped at " << drawn().size() << " pictures";
    std::vector<uint64_t> times = drawn();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_GT(times[before], shownUs);
    EXPECT_LT(times[before], shownUs + 2000000);
    EXPECT_TRUE(window.m_bPlaying);

    // A click in the file it plays moves it there.
    const uint64_t twentyUs = uint64_t(start.addSecs(20).toMSecsSinceEpoch()) * 1000u;
    window.changeVideoPlayTime(QTime(8, 0, 20));
    EXPECT_TRUE(window.m_strLastSeek.endsWith(QLatin1String("08:00:20"))) << window.m_strLastSeek.toStdString();
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            const uint64_t t = drawn().back();
            return t + 400000 >= twentyUs && t < twentyUs + 5000000;
        },
        kWaitMs))
        << drawn().back();
    window.stop();
}

// A pause late in a second of the file (the picture's own time past the
// half second) holds that second's picture, and the window's title names
// that second too, not the next one the player's rounded time text names.
// Judged on the picture the pause holds, wherever it landed: a pause that a
// busy machine lands past the second (or early in one, where rounding and
// the picture's second agree) still has a title that agrees with its
// picture, and play goes on to pause again, until a pause holds a picture
// late in its second.
TEST_F(LocalRealPlayer, a_pause_late_in_a_second_titles_the_second_of_its_picture)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
    kvChannelData channel;
    channel.setID(103);
    WindowOnScreen screen;
    Widget_LocalPlayback_Video &window = screen.window;
    ASSERT_NO_FATAL_FAILURE(playFortySeconds(window, &channel, start));
    // The time of the last picture the player drew, in microseconds.
    const auto pictureUs = [&] {
        const std::vector<kv::RecordedPicture> drawn = renderers.pictures();
        return drawn.empty() ? uint64_t(0) : drawn.back().time_us;
    };
    const uint64_t startUs = uint64_t(start.toMSecsSinceEpoch()) * 1000u;
    constexpr uint64_t kLateFromUs = 600000;
    constexpr uint64_t kLateToUs = 850000;
    // Past the half second the rounded time names the next second.
    constexpr uint64_t kRoundsUpFromUs = 500000;
    // How far past the picture seen a pause lands: the last pause's, so that
    // a machine that reaches the pause late still pauses late in a second.
    uint64_t lagUs = 0;
    const auto late = [&] {
        const uint64_t t = pictureUs() + lagUs;
        return t >= startUs + 2000000 && t % 1000000 >= kLateFromUs && t % 1000000 < kLateToUs;
    };
    // The title timer kept from its next tick, as between two ticks: the
    // title names an earlier second than the picture until the pause
    // titles the picture it holds.
    QTimer *titleTimer = nullptr;
    for (QTimer *t : window.findChildren<QTimer *>())
        if (t->isActive() && t->interval() == 1000)
            titleTimer = t;
    ASSERT_NE(titleTimer, nullptr);
    const auto secondOf = [](uint64_t us) {
        return QDateTime::fromMSecsSinceEpoch(qint64(us / 1000000) * 1000, Qt::UTC)
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    // The picture the pause holds: none newer comes within five of the
    // file's picture intervals.
    constexpr int kStillMs = 200;
    const auto heldPicture = [&] { return kvtest::stillValue<uint64_t>(pictureUs, kStillMs, kWaitMs); };
    constexpr int kPauses = 10;
    int judged = 0;
    for (int pause = 0; pause < kPauses && judged == 0; ++pause) {
        SCOPED_TRACE(pause);
        if (pause > 0) {
            window.pause(QStringLiteral("normal"));
            ASSERT_FALSE(window.m_bPaused);
        }
        titleTimer->stop();
        const QString before = window.titleTime();
        ASSERT_TRUE(kvtest::waitUntil([&] { return late() && secondOf(pictureUs()) > before; }, kWaitMs))
            << pictureUs() << " " << before.toStdString();
        const uint64_t seen = pictureUs();
        window.pause(QStringLiteral("pause"));
        ASSERT_TRUE(window.m_bPaused);
        // At once, before any event, and once the picture is still: the
        // second of the picture the pause holds.
        const QString atOnce = window.titleTime();
        const uint64_t held = heldPicture();
        EXPECT_EQ(atOnce.toStdString(), secondOf(held).toStdString()) << "at once, " << held;
        EXPECT_EQ(window.titleTime().toStdString(), secondOf(held).toStdString()) << held;
        if (held % 1000000 >= kRoundsUpFromUs)
            ++judged;
        lagUs = held > seen ? held - seen : 0;
    }
    EXPECT_EQ(judged, 1) << "no pause of " << kPauses << " held a picture late in its second";
    window.stop();
}

// A clip asked for while no record file name can be made (the record folder
// cannot be made) is refused before the player is asked: an empty name would
// start a clip with nowhere to go and a picture ".png" in the working folder.
// No clip runs, nothing is written, and the refusal is told.
TEST_F(LocalRealPlayer, a_clip_without_a_file_name_is_refused_and_told)
{
    // A file where the record folder should be: it cannot be made.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    const RecordFolder folder(blocked);
    kvChannelData channel;
    channel.setID(102);
    channel.setTreeItemName(QStringLiteral("Gate"));
    WindowOnScreen screen;
    Widget_LocalPlayback_Video &window = screen.window;
    ASSERT_NO_FATAL_FAILURE(playFortySeconds(window, &channel, QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC)));
    const QString picture = QDir::current().filePath(QStringLiteral(".png"));
    const bool pictureBefore = QFileInfo::exists(picture);
    QSignalSpy recording(&window, &Widget_LocalPlayback_Video::updateVideoRecord);
    window.record();
    EXPECT_FALSE(window.m_bRecording);
    EXPECT_EQ(window.m_strClipFile, QString());
    EXPECT_EQ(window.m_strClipPicture, QString());
    ASSERT_EQ(recording.count(), 1);
    EXPECT_FALSE(recording.at(0).at(0).toBool());
    EXPECT_EQ(shown(), LoadStringFromID(kvwritefolder::kRecordingNoFolder).arg(kvwritefolder::shortPath(blocked)));
    EXPECT_EQ(QFileInfo::exists(picture), pictureBefore);
    EXPECT_TRUE(window.m_bPlaying);
    window.stop();
}

// The record folder fills up under a window's clip of a workstation file:
// the write that fails ends the clip at once, the operator is told that the
// disk is full instead of the saved notice, the window's tool strip shows
// the clip ended, and the clip's row holds the span its file keeps, which
// plays.
TEST_F(LocalRealPlayer, a_clip_on_a_disk_that_fills_ends_with_the_disk_full_notice_and_the_span_its_file_keeps)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = dir.filePath(QStringLiteral("full"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    // Room for a second or two of the fixture, then no more.
    ASSERT_TRUE(kvtest::fillDisk(disk, 48LL << 10));
    for (const char *key : {"file/video", "file-device/video"})
        KvAppSettingItemBase::settings()->setValue(QLatin1String(key), disk);
    pbtest::ManualClipRows clips;
    ASSERT_TRUE(clips.dbs.ok());
    KvLocalManualRecordFileInfoTable &manual = clips.manual;
    pvtest::Env env;
    kvTreeEnv::install(&env);
    struct Restore {
        ~Restore()
        {
            kvTreeEnv::install(nullptr);
            for (const char *key : {"file/video", "file-device/video"})
                KvAppSettingItemBase::settings()->remove(QLatin1String(key));
        }
    } restore;
    kvChannelData channel;
    channel.setID(101);
    channel.setDeviceID(1);
    channel.setTreeItemName(QStringLiteral("Yard"));

    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
    WindowOnScreen screen;
    Widget_LocalPlayback_Video &window = screen.window;
    // Forty seconds: the disk fills long before the file ends.
    ASSERT_NO_FATAL_FAILURE(playFortySeconds(window, &channel, start));
    // The clip is named by the play time the title shows.
    ASSERT_TRUE(kvtest::waitUntil([&] { return window.titleTime().startsWith(QLatin1String("2024-03-05")); }, kWaitMs))
        << window.titleTime().toStdString();
    Widget_LocalPlayback_Controlbar *bar = window.controlBar();
    QSignalSpy recording(&window, &Widget_LocalPlayback_Video::updateVideoRecord);
    bar->recordButton()->click();
    ASSERT_TRUE(window.m_bRecording);
    EXPECT_EQ(bar->recordImage(), QStringLiteral("playback/Controlbar_recording"));
    const QString clip = window.m_strClipFile;
    ASSERT_TRUE(clip.startsWith(disk)) << clip.toStdString();

    ASSERT_TRUE(kvtest::waitUntil([&] { return !window.m_bRecording; }, kWaitMs));
    EXPECT_TRUE(window.m_bPlaying);
    EXPECT_EQ(shown(), LoadStringFromID(KvRecordWriteFailure::kDiskFullText));
    EXPECT_EQ(bar->recordImage(), QStringLiteral("playback/Controlbar_record"));
    ASSERT_FALSE(recording.isEmpty());
    EXPECT_FALSE(recording.last().at(0).toBool());
    const QList<KvLocalRecordFileInfo> rows = manual.GetManualRecordbyChid(101, QDate::currentDate(), QDate::currentDate());
    QDateTime begin;
    QDateTime end;
    ASSERT_NO_FATAL_FAILURE(pbtest::expectTheClipsRowWithItsFileSpan(rows, clip, &begin, &end));
    // The span is the played file's, not the start of the clock.
    EXPECT_EQ(begin.toUTC().date(), start.date());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), clip});
    ASSERT_TRUE(probe.waitForFinished(kvtest::deadlineMs(kWaitMs)));
    EXPECT_EQ(probe.exitCode(), 0) << clip.toStdString();
    const QStringList times =
        QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(times.size(), 5);
    // The row's span is what the file plays, to the second.
    const double played = times.last().toDouble() - times.first().toDouble();
    EXPECT_LE(qAbs(double(begin.secsTo(end)) - played), 1.5) << played;
    window.stop();
}

} // namespace

namespace {

// A recording that any MP4 writer made, as ffmpeg writes it: its parameter
// sets live only in the sample description, none in the key frames.
struct ForeignRecording {
    const char *name;
    const char *encoder;
    const char *colour; // ffmpeg's name of the picture's one colour
    pvscreen::Rgb rgb;
    bool fragmented; // written in fragments, as a recorder that may stop any time writes
};

class LocalPlayerOnScreen : public LocalRealPlayer, public ::testing::WithParamInterface<ForeignRecording> {
protected:
    void SetUp() override
    {
        LocalRealPlayer::SetUp();
        // The renderers the client installs at start, drawing into the
        // player's native window, read back from the X server.
        kv_render::installGlRenderers();
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(m_x, nullptr);
    }
    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
        LocalRealPlayer::TearDown();
    }
    pvscreen::Rgb shownAt(QWidget *w, const QPoint &p) const
    {
        const QPoint g = w->mapToGlobal(p);
        return pvscreen::rootPixel(m_x, g.x(), g.y());
    }
    Display *m_x = nullptr;
};

TEST_P(LocalPlayerOnScreen, a_recording_that_ffprobe_reads_whole_shows_its_picture)
{
    const ForeignRecording &r = GetParam();
    const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(QLatin1String(r.name)));
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("color=c=%1:s=320x240:r=25:d=6").arg(QLatin1String(r.colour)),
                     QStringLiteral("-c:v"), QLatin1String(r.encoder), QStringLiteral("-pix_fmt"),
                     QStringLiteral("yuv420p")};
    if (r.fragmented)
        args << QStringLiteral("-movflags") << QStringLiteral("frag_keyframe+empty_moov");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args << path);
    ASSERT_TRUE(ffmpeg.waitForFinished(kvtest::programWaitMs(60000)));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();

    // Opened as the title bar's player button and a double click open it.
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.setGeometry(0, 0, 1200, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player, kvtest::deadlineMs(5000)));
    player.setFileName(path, true);
    ASSERT_TRUE(player.isOpen()) << shown().toStdString();
    EXPECT_EQ(player.timeText(), QStringLiteral("00:00:00/00:00:06"));
    QWidget *video = player.videoArea();
    const QPoint centre = video->rect().center();
    pvscreen::Rgb seen{};
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            seen = shownAt(video, centre);
            return pvscreen::near(seen, r.rgb);
        },
        kWaitMs))
        << seen.r << "," << seen.g << "," << seen.b;
    // Still playing once its picture shows: the file did not end at its start.
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Playing));
    const QImage shot = lpscreen::shownImage(m_x, video);
    EXPECT_FALSE(shot.isNull());
    kvtest::savePicture(shot, QStringLiteral("local_player_%1.png").arg(QLatin1String(r.name)));
    player.stop();
}

INSTANTIATE_TEST_SUITE_P(Encoders, LocalPlayerOnScreen,
                         ::testing::Values(ForeignRecording{"h264", "libx264", "red", {255, 0, 0}, false},
                                           ForeignRecording{"h265", "libx265", "lime", {0, 255, 0}, false},
                                           ForeignRecording{"h264_fragmented", "libx264", "blue", {0, 0, 255}, true}),
                         [](const ::testing::TestParamInfo<ForeignRecording> &i) { return std::string(i.param.name); });

} // namespace
