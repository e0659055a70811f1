// Recordings that outgrow their size limit, with the tracking start-up
// installs: the real player splits each into further files, and every file
// is listed as open while it is written and indexed, as its recording's
// kind, with the span its own frames carry once it ends, so that a run cut
// off during any file leaves that file to the next start. ffmpeg and the
// record files' own reader are the referees of the files.
#include "../database/DbTestSupport.h"
#include "KvAppAlarmRecording.h"
#include "KvAppLocalRecording.h"
#include "KvCutRecordings.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "RecordTestUtil.h"
#include "ShellTestInstall.h"
#include "devBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kSplitMiB = 1;
constexpr int kFilesEach = 3;
constexpr quint64 kDevice = 1;

// Index time text ("yyyyMMdd hh:mm:ss") of a frame time, as the record files'
// spans read: rounded to the second and broken down as UTC.
QString frameTimeText(uint64_t us)
{
    return QDateTime::fromSecsSinceEpoch(qint64((us + 500000) / 1000000), Qt::UTC)
        .toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
}

// "<first frame> <last frame>" of a finished record file, by its own reader.
QString span(const QString &path)
{
    std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.toUtf8().constData());
    if (!rf || rf->Open(path.toUtf8().constData(), true) != 0)
        return QStringLiteral("<unreadable>");
    const std::vector<KvFrameHead> heads = rectest::readHeads(*rf);
    rf->Close();
    if (heads.empty())
        return QStringLiteral("<empty>");
    return frameTimeText(heads.front().time_stamp) + QLatin1Char(' ') + frameTimeText(heads.back().time_stamp);
}

// The files of one recording, in the order they were written: its own path,
// then the split files, whose names carry their times.
QStringList filesOf(const QString &first)
{
    const QFileInfo f(first);
    QStringList files{first};
    const QStringList split = QDir(f.path()).entryList({f.completeBaseName() + QStringLiteral("_*.mp4")},
                                                       QDir::Files, QDir::Name);
    for (const QString &name : split)
        files << f.path() + QLatin1Char('/') + name;
    return files;
}

// One recording as a window, the alarm linkage, the schedule or a download
// starts and ends it around its play instance.
struct Recording {
    const char *kind;
    int openKind;
    quint64 channel;
    QString path;
    std::function<void(const QString &path)> start;
    std::function<void(uint64_t beginUs, uint64_t endUs)> end;
    // "<filePath> <StartTime> <EndTime>" of its index rows; empty for none.
    std::function<QStringList()> rows;
    KvPlayHandle play = nullptr;
};

class RecordSplitShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::useTestInstall();
        ASSERT_TRUE(dbs.ok());
        Model_ServiceLocator::m_pthis = &services; // as start-up does
        services.createServices();
        // What start-up installs for recordings.
        kvappalarm::installRecordSpanReader();
        kvcutrec::installSplitTracking();
        KvPlayInitPlayLib(4, 0, nullptr);
    }
    void TearDown() override
    {
        devBase::setRecordSplitHandler(nullptr);
        for (const char *name : {"base", "Alarm", "Local"})
            DataBaseWrap::getSqlDB(QString::fromLatin1(name))->sendSqlexec([](kvDataBase *) {});
        QCoreApplication::processEvents();
        Model_ServiceLocator::m_pthis = nullptr;
    }

    // "<Kind> <ChannelId> <filePath>" of every open recording.
    static QStringList openRows()
    {
        QStringList rows;
        for (const KvLocalOpenRecordTable::Entry &e : KvLocalOpenRecordTable::all())
            rows << QStringLiteral("%1 %2 %3").arg(int(e.kind)).arg(e.record.channelId).arg(e.record.path);
        rows.sort();
        return rows;
    }

    dbtest::Databases dbs;
    Model_ServiceLocator services;
    QTemporaryDir files;
};

// One line per row, for readable comparisons.
std::string lines(const QStringList &rows) { return rows.join(QLatin1Char('\n')).toStdString(); }

QStringList rowsOf(const QString &table, const QString &filter = QString())
{
    QStringList rows = dbtest::localColumn(
        QStringLiteral("SELECT filePath || ' ' || ifnull(StartTime, '') || ' ' || ifnull(EndTime, '') FROM %1 %2")
            .arg(table, filter));
    for (QString &r : rows)
        r = r.trimmed();
    rows.sort();
    return rows;
}

} // namespace

TEST_F(RecordSplitShell, every_file_of_a_split_recording_is_listed_while_written_and_indexed_with_its_own_span)
{
    const QString day = files.path() + QStringLiteral("/20240305/");
    QDir().mkpath(day);
    KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile();
    KvLocalAlarmRecordFileInfoTable *alarms = Model_ServiceLocator::getAlarmRecordFile();
    KvLocalRecordFileInfosMng *schedule = Model_ServiceLocator::getLocalRecFiles();
    ASSERT_TRUE(manual && alarms && schedule);
    const auto entry = [](quint64 channel, const QString &path, int type) {
        auto *e = new KvLocalRecordFileInfo;
        e->deviceId = kDevice;
        e->channelId = channel;
        e->path = path;
        e->start = QDateTime::currentDateTime();
        e->saveStartTime = e->start;
        e->recordType = type;
        return e;
    };
    const int alarmType = 7;
    QString download;
    std::vector<Recording> recordings{
        {"manual", KvLocalOpenRecordTable::ManualRecord, 3, day + QStringLiteral("3_Door_20240305080000.mp4"),
         [&](const QString &p) { manual->AddLocalManualRecordToList(entry(3, p, KvLocalManualRecordFileInfoTable::kManualRecord)); },
         [&](uint64_t, uint64_t) { manual->getChannelToDb(3, QDateTime::currentDateTime()); },
         [] { return rowsOf(QStringLiteral("TLocalManualRecordFileInfo"), QStringLiteral("WHERE ChannelId = 3")); }},
        {"alarm", KvLocalOpenRecordTable::AlarmRecord, 4, day + QStringLiteral("4_Gate_20240305080000.mp4"),
         [&](const QString &p) { alarms->AddLocalManualRecordToList(entry(4, p, alarmType)); },
         [&](uint64_t, uint64_t) { alarms->getChannelToDb(4); },
         [&] {
             return rowsOf(QStringLiteral("TLocalAlarmRecordFileInfo_20240305"),
                           QStringLiteral("WHERE ChannelId = 4 AND AlarmType = %1").arg(alarmType));
         }},
        {"schedule", KvLocalOpenRecordTable::ScheduleRecord, 5, day + QStringLiteral("5_Yard_20240305080000.mp4"),
         [&](const QString &p) { ASSERT_TRUE(schedule->addRecordFile(5, kDevice, 0, p)); },
         [&](uint64_t b, uint64_t e) { schedule->updateVideoTimes(5, b, e); },
         [] { return rowsOf(QStringLiteral("TLocalRecordFileInfo_20240305"), QStringLiteral("WHERE ChannelId = 5")); }},
        {"download", KvLocalOpenRecordTable::DownloadFile, 6, day + QStringLiteral("6_Hall_20240305080000.mp4"),
         [&](const QString &p) {
             KvLocalRecordFileInfo d;
             d.channelId = 6;
             d.path = p;
             KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, d);
         },
         [&](uint64_t, uint64_t) { KvLocalOpenRecordTable::remove(download); },
         [] { return QStringList(); }},
    };
    download = recordings.back().path;

    // Two files of 1 MiB and part of a third each.
    const std::vector<rectest::Frame> frames = rectest::repeated(
        rectest::videoFrames(rectest::fixture("h264"), 2, rectest::kStart, rectest::kStep), 2 * 1048576 + 300000);
    for (Recording &r : recordings) {
        SCOPED_TRACE(r.kind);
        r.start(r.path);
        r.play = KvPlayCreatePlayInstance(2);
        const QByteArray path = r.path.toUtf8();
        KvFILE_INFO_EX info{};
        info.path = path.constData();
        info.max_file_mib = kSplitMiB;
        ASSERT_EQ(KvPlayStartlocalrecordFileEx(r.play, &info), 0);
        for (rectest::Frame f : frames)
            KvPlayInputNetFrame(r.play, reinterpret_cast<__Kv_FRAME_S__ *>(f.bytes.data()), int(f.bytes.size()));
        ASSERT_EQ(filesOf(r.path).size(), kFilesEach) << lines(filesOf(r.path));
    }

    // While the third files are written, they are the ones listed open, each
    // as its recording's kind, and the first two of each are indexed.
    QStringList writing;
    for (const Recording &r : recordings)
        writing << QStringLiteral("%1 %2 %3").arg(r.openKind).arg(r.channel).arg(filesOf(r.path).last());
    writing.sort();
    EXPECT_TRUE(kvtest::waitUntil([&] { return openRows() == writing; }, kWaitMs)) << lines(openRows());
    const auto indexed = [](const QStringList &files, bool lastOpen) {
        QStringList rows;
        for (int i = 0; i < files.size(); ++i)
            rows << (lastOpen && i == files.size() - 1 ? files[i] : files[i] + QLatin1Char(' ') + span(files[i]));
        rows.sort();
        return rows;
    };
    for (const Recording &r : recordings) {
        SCOPED_TRACE(r.kind);
        if (QString(r.kind) == QLatin1String("download"))
            continue;
        QStringList ended = filesOf(r.path);
        // A scheduled file has its row from its start, without times.
        const bool scheduled = QString(r.kind) == QLatin1String("schedule");
        if (!scheduled)
            ended.removeLast();
        EXPECT_EQ(lines(r.rows()), lines(indexed(ended, scheduled)));
    }

    // The recordings end as the client ends them: nothing stays open, and
    // every file has its row with its own span.
    for (Recording &r : recordings) {
        uint64_t begin = 0;
        uint64_t end = 0;
        ASSERT_EQ(KvPlayStoplocalrecord(r.play, &begin, &end), 0);
        KvPlayDestroyPlayInstance(r.play);
        r.end(begin, end);
    }
    EXPECT_TRUE(kvtest::waitUntil([&] { return openRows().isEmpty(); }, kWaitMs)) << lines(openRows());
    size_t framesInFiles = 0;
    for (const Recording &r : recordings) {
        SCOPED_TRACE(r.kind);
        const QStringList all = filesOf(r.path);
        for (const QString &f : all) {
            const size_t decoded = rectest::frameMd5(f.toStdString(), "v").size();
            EXPECT_GT(decoded, 0u) << f.toStdString();
            framesInFiles += decoded;
        }
        // The key frame that splits a recording also opens its next file.
        EXPECT_EQ(framesInFiles, frames.size() + kFilesEach - 1);
        framesInFiles = 0;
        if (QString(r.kind) != QLatin1String("download"))
            EXPECT_EQ(lines(r.rows()), lines(indexed(all, false)));
    }
}
