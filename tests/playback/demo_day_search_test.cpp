// The demo day 2024-03-05 as an operator finds it on the event, backup and
// smart tabs, under the client's own style sheet: the day is picked in each
// tab's calendar by a click on its day button (whose digits must show), the
// tab searches the simulated recorder's catalogue through the real session
// layer and lists the day's recordings or motion hits; a day without
// recordings says so on the event tab and leaves the backup tab's ruler empty.
#include "CXmlLanguage.h"
#include "DatePickAids.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "RecorderSim.h"
#include "Widget_Event_Playback.h"
#include "Widget_Playback_Option.h"
#include "Widget_Playback_Smart.h"
#include "Widget_Playback_TimeCtrl.h"
#include "WrapperTestDevice.h"
#include "kvDevThread.h"
#include "kvPlayVideoBackupWidget.h"
#include "kvVideoTimeControl.h"
#include "recordInfo.h"
#include "widget_basic_playback.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include "KvAppSettings.h"
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 20000;
constexpr int kChannels = 2;
constexpr int kTextNoRecord = 152;
const QDate kDemoDay(2024, 3, 5);
const QDate kEmptyDay(2024, 3, 6);

class DemoDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pbdates::applyClientStyleSheet());
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        catalog.add_demo_day(kChannels);
        catalog.add_demo_smart_hits(kChannels);
        catalog.install(device.sim());
        ASSERT_TRUE(sim.login(device, kChannels, kWaitMs));
        env.devs[1] = sim.dev.get();
    }
    void TearDown() override
    {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        QCoreApplication::processEvents();
        sim.channels.clear();
        sim.dev.reset();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
        UnInitXmlLanguage();
        qApp->setStyleSheet(QString());
    }
    QList<kvChannelData *> firstChannel() const { return {sim.channels[0].get()}; }
    // The message shown after `done` holds, read before it hides itself.
    QString messageAfter(const std::function<bool()> &done)
    {
        QString shown;
        kvtest::waitUntil([&] {
            if (shown.isEmpty())
                shown = kvtest::takeShownMessage(helper);
            return done() && !shown.isEmpty();
        }, kWaitMs);
        return shown;
    }

    Model_MsgHelper helper;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(kChannels)};
    devsim::RecorderCatalog catalog;
    pvsim::SimDevice sim;
};

TEST_F(DemoDay, event_tab_lists_the_two_recordings_of_the_picked_day)
{
    Widget_Event_Playback page;
    page.resize(1280, 800);
    page.setCheckedChannelSource([this] { return firstChannel(); });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    ASSERT_NO_FATAL_FAILURE(pbdates::pickDay(page.startField(), kDemoDay, QStringLiteral("demo_day_event_picker.png")));
    ASSERT_NO_FATAL_FAILURE(pbdates::pickDay(page.endField(), kDemoDay, QStringLiteral("demo_day_event_picker_end.png")));
    // The pick keeps each field's time of day: the whole day.
    EXPECT_EQ(page.startField()->getDateTime(), QDateTime(kDemoDay, QTime(0, 0, 0)));
    EXPECT_EQ(page.endField()->getDateTime(), QDateTime(kDemoDay, QTime(23, 59, 59)));
    kvtest::waitUntil([&] { return page.searchButton()->isEnabled(); }, kWaitMs);
    kvtest::takeShownMessage(helper);

    page.searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.searchButton()->isEnabled() && !page.results().isEmpty(); }, kWaitMs));
    const QList<recordInfo> &rows = page.results();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].startTimeText, QStringLiteral("08:00:00"));
    EXPECT_EQ(rows[0].endTimeText, QStringLiteral("09:30:00"));
    EXPECT_EQ(rows[1].startTimeText, QStringLiteral("09:40:00"));
    EXPECT_EQ(rows[1].endTimeText, QStringLiteral("11:00:00"));
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/demo_day_event_rows.png"));

    // The next day has no recordings: the tab says so.
    kvtest::takeShownMessage(helper);
    page.startField()->setDateTime(QDateTime(kEmptyDay, QTime(0, 0, 0)));
    page.endField()->setDateTime(QDateTime(kEmptyDay, QTime(23, 59, 59)));
    page.searchRecFilesByDay();
    EXPECT_EQ(messageAfter([&] { return page.searchButton()->isEnabled(); }), LoadStringFromID(kTextNoRecord));
    EXPECT_TRUE(page.results().isEmpty());
}

TEST_F(DemoDay, backup_tab_draws_the_recordings_of_the_picked_day_and_leaves_an_empty_day_without_a_word)
{
    kvPlayVideoBackupWidget page;
    page.resize(1280, 800);
    page.setCheckedChannelSource([this] { return firstChannel(); });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    ASSERT_NO_FATAL_FAILURE(pbdates::pickDay(page.dateStart(), kDemoDay, QStringLiteral("demo_day_backup_picker.png")));
    ASSERT_NO_FATAL_FAILURE(pbdates::pickDay(page.dateEnd(), kDemoDay, QStringLiteral("demo_day_backup_picker_end.png")));
    kvtest::waitUntil([&] { return page.outstandingSearches() == 0; }, kWaitMs);
    kvtest::takeShownMessage(helper);

    page.searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.outstandingSearches() == 0; }, kWaitMs));
    const QList<_KvDownloadInfo> rows = page.timeControl()->getAllRecordList();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].files.size(), 2);
    EXPECT_EQ(rows[0].files[0].begin, QDateTime(kDemoDay, QTime(8, 0, 0)));
    EXPECT_EQ(rows[0].files[1].begin, QDateTime(kDemoDay, QTime(9, 40, 0)));
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/demo_day_backup_bars.png"));
    // The backup button beside the ruler shows its text whole, inside the page.
    QPushButton *backup = page.backupButton();
    const QRect onPage(backup->mapTo(&page, QPoint(0, 0)), backup->size());
    EXPECT_LT(onPage.right(), page.width() - 1);
    EXPECT_GE(backup->width(), backup->fontMetrics().horizontalAdvance(backup->text()) + 16);

    page.dateStart()->setDateTime(QDateTime(kEmptyDay, QTime(0, 0, 0)));
    page.dateEnd()->setDateTime(QDateTime(kEmptyDay, QTime(23, 59, 59)));
    page.searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.outstandingSearches() == 0; }, kWaitMs));
    EXPECT_TRUE(page.searchButton()->isEnabled());
    EXPECT_TRUE(page.timeControl()->getAllRecordList().isEmpty());
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
}

TEST_F(DemoDay, smart_tab_finds_both_motion_hits_of_the_picked_day)
{
    // The recorder tells in its login reply that it searches smart (control bit 28).
    QJsonObject facts{{QStringLiteral("ControlBit"), double(1u << 28)}};
    sim.dev->m_paramWrap->init(1, facts, 0, false);
    Widget_Playback_Smart page;
    page.resize(1280, 800);
    QList<kvChannelData *> checked = firstChannel();
    page.setCheckedChannelSource([&checked] { return checked; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    ASSERT_NO_FATAL_FAILURE(pbdates::clickDay(page.calendar(), kDemoDay));
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/demo_day_smart_calendar.png"));
    EXPECT_EQ(page.calendar()->getSelectDate(), kDemoDay);
    page.searchCalendarRecFilesByMonth();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.outstandingSearches() == 0; }, kWaitMs));
    ASSERT_TRUE(page.calendar()->curMonthHasRecord());

    page.searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.timeControl()->getAllRecFilesCount(0) == 2; }, kWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.outstandingSearches() == 0; }, kWaitMs));
}

TEST_F(DemoDay, backup_tab_of_the_mirad_edition_refuses_the_main_stream_over_the_relay_and_searches_the_sub_stream)
{
    kvPlayVideoBackupWidget page;
    page.setCheckedChannelSource([this] { return firstChannel(); });
    page.dateStart()->setDateTime(QDateTime(kDemoDay, QTime(0, 0, 0)));
    page.dateEnd()->setDateTime(QDateTime(kDemoDay, QTime(23, 59, 59)));
    kvtest::waitUntil([&] { return page.outstandingSearches() == 0; }, kWaitMs);
    kvtest::takeShownMessage(helper);
    KvAppSettings *s = KvAppSettings::instance();
    const bool was = s->isMirad;
    s->isMirad = true;
    sim.dev->m_relayMode = true;
    QSignalSpy started(&page, &kvPlayVideoBackupWidget::BackupStartDialog);
    page.searchRecFilesByDay();
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1338));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(page.outstandingSearches(), 0);
    EXPECT_TRUE(page.searchButton()->isEnabled());
    EXPECT_TRUE(page.timeControl()->getAllRecordList().isEmpty());

    // The sub stream passes the relay: the day is found.
    auto *option = qobject_cast<Widget_Playback_Option *>(page.searchOption());
    ASSERT_NE(option, nullptr);
    option->findChild<QRadioButton *>(QStringLiteral("m_pCbSubStreamType"))->setChecked(true);
    page.searchRecFilesByDay();
    const bool found = kvtest::waitUntil(
        [&] { return page.outstandingSearches() == 0 && !page.timeControl()->getAllRecordList().isEmpty(); }, kWaitMs);
    s->isMirad = was;
    sim.dev->m_relayMode = false;
    ASSERT_TRUE(found);
    EXPECT_EQ(page.timeControl()->getAllRecordList().at(0).streamType, 1);
    EXPECT_EQ(started.count(), 1);
}

// The demo's recent days as the remote playback page searches one that has
// passed: its last recording, the motion one of 22:40, ends within the day and
// is listed with the fifteen before it; the next day starts at midnight.
TEST_F(DemoDay, remote_playback_lists_the_last_recording_of_a_past_demo_day)
{
    catalog.add_recent_days(kChannels, 3, devsim::utc_seconds(2024, 3, 9, 12, 0));
    const QList<kvChannelData *> checked = firstChannel();
    widget_basic_playback page(nullptr, 4);
    page.setCheckedChannelSource([&checked] { return checked; });
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    const QDate past(2024, 3, 8);
    page.calendar()->setSelectDate(past);
    page.searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return page.outstandingSearches() == 0 && page.timeControl()->getAllRecFilesCount(0) > 0; }, kWaitMs));
    const QList<_recfile_info_t> *files = page.timeControl()->getAllRecFiles(0);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 16);
    EXPECT_EQ(files->first().beginText, QStringLiteral("2024-03-08 00:00:00"));
    EXPECT_EQ(files->last().beginText, QStringLiteral("2024-03-08 22:40:00"));
    EXPECT_EQ(files->last().endText, QStringLiteral("2024-03-08 23:59:59"));
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/demo_recent_day_last_recording.png"));
}

} // namespace
