// Alarm recording segments and snapshots of the linkage engine, against a
// scripted device session and the alarm record index in a temporary Local.db.
#include "../database/DbTestSupport.h"
#include "KvTestSupport.h"
#include "AlarmIndexRows.h"
#include "DeviceIteminfo.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmRecorder.h"
#include "KvAlarmRowEnv.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDbRecords.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class QuietRows : public KvAlarmRowEnv {
public:
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

// A device session that writes the record file it is asked for.
class FakeDevice : public KvAlarmRecordDevice {
public:
    explicit FakeDevice(const QString &dir) : m_dir(dir) {}
    void *openStream(kvChannelData *, const QString &json) override
    {
        streams << json;
        return noSession ? nullptr : reinterpret_cast<void *>(quintptr(++opened));
    }
    int startRecord(kvChannelData *, void *, const QString &json) override
    {
        const QString path = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("file name")).toString();
        if (failRecord)
            return -3;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("frames");
        return 0;
    }
    void closeStream(kvChannelData *, void *session) override { closed << quintptr(session); }
    int capture(devBase *, const QString &json) override
    {
        ++captureStarted;
        while (holdCapture.load())
            QThread::msleep(1);
        ++captureEnded;
        const QString path = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("picture name")).toString();
        return path.contains(QLatin1String("fail")) ? -1 : 0;
    }
    QString recordFileName(kvChannelData *node, const QDateTime &now) override
    {
        const QString dir = m_dir + QStringLiteral("/Alarm Record/") + now.toString(QStringLiteral("yyyyMMdd"));
        QDir().mkpath(dir);
        return QStringLiteral("%1/%2_%3.mp4").arg(dir).arg(node->getID()).arg(++names);
    }
    void notify(int id) override { notices << id; }
    // A recorder reached over its web port is asked its clock; the test answers.
    bool askDeviceClock(kvChannelData *, QObject *, std::function<void(const QDateTime &)> reply) override
    {
        if (!webPort)
            return false;
        clockQuestions.push_back(std::move(reply));
        return true;
    }

    QString m_dir;
    bool noSession = false;
    bool webPort = false;
    std::vector<std::function<void(const QDateTime &)>> clockQuestions;
    bool failRecord = false;
    int opened = 0;
    int names = 0;
    QStringList streams;
    QList<quintptr> closed;
    QList<int> notices;
    std::atomic<int> captureStarted{0};
    std::atomic<int> captureEnded{0};
    std::atomic<bool> holdCapture{false};
};

// Lets a held snapshot go from a thread of its own if the test thread has not
// come back from a call within its deadline: a call that waits for the device
// then returns (and the snapshot has ended) in place of blocking for ever.
class ReleaseIfStuck {
public:
    ReleaseIfStuck(std::atomic<bool> &hold, int limitMs)
        : m_helper([this, &hold, limitMs] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_back.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(limitMs)), [this] { return m_returned; }))
                  hold = false;
          })
    {
    }
    ~ReleaseIfStuck() { returned(); }
    // The call returned: the helper ends without touching the snapshot.
    void returned()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_returned = true;
        }
        m_back.notify_all();
        if (m_helper.joinable())
            m_helper.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_back;
    bool m_returned = false;
    std::thread m_helper;
};

template <typename F>
bool waitUntil(F done, int limitMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kvtest::deadlineMs(limitMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class AlarmRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kv::setTimeScale(100); // a segment of 30005 ms lasts 300 ms
        KvAlarmRowEnv::set(&rowsEnv);
        KvDeviceRecord record;
        record.m_id = 5;
        record.m_name = QStringLiteral("NVR");
        device.setStored(record);
        node.setID(70);
        node.setDeviceID(5);
        node.setNO(2);
        node.setStreamType(1);
    }
    void TearDown() override
    {
        recorder.reset();
        KvAlarmRowEnv::set(nullptr);
        kv::setTimeScale(1);
    }
    std::unique_ptr<alarm_modelitem> row(int type = 3)
    {
        AlarmCache a;
        a.type = type;
        a.channel = 2;
        a.state = 1;
        a.time = QDateTime::currentDateTime();
        return std::make_unique<alarm_modelitem>(&device, a, &node);
    }
    QStringList indexed() { return alarmtest::indexedAlarmRecords(); }

    dbtest::Databases dbs;
    QTemporaryDir dir;
    QuietRows rowsEnv;
    FakeDevice fake{dir.path()};
    KvLocalAlarmRecordFileInfoTable index;
    KvLocalAlarmTable flags;
    std::unique_ptr<KvAlarmRecorder> recorder = makeRecorder();
    std::unique_ptr<KvAlarmRecorder> makeRecorder()
    {
        auto r = std::make_unique<KvAlarmRecorder>(&index, &fake);
        r->setDayFlags(&flags);
        return r;
    }
    // The day cell of node 70 today (waits for the queued flag writes).
    localflag todayCell()
    {
        localflag cell;
        const QDate today = QDate::currentDate();
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            if (q.exec(QStringLiteral("SELECT day%1 FROM %2 WHERE ChannelID = 70").arg(today.day()).arg(KvLocalAlarmTable::tableName(today))) && q.next())
                cell = KvLocalAlarmTable::byteArrayToFlag(q.value(0).toByteArray());
        });
        return cell;
    }
    DeviceIteminfo device;
    kvChannelData node;
};

TEST_F(AlarmRecordTest, begins_within_a_segment_share_its_file_and_a_later_begin_starts_another)
{
    // The node's row of the tree, as stored before its first recording.
    dbtest::baseRows(QStringLiteral("INSERT INTO TGroupChannel (ID, Name, DeviceID, NO, HasRecord) VALUES (70, 'Gate', 5, 2, 0)"));
    auto first = row();
    auto second = row(4);
    recorder->processAlarmRecord(&node, first.get());
    recorder->processAlarmRecord(&node, second.get()); // 10 s later: joins
    EXPECT_EQ(fake.opened, 1);
    EXPECT_EQ(first->m_recordPath, second->m_recordPath);
    EXPECT_FALSE(first->m_recordPath.isEmpty());
    EXPECT_TRUE(second->m_recordRequested);
    EXPECT_FALSE(second->m_recordStatus);
    EXPECT_EQ(fake.streams.value(0).toStdString(), "{\"auto connect\":true,\"channel\":2,\"stream type\":\"sub stream\"}");
    EXPECT_EQ(index.openRecordCount(), 1);

    ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 1; }));
    EXPECT_FALSE(recorder->isRecording(&node));
    EXPECT_EQ(indexed(), QStringList{QStringLiteral("70_1.mp4 3 70")});
    EXPECT_TRUE(node.getHasRecord());
    EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT HasRecord FROM TGroupChannel WHERE ID = 70")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(todayCell().video.low, quint64(1) << 3);

    auto third = row();
    recorder->processAlarmRecord(&node, third.get()); // 31 s after the first: a new file
    EXPECT_EQ(fake.opened, 2);
    EXPECT_NE(third->m_recordPath, first->m_recordPath);
    ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 2; }));
    EXPECT_EQ(indexed(), (QStringList{QStringLiteral("70_1.mp4 3 70"), QStringLiteral("70_2.mp4 3 70")}));
}

QStringList indexedEnds() { return alarmtest::indexedAlarmRecordEnds(); }

// A recorder reached over its web port: the ended segment waits for the
// device's clock, whose answer (the workstation's time when the question
// failed) closes and writes the record, sets the day flag and marks the node.
TEST_F(AlarmRecordTest, a_web_port_recorder_closes_the_segment_with_its_clock)
{
    const QDateTime deviceTime(QDate(2024, 3, 5), QTime(11, 0, 30));
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        dbtest::baseRows(QStringLiteral("DELETE FROM TGroupChannel"));
        dbtest::baseRows(QStringLiteral("INSERT INTO TGroupChannel (ID, Name, DeviceID, NO, HasRecord) VALUES (70, 'Gate', 5, 2, 0)"));
        node.setHasRecord(false);
        fake.webPort = true;
        fake.clockQuestions.clear();
        fake.closed.clear();
        const QStringList before = indexedEnds();
        auto r = row();
        recorder->processAlarmRecord(&node, r.get());
        ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 1; }));
        ASSERT_EQ(fake.clockQuestions.size(), 1u);
        EXPECT_EQ(index.openRecordCount(), 1);
        EXPECT_EQ(indexedEnds(), before);
        EXPECT_FALSE(node.getHasRecord());

        const QDateTime asked = QDateTime::currentDateTime();
        fake.clockQuestions[0](answered ? deviceTime : QDateTime());
        EXPECT_EQ(index.openRecordCount(), 0);
        const QStringList ends = indexedEnds();
        ASSERT_EQ(ends.size(), before.size() + 1);
        const QString end = QSet<QString>(ends.begin(), ends.end()).subtract(QSet<QString>(before.begin(), before.end())).values().value(0);
        if (answered) {
            EXPECT_EQ(end, QStringLiteral("20240305 11:00:30"));
        } else {
            const QDateTime stored = QDateTime::fromString(end, QStringLiteral("yyyyMMdd hh:mm:ss"));
            EXPECT_GE(asked.addSecs(-1).secsTo(stored), 0) << end.toStdString();
            EXPECT_GE(stored.secsTo(QDateTime::currentDateTime()), 0) << end.toStdString();
        }
        EXPECT_TRUE(node.getHasRecord());
        EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT HasRecord FROM TGroupChannel WHERE ID = 70")),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(todayCell().video.low, quint64(1) << 3);
    }
}

// A begin while the last segment's clock is still asked writes that record
// with the workstation's clock first: the new record takes no unwritten
// one's place, and the late answer changes nothing.
TEST_F(AlarmRecordTest, a_begin_while_the_clock_is_asked_writes_the_last_segment_first)
{
    fake.webPort = true;
    auto first = row();
    recorder->processAlarmRecord(&node, first.get());
    ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 1; }));
    ASSERT_EQ(fake.clockQuestions.size(), 1u);
    auto second = row();
    recorder->processAlarmRecord(&node, second.get());
    EXPECT_EQ(indexed(), QStringList{QStringLiteral("70_1.mp4 3 70")});
    EXPECT_EQ(index.openRecordCount(), 1);
    fake.clockQuestions[0](QDateTime(QDate(2024, 3, 5), QTime(11, 0, 30)));
    EXPECT_EQ(index.openRecordCount(), 1);
    EXPECT_EQ(indexed(), QStringList{QStringLiteral("70_1.mp4 3 70")});
    EXPECT_NE(indexedEnds().value(0), QStringLiteral("20240305 11:00:30"));
    // The second segment ends and asks again; its answer writes it.
    ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 2; }));
    ASSERT_EQ(fake.clockQuestions.size(), 2u);
    fake.clockQuestions[1](QDateTime(QDate(2024, 3, 5), QTime(11, 1, 0)));
    EXPECT_EQ(indexed(), (QStringList{QStringLiteral("70_1.mp4 3 70"), QStringLiteral("70_2.mp4 3 70")}));
}

TEST_F(AlarmRecordTest, failed_start_shows_text_7_marks_the_row_and_closes_the_session_when_the_segment_ends)
{
    fake.failRecord = true;
    auto r = row();
    recorder->processAlarmRecord(&node, r.get());
    EXPECT_EQ(fake.notices, QList<int>{KvAlarmRecorder::kRecordFailedText});
    EXPECT_TRUE(r->m_recordRequested);
    EXPECT_TRUE(r->m_recordStatus);
    EXPECT_TRUE(r->m_recordPath.isEmpty());
    EXPECT_TRUE(fake.closed.isEmpty());
    // A second begin in the segment starts nothing new.
    auto again = row();
    recorder->processAlarmRecord(&node, again.get());
    EXPECT_EQ(fake.opened, 1);
    EXPECT_TRUE(again->m_recordStatus);
    ASSERT_TRUE(waitUntil([&] { return fake.closed.size() == 1; }));
    EXPECT_TRUE(indexed().isEmpty());
    EXPECT_EQ(index.openRecordCount(), 0);
}

// The player's status of a running segment: a file that stops taking data is
// told apart from one that was never made, once per segment. A file that
// stops taking data (a full disk) ends its segment at once, as its text says,
// and is indexed with what it holds.
TEST_F(AlarmRecordTest, a_segment_whose_file_fails_is_told_once_with_the_fitting_text)
{
    struct Case {
        const char *status;
        int text;
        bool ends;
    };
    const Case cases[] = {{"file write failed", KvAlarmRecorder::kRecordWriteFailedText, true},
                          {"file create failed", KvAlarmRecorder::kRecordFailedText, false}};
    for (const Case &c : cases) {
        recorder = makeRecorder();
        fake.notices.clear();
        fake.closed.clear();
        auto r = row();
        recorder->processAlarmRecord(&node, r.get());
        ASSERT_TRUE(recorder->isRecording(&node)) << c.status;
        ASSERT_TRUE(fake.notices.isEmpty()) << c.status;
        const QByteArray json = QByteArray("{\"status\":\"") + c.status + "\"}";
        for (int i = 0; i < 2; ++i)
            QCoreApplication::postEvent(recorder.get(), new QDevDataEvent(kvevent::PreviewStatus, json.constData(),
                                                                          reinterpret_cast<void *>(quintptr(70))));
        QCoreApplication::processEvents();
        EXPECT_EQ(fake.notices, QList<int>{c.text}) << c.status;
        EXPECT_EQ(recorder->isRecording(&node), !c.ends) << c.status;
        EXPECT_EQ(fake.closed.isEmpty(), !c.ends) << c.status;
        if (c.ends) {
            EXPECT_EQ(index.openRecordCount(), 0);
        }
    }
}

TEST_F(AlarmRecordTest, without_a_session_nothing_starts_and_node_removal_still_indexes_the_open_file)
{
    fake.noSession = true;
    auto r = row();
    recorder->processAlarmRecord(&node, r.get());
    EXPECT_FALSE(recorder->isRecording(&node));
    EXPECT_FALSE(r->m_recordRequested);
    EXPECT_EQ(index.openRecordCount(), 0);

    fake.noSession = false;
    recorder->processAlarmRecord(&node, r.get());
    ASSERT_TRUE(recorder->isRecording(&node));
    recorder->endRecord(&node); // the node goes away mid-segment
    EXPECT_EQ(fake.closed.size(), 1);
    EXPECT_EQ(indexed(), QStringList{QStringLiteral("70_1.mp4 3 70")});
}

TEST_F(AlarmRecordTest, snapshots_run_on_the_worker_and_a_failed_one_leaves_no_path)
{
    auto good = row();
    auto bad = row();
    good->m_capturePath = dir.path() + QStringLiteral("/ok.jpg");
    bad->m_capturePath = dir.path() + QStringLiteral("/fail.jpg");
    recorder->queueCapture(&node, good.get(), nullptr);
    recorder->queueCapture(&node, bad.get(), nullptr);
    EXPECT_TRUE(good->m_capturePending);
    ASSERT_TRUE(waitUntil([&] { return !good->m_capturePending && !bad->m_capturePending; }));
    EXPECT_EQ(good->m_capturePath, dir.path() + QStringLiteral("/ok.jpg"));
    EXPECT_TRUE(bad->m_capturePath.isEmpty());
    // The worker lets the row go before it takes the task off its queue.
    EXPECT_TRUE(waitUntil([&] { return recorder->queuedCaptures() == 0; }));
    EXPECT_EQ(todayCell().pictures.low, quint64(1) << 3); // the taken snapshot only
}

// A channel removed while its snapshot is being taken (the device answers
// late): the removal drops the snapshot queued behind it and returns at once,
// while the one being taken goes on; the node, freed right after, is never
// read by the job (under the address checker such a read fails the run),
// and the snapshot's row gets its picture when the device answers.
TEST_F(AlarmRecordTest, a_channel_removed_during_a_snapshot_returns_at_once_and_the_snapshot_ends_on_its_own)
{
    auto *going = new kvChannelData;
    going->setID(72);
    going->setDeviceID(5);
    going->setNO(4);
    fake.holdCapture = true;
    auto taking = row();
    auto queued = row();
    taking->m_capturePath = dir.path() + QStringLiteral("/long.jpg");
    queued->m_capturePath = dir.path() + QStringLiteral("/behind.jpg");
    recorder->queueCapture(going, taking.get(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return fake.captureStarted.load() == 1; }));
    recorder->queueCapture(going, queued.get(), nullptr);
    EXPECT_TRUE(recorder->waiteforChnCapture(going)); // one is being taken
    EXPECT_EQ(recorder->queuedCaptures(), 1);          // the queued one is gone
    {
        ReleaseIfStuck release(fake.holdCapture, 5000);
        recorder->discardCaptures(nullptr, going);
        release.returned();
    }
    EXPECT_EQ(fake.captureEnded.load(), 0) << "the removal waited for the device: it returned only once the snapshot ended";
    delete going; // the client frees the node once the removal returned
    EXPECT_TRUE(waitUntil([&] { return !queued->m_capturePending; }));
    EXPECT_TRUE(taking->m_capturePending);
    fake.holdCapture = false;
    ASSERT_TRUE(waitUntil([&] { return !taking->m_capturePending; }));
    EXPECT_EQ(recorder->queuedCaptures(), 0);
    EXPECT_EQ(fake.captureStarted.load(), 1);
    EXPECT_EQ(taking->m_capturePath, dir.path() + QStringLiteral("/long.jpg"));
    EXPECT_EQ(queued->m_capturePath, dir.path() + QStringLiteral("/behind.jpg")) << "a dropped snapshot changes no path";
}

// The alarm list's Clear during a burst: the snapshots still queued are not
// taken, Clear returns while the one being taken goes on, and every cleared
// row is let go, that one once its snapshot ended.
TEST_F(AlarmRecordTest, clearing_the_alarm_list_drops_its_queued_snapshots)
{
    // Forwards as the client's linkage does: snapshots go to the recorder
    // with the engine that releases their rows.
    struct RecorderLinkage : KvAlarmLinkageEnv {
        KvAlarmRecorder *recorder = nullptr;
        alarm_tablemodel *engine = nullptr;
        void queueCapture(kvChannelData *n, alarm_modelitem *r) override { recorder->queueCapture(n, r, engine); }
        void discardAllCaptures() override { recorder->discardAllCaptures(); }
    };
    alarm_tablemodel engine;
    engine.Init(false);
    RecorderLinkage linkage;
    linkage.recorder = recorder.get();
    linkage.engine = &engine;
    KvAlarmLinkageEnv::set(&linkage);
    kvChannelData other;
    other.setID(71);
    other.setDeviceID(5);
    other.setNO(3);
    fake.holdCapture = true;
    QList<QPointer<alarm_modelitem>> rows;
    for (int i = 0; i < 4; ++i) {
        kvChannelData *on = i % 2 ? &other : &node;
        AlarmCache a;
        a.type = 3;
        a.channel = int(on->getNO());
        a.state = 1;
        a.time = QDateTime::currentDateTime();
        auto *r = new alarm_modelitem(&device, a, on);
        r->m_capturePath = dir.path() + QStringLiteral("/c%1.jpg").arg(i);
        engine.addAlarmRow(r);
        KvAlarmLinkageEnv::get()->queueCapture(on, r);
        rows << r;
        if (i == 0)
            ASSERT_TRUE(waitUntil([&] { return fake.captureStarted.load() == 1; }));
    }
    ASSERT_GE(recorder->queuedCaptures(), 2);

    {
        ReleaseIfStuck release(fake.holdCapture, 5000);
        engine.clearList();
        release.returned();
    }
    EXPECT_EQ(fake.captureEnded.load(), 0) << "Clear waited for the device: it returned only once the snapshot ended";
    EXPECT_EQ(recorder->queuedCaptures(), 1); // the one being taken
    const auto gone = [&](int from) {
        return std::all_of(rows.cbegin() + from, rows.cend(), [](const QPointer<alarm_modelitem> &r) { return r.isNull(); });
    };
    EXPECT_TRUE(waitUntil([&] { return gone(1); }));
    EXPECT_FALSE(rows.first().isNull()) << "its snapshot is still being taken";
    fake.holdCapture = false;
    EXPECT_TRUE(waitUntil([&] { return gone(0); }));
    EXPECT_EQ(recorder->queuedCaptures(), 0);
    EXPECT_EQ(fake.captureStarted.load(), 1);
    KvAlarmLinkageEnv::set(nullptr);
}

} // namespace
