// The recordings a run left open (killed, as a crash leaves them, or cut back
// to what their last disk syncs kept, as a power loss leaves them): the next
// start-up pass finishes their files from what reached the disk, indexes
// each as its kind with the times its frames carry, and says once which were
// recovered. The real player library finishes and reads the files (this
// program does not share the wrapper's fake); ffmpeg is the referee of the
// files.
#include "../database/DbTestSupport.h"
#include "CXmlLanguage.h"
#include "KvCutRecordings.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "RecordTestUtil.h"
#include "mp4/mp4_journal.h"
#include "mp4/mp4_muxer.h"
#include "repairRecFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <map>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- a power cut at the file layer ---------------------------------------
// A power cut keeps of a file what its last completed fdatasync covered. In
// a writer child this program's own fdatasync (found before the C library's)
// notes each file's size as a sync of it begins and writes it to a report
// file once the sync returned; the syncs that begin after the child wrote
// `g_syncedUpTo` frames never complete, as if the power went meanwhile.
namespace powercut {
std::atomic<bool> g_active{false};
std::atomic<size_t> g_framesWritten{0};
size_t g_syncedUpTo = SIZE_MAX;
int g_reportFd = -1;
} // namespace powercut

extern "C" int fdatasync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
    if (!powercut::g_active)
        return real(fd);
    const size_t frames = powercut::g_framesWritten.load();
    if (frames > powercut::g_syncedUpTo)
        return 0;
    struct stat st {};
    char link[64];
    char path[PATH_MAX] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0 || ::fstat(fd, &st) != 0)
        return real(fd);
    const int rc = real(fd);
    if (rc == 0) {
        char line[PATH_MAX + 64];
        const int len = std::snprintf(line, sizeof line, "%lld\t%zu\t%s\n", static_cast<long long>(st.st_size),
                                      frames, path);
        if (len > 0 && size_t(len) < sizeof line && ::write(powercut::g_reportFd, line, size_t(len)) != len)
            return rc;
    }
    return rc;
}

namespace {

constexpr int kTextRecovered = 3720;

QDateTime when(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The entry a window or the alarm linkage fills as its recording starts.
KvLocalRecordFileInfo *running(quint64 channelId, const QString &path, int type)
{
    auto *e = new KvLocalRecordFileInfo;
    e->channelId = channelId;
    e->deviceId = 1;
    e->path = path;
    e->start = when("2024-03-05 08:00:00");
    e->saveStartTime = e->start;
    e->recordType = type;
    return e;
}

// The last run listed `path` as its window's manual recording.
void listManualRecording(quint64 channelId, const QString &path)
{
    KvLocalManualRecordFileInfoTable lastRun;
    lastRun.AddLocalManualRecordToList(running(channelId, path, KvLocalManualRecordFileInfoTable::kManualRecord));
}

class CutRecordingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kv::setClock(&clock);
    }
    void TearDown() override { kv::setClock(nullptr); }

public:
    static bool wait(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < kvtest::deadlineMs(30000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // One start-up pass of `repair` to its end: the recordings each of its
    // notices told as recovered (sorted), and as waiting for a later start;
    // false when it did not end in time.
    static bool startUpPass(repairRecFile &repair, QList<QStringList> &told, QList<QStringList> *waiting = nullptr)
    {
        QSignalSpy recovered(&repair, &repairRecFile::recordingsRecovered);
        QSignalSpy done(&repair, &repairRecFile::sendRepairFishToUI);
        repair.repairLocalRecFiles();
        if (!wait([&] { return done.count() == 1; }))
            return false;
        told.clear();
        if (waiting)
            waiting->clear();
        for (const QList<QVariant> &notice : qAsConst(recovered)) {
            QStringList paths = notice.at(0).toStringList();
            paths.sort();
            told << paths;
            QStringList later = notice.at(1).toStringList();
            later.sort();
            if (waiting)
                *waiting << later;
        }
        return true;
    }

    // One start-up pass to its end, which told one notice (the arguments of
    // recordingsRecovered); false when it did not end so.
    static bool oneNotice(QList<QVariant> &notice)
    {
        repairRecFile repair;
        QSignalSpy recovered(&repair, &repairRecFile::recordingsRecovered);
        QSignalSpy done(&repair, &repairRecFile::sendRepairFishToUI);
        repair.repairLocalRecFiles();
        if (!wait([&] { return done.count() == 1; }) || recovered.count() != 1)
            return false;
        notice = recovered.at(0);
        return true;
    }

protected:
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
    QList<QStringList> told;
    ASSERT_TRUE(startUpPass(repair, told));
    QStringList all{manual, alarm, schedule, download};
    all.sort();
    EXPECT_EQ(told, QList<QStringList>{all});

    // Every file plays every frame that reached the disk before the kill.
    const std::vector<std::string> pass = rectest::frameMd5(rectest::fixture("h264"), "v");
    for (const QString &p : qAsConst(all)) {
        EXPECT_EQ(rectest::videoRepeats(p.toStdString(), frames.size(), pass), "");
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
    ASSERT_TRUE(startUpPass(repair, told));
    EXPECT_TRUE(told.isEmpty());
}

// A recording closed whole needs no finishing whatever the case of its
// extension (a folder a camera or a phone named, a name typed in capitals):
// it gets its row and is not told as one the last run cut off.
TEST_F(CutRecordingsTest, a_closed_recording_named_in_any_case_is_not_told_as_cut_off)
{
    const std::vector<rectest::Frame> frames = recordingFrames();
    const char *const names[] = {"3_Door_20240305080000.mp4", "4_Gate_20240305080000.MP4", "5_Yard_20240305080000.Mp4",
                                 "6_Hall_20240305080000.avi", "7_Stair_20240305080000.AVI"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QString path = files.path() + QStringLiteral("/20240305/") + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).path());
        const quint64 channel = quint64(name[0] - '0');
        {
            std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.toUtf8().constData());
            ASSERT_TRUE(rf && rf->Open(path.toUtf8().constData(), false) == 0);
            ASSERT_FALSE(rectest::writeThenCloseFails(*rf, frames));
        }
        listManualRecording(channel, path);
        repairRecFile repair;
        QList<QStringList> told;
        ASSERT_TRUE(startUpPass(repair, told));
        EXPECT_TRUE(told.isEmpty()) << told.value(0).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId FROM TLocalManualRecordFileInfo WHERE filePath = '%1'")
                                          .arg(path)),
                  QStringList{QString::number(channel)});
    }
}

// A download cut off holds only the part of what it was to fetch that
// reached the disk: the notice names it with how far it got against the
// span the backup asked for (a file by file, or a cut by time), in h:mm:ss;
// one listed without that span (by an earlier version) says the part alone.
// A recording is named alone, as before. A download cut off after its first
// frame holds nothing to play and is told apart, not as one that plays.
TEST_F(CutRecordingsTest, a_download_cut_off_is_told_with_how_far_it_got_of_the_span_it_was_to_fetch)
{
    if (LoadStringFromID(kTextRecovered).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(LoadStringFromID(kTextRecovered).isEmpty());
    const std::vector<rectest::Frame> frames = recordingFrames();
    const QString root = files.path();
    const QString manual = root + QStringLiteral("/20240305/3_Door_20240305080000.mp4");
    const QString spanned = root + QStringLiteral("/Download Record/20240305/6_Hall_20240305080000.mp4");
    const QString bare = root + QStringLiteral("/Download Record/20240305/7_Yard_20240305080000.mp4");
    const QString single = root + QStringLiteral("/Download Record/20240305/8_Lane_20240305080000.mp4");
    for (const QString &p : {manual, spanned, bare})
        ASSERT_TRUE(killedRecording(p, frames)) << p.toStdString();
    ASSERT_TRUE(killedRecording(single, {frames.front()}));
    // The frames' times as the files keep them: the device's clock, field by field.
    const auto deviceTime = [](uint64_t us) {
        return QDateTime::fromString(frameTimeText(us), QStringLiteral("yyyyMMdd hh:mm:ss"));
    };
    const QDateTime first = deviceTime(rectest::kStart);
    const qint64 held = first.secsTo(deviceTime(frames.back().head().time_stamp));
    ASSERT_GT(held, 0);
    {
        listManualRecording(3, manual);
        // What the backup lists as a download starts: a 90-minute file.
        KvLocalRecordFileInfo d;
        d.path = spanned;
        d.start = first;
        d.end = first.addSecs(90 * 60);
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, d);
        KvLocalRecordFileInfo e;
        e.path = bare;
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, e);
        KvLocalRecordFileInfo one = d;
        one.path = single;
        one.end = first.addSecs(2 * 60);
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, one);
        ASSERT_EQ(KvLocalOpenRecordTable::all().size(), 4);
    }

    QList<QVariant> notice;
    ASSERT_TRUE(oneNotice(notice));
    // As the main window makes its message of it.
    const QString text = kvcutrec::message(notice.at(0).toStringList(), notice.at(1).toStringList(),
                                           notice.at(2).value<QMap<QString, QString>>());
    const QString heldText = QString::asprintf("%lld:%02lld:%02lld", held / 3600, held / 60 % 60, held % 60);
    const QString lines = QStringList{QFileInfo(manual).fileName(),
                                      LoadStringFromID(4152).arg(QFileInfo(spanned).fileName(), heldText,
                                                                 QStringLiteral("1:30:00")),
                                      LoadStringFromID(4153).arg(QFileInfo(bare).fileName(), heldText)}
                              .join(QLatin1Char('\n'));
    EXPECT_EQ(text, LoadStringFromID(kTextRecovered).arg(lines) + QStringLiteral("\n\n") +
                        LoadStringFromID(4352).arg(QFileInfo(single).fileName()))
        << text.toStdString();
    EXPECT_FALSE(notice.at(0).toStringList().contains(single));
}

// The notice of a download file that could not be written, for the one file
// of a download and for the last part of a split one (which holds only the
// end of what came: its earlier parts hold the rest): each says how far the
// download got of its span, which is true of both. The part is said to hold
// "the first" of the span no more.
TEST(DownloadNotWritten, says_how_far_the_download_got_for_its_one_file_and_its_last_part)
{
    if (LoadStringFromID(4351).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("part.mp4"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("frames") > 0);
    }
    const QDateTime from(QDate(2024, 3, 5), QTime(8, 0, 0));
    const QDateTime to = from.addSecs(30 * 60);
    struct Case {
        const char *name;
        qint64 beginSecs; // the file's first frame, after `from`
        qint64 endSecs;   // its last
    };
    for (const Case &c : {Case{"one file", 0, 25 * 60}, Case{"last part of a split", 20 * 60, 25 * 60}}) {
        SCOPED_TRACE(c.name);
        const QString told = kvcutrec::downloadNotWritten(file, from, to, false, [&](const QString &, QDateTime &begin, QDateTime &end) {
            begin = from.addSecs(c.beginSecs);
            end = from.addSecs(c.endSecs);
            return true;
        });
        EXPECT_EQ(told, QStringLiteral("The download file could not be written: the download stopped after 0:25:00 of 0:30:00."));
    }
}

// How long a download cut off plays, from its first to its last frame at
// 25 frames a second, decides whether it is told as recovered: under a
// second it holds nothing to play. The file's span reads in whole seconds
// (rounded), so a few frames across the turn of a half second read as a
// second; the rows put the first frame at several places of a second.
struct PlayedCase {
    const char *name;
    uint64_t firstUs; // the first frame, after a whole second
    size_t frames;
    bool plays;
};

class CutDownloadPlayedTest : public CutRecordingsTest, public ::testing::WithParamInterface<PlayedCase> {};

TEST_P(CutDownloadPlayedTest, a_download_cut_off_under_a_second_is_told_as_holding_nothing_to_play)
{
    if (LoadStringFromID(kTextRecovered).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    const PlayedCase &c = GetParam();
    std::vector<rectest::Frame> frames = rectest::repeated(
        rectest::videoFrames(rectest::fixture("h264"), 2, rectest::kStart + c.firstUs, rectest::kStep), 150 * 1024);
    for (rectest::Frame &f : frames)
        rectest::normaliseStartCodes(f);
    ASSERT_GE(frames.size(), c.frames);
    frames.resize(c.frames);
    const QString path = files.path() + QStringLiteral("/Download Record/20231114/6_Hall_20231114221320.mp4");
    ASSERT_TRUE(killedRecording(path, frames));
    KvLocalRecordFileInfo d;
    d.path = path;
    d.start = QDateTime::fromString(frameTimeText(rectest::kStart), QStringLiteral("yyyyMMdd hh:mm:ss"));
    d.end = d.start.addSecs(60);
    KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::DownloadFile, d);

    QList<QVariant> notice;
    ASSERT_TRUE(oneNotice(notice));
    const QStringList playing = notice.at(0).toStringList();
    const auto toldAs = notice.at(2).value<QMap<QString, QString>>();
    const QString text = kvcutrec::message(playing, notice.at(1).toStringList(), toldAs);
    EXPECT_EQ(playing.contains(path), c.plays) << text.toStdString();
    EXPECT_EQ(text.startsWith(LoadStringFromID(4352).arg(QFileInfo(path).fileName())), !c.plays)
        << text.toStdString();
    EXPECT_EQ(kvcutrec::messageTitle(playing, notice.at(1).toStringList()),
              LoadStringFromID(c.plays ? 3723 : 4353));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CutDownloadPlayedTest,
    ::testing::Values(PlayedCase{"one_frame", 0, 1, false},
                      PlayedCase{"two_frames_across_the_half_second", 480000, 2, false},
                      PlayedCase{"three_frames_across_the_half_second", 460000, 3, false},
                      PlayedCase{"three_frames_across_the_whole_second", 960000, 3, false},
                      PlayedCase{"twenty_five_frames_across_two_half_seconds", 460000, 25, false},
                      PlayedCase{"twenty_six_frames_one_second", 460000, 26, true},
                      PlayedCase{"fifty_frames_two_seconds", 0, 50, true}),
    [](const ::testing::TestParamInfo<PlayedCase> &info) { return std::string(info.param.name); });

// The open recordings' table as an earlier run made it, without the column
// that ties a download's later files to its first: the column is added, the
// rows are kept, and a split file takes over its row and goes with the
// download when it ends.
TEST_F(CutRecordingsTest, an_earlier_open_recordings_table_keeps_its_rows_and_follows_a_download_split)
{
    const QString first = files.path() + QStringLiteral("/Download Record/20240305/6_Hall_20240305080000.mp4");
    const QString next = files.path() + QStringLiteral("/Download Record/20240305/6_Hall_20240305080000_2024-03-05_08-30-00.mp4");
    bool planted = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        planted = db->execSql(QStringLiteral("CREATE TABLE TLocalOpenRecordFile (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                             "Kind INTEGER, GroupDevId INTEGER, ChannelId INTEGER, filePath TEXT, "
                                             "StartTime TEXT, Factory INTEGER, AlarmType INTEGER, SaveStartTime TEXT, "
                                             "RowTable TEXT, RowId INTEGER)"))
                  && db->execSql(QStringLiteral("INSERT INTO TLocalOpenRecordFile (Kind, ChannelId, filePath) "
                                                "VALUES (4, 6, '%1')").arg(first));
    });
    ASSERT_TRUE(planted);
    const auto listed = [] {
        QStringList rows;
        for (const KvLocalOpenRecordTable::Entry &e : KvLocalOpenRecordTable::all())
            rows << QStringLiteral("%1 %2 %3").arg(int(e.kind)).arg(e.record.channelId).arg(e.record.path);
        return rows;
    };
    EXPECT_EQ(listed(), QStringList{QStringLiteral("4 6 %1").arg(first)});
    KvLocalOpenRecordTable::split(first, first, next);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("4 6 %1").arg(next)});
    // A file nobody lists is not split.
    KvLocalOpenRecordTable::split(first, first + QStringLiteral(".other"), next + QStringLiteral(".other"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("4 6 %1").arg(next)});
    // The download ends by its own path.
    KvLocalOpenRecordTable::remove(first);
    EXPECT_TRUE(listed().isEmpty());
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

namespace {

// What the disk had of a file at its last completed sync: its size, and the
// frames written whole before that sync began.
struct Synced {
    qint64 bytes = -1;
    size_t frames = 0;
};

// The process's disk syncer started here: in a child forked afterwards the
// syncs run on the writer's own thread, so each has ended before the next
// frame is written and the frames a sync covered are known exactly.
void startDiskSyncer(const std::string &scratch, const std::vector<rectest::Frame> &frames)
{
    rectest::checkpointEveryFrame();
    std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(scratch.c_str());
    if (rf && rf->Open(scratch.c_str(), false) == 0)
        rectest::writeThenCloseFails(*rf, {frames.begin(), frames.begin() + 3});
    mp4_muxer::set_clock(nullptr);
    std::remove(scratch.c_str());
}

// Writes the frames as a recording does (a checkpoint at every frame) in a
// child whose power goes after `syncedUpTo` frames: it writes on, then is
// killed. The last completed sync of each file, by path.
std::map<std::string, Synced> writeUntilPowerCut(const std::string &path, const std::vector<rectest::Frame> &frames,
                                                 size_t syncedUpTo)
{
    std::map<std::string, Synced> synced;
    startDiskSyncer(path + ".scratch.mp4", frames);
    const std::string reportPath = path + ".syncs";
    std::remove(reportPath.c_str());
    const bool killed = rectest::writeAndKill(
        path, frames,
        [&] {
            powercut::g_reportFd = ::open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            powercut::g_syncedUpTo = syncedUpTo;
            powercut::g_active = true;
        },
        [] { ++powercut::g_framesWritten; });
    QFile report(QString::fromStdString(reportPath));
    if (!killed || !report.open(QIODevice::ReadOnly))
        return synced;
    for (const QByteArray &line : report.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 3)
            synced[f[2].toStdString()] = Synced{f[0].toLongLong(), size_t(f[1].toULongLong())};
    }
    report.remove();
    return synced;
}

bool cutTo(const std::string &path, qint64 bytes) { return ::truncate(path.c_str(), off_t(bytes)) == 0; }

} // namespace

// A power cut: of a recording's file and of its journal the disk keeps what
// their last syncs covered, or for one of them more (its later pages written
// out by the system on its own). The next start finishes the file up to what
// both kept, at least every frame written before the last syncs began, lists
// it with those frames' span and tells it once.
TEST_F(CutRecordingsTest, after_a_power_cut_the_next_start_keeps_and_lists_the_recording_up_to_its_last_sync)
{
    struct Case {
        const char *name;
        bool cutMedia;
        bool cutJournal;
    };
    const Case cases[] = {
        {"both_cut_to_their_last_sync", true, true},
        {"media_cut_journal_whole", true, false},
        {"journal_cut_media_whole", false, true},
    };
    const std::vector<rectest::Frame> frames = recordingFrames();
    ASSERT_GT(frames.size(), 20u);
    const size_t syncedUpTo = frames.size() / 2;
    const std::vector<std::string> pass = rectest::frameMd5(rectest::fixture("h264"), "v");
    int channel = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++channel;
        const QString path = files.path() + QStringLiteral("/20240305/%1_Door_20240305080000.mp4").arg(channel);
        QDir().mkpath(QFileInfo(path).path());
        const std::string media = path.toStdString();
        const std::string journal = mp4_journal::path_for(media);
        const std::map<std::string, Synced> synced = writeUntilPowerCut(media, frames, syncedUpTo);
        // The writer asks the disk to keep both files.
        ASSERT_TRUE(synced.count(media) && synced.count(journal)) << "no completed sync of the file or its journal";
        const Synced m = synced.at(media);
        const Synced j = synced.at(journal);
        ASSERT_LT(m.bytes, QFileInfo(path).size()) << "frames were written after the last sync";
        if (c.cutMedia)
            ASSERT_TRUE(cutTo(media, m.bytes));
        if (c.cutJournal)
            ASSERT_TRUE(cutTo(journal, j.bytes));
        size_t atLeast = SIZE_MAX;
        if (c.cutMedia)
            atLeast = std::min(atLeast, m.frames);
        if (c.cutJournal)
            atLeast = std::min(atLeast, j.frames);
        ASSERT_GT(atLeast, 0u);
        {
            // The run had listed it as its window's manual recording.
            listManualRecording(quint64(channel), path);
            ASSERT_EQ(KvLocalOpenRecordTable::all().size(), 1);
        }

        repairRecFile repair;
        QList<QStringList> told;
        ASSERT_TRUE(startUpPass(repair, told));
        EXPECT_EQ(told, QList<QStringList>{{path}});
        EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));

        // Whole frames from the first, none past what the disk kept.
        const std::vector<std::string> got = rectest::frameMd5(media, "v");
        std::printf("%s: %zu frames written, syncs up to %zu (file) and %zu (journal), %zu kept\n", c.name,
                    frames.size(), m.frames, j.frames, got.size());
        EXPECT_GE(got.size(), atLeast);
        // At most the frame being written as the last sync began as well.
        EXPECT_LE(got.size(), atLeast + 1);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], pass[i % pass.size()]) << "frame " << i;
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT StartTime || ' ' || EndTime FROM TLocalManualRecordFileInfo "
                                                     "WHERE filePath = '%1'").arg(path)),
                  QStringList{frameTimeText(rectest::kStart) + QLatin1Char(' ')
                              + frameTimeText(frames[got.size() - 1].head().time_stamp)});
        EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());
    }
}

namespace {

// The answers of a day search of the index, as the playback page takes them.
class DayAnswers : public QObject {
public:
    int count = 0;

protected:
    void customEvent(QEvent *event) override { count += int(event->type()) == KvLocalRecordFileInfoTable::kDayFilesEvent; }
};

// "<ChannelId> <StartTime> <EndTime>" of the rows of a file in its day table.
QStringList scheduleRows(const QString &path)
{
    return dbtest::localColumn(QStringLiteral("SELECT ChannelId || ' ' || ifnull(StartTime, '') || ' ' || "
                                              "ifnull(EndTime, '') FROM TLocalRecordFileInfo_20240305 WHERE "
                                              "filePath = '%1'")
                                   .arg(path));
}

QStringList openEntries()
{
    QStringList out;
    for (const KvLocalOpenRecordTable::Entry &e : KvLocalOpenRecordTable::all())
        out << QStringLiteral("%1 %2").arg(e.record.path).arg(e.toldWaiting ? "told" : "untold");
    out.sort();
    return out;
}

} // namespace

// How a record disk keeps the next start from the files a killed run left
// on it, and how a later start gets them back.
struct OutOfReach {
    const char *name;
    std::function<bool(const QString &disk)> away;
    std::function<bool(const QString &disk)> back;
    bool fileMissing; // the start sees no file (else one it cannot change)
};

// A scheduled and a manual recording killed on a record disk that the next
// start cannot reach: they are left as they are, their entries and the
// scheduled row stay, and that start names them once as waiting; a start
// that still cannot reach them says nothing; the first start that reaches
// them finishes, lists and tells them as every cut recording. A row that a
// day search dropped while the file was away (it drops the rows of missing
// files) is made again.
void expectRecoveredOnceReached(const OutOfReach &how, const QString &disk)
{
    SCOPED_TRACE(how.name);
    const std::vector<rectest::Frame> frames = recordingFrames();
    const QString manual = disk + QStringLiteral("/20240305/3_Door_20240305080000.mp4");
    const QString schedule = disk + QStringLiteral("/Schedule/20240305/5_Yard_20240305080000.mp4");
    for (const QString &p : {manual, schedule})
        ASSERT_TRUE(killedRecording(p, frames)) << p.toStdString();
    {
        listManualRecording(3, manual);
        KvLocalRecordFileInfosMng scheduleIndex;
        ASSERT_TRUE(scheduleIndex.addRecordFile(5, 1, 0, schedule));
        ASSERT_EQ(KvLocalOpenRecordTable::all().size(), 2);
    }
    const QString untimed = QStringLiteral("5  ");
    ASSERT_EQ(scheduleRows(schedule), QStringList{untimed});
    QByteArray before[2];
    for (int i = 0; i < 2; ++i) {
        QFile f(i == 0 ? manual : schedule);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before[i] = f.readAll();
    }
    ASSERT_TRUE(how.away(disk));
    QStringList both{manual, schedule};
    both.sort();

    repairRecFile repair;
    QList<QStringList> told;
    QList<QStringList> waiting;
    ASSERT_TRUE(CutRecordingsTest::startUpPass(repair, told, &waiting));
    EXPECT_EQ(told, QList<QStringList>{QStringList()});
    EXPECT_EQ(waiting, QList<QStringList>{both});
    EXPECT_EQ(openEntries(), (QStringList{manual + QStringLiteral(" told"), schedule + QStringLiteral(" told")}));
    EXPECT_EQ(scheduleRows(schedule), QStringList{untimed});
    if (how.fileMissing) {
        // The playback page searches the day meanwhile: the row of the
        // missing file goes.
        DayAnswers answers;
        ASSERT_TRUE(KvLocalRecordFileInfoTable().searchRecByDay(5, when("2024-03-05 00:00:00"),
                                                                 when("2024-03-05 23:59:59"), &answers));
        ASSERT_TRUE(CutRecordingsTest::wait([&] { return answers.count == 1; }));
        EXPECT_TRUE(scheduleRows(schedule).isEmpty());
    } else {
        // Left as the killed run left them, to be finished later.
        for (int i = 0; i < 2; ++i) {
            const QString p = i == 0 ? manual : schedule;
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == before[i]) << p.toStdString();
            EXPECT_TRUE(QFile::exists(p + QStringLiteral(".journal"))) << p.toStdString();
        }
    }

    // Still out of reach: nothing more is said.
    ASSERT_TRUE(CutRecordingsTest::startUpPass(repair, told, &waiting));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(openEntries().size(), 2);

    ASSERT_TRUE(how.back(disk));
    ASSERT_TRUE(CutRecordingsTest::startUpPass(repair, told, &waiting));
    EXPECT_EQ(told, QList<QStringList>{both});
    EXPECT_EQ(waiting, QList<QStringList>{QStringList()});
    EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());
    const std::vector<std::string> pass = rectest::frameMd5(rectest::fixture("h264"), "v");
    for (const QString &p : {manual, schedule})
        EXPECT_EQ(rectest::videoRepeats(p.toStdString(), frames.size(), pass), "");
    const QString span = frameTimeText(rectest::kStart) + QLatin1Char(' ') + frameTimeText(frames.back().head().time_stamp);
    EXPECT_EQ(scheduleRows(schedule), QStringList{QStringLiteral("5 ") + span});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId || ' ' || StartTime || ' ' || EndTime FROM "
                                                 "TLocalManualRecordFileInfo WHERE filePath = '%1'")
                                      .arg(manual)),
              QStringList{QStringLiteral("3 ") + span});

    ASSERT_TRUE(CutRecordingsTest::startUpPass(repair, told, &waiting));
    EXPECT_TRUE(told.isEmpty());
}

// The record disk is not mounted at the next start (its folder is not
// there), and is at the one after.
TEST_F(CutRecordingsTest, recordings_whose_disk_is_away_wait_and_are_recovered_by_the_start_that_reaches_them)
{
    const OutOfReach away{"folder_away",
                          [](const QString &disk) { return QDir().rename(disk, disk + QStringLiteral(".away")); },
                          [](const QString &disk) { return QDir().rename(disk + QStringLiteral(".away"), disk); },
                          true};
    expectRecoveredOnceReached(away, files.path() + QStringLiteral("/disk"));
}

// The record disk comes back read-only at the next start: the files cannot
// be finished there, and are by the start after, when it can be written.
TEST_F(CutRecordingsTest, recordings_on_a_read_only_disk_wait_and_are_recovered_once_it_can_be_written)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = files.path() + QStringLiteral("/disk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 64LL << 20, &error)) << error.toStdString();
    const OutOfReach readOnly{"read_only",
                              [](const QString &d) { return kvtest::setDiskReadOnly(d, true); },
                              [](const QString &d) { return kvtest::setDiskReadOnly(d, false); },
                              false};
    expectRecoveredOnceReached(readOnly, disk);
}

// A file cut off young: a scheduled one under 101 KiB loses its row as its
// normal end would drop it, so it is not told as recovered (it stays in its
// folder and plays); a manual one, which no size rule drops, is listed and
// told.
// An alarm recording whose row the index refuses (its table cannot take it)
// still plays from its folder, but is not told as recovered and listed.
TEST_F(CutRecordingsTest, an_alarm_recording_whose_row_is_refused_is_not_told_as_recovered)
{
    const std::vector<rectest::Frame> frames = recordingFrames();
    const QString root = files.path();
    const QString refused = root + QStringLiteral("/Alarm Record/20240305/4_Gate_20240305080000.mp4");
    const QString stored = root + QStringLiteral("/Alarm Record/20240305/5_Yard_20240305080000.mp4");
    for (const QString &p : {refused, stored})
        ASSERT_TRUE(killedRecording(p, frames)) << p.toStdString();
    {
        KvLocalAlarmRecordFileInfoTable alarmTable;
        alarmTable.AddLocalManualRecordToList(running(4, refused, 7));
        alarmTable.AddLocalManualRecordToList(running(5, stored, 7));
        // The day's table exists (another row of the day made it) and refuses
        // the first recording's row.
        KvLocalRecordFileInfo other = *std::unique_ptr<KvLocalRecordFileInfo>(
            running(9, root + QStringLiteral("/Alarm Record/20240305/9_Hall_20240305070000.mp4"), 7));
        other.end = other.start.addSecs(60);
        ASSERT_TRUE(alarmTable.storeRecovered(other));
    }
    ASSERT_EQ(dbtest::localColumn(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TLocalAlarmRecordFileInfo_20240305 "
                                                 "WHEN NEW.filePath = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                      .arg(refused)),
              QStringList{});

    repairRecFile repair;
    QList<QStringList> told;
    ASSERT_TRUE(startUpPass(repair, told));
    EXPECT_EQ(told, QList<QStringList>{{stored}});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId FROM TLocalAlarmRecordFileInfo_20240305 ORDER BY ChannelId")),
              (QStringList{QStringLiteral("5"), QStringLiteral("9")}));
    const std::vector<std::string> pass = rectest::frameMd5(rectest::fixture("h264"), "v");
    EXPECT_EQ(rectest::videoRepeats(refused.toStdString(), frames.size(), pass), "") << "the file still plays";
}

TEST_F(CutRecordingsTest, a_scheduled_file_cut_under_101_KiB_loses_its_row_and_is_not_told)
{
    struct Case {
        const char *name;
        KvLocalOpenRecordTable::Kind kind;
        bool listedAndTold;
    };
    const Case cases[] = {
        {"schedule", KvLocalOpenRecordTable::ScheduleRecord, false},
        {"manual", KvLocalOpenRecordTable::ManualRecord, true},
    };
    std::vector<rectest::Frame> frames = rectest::videoFrames(rectest::fixture("h264"), 2, rectest::kStart, rectest::kStep);
    for (rectest::Frame &f : frames)
        rectest::normaliseStartCodes(f);
    int channel = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++channel;
        const QString path = files.path() + QStringLiteral("/Schedule/20240305/%1_Yard_20240305080000.mp4").arg(channel);
        ASSERT_TRUE(killedRecording(path, frames));
        if (c.kind == KvLocalOpenRecordTable::ScheduleRecord) {
            KvLocalRecordFileInfosMng scheduleIndex;
            ASSERT_TRUE(scheduleIndex.addRecordFile(quint64(channel), 1, 0, path));
        } else {
            listManualRecording(quint64(channel), path);
        }
        repairRecFile repair;
        QList<QStringList> told;
        ASSERT_TRUE(startUpPass(repair, told));
        ASSERT_LT(QFileInfo(path).size(), 101 * 1024) << "the case needs a small file";
        EXPECT_EQ(rectest::frameMd5(path.toStdString(), "v").size(), frames.size()) << "the file plays";
        EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());
        const QStringList rows = c.kind == KvLocalOpenRecordTable::ScheduleRecord
                                     ? scheduleRows(path)
                                     : dbtest::localColumn(QStringLiteral("SELECT ChannelId FROM TLocalManualRecordFileInfo "
                                                                          "WHERE filePath = '%1'")
                                                               .arg(path));
        if (c.listedAndTold) {
            EXPECT_EQ(rows.size(), 1);
            EXPECT_EQ(told, QList<QStringList>{{path}});
        } else {
            EXPECT_TRUE(rows.isEmpty()) << rows.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(told.isEmpty());
        }
    }
}
