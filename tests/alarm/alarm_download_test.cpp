// The download of the recorder's clip of an ended alarm, against a scripted
// device session and the alarm record index in a temporary Local.db: the
// device's answers are posted to the downloader as the session layer does.
#include "../database/DbTestSupport.h"
#include "KvTestSupport.h"
#include "AlarmIndexRows.h"
#include "DeviceIteminfo.h"
#include "KvAlarmRowEnv.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDbRecords.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "alarmDownloadRec.h"
#include "alarm_modelitem.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace alarmdownload {
namespace {

// Any text id reads as "T" plus its number, so id 12 gives "T12", and a refresh request does
// nothing because no table is shown here.
class QuietRows : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

// The channels' device by its id.
class TreeEnv : public kvTreeEnv {
public:
    // Only id 5 resolves. Both test channels carry device id 5, so they share one device, which
    // the device removal test relies on.
    DeviceIteminfo *deviceById(quint64 id) override { return id == 5 ? device : nullptr; }
    int loginMode() override { return 0; }
    // Borrowed from the fixture and null until SetUp sets it.
    DeviceIteminfo *device = nullptr;
};

// One recorded request. The user pointer is the downloader's own and has to come back with each
// answer, because several requests can run at once.
struct Call {
    void *user = nullptr;
    QJsonObject json;
    // Real handles start at 1, so 0 marks the empty Call that QList::value() returns for a missing
    // entry.
    quintptr handle = 0;
};

// A device session that answers nothing by itself and writes the downloaded file.
class FakeDevice : public KvAlarmDownloadDevice {
public:
    explicit FakeDevice(const QString &dir) : m_dir(dir) {}
    void *searchRecordByDay(kvChannelData *, QObject *, void *user, const QString &json) override
    {
        // Nothing is recorded and no handle is used up, so a refused search leaves no trace in the
        // lists.
        if (failSearch)
            return nullptr;
        // The increment comes first, so no handle equals null, which means failure here. Searches
        // and downloads share the counter: the first search gets 1 and its download, if next, gets
        // 2.
        searches << Call{user, QJsonDocument::fromJson(json.toUtf8()).object(), ++handles};
        // The handle is a plain number dressed as a pointer. It may be compared but must not be
        // dereferenced.
        return reinterpret_cast<void *>(handles);
    }
    void stopRecordSearch(kvChannelData *, void *handle) override { stoppedSearches << quintptr(handle); }
    bool canDownload(kvChannelData *) override { return !loggedOut; }
    void *startDownloadByTime(kvChannelData *, QObject *, void *user, const QString &json) override
    {
        const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
        // The path is taken from the request, so its folder must exist by now; recordFileName()
        // creates it. The four bytes written are no video, so no recording times can be read from
        // the file. It is closed when f goes out of scope.
        QFile f(o.value(QStringLiteral("file name")).toString());
        f.open(QIODevice::WriteOnly);
        f.write("clip");
        downloads << Call{user, o, ++handles};
        return reinterpret_cast<void *>(handles);
    }
    // Stops are only logged, which lets a test check that each handle is given back once.
    void stopDownload(kvChannelData *, void *handle) override { stoppedDownloads << quintptr(handle); }
    // Builds a path by day, channel ID and running number: the first name for channel 70 on 5
    // March 2024 ends in "/Download Record/20240305/70_1.mp4". The running number keeps two
    // downloads of one channel on one day from writing the same file.
    QString recordFileName(kvChannelData *node, const QDateTime &begin) override
    {
        const QString dir = m_dir + QStringLiteral("/Download Record/") + begin.toString(QStringLiteral("yyyyMMdd"));
        // QFile::open() does not create missing folders, so the day's folder is made before the
        // name is handed out.
        QDir().mkpath(dir);
        return QStringLiteral("%1/%2_%3.mp4").arg(dir).arg(node->getID()).arg(++names);
    }
    QString localPlayTime(const QString &) override { return QString(); }
    bool mediaPortProtocol(kvChannelData *) override { return false; }
    bool newRecordSearch(kvChannelData *) override { return true; }
    // This value has to turn up in the request as "max single file size".
    int maxFileSize() override { return 1024; }

    QString m_dir;
    // Makes the next searches fail to start, until a test sets it back.
    bool failSearch = false;
    // Read when the downloader asks canDownload(), so a test can log the device out between search
    // and download.
    bool loggedOut = false;
    quintptr handles = 0;
    int names = 0;
    QList<Call> searches;
    QList<Call> downloads;
    QList<quintptr> stoppedSearches;
    QList<quintptr> stoppedDownloads;
};

// Polls the condition while running this thread's event loop, so timers and queued events of the
// downloader get their turn. A plain sleep would block them. The condition is called repeatedly
// and once more after the loop, so it must have no side effects, and becoming true right at the
// deadline still counts.
template <typename F>
bool waitUntil(F done, int limitMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kvtest::deadlineMs(limitMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The alarm window used by the tests: 40 s, from 10:00:00 to 10:00:40.
const QDateTime kBegin(QDate(2024, 3, 5), QTime(10, 0, 0));
const QDateTime kEnd(QDate(2024, 3, 5), QTime(10, 0, 40));

// The tests play the device: they start a request, pick the recorded Call from the fake and feed
// answers back with its user pointer. Since answers are handled synchronously, results can be
// checked on the next line; only waiting for a queued batch needs the event loop.
class AlarmDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the test body, but TearDown still runs, so it has to cope with a
        // downloader that was not created.
        ASSERT_TRUE(dbs.ok());
        kv::setTimeScale(100); // the 5 s batch interval lasts 50 ms
        KvAlarmRowEnv::set(&rowsEnv);
        KvDeviceRecord record;
        // The same id as in TreeEnv::deviceById() and in both channels; with another one the
        // channels would not lead to this device.
        record.m_id = 5;
        record.m_name = QStringLiteral("NVR");
        device.setStored(record);
        tree.device = &device;
        kvTreeEnv::install(&tree);
        // The ID and the number differ on purpose of the checks: 70 appears in file names and
        // index rows, while 2 is the channel in the search request.
        node.setID(70);
        node.setDeviceID(5);
        node.setNO(2);
        other.setID(71);
        other.setDeviceID(5);
        other.setNO(3);
        // The downloader gets plain pointers to the two tables and the fake, which therefore must
        // outlive it.
        downloader = std::make_unique<alarmDownloadRec>(&index, &flags, &fake);
    }
    void TearDown() override
    {
        // The downloader goes first, while the environments, tables and fake device that it can
        // reach are still in place.
        downloader.reset();
        KvAlarmRowEnv::set(nullptr);
        kvTreeEnv::install(nullptr);
        // The time scale is not part of the fixture, so without this line later tests would run
        // with shortened times.
        kv::setTimeScale(1);
    }
    // Makes an alarm row whose time is the window's end. The caller owns the row and the
    // downloader gets it by reference, so a test can delete it in the middle of a download.
    std::unique_ptr<alarm_modelitem> row(int type = 3)
    {
        AlarmCache a;
        a.type = type;
        a.channel = 2;
        a.state = 1;
        a.time = kEnd;
        return std::make_unique<alarm_modelitem>(&device, a, &node);
    }
    void answer(int type, void *user, const QString &text)
    {
        // sendEvent() delivers before it returns and does not take ownership, so the event can
        // live on the stack. With postEvent() it would have to be on the heap, and the checks
        // after each answer would come too early.
        QDevDataEvent event(type, text.toUtf8().constData(), user);
        QCoreApplication::sendEvent(downloader.get(), &event);
    }
    // Reports one recording; the search stays open and may report more. The index parameter hides
    // the fixture's table of the same name inside this method.
    void found(const Call &search, const QString &span, int index = 0, int unionFlag = 0)
    {
        answer(int(CustomEventType::RecordSearchByDay), search.user,
               QStringLiteral("{\"index\":%1,\"time\":\"%2\",\"union flag\":%3}").arg(index).arg(span).arg(unionFlag));
    }
    // An object without fields ends the search. Only then does the downloader decide between a
    // download and dropping the request.
    void searchEnds(const Call &search) { answer(int(CustomEventType::RecordSearchByDay), search.user, QStringLiteral("{}")); }
    void status(const Call &download, const QString &text)
    {
        answer(int(CustomEventType::DownloadByTime), download.user, QStringLiteral("{\"status\":\"%1\"}").arg(text));
    }
    // Starts one request and brings it to a running download.
    Call downloading(alarm_modelitem &r, kvChannelData *channel = nullptr)
    {
        // Earlier requests stay in the list, so the count taken before the start is the position
        // of the new search.
        const int before = fake.searches.size();
        downloader->startDownload(channel ? channel : &node, kBegin, kEnd, r);
        // With another request active or the batch interval still running, the search starts later
        // from the event loop. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_TRUE(waitUntil([&] { return fake.searches.size() > before; }));
        // value() gives an empty Call if no search came, so the test fails by its checks instead
        // of reading past the list.
        const Call search = fake.searches.value(before);
        found(search, QStringLiteral("2024-03-05 09:59:00 - 2024-03-05 10:05:00"));
        searchEnds(search);
        // The newest download, or an empty Call with handle 0 when none was started.
        return fake.downloads.value(fake.downloads.size() - 1);
    }
    QStringList indexed() { return alarmtest::indexedAlarmRecords(); }

    dbtest::Databases dbs;
    QTemporaryDir dir;
    QuietRows rowsEnv;
    TreeEnv tree;
    // Needs the path of dir, so it must stay declared after it.
    FakeDevice fake{dir.path()};
    KvLocalAlarmRecordFileInfoTable index;
    KvLocalAlarmTable flags;
    DeviceIteminfo device;
    kvChannelData node;
    kvChannelData other;
    // Declared last, so it is destroyed before everything it points to even without TearDown.
    std::unique_ptr<alarmDownloadRec> downloader;
};

TEST_F(AlarmDownloadTest, a_found_clip_is_downloaded_indexed_and_marks_the_row)
{
    // The channel's row must exist with HasRecord 0, so that the 1 read at the end can only come
    // from the download.
    dbtest::baseRows(QStringLiteral("INSERT INTO TGroupChannel (ID, Name, DeviceID, NO, HasRecord) VALUES (70, 'Gate', 5, 2, 0)"));
    auto r = row(3);
    QSignalSpy done(downloader.get(), &alarmDownloadRec::downloadFileSig);
    downloader->startDownload(&node, kBegin, kEnd, *r);
    ASSERT_EQ(fake.searches.size(), 1); // nothing was active: it starts at once
    const Call search = fake.searches.at(0);
    // QJsonObject keeps its keys sorted, so the compact text is stable and pins the whole request,
    // including any field added later.
    EXPECT_EQ(QJsonDocument(search.json).toJson(QJsonDocument::Compact).toStdString(),
              "{\"begin time\":\"2024-03-05 10:00:00\",\"channel\":2,\"detail info\":true,\"end time\":"
              "\"2024-03-05 10:00:40\",\"fusion type\":1,\"record type\":4294967295,\"record type arr\":[\"all\"],"
              "\"record type ex\":[4294967295],\"stream type\":\"main stream\"}");

    // "index" of the first record, "union flag" of the last.
    found(search, QStringLiteral("2024-03-05 09:00:00 - 2024-03-05 09:30:00"), 7, 2);
    found(search, QStringLiteral("2024-03-05 09:59:00 - 2024-03-05 10:05:00"), 9, 3);
    // An overlapping record alone does not start the download, since a later one can still change
    // the union flag.
    EXPECT_TRUE(fake.downloads.isEmpty());
    searchEnds(search);
    ASSERT_EQ(fake.downloads.size(), 1);
    const QJsonObject req = fake.downloads.at(0).json;
    EXPECT_EQ(req.value(QStringLiteral("index")).toInt(), 7);
    EXPECT_EQ(req.value(QStringLiteral("union flag")).toInt(), 3);
    // The download refers to its search by the search handle. JSON numbers are doubles, which hold
    // such small handles exactly.
    EXPECT_EQ(quintptr(req.value(QStringLiteral("sessionid")).toDouble()), search.handle);
    // The request carries the window's begin, not the recording's 09:59:00.
    EXPECT_EQ(req.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-05 10:00:00"));
    EXPECT_EQ(req.value(QStringLiteral("max single file size")).toInt(), 1024);
    const QString path = req.value(QStringLiteral("file name")).toString();
    EXPECT_TRUE(path.contains(QLatin1String("/Download Record/20240305/70_")));
    // The index record is opened when the download starts and closed by its final status.
    EXPECT_EQ(index.openRecordCount(), 1);

    status(fake.downloads.at(0), QStringLiteral("download ok"));
    EXPECT_EQ(downloader->queued(), 0);
    EXPECT_EQ(r->m_recordPath, path);
    EXPECT_TRUE(r->m_recordStatus);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(), path);
    EXPECT_TRUE(done.at(0).at(1).toBool());
    // The search handle is given back although the search ended by itself, and both lists hold
    // exactly one entry, so nothing is stopped twice.
    EXPECT_EQ(fake.stoppedSearches, QList<quintptr>{search.handle});
    EXPECT_EQ(fake.stoppedDownloads, QList<quintptr>{fake.downloads.at(0).handle});
    EXPECT_EQ(index.openRecordCount(), 0);
    // An index entry reads as file name, alarm type and channel ID: type 3, channel 70.
    EXPECT_EQ(indexed(), QStringList{QFileInfo(path).fileName() + QStringLiteral(" 3 70")});
    // The mark has to reach both the channel object in memory and its row in the database.
    EXPECT_TRUE(node.getHasRecord());
    EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT HasRecord FROM TGroupChannel WHERE ID = 70")),
              QStringList{QStringLiteral("1")});
}

// The entry of a download starts at the workstation's time of the download,
// after the alarm window: timed by the window's end it would end before it
// starts. It lasts the window's length while the file's own span is unknown
// (here the file's times cannot be read), and is stored so.
TEST_F(AlarmDownloadTest, a_download_entry_lasts_the_window_from_its_start_and_never_ends_before_it)
{
    auto r = row(3);
    const Call download = downloading(*r);
    // Handle 0 would be the empty Call, meaning that no download was started.
    ASSERT_TRUE(download.handle);
    status(download, QStringLiteral("download ok"));
    const QStringList stored = alarmtest::alarmRecordRows(QStringLiteral("StartTime, EndTime"), [](const QSqlQuery &q) {
        return q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    });
    ASSERT_EQ(stored.size(), 1);
    const QStringList times = stored.at(0).split(QLatin1Char('|'));
    const QDateTime start = QDateTime::fromString(times.value(0), QStringLiteral("yyyyMMdd hh:mm:ss"));
    const QDateTime end = QDateTime::fromString(times.value(1), QStringLiteral("yyyyMMdd hh:mm:ss"));
    ASSERT_TRUE(start.isValid()) << qPrintable(stored.at(0));
    ASSERT_TRUE(end.isValid()) << qPrintable(stored.at(0));
    // The entry starts at the present clock time, so this holds on a machine whose clock is past
    // the window of 2024.
    EXPECT_GT(start, kEnd);
    // Both sides are 40 s.
    EXPECT_EQ(start.secsTo(end), kBegin.secsTo(kEnd));
}

TEST_F(AlarmDownloadTest, found_records_decide_by_overlap_with_the_window)
{
    struct Case {
        const char *span;
        bool download;
    } cases[] = {
        {"2024-03-05 09:50:00 - 2024-03-05 10:00:00", true},  // ends exactly at the window's begin
        {"2024-03-05 10:00:40 - 2024-03-05 10:10:00", true},  // begins exactly at its end
        {"2024-03-05 09:00:00 - 2024-03-05 09:59:59", false}, // before
        {"2024-03-05 10:00:41 - 2024-03-05 10:10:00", false}, // after
        {"garbage", false},
    };
    // All cases share one downloader, so each must leave the queue empty for the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.span);
        auto r = row();
        // The lists grow from case to case, so a new download is seen by comparing with this
        // count.
        const int downloads = fake.downloads.size();
        downloader->startDownload(&node, kBegin, kEnd, *r);
        // After the previous case the new search may have to wait for the batch interval.
        ASSERT_TRUE(waitUntil([&] { return downloader->searching() == 1; }));
        const Call search = fake.searches.last();
        found(search, QString::fromLatin1(c.span));
        searchEnds(search);
        EXPECT_EQ(fake.downloads.size() > downloads, c.download);
        // A started download must be finished, or it would hold up the next case.
        if (c.download)
            status(fake.downloads.last(), QStringLiteral("download ok"));
        EXPECT_EQ(downloader->queued(), 0);
        EXPECT_EQ(r->m_recordRequested, c.download); // a request without video leaves the row alone
    }
}

TEST_F(AlarmDownloadTest, download_statuses_end_the_request_only_when_final)
{
    // Statuses are matched with their case: "Download OK" leaves the request running, while
    // "download ok" ends it in the other tests.
    struct Case {
        const char *status;
        int outcome; // -1 running on, 0 failed, 1 succeeded
    } cases[] = {
        {"download percent", -1}, {"Download OK", -1}, {"", -1},       {"download close", 1}, {"file net end", 1},
        {"no file", 0},           {"no authority", 0}, {"hdd format", 0},
        // The stream from the device did not open: no file came of it.
        {"open stream failed", 0},
        // Refused with an answer of the device's own: the download asks
        // again every second, and the request waits (up to its stall limit).
        {KV_STATUS_DOWNLOAD_REFUSED, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        auto r = row();
        QSignalSpy done(downloader.get(), &alarmDownloadRec::downloadFileSig);
        const Call d = downloading(*r);
        status(d, QString::fromLatin1(c.status));
        if (c.outcome < 0) {
            EXPECT_EQ(downloader->downloading(), 1);
            EXPECT_EQ(done.size(), 0);
            // Without a final status the request would stay active and point at a row that is
            // deleted at the end of this pass.
            downloader->stopDownload(); // ended without a final status: no signal
            EXPECT_EQ(done.size(), 0);
            EXPECT_FALSE(r->m_recordRequested);
        } else {
            // Failure is signalled too: the signal comes once either way, and its second argument
            // tells the outcome.
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done.at(0).at(1).toBool(), bool(c.outcome));
            EXPECT_EQ(r->m_recordStatus, bool(c.outcome));
        }
        EXPECT_EQ(downloader->queued(), 0);
    }
    // Every started file has its row, failed or stopped ones too.
    EXPECT_EQ(indexed().size(), int(sizeof cases / sizeof cases[0]));
    EXPECT_EQ(index.openRecordCount(), 0);
}

TEST_F(AlarmDownloadTest, seven_requests_run_one_then_four_then_two)
{
    std::vector<std::unique_ptr<alarm_modelitem>> rows;
    for (int i = 0; i < 7; ++i) {
        rows.push_back(row());
        downloader->startDownload(&node, kBegin, kEnd, *rows.back());
    }
    // The first request starts inside its own call because nothing is active; the other six have
    // to wait for it.
    ASSERT_EQ(fake.searches.size(), 1);
    // The count includes the running request, not just the waiting six.
    EXPECT_EQ(downloader->queued(), 7);
    searchEnds(fake.searches.at(0)); // no video: ended
    // One finished search plus a batch of four.
    ASSERT_TRUE(waitUntil([&] { return fake.searches.size() == 5; }));
    EXPECT_EQ(downloader->searching(), 4);
    for (int i = 1; i < 4; ++i)
        searchEnds(fake.searches.at(i));
    // A free place in a running batch is not refilled; the remaining two requests wait until all
    // four have ended.
    EXPECT_EQ(fake.searches.size(), 5); // one of the batch still runs
    searchEnds(fake.searches.at(4));
    // The last batch takes what is left: 5 + 2 = 7.
    ASSERT_TRUE(waitUntil([&] { return fake.searches.size() == 7; }));
    EXPECT_EQ(downloader->searching(), 2);
    // Served in order of arrival.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fake.searches.at(i).handle, quintptr(i + 1));
}

TEST_F(AlarmDownloadTest, a_search_that_cannot_start_is_dropped_and_the_next_one_starts)
{
    auto first = row();
    fake.failSearch = true;
    downloader->startDownload(&node, kBegin, kEnd, *first);
    // The request is dropped within startDownload() itself; no events have been processed yet.
    EXPECT_EQ(downloader->queued(), 0);
    fake.failSearch = false;
    auto second = row();
    downloader->startDownload(&node, kBegin, kEnd, *second);
    // The failed request left nothing active, so this one starts at once instead of waiting.
    EXPECT_EQ(downloader->searching(), 1);
}

TEST_F(AlarmDownloadTest, a_status_on_the_search_ends_it_without_a_clip)
{
    auto r = row();
    downloader->startDownload(&node, kBegin, kEnd, *r);
    // A status in place of a recording is final by itself; no empty closing answer follows.
    answer(int(CustomEventType::RecordSearchByDay), fake.searches.at(0).user,
           QStringLiteral("{\"status\":\"no authority\"}"));
    EXPECT_EQ(downloader->queued(), 0);
    EXPECT_TRUE(fake.downloads.isEmpty());
    EXPECT_FALSE(r->m_recordRequested);
}

TEST_F(AlarmDownloadTest, a_row_deleted_while_downloading_is_not_touched)
{
    auto r = row();
    QSignalSpy done(downloader.get(), &alarmDownloadRec::downloadFileSig);
    const Call d = downloading(*r);
    // The request is still running when its row goes. The signal and the index entry must come all
    // the same, without the deleted row being used.
    r.reset();
    status(d, QStringLiteral("download ok"));
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(indexed().size(), 1);
}

TEST_F(AlarmDownloadTest, a_silent_device_ends_the_download_as_failed_and_frees_the_queue)
{
    downloader->setStallLimitMs(20000); // 200 ms at the test's time scale
    auto r = row();
    auto next = row();
    QSignalSpy done(downloader.get(), &alarmDownloadRec::downloadFileSig);
    // No status is ever sent for this download, so only the stall limit can end it.
    downloading(*r);
    downloader->startDownload(&node, kBegin, kEnd, *next);
    ASSERT_TRUE(waitUntil([&] { return done.size() == 1; }));
    EXPECT_FALSE(done.at(0).at(1).toBool());
    EXPECT_FALSE(r->m_recordStatus);
    EXPECT_EQ(indexed().size(), 1); // the partial file keeps its row
    // The waiting request gets its turn only because the stalled one was removed from the queue.
    ASSERT_TRUE(waitUntil([&] { return fake.searches.size() == 2; }));
}

TEST_F(AlarmDownloadTest, device_removal_and_logout_end_requests_and_keep_partial_files)
{
    auto a = row();
    auto b = row();
    QSignalSpy done(downloader.get(), &alarmDownloadRec::downloadFileSig);
    downloading(*a);
    downloader->startDownload(&other, kBegin, kEnd, *b); // queued behind the active one
    // Both channels belong to this device, so the running and the waiting request end together,
    // and without a signal.
    downloader->StopAlarmRecordForDelDev(&device);
    EXPECT_EQ(downloader->queued(), 0);
    EXPECT_EQ(done.size(), 0);
    // Only the running request had a file; the queued one leaves no entry.
    EXPECT_EQ(indexed().size(), 1);

    // Logged out between search and download: dropped, the queue goes on.
    auto c = row();
    fake.loggedOut = true;
    // The queue is empty, so the search starts at once; the logout is noticed only when the
    // download is due.
    downloader->startDownload(&node, kBegin, kEnd, *c);
    found(fake.searches.last(), QStringLiteral("2024-03-05 09:59:00 - 2024-03-05 10:05:00"));
    searchEnds(fake.searches.last());
    EXPECT_EQ(downloader->queued(), 0);
    // Still the one download from before the removal.
    EXPECT_EQ(fake.downloads.size(), 1);
    EXPECT_FALSE(c->m_recordRequested);
}

TEST_F(AlarmDownloadTest, two_downloads_of_one_channel_each_get_their_row)
{
    // This request only keeps the queue busy, so that the next two start together in one batch.
    auto first = row();
    auto a = row();
    auto b = row();
    downloader->startDownload(&node, kBegin, kEnd, *first);
    downloader->startDownload(&node, kBegin, kEnd, *a); // both wait for the running batch
    downloader->startDownload(&node, kBegin, kEnd, *b);
    searchEnds(fake.searches.at(0));
    // The first search plus the batch of two.
    ASSERT_TRUE(waitUntil([&] { return fake.searches.size() == 3; }));
    for (int i = 1; i < 3; ++i) {
        found(fake.searches.at(i), QStringLiteral("2024-03-05 09:59:00 - 2024-03-05 10:05:00"));
        searchEnds(fake.searches.at(i));
    }
    ASSERT_EQ(fake.downloads.size(), 2);
    // The second replaced the first as the channel's open record (writing the
    // first's row); the first's end must not close the second's.
    status(fake.downloads.at(0), QStringLiteral("download ok"));
    EXPECT_EQ(index.openRecordCount(), 1);
    // The first clip's entry was written when the second took its place, so its own end must not
    // add another.
    EXPECT_EQ(indexed().size(), 1);
    status(fake.downloads.at(1), QStringLiteral("download ok"));
    // The second entry is written at the end of its own download, which also leaves no record
    // open.
    EXPECT_EQ(indexed().size(), 2);
    EXPECT_EQ(index.openRecordCount(), 0);
}

} // namespace
} // namespace alarmdownload
