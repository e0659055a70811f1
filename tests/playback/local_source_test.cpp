// The basic playback page on workstation recordings: rows of a temporary
// Local.db for three files of one day become a window's bars after the
// repair, the window plays them in one file-list request, and a seek into a
// gap between two files goes on at the next one.
#include "../database/DbTestSupport.h"
#include "CXmlLanguage.h"
#include "KvBaseCalendar.h"
#include "KvCalendars.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvShownMessage.h"
#include "Model_ServiceLocator.h"
#include "PlaybackFakeDevice.h"
#include "Widget_Playback_TimeCtrl.h"
#include "widget_basic_playback.h"
#include "kv_sdk_wrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool marked(KvCalendar *calendar, const QDate &day)
{
    for (KvCalendarButton *b : calendar->inner()->dayButtons())
        if (b->GetDate() == day)
            return b->GetHasRecord();
    return false;
}

QDateTime localAt(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

class LocalSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        Model_ServiceLocator::setLocalAlarmFlags(&flags);
        device.setUp(1, 0);
        page = std::make_unique<widget_basic_playback>(nullptr, 4);
        page->setCheckedChannelSource([this] { return QList<kvChannelData *>{device.channel()}; });
        page->calendar()->setSelectDate(QDate(2024, 3, 5));
        QDir().mkpath(files.path() + QStringLiteral("/20240305"));
    }
    void TearDown() override
    {
        page.reset();
        device.tearDown();
        Model_ServiceLocator::setLocalAlarmFlags(nullptr);
    }
    // One workstation file found for the day, the page in synchronous mode.
    void syncDayOfOneFile()
    {
        addFile("a.mp4", "2024-03-05 08:00:00", "2024-03-05 08:10:00");
        page->setPlaybackState(false);
        page->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return page->outstandingSearches() == 0 && page->timeControl()->getAllRecFilesCount(0) == 1; },
            10000));
        page->setSyncMode(true);
    }
    QString addFile(const char *name, const char *begin, const char *end)
    {
        const QString path = files.path() + QStringLiteral("/20240305/") + QLatin1String(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(200000, 'x'));
        KvLocalRecordFileInfo r;
        r.channelId = device.channel()->getID();
        r.path = path;
        r.saveStartTime = localAt(begin);
        r.saveTime = localAt(end);
        r.start = r.saveStartTime;
        r.end = r.saveTime;
        r.recordType = 41;
        EXPECT_TRUE(KvLocalRecordFileInfoTable().addRecordFile(r));
        // The recording marks its day, as the local recorder does.
        flags.updateLocalAlarm(r.start.date(), r.channelId, KvLocalAlarmTable::kScheduleRecord, kVideoFlags);
        return path;
    }

    static constexpr int kVideoFlags = 1;
    dbtest::Databases dbs;
    KvLocalAlarmTable flags;
    QTemporaryDir files;
    pbtest::FakeDevice device;
    std::unique_ptr<widget_basic_playback> page;
};

TEST_F(LocalSource, a_day_of_workstation_files_plays_and_a_seek_into_a_gap_goes_on_at_the_next_file)
{
    addFile("a.mp4", "2024-03-05 08:00:00", "2024-03-05 08:10:00");
    const QString second = addFile("b.mp4", "2024-03-05 09:00:00", "2024-03-05 09:10:00");
    addFile("c.mp4", "2024-03-05 10:00:00", "2024-03-05 10:10:00");
    page->setPlaybackState(false);
    EXPECT_FALSE(page->isRemoteSource());
    // The month's days with kept recordings are marked.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->calendar()->curMonthHasRecord(); }, 10000));

    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return page->outstandingSearches() == 0 && page->timeControl()->getAllRecFilesCount(0) == 3; }, 10000));
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), 0); // nothing asked of the device

    QByteArray request;
    FakeSdk::instance().script("kv_start_local_playback", [&request](FakeCall &c) {
        request = QByteArray(static_cast<_local_playback_param_ *>(c.pointers.at(0))->json);
        return std::intptr_t(0x7100);
    });
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    const QJsonArray list = QJsonDocument::fromJson(request).object().value(QStringLiteral("file list")).toArray();
    ASSERT_EQ(list.size(), 3) << request.toStdString();
    EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("path")).toString(), second);

    w->changeVideoPlayTime(QTime(8, 30));
    const auto seeks = FakeSdk::instance().callsOf("kv_seek_by_time_v1");
    ASSERT_EQ(seeks.size(), 1u);
    const QJsonObject seek = QJsonDocument::fromJson(QByteArray(seeks.back().texts.at(0).c_str())).object();
    EXPECT_EQ(seek.value(QStringLiteral("index")).toInt(), 1);
    EXPECT_EQ(seek.value(QStringLiteral("time")).toString(), QStringLiteral("2024-03-05 09:00:00"));
    page->show();
    page->resize(1200, 800);
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_workstation_source.png"));
    page->stopAll();
}

// A pause of a workstation file titles the second of the picture it holds
// at once, as the player tells it in milliseconds: the title timer named it
// only at its next tick, up to a second behind the held picture.
TEST_F(LocalSource, a_pause_titles_the_second_of_the_held_picture_at_once)
{
    addFile("a.mp4", "2024-03-05 08:00:00", "2024-03-05 08:10:00");
    page->setPlaybackState(false);
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return page->outstandingSearches() == 0 && page->timeControl()->getAllRecFilesCount(0) == 1; }, 10000));
    FakeSdk::instance().script("kv_start_local_playback", [](FakeCall &) { return std::intptr_t(0x7100); });
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    const QString before = w->titleTime();
    // Late in second 7 of minute 3: the picture's own time, which the
    // player's rounded time text would name as the next second.
    const qint64 held = QDateTime(QDate(2024, 3, 5), QTime(8, 3, 7, 700), Qt::UTC).toMSecsSinceEpoch();
    FakeSdk::instance().script("kv_get_current_time_millisecond", [held](FakeCall &) { return std::intptr_t(held); });
    ASSERT_EQ(w->pause(QStringLiteral("pause")), 0);
    EXPECT_TRUE(w->isPaused());
    EXPECT_EQ(w->titleTime(), QStringLiteral("2024-03-05 08:03:07")) << before.toStdString();
    page->stopAll();
}

// The month marks come from the workstation's day flags; an unchecked
// channel's marks go, and a whole-day search that finds nothing clears the
// stale flag of its day.
TEST_F(LocalSource, month_marks_follow_the_day_flags_and_a_stale_flag_is_cleared)
{
    flags.updateLocalAlarm(QDate(2024, 3, 9), device.channel()->getID(), KvLocalAlarmTable::kManualRecord, kVideoFlags);
    addFile("a.mp4", "2024-03-05 08:00:00", "2024-03-05 08:10:00");
    page->setPlaybackState(false);
    KvCalendar *calendar = page->calendar();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return marked(calendar, QDate(2024, 3, 5)) && marked(calendar, QDate(2024, 3, 9)); },
        10000));
    EXPECT_FALSE(marked(calendar, QDate(2024, 3, 6)));
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), 0);

    // Day 9 is flagged but holds files of another channel only: the
    // whole-day search finds nothing.
    {
        KvLocalRecordFileInfo other;
        other.channelId = device.channel()->getID() + 1000;
        QDir().mkpath(files.path() + QStringLiteral("/20240309"));
        other.path = files.path() + QStringLiteral("/20240309/x.mp4");
        QFile f(other.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
        other.saveStartTime = other.start = localAt("2024-03-09 08:00:00");
        other.saveTime = other.end = localAt("2024-03-09 08:10:00");
        other.recordType = KvLocalAlarmTable::kScheduleRecord;
        ASSERT_TRUE(KvLocalRecordFileInfoTable().addRecordFile(other));
    }
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    calendar->setSelectDate(QDate(2024, 3, 9));
    page->searchRecFilesByDay();
    QString shown;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !(shown = kvtest::takeShownMessage(helper)).isEmpty(); }, 10000));
    Model_MsgHelper::setInstance(nullptr);
    EXPECT_EQ(shown, LoadStringFromID(152));
    EXPECT_FALSE(marked(calendar, QDate(2024, 3, 9)));
    page->searchCalendarRecFilesByMonth();
    ASSERT_TRUE(kvtest::waitUntil([&] { return marked(calendar, QDate(2024, 3, 5)); }, 10000));
    EXPECT_FALSE(marked(calendar, QDate(2024, 3, 9)));

    // Unchecking the channel takes its marks away.
    page->setCheckedChannelSource([] { return QList<kvChannelData *>(); });
    page->searchRecFilesByMonth(device.channel(), true);
    EXPECT_FALSE(marked(calendar, QDate(2024, 3, 5)));
}

// A local session draws the dragged zoom rectangle into its frames through
// the drawing callback it was started with.
TEST_F(LocalSource, a_local_session_draws_the_dragged_zoom_rectangle)
{
    addFile("a.mp4", "2024-03-05 08:00:00", "2024-03-05 08:10:00");
    page->setPlaybackState(false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->calendar()->curMonthHasRecord(); }, 10000));
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return page->outstandingSearches() == 0 && page->timeControl()->getAllRecFilesCount(0) == 1; }, 10000));
    kv_draw_callback draw = nullptr;
    void *user = nullptr;
    FakeSdk::instance().script("kv_start_local_playback", [&](FakeCall &c) {
        auto *p = static_cast<_local_playback_param_ *>(c.pointers.at(0));
        draw = p->draw_callback;
        user = p->user;
        return std::intptr_t(0x7200);
    });
    page->show();
    page->resize(1200, 800);
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    ASSERT_NE(draw, nullptr);
    w->videoZoom();
    QWidget *view = w->videoView();
    const auto send = [view](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, QPointF(p), view->mapToGlobal(p), b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(view->width() / 2, view->height() / 2), Qt::NoButton, Qt::LeftButton);
    const int before = FakeSdk::instance().count("kv_draw_rect");
    draw(nullptr, user); // a frame on the player's thread
    EXPECT_EQ(FakeSdk::instance().count("kv_draw_rect"), before + 1);
    send(QEvent::MouseButtonRelease, QPoint(view->width() / 2, view->height() / 2), Qt::LeftButton, Qt::NoButton);
    page->stopAll();
}

TEST_F(LocalSource, synchronous_play_of_workstation_files_is_one_session_that_its_end_stops)
{
    syncDayOfOneFile();
    ASSERT_TRUE(page->isSyncMode());
    page->playAll();
    ASSERT_NE(page->syncSession(), nullptr);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_sync_playback"), 1);
    EXPECT_TRUE(page->window(0)->isPlaying());
    void *member = page->window(0)->playHandle();
    EXPECT_TRUE(devBase::isLocalSessionExist(member));
    // The player reports the end of the synchronous play.
    QCoreApplication::postEvent(page.get(), new QDevDataEvent(kvevent::LocalSyncPlayStatus, R"({"status":"file play end"})",
                                                              nullptr));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->window(0)->isPlaying(); }, 10000));
    EXPECT_EQ(page->syncSession(), nullptr);
    // The window's session ended with the synchronous one, and its record too.
    EXPECT_FALSE(devBase::isLocalSessionExist(member));
}

// A time line jump in synchronous play of workstation files seeks the
// synchronous session to the plain date and time.
TEST_F(LocalSource, a_synchronous_jump_seeks_the_workstation_session)
{
    syncDayOfOneFile();
    page->playAll();
    ASSERT_NE(page->syncSession(), nullptr);
    const int before = FakeSdk::instance().count("kv_seek_by_time");
    emit page->timeControl()->SendChangePos(QTime(8, 5), 0, true);
    const auto seeks = FakeSdk::instance().callsOf("kv_seek_by_time");
    ASSERT_EQ(int(seeks.size()), before + 1);
    EXPECT_EQ(seeks.back().texts.at(0), std::string("2024-03-05 08:05:00"));
    page->stopAll();
}

TEST_F(LocalSource, a_window_stopped_in_synchronous_play_ends_its_own_workstation_session)
{
    syncDayOfOneFile();
    page->playAll();
    void *group = page->syncSession();
    ASSERT_NE(group, nullptr);
    Widget_Playback_Video *w = page->window(0);
    void *member = w->playHandle();
    ASSERT_TRUE(devBase::isLocalSessionExist(member));
    const auto stopsOf = [](void *handle) {
        int n = 0;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_stop_playback"))
            n += c.pointers.at(0) == handle;
        return n;
    };
    w->stop();
    EXPECT_FALSE(w->isPlaying());
    EXPECT_EQ(stopsOf(member), 1) << "the player's session of the window ends with it";
    EXPECT_FALSE(devBase::isLocalSessionExist(member));
    EXPECT_EQ(stopsOf(group), 0) << "the group stays the page's";
    // The page still ends its group, once, and the stopped member is not
    // ended a second time.
    page->stopAll();
    EXPECT_EQ(page->syncSession(), nullptr);
    EXPECT_EQ(stopsOf(group), 1);
    EXPECT_EQ(stopsOf(member), 1);
}

} // namespace
