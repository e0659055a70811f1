// The recordings a run left open (killed, as a crash or a power loss leaves
// them): the next start-up pass finishes their files from what reached the
// disk, indexes each as its kind with the times its frames carry, and says
// once which were recovered. The real player library finishes and reads the
// files (this program does not share the wrapper's fake); ffmpeg is the
// referee of the files.
#include "../database/DbTestSupport.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvTestSupport.h"
#include "RecordTestUtil.h"
#include "repairRecFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QDateTime when(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

class CutRecordingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kv::setClock(&clock);
    }
    void TearDown() override { kv::setClock(nullptr); }
    static bool wait(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < kvtest::deadlineMs(30000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    kv::ManualClock clock{when("2024-03-06 09:00:00").toMSecsSinceEpoch()};
};


// Time text of the index ("yyyyMMdd hh:mm:ss") of a frame time: the record
// files keep the device's clock, read field by field.
QString frameTimeText(uint64_t us)
{
    return QDateTime::fromSecsSinceEpoch(qint64((us + 500000) / 1000000), Qt::UTC).toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
}

// The fixture again and again (each pass opens with its key frame), timed
// on: more than the 101 KiB under which a scheduled file loses its row.
std::vector<rectest::Frame> recordingFrames()
{
    std::vector<rectest::Frame> frames = rectest::repeated(
        rectest::videoFrames(rectest::fixture("h264"), 2, rectest::kStart, rectest::kStep), 150 * 1024);
    for (rectest::Frame &f : frames)
        rectest::normaliseStartCodes(f);
    return frames;
}

// An MP4 recording whose writer was killed (SIGKILL) in a child process
// after writing the frames, as a crash leaves it.
bool killedRecording(const QString &path, const std::vector<rectest::Frame> &frames)
{
    QDir().mkpath(QFileInfo(path).path());
    return rectest::writeAndKill(path.toStdString(), frames);
}

} // namespace

TEST_F(CutRecordingsTest, startup_pass_finishes_and_indexes_every_recording_the_last_run_left_open)
{
    const std::vector<rectest::Frame> frames = recordingFrames();
    ASSERT_GT(frames.size(), 10u);
    const QString root = files.path();
    const QString manual = root + QStringLiteral("/20240305/3_Door_20240305080000.mp4");
    const QString alarm = root + QStringLiteral("/Alarm Record/20240305/4_Gate_20240305080000.mp4");
    const QString schedule = root + QStringLiteral("/Schedule/20240305/5_Yard_20240305080000.mp4");
    const QString download = root + QStringLiteral("/Download Record/20240305/6_Hall_20240305080000.mp4");
    for (const QString &p : {manual, alarm, schedule, download}) {
        ASSERT_TRUE(killedRecording(p, frames)) << p.toStdString();
        ASSERT_TRUE(QFile::exists(p + QStringLiteral(".journal"))) << p.toStdString();
        ASSERT_TRUE(rectest::frameMd5(p.toStdString(), "v").empty()) << "a killed writer leaves no index";
    }
    // A recording whose file was closed, but whose row the run never wrote.
    const QString closed = root + QStringLiteral("/20240305/7_Stair_20240305080000.mp4");
    {
        std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(closed.toUtf8().constData());
        ASSERT_TRUE(rf && rf->Open(closed.toUtf8().constData(), false) == 0);
        ASSERT_FALSE(rectest::writeThenCloseFails(*rf, frames));
    }
    // What the run had made of them: the entries of the running recordings.
    {
        // As the windows and the alarm linkage fill an entry when they start.
        const auto running = [](quint64 channelId, const QString &path, int type) {
            auto *e = new KvLocalRecordFileInfo;
            e->channelId = channelId;
            e->deviceId = 1;
            e->path = path;
            e->start = when("2024-03-05 08:00:00");
            e->saveStartTime = e->start;
            e->recordType = type;
            return e;
        };
        KvLocalManualRecordFileInfoTable manualTable;
        manualTable.AddLocalManualRecordToList(running(3, manual, KvLocalManualRecordFileInfoTable::kManualRecord));
        KvLocalManualRecordFileInfoTable otherWindow;
        otherWindow.AddLocalManualRecordToList(running(7, closed, KvLocalManualRecordFileInfoTable::kManualRecord));
        KvLocalAlarmRecordFileInfoTable alarmTable;
        alarmTable.AddLocalManualRecordToList(running(4, alarm, 7));
        KvLocalRecordFileInfosMng scheduleIndex;
        ASSERT_TRUE(scheduleIndex.addRecordFile(5, 1, 0, schedule));
        KvLocalRecordFileInfo d;
        d.path = download;
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, d);
        // The run ends here without ending them.
        ASSERT_EQ(KvLocalOpenRecordTable::all().size(), 5);
    }

    repairRecFile repair;
    QSignalSpy recovered(&repair, &repairRecFile::recordingsRecovered);
    QSignalSpy done(&repair, &repairRecFile::sendRepairFishToUI);
    repair.repairLocalRecFiles();
    ASSERT_TRUE(wait([&] { return done.count() == 1; }));
    ASSERT_EQ(recovered.count(), 1);
    QStringList told = recovered[0][0].toStringList();
    told.sort();
    QStringList all{manual, alarm, schedule, download};
    all.sort();
    EXPECT_EQ(told, all);

    // Every file plays every frame that reached the disk before the kill.
    const std::vector<std::string> pass = rectest::frameMd5(rectest::fixture("h264"), "v");
    for (const QString &p : qAsConst(all)) {
        const std::vector<std::string> got = rectest::frameMd5(p.toStdString(), "v");
        ASSERT_EQ(got.size(), frames.size()) << p.toStdString();
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(got[i], pass[i % pass.size()]) << p.toStdString() << " frame " << i;
        EXPECT_FALSE(QFile::exists(p + QStringLiteral(".journal"))) << p.toStdString();
    }
    // The closed file was not cut off: it gets its row, and is not told.
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId FROM TLocalManualRecordFileInfo WHERE filePath = '%1'")
                                      .arg(closed)),
              QStringList{QStringLiteral("7")});
    // Each is listed with the times its frames carry.
    const QString first = frameTimeText(rectest::kStart);
    const QString last = frameTimeText(frames.back().head().time_stamp);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId || ' ' || StartTime || ' ' || EndTime FROM "
                                                 "TLocalManualRecordFileInfo WHERE filePath = '%1'").arg(manual)),
              QStringList{QStringLiteral("3 %1 %2").arg(first, last)});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId || ' ' || AlarmType || ' ' || StartTime || ' ' || EndTime "
                                                 "FROM TLocalAlarmRecordFileInfo_20240305")),
              QStringList{QStringLiteral("4 7 %1 %2").arg(first, last)});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId || ' ' || StartTime || ' ' || EndTime || ' ' || SaveTime "
                                                 "FROM TLocalRecordFileInfo_20240305")),
              QStringList{QStringLiteral("5 %1 %2 20240306 09:00:00").arg(first, last)});
    EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());

    // The next start finds nothing to tell.
    recovered.clear();
    done.clear();
    repair.repairLocalRecFiles();
    ASSERT_TRUE(wait([&] { return done.count() == 1; }));
    EXPECT_EQ(recovered.count(), 0);
}

// A recording that ends as it should leaves nothing for the next start.
TEST_F(CutRecordingsTest, recordings_that_end_leave_nothing_open)
{
    const QString path = files.path() + QStringLiteral("/20240305/x.mp4");
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200000, 'x'));
    f.close();
    struct Case {
        const char *name;
        std::function<void()> recordAndEnd;
    };
    const auto entry = [&](quint64 channelId) {
        auto *e = new KvLocalRecordFileInfo;
        e->channelId = channelId;
        e->path = path;
        e->start = when("2024-03-05 08:00:00");
        return e;
    };
    const Case cases[] = {
        {"manual", [&] {
             KvLocalManualRecordFileInfoTable t;
             t.AddLocalManualRecordToList(entry(1));
             EXPECT_EQ(KvLocalOpenRecordTable::all().size(), 1);
             t.getChannelToDb(1, when("2024-03-05 08:01:00"));
         }},
        {"manual_discarded", [&] {
             KvLocalManualRecordFileInfoTable t;
             t.AddLocalManualRecordToList(entry(1));
             EXPECT_EQ(KvLocalOpenRecordTable::all().size(), 1);
             t.discardChannel(1);
         }},
        {"alarm", [&] {
             KvLocalAlarmRecordFileInfoTable t;
             t.AddLocalManualRecordToList(entry(2));
             EXPECT_EQ(KvLocalOpenRecordTable::all().size(), 1);
             t.getChannelToDb(2);
         }},
        {"schedule", [&] {
             KvLocalRecordFileInfosMng m;
             ASSERT_TRUE(m.addRecordFile(3, 1, 0, path));
             EXPECT_EQ(KvLocalOpenRecordTable::all().size(), 1);
             m.updateVideoTimes(3, when("2024-03-05 08:00:00"), when("2024-03-05 08:01:00"));
         }},
        {"schedule_stopped_together", [&] {
             KvLocalRecordFileInfosMng m;
             ASSERT_TRUE(m.addRecordFile(3, 1, 0, path));
             m.addStopFiles(3, when("2024-03-05 08:00:00"), when("2024-03-05 08:01:00"));
             EXPECT_EQ(KvLocalOpenRecordTable::all().size(), 1);
             m.saveStopFile();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.recordAndEnd();
        EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());
    }
}
