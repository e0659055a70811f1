// The event playback tab with the workstation as record source: the day
// search reads the scheduled recordings of a temporary Local.db, leaves out
// an entry whose channel the device no longer has (the rest is still
// listed), and a delete removes the checked files and their rows.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvEventPlayBack.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvPicPlayBackWidget.h"
#include "KvCalendars.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Image.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PlaybackDeviceFixture.h"
#include "PreviewTestEnv.h"
#include "Widget_DialogBase.h"
#include "Widget_Event_Playback.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "Dialog_Base.h"
#include "kvLocalRecordBars.h"
#include "kvEventRecordFields.h"
#include "devBase.h"
#include "kvChannelData.h"

#include <QDir>
#include "KvAppSettings.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EventLocal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        // A fresh Local.db has none of the day tables an earlier test made.
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        device = pbtest::makeDevice(env, 2);
        page = pbtest::makeEventPage(device);
        page->setPlaybackState(false);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        pbtest::settle();
        device = {};
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    QString add(quint64 channelId, const char *start)
    {
        const QString folder = files.path() + QStringLiteral("/20240305");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/ch%1_%2.rf").arg(channelId).arg(QString::fromLatin1(start).remove(':'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(2048, 'r'));
        f.close();
        KvLocalRecordFileInfo r;
        r.channelId = channelId;
        r.path = path;
        r.saveStartTime = QDateTime(QDate(2024, 3, 5), QTime::fromString(QLatin1String(start), "hh:mm:ss"));
        r.start = r.saveStartTime;
        r.end = r.start.addSecs(600);
        r.saveTime = r.end;
        EXPECT_TRUE(index.addRecordFile(r));
        return path;
    }
    void search()
    {
        page->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->searchButton()->isEnabled(); }, 10000));
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    KvLocalRecordFileInfoTable index;
    Model_MsgHelper helper;
    pvtest::Env env;
    pbtest::DeviceWithChannels device;
    std::unique_ptr<Widget_Event_Playback> page;
};

TEST_F(EventLocal, an_entry_of_a_channel_not_in_the_tree_is_skipped_and_the_rest_listed)
{
    add(101, "09:00:00");
    add(999, "08:00:00"); // its channel is gone from the device
    const QString early = add(102, "07:00:00");
    search();
    const QList<recordInfo> &r = page->results();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].localFilePath, early);
    EXPECT_EQ(r[0].channel, 1);
    EXPECT_EQ(r[0].startTimeText, "07:00:00");
    EXPECT_EQ(r[0].endTimeText, "07:10:00");
    EXPECT_EQ(r[0].typeText, "N"); // scheduled recording
    EXPECT_EQ(r[0].sizeBytes, 2048);
    // The device it belongs to; no device search found it.
    EXPECT_EQ(kveventrec::extra(r[0], kveventrec::DeviceId), qint64(device.dev->deviceId()));
    EXPECT_EQ(kveventrec::extra(r[0], kveventrec::Session), 0);
    EXPECT_GT(kveventrec::extra(r[0], kveventrec::Key), 0); // its table row
    EXPECT_EQ(r[1].startTimeText, "09:00:00");
    EXPECT_FALSE(page->table()->isColumnHidden(KvEventPlayBackModel::ColLock));
    EXPECT_TRUE(page->deleteButton()->isVisibleTo(page.get()));
}

// The tables' answer lists every entry of the day; one whose times the
// tables do not hold as complete is left out even when both are set.
// A workstation record played from the list plays in the pop-up window as
// a workstation file: its window is in local mode and holds that file, the
// bar takes the workstation type's record type and colour, and no device is
// searched.
TEST_F(EventLocal, a_row_plays_its_workstation_file_in_the_pop_up_window)
{
    const QString path = add(101, "09:00:00");
    search();
    ASSERT_EQ(page->results().size(), 1);
    const recordInfo record = page->results().at(0);
    struct Seen {
        int shown = 0;
        bool remote = true;
        QStringList files;
        QList<_recfile_info_t> bars;
    } seen;
    kvwidgets::setDialogRunner([&seen](Dialog_Base *dialog) {
        if (auto *w = dialog->findChild<Widget_Playback_Fisheye *>()) {
            ++seen.shown;
            seen.remote = w->video()->getPlayMode();
            for (const KvLocalRecordFileInfo &f : w->video()->shownLocalFiles())
                seen.files << f.path;
            if (QList<_recfile_info_t> *bars = w->getAllRecFiles())
                seen.bars = *bars;
        }
        return int(ResultCancelled);
    });
    const int searches = FakeSdk::instance().count("kv_search_record_by_day");
    page->OperateRes(0, 8);
    ASSERT_TRUE(kvtest::waitUntil([&seen] { return seen.shown == 1; }, 5000));
    EXPECT_FALSE(seen.remote);
    EXPECT_EQ(seen.files, QStringList{path});
    ASSERT_EQ(seen.bars.size(), 1);
    const kvlocalbars::TypeLook look = kvlocalbars::lookOf(int(record.recordType), false);
    EXPECT_EQ(seen.bars[0].detail.type, look.type);
    EXPECT_EQ(seen.bars[0].fillColor, look.colour);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), searches);
}

TEST_F(EventLocal, only_entries_whose_times_are_complete_are_listed)
{
    add(102, "06:00:00"); // a stored day, so the tables are asked
    page->searchRecFilesByDay();
    ASSERT_FALSE(page->searchButton()->isEnabled());
    auto row = [&](const char *start, bool complete, bool valid) {
        KvLocalRecordFileInfo r;
        r.channelId = 101;
        r.path = files.path() + QStringLiteral("/%1.rf").arg(QString::fromLatin1(start).remove(':'));
        r.start = QDateTime(QDate(2024, 3, 5), QTime::fromString(QLatin1String(start), "hh:mm:ss"));
        r.end = valid ? r.start.addSecs(600) : QDateTime();
        r.hasTimes = complete;
        return r;
    };
    const QList<KvLocalRecordFileInfo> rows{row("07:00:00", true, true), row("08:00:00", false, true),
                                            row("09:00:00", true, false), row("10:00:00", true, true)};
    QLocalPbDataEvent answer(kvevent::LocalRecordFiles, 0, QDate(2024, 3, 5), QVariant::fromValue(rows));
    QCoreApplication::sendEvent(page.get(), &answer);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->searchButton()->isEnabled(); }, 10000));
    QStringList starts;
    for (const recordInfo &r : page->results())
        starts << r.startTimeText;
    EXPECT_TRUE(starts.contains("07:00:00")) << starts.join(' ').toStdString();
    EXPECT_TRUE(starts.contains("10:00:00")) << starts.join(' ').toStdString();
    EXPECT_FALSE(starts.contains("08:00:00")) << starts.join(' ').toStdString();
    EXPECT_FALSE(starts.contains("09:00:00")) << starts.join(' ').toStdString();
}

TEST_F(EventLocal, the_tolva_edition_lists_workstation_results_without_type_and_lock_columns)
{
    KvAppSettings *s = KvAppSettings::instance();
    const bool was = s->isTolva;
    s->isTolva = true;
    add(101, "09:00:00");
    search();
    s->isTolva = was;
    ASSERT_EQ(page->results().size(), 1);
    EXPECT_TRUE(page->table()->isColumnHidden(KvEventPlayBackModel::ColType));
    EXPECT_TRUE(page->table()->isColumnHidden(KvEventPlayBackModel::ColLock));
}

TEST_F(EventLocal, delete_removes_the_checked_files_and_their_rows)
{
    const QString a = add(101, "09:00:00");
    const QString b = add(102, "07:00:00");
    search();
    ASSERT_EQ(page->model()->rowCount(), 2);
    page->model()->setData(page->model()->index(0, KvEventPlayBackModel::ColCheck), Qt::Checked,
                           KvEventPlayBackModel::kCheckRole);
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++asked;
        return int(ResultConfirmed);
    });
    page->deleteRecords();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->results().size() == 1; }, 10000));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(page->results()[0].localFilePath, a);
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(615));

    // Nothing checked: nothing is offered.
    page->deleteRecords();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1712));
}

// The day flags of the workstation mark the month of the marked date
// field; a whole-day search that finds nothing on a marked day removes the
// mark and the stored flag, so the next month pass leaves the day unmarked.
TEST_F(EventLocal, month_marks_from_the_stored_flags_and_stale_ones_removed)
{
    KvLocalAlarmTable flags;
    Model_ServiceLocator::setLocalAlarmFlags(&flags);
    flags.updateLocalAlarm(QDate(2024, 3, 5), 101, KvLocalAlarmTable::kManualRecord, MonVideo);
    flags.updateLocalAlarm(QDate(2024, 3, 9), 102, KvLocalAlarmTable::kScheduleRecord, MonVideo);
    flags.updateLocalAlarm(QDate(2024, 3, 12), 102, 7, MonPicture); // pictures do not mark recordings
    KvDateTimeEdit *field = page->startField();
    auto marked = [field](int day) {
        field->setDateTime(QDateTime(QDate(2024, 3, day), QTime(0, 0, 0)));
        field->GetCalendar()->setSelectDate(QDate(2024, 3, day));
        return field->curDateHasRecord();
    };
    field->GetCalendar()->setSelectDate(QDate(2024, 3, 5));
    page->searchRecFilesByMonth(QDate(2024, 3, 5));
    ASSERT_TRUE(kvtest::waitUntil([&] { return marked(9); }, 10000));
    EXPECT_TRUE(marked(5));
    EXPECT_FALSE(marked(12));
    EXPECT_FALSE(marked(6));

    // 2024-03-05 holds no recording of the checked channels (only one of a
    // channel gone from the device): the search clears its mark and flag.
    add(999, "08:00:00");
    ASSERT_TRUE(marked(5));
    search();
    EXPECT_TRUE(page->results().isEmpty());
    EXPECT_FALSE(marked(5));
    page->searchRecFilesByMonth(QDate(2024, 3, 5));
    ASSERT_TRUE(kvtest::waitUntil([&] { return marked(9); }, 10000));
    EXPECT_FALSE(marked(5));
    Model_ServiceLocator::setLocalAlarmFlags(nullptr);
}

// The picture tab marks the days with workstation pictures of the checked
// channels when it shows its workstation source.
TEST_F(EventLocal, picture_tab_marks_days_with_workstation_pictures)
{
    KvLocalAlarmTable flags;
    Model_ServiceLocator::setLocalAlarmFlags(&flags);
    flags.updateLocalAlarm(QDate(2024, 3, 7), 102, 0, MonPicture); // motion
    flags.updateLocalAlarm(QDate(2024, 3, 8), 102, KvLocalAlarmTable::kManualRecord, MonVideo);
    Widget_Playback_Image pictures;
    pictures.setCheckedChannelSource([this] { return device.all(); });
    pictures.calendar()->setSelectDate(QDate(2024, 3, 1));
    pictures.onBtnSwitchClicked(); // workstation source: month pass
    auto marked = [&pictures](int day) {
        pictures.calendar()->setSelectDate(QDate(2024, 3, day));
        return pictures.calendar()->curDateHasRecord();
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return marked(7); }, 10000));
    EXPECT_FALSE(marked(8));
    pictures.onBtnSwitchClicked(); // device source: the workstation marks go
    EXPECT_FALSE(marked(7));
    Model_ServiceLocator::setLocalAlarmFlags(nullptr);
}

} // namespace
