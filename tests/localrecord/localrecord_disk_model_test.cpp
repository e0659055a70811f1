// The record folders as the settings file keeps them and the disk table
// shows them: the first start's folder with its reserve (measured on small
// tmpfs homes in a private mount namespace), checked folders saved as current
// and standby and read back, a folder that is gone dropped, and the current
// folder kept while recording runs.
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvLocalRecordSchedule.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "kvLocalRecDiskModel.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DiskModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedSettings = *GlobalArg::settingConfigPath();
        savedHome = qgetenv("HOME");
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
    }
    void TearDown() override
    {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
        qputenv("HOME", savedHome);
    }
    // Plants the saved array: path and status per entry.
    void plant(const QList<QPair<QString, int>> &entries)
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            s->setArrayIndex(i);
            s->setValue(QStringLiteral("Filepath"), entries[i].first);
            s->setValue(QStringLiteral("status"), entries[i].second);
            s->setValue(QStringLiteral("reservedSize"), 1024);
            s->setValue(QStringLiteral("retainSize"), QStringLiteral("1.000"));
        }
        s->endArray();
        s->sync();
    }
    QString folder(const char *name)
    {
        const QString p = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(p);
        return p;
    }
    QTemporaryDir dir;
    QString savedSettings;
    QByteArray savedHome;
};

// The reserve's text is GB with one decimal: 8976 MiB reads "8.8", never the
// "8.784" that writing the MiB remainder after the point would give.
TEST_F(DiskModel, the_first_start_offers_a_home_folder_with_a_reserve_from_its_room)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    struct Case {
        const char *name;
        qint64 mib;
        quint64 reserve;
        const char *text;
        quint64 free;
    };
    for (const Case &c : {Case{"small", 10000, 8976, "8.8", 1024}, Case{"large", 512000, 9216, "9.0", 512000 - 9216}}) {
        const QString home = dir.path() + QStringLiteral("/home_") + QLatin1String(c.name);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(home, c.mib << 20, &error)) << error.toStdString();
        qputenv("HOME", home.toLocal8Bit());
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/first_%1.ini").arg(QLatin1String(c.name));
        kvLocalRecDiskModel model;
        model.load();
        ASSERT_EQ(model.rowCount(), 1) << c.name;
        const KvRecordDiskRow row = model.folderRows().at(0);
        EXPECT_TRUE(row.path.startsWith(home + QLatin1Char('/'))) << c.name << " " << row.path.toStdString();
        EXPECT_TRUE(row.path.endsWith(QLatin1String("/localRecordFile"))) << c.name;
        EXPECT_TRUE(QFileInfo(row.path).isDir()) << c.name;
        EXPECT_EQ(row.kind, KvRecordDiskRow::kUnused) << c.name;
        EXPECT_EQ(row.reservedMiB, c.reserve) << c.name;
        EXPECT_EQ(row.sizeText, QLatin1String(c.text)) << c.name;
        EXPECT_NEAR(double(row.freeMiB), double(c.free), 2.0) << c.name;
        EXPECT_EQ(row.spaceState, 1) << c.name;
        EXPECT_FALSE(row.isRoot) << c.name;
        EXPECT_TRUE(model.currentFolder().isEmpty()) << c.name;
        EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << c.name;
        EXPECT_EQ(model.data(model.index(0, 5)).toString(), QLatin1String(c.text)) << c.name;
    }
}

TEST_F(DiskModel, a_saved_folder_without_a_reserve_text_reads_three_and_is_measured_again_on_request)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = dir.path() + QStringLiteral("/disk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, qint64(200) << 20, &error)) << error.toStdString();
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Filepath"), disk);
        s->setValue(QStringLiteral("status"), 2);
        s->setValue(QStringLiteral("reservedSize"), 100);
        s->endArray();
        s->sync();
    }
    kvLocalRecDiskModel model;
    model.load();
    ASSERT_GE(model.folderRows().size(), 1);
    EXPECT_EQ(model.folderRows().at(0).sizeText, QStringLiteral("3"));
    EXPECT_EQ(model.folderRows().at(0).spaceState, 1);
    // The disk fills up: the next measurement finds no room left above the reserve.
    QFile fill(disk + QStringLiteral("/fill.bin"));
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 150; ++i)
        fill.write(block);
    fill.close();
    model.updateDiskSizeRsp();
    const KvRecordDiskRow row = model.folderRows().at(0);
    EXPECT_EQ(row.spaceState, 0);
    EXPECT_LT(row.freeMiB, quint64(60));
}

TEST_F(DiskModel, checked_folders_are_saved_as_current_and_standby_and_read_back)
{
    const QString a = folder("a");
    const QString b = folder("b");
    const QString gone = dir.path() + QStringLiteral("/gone");
    plant({{gone, 2}, {a, 0}, {b, 0}});
    kvLocalRecDiskModel model;
    model.load();
    ASSERT_EQ(model.rowCount(), 2); // the folder that is gone is dropped
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), a);
    EXPECT_EQ(model.data(model.index(1, 1)).toInt(), 2);
    int header = -1;
    QObject::connect(&model, &kvLocalRecDiskModel::checkStateToHeaderView, [&](int s) { header = s; });
    EXPECT_TRUE(model.setData(model.index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(header, 1);
    model.onCheckStateChange(Qt::Checked);
    model.setShownReserve(1, 8976, QStringLiteral("8.766"));
    ASSERT_TRUE(model.SaveDiskChangeState());
    EXPECT_EQ(header, 2);
    EXPECT_EQ(model.currentFolder(), a);

    KvAppSettingItemBase::closeSettings();
    QSettings file(*GlobalArg::settingConfigPath(), QSettings::IniFormat);
    const int n = file.beginReadArray(QStringLiteral("LocalRecordSaveMng"));
    ASSERT_EQ(n, 2);
    QStringList saved;
    for (int i = 0; i < n; ++i) {
        file.setArrayIndex(i);
        saved << QStringLiteral("%1 %2 %3 %4")
                     .arg(QFileInfo(file.value(QStringLiteral("Filepath")).toString()).fileName(),
                          file.value(QStringLiteral("status")).toString(), file.value(QStringLiteral("reservedSize")).toString(),
                          file.value(QStringLiteral("retainSize")).toString());
    }
    file.endArray();
    EXPECT_EQ(saved, (QStringList{QStringLiteral("a 2 1024 1.000"), QStringLiteral("b 1 8976 8.766")}));

    kvLocalRecDiskModel again;
    again.load();
    ASSERT_EQ(again.rowCount(), 2);
    EXPECT_EQ(again.currentFolder(), a);
    EXPECT_EQ(again.folderRows().at(1).kind, KvRecordDiskRow::kStandby);
    EXPECT_EQ(again.folderRows().at(1).reservedMiB, 8976u);
    EXPECT_EQ(again.data(again.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

TEST_F(DiskModel, the_current_folder_is_kept_while_recording_runs)
{
    const QString a = folder("a");
    const QString b = folder("b");
    plant({{a, 2}, {b, 1}});
    bool recording = true;
    kvLocalRecDiskModel model;
    model.setRecordingProbe([&] { return recording; });
    model.load();
    model.setRecording(true);
    EXPECT_EQ(model.data(model.index(0, 7)).toString(), LoadStringFromID(kvLocalRecDiskModel::kRecordingText));
    EXPECT_TRUE(model.data(model.index(1, 7)).toString().isEmpty());
    // Another reserve for the standby folder is fine while recording.
    model.setShownReserve(1, 2048, QStringLiteral("2.000"));
    EXPECT_TRUE(model.SaveDiskChangeState());
    // Unchecking or moving the current one is not.
    model.setData(model.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
    EXPECT_FALSE(model.SaveDiskChangeState());
    EXPECT_EQ(model.currentFolder(), a);
    model.setData(model.index(0, 0), int(Qt::Checked), Qt::CheckStateRole);
    model.setShownPath(0, folder("c"));
    EXPECT_FALSE(model.SaveDiskChangeState());
    recording = false;
    model.setData(model.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
    EXPECT_TRUE(model.SaveDiskChangeState());
    EXPECT_EQ(model.currentFolder(), b);
    // Sizes of 0 MiB show as empty cells.
    kvLocalRecDiskModel shown;
    shown.load();
    EXPECT_FALSE(shown.data(shown.index(0, 3)).toString().isEmpty());
}

// A record folder that is itself the mount point of a disk mounted by hand
// (/mnt/<disk>, /media/usb0), whether kept from before and seen mounted at a
// start or chosen while mounted: once the disk is unmounted its folder is
// still there, empty, on the system disk, and the scheduled recording gets
// no file rather than one written there (the next start drops the folder
// as it drops one that is gone); with the disk back it records there again.
TEST_F(DiskModel, a_record_folder_that_was_a_mount_point_is_away_once_its_disk_is_unmounted)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // As start-up does once the settings are read.
    settings->keepMountedFolders();
    const QString other = folder("other");
    struct Case {
        const char *how;
        bool chosenNow;
    };
    for (const Case &c : {Case{"kept from before", false}, Case{"chosen now", true}}) {
        SCOPED_TRACE(c.how);
        const QString disk = dir.path() + QStringLiteral("/mnt/") + QLatin1String(c.chosenNow ? "chosen" : "kept");
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, qint64(200) << 20, &error)) << error.toStdString();
        plant({{c.chosenNow ? other : disk, 2}});
        kvLocalRecDiskModel model;
        model.load();
        ASSERT_EQ(model.rowCount(), 1);
        if (c.chosenNow) {
            model.setShownPath(0, disk);
            ASSERT_TRUE(model.SaveDiskChangeState());
        }
        ASSERT_EQ(model.currentFolder(), disk);
        kvlocalrecord::RecordFileName r;
        r.recordPath = model.currentFolder();
        r.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        r.channelId = 57;
        r.channelName = QStringLiteral("Door");
        EXPECT_EQ(kvlocalrecord::recordFileName(r), disk + QStringLiteral("/20240305/57_Door_20240305140709.mp4"));

        QProcess umount;
        umount.start(QStringLiteral("umount"), {disk});
        ASSERT_TRUE(umount.waitForFinished(kvtest::deadlineMs(10000)));
        ASSERT_EQ(umount.exitCode(), 0) << umount.readAllStandardError().constData();
        ASSERT_TRUE(QFileInfo(disk).isDir()) << "the mount point stays, on the disk underneath";
        EXPECT_TRUE(kvlocalrecord::recordFileName(r).isEmpty());
        EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // A later start, from the settings file, is not fooled either.
        KvAppSettingItemBase::closeSettings();
        settings->keepMountedFolders();
        kvLocalRecDiskModel later;
        later.load();
        for (const KvRecordDiskRow &row : later.folderRows())
            EXPECT_NE(row.path, disk);

        ASSERT_TRUE(kvtest::mountSmallDisk(disk, qint64(200) << 20, &error)) << error.toStdString();
        EXPECT_EQ(kvlocalrecord::recordFileName(r), disk + QStringLiteral("/20240305/57_Door_20240305140709.mp4"));
    }
}

} // namespace
