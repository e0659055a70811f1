// The disk manager on small tmpfs record folders in a private mount
// namespace: a full current folder hands recording on to the next one; with
// every folder full the oldest recordings on the full disks are deleted
// with their pictures and rows (emptied day tables dropped, locked rows and
// rows of files on other disks kept), or the engine is told that no folder is
// left; recordings past the retention period go whether or not disks are full.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalDisk.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvLocalDiskMng.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class DiskManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(dir.isValid());
        kv::setClock(&clock);
        mng.setFileIndex(&index);
        QObject::connect(&mng, &kvLocalDiskMng::diskPathChange, [this](const QString &p) { told << p; });
    }
    void TearDown() override { kv::setClock(nullptr); }
    QString disk(const char *name, qint64 mib)
    {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QString error;
        EXPECT_TRUE(kvtest::mountSmallDisk(path, mib * kMiB, &error)) << error.toStdString();
        return path;
    }
    // A recording of a day with its picture and its row.
    quint64 recording(const QString &folder, const char *day, const char *name, const char *saveTime, bool lock = false)
    {
        const QString dayFolder = folder + QLatin1Char('/') + QLatin1String(day);
        QDir().mkpath(dayFolder);
        const QString path = dayFolder + QLatin1Char('/') + QLatin1String(name);
        for (const QString &p : {path, kvlocaldisk::pictureOf(path)}) {
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'r'));
        }
        KvLocalRecordFileInfo r;
        r.channelId = 101;
        r.path = path;
        r.saveTime = QDateTime::fromString(QLatin1String(saveTime), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        r.saveStartTime = r.saveTime.addSecs(-60);
        r.start = r.saveStartTime;
        r.end = r.saveTime;
        r.lock = lock;
        EXPECT_TRUE(KvLocalRecordFileInfoTable().addRecordFile(r));
        return r.id;
    }
    static QStringList names(const char *day)
    {
        return dbtest::localColumn(QStringLiteral("SELECT replace(filePath, rtrim(filePath, replace(filePath, '/', '')), '') "
                                                  "FROM TLocalRecordFileInfo_%1 ORDER BY ID")
                                       .arg(QLatin1String(day)));
    }
    // The four client folders, made: the pictures on disk p, the videos on disk v.
    static KvClientFolders clientFoldersOn(const QString &p, const QString &v)
    {
        KvClientFolders client;
        client.picture = p + QStringLiteral("/pictures");
        client.devicePicture = p + QStringLiteral("/device-pictures");
        client.video = v + QStringLiteral("/videos");
        client.deviceVideo = v + QStringLiteral("/device-videos");
        for (const QString &f : {client.picture, client.devicePicture, client.video, client.deviceVideo})
            QDir().mkpath(f);
        return client;
    }
    static KvRecordDiskRow row(const QString &path, int kind, quint64 reserveMiB)
    {
        KvRecordDiskRow r;
        r.path = path;
        r.kind = kind;
        r.reservedMiB = reserveMiB;
        return r;
    }

    dbtest::Databases dbs;
    QTemporaryDir dir;
    kv::ManualClock clock{QDateTime(QDate(2024, 3, 20), QTime(12, 0)).toMSecsSinceEpoch()};
    KvLocalRecordFileInfosMng index;
    kvLocalDiskMng mng;
    QStringList told;
};

TEST_F(DiskManager, a_full_current_folder_hands_recording_on_to_the_next_one)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString a = disk("a", 16);
    const QString b = disk("b", 16);
    mng.setOverwriteDays(-1);
    mng.setFolders({row(a, KvRecordDiskRow::kCurrent, 8), row(b, KvRecordDiskRow::kStandby, 8)});
    mng.scanDisk();
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(kvtest::fillDisk(a, 6 * kMiB));
    mng.scanDisk();
    EXPECT_EQ(told, QStringList{b});
    EXPECT_EQ(mng.getRecrodDir(), b);
    const QList<KvRecordDiskRow> rows = mng.folders();
    EXPECT_EQ(rows[0].kind, KvRecordDiskRow::kStandby);
    EXPECT_EQ(rows[0].spaceState, 0);
    EXPECT_EQ(rows[1].kind, KvRecordDiskRow::kCurrent);
    mng.scanDisk(); // nothing new to tell
    EXPECT_EQ(told.size(), 1);
    // Both full and nothing may be deleted: every scan tells that no folder
    // is left, so a recording started again meanwhile stops at once.
    ASSERT_TRUE(kvtest::fillDisk(b, 6 * kMiB));
    mng.scanDisk();
    mng.scanDisk();
    mng.scanDisk();
    EXPECT_EQ(told, (QStringList{b, QString(), QString(), QString()}));
}

// Every folder full: each scan deletes as many of the oldest unlocked
// recordings (with their pictures) as channels record; an emptied day goes
// with its table and its folder.
TEST_F(DiskManager, full_folders_lose_their_oldest_recordings)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString a = disk("a", 16);
    mng.setOverwriteDays(0);
    mng.setRecordingChannels([] { return 2; });
    mng.setFolders({row(a, KvRecordDiskRow::kCurrent, 8)});
    recording(a, "20240301", "1_old_a.mp4", "2024-03-01 08:00:00");
    recording(a, "20240301", "1_old_b.mp4", "2024-03-01 09:00:00");
    recording(a, "20240301", "1_old_locked.mp4", "2024-03-01 07:00:00", true);
    recording(a, "20240301", "1_old_c.mp4", "2024-03-01 10:00:00");
    recording(a, "20240302", "1_next.mp4", "2024-03-02 08:00:00");
    ASSERT_TRUE(kvtest::fillDisk(a, 4 * kMiB));

    mng.scanDisk(); // two channels record: the two oldest go
    EXPECT_EQ(names("20240301"), (QStringList{QStringLiteral("1_old_locked.mp4"), QStringLiteral("1_old_c.mp4")}));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240301/1_old_a.mp4")));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240301/1_old_a.png")));
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/20240301/1_old_c.png")));
    mng.scanDisk(); // the last unlocked one; the locked row keeps the table
    EXPECT_EQ(names("20240301"), QStringList{QStringLiteral("1_old_locked.mp4")});
    mng.scanDisk(); // the next day: emptied and dropped, and its folder with it
    EXPECT_EQ(names("20240302"), QStringList{QStringLiteral("<failed>")});
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240302/1_next.mp4")));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240302")));
    // The day whose table stays keeps its folder (the locked file is in it).
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/20240301")));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(told.isEmpty());
    mng.scanDisk(); // nothing left to delete: no folder is left
    EXPECT_EQ(told, QStringList{QString()});
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/20240301/1_old_locked.mp4")));
}

// A deleted recording gives its record folder (the parent of its day folder)
// room again; with no current folder at all, that folder becomes current. A
// standby folder stays standby while another one is current.
TEST_F(DiskManager, a_deleted_recording_frees_its_folder_and_makes_it_current_when_none_is)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString a = disk("a", 16);
    const QString b = disk("b", 16);
    mng.setOverwriteDays(0);
    mng.setRecordingChannels([] { return 1; });
    mng.setFolders({row(a, KvRecordDiskRow::kStandby, 8), row(b, KvRecordDiskRow::kStandby, 8)});
    recording(b, "20240301", "1_old_b.mp4", "2024-03-01 08:00:00");
    recording(a, "20240302", "1_old_a.mp4", "2024-03-02 08:00:00");
    ASSERT_TRUE(kvtest::fillDisk(a, 4 * kMiB));
    ASSERT_TRUE(kvtest::fillDisk(b, 4 * kMiB));
    Model_ServiceLocator::s_bcurPath.clear();
    mng.scanDisk(); // the oldest, on b, goes: b becomes current
    EXPECT_FALSE(QFileInfo::exists(b + QStringLiteral("/20240301/1_old_b.mp4")));
    // The file dialogs open next in the folder of the deleted file, set on this (the GUI) thread.
    EXPECT_TRUE(Model_ServiceLocator::s_bcurPath.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, b + QStringLiteral("/20240301"));
    QList<KvRecordDiskRow> rows = mng.folders();
    EXPECT_EQ(rows[0].kind, KvRecordDiskRow::kStandby);
    EXPECT_EQ(rows[1].kind, KvRecordDiskRow::kCurrent);
    EXPECT_EQ(rows[1].spaceState, 1);
    EXPECT_EQ(mng.getRecrodDir(), b);
    mng.scanDisk(); // the next one, on a: a has room, b stays current
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240302/1_old_a.mp4")));
    rows = mng.folders();
    EXPECT_EQ(rows[0].kind, KvRecordDiskRow::kStandby);
    EXPECT_EQ(rows[0].spaceState, 1);
    EXPECT_EQ(rows[1].kind, KvRecordDiskRow::kCurrent);
    EXPECT_TRUE(told.isEmpty());
}

// Every folder full: the oldest recordings on the full disk go wherever
// they lie on it, also in a folder no longer listed (they would hold the
// disk full for good); a recording on a disk with room stays, however old,
// since deleting it frees nothing where recording needs room.
TEST_F(DiskManager, a_full_disk_loses_its_oldest_recordings_also_outside_the_listed_folder)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString a = disk("a", 16);
    const QString b = disk("b", 16);
    const QString listed = a + QStringLiteral("/rec");
    const QString former = a + QStringLiteral("/old");
    const QString elsewhere = b + QStringLiteral("/other");
    mng.setOverwriteDays(0);
    mng.setRecordingChannels([] { return 1; });
    mng.setFolders({row(listed, KvRecordDiskRow::kCurrent, 8)});
    recording(elsewhere, "20240228", "1_roomy_disk.mp4", "2024-02-28 08:00:00");
    recording(former, "20240301", "1_former.mp4", "2024-03-01 08:00:00");
    recording(listed, "20240302", "1_listed.mp4", "2024-03-02 08:00:00");
    ASSERT_TRUE(kvtest::fillDisk(a, 4 * kMiB));

    mng.scanDisk();
    EXPECT_FALSE(QFileInfo::exists(former + QStringLiteral("/20240301/1_former.mp4")));
    EXPECT_FALSE(QFileInfo::exists(former + QStringLiteral("/20240301/1_former.png")));
    EXPECT_TRUE(QFileInfo::exists(listed + QStringLiteral("/20240302/1_listed.mp4")));
    mng.scanDisk();
    EXPECT_FALSE(QFileInfo::exists(listed + QStringLiteral("/20240302/1_listed.mp4")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/20240228/1_roomy_disk.mp4")));
    EXPECT_EQ(names("20240228"), QStringList{QStringLiteral("1_roomy_disk.mp4")});
}

TEST_F(DiskManager, recordings_past_the_retention_period_go_whether_or_not_disks_are_full)
{
    const QString a = dir.path() + QStringLiteral("/rec");
    mng.setOverwriteDays(7);
    mng.setFolders({row(a, KvRecordDiskRow::kCurrent, 0)});
    recording(a, "20240312", "8_days.mp4", "2024-03-12 08:00:00");
    // A recording of a folder that recording no longer uses goes as well.
    const QString former = dir.path() + QStringLiteral("/former");
    recording(former, "20240312", "8_days_former.mp4", "2024-03-12 09:00:00");
    recording(a, "20240313", "7_days.mp4", "2024-03-13 08:00:00");
    // A file the operator left in a day folder keeps that folder.
    QFile kept(a + QStringLiteral("/20240313/notes.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    mng.scanDisk();
    EXPECT_EQ(names("20240312"), QStringList{QStringLiteral("<failed>")});
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240312/8_days.mp4")));
    EXPECT_FALSE(QFileInfo::exists(former + QStringLiteral("/20240312/8_days_former.mp4")));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240312")));
    EXPECT_EQ(names("20240313"), QStringList{QStringLiteral("7_days.mp4")});
    clock.advanceMs(24LL * 3600 * 1000);
    mng.scanDisk();
    EXPECT_EQ(names("20240313"), QStringList{QStringLiteral("<failed>")});
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/20240313/notes.txt")));
    EXPECT_TRUE(told.isEmpty());
}

// The sweep of every row's folder: empty day folders go; a day with content,
// a folder that names no day and the row folder itself stay; a row that
// names a file ends the sweep.
TEST_F(DiskManager, the_sweep_removes_only_empty_day_folders_up_to_a_row_that_names_a_file)
{
    const QString a = dir.path() + QStringLiteral("/a");
    const QString file = dir.path() + QStringLiteral("/not-a-folder");
    const QString c = dir.path() + QStringLiteral("/c");
    for (const QString &f : {a + QStringLiteral("/20240301"), a + QStringLiteral("/20240302"), a + QStringLiteral("/archive"),
                             a + QStringLiteral("/20241399"), c + QStringLiteral("/20240301")})
        ASSERT_TRUE(QDir().mkpath(f));
    QFile kept(a + QStringLiteral("/20240302/1_kept.mp4"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    mng.setFolders({row(a + QLatin1Char('/'), KvRecordDiskRow::kCurrent, 0), row(file, KvRecordDiskRow::kStandby, 0),
                    row(c, KvRecordDiskRow::kStandby, 0)});
    Model_ServiceLocator::s_bcurPath.clear();
    mng.delEmptyDir();
    QCoreApplication::processEvents();
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, a) << "the last folder swept, before the row that names a file";
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/20240301")));
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/20240302/1_kept.mp4")));
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/archive")));
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/20241399"))); // no date
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(c + QStringLiteral("/20240301"))); // after the file row
}

} // namespace

namespace {

// The client's picture and video folders on two small disks: only the full
// one is reported and only the writers on its file system stop (a shared
// first character "/" stops nothing else); old alarm snapshot days go, a
// linked day folder is not followed; with room again every flag clears.
TEST_F(DiskManager, a_full_client_folder_is_reported_and_stops_only_the_writers_on_its_disk)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString p = disk("p", 16);
    const QString v = disk("v", 16);
    const QString outside = dir.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile kept(outside + QStringLiteral("/kept.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("x");
    kept.close();
    const QString captures = p + QStringLiteral("/pictures/Alarm Capture");
    for (const char *day : {"20240101", "20240319", "notadate"}) {
        QDir().mkpath(captures + QLatin1Char('/') + QLatin1String(day));
        QFile f(captures + QLatin1Char('/') + QLatin1String(day) + QStringLiteral("/a.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(outside, captures + QStringLiteral("/20230101")));

    KvClientFolders client = clientFoldersOn(p, v);
    client.limitMiB = 8;
    client.keepDays = 30;
    mng.setClientFolders(client);
    QStringList full;
    QList<KvStopFlags> flags;
    QObject::connect(&mng, &kvLocalDiskMng::diskFullReq, [&](const QString &f) { full << f; });
    QObject::connect(&mng, &kvLocalDiskMng::stopFlags, [&](const KvStopFlags &f) { flags << f; });

    mng.scanDisk();
    EXPECT_TRUE(full.isEmpty());
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags.last(), KvStopFlags{});
    EXPECT_TRUE(QFileInfo::exists(captures + QStringLiteral("/20240101"))); // no clean-up while there is room

    ASSERT_TRUE(kvtest::fillDisk(p, 4 * kMiB));
    mng.scanDisk();
    EXPECT_EQ(full, QStringList{client.picture});
    KvStopFlags expected;
    expected.captureAccount = true;
    expected.captureDevice = true;
    EXPECT_EQ(flags.last(), expected);
    EXPECT_FALSE(QFileInfo::exists(captures + QStringLiteral("/20240101")));
    EXPECT_TRUE(QFileInfo::exists(captures + QStringLiteral("/20240319")));
    EXPECT_TRUE(QFileInfo::exists(captures + QStringLiteral("/notadate/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/kept.jpg")));

    // Without the warning switch: no notice and no stop flag.
    client.warn = false;
    mng.setClientFolders(client);
    full.clear();
    mng.scanDisk();
    EXPECT_TRUE(full.isEmpty());
    EXPECT_EQ(flags.last(), KvStopFlags{});

    client.warn = true;
    mng.setClientFolders(client);
    ASSERT_TRUE(QFile::remove(p + QStringLiteral("/.filler")));
    mng.scanDisk();
    EXPECT_TRUE(full.isEmpty());
    EXPECT_EQ(flags.last(), KvStopFlags{});
}

// The old alarm snapshot days go from the picture folder that the login
// names, whichever client folder is full and on whichever disk it lies: the
// direct login's picture folder when its path holds the full folder's, else
// the account login's.
TEST_F(DiskManager, a_full_client_folder_prunes_the_snapshot_days_of_the_picture_folder_the_login_names)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString p = disk("p", 16);
    const QString v = disk("v", 16);
    KvClientFolders client = clientFoldersOn(p, v);
    client.limitMiB = 8;
    client.keepDays = 30;
    const auto oldDay = [](const QString &pictures) { return pictures + QStringLiteral("/Alarm Capture/20240101"); };
    struct Case {
        const char *name;
        bool deviceLogin;
        QString fullDisk;
        QString pruned;
        QString kept;
    } cases[] = {
        {"account login, video folder full on the other disk", false, v, client.picture, client.devicePicture},
        {"direct login, its picture folder full", true, p, client.devicePicture, client.picture},
        {"direct login, its video folder full", true, v, client.picture, client.devicePicture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &pictures : {client.picture, client.devicePicture}) {
            QDir().mkpath(oldDay(pictures));
            QFile f(oldDay(pictures) + QStringLiteral("/a.jpg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        client.deviceLogin = c.deviceLogin;
        mng.setClientFolders(client);
        ASSERT_TRUE(kvtest::fillDisk(c.fullDisk, 4 * kMiB));
        mng.scanDisk();
        EXPECT_FALSE(QFileInfo::exists(oldDay(c.pruned)));
        EXPECT_TRUE(QFileInfo::exists(oldDay(c.kept) + QStringLiteral("/a.jpg")));
        ASSERT_TRUE(QFile::remove(c.fullDisk + QStringLiteral("/.filler")));
    }
}

} // namespace

namespace {

TEST(DiskFullNotice, names_the_folder_not_its_first_character)
{
    const QString text = LoadStringFromID(kvLocalDiskMng::kDiskFullText);
    EXPECT_EQ(kvLocalDiskMng::diskFullText(QStringLiteral("/mnt/cams/pictures/")), QStringLiteral("/mnt/cams/pictures ") + text);
    EXPECT_EQ(kvLocalDiskMng::diskFullText(QStringLiteral("/home/op/video")), QStringLiteral("/home/op/video ") + text);
}

// The text follows a folder, in this notice and in every notice of a full
// folder: it says the folder is on a full disk ("<folder> disk is full."
// read as if the folder were a disk).
TEST(DiskFullNotice, reads_as_a_sentence_about_the_folder)
{
    if (LoadStringFromID(kvLocalDiskMng::kDiskFullText).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    EXPECT_EQ(kvLocalDiskMng::diskFullText(QStringLiteral("/home/op/video")),
              QStringLiteral("/home/op/video is on a full disk."));
}

TEST_F(DiskManager, every_third_scan_measures_the_free_sizes_afresh_for_the_table)
{
    const QString a = dir.path() + QStringLiteral("/a");
    QDir().mkpath(a);
    KvRecordDiskRow r;
    r.path = a;
    r.kind = KvRecordDiskRow::kCurrent;
    r.reservedMiB = 0;
    r.freeMiB = 1;
    mng.setFolders({r});
    int fresh = 0;
    QObject::connect(&mng, &kvLocalDiskMng::UpdataFreesize, [&] { ++fresh; });
    for (int scan = 1; scan <= 6; ++scan) {
        mng.scanDisk();
        EXPECT_EQ(fresh, scan / 3) << scan;
    }
    EXPECT_GT(mng.folders().at(0).freeMiB, 1u);
}

TEST_F(DiskManager, a_full_video_folder_deletes_the_oldest_alarm_recordings_on_its_own_disk_only)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString p = disk("p", 16);
    const QString v = disk("v", 16);
    KvClientFolders client;
    client.picture = p + QStringLiteral("/pictures");
    client.video = v + QStringLiteral("/videos");
    client.deviceVideo = v + QStringLiteral("/device-videos");
    for (const QString &f : {client.picture, client.video, client.deviceVideo})
        QDir().mkpath(f);
    client.limitMiB = 8;
    client.keepDays = 0;
    client.alarmChannels = [] { return 1; };
    KvLocalAlarmRecordFileInfoTable alarms;
    mng.setAlarmRecordIndex(&alarms);
    mng.setClientFolders(client);
    // Alarm recordings of an old day: on the full disk, on the other disk,
    // and on the full disk but outside the video folders (an older folder).
    auto alarmRecording = [&](const QString &folder, const char *name) {
        const QString day = folder + QStringLiteral("/Alarm Record/20240101");
        QDir().mkpath(day);
        const QString path = day + QLatin1Char('/') + QLatin1String(name);
        for (const QString &f : {path, kvlocaldisk::pictureOf(path)}) {
            QFile file(f);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("a");
        }
        KvLocalRecordFileInfo r;
        r.channelId = 7;
        r.path = path;
        r.saveTime = QDateTime(QDate(2024, 1, 1), QTime(10, 0));
        r.saveStartTime = r.saveTime.addSecs(-60);
        r.start = r.saveStartTime;
        r.end = r.saveTime;
        EXPECT_TRUE(alarms.addRecordFile(&r));
        return path;
    };
    const QString onFull = alarmRecording(client.video, "a.mp4");
    const QString otherDisk = alarmRecording(client.picture, "b.mp4");
    const QString outsideFolders = alarmRecording(v + QStringLiteral("/elsewhere"), "c.mp4");

    ASSERT_TRUE(kvtest::fillDisk(v, 4 * kMiB));
    mng.scanDisk();
    EXPECT_FALSE(QFileInfo::exists(onFull));
    EXPECT_FALSE(QFileInfo::exists(kvlocaldisk::pictureOf(onFull)));
    EXPECT_TRUE(QFileInfo::exists(otherDisk));
    EXPECT_FALSE(QFileInfo::exists(outsideFolders)); // on the full disk: it goes with its row
}

} // namespace
