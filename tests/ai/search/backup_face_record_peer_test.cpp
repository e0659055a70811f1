// The face-record backup dialog against the simulated recorder over the media
// port (the real wrapper and network SDK): one day search per channel, the
// events' spans clipped to the recordings, sizes estimated, files named
// inside the chosen folder, and the tasks handed to the playback page.
#include "SearchLookAids.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvComboBox.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvXPComboBox.h"
#include "RecorderSim.h"
#include "WrapperTestDevice.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvVendorDispatch.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kBackupWaitMs = 30000;

qint64 utc(int h, int m, int s = 0) { return QDateTime(QDate(2024, 3, 5), QTime(h, m, s), Qt::UTC).toSecsSinceEpoch(); }

QJsonObject event(int channel, const QString &name, qint64 start, qint64 end)
{
    return {{"Chn", channel}, {"StrChn", name}, {"StartTime", double(start)}, {"EndTime", QString::number(end)}};
}

struct Handed {
    DeviceIteminfo *device = nullptr;
    QList<_KvFaceRecordTimeInfo> spans;
    bool privateFormat = false;
    int calls = 0;
};

class BackupFaceRecordPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        searchtest::loadClientLook();
        ASSERT_TRUE(dir.isValid());
        catalog.add_demo_day(2);
        catalog.install(sim.sim());
        recorder.m_id = 1;
        recorder.m_name = QStringLiteral("../Gate/NVR");
        recorder.m_conn = devBase::createDev(0);
        // The session takes the simulator fixture's logged-in device in place
        // of the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, recorder.m_conn->m_devHandle);
        recorder.m_conn->m_devHandle = sim.login();
        ASSERT_NE(recorder.m_conn->m_devHandle, nullptr) << sim.status().joined();
        KvBackupFaceRecordWidget::setPlaybackHandOff(
            [this](DeviceIteminfo *d, const QList<_KvFaceRecordTimeInfo> &spans, bool priv) {
                handed.device = d;
                handed.spans = spans;
                handed.privateFormat = priv;
                ++handed.calls;
            });
    }
    void TearDown() override
    {
        KvBackupFaceRecordWidget::setPlaybackHandOff(nullptr);
        // The wrapper device belongs to the simulator's fixture, which ends it.
        devBase *conn = recorder.m_conn;
        recorder.m_conn = nullptr;
        if (conn) {
            conn->m_devHandle = nullptr;
            devBase::destroyDev(&conn);
        }
    }

    void chooseFolder(KvBackupFaceRecordWidget &w, const QString &folder)
    {
        w.folderChooser()->clear();
        w.folderChooser()->addItem(folder);
    }

    kvwraptest::WrapperTestDevice sim;
    devsim::RecorderCatalog catalog;
    DeviceIteminfo recorder{nullptr};
    QTemporaryDir dir;
    Handed handed;
};

} // namespace

TEST_F(BackupFaceRecordPeerTest, two_hits_become_backup_tasks_named_inside_the_folder)
{
    // Two hits on channel 0 (one in each recording), one on channel 1 before
    // the first recording ends; the channel names try to leave the folder.
    const QList<QJsonObject> events{event(0, "../../etc", utc(8, 15), utc(8, 15, 20)),
                                    event(0, "CH1", utc(10, 0), utc(10, 0, 30)),
                                    event(1, "..", utc(9, 29, 55), utc(9, 30))};
    KvBackupFaceRecordWidget w(events, &recorder);
    w.show();
    aitest::savePicture(&w, QStringLiteral("face_record_backup_dialog"));
    chooseFolder(w, dir.path());
    w.privateOption()->setChecked(true);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.okButton()->click();
    EXPECT_FALSE(w.okButton()->isEnabled());
    EXPECT_FALSE(w.preCombo()->isEnabled());
    EXPECT_TRUE(w.cancelButton()->isEnabled());
    EXPECT_EQ(w.runningSearches(), 2) << "one day search per channel";
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.size() == 1; }, kBackupWaitMs));
    EXPECT_EQ(done.first().at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(w.runningSearches(), 0);
    ASSERT_EQ(handed.calls, 1);
    EXPECT_EQ(handed.device, &recorder);
    EXPECT_TRUE(handed.privateFormat);
    ASSERT_EQ(handed.spans.size(), 3);

    const QString folder = QDir(dir.path()).absolutePath();
    const QDateTime wall(QDate(2024, 3, 5), QTime(8, 14, 50));
    EXPECT_EQ(handed.spans.at(0).begin, wall);
    EXPECT_EQ(handed.spans.at(0).end, QDateTime(QDate(2024, 3, 5), QTime(8, 15, 30)));
    // The last hit's span is clipped to the end of the recording.
    EXPECT_EQ(handed.spans.at(2).end, QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
    for (const _KvFaceRecordTimeInfo &t : handed.spans) {
        EXPECT_EQ(QFileInfo(t.targetPath).absolutePath(), folder) << t.targetPath.toStdString();
        EXPECT_TRUE(t.targetPath.endsWith(".rf"));
        EXPECT_GT(t.size, 0u);
        EXPECT_EQ(t.recordType, -1);
        EXPECT_EQ(t.newType, QJsonArray{-1});
        EXPECT_EQ(t.streamType, 0);
    }
    EXPECT_TRUE(QFileInfo(handed.spans.at(1).targetPath).fileName().startsWith("CH1_.._Gate_NVR_20240305 095950_"))
        << handed.spans.at(1).targetPath.toStdString();
    // 40 s of a 90-minute file of 90 MiB.
    EXPECT_EQ(handed.spans.at(0).size, quint64(double(90u << 20) * 40 / 5400));
}

// A folder in which a recording's file would get a path over the 255 bytes a
// download takes (the folder, "/" and "<channel>_<device>_<begin>_<end>_<32
// hexadecimal digits>.rf", the times as "yyyyMMdd hhmmss") keeps the form
// and says why, where each backup task then failed in its row; one byte
// shorter, the paths fit and the tasks are handed on.
TEST_F(BackupFaceRecordPeerTest, a_folder_whose_recording_paths_would_pass_255_bytes_keeps_the_form_and_says_why)
{
    const QList<QJsonObject> events{event(0, "CH1", utc(10, 0), utc(10, 0, 30))};
    const int nameBytes = int(QStringLiteral("CH1_.._Gate_NVR_20240305 095950_20240305 100040_").size()) + 32 + 3;
    const auto folderOf = [&](int bytes) {
        const QString base = QDir(dir.path()).absolutePath() + QStringLiteral("/f");
        const QString folder = base + QString(bytes - int(base.toUtf8().size()), QLatin1Char('f'));
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    };
    const QString fits = folderOf(255 - 1 - nameBytes);
    const QString tooLong = folderOf(255 - 1 - nameBytes + 1);
    KvBackupFaceRecordWidget w(events, &recorder);
    w.privateOption()->setChecked(true);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    chooseFolder(w, tooLong);
    w.okButton()->click();
    EXPECT_TRUE(done.isEmpty());
    EXPECT_TRUE(w.okButton()->isEnabled());
    EXPECT_EQ(w.runningSearches(), 0) << "the recorder was asked";
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4646).arg(255));

    chooseFolder(w, fits);
    w.okButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.size() == 1; }, kBackupWaitMs));
    ASSERT_EQ(handed.calls, 1);
    ASSERT_EQ(handed.spans.size(), 1);
    EXPECT_EQ(handed.spans.first().targetPath.toUtf8().size(), 255) << handed.spans.first().targetPath.toStdString();
}

// The edition that withdraws the private format offers only MP4 here, as
// the download dialogs do.
TEST_F(BackupFaceRecordPeerTest, the_edition_without_the_private_format_offers_only_mp4)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const QList<QJsonObject> events{event(0, "CH1", utc(10, 0), utc(10, 0, 30))};
    for (const bool edition : {false, true}) {
        SCOPED_TRACE(edition);
        settings->hidePrivateFormatEdition = edition;
        KvBackupFaceRecordWidget w(events, &recorder);
        w.show();
        EXPECT_EQ(w.privateOption()->isHidden(), edition);
        EXPECT_FALSE(w.mp4Option()->isHidden());
        if (edition)
            aitest::savePicture(&w, QStringLiteral("face_record_backup_dialog_no_rf"));
    }
    settings->hidePrivateFormatEdition = false;
}

TEST_F(BackupFaceRecordPeerTest, hits_without_recordings_or_folder_hand_on_nothing)
{
    KvBackupFaceRecordWidget w({event(0, "CH1", utc(20, 0), utc(20, 0, 10))}, &recorder);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    chooseFolder(w, QString());
    w.okButton()->click();
    EXPECT_TRUE(done.isEmpty()) << "an empty folder keeps the form";
    EXPECT_TRUE(w.okButton()->isEnabled());
    chooseFolder(w, dir.path());
    w.okButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.size() == 1; }, kBackupWaitMs));
    EXPECT_EQ(done.first().at(0).value<ResultType>(), ResultConfirmed);
    EXPECT_EQ(handed.calls, 0);
}

// The folder is the mount point the system's table names for a removable
// disk that is unplugged (the empty folder is there), or one that is gone:
// the form stays, says the download folder is not there, and nothing is
// handed on or put onto the disk underneath.
TEST_F(BackupFaceRecordPeerTest, a_folder_on_the_empty_mount_point_of_an_unplugged_disk_keeps_the_form)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString point = dir.filePath(QStringLiteral("mnt/kvusb"));
    ASSERT_TRUE(QDir().mkpath(point));
    QString error;
    ASSERT_TRUE(kvtest::useFstab(dir.filePath(QStringLiteral("fstab")), {point}, &error)) << error.toStdString();
    KvBackupFaceRecordWidget w({event(0, "CH1", utc(8, 15), utc(8, 15, 20))}, &recorder);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    for (const QString &folder : {point, dir.filePath(QStringLiteral("gone"))}) {
        SCOPED_TRACE(folder.toStdString());
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        chooseFolder(w, folder);
        w.okButton()->click();
        EXPECT_TRUE(done.isEmpty());
        EXPECT_TRUE(w.okButton()->isEnabled());
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1058));
    }
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(handed.calls, 0);
}

TEST_F(BackupFaceRecordPeerTest, the_device_logging_out_ends_the_dialog)
{
    KvBackupFaceRecordWidget w({event(0, "CH1", utc(8, 15), utc(8, 15, 20))}, &recorder);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    emit recorder.DevLogout(1, 3);
    EXPECT_TRUE(done.isEmpty());
    emit recorder.DevLogout(1, -1);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().at(0).value<ResultType>(), ResultConfirmed);
}
