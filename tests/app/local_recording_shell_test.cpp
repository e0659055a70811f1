// Scheduled recording in the client: the device tree's local recording calls
// reach the engine while it is installed and nothing after the close; start
// takes the current record folder of the settings file for the engine and
// shares the folder list with the configuration window.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "GlobalArg.h"
#include "KvAppAlarmRecording.h"
#include "KvAppLocalRecording.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "LocalRecOperatModel.h"
#include "kvDiskWorkThreadWrap.h"
#include "kvLocalRecDiskModel.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "KvLocalRecordOperator.h"
#include "KvRecordFolders.h"
#include "KvShellServices.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvLocalRecordPage.h"
#include "kvLocalSetRecPath.h"
#include "kvChannelData.h"
#include "kvLocalDiskMng.h"
#include "kvTreeEnv.h"
#include "localrecordscheduleModelMng.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTableView>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A client settings file of its own in a temporary folder: when the case
// ends, however it ends, the folder list is emptied and the settings path is
// the one the program had.
struct RecordingProfile {
    RecordingProfile() : savedSettings(*GlobalArg::settingConfigPath())
    {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
    }
    ~RecordingProfile()
    {
        KvRecordFolders::instance()->setFolders({});
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
    }
    QTemporaryDir dir;
    const QString savedSettings;
};

// Runs one statement on Local.db as an earlier run would have left it.
bool plantLocal(const QString &sql)
{
    bool planted = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) { planted = db->execSql(sql); });
    return planted;
}

TEST(LocalRecordingShell, the_tree_reaches_the_engine_until_the_close)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    RecordingProfile profile;
    // The saved record folders: one unused, one current.
    const QString unused = profile.dir.path() + QStringLiteral("/unused");
    const QString current = profile.dir.path() + QStringLiteral("/rec");
    QDir().mkpath(unused);
    QDir().mkpath(current);
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 2);
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Filepath"), unused);
        s->setValue(QStringLiteral("status"), 0);
        s->setArrayIndex(1);
        s->setValue(QStringLiteral("Filepath"), current);
        s->setValue(QStringLiteral("status"), 2);
        s->endArray();
    }
    // The configuration window's own folders (kind 3) stay in the list.
    KvRecordFolderEntry pictures;
    pictures.path = profile.dir.path() + QStringLiteral("/pictures");
    pictures.kind = KvRecordFolderEntry::kClientFolderKind;
    KvRecordFolders::instance()->setFolders({pictures});

    kvapplocalrec::installServices();
    ASSERT_NE(kvapplocalrec::engine(), nullptr);
    QStringList statuses;
    QObject::connect(kvapplocalrec::engine(), &KvLocalRecordOperator::localRecordStatusChanegeReq,
                     [&](quint64 id, int code) { statuses << QStringLiteral("%1:%2").arg(id).arg(code); });
    kvChannelData channel;
    channel.setID(101);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10);
    EXPECT_EQ(statuses, QStringList{QStringLiteral("101:10")});
    kvTreeEnv::instance()->stopLocalRecord(&channel);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10); // listed anew: reported again
    EXPECT_EQ(statuses.size(), 2);

    kvapplocalrec::start();
    EXPECT_EQ(kvapplocalrec::disks()->getRecrodDir(), current);
    EXPECT_EQ(kvapplocalrec::engine()->recordPath(), current);
    // The configuration window sees the record folders and its own.
    const QList<KvRecordFolderEntry> listed = KvRecordFolders::instance()->folders();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[1].path, current);
    EXPECT_EQ(listed[1].kind, 2);
    EXPECT_EQ(listed[2].path, pictures.path);
    // The client's folders are settings read at each use: a folder changed in
    // the configuration reaches the disk scan without a restart.
    const QString videos = profile.dir.path() + QStringLiteral("/videos-moved");
    KvAppSettingItemBase::settings()->setValue(KvAppSettings::instance()->file_video.key, videos);
    EXPECT_TRUE(kvtest::waitUntil([] { return kvapplocalrec::disks()->clientFolders().video ==
                                              KvAppSettings::instance()->file_video.value(); },
                                  15000));
    EXPECT_EQ(kvapplocalrec::disks()->clientFolders().video, videos);
    kvapplocalrec::stop(); // the listed channel ends with Stopped
    EXPECT_EQ(statuses.last(), QStringLiteral("101:2"));
    const int told = statuses.size();
    EXPECT_EQ(kvapplocalrec::engine(), nullptr);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10); // nothing listens any more
    EXPECT_EQ(statuses.size(), told);
    EXPECT_EQ(KvRecordFolders::instance()->folders().size(), 3);
}

TEST(LocalRecordingShell, page_ten_shows_the_listed_channels_and_the_close_keeps_their_switches_for_the_next_start)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    RecordingProfile profile;
    const QString current = profile.dir.path() + QStringLiteral("/rec");
    QDir().mkpath(current);
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Filepath"), current);
        s->setValue(QStringLiteral("status"), 2);
        s->endArray();
    }
    ASSERT_TRUE(plantLocal(QStringLiteral("INSERT INTO TLocalRecordSchedule (ChannelID, StrategyID, IsChecked, IsStart) VALUES (101, 7, 0, 0)")));

    kvapplocalrec::installServices();
    kvapplocalrec::start();
    kvapplocalrec::installPage();
    KvShellServices::PageCreator create = KvShellServices::instance()->pageCreator(kvLocalRecordSchedule::kPageNumber);
    ASSERT_TRUE(bool(create));
    std::unique_ptr<QWidget> widget(create(nullptr));
    auto *page = qobject_cast<kvLocalRecordSchedule *>(widget.get());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(kvapplocalrec::ensureRecordFolder(nullptr)); // a current folder: no dialog

    kvChannelData channel;
    channel.setID(101);
    channel.setLocalRecordStrategyID(7);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10);
    QCoreApplication::processEvents();
    QAbstractItemModel *table = page->recManager()->recordTable()->model();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->index(0, 5).data().toString(), LoadStringFromID(1005));
    // The hot key's switch checks the channel and starts it in the current folder.
    page->OpenOrCloseRecordSchedule();
    EXPECT_TRUE(channel.getIsStart());
    EXPECT_EQ(kvapplocalrec::engine()->recordPath(), current);

    widget.reset();
    kvapplocalrec::stop();
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT IsChecked || ':' || IsStart FROM TLocalRecordSchedule WHERE ChannelID = 101")),
              QStringList{QStringLiteral("1:1")});
}

// Without a record folder, opening the local record page asks for one first:
// the page opens when the dialog is saved (the page then says whether a
// folder is set), not when it is closed.
TEST(LocalRecordingShell, the_record_folder_dialog_opens_the_page_when_saved_and_not_when_closed)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    RecordingProfile profile;
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    kvapplocalrec::installServices();
    kvapplocalrec::start();
    ASSERT_NE(kvapplocalrec::diskModel(), nullptr);
    ASSERT_TRUE(kvapplocalrec::diskModel()->currentFolder().isEmpty());

    QStringList titles;
    bool save = true;
    kvwidgets::setDialogRunner([&titles, &save](Dialog_Base *frame) {
        titles << frame->getDialogTitle()->title();
        auto *content = qobject_cast<kvLocalSetRecPath *>(frame->contentWidget());
        if (!content)
            return int(ResultCancelled);
        // The operator presses Save, or closes the dialog from its title bar.
        QTimer::singleShot(0, frame, [frame, content, save] {
            if (save)
                content->findChild<QPushButton *>(QStringLiteral("tablebtn"))->click();
            else
                frame->getDialogTitle()->closeButton()->click();
        });
        return frame->exec();
    });
    EXPECT_TRUE(kvapplocalrec::ensureRecordFolder(nullptr));
    save = false;
    EXPECT_FALSE(kvapplocalrec::ensureRecordFolder(nullptr));
    kvwidgets::setDialogRunner(nullptr);
    // Titled by what it picks (1071 "File path" is the configuration file dialog's).
    EXPECT_EQ(titles, QStringList({LoadStringFromID(4580), LoadStringFromID(4580)}));
    EXPECT_FALSE(titles.first().isEmpty());
    kvapplocalrec::stop();
}

// A stored manual recording puts its channel into the schedule service's
// alarm-and-manual list, the one the device tree shows at the next start:
// once per channel, also for a channel listed by an earlier run.
TEST(LocalRecordingShell, a_stored_manual_recording_lists_its_channel_once_with_the_schedule_service)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    ASSERT_TRUE(plantLocal(QStringLiteral("INSERT INTO TAlarmAndManualSchedule (ChannelID, IsChecked, IsStart) VALUES (202, 1, 0)")));
    kvapplocalrec::installServices();
    kvappalarm::installRecordSpanReader();
    localrecordscheduleModelMng *schedules = kvapplocalrec::strategies();
    ASSERT_NE(schedules, nullptr);
    schedules->init(nullptr);

    KvLocalManualRecordFileInfoTable manual;
    const QDateTime start(QDate(2024, 3, 15), QTime(10, 0, 0));
    const auto record = [&](quint64 channel) {
        auto *entry = new KvLocalRecordFileInfo;
        entry->channelId = channel;
        entry->path = QStringLiteral("/nowhere/20240315/manual-%1.kv").arg(channel);
        entry->start = start;
        entry->saveStartTime = start;
        manual.AddLocalManualRecordToList(entry);
        manual.getChannelToDb(channel, start.addSecs(60));
    };
    record(101);
    record(101); // the second store finds the channel listed
    record(202); // listed by an earlier run
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelID || ':' || IsChecked || ':' || IsStart FROM "
                                                 "TAlarmAndManualSchedule ORDER BY ChannelID")),
              (QStringList{QStringLiteral("101:1:0"), QStringLiteral("202:1:0")}));
    QStringList listed;
    for (const KvLocalRecordPlan *plan : schedules->alarmManualPlans())
        listed << QString::number(plan->ChannelID);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("101"), QStringLiteral("202")}));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalManualRecordFileInfo")),
              QStringList{QStringLiteral("3")});
    kvapplocalrec::stop();
}

} // namespace

namespace {

// Every record folder full with overwrite on: each scan of the client's disk
// manager deletes one oldest file per channel that scheduled recording
// records (the count the recording page's channel table holds), and the day
// folder goes with its emptied day table.
TEST(LocalRecordingShell, an_overwrite_scan_deletes_one_oldest_file_per_recording_channel)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    RecordingProfile profile;
    const QString current = profile.dir.path() + QStringLiteral("/rec");
    QDir().mkpath(current);
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Filepath"), current);
        s->setValue(QStringLiteral("status"), 2);
        // A reserve no disk holds: the folder counts as full.
        s->setValue(QStringLiteral("reservedSize"), Q_UINT64_C(1) << 40);
        s->endArray();
        s->setValue(KvAppSettings::instance()->localRecord_overwriteIndex.key, 0);
    }
    kvapplocalrec::installServices();
    kvapplocalrec::start();
    kvLocalDiskMng *disks = kvapplocalrec::disks();
    ASSERT_NE(disks, nullptr);
    // The scans below run one at a time on this thread.
    disks->stopDiskMng();
    ASSERT_TRUE(kvtest::waitUntil([disks] { return !disks->worker()->isThreadRun(); }, 15000));
    KvLocalRecordFileInfosMng index;
    disks->setFileIndex(&index);

    // Three channels listed, checked and started from the recording page.
    std::vector<std::unique_ptr<kvChannelData>> channels;
    for (quint64 id : {101, 102, 103}) {
        channels.push_back(std::make_unique<kvChannelData>());
        channels.back()->setID(id);
        kvTreeEnv::instance()->insertLocalRecordRow(channels.back().get(), 10);
    }
    QCoreApplication::processEvents(); // the channel table lists them
    LocalRecOperatModel *operations = kvapplocalrec::pageServices().operations;
    ASSERT_NE(operations, nullptr);
    ASSERT_EQ(operations->rowCount(), 3);
    operations->onCheckStateChange(Qt::Checked);
    operations->StartCheckedRecord(current);
    ASSERT_EQ(operations->getRecordChs(), 3);

    const QString day = current + QStringLiteral("/20240301");
    QDir().mkpath(day);
    for (int i = 0; i < 5; ++i) {
        KvLocalRecordFileInfo r;
        r.channelId = 101;
        r.path = day + QStringLiteral("/101_%1.mp4").arg(i);
        for (const QString &p : {r.path, day + QStringLiteral("/101_%1.png").arg(i)}) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024, 'r'));
        }
        r.saveTime = QDateTime(QDate(2024, 3, 1), QTime(8 + i, 0));
        r.saveStartTime = r.saveTime.addSecs(-60);
        r.start = r.saveStartTime;
        r.end = r.saveTime;
        ASSERT_TRUE(KvLocalRecordFileInfoTable().addRecordFile(r));
    }
    const auto left = [] {
        return dbtest::localColumn(QStringLiteral("SELECT replace(filePath, rtrim(filePath, replace(filePath, '/', '')), '') "
                                                  "FROM TLocalRecordFileInfo_20240301 ORDER BY ID"));
    };
    disks->scanDisk(); // the three oldest
    EXPECT_EQ(left(), (QStringList{QStringLiteral("101_3.mp4"), QStringLiteral("101_4.mp4")}));
    EXPECT_FALSE(QFileInfo::exists(day + QStringLiteral("/101_2.mp4")));
    EXPECT_FALSE(QFileInfo::exists(day + QStringLiteral("/101_2.png")));
    EXPECT_TRUE(QFileInfo::exists(day + QStringLiteral("/101_3.mp4")));
    disks->scanDisk(); // the last two; the emptied day goes, table and folder
    EXPECT_EQ(left(), QStringList{QStringLiteral("<failed>")});
    EXPECT_FALSE(QFileInfo::exists(day));
    EXPECT_TRUE(QFileInfo::exists(current));

    disks->setFileIndex(nullptr);
    kvapplocalrec::stop();
}

} // namespace
