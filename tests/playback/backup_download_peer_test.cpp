// Downloads from the playback dialogs to files on the workstation, through
// the backup page, the task model, the real device wrapper and the
// simulated recorder: a one-minute cut of 25 frames a second comes out as
// about 1500 frames with rising time stamps, as ffprobe reads them; a
// record file chosen by file comes out whole; a protected private file
// opens only with its password.
#include "DaySearchReply.h"
#include "DeviceIteminfo.h"
#include "DownloadRecordings.h"
#include "DownloadSim.h"
#include "KvDecimalText.h"
#include "CXmlLanguage.h"
#include "KvCutRecordings.h"
#include "EventDownloadStart.h"
#include "KvEventDownloadWidget.h"
#include "KvPlayer.h"
#include "KvSmallDisk.h"
#include "KvOneDeviceTree.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "Widget_Playback_DownloadRecord_File.h"
#include "KvPBDownloadFileModel.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPBBackupRecordModel.h"
#include "kvPlayVideoBackupWidget.h"
#include "kvPlaybackBackup.h"
#include "KvDateTimeEdit.h"
#include "kvCutBackupRecordWidget.h"
#include "kvVideoTimeControl.h"
#include <QDateTimeEdit>
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "query_set.h"
#include "ops_test_util.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvinputpsdwidget.h"
#include "record/DiskSync.h"
#include "record/KvFrameHead.h"
#include "record/KvPrivateRecordFile.h"
#include "kvVendorDispatch.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QProgressBar>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr quint64 kDevice = 31;
constexpr std::uint64_t kFrameUs = 40000; // 25 frames a second

std::uint64_t utcUs(int h, int m, int s)
{
    return std::uint64_t(QDateTime(QDate(2024, 3, 5), QTime(h, m, s), Qt::UTC).toSecsSinceEpoch()) * 1000000ull;
}

// The fixture's pictures repeated at 25 frames a second from `from` for `seconds`.
devsim::DownloadRecording minute(std::uint64_t from, int seconds)
{
    const auto base = devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    return devsim::looped_recording(base, from, seconds, kFrameUs);
}

// Presentation times of the video frames, in seconds.
std::vector<double> frameTimes(const std::string &path)
{
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" +
                            path + "' 2>/dev/null";
    std::vector<double> out;
    if (FILE *f = ::popen(cmd.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            out.push_back(kvtext::read_decimal(line).value); // '.' whatever the locale
        ::pclose(f);
    }
    return out;
}

class BackupDownloadPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // As the client's start-up does: the recordings layer tells a file
        // that could not be written.
        kvcutrec::installBackupNotices();
        kvtest::installOneDevice(env, device, channel);
        dl.script({rec});
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, device.m_conn->m_devHandle);
        device.m_conn->m_devHandle = sim.login();
        ASSERT_NE(device.m_conn->m_devHandle, nullptr) << sim.status().joined();
    }
    void TearDown() override
    {
        dl.stop();
        kvwidgets::setDialogRunner(nullptr);
        devBase *conn = device.m_conn;
        device.m_conn = nullptr;
        // The wrapper device belongs to the simulator's fixture, which ends it.
        conn->m_devHandle = nullptr;
        devBase::destroyDev(&conn);
        kvTreeEnv::install(nullptr);
    }
    // The cut 09:40:00-`to` of the window's recording 09:40-11:00 as the
    // cut dialog hands it on, in the chosen format.
    QMap<QString, KvDownload_Cut> cutFromDialog(bool mp4, bool *encrypt, const QTime &to = QTime(9, 41, 0),
                                                QString folder = QString())
    {
        if (folder.isEmpty())
            folder = dir.path();
        KvBackupRecordFile file;
        file.unionFlag = 2;
        file.recordType = 4;
        file.begin = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
        file.end = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0)));
        file.size = 80 * 60 * 100000;
        KvDownload_Cut cut;
        cut.channel = &channel;
        cut.begin = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
        cut.end = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), to));
        cut.files << file;

        Widget_Playback_DownloadRecord_Cut dialog(QTime(8, 0, 0), QTime(11, 0, 0));
        dialog.setDownloadPath(folder);
        (mp4 ? dialog.mp4Radio() : dialog.privateRadio())->setChecked(true);
        dialog.SetCutInfo(cut, 0);
        EXPECT_GT(dialog.InitDownloadWnd(true), 0.0);
        QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
        dialog.downloadFile();
        EXPECT_EQ(done.count(), 1);
        *encrypt = dialog.isNeedEncry();
        return dialog.m_mapDownloadFile;
    }
    // The backup page with the cuts as its tasks, the message shown before cleared.
    static std::unique_ptr<kvPlayVideoBackupWidget> backupOf(const QMap<QString, KvDownload_Cut> &cuts, bool encrypt)
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        auto backup = std::make_unique<kvPlayVideoBackupWidget>();
        backup->addRemoteBackupByTime(cuts, encrypt);
        return backup;
    }
    // Runs the cuts through the backup page to the end of the download.
    bool download(const QMap<QString, KvDownload_Cut> &cuts, bool encrypt, int waitMs = 60000)
    {
        kvPlayVideoBackupWidget backup;
        backup.addRemoteBackupByTime(cuts, encrypt);
        if (backup.model()->tasks().size() != 1)
            return false;
        return kvtest::waitUntil([&] { return backup.model()->tasks().at(0)->status == Finished; }, waitMs);
    }

    QTemporaryDir dir;
    // No case waits for a protocol time-out, and on the fast protocol clock a
    // stall of a fraction of a second on a loaded machine ended the download
    // link and the download was asked again: the real clock, from before the
    // login.
    kvnettest::TimeScale realClock{1};
    kvwraptest::WrapperTestDevice sim;
    kvtest::OneDeviceTreeEnv env{kDevice};
    DeviceIteminfo device{nullptr};
    kvChannelData channel;
    devsim::DownloadDevice dl{sim.sim()};
    const devsim::DownloadRecording rec = minute(utcUs(9, 40, 0), 60);
};

TEST_F(BackupDownloadPeer, cut_of_one_minute_downloads_to_mp4)
{
    bool encrypt = true;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt);
    ASSERT_EQ(cuts.size(), 1);
    EXPECT_FALSE(encrypt);
    const QString target = cuts.firstKey();
    EXPECT_TRUE(target.endsWith(QStringLiteral(".mp4"))) << target.toStdString();
    ASSERT_TRUE(download(cuts, encrypt));
    {

        const std::string probe = opstest::probe(target.toStdString());
        ASSERT_EQ(probe.rfind("h264,", 0), 0u) << probe;
        const int frames = std::atoi(probe.c_str() + 5);
        EXPECT_NEAR(frames, 1500, 25);
        const std::vector<double> times = frameTimes(target.toStdString());
        ASSERT_FALSE(times.empty());
        for (std::size_t i = 1; i < times.size(); ++i)
            ASSERT_GT(times[i], times[i - 1]) << "frame " << i;
        const auto requests = dl.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].by_time);
    }
}

// A recorder that refuses a download with an answer of its own (busy for a
// while): the row says that the device refused it and that it is asked
// again, the operator is told once, the download is asked again every
// second and, once the recorder takes it, completes.
TEST_F(BackupDownloadPeer, a_download_the_recorder_refuses_with_an_answer_of_its_own_is_asked_again_until_it_is_taken)
{
    if (LoadStringFromID(4642).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    constexpr std::uint16_t kAnswerOfItsOwn = 1;
    dl.refuse_first(2, kAnswerOfItsOwn);
    bool encrypt = true;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt);
    ASSERT_EQ(cuts.size(), 1);
    const auto backup = backupOf(cuts, encrypt);
    ASSERT_EQ(backup->model()->tasks().size(), 1);
    const _BackupRecord_info_t *task = backup->model()->tasks().at(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return task->status == Refused; }, 30000)) << task->status;
    EXPECT_EQ(backup->model()->data(backup->model()->index(0, 5)).toString(), LoadStringFromID(4643));
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4642));
    backup->resize(1600, 400);
    backup->show();
    kvtest::savePicture(backup->grab().toImage(), QStringLiteral("backup_list_refused_row.png"));
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("backup_list_refused_notice.png"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return task->status == Finished; }, 60000)) << task->status;
    EXPECT_EQ(dl.requests().size(), 3u);
    EXPECT_FALSE(frameTimes(cuts.firstKey().toStdString()).empty());
}

// A recorder that keeps refusing: the download is asked again, once a
// second, for as long as the task runs; the operator's stop ends it.
TEST_F(BackupDownloadPeer, a_download_the_recorder_keeps_refusing_is_asked_again_until_the_task_is_stopped)
{
    constexpr std::uint16_t kAnswerOfItsOwn = 1;
    dl.refuse_first(1 << 20, kAnswerOfItsOwn);
    bool encrypt = true;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt);
    ASSERT_EQ(cuts.size(), 1);
    // The links the client holds before the download: each request after
    // them goes on a link of its own.
    const int sessionLinks = sim.sim().connection_count();
    const auto backup = backupOf(cuts, encrypt);
    ASSERT_EQ(backup->model()->tasks().size(), 1);
    const _BackupRecord_info_t *task = backup->model()->tasks().at(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return dl.requests().size() >= 3; }, 30000)) << dl.requests().size();
    EXPECT_EQ(task->status, Refused);
    backup->model()->StopSingleRecord(0);
    EXPECT_EQ(task->status, Stopped);
    // What the client sent before the stop is counted once the simulator
    // has read each download link to its end (the stopped download closes
    // them): a request sent just before the stop and read after it is not
    // taken for one asked after it.
    const bool everyLinkRead = kvtest::waitUntil(
        [&] {
            const int links = sim.sim().connection_count();
            for (int link = sessionLinks; link < links; ++link)
                if (!sim.sim().wait_closed(link, 0))
                    return false;
            return links == sim.sim().connection_count();
        },
        10000);
    ASSERT_TRUE(everyLinkRead) << "a download link stayed open after the stop";
    const std::size_t asked = dl.requests().size();
    EXPECT_FALSE(kvtest::waitUntil([&] { return dl.requests().size() > asked; }, 2500)) << "asked after the stop";
}

// A task whose target path is over what a download takes (a folder chosen
// before, the settings' record folder): its row says the path is too long
// and the operator is told why, where it said only "Unavailable"; the next
// task runs.
TEST_F(BackupDownloadPeer, a_target_path_over_the_download_limit_is_told_in_its_row_and_the_next_task_runs)
{
    if (LoadStringFromID(4645).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    bool encrypt = true;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt);
    ASSERT_EQ(cuts.size(), 1);
    // First in the list (the tasks run in path order).
    QString deep = dir.path() + QStringLiteral("/!");
    while (deep.toUtf8().size() < 250)
        deep += QStringLiteral("/Загрузки");
    ASSERT_TRUE(QDir().mkpath(deep));
    QMap<QString, KvDownload_Cut> both = cuts;
    both.insert(deep + QStringLiteral("/clip.mp4"), cuts.first());
    const auto backup = backupOf(both, encrypt);
    ASSERT_EQ(backup->model()->tasks().size(), 2);
    const _BackupRecord_info_t *tooLong = backup->model()->tasks().at(0);
    ASSERT_TRUE(tooLong->fileName.startsWith(deep));
    EXPECT_EQ(tooLong->status, PathTooLong);
    EXPECT_EQ(backup->model()->data(backup->model()->index(0, 5)).toString(), LoadStringFromID(4644));
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4645).arg(255));
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("backup_list_path_too_long_notice.png"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return backup->model()->tasks().at(1)->status == Finished; }, 60000));
    EXPECT_EQ(dl.requests().size(), 1u) << "only the other task asked for";
}

// A cut of ten minutes: the file's times follow the recording's, rising
// from packet to packet and spanning its length (a recorder that repeats
// the same pictures still stamps them with its running clock).
TEST_F(BackupDownloadPeer, cut_of_ten_minutes_keeps_the_recording_times_in_mp4)
{
    const devsim::DownloadRecording ten = minute(utcUs(9, 40, 0), 600);
    dl.script({ten});
    bool encrypt = true;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt, QTime(9, 50, 0));
    ASSERT_EQ(cuts.size(), 1);
    const QString target = cuts.firstKey();
    ASSERT_TRUE(download(cuts, encrypt, 240000));
    const std::vector<double> times = frameTimes(target.toStdString());
    ASSERT_NEAR(double(times.size()), 15000.0, 50.0);
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]) << "frame " << i << " of " << times.size();
    // 25 frames a second all the way: 600 s less the frames before the first key frame.
    EXPECT_NEAR(times.back() - times.front(), 600.0, 2.0);
    EXPECT_NEAR(times[1] - times[0], double(kFrameUs) / 1e6, 1e-3);
}

// The seconds a full-disk notice says the download got of `whole`; -1
// when the notice is not that one.
int heldSecsOf(const QString &shown, const QString &whole)
{
    const QRegularExpression held(
        QRegularExpression::escape(LoadStringFromID(4350).arg(QStringLiteral("HELDTIME"), whole))
            .replace(QStringLiteral("HELDTIME"), QStringLiteral("0:0(\\d):(\\d\\d)")));
    const QRegularExpressionMatch m = held.match(shown);
    if (!m.hasMatch() || m.capturedStart() != 0 || m.capturedLength() != shown.size())
        return -1;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

// A cut from 9:40 to `cutEnd` of a recording of `seconds` from 9:40 into a
// folder on a small disk of its own, which `spoil` makes unfit after the
// dialog took the folder and before the backup page starts the download: the
// task's state, the notice the operator was shown (its picture saved as
// `picture`) and the target file.
struct SpoiledDownload {
    int status = -1;
    QString shown;
    QString target;
};

class BackupDownloadPeerDisk : public BackupDownloadPeer {
protected:
    SpoiledDownload run(const std::function<bool(const QString &folder, qint64 clipBytes)> &spoil,
                        const QString &picture, int seconds = 120, const QTime &cutEnd = QTime(9, 42, 0))
    {
        SpoiledDownload out;
        if (LoadStringFromID(4350).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        const devsim::DownloadRecording clip = minute(utcUs(9, 40, 0), seconds);
        dl.script({clip});
        qint64 clipBytes = 0;
        for (const auto &f : clip.frames)
            clipBytes += qint64(f.size());
        const QString small = dir.path() + QStringLiteral("/small");
        QString error;
        // Room for the dialog's check (the cut's estimate and 10 MiB more).
        EXPECT_TRUE(kvtest::mountSmallDisk(small, 64LL << 20, &error)) << error.toStdString();
        bool encrypt = true;
        const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt, cutEnd, small);
        if (cuts.size() != 1 || !spoil(small, clipBytes))
            return out;
        out.target = cuts.firstKey();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        kvPlayVideoBackupWidget backup;
        backup.addRemoteBackupByTime(cuts, encrypt);
        const bool ended = backup.model()->tasks().size() == 1 &&
                           kvtest::waitUntil([&] { return backup.model()->tasks().at(0)->status >= Finished; }, 60000);
        // A spoil may have stood the writers' flush clock still.
        kvrec::setFlushClock(nullptr);
        if (!ended)
            return out;
        out.status = backup.model()->tasks().at(0)->status;
        if (Msg()->popup() && Msg()->popup()->isVisible()) {
            out.shown = Msg()->popup()->textLabel()->text();
            kvtest::savePicture(Msg()->popup()->grab().toImage(), picture);
        }
        return out;
    }
};

// The disk fills once the download has begun: the download stops at the
// first frame it cannot write, its row says the record file error, and the
// operator is told that the disk is full and how far the file got of the
// two minutes (as the file plays it). The file keeps what it wrote under
// its own name.
TEST_F(BackupDownloadPeerDisk, a_disk_that_fills_during_a_download_is_told_with_how_far_the_file_got)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // Room for about a third of the clip.
    const SpoiledDownload d = run([](const QString &folder, qint64 clip) { return kvtest::fillDisk(folder, clip / 3); },
                                  QStringLiteral("download_disk_full_notice.png"));
    EXPECT_EQ(d.status, StorageFileError);
    ASSERT_TRUE(QFile::exists(d.target));
    const int heldSecs = heldSecsOf(d.shown, QStringLiteral("0:02:00"));
    ASSERT_GE(heldSecs, 0) << d.shown.toStdString();
    // What the file plays, as ffprobe reads it: the time the notice names.
    const std::vector<double> times = frameTimes(d.target.toStdString());
    ASSERT_FALSE(times.empty());
    EXPECT_GT(heldSecs, 0);
    EXPECT_LT(heldSecs, 120);
    EXPECT_NEAR(double(heldSecs), times.back() - times.front(), 2.0);
}

// The disk takes every frame of a half-minute cut but not all that the MP4
// writer holds back for the close (its cache and its index; the writers'
// flush clock stands still): the task ends in the record file error, never
// finished, and the notice says that the disk is full and how far the file
// got, as it plays after its close.
TEST_F(BackupDownloadPeerDisk, a_disk_that_fills_only_at_the_files_close_is_told_as_full_with_how_far_the_file_got)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    qint64 clipBytes = 0;
    const SpoiledDownload d = run(
        [&clipBytes](const QString &folder, qint64 clip) {
            clipBytes = clip;
            if (clip >= 480LL * 1024 || !kvtest::fillDisk(folder, clip - 150 * 1024))
                return false;
            kvrec::setFlushClock([] { return std::int64_t(0); });
            return true;
        },
        QStringLiteral("download_close_disk_full_notice.png"), 30, QTime(9, 40, 30));
    ASSERT_LT(clipBytes, 480LL * 1024) << "the cut must fit the MP4 writer's cache";
    EXPECT_EQ(d.status, StorageFileError);
    EXPECT_EQ(dl.requests().size(), 1u);
    const int heldSecs = heldSecsOf(d.shown, QStringLiteral("0:00:30"));
    ASSERT_GE(heldSecs, 0) << d.shown.toStdString();
    const std::vector<double> times = frameTimes(d.target.toStdString());
    ASSERT_FALSE(times.empty());
    EXPECT_LT(heldSecs, 30);
    EXPECT_NEAR(double(heldSecs), times.back() - times.front(), 2.0);
}

// A disk with room that takes no writes (made read-only): the file cannot
// be made, and the operator is told that it could not be written, not that
// the disk is full.
TEST_F(BackupDownloadPeerDisk, a_disk_that_takes_no_writes_is_told_as_a_file_not_written)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const SpoiledDownload d = run([](const QString &folder,
                                     qint64) { return kvtest::setDiskReadOnly(folder, true); },
                                  QStringLiteral("download_not_written_notice.png"));
    EXPECT_EQ(d.status, StorageFileError);
    EXPECT_EQ(d.shown, LoadStringFromID(4355));
}

// A six-minute download split into files of 1 MiB (the operator stopped the task and
// started it again with that size): the disk fills in its second file, and
// the notice tells how far the download got up to the last frame of that
// file, not of the first one, which was whole.
TEST_F(BackupDownloadPeerDisk, a_split_download_that_fills_the_disk_is_told_by_its_last_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    if (LoadStringFromID(4350).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    // The client follows splits from its start on.
    kvcutrec::installSplitTracking();
    const devsim::DownloadRecording six = minute(utcUs(9, 40, 0), 360);
    dl.script({six, six});
    qint64 clipBytes = 0;
    for (const auto &f : six.frames)
        clipBytes += qint64(f.size());
    ASSERT_GT(clipBytes, 3LL << 20) << "the clip must outgrow a 1 MiB file and the room after it";
    const QString small = dir.path() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(small, 64LL << 20, &error)) << error.toStdString();
    bool encrypt = true;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(true, &encrypt, QTime(9, 46, 0), small);
    ASSERT_EQ(cuts.size(), 1);
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    kvPlayVideoBackupWidget backup;
    backup.addRemoteBackupByTime(cuts, encrypt);
    ASSERT_EQ(backup.model()->tasks().size(), 1);
    _BackupRecord_info_t *task = backup.model()->tasks().at(0);
    backup.model()->StopRecord();
    ASSERT_EQ(task->status, Stopped);
    task->maxFileSize = 1;
    for (const QString &name : QDir(small).entryList(QDir::Files))
        QFile::remove(small + QLatin1Char('/') + name);
    // Room for the first file and about half a MiB of the second.
    ASSERT_TRUE(kvtest::fillDisk(small, (3LL << 20) / 2));
    backup.model()->StartRecord();
    ASSERT_TRUE(kvtest::waitUntil([&] { return task->status >= Finished; }, 60000));
    EXPECT_EQ(task->status, StorageFileError);
    const QStringList written =
        QDir(small).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2) << written.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    const QString shown = Msg()->popup()->textLabel()->text();
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("download_split_disk_full_notice.png"));
    const int heldSecs = heldSecsOf(shown, QStringLiteral("0:06:00"));
    ASSERT_GE(heldSecs, 0) << shown.toStdString();
    // Both files together, as ffprobe plays them: the time the notice names.
    double played = 0;
    for (const QString &name : written) {
        const std::vector<double> times = frameTimes((small + QLatin1Char('/') + name).toStdString());
        ASSERT_FALSE(times.empty()) << name.toStdString();
        played += times.back() - times.front() + double(kFrameUs) / 1e6;
    }
    EXPECT_LT(heldSecs, 360);
    EXPECT_NEAR(double(heldSecs), played, 2.0);
}

// The event download dialog copying a local event record itself onto a
// disk that fills on the way: the copy stops short, the run ends without
// counting the record as done, and the operator is told that the disk is
// full and how far the copy got of the record, as the copy plays it (the
// bar used to stay where it was, and a copy that ran on was told as saved).
TEST_F(BackupDownloadPeerDisk, an_event_record_copied_by_the_event_dialog_onto_a_disk_that_fills_is_told)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    if (LoadStringFromID(4350).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    // The workstation's own recording of the event: two minutes at 25 frames a second.
    const devsim::DownloadRecording two = minute(utcUs(9, 40, 0), 120);
    const QString source = dir.path() + QStringLiteral("/event.264");
    qint64 bytes = 0;
    {
        void *f = KvPlayCreateRecordFile(source.toUtf8().constData());
        ASSERT_NE(f, nullptr);
        for (devsim::Frame frame : two.frames) {
            KvPlayInputRecordFile(f, reinterpret_cast<__Kv_FRAME_S__ *>(frame.data()), int(frame.size()), 0);
            bytes += qint64(frame.size());
        }
        KvPlayDestroyRecordFile(f);
    }
    const QString small = dir.path() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(small, 64LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::fillDisk(small, bytes / 3));

    recordInfo record;
    record.dateText = QStringLiteral("05/03/2024");
    record.startTimeText = QStringLiteral("09:40:00");
    record.endTimeText = QStringLiteral("09:42:00");
    record.localFilePath = source;
    record.sizeBytes = int(bytes);
    KvEventDownloadWidget dialog;
    dialog.m_bRemoteRecord = false;
    dialog.SetChanneInfo({&channel}, {record});
    kvtest::startMp4Download(dialog, small);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return !dialog.isTransferring() && Msg()->popup() && Msg()->popup()->isVisible(); }, 60000));
    EXPECT_EQ(dialog.doneCount(), 0);
    const QString shown = Msg()->popup()->textLabel()->text();
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("event_copy_disk_full_notice.png"));
    const int heldSecs = heldSecsOf(shown, QStringLiteral("0:02:00"));
    ASSERT_GE(heldSecs, 0) << shown.toStdString();
    QDirIterator it(small, {QStringLiteral("*.mp4")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const std::vector<double> times = frameTimes(it.next().toStdString());
    ASSERT_FALSE(times.empty());
    EXPECT_GT(heldSecs, 0);
    EXPECT_LT(heldSecs, 120);
    EXPECT_NEAR(double(heldSecs), times.back() - times.front(), 2.0);
}

std::vector<std::vector<uint8_t>> readAll(CKvPrivateRecordFile &rf)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (;;) {
        int size = int(buf.size());
        if (rf.ReadFrame(buf.data(), size) != 0)
            break;
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        out.emplace_back(buf.begin() + 40, buf.begin() + 40 + h->FrameSize);
    }
    return out;
}

TEST_F(BackupDownloadPeer, protected_private_file_opens_only_with_its_password)
{
    bool encrypt = false;
    const QMap<QString, KvDownload_Cut> cuts = cutFromDialog(false, &encrypt);
    ASSERT_EQ(cuts.size(), 1);
    ASSERT_TRUE(encrypt);
    kvwidgets::setDialogRunner([](Dialog_Base *d) {
        if (qobject_cast<Widget_ConfirmBox *>(d->contentWidget()))
            return int(ResultConfirmed);
        auto *input = qobject_cast<kvinputpsdwidget *>(d->contentWidget());
        if (!input)
            return int(ResultCancelled);
        input->m_strPassword = QStringLiteral("secret12");
        return int(ResultAccepted);
    });
    ASSERT_TRUE(download(cuts, encrypt));
    const std::string target = cuts.firstKey().toStdString();

    CKvPrivateRecordFile wrong;
    EXPECT_NE(wrong.Open(target.c_str(), true, "secret13"), 0);
    CKvPrivateRecordFile right;
    ASSERT_EQ(right.Open(target.c_str(), true, "secret12"), 0);
    const auto frames = readAll(right);
    right.Close();
    ASSERT_NEAR(double(frames.size()), 1500.0, 25.0);
    // The payloads are the device's, in order, from the first key frame on.
    const std::size_t skipped = rec.frames.size() - frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const devsim::Frame &sent = rec.frames[skipped + i];
        ASSERT_EQ(frames[i], std::vector<uint8_t>(sent.data() + 40, sent.data() + sent.size())) << "frame " << i;
    }
}

TEST_F(BackupDownloadPeer, record_file_chosen_by_file_downloads_whole)
{
    // The day search names the recording by the wrapper's key.
    std::vector<uint8_t> entry = kvwraptest::day_search_entry(rec);
    const KvNetRecordTime begin = kvwraptest::record_time(utcUs(9, 40, 0));
    std::memcpy(entry.data() + 4, &begin, 8);
    sim.sim().on(112, [entry](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, entry);
    });
    const QJsonObject reply = kvwraptest::day_search_reply(
        device.m_conn->m_devHandle,
        "{\"channel\":1,\"begin time\":\"2024-03-05 00:00:00\",\"end time\":\"2024-03-05 23:59:59\",\"count\":1}");
    ASSERT_FALSE(reply.isEmpty());

    // The time line's record of that file, as the basic page keeps it.
    _recfile_info_t file;
    file.value = quint64(reply.value("rsp").toDouble());
    file.unionFlag = reply.value("union flag").toInt();
    file.detail.begin = DateTime{2024, 3, 5, 9, 40, 0};
    file.detail.end = DateTime{2024, 3, 5, 9, 41, 0};
    std::uint32_t bytes = 0;
    for (const auto &f : rec.frames)
        bytes += std::uint32_t(f.size());
    file.detail.fileSize = bytes;
    QList<_recfile_info_t> files{file};

    Widget_Playback_DownloadRecord_File dialog;
    dialog.SetChannelInfo(&channel, &files, nullptr);
    dialog.setDownloadPath(dir.path());
    dialog.mp4Radio()->setChecked(true);
    dialog.headerCheckBox()->click();
    QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
    dialog.downloadFile();
    ASSERT_EQ(done.count(), 1);
    ASSERT_EQ(dialog.m_mapDownloadFile.size(), 1);
    const QString target = dialog.m_mapDownloadFile.firstKey();

    kvPlayVideoBackupWidget backup;
    backup.addRemoteBackupByFile(&channel, dialog.m_mapDownloadFile, nullptr, dialog.getEnCryStatus());
    ASSERT_EQ(backup.model()->tasks().size(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return backup.model()->tasks().at(0)->status == Finished; }, 60000))
        << backup.model()->tasks().at(0)->status;
    EXPECT_EQ(opstest::probe(target.toStdString()), "h264," + std::to_string(rec.frames.size()));
    const auto requests = dl.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].by_time);
    ASSERT_EQ(requests[0].entries.size(), 1u);
    EXPECT_EQ(requests[0].entries[0], entry);
}

// The backup page's own search finds the recording of the day through the
// wrapper; the span 09:40:00-09:41:00 marked on its ruler downloads to MP4.
TEST_F(BackupDownloadPeer, backup_page_search_and_marked_span_download_to_mp4)
{
    // The page asks in the plain form: one 56-byte entry of 09:40-09:41.
    KvNetRecordFile found{};
    found.size = 56;
    found.start = kvwraptest::record_time(utcUs(9, 40, 0));
    found.end = rec.end;
    found.record_type = 1;
    found.file_size = 60 * 100000;
    std::vector<uint8_t> entry(sizeof found);
    std::memcpy(entry.data(), &found, sizeof found);
    sim.sim().on(kvnet::main_record_query, [entry](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, entry);
    });
    device.m_connectStatus = 1;
    kvPlayVideoBackupWidget backup;
    backup.setCheckedChannelSource([this] { return QList<kvChannelData *>{&channel}; });
    backup.dateStart()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    backup.dateEnd()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    backup.searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return backup.outstandingSearches() == 0; }, 60000));
    const QList<_KvDownloadInfo> rows = backup.timeControl()->getAllRecordList();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].files.size(), 1);
    EXPECT_EQ(rows[0].files[0].begin, QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));

    QString target;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *content = qobject_cast<kvCutBackupRecordWidget *>(d->contentWidget());
        if (!content)
            return int(ResultCancelled);
        content->setDownloadPath(dir.path());
        content->mp4Radio()->setChecked(true);
        content->InitDownloadWnd();
        QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
        content->downloadFile();
        return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
    });
    backup.startDownloadTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
    backup.endDownloadTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 41, 0)));
    backup.DownloadSelectRecord();
    ASSERT_EQ(backup.model()->tasks().size(), 1);
    target = backup.model()->tasks().at(0)->fileName;
    EXPECT_TRUE(target.endsWith(QStringLiteral(".mp4"))) << target.toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return backup.model()->tasks().at(0)->status == Finished; }, 60000))
        << backup.model()->tasks().at(0)->status;
    const std::string probe = opstest::probe(target.toStdString());
    ASSERT_EQ(probe.rfind("h264,", 0), 0u) << probe;
    EXPECT_NEAR(std::atoi(probe.c_str() + 5), 1500, 25);
    const std::vector<double> times = frameTimes(target.toStdString());
    ASSERT_FALSE(times.empty());
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]) << "frame " << i;
}

} // namespace
