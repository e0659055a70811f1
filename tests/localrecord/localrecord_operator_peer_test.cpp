// The scheduled recording engine on the real stack: the simulated recorder
// streams a channel into the engine's files across a file switch and
// midnight; ffprobe reads every file, and each file's index row, in the
// table of its day, holds the file's own span.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvLocalRecordOperator.h"
#include "KvLocalRecordStrategy.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "PreviewTestEnv.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "KvSmallDisk.h"
#include "kvChannelData.h"
#include "KvRecordWriteFailure.h"
#include "kvLocalDiskMng.h"
#include "repairRecFile.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 60000;
// Frames each file gets: at 800 bytes or so, above the 101 KiB under which
// the index drops a file.
constexpr long kFramesPerFile = 200;

QStringList packetTimes(const QString &file, int *rc)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    p.waitForFinished(kvtest::deadlineMs(kWaitMs));
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One channel of the simulated recorder, streaming the fixture, set up for
// scheduled recording with a strategy that records all day, and the engine
// with its own index and day marks.
class PeerRig {
public:
    PeerRig()
    {
        kvTreeEnv::install(&env);
        facts.channels = 1;
        facts.device_type = 1;
        device = std::make_unique<kvwraptest::WrapperTestDevice>(facts);
        media = std::make_unique<devsim::MediaDevice>(device->sim());
        media->set_live_pace_us(20000);
        media->script_live(devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240),
                           1 << 20);
        recorder.m_id = 1;
        recorder.m_devType = 4; // online while logged in
        recorder.m_logined = true;
        recorder.m_secondLogin = true; // logged in since the start
        recorder.m_conn = devBase::createDev(0);
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, recorder.m_conn->m_devHandle);
        recorder.m_conn->m_devHandle = device->login();
        env.devs[1] = &recorder;
        channel.setID(101);
        channel.setDeviceID(1);
        channel.setNO(0);
        channel.setTreeItemName(QStringLiteral("Yard"));
        channel.setLocalRecordStrategyID(7);
        channel.setLocalRecordEnable(Qt::Checked);
        channel.setIsStart(true);
        strategy.localRecordStreamType = 0;
        for (int day = 0; day < 7; ++day)
            strategy.weekPeriods.insert(day, {{QTime(0, 0), QTime(23, 59)}});
        engine = std::make_unique<KvLocalRecordOperator>();
        engine->setStrategyLookup([this](qint64 id) { return id == 7 ? &strategy : nullptr; });
        engine->setFileIndex(&index);
        engine->setDayFlags(&flags);
        engine->listChannel(&channel);
    }
    ~PeerRig()
    {
        // As the client's exit does: recordings end, their streams stop.
        // The cases' own receivers are gone by now: they hear nothing of it.
        if (engine) {
            QObject::disconnect(engine.get(), nullptr, nullptr, nullptr);
            engine->stopCheckedRecord(true);
        }
        engine.reset();
        devBase *conn = recorder.m_conn;
        recorder.m_conn = nullptr;
        conn->m_devHandle = nullptr; // the simulator's fixture ends the wrapper device
        devBase::destroyDev(&conn);
        media->stop();
        kvTreeEnv::install(nullptr);
    }
    bool ok() const { return dbs.ok() && recorder.m_conn->m_devHandle != nullptr; }
    // The engine's open file, once the stream has sent a file's worth of frames.
    QString recordFile()
    {
        const QString file = engine->openFile(&channel);
        const long from = media->live_frames_sent();
        EXPECT_TRUE(kvtest::waitUntil([&] { return media->live_frames_sent() >= from + kFramesPerFile; }, kWaitMs));
        return file;
    }
    // The file plays with rising times; "<file>|<start>|<end>" of its own span.
    static QString probedRow(const QString &file)
    {
        int rc = -1;
        const QStringList pts = packetTimes(file, &rc);
        EXPECT_EQ(rc, 0) << file.toStdString();
        EXPECT_GE(pts.size(), 150) << file.toStdString();
        for (int i = 2; i < pts.size(); ++i)
            EXPECT_GT(pts[i].toDouble(), pts[i - 1].toDouble()) << file.toStdString() << " packet " << i;
        QDateTime begin;
        QDateTime end;
        EXPECT_TRUE(repairRecFile::readSpan(file, begin, end)) << file.toStdString();
        return QStringLiteral("%1|%2|%3").arg(file, kvlocalrec::timeText(begin), kvlocalrec::timeText(end));
    }
    static QStringList rows(const QString &day)
    {
        return dbtest::localColumn(QStringLiteral("SELECT filePath || '|' || StartTime || '|' || EndTime FROM "
                                                  "TLocalRecordFileInfo_%1 ORDER BY ID")
                                       .arg(day));
    }

    // The stream must never fall silent for its receive time-out, which on
    // the suite's fast protocol clock is a fraction of a second that two
    // loaded cores exceed (the preview closed and the file stopped growing):
    // the rig runs on the real clock, set before the login.
    kvnettest::TimeScale realClock{1};
    dbtest::Databases dbs;
    pvtest::Env env;
    kvwraptest::DeviceFacts facts;
    std::unique_ptr<kvwraptest::WrapperTestDevice> device;
    std::unique_ptr<devsim::MediaDevice> media;
    DeviceIteminfo recorder{nullptr};
    kvChannelData channel;
    KvLocalRecordStrategy strategy;
    KvLocalRecordFileInfosMng index;
    KvLocalAlarmTable flags;
    std::unique_ptr<KvLocalRecordOperator> engine;
};

TEST(RecordEnginePeer, a_channel_records_across_a_file_switch_and_midnight_into_probed_indexed_files)
{
    kv::ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(23, 57, 0)).toMSecsSinceEpoch());
    kv::setClock(&clock);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        PeerRig rig;
        ASSERT_TRUE(rig.ok()) << rig.device->status().joined();
        rig.strategy.switchFileTime = 1;
        rig.engine->setRecordPath(folder.path());
        QStringList files;
        rig.engine->runCycle();
        files << rig.recordFile();
        clock.advanceMs(65 * 1000); // 23:58:05: the file has run its minute
        rig.engine->runCycle();
        files << rig.recordFile();
        clock.advanceMs(120 * 1000); // 00:00:05 of the next day
        rig.engine->runCycle();
        files << rig.recordFile();
        rig.engine->stopCheckedRecord(false);
        EXPECT_FALSE(rig.engine->hasOpenFile(&rig.channel));
        ASSERT_EQ(files.size(), 3);
        EXPECT_EQ(files[0], folder.path() + QStringLiteral("/20240305/101_Yard_20240305235700.mp4"));
        EXPECT_EQ(files[1], folder.path() + QStringLiteral("/20240305/101_Yard_20240305235805.mp4"));
        EXPECT_EQ(files[2], folder.path() + QStringLiteral("/20240306/101_Yard_20240306000005.mp4"));
        EXPECT_EQ(PeerRig::rows(QStringLiteral("20240305")),
                  (QStringList{PeerRig::probedRow(files[0]), PeerRig::probedRow(files[1])}));
        EXPECT_EQ(PeerRig::rows(QStringLiteral("20240306")), QStringList{PeerRig::probedRow(files[2])});
    }
    kv::setClock(nullptr);
}

// The record folder fills up while recording: the disk manager hands the
// channel on to the second folder, where recording goes on; the file closed
// in the full folder plays and has its row. Then the second folder fills
// up too: recording stops with no folder left.
TEST(RecordEnginePeer, on_a_full_folder_recording_moves_on_and_stops_when_no_folder_is_left)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QTime now = QTime::currentTime();
    if (now > QTime(23, 58) || now < QTime(0, 1))
        GTEST_SKIP() << "too close to midnight for a wall-clock schedule";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.path() + QStringLiteral("/a");
    const QString b = dir.path() + QStringLiteral("/b");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(a, 16LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::mountSmallDisk(b, 16LL << 20, &error)) << error.toStdString();
    PeerRig rig;
    ASSERT_TRUE(rig.ok()) << rig.device->status().joined();
    KvLocalRecordOperator &engine = *rig.engine;
    engine.setRecordPath(a);
    QStringList statuses;
    int diskFull = 0;
    QObject::connect(&engine, &KvLocalRecordOperator::localRecordStatusChanegeReq,
                     [&](quint64, int code) { statuses << QString::number(code); });
    QObject::connect(&engine, &KvLocalRecordOperator::SigMsgDiskFull, [&] { ++diskFull; });
    kvLocalDiskMng disks;
    disks.setFileIndex(&rig.index);
    disks.setOverwriteDays(-1);
    KvRecordDiskRow first;
    first.path = a;
    first.kind = KvRecordDiskRow::kCurrent;
    first.reservedMiB = 8;
    KvRecordDiskRow second = first;
    second.path = b;
    second.kind = KvRecordDiskRow::kStandby;
    disks.setFolders({first, second});
    QObject::connect(&disks, &kvLocalDiskMng::diskPathChange, &engine, &KvLocalRecordOperator::onRecordPathChanged);

    QStringList files;
    engine.runCycle();
    files << rig.recordFile();
    ASSERT_TRUE(kvtest::fillDisk(a, 6LL << 20));
    disks.scanDisk();
    files << rig.recordFile();
    ASSERT_TRUE(kvtest::fillDisk(b, 6LL << 20));
    disks.scanDisk();
    EXPECT_FALSE(engine.hasOpenFile(&rig.channel));
    EXPECT_FALSE(rig.channel.getIsStart());
    EXPECT_EQ(diskFull, 1);
    engine.runCycle(); // stays stopped
    EXPECT_FALSE(engine.hasOpenFile(&rig.channel));
    // Each stream also reports Recording when its first frame arrives: a
    // repeated status is one change.
    QStringList changes;
    for (const QString &st : statuses)
        if (changes.isEmpty() || changes.last() != st)
            changes << st;
    EXPECT_EQ(changes.join(QLatin1Char(' ')).toStdString(), "0 2 0 5");
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].startsWith(a + QLatin1Char('/'))) << files[0].toStdString();
    EXPECT_TRUE(files[1].startsWith(b + QLatin1Char('/'))) << files[1].toStdString();
    const QString day = QFileInfo(QFileInfo(files[0]).absolutePath()).fileName();
    EXPECT_EQ(PeerRig::rows(day), (QStringList{PeerRig::probedRow(files[0]), PeerRig::probedRow(files[1])}));
}

} // namespace

namespace {

// Without the disk manager's free-space rule the record folder fills up
// under a recording: the write that fails ends the channel's recording at
// once (it stays stopped until started again), the operator is told that
// the disk is full, and the file's row holds the span the file keeps, which
// plays.
TEST(RecordEnginePeer, a_folder_that_fills_under_a_recording_ends_it_with_the_disk_full_notice_and_its_true_span)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QTime now = QTime::currentTime();
    if (now > QTime(23, 58) || now < QTime(0, 1))
        GTEST_SKIP() << "too close to midnight for a wall-clock schedule";
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(LoadStringFromID(KvRecordWriteFailure::kDiskFullText).isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString disk = dir.path() + QStringLiteral("/full");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    // Room for a file of a few hundred frames, more than the 101 KiB that
    // keeps a row.
    ASSERT_TRUE(kvtest::fillDisk(disk, 256LL << 10));
    PeerRig rig;
    ASSERT_TRUE(rig.ok()) << rig.device->status().joined();
    KvLocalRecordOperator &engine = *rig.engine;
    engine.setRecordPath(disk);
    QStringList statuses;
    QStringList notices;
    QObject::connect(&engine, &KvLocalRecordOperator::localRecordStatusChanegeReq,
                     [&](quint64, int code) { statuses << QString::number(code); });
    QObject::connect(&engine, &KvLocalRecordOperator::SigMsgRecordWriteFailed,
                     [&](const QString &text) { notices << text; });
    engine.runCycle();
    const QString file = engine.openFile(&rig.channel);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([&] { return !notices.isEmpty(); }, kWaitMs)) << statuses.join(QLatin1Char(' ')).toStdString();
    // Once, however many frames found the disk full.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.value(0), LoadStringFromID(KvRecordWriteFailure::kDiskFullText));
    EXPECT_FALSE(engine.hasOpenFile(&rig.channel));
    EXPECT_FALSE(rig.channel.getIsStart());
    EXPECT_EQ(statuses.last(), QString::number(kvlocalrecord::NoRecordDisk));
    engine.runCycle(); // stays stopped
    EXPECT_FALSE(engine.hasOpenFile(&rig.channel));
    const QString day = QFileInfo(QFileInfo(file).absolutePath()).fileName();
    EXPECT_EQ(PeerRig::rows(day), QStringList{PeerRig::probedRow(file)});
}

} // namespace
