// A local playback window over the recording fake of the device wrapper:
// the checked files and their colours on the time line, the play request,
// the player's statuses, seeks, the speed cycles, device logout, digital
// zoom, clip names and drops that do not come from this page.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "FileSearch.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "PreviewTestEnv.h"
#include "RefusingRecordFolders.h"
#include "Widget_LocalPlayback_Controlbar.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Video.h"
#include "kvChannelOperationLog.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QApplication>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The scripted start returns this as the play handle. It is used nowhere else in the tests, which
// judge a play by the window's state and by the calls the fake recorded.
constexpr std::intptr_t kHandle = 0xC000;

// Two playback windows share one time line and one index object, as on a page with several
// windows. The scripted start keeps the callback and user pointer the window hands over, so
// status() can speak for the player. Whatever a test wants to know about the player's side is read
// from the fake's call record or from the fields the scripts fill.
class LocalWindow : public ::testing::Test {
protected:
    // The fake is reset before it is scripted, since a reset after that would drop the scripts.
    // These capture this fixture, so they must not run once the test object is gone.
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        // Plays the player's part of a start: the user pointer and callback are kept for status(),
        // and the request text is copied because the caller's buffer need not outlive the call. A
        // null text becomes an empty array.
        FakeSdk::instance().script("kv_start_local_playback", [this](FakeCall &call) {
            auto *p = static_cast<_local_playback_param_ *>(call.pointers.at(0));
            record = p->user;
            statusCallback = p->status_callback;
            startJson = QByteArray(p->json ? p->json : "");
            return kHandle;
        });
        // The window reads the play position through this call. qstrncpy ends the text with a zero
        // inside the 64 bytes, so a longer playTime would be cut rather than run over the buffer.
        FakeSdk::instance().script("kv_get_current_time", [this](FakeCall &call) {
            qstrncpy(static_cast<char *>(call.pointers.at(1)), playTime.constData(), 64);
            return std::intptr_t(0);
        });
        // The rectangle is copied on each call, so the vector shows how many zoom requests were
        // sent and with what values, in order.
        FakeSdk::instance().script("kv_adjust_render_frame_rect", [this](FakeCall &call) {
            zoomRects.push_back(*static_cast<const kv_rect *>(call.pointers.at(1)));
            return std::intptr_t(0);
        });
        // Id 1 has to agree in three places: here, in the key of env.devs and in the channels'
        // setDeviceID. The logout test passes the same 1 to DevLogout.
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = 1;
        dev->m_factoryType = 6;
        env.devs[1] = dev.get();
        // Channel ids are 101 and 102, numbers 0 and 1. Logouts pick a channel by the number,
        // while picture names begin with the id.
        for (int i = 0; i < 2; ++i) {
            auto ch = std::make_unique<kvChannelData>();
            ch->setID(quint64(101 + i));
            ch->setDeviceID(1);
            ch->setNO(quint64(i));
            ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
            channels.push_back(std::move(ch));
        }
        // Built before the windows, because they receive it as a plain pointer and draw their
        // records into it.
        timeLine = std::make_unique<Widget_LocalPlayback_TimeCtrl>(nullptr, 16);
        // The window index is also the row on the time line: window 0 fills the list that
        // wndRecFiles(0) returns.
        for (int i = 0; i < 2; ++i) {
            auto w = std::make_unique<Widget_LocalPlayback_Video>(nullptr, &index);
            w->setWndIndex(i);
            w->setTimeControl(timeLine.get());
            w->resize(400, 320);
            windows.push_back(std::move(w));
        }
    }
    // Goes from users to used: the windows hold pointers to the time line and the channels, so
    // they are destroyed first. env.devs still holds the device's address after dev.reset(), until
    // the environment is uninstalled.
    void TearDown() override
    {
        windows.clear();
        timeLine.reset();
        channels.clear();
        dev.reset();
        kvTreeEnv::install(nullptr);
        // The settings store outlives a test. Folders that a test pointed at its temporary
        // directory are taken out here, or the next test would write to a path that no longer
        // exists.
        for (const char *key : {"file/video", "file-device/video", "file/picture", "file-device/picture"})
            KvAppSettingItemBase::settings()->remove(QLatin1String(key));
    }
    Widget_LocalPlayback_Video &w(int i = 0) { return *windows[size_t(i)]; }
    // An invalid QTime gives a null QDateTime, which is how a record without an end is made. The
    // object comes from plain new and goes into a window's recordFileList(); the tests do not
    // delete it themselves.
    static KvLocalRecordFileInfo *file(const QString &path, QTime from, QTime to, int type = 41, bool times = true)
    {
        auto *f = new KvLocalRecordFileInfo;
        f->path = path;
        f->start = from.isValid() ? QDateTime(QDate(2024, 3, 5), from) : QDateTime();
        f->end = to.isValid() ? QDateTime(QDate(2024, 3, 5), to) : QDateTime();
        f->recordType = type;
        f->hasTimes = times;
        return f;
    }
    // Two records of the demo day, ready to play.
    void fill(int i = 0)
    {
        // The records are appended to what the list already holds, so calling fill() twice on one
        // window needs resetRecordFileLs() in between. The gap from 9:30 to 9:40 is used by the
        // seek test.
        w(i).setCurChannel(channels[size_t(i)].get());
        *w(i).recordFileList() << file(QStringLiteral("/rec/a.mp4"), QTime(8, 0), QTime(9, 30))
                               << file(QStringLiteral("/rec/b.mp4"), QTime(9, 40), QTime(11, 0));
        // Calling the slot directly skips the worker thread: the records already carry times, and
        // the time line is filled when fill() returns.
        w(i).repairToUISlot();
    }
    void status(const char *json)
    {
        // Needs an earlier play(), since the callback and the user pointer are null until the
        // scripted start has run. With both windows playing, the pointer belongs to the one
        // started last. The window acts on a status in a posted event, so the events of window 0
        // are delivered here before the test looks at the result.
        statusCallback(json, record);
        QCoreApplication::sendPostedEvents(&w());
    }
    std::vector<std::string> modes() const
    {
        // Lists the requested play modes in call order. Requests the fake refuses are in it too,
        // as it reads calls and not results.
        std::vector<std::string> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_play_mode"))
            out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(c.texts.at(0)))
                              .object()
                              .value(QStringLiteral("operation type"))
                              .toString()
                              .toStdString());
        return out;
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        // On a release Qt names the left button as the cause but no longer as held, hence the two
        // different button arguments.
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w().videoSurface(), &e);
    }
    void drag(QPoint from, QPoint to)
    {
        // One move is enough, and it ends at the release point, so the region is given by from and
        // to alone.
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    pvtest::Env env;
    std::unique_ptr<DeviceIteminfo> dev;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    KvLocalIndexObject index;
    std::unique_ptr<Widget_LocalPlayback_TimeCtrl> timeLine;
    std::vector<std::unique_ptr<Widget_LocalPlayback_Video>> windows;
    void *record = nullptr;
    kv_status_callback statusCallback = nullptr;
    // Holds the request of the latest start, so a test that plays several times must clear it to
    // be sure it reads a new one.
    QByteArray startJson;
    QByteArray playTime = "2024-03-05 08:10:00";
    std::vector<kv_rect> zoomRects;
};

TEST_F(LocalWindow, files_without_valid_times_are_left_out_and_types_choose_colours)
{
    w().setCurChannel(channels[0].get());
    // The first number is the type stored with the file, the second the value the time line's row
    // must carry for it. Types 46 and 47 share one value and one colour, and -1 still gets a place
    // of its own.
    const struct {
        int type;
        int bits;
        QColor colour;
    } types[] = {{-1, 1, QColor(0, 128, 0)},          {0, 4, QColor(255, 255, 0)},
                 {1, 8, QColor(255, 55, 55)},          {8, 0x10000, QColor(158, 51, 255)},
                 {40, 0x40000, QColor(122, 201, 67)}, {46, 3, QColor(252, 105, 137)},
                 {47, 3, QColor(252, 105, 137)},       {41, 0x80, QColor(0, 180, 255)}};
    int hour = 0;
    // One hour per file keeps the records apart and in table order, so row i below belongs to
    // types[i]. Type 46, the sixth entry, runs from 5:00 to 5:30.
    for (const auto &t : types) {
        *w().recordFileList() << file(QStringLiteral("/rec/%1.mp4").arg(hour), QTime(hour, 0), QTime(hour, 30), t.type);
        ++hour;
    }
    // Two ways to be left out: this one claims to have times but its end is null, and the next has
    // both times but its flag is off. Ten files go in and eight come out.
    KvLocalRecordFileInfo *noEnd = file(QStringLiteral("/rec/noend.mp4"), QTime(20, 0), QTime());
    KvLocalRecordFileInfo *notChecked = file(QStringLiteral("/rec/open.mp4"), QTime(21, 0), QTime(22, 0), 41, false);
    *w().recordFileList() << noEnd << notChecked;
    QSignalSpy finished(&w(), &Widget_LocalPlayback_Video::repairFileFinish);
    w().repairToUISlot();
    EXPECT_EQ(finished.count(), 1);
    // The slot itself takes the flag back when a time is null. The pointer is read after the slot
    // has run, so a file that is left out must not be deleted there.
    EXPECT_FALSE(noEnd->hasTimes);
    ASSERT_EQ(w().getRecFileCount(), 8);
    const QList<_recfile_info_t> &row = timeLine->wndRecFiles(0);
    ASSERT_EQ(row.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(row[i].recordType, types[i].bits) << types[i].type;
        EXPECT_EQ(row[i].fillColor, types[i].colour) << types[i].type;
    }
    // The false argument comes back as "sync play" in the request checked below.
    w().play(false);
    const QJsonObject request = QJsonDocument::fromJson(startJson).object();
    const QJsonArray list = request.value(QStringLiteral("file list")).toArray();
    ASSERT_EQ(list.size(), 8);
    for (const QJsonValue &v : list)
        EXPECT_FALSE(v.toObject().value(QStringLiteral("path")).toString().contains(QLatin1String("noend")));
    EXPECT_FALSE(request.value(QStringLiteral("sync play")).toBool());
    EXPECT_EQ(request.value(QStringLiteral("strategy")).toInt(), 0);
    EXPECT_TRUE(w().m_bPlaying);
    EXPECT_TRUE(timeLine->isPointerShown(0));
}

TEST_F(LocalWindow, the_play_strategy_follows_the_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // Flags are reached through member pointers so that one loop can set them in turn. The last
    // entry shows that another edition's flag leaves the strategy at 0.
    const struct {
        bool KvAppSettings::*flag;
        int strategy;
    } cases[] = {{&KvAppSettings::isDenvar, 1},
                 {&KvAppSettings::greySchemeEdition, 2},
                 {&KvAppSettings::localPlayStrategy2Edition, 2},
                 {&KvAppSettings::lilacSchemeEdition, 0}};
    w().setCurChannel(channels[0].get());
    *w().recordFileList() << file(QStringLiteral("/rec/a.mp4"), QTime(8, 0), QTime(8, 30), 1);
    w().repairToUISlot();
    ASSERT_EQ(w().getRecFileCount(), 1);
    for (const auto &c : cases) {
        settings->*c.flag = true;
        // Cleared so that a play which never reached the player cannot be judged by the request of
        // the case before.
        startJson.clear();
        w().play(false);
        // The settings object is shared by the whole process. Taking the flag back right after the
        // play leaves one flag set per case and none for later tests.
        settings->*c.flag = false;
        EXPECT_EQ(QJsonDocument::fromJson(startJson).object().value(QStringLiteral("strategy")).toInt(), c.strategy)
            << startJson.constData();
        w().stop();
    }
}

TEST_F(LocalWindow, an_empty_search_finishes_at_once_and_plays_nothing)
{
    // With a channel but no files the signal comes from within the call, so the count can be read
    // without waiting. The play that follows returns before it reaches the player.
    QSignalSpy finished(&w(), &Widget_LocalPlayback_Video::repairFileFinish);
    w().resetTimeCtrlBarRespone(); // no channel: no report
    EXPECT_EQ(finished.count(), 0);
    w().setCurChannel(channels[0].get());
    w().resetTimeCtrlBarRespone();
    EXPECT_EQ(finished.count(), 1);
    w().play(false);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_local_playback"), 0);
    EXPECT_FALSE(w().m_bPlaying);
}

TEST_F(LocalWindow, the_files_of_a_search_are_checked_on_the_worker_and_then_drawn)
{
    w().setCurChannel(channels[0].get());
    w().setSearchTimeInterval(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    // Listed out of order: the check sorts them by their save start.
    *w().recordFileList() << file(QStringLiteral("/rec/b.mp4"), QTime(9, 40), QTime(11, 0))
                          << file(QStringLiteral("/rec/a.mp4"), QTime(8, 0), QTime(9, 30));
    // The spy is connected before the search starts, since the worker's result could otherwise
    // arrive unseen. Waiting also runs the event loop, through which that result gets back to the
    // window.
    QSignalSpy finished(&w(), &Widget_LocalPlayback_Video::repairFileFinish);
    w().resetTimeCtrlBarRespone();
    ASSERT_TRUE(finished.wait(kvtest::deadlineMs(20000)));
    ASSERT_EQ(w().getRecFileCount(), 2);
    EXPECT_EQ(w().getRecordFileLs().first()->path, QStringLiteral("/rec/a.mp4"));
    // Checks the drawn row as well as the file list: both must begin with the 8:00 record,
    // although it was listed second.
    EXPECT_EQ(timeLine->wndRecFiles(0).first().detail.begin.hour, 8);
}

TEST_F(LocalWindow, statuses_end_or_go_on_as_the_player_says)
{
    fill();
    EXPECT_FALSE(w().videoSurface()->isRenderBySdk());
    w().play(false);
    // The player draws into the surface while it plays, Qt again after.
    EXPECT_TRUE(w().videoSurface()->isRenderBySdk());
    QSignalSpy ended(&w(), &Widget_LocalPlayback_Video::curWndPlayFileEnd);
    // Moving on to the next file keeps the play alive, and so does a status text the window does
    // not know. Just the end and the failures stop it.
    status("{\"status\":\"file play next\"}");
    EXPECT_TRUE(w().m_bPlaying);
    status("{\"status\":\"something new\"}");
    EXPECT_TRUE(w().m_bPlaying);
    // An end from the player closes the play from the window's side too: one kv_stop_playback, the
    // surface handed back to Qt and one signal to the page.
    status("{\"status\":\"file play end\"}");
    EXPECT_FALSE(w().m_bPlaying);
    EXPECT_FALSE(w().videoSurface()->isRenderBySdk());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
    // A report of the closed play is dropped.
    status("{\"status\":\"file play end\"}");
    EXPECT_EQ(ended.count(), 1);

    // A new start gives the fixture a fresh callback and user pointer, so this status belongs to a
    // running play. A decoder failure ends it like a normal end, which brings the signal count to
    // 2, and a message is shown as well.
    w().play(false);
    status("{\"status\":\"create decoder failed\"}");
    EXPECT_FALSE(w().m_bPlaying);
    EXPECT_EQ(ended.count(), 2);
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1117));
}

TEST_F(LocalWindow, starts_and_stops_of_a_channel_reach_the_operation_log)
{
    fill();
    QList<QPair<kvchlog::Operation, kvChannelData *>> log;
    // The sink refers to the local list, so it has to be taken out before the test returns.
    kvchlog::setSink([&log](kvchlog::Operation op, kvChannelData *c) { log.append({op, c}); });
    w().play(false);
    w().stop();
    w().stop(); // nothing is playing: no second entry
    kvchlog::setSink(nullptr);
    kvChannelData *channel = w().getChannel();
    ASSERT_NE(channel, nullptr);
    const QList<QPair<kvchlog::Operation, kvChannelData *>> expected{
        {kvchlog::Operation::StartLocalPlayback, channel},
        {kvchlog::Operation::StopLocalPlayback, channel},
    };
    EXPECT_EQ(log, expected);
}

TEST_F(LocalWindow, a_second_seek_to_the_same_second_is_refused)
{
    fill();
    w().changeVideoPlayTime(QTime(10, 0)); // not playing
    w().play(false);
    w().changeVideoPlayTime(QTime(10, 0)); // no play time reported yet
    EXPECT_EQ(FakeSdk::instance().count("kv_seek_by_time"), 0);
    // Reads the position from the player, here 08:10:00, and passes it to the title and to the
    // pointer on the time line. Seeks are refused until this has happened once.
    w().SetTitelTime();
    EXPECT_EQ(w().titleTime(), QStringLiteral("2024-03-05 08:10:00"));
    EXPECT_EQ(timeLine->pointerTime(0), QTime(8, 10));
    // 10:00 is sent, the same second again is not, and one second later is sent. 12:00 lies past
    // the last record's end at 11:00 and is refused, but 9:35 goes out although it falls in the
    // gap between the two records. That makes three seeks.
    const struct {
        QTime t;
        bool sent;
    } seeks[] = {{QTime(10, 0), true},  {QTime(10, 0), false}, {QTime(10, 0, 1), true},
                 {QTime(12, 0), false}, {QTime(9, 35), true}};
    int sent = 0;
    for (const auto &s : seeks) {
        w().changeVideoPlayTime(s.t);
        sent += s.sent ? 1 : 0;
        EXPECT_EQ(FakeSdk::instance().count("kv_seek_by_time"), sent) << s.t.toString().toStdString();
    }
    // A seek is given as a time of day; the text sent to the player carries the date of the
    // recording as well.
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_seek_by_time").front().texts.at(0), "2024-03-05 10:00:00");
}

TEST_F(LocalWindow, slower_and_faster_cycle_and_out_of_range_speeds_are_refused)
{
    fill();
    w().play(false);
    QStringList shown;
    // Five steps through four speeds: the fifth shows the wrap from 1/16 back to 1/2.
    for (int i = 0; i < 5; ++i) {
        w().slower();
        shown << w().speedText();
    }
    EXPECT_EQ(shown, QStringList({">>1/2", ">>1/4", ">>1/8", ">>1/16", ">>1/2"}));
    shown.clear();
    // The window stands at 1/2 here, yet the first faster step shows 2x. A change of direction
    // starts the other cycle at its first speed instead of passing through normal.
    for (int i = 0; i < 5; ++i) {
        w().faster();
        shown << w().speedText();
    }
    EXPECT_EQ(shown, QStringList({">>2x", ">>4x", ">>8x", ">>16x", ">>2x"}));
    EXPECT_EQ(w().m_nPlayState, 1);
    // After normal play the page's restart flag starts the cycle again.
    EXPECT_EQ(w().normalPlay(), 0);
    w().m_bSpeedRestart = true;
    w().faster();
    EXPECT_EQ(w().speedText(), QStringLiteral(">>2x"));

    // The number of mode requests is compared, because a speed outside 1 to 9 must be turned down
    // before the player is asked.
    const size_t before = modes().size();
    w().setVideoSpeed(0);
    w().setVideoSpeed(10);
    EXPECT_EQ(modes().size(), before);
    // Still 5 although faster() has just shown >>2x: the step cycle does not show in m_nSpeed, so
    // one cannot be worked out from the other.
    EXPECT_EQ(w().m_nSpeed, 5);
    w().setVideoSpeed(5);
    EXPECT_EQ(modes().back(), "normal");
    EXPECT_EQ(w().speedText(), QStringLiteral("1x"));
    // A refused step changes nothing.
    FakeSdk::instance().answerWith("kv_set_play_mode", -1);
    // The player's refusal leaves m_nSpeed at 5, but the speed text goes from 1x to empty.
    w().setVideoSpeed(7);
    EXPECT_EQ(w().m_nSpeed, 5);
    EXPECT_EQ(w().speedText(), QString());
}

TEST_F(LocalWindow, pause_with_normal_clears_the_mark_and_keeps_the_play_state)
{
    fill();
    w().play(false);
    // The same method pauses and resumes, depending on the mode text. The mark is kept apart from
    // m_nPlayState, which stays 1 through both calls.
    w().pause(QStringLiteral("pause"));
    EXPECT_TRUE(w().m_bPaused);
    EXPECT_EQ(w().m_nPlayState, 1);
    w().pause(QStringLiteral("normal"));
    EXPECT_FALSE(w().m_bPaused);
    EXPECT_EQ(w().m_nPlayState, 1);
}

TEST_F(LocalWindow, a_logout_stops_the_windows_of_that_device_and_channel)
{
    fill(0);
    fill(1);
    // The number is compared with the channel's setNO value: 5 fits neither window, 1 fits the
    // second, and -1 stands for all channels of the device.
    const struct {
        qint32 channel;
        bool firstStops;
        bool secondStops;
    } cases[] = {{5, false, false}, {1, false, true}, {-1, true, true}};
    for (const auto &c : cases) {
        w(0).play(false);
        w(1).play(false);
        dev->DevLogout(1, c.channel);
        EXPECT_EQ(!w(0).m_bPlaying, c.firstStops) << c.channel;
        EXPECT_EQ(!w(1).m_bPlaying, c.secondStops) << c.channel;
        // A logout that stops the window also empties its row on the time line; otherwise the two
        // records of fill() stay.
        EXPECT_EQ(timeLine->GetWndRecFileNum(1), c.secondStops ? 0 : 2) << c.channel;
        w(0).stop();
        w(1).stop();
        // The row is emptied first so that it holds exactly two records again, whatever the case
        // left in it. The window kept its file list through the logout, so the slot can draw it
        // anew.
        timeLine->ClearWndRecFile(1);
        w(1).repairToUISlot();
    }
    // The signal comes from the same device object but names id 2. The id decides, and the row
    // stays as it was.
    dev->DevLogout(2, -1); // another device
    EXPECT_EQ(timeLine->GetWndRecFileNum(1), 2);
}

TEST_F(LocalWindow, selecting_a_window_switches_the_sound_of_the_previous_one_off)
{
    fill(0);
    fill(1);
    w(0).play(false);
    w(1).play(false);
    w(0).setSelected(true);
    w(0).openSound();
    ASSERT_TRUE(w(0).m_bSoundOn);
    QSignalSpy changed(&w(1), &Widget_LocalPlayback_Video::curIndexChanged);
    // The windows find each other through the shared index object: the one it names as current
    // loses its sound before the new one takes its place. Selecting the current window again sends
    // no second signal.
    w(1).setSelected(true);
    EXPECT_FALSE(w(0).m_bSoundOn);
    EXPECT_EQ(index.m_pCurWnd, &w(1));
    w(1).setSelected(true);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LocalWindow, zoom_drags_of_the_picture)
{
    fill();
    w().play(false);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), kvtest::deadlineMs(5000)));
    // A fixed size of 400 x 300 makes the fractions below exact. The events are run so that the
    // layout has applied it before the first drag.
    w().videoSurface()->setFixedSize(400, 300);
    QCoreApplication::processEvents();
    ASSERT_EQ(w().videoSurface()->size(), QSize(400, 300));
    w().zoom();
    ASSERT_TRUE(w().m_bZoom);
    // Moves of less than 4 pixels: the whole picture.
    drag(QPoint(100, 100), QPoint(103, 200));
    ASSERT_EQ(zoomRects.size(), 1u);
    EXPECT_FLOAT_EQ(zoomRects.back().right, 1.0f);
    // A first region over the left half.
    drag(QPoint(199, 299), QPoint(0, 0)); // drawn backwards
    ASSERT_EQ(zoomRects.size(), 2u);
    EXPECT_FLOAT_EQ(zoomRects.back().left, 0.0f);
    EXPECT_FLOAT_EQ(zoomRects.back().right, 198.0f / 400.0f);
    EXPECT_EQ(w().zoomRegion(), QRect(0, 0, 199, 299));
    // Inside it: a 100 x 60 drag gives about half the size.
    drag(QPoint(0, 0), QPoint(100, 60));
    EXPECT_EQ(w().zoomRegion(), QRect(0, 0, 49, 59));
    // A drag under the 10-pixel floor keeps the region and sends it again.
    drag(QPoint(0, 0), QPoint(10, 10));
    EXPECT_EQ(w().zoomRegion(), QRect(0, 0, 49, 59));
    EXPECT_EQ(zoomRects.size(), 4u);
    w().stop();
    EXPECT_FALSE(w().m_bZoom);
}

TEST_F(LocalWindow, normalised_rectangles_and_clip_picture_names)
{
    // A QRect made from two points includes both, so its right edge is 199 and its bottom 299: 199
    // / 400 = 0.4975 and 299 / 300 = 0.99667. A null rectangle stands for the whole picture.
    const kv_rect half = kvLocalPlayZoom::normalised(QRect(QPoint(0, 0), QPoint(199, 299)), QSize(400, 300));
    EXPECT_FLOAT_EQ(half.right, 0.4975f);
    EXPECT_NEAR(half.bottom, 0.99667f, 1e-4);
    const kv_rect whole = kvLocalPlayZoom::normalised(QRect(), QSize(400, 300));
    EXPECT_FLOAT_EQ(whole.right, 1.0f);
    // Just the last suffix of the file name is replaced. The dot in the folder day.1 does not
    // count as one, c.d.kvr keeps its first dot, and an empty name stays empty instead of turning
    // into ".png".
    const struct {
        const char *clip;
        const char *picture;
    } names[] = {{"/rec/20240305/clip.mp4", "/rec/20240305/clip.png"},
                 {"/rec/day.1/clip", "/rec/day.1/clip.png"},
                 {"/rec/a.b/c.d.kvr", "/rec/a.b/c.d.png"},
                 {"", ""}};
    for (const auto &n : names)
        EXPECT_EQ(Widget_LocalPlayback_Video::clipPictureName(QLatin1String(n.clip)), QLatin1String(n.picture))
            << n.clip;
}

// Asked with an empty name the player would start a clip with nowhere to go
// and write its picture as ".png" in the working folder.
TEST_F(LocalWindow, a_clip_without_a_file_name_is_refused)
{
    fill();
    w().play(false);
    w().SetTitelTime();
    // A record folder that cannot be made (a file where it should be): no
    // clip name.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    // Both folder settings point at the plain file, so the outcome does not depend on which of
    // them the window reads.
    for (const char *key : {"file/video", "file-device/video"})
        KvAppSettingItemBase::settings()->setValue(QLatin1String(key), blocked);
    QSignalSpy recording(&w(), &Widget_LocalPlayback_Video::updateVideoRecord);
    w().record();
    EXPECT_EQ(FakeSdk::instance().count("kv_start_record"), 0);
    EXPECT_FALSE(w().m_bRecording);
    ASSERT_EQ(recording.count(), 1);
    // The signal is sent for a refused start too, with false, so that whoever shows the recording
    // state can go back to not recording.
    EXPECT_FALSE(recording.at(0).at(0).toBool());
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(),
              LoadStringFromID(kvwritefolder::kRecordingNoFolder).arg(kvwritefolder::shortPath(blocked)));
}

// A clip the player could not start in its record folder names the folder
// and why, whether saved paths are shown or not: "could not be started"
// alone, or nothing at all with the paths hidden, left the operator
// guessing at a full disk or a missing folder.
TEST_F(LocalWindow, a_clip_that_cannot_be_started_names_its_folder_and_the_reason)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    fill();
    w().play(false);
    w().SetTitelTime();
    // The player refuses the start, as it does on such a folder.
    FakeSdk::instance().answerWith("kv_start_record", -1);
    // A fatal assertion inside a lambda leaves just the lambda. The ASSERT_NO_FATAL_FAILURE around
    // the call below is what ends the test then.
    auto tryClip = [this](const pbtest::RefusingRecordFolder &c, const QString &folder) {
        w().record();
        EXPECT_FALSE(w().m_bRecording);
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(c.text).arg(kvwritefolder::shortPath(folder)));
    };
    auto afterBoth = [](const pbtest::RefusingRecordFolder &c, const QString &) {
        QApplication::processEvents();
        QLabel *label = Msg()->popup()->textLabel();
        // A label lower than its height for the current width would cut off the last lines of the
        // wrapped text, and the reason may stand there. The events are run first so that the
        // layout is done.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        kvtest::savePicture(Msg()->popup()->grab().toImage(),
                            QStringLiteral("local_clip_not_started_%1.png").arg(QLatin1String(c.name)));
    };
    ASSERT_NO_FATAL_FAILURE(
        pbtest::tryClipsInRefusingFolders(KvAppSettingItemBase::settings(), root.path(), tryClip, afterBoth));
    // TearDown does not touch this setting, so it is put back here for the tests that follow.
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/showsavepath"), true);
    pbtest::releaseRecordFolders(root.path());
}

// A clip ends in the record folder: a stop the player confirms keeps it and
// writes that the channel has recordings; a failed stop removes its files.
TEST_F(LocalWindow, an_ended_clip_marks_its_channel_and_a_failed_stop_removes_it)
{
    QTemporaryDir folder;
    for (const char *key : {"file/video", "file-device/video"})
        KvAppSettingItemBase::settings()->setValue(QLatin1String(key), folder.path());
    const struct {
        int stopResult;
        bool kept;
    } cases[] = {{0, true}, {-1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopResult);
        // The first case leaves the channel marked and one write counted. Both are set back, or
        // the failed stop would be judged by the success before it.
        channels[0]->setHasRecord(false);
        env.channelRowWrites = 0;
        fill();
        w().play(false);
        w().SetTitelTime();
        FakeSdk::instance().answerWith("kv_start_record", 0);
        w().record();
        ASSERT_TRUE(w().m_bRecording);
        // Copied while the clip is running, because the path is still needed after the stop,
        // whatever the window does with its member.
        const QString clip = w().m_strClipFile;
        ASSERT_FALSE(clip.isEmpty());
        // The fake player writes nothing, so the clip and its picture are created empty by hand.
        // Without them there would be no file to keep or to remove.
        QFile(clip).open(QIODevice::WriteOnly);
        QFile(w().m_strClipPicture).open(QIODevice::WriteOnly);
        FakeSdk::instance().answerWith("kv_stop_record_ex", c.stopResult);
        // record() is a toggle: the second call stops the clip, and the scripted stop result
        // decides between keeping and removing it.
        w().record();
        EXPECT_FALSE(w().m_bRecording);
        EXPECT_EQ(channels[0]->getHasRecord(), c.kept);
        EXPECT_EQ(env.channelRowWrites, c.kept ? 1 : 0);
        EXPECT_EQ(QFile::exists(clip), c.kept);
        ASSERT_TRUE(Msg()->popup());
        if (c.kept) {
            EXPECT_TRUE(Msg()->popup()->textLabel()->text().contains(clip));
        } else {
            EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(786));
        }
        w().stop();
        // fill() appends, so the next case would otherwise play four records.
        w().resetRecordFileLs();
    }
}

// A snapshot the player cannot take is told whether saved paths are shown
// or not: a silent failure reads as a picture saved. A picture taken is
// named only while they are shown.
TEST_F(LocalWindow, a_failed_snapshot_is_told_also_while_saved_paths_are_hidden)
{
    constexpr int kCaptureFailed = 657;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char *key : {"file/picture", "file-device/picture"})
        KvAppSettingItemBase::settings()->setValue(QLatin1String(key), root.path());
    fill();
    w().play(false);
    w().SetTitelTime();
    // A refusal is told under both settings. Success is tried with the paths hidden, where the
    // window must stay silent.
    const struct {
        const char *name;
        bool pathsShown;
        int result;
        bool told;
    } cases[] = {{"refused, paths shown", true, -1, true},
                 {"refused, paths hidden", false, -1, true},
                 {"taken, paths hidden", false, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/showsavepath"), c.pathsShown);
        FakeSdk::instance().answerWith("kv_capture_picture", c.result);
        // A message left from the case before would still be visible and count as told. The popup
        // may not exist yet, hence the check.
        if (Msg()->popup())
            Msg()->popup()->hide();
        w().capture();
        const bool shown = Msg()->popup() && Msg()->popup()->isVisible();
        EXPECT_EQ(shown, c.told);
        if (c.told && shown)
            EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(kCaptureFailed));
    }
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/showsavepath"), true);
}

// A picture of a local recording is filed as a local capture, so the file
// page's snapshot search finds it under its channel and shows its kind.
TEST_F(LocalWindow, a_captured_picture_is_found_by_the_file_pages_search_as_a_local_capture)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char *key : {"file/picture", "file-device/picture"})
        KvAppSettingItemBase::settings()->setValue(QLatin1String(key), root.path());
    // Writes the picture as the player would, under the name from the request. QFile makes no
    // folders, so the window must have created the target folder before this call, or the script
    // answers -1.
    FakeSdk::instance().script("kv_capture_picture", [](FakeCall &call) {
        const QString name = QJsonDocument::fromJson(QByteArray::fromStdString(call.texts.at(0)))
                                 .object()
                                 .value(QStringLiteral("picture name"))
                                 .toString();
        QFile out(name);
        return std::intptr_t(out.open(QIODevice::WriteOnly) && out.write("png") == 3 ? 0 : -1);
    });
    fill();
    w().play(false);
    // The reported play time, not today's date, decides where the picture goes: it returns below
    // as the folder 20240305 and as the time 08:10:00.
    w().SetTitelTime();
    w().capture();
    ASSERT_EQ(FakeSdk::instance().count("kv_capture_picture"), 1);

    KvFileSearch search;
    search.searchWidget = 0;
    search.fileType = 1; // manual snapshots
    ASSERT_TRUE(search.setChannels({channels[0]->getID()}));
    search.beginTime.year = 2024;
    search.beginTime.month = 3;
    search.beginTime.day = 5;
    // The end starts as a copy of the beginning, so both fall on the same day; the last second of
    // that day then closes the range.
    search.endTime = search.beginTime;
    search.endTime.hour = 23;
    search.endTime.minute = 59;
    search.endTime.second = 59;
    const QStringList found = FileSearch::fileManagementSearchRespone(search);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(QFileInfo(found.first()).absolutePath(), root.path() + QStringLiteral("/Manual Capture/20240305"));
    EXPECT_TRUE(QFileInfo(found.first()).fileName().startsWith(QLatin1String("101_11_"))) << found.first().toStdString();
    EXPECT_TRUE(FileSearch::getFileInfo(found.first()).startsWith(QLatin1String("Type:Local Captrue\nTime:2024-03-05 08:10:00")))
        << FileSearch::getFileInfo(found.first()).toStdString();
}

TEST_F(LocalWindow, only_windows_of_this_page_and_nodes_of_this_tree_are_taken_from_drops)
{
    fill();
    QSignalSpy swapped(&w(1), &Widget_LocalPlayback_Video::changeFramPosition);
    QSignalSpy searched(&w(1), &Widget_LocalPlayback_Video::dragSearhRequest);
    // The payload is the window's address as eight raw bytes, in the form the drop code reads
    // back. Such an address means something in this process alone, which is why the source object
    // must confirm it.
    const auto windowData = [](Widget_LocalPlayback_Video *named) {
        auto *data = new QMimeData;
        const quint64 address = quint64(quintptr(named));
        data->setData(QLatin1String(Widget_LocalPlayback_Video::kWindowMime),
                      QByteArray(reinterpret_cast<const char *>(&address), sizeof address));
        return std::unique_ptr<QMimeData>(data);
    };
    KvLocalIndexObject otherPage;
    Widget_LocalPlayback_Video foreign(nullptr, &otherPage);
    QObject stranger;
    // A drop counts when its source is a window of the same index object and the address in the
    // data is that very window. The rows break one condition at a time before the two good ones.
    const struct {
        Widget_LocalPlayback_Video *named;
        QObject *source;
        bool taken;
    } windowDrops[] = {{&w(0), nullptr, false},     // no drag of this process
                       {&w(0), &stranger, false},   // not a window
                       {&foreign, &foreign, false}, // a window of another page
                       {&w(0), &foreign, false},    // an address that is not its source
                       {&w(1), &w(1), true},        // itself: taken, nothing swapped
                       {&w(0), &w(0), true}};
    for (const auto &d : windowDrops)
        EXPECT_EQ(w(1).takeDrop(windowData(d.named).get(), d.source), d.taken);
    // Two drops were taken but one swap was asked for, as a window dropped on itself changes
    // nothing. The signal names the dragged window, not the target.
    ASSERT_EQ(swapped.count(), 1);
    EXPECT_EQ(swapped.at(0).at(0).value<Widget_LocalPlayback_Video *>(), &w(0));

    // A node address from a source that is no tree view of this process.
    QByteArray tree;
    QDataStream out(&tree, QIODevice::WriteOnly);
    // The address is that of a real channel, so the refusals below come from the source and the
    // missing model and not from a bad pointer.
    out << qint32(KvTreeView::kDragChannel) << qint64(quintptr(channels[1].get()));
    QMimeData treeData;
    treeData.setData(QLatin1String(KvTreeView::kDragFormat), tree);
    KvTreeView view;
    EXPECT_FALSE(w(1).takeDrop(&treeData, &stranger));
    EXPECT_FALSE(w(1).takeDrop(&treeData, &view)); // no model holds that node
    EXPECT_EQ(searched.count(), 0);
    EXPECT_FALSE(w(1).m_bDragSearch);
}

TEST_F(LocalWindow, the_floating_bar_shows_over_a_playing_window_and_follows_it)
{
    // The check is static and shared by all bars, so it is set before the bar is first shown and
    // taken out at the end of the test.
    Widget_LocalPlayback_Controlbar::setRightCheck(
        [](Widget_LocalPlayback_Controlbar::Right r, Widget_LocalPlayback_Video *) {
            return r == Widget_LocalPlayback_Controlbar::Record; // no capture right
        });
    fill();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), kvtest::deadlineMs(5000)));
    Widget_LocalPlayback_Controlbar *bar = w().controlBar();
    // Enter and leave are sent by hand, so the result does not depend on where the real mouse
    // pointer is.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w(), &enter); // not playing: no bar
    EXPECT_FALSE(bar->getVideoControlbar()->isVisible());
    w().play(false);
    QApplication::sendEvent(&w(), &enter);
    ASSERT_TRUE(bar->getVideoControlbar()->isVisible());
    EXPECT_TRUE(w().m_bBarShown);
    // The bar becomes a child of the window it serves, so it moves with it, and takes its width
    // less two pixels.
    EXPECT_EQ(bar->getVideoControlbar()->parentWidget(), &w());
    EXPECT_EQ(bar->getVideoControlbar()->width(), w().width() - 2);
    EXPECT_FALSE(bar->captureButton()->isEnabled());
    EXPECT_TRUE(bar->recordButton()->isEnabled());
    // Zoom twice: the button ends unchecked and the window out of zoom.
    bar->zoomButton()->click();
    EXPECT_TRUE(w().m_bZoom);
    bar->zoomButton()->click();
    EXPECT_FALSE(w().m_bZoom);
    EXPECT_FALSE(bar->zoomButton()->isChecked());
    // A paused window cannot start a clip.
    w().pause(QStringLiteral("pause"));
    // The pause was made on the window and not through the bar, so the bar is told to read the
    // window's state again. The record right is still granted; the pause alone disables the
    // button.
    bar->updateControlBar(&w());
    EXPECT_FALSE(bar->recordButton()->isEnabled());
    QApplication::sendEvent(&w(), &leave);
    EXPECT_FALSE(bar->getVideoControlbar()->isVisible());
    EXPECT_FALSE(w().m_bBarShown);
    Widget_LocalPlayback_Controlbar::setRightCheck(nullptr);
}

} // namespace
