// The scheduled recording engine, one cycle at a time on a manual clock: the
// status it reports for each cause, the files it opens (one index row each,
// in the table of the file's day), the file switch after the strategy's
// length and at midnight, a device logout and a record folder change.
#include "DbTestSupport.h"
#include "KvTestSupport.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvClock.h"
#include "KvEquipmentModel.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvLocalRecordOperator.h"
#include "KvLocalRecordStrategy.h"
#include "PreviewTestEnv.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kv_sdk_wrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

namespace {

qint64 wallAt(const char *t)
{
    return QDateTime::fromString(QLatin1String(t), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toMSecsSinceEpoch();
}

class RecordEngine : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(folder.isValid());
        kv::setClock(&clock);
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        // The device writes the file it is asked for (big enough to be kept
        // in the index) and reports its first and last frame times.
        FakeSdk::instance().script("kv_start_record", [this](FakeCall &call) {
            const QString path =
                QJsonDocument::fromJson(QByteArray::fromStdString(call.texts.at(0))).object().value("file name").toString();
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return std::intptr_t(-1);
            f.write(QByteArray(110 * 1024, 'r'));
            opened << path;
            fileStartUs = quint64(clock.wallMs()) * 1000;
            return std::intptr_t(0);
        });
        FakeSdk::instance().script("kv_start_preview", [this](FakeCall &call) {
            streamRequests << QString::fromUtf8(static_cast<_preview_param_ *>(call.pointers.at(0))->json);
            return std::intptr_t(0x5000 + streamRequests.size());
        });
        FakeSdk::instance().script("kv_stop_record_ex", [this](FakeCall &call) {
            auto *p = static_cast<record_ex_param *>(call.pointers.at(1));
            p->begin = fileStartUs;
            p->end = quint64(clock.wallMs()) * 1000;
            return std::intptr_t(0);
        });
        opened.clear();
        statuses.clear();
        streamRequests.clear();
        device.m_relayMode = false;
        strategy.recordType = 0;
        device.m_id = 1;
        device.m_devType = 4; // a camera: its channel is online while it is logged in
        device.m_logined = true;
        device.m_secondLogin = true; // logged in since the start
        device.m_conn = devBase::createDev(0);
        env.devs[1] = &device;
        channel.setID(101);
        channel.setDeviceID(1);
        channel.setNO(0);
        channel.setTreeItemName(QStringLiteral("Gate"));
        channel.setLocalRecordStrategyID(7);
        channel.setLocalRecordEnable(Qt::Checked);
        channel.setIsStart(true);
        for (int day = 0; day < 7; ++day)
            strategy.weekPeriods.insert(day, {{QTime(0, 0), QTime(23, 59)}});
        strategy.switchFileTime = 1;
        makeEngine(nullptr);
    }
    // The engine over the test's strategy, index, day marks and folder; it
    // watches the logouts of the devices that `devices` announces.
    void makeEngine(KvEquipmentModel *devices)
    {
        engine = std::make_unique<KvLocalRecordOperator>(nullptr, devices);
        engine->setStrategyLookup([this](qint64 id) { return id == 7 ? &strategy : nullptr; });
        engine->setFileIndex(&index);
        engine->setDayFlags(&flags);
        engine->setRecordPath(folder.path());
        QObject::connect(engine.get(), &KvLocalRecordOperator::localRecordStatusChanegeReq,
                         [this](quint64 id, int code) { statuses << QStringLiteral("%1:%2").arg(id).arg(code); });
        engine->listChannel(&channel);
    }
    void TearDown() override
    {
        // As the client's exit does: every recording ends and its stream is
        // stopped before the engine goes.
        if (engine)
            engine->stopCheckedRecord(true);
        engine.reset();
        if (parkedConn)
            device.m_conn = std::exchange(parkedConn, nullptr);
        devBase *conn = device.m_conn;
        device.m_conn = nullptr;
        devBase::destroyDev(&conn);
        kvTreeEnv::install(nullptr);
        kv::setClock(nullptr);
    }
    // "<file name>|<start>|<end>" of the rows of a day table, by id.
    static QStringList rows(const char *day)
    {
        return dbtest::localColumn(QStringLiteral("SELECT replace(filePath, rtrim(filePath, replace(filePath, '/', '')), '') "
                                                  "|| '|' || StartTime || '|' || EndTime FROM TLocalRecordFileInfo_%1 ORDER BY ID")
                                       .arg(QLatin1String(day)));
    }
    std::string take()
    {
        const std::string out = statuses.join(QLatin1Char(' ')).toStdString();
        statuses.clear();
        return out;
    }

    dbtest::Databases dbs;
    QTemporaryDir folder;
    kv::ManualClock clock{wallAt("2024-03-05 23:57:00")};
    pvtest::Env env;
    DeviceIteminfo device{nullptr};
    kvChannelData channel;
    KvLocalRecordStrategy strategy;
    KvLocalRecordFileInfosMng index;
    KvLocalAlarmTable flags;
    std::unique_ptr<KvLocalRecordOperator> engine;
    QStringList statuses;
    QStringList opened;
    QStringList streamRequests;
    quint64 fileStartUs = 0;
    // The session a case took from the device, given back at the tear-down.
    devBase *parkedConn = nullptr;
};

TEST_F(RecordEngine, a_channel_records_switches_files_after_their_length_and_at_midnight)
{
    engine->runCycle();
    EXPECT_EQ(take(), "101:0");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], folder.path() + QStringLiteral("/20240305/101_Gate_20240305235700.mp4"));
    EXPECT_EQ(FakeSdk::instance().count("kv_start_preview"), 1);
    ASSERT_EQ(streamRequests.size(), 1);
    const QJsonObject stream = QJsonDocument::fromJson(streamRequests[0].toUtf8()).object();
    EXPECT_EQ(stream.value("stream type").toString(), QStringLiteral("sub stream"));
    EXPECT_EQ(stream.value("channel").toInt(-1), 0);
    EXPECT_EQ(env.channelRowWrites, 1);
    EXPECT_TRUE(channel.getHasRecord());

    clock.advanceMs(40 * 1000); // 23:57:40: the file is younger than a minute
    engine->runCycle();
    EXPECT_EQ(opened.size(), 1);
    clock.advanceMs(25 * 1000); // 23:58:05: a minute has passed
    engine->runCycle();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], folder.path() + QStringLiteral("/20240305/101_Gate_20240305235805.mp4"));
    EXPECT_EQ(take(), "101:0");
    clock.advanceMs(30 * 1000); // 23:58:35: this file is young; the day has not changed
    engine->runCycle();
    EXPECT_EQ(opened.size(), 2);
    clock.advanceMs(95 * 1000); // 00:00:10 of the next day: a new file in a new day folder
    engine->runCycle();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], folder.path() + QStringLiteral("/20240306/101_Gate_20240306000010.mp4"));
    // One stream throughout.
    EXPECT_EQ(FakeSdk::instance().count("kv_start_preview"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 0);

    clock.advanceMs(5 * 1000);
    engine->stopCheckedRecord(false);
    EXPECT_EQ(take(), "101:0 101:2");
    EXPECT_FALSE(channel.getIsStart());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
    EXPECT_EQ(rows("20240305"), (QStringList{QStringLiteral("101_Gate_20240305235700.mp4|20240305 23:57:00|20240305 23:58:05"),
                                             QStringLiteral("101_Gate_20240305235805.mp4|20240305 23:58:05|20240306 00:00:10")}));
    EXPECT_EQ(rows("20240306"), QStringList{QStringLiteral("101_Gate_20240306000010.mp4|20240306 00:00:10|20240306 00:00:15")});
}

TEST_F(RecordEngine, each_cause_reports_its_status)
{
    struct Case {
        const char *name;
        std::function<void(RecordEngine &)> arrange;
        const char *statuses;
        int files;
    };
    const Case cases[] = {
        {"relay", [](RecordEngine &t) { t.device.m_relayMode = true; }, "101:9", 0},
        // Before its first login a device's channels have no state to tell;
        // after a logout they are offline.
        {"never_logged_in",
         [](RecordEngine &t) {
             t.device.m_logined = false;
             t.device.m_secondLogin = false;
         },
         "", 0},
        {"logged_out", [](RecordEngine &t) { t.device.m_logined = false; }, "101:3", 0},
        {"no_session", [](RecordEngine &t) { t.parkedConn = std::exchange(t.device.m_conn, nullptr); }, "", 0},
        {"stream_refused", [](RecordEngine &) { FakeSdk::instance().answerWith("kv_start_preview", 0); }, "101:4", 0},
        {"no_record_folder", [](RecordEngine &t) { t.engine->setRecordPath(QString()); }, "101:6", 0},
        {"out_of_schedule", [](RecordEngine &t) { t.strategy.weekPeriods.clear(); }, "101:8", 0},
        {"alarm_strategy", [](RecordEngine &t) { t.strategy.recordType = 1; }, "101:8", 0},
        {"no_strategy",
         [](RecordEngine &t) {
             t.channel.setLocalRecordStrategyID(8);
             t.engine->syncStrategyIds(); // as the schedule page does after a save
         },
         "101:8", 0},
        {"not_started", [](RecordEngine &t) { t.channel.setIsStart(false); }, "", 0},
        {"device_refuses_the_file", [](RecordEngine &) { FakeSdk::instance().answerWith("kv_start_record", -1); }, "", 0},
        {"records", [](RecordEngine &) {}, "101:0", 1},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        c.arrange(*this);
        engine->runCycle();
        EXPECT_EQ(take(), c.statuses) << c.name;
        EXPECT_EQ(opened.size(), c.files) << c.name;
    }
}

TEST_F(RecordEngine, listing_reports_once_and_a_deleted_channel_stops_unreported)
{
    QList<kvChannelData *> listed;
    QObject::connect(engine.get(), &KvLocalRecordOperator::InsertChannelInfo, [&](kvChannelData *c) { listed << c; });
    engine->InsertNewRow(&channel, kvlocalrecord::Listed);
    engine->InsertNewRow(&channel, kvlocalrecord::Listed);
    EXPECT_EQ(take(), "101:10");
    EXPECT_EQ(listed.size(), 2);
    engine->runCycle();
    EXPECT_EQ(take(), "101:0");
    engine->stopRecordForDelChannel(&channel);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
    engine->runCycle(); // no longer listed
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(RecordEngine, a_logout_stops_with_offline_and_recording_resumes_when_the_device_is_back)
{
    // The device reaches the engine as the client's device list announces it
    // (twice: it is watched once).
    KvEquipmentModel devices;
    engine.reset(); // nothing records yet
    makeEngine(&devices);
    emit devices.addDev(&device);
    emit devices.addDev(&device);
    engine->runCycle();
    EXPECT_EQ(take(), "101:0");
    EXPECT_TRUE(engine->isRecord());
    emit device.DevLogout(1, -1);
    EXPECT_EQ(take(), "101:3");
    EXPECT_FALSE(engine->isRecord());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
    EXPECT_TRUE(channel.getIsStart());
    clock.advanceMs(10 * 1000);
    engine->runCycle();
    EXPECT_EQ(take(), "101:0");
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_preview"), 2);
}

TEST_F(RecordEngine, recording_moves_on_to_a_new_folder_and_stops_without_one_with_the_full_disk_notice)
{
    int diskFull = 0;
    QObject::connect(engine.get(), &KvLocalRecordOperator::SigMsgDiskFull, [&] { ++diskFull; });
    engine->runCycle();
    EXPECT_EQ(take(), "101:0");
    QTemporaryDir other;
    // Recording moves on into the new folder at once.
    engine->onRecordPathChanged(other.path());
    EXPECT_EQ(take(), "101:2 101:0");
    EXPECT_TRUE(channel.getIsStart());
    EXPECT_EQ(engine->recordPath(), other.path());
    EXPECT_EQ(rows("20240305").size(), 2);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].startsWith(other.path() + QStringLiteral("/20240305/")));
    engine->onRecordPathChanged(QString());
    EXPECT_EQ(take(), "101:5");
    EXPECT_EQ(diskFull, 1);
    EXPECT_FALSE(channel.getIsStart()); // stays stopped until started again
    engine->runCycle();
    EXPECT_EQ(take(), "");
    EXPECT_EQ(opened.size(), 2);
    // Both files have their rows, with both times.
    const QStringList both = rows("20240305");
    ASSERT_EQ(both.size(), 2) << both.join(QLatin1Char('\n')).toStdString();
    for (const QString &row : both)
        EXPECT_FALSE(row.endsWith(QLatin1Char('|'))) << row.toStdString();
}

} // namespace

namespace {

// The worker's cycle runs on its own thread while the page starts, checks,
// stops and lists the channel on this one: every use of the engine's maps
// and of the channel's switches goes through the record mutex (the
// ThreadSanitizer build reports any that does not), and the channel keeps
// recording into files between the stops.
TEST_F(RecordEngine, the_worker_cycles_while_the_page_starts_stops_and_lists_the_channel)
{
    QObject::disconnect(engine.get(), &KvLocalRecordOperator::localRecordStatusChanegeReq, nullptr, nullptr);
    std::atomic<int> recordingReports{0};
    std::atomic<int> stopsDone{0};
    QObject::connect(engine.get(), &KvLocalRecordOperator::localRecordStatusChanegeReq, [&](quint64, int code) {
        if (code == kvlocalrecord::Recording)
            ++recordingReports;
    });
    QObject::connect(engine.get(), &KvLocalRecordOperator::checkedRecordStopped, [&] { ++stopsDone; });
    kv::setTimeScale(1000); // a cycle every 10 ms
    engine->RecordScheRun();
    QElapsedTimer limit;
    limit.start();
    int rounds = 0;
    while ((recordingReports < 5 || stopsDone < 3) && limit.elapsed() < kvtest::deadlineMs(60000)) {
        engine->setChannelChecked(&channel, Qt::Checked);
        engine->startCheckedRecord(folder.path());
        engine->InsertNewRow(&channel, kvlocalrecord::Listed);
        EXPECT_EQ(engine->channelSwitches().size(), 1);
        engine->isRecord();
        engine->hasOpenFile(&channel);
        engine->startedChannelCount();
        if (++rounds % 50 == 0)
            engine->postStopCheckedRecord();
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    kv::setTimeScale(1);
    EXPECT_GE(recordingReports.load(), 5);
    EXPECT_GE(stopsDone.load(), 3);
    engine->stopCheckedRecord(true); // as at exit: recordings end, the worker is joined
    engine.reset();
    EXPECT_GE(opened.size(), 5);
}

} // namespace
