// The alarm engine: binary records, ONVIF status, the alarm state machine,
// the queues and the worker's lifetime.
#include "AlarmEngineFixture.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <thread>

TEST_F(AlarmEngineTest, every_binary_kind_reports_its_alarm_key)
{
    struct Row {
        int kind;
        const char *key;
    };
    const Row rows[] = {
        {187, "pir"}, {189, "video loss"}, {191, "motion"}, {192, "io"}, {207, "vt"},
        {215, "lcd"}, {216, "sod"},        {218, "pid"},    {248, "pd"}, {249, "fd"},
        {250, "cc"},  {251, "lcd"},        {259, "chmode"}, {272, "sound"}, {861, "sound"},
    };
    addDevice(4);
    for (const Row &r : rows) {
        const QJsonArray on = alarmList(report(r.kind, singleRecord(1, 1, 0x8)));
        ASSERT_EQ(on.size(), 1) << r.kind;
        EXPECT_EQ(on[0].toObject(), (QJsonObject{{"channel", 1}, {r.key, 1}})) << r.kind;
        const QJsonArray off = alarmList(report(r.kind, singleRecord(1, 0, 0x8)));
        ASSERT_EQ(off.size(), 1) << r.kind;
        EXPECT_EQ(off[0].toObject(), (QJsonObject{{"channel", 1}, {r.key, 0}})) << r.kind;
    }
    // A kind outside the table changes nothing.
    EXPECT_TRUE(report(113, singleRecord(1, 1)).isEmpty());
}

TEST_F(AlarmEngineTest, kind_251_takes_the_type_of_the_first_flag_that_applies)
{
    struct Row {
        quint32 flags;
        const char *key; // null: nothing
    };
    const Row rows[] = {
        {0x48, "lcd"}, {0x1000, "vt"}, {0x2, nullptr}, {0x20, "sod"}, {0x40, "pid"}, {0x80, "pd"},
        {0x100, "fd"}, {0x200, "cc"},  {0x400, "sound"}, {0x800, "vt"}, {0x0, nullptr},
    };
    addDevice(4, 0);
    for (const Row &r : rows) {
        const QJsonArray list = alarmList(report(251, singleRecord(0, 1, r.flags)));
        if (!r.key) {
            EXPECT_TRUE(list.isEmpty()) << Qt::hex << r.flags;
            continue;
        }
        ASSERT_EQ(list.size(), 1) << Qt::hex << r.flags;
        EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {r.key, 1}})) << Qt::hex << r.flags;
        report(251, singleRecord(0, 0, r.flags));
    }
    // The bitmap form reads its flags at offset 100.
    addDevice(4, 1);
    const QJsonArray list = alarmList(report(251, bitmapRecord({{2, true}}, 0x48)));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 2}, {"lcd", 1}}));
}

TEST_F(AlarmEngineTest, bitmap_record_reports_masked_channels_only)
{
    addDevice(8, 1);
    report(191, bitmapRecord({{2, true}}));
    // Mask 0x5, state 0x1: channel 0 on, channel 2 off, others untouched.
    const QJsonArray list = alarmList(report(191, bitmapRecord({{0, true}, {2, false}})));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {"motion", 1}}));
    EXPECT_EQ(list[1].toObject(), (QJsonObject{{"channel", 2}, {"motion", 0}}));
    // Channels at or past the device's channel count are not read.
    EXPECT_TRUE(alarmList(report(191, bitmapRecord({{8, true}, {31, true}}))).isEmpty());
}

TEST_F(AlarmEngineTest, bitmap_record_reaches_channels_past_32_up_to_287)
{
    addDevice(300, 1);
    const QJsonArray list = alarmList(report(192, bitmapRecord({{31, true}, {32, true}, {95, true}, {287, true}})));
    QList<int> channels;
    for (const QJsonValue &v : list) {
        channels << v.toObject().value("channel").toInt();
        EXPECT_EQ(v.toObject().value("io").toInt(), 1);
    }
    EXPECT_EQ(channels, (QList<int>{31, 32, 95, 287}));
}

TEST_F(AlarmEngineTest, short_or_bad_records_are_rejected_and_the_engine_goes_on)
{
    addDevice(4, 1, 3, 0, 0, 1);
    addDevice(4, 0, 3, 0, 0, 2);
    const QByteArray bitmap = bitmapRecord({{0, true}});
    const QByteArray single = singleRecord(0, 1);
    struct Row {
        quint64 dev;
        QByteArray record;
    };
    const Row rejected[] = {
        {1, bitmap.left(KvAlarmHandling::kBitmapRecordBytes - 1)},
        {1, bitmap.left(8)},
        {1, QByteArray()},
        {2, single.left(KvAlarmHandling::kSingleRecordBytes - 1)},
        {2, QByteArray()},
        {2, singleRecord(-1, 1)}, // negative channel index
        {2, singleRecord(4, 1)},  // not below the channel count
    };
    for (const Row &r : rejected)
        EXPECT_TRUE(alarmList(report(191, r.record, r.dev)).isEmpty()) << r.dev << r.record.size();
    EXPECT_EQ(alarmList(report(191, bitmap, 1)).size(), 1);
    EXPECT_EQ(alarmList(report(191, single, 2)).size(), 1);
}

TEST_F(AlarmEngineTest, onvif_status_starts_and_ends_by_its_first_key)
{
    addDevice(4);
    const auto onvif = [this](const char *text) { return alarmList(report(0, QByteArray(text))); };
    QJsonArray list = onvif(R"({"data": [{"channel": 1, "motion": 1}]})");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 1}, {"motion", 1}}));
    list = onvif(R"({"data": [{"channel": 1, "motion": 0}]})");
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 1}, {"motion", 0}}));
    // First present key wins; null does not count; no key changes nothing.
    list = onvif(R"({"data": [{"channel": 2, "motion": null, "vt": 1, "io": 1}, {"channel": 3}]})");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 2}, {"io", 1}}));
    EXPECT_TRUE(onvif("not json").isEmpty());
    EXPECT_TRUE(onvif("{}").isEmpty());
}

namespace {
// Collects the warning lines of the engine (written on its worker thread).
class EngineLog {
public:
    EngineLog()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        m_old = qInstallMessageHandler(&EngineLog::handler);
    }
    ~EngineLog() { qInstallMessageHandler(m_old); }
    static int count(const QString &part)
    {
        QMutexLocker lock(&s_mutex);
        int n = 0;
        for (const QString &l : qAsConst(s_lines))
            n += l.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type != QtWarningMsg)
            return;
        QMutexLocker lock(&s_mutex);
        s_lines.append(msg);
    }
    static QMutex s_mutex;
    static QStringList s_lines;
    QtMessageHandler m_old = nullptr;
};
QMutex EngineLog::s_mutex;
QStringList EngineLog::s_lines;
} // namespace

// Hostile status texts and pushes in one pass: each is refused with a line,
// no channel number is narrowed onto another channel, and the good reports
// of the same pass are decoded.
TEST_F(AlarmEngineTest, hostile_reports_are_refused_and_the_rest_of_the_pass_is_decoded)
{
    addDevice(4);
    EngineLog log;
    const char *hostileStatus[] = {
        "not json",
        "[1, 2]",
        R"({"data": [{"channel": 65536, "motion": 1}]})", // 0 once narrowed to 16 bits
        R"({"data": [{"channel": 65538, "io": 1}]})",     // 2 once narrowed
        R"({"data": [{"channel": -1, "motion": 1}]})",
        R"({"data": [{"channel": 4, "motion": 1}]})",     // not below the channel count
        R"({"data": [{"channel": "1", "motion": 1}]})",
        R"({"data": [{"channel": 1.5, "motion": 1}]})",
        R"({"data": [{"channel": null, "motion": 1}]})",
    };
    for (const char *text : hostileStatus)
        engine->processAlarm(kDev, 0, QByteArray(text));
    const QByteArray hostilePush[] = {
        QByteArray("{\"result\": \"success\", "),
        QByteArray("[\"success\"]"),
        QByteArray(200000, '['),
    };
    for (const QByteArray &text : hostilePush)
        engine->processAlarm(kDev, 65502, text);
    engine->processAlarmByAI(kDev, 11, 65537, 1); // channel 1 once narrowed
    engine->processAlarmByAI(kDev, 65541, 1, 1);  // type 5 once narrowed
    // The good ones of the same pass.
    engine->processAlarm(kDev, 0, QByteArray(R"({"data": [{"channel": 3, "vt": 1}, {"channel": 99, "io": 1}]})"));
    engine->processAlarm(kDev, 65502, QByteArray(R"({"result": "success", "data": {"alarm_list": [)"
                                                 R"({"channel_alarm": [{"channel": "CH2", "motion_alarm": true}]}]}})"));
    const QList<AlarmEvent> got = pass();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].json.value("alarm list").toArray(), (QJsonArray{QJsonObject{{"channel", 3}, {"vt", 1}}}));
    EXPECT_EQ(got[1].json.value("alarm list").toArray(), (QJsonArray{QJsonObject{{"channel", 1}, {"motion", 1}}}));
    EXPECT_EQ(log.count(QStringLiteral("alarm status of device")), int(std::size(hostileStatus)) + 1);
    EXPECT_EQ(log.count(QStringLiteral("alarm push of device")), int(std::size(hostilePush)));
    EXPECT_EQ(log.count(QStringLiteral("AI alarm of device")), 2);
    // Nothing of the refused reports is left behind to end later.
    clock.advanceMs(100000);
    const QJsonArray ended = alarmList(tick());
    EXPECT_EQ(ended, (QJsonArray{QJsonObject{{"channel", 1}, {"motion", 0}}, QJsonObject{{"channel", 3}, {"vt", 0}}}));
}

TEST_F(AlarmEngineTest, state_machine_starts_once_and_ends_on_report_or_time_out)
{
    addDevice(4);
    EXPECT_EQ(alarmList(report(191, singleRecord(0, 1))).size(), 1);
    // Still on: no new start, start time not renewed.
    clock.advanceMs(60000);
    EXPECT_TRUE(alarmList(report(191, singleRecord(0, 1))).isEmpty());
    clock.advanceMs(29999); // 89,999 ms after the start
    EXPECT_TRUE(tick().isEmpty());
    clock.advanceMs(1); // 90,000 ms
    const QList<AlarmEvent> ended = tick();
    const QJsonArray list = alarmList(ended);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {"motion", 0}}));
    EXPECT_EQ(ended[0].json.value("alarm time").toString(),
              QDateTime::fromMSecsSinceEpoch(clock.wallMs()).toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(tick().isEmpty());
    // The next report of it starts it again; an off for an alarm that is off is silent.
    EXPECT_EQ(alarmList(report(191, singleRecord(0, 1))).size(), 1);
    EXPECT_EQ(alarmList(report(191, singleRecord(0, 0))).size(), 1);
    EXPECT_TRUE(alarmList(report(191, singleRecord(0, 0))).isEmpty());
}

TEST_F(AlarmEngineTest, video_loss_disk_and_record_state_never_time_out)
{
    addDevice(4);
    report(189, singleRecord(1, 1)); // video loss
    push(QJsonObject{{"result", "success"},
                     {"data", QJsonObject{{"alarm_list", QJsonArray{QJsonObject{
                                               {"system_alarm", QJsonArray{QJsonObject{
                                                                    {"hdd", QJsonObject{{"hdd_alarm_type", "Error"}}}}}},
                                               {"channel_alarm", QJsonArray{QJsonObject{
                                                                     {"channel", "CH3"},
                                                                     {"record_flag", QJsonObject{{"r", "SR"}}}}}}}}}}}});
    report(191, singleRecord(0, 1)); // motion, the control
    clock.advanceMs(10LL * 3600 * 1000);
    const QJsonArray list = alarmList(tick());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {"motion", 0}}));
    // The three end when reported off.
    const QJsonArray off = alarmList(report(189, singleRecord(1, 0)));
    ASSERT_EQ(off.size(), 1);
    EXPECT_EQ(off[0].toObject(), (QJsonObject{{"channel", 1}, {"video loss", 0}}));
}

TEST_F(AlarmEngineTest, one_pass_lists_each_channel_once_with_the_last_value_of_each_key)
{
    addDevice(8);
    report(189, singleRecord(3, 1));
    // On then off within one pass: only the last value counts.
    engine->processAlarm(kDev, 191, singleRecord(5, 1));
    engine->processAlarm(kDev, 191, singleRecord(5, 0));
    // Motion starts on 3 while its video loss ends; io on channel 1.
    engine->processAlarm(kDev, 191, singleRecord(3, 1));
    engine->processAlarm(kDev, 189, singleRecord(3, 0));
    engine->processAlarm(kDev, 192, singleRecord(1, 1));
    const QList<AlarmEvent> got = pass();
    // One decoding pass per report: three events, one per report that changed something.
    QList<QJsonObject> elements;
    for (const AlarmEvent &e : got) {
        EXPECT_EQ(e.type, 0);
        EXPECT_EQ(e.devId, kDev);
        for (const QJsonValue &v : e.json.value("alarm list").toArray())
            elements << v.toObject();
    }
    EXPECT_EQ(elements, (QList<QJsonObject>{QJsonObject{{"channel", 5}, {"motion", 1}},
                                              QJsonObject{{"channel", 5}, {"motion", 0}},
                                              QJsonObject{{"channel", 3}, {"motion", 1}},
                                              QJsonObject{{"channel", 3}, {"video loss", 0}},
                                              QJsonObject{{"channel", 1}, {"io", 1}}}));
    // Within one decoded report (the ONVIF array), a channel is listed once.
    const QJsonArray list = alarmList(report(0, R"({"data": [{"channel": 6, "motion": 1}, {"channel": 2, "vt": 1},
                                                             {"channel": 6, "io": 1}, {"channel": 2, "vt": 0}]})"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 6}, {"motion", 1}, {"io", 1}}));
}

TEST_F(AlarmEngineTest, ai_items_feed_the_state_machine_of_known_devices)
{
    addDevice(4);
    engine->processAlarmByAI(kDev, 11, 2, 1);
    EXPECT_TRUE(pass().isEmpty()); // the device has no alarm state yet
    report(191, singleRecord(0, 0)); // any decoded report gives it one
    engine->processAlarmByAI(kDev, 11, 2, 1);
    engine->processAlarmByAI(kDev, 21, 2, 1);
    engine->processAlarmByAI(99, 11, 2, 1);
    const QList<AlarmEvent> got = pass();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].json.value("alarm list").toArray()[0].toObject(), (QJsonObject{{"channel", 2}, {"fd", 1}}));
    EXPECT_EQ(got[1].json.value("alarm list").toArray()[0].toObject(), (QJsonObject{{"channel", 2}, {"lpd", 1}}));
}

TEST_F(AlarmEngineTest, reports_of_unknown_or_deleted_devices_are_dropped_until_refresh)
{
    EXPECT_TRUE(report(191, singleRecord(0, 1)).isEmpty());
    addDevice(4);
    EXPECT_EQ(alarmList(report(191, singleRecord(0, 1))).size(), 1);
    engine->deleteDevice(kDev);
    flush();
    EXPECT_TRUE(report(191, singleRecord(0, 0)).isEmpty());
    EXPECT_TRUE(tick().isEmpty());
    addDevice(4);
    EXPECT_EQ(alarmList(report(191, singleRecord(0, 1))).size(), 1);
}

TEST_F(AlarmEngineTest, worker_runs_from_construction_and_stop_leaves_reports_queued)
{
    // No init: reports queued before the first login are drained.
    ASSERT_NE(engine->workerThread(), nullptr);
    addDevice(4);
    EXPECT_EQ(alarmList(report(191, singleRecord(0, 1))).size(), 1);
    engine->stopThread();
    EXPECT_EQ(engine->workerThread(), nullptr);
    // The closing screen sees the worker until its thread has ended.
    EXPECT_TRUE(kvtest::waitUntil([this] { return !engine->isWorkerRunning(); }, 5000));
    engine->processAlarm(kDev, 191, singleRecord(0, 0));
    engine->cacheTimeout();           // nothing to post to
    engine->refresh(kDev, 4, 0, 0, 0, 3); // ignored
    engine->deleteDevice(kDev);           // ignored
    engine->init();
    ASSERT_NE(engine->workerThread(), nullptr);
    // The report queued while stopped is drained by the new worker.
    const QJsonArray list = alarmList(pass());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject(), (QJsonObject{{"channel", 0}, {"motion", 0}}));
}

TEST_F(AlarmEngineTest, queue_bound_counts_its_drops)
{
    engine->stopThread();
    const int extra = 3;
    for (int i = 0; i < KvAlarmHandling::kMaxQueuedItems + extra; ++i)
        engine->processAlarm(kDev, 191, QByteArray());
    for (int i = 0; i < KvAlarmHandling::kMaxQueuedItems + extra; ++i)
        engine->processAlarmByAI(kDev, 0, 0, 1);
    EXPECT_EQ(engine->droppedItems(), 2 * extra);
}

// Device callbacks keep calling in while the GUI thread stops and restarts the
// worker; run under -DKV_TSAN=ON this shows the worker pointer is read safely.
TEST_F(AlarmEngineTest, sdk_threads_race_stop_thread_safely)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> sdk;
    for (int t = 0; t < 3; ++t) {
        sdk.emplace_back([this, &done, t] {
            while (!done.load()) {
                engine->refresh(kDev + t, 4, 0, 0, 0, 3);
                engine->processAlarm(kDev + t, 191, singleRecord(0, 1));
                engine->deleteDevice(kDev + t);
                QThread::yieldCurrentThread();
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        engine->cacheTimeout();
        engine->stopThread();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine->init();
    }
    done = true;
    for (std::thread &th : sdk)
        th.join();
    ASSERT_NE(engine->workerThread(), nullptr);
    flush();
}
