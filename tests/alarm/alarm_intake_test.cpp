// The alarm intake: the bounded per-device queue, its fair drain in batches of
// 50, storm drops that still log, and the switches and filters of the intake.
#include "DevMsgDistributor.h"
#include "KvAlarmIntakeQueue.h"
#include "FakeSdk.h"
#include "devBase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the alarm intake at two levels: KvAlarmIntakeQueue alone, then DevMsgDistributor, which
// filters alarms, queues them and hands them on in batches. A device is represented by a made-up
// pointer that serves as an identity here; dividing it by 64 gives its number back.
// RecordingLinkage notes what was dispatched and returns log rows, and the fixture's hooks collect
// log batches and video-loss calls. Nothing is dispatched until a test calls processAlarmCache, so
// each call stands for one tick, and the clock moves only when a test changes nowMs.
DeviceIteminfo *fakeDevice(quintptr n) { return reinterpret_cast<DeviceIteminfo *>(n * 64); }

// seq becomes milliseconds after a fixed start time, so a test can read an alarm's place in the
// sequence back from its time.
AlarmCache alarm(int type, int channel, int state, int seq = 0)
{
    AlarmCache a;
    a.type = type;
    a.channel = channel;
    a.state = state;
    a.time = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addMSecs(seq);
    return a;
}

// Records what the intake dispatched; the log text names type, channel, state, time.
class RecordingLinkage : public KvAlarmLinkage {
public:
    // Undoes fakeDevice, so device 4 appears as "4" at the front and tests can tell devices apart
    // by the text's start.
    static QString text(DeviceIteminfo *d, const AlarmCache &a)
    {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(quintptr(d) / 64)
            .arg(a.type)
            .arg(a.channel)
            .arg(a.state)
            .arg(a.time.toMSecsSinceEpoch());
    }
    // A log row whose comment carries the text.
    static KvAlarmLogValues row(const QString &comment)
    {
        KvAlarmLogValues v;
        v.subType = 3;
        v.comment = comment;
        return v;
    }
    // Motion, offline and video-loss alarms get a filled log row that repeats the dispatched text.
    // Other types get default values.
    KvAlarmLogValues addAlarm(DeviceIteminfo *d, const AlarmCache &a) override
    {
        dispatched << text(d, a);
        return a.type == kAlarmMotion || a.type == kAlarmOffline || a.type == kAlarmVideoLoss ? row(text(d, a))
                                                                                               : KvAlarmLogValues();
    }
    // Log alarms go into a list of their own, which lets a test prove that they bypassed addAlarm.
    void addCurDevJsonAlarm(DeviceIteminfo *d, const AlarmCache &a) override { listedLogs << text(d, a); }
    // The prefix lets the storm test count the rows of dropped alarms apart from the dispatched
    // ones.
    KvAlarmLogValues logText(DeviceIteminfo *d, const AlarmCache &a) override
    {
        return row(QStringLiteral("dropped ") + text(d, a));
    }
    QStringList dispatched;
    QStringList listedLogs;
};

TEST(AlarmIntakeQueue, spreads_120_alarms_over_three_batches_of_50_50_20)
{
    KvAlarmIntakeQueue q;
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(q.offer(fakeDevice(1), alarm(0, i % 16, 1, i)), KvAlarmIntakeQueue::Offer::Queued);
    EXPECT_EQ(q.takeBatch().size(), 50);
    EXPECT_EQ(q.takeBatch().size(), 50);
    EXPECT_EQ(q.takeBatch().size(), 20);
    EXPECT_EQ(q.size(), 0);
    // An empty queue answers with an empty batch, so a caller needs no size check first.
    EXPECT_TRUE(q.takeBatch().isEmpty());
}

TEST(AlarmIntakeQueue, keeps_each_devices_order_and_serves_devices_in_turn)
{
    KvAlarmIntakeQueue q;
    // Device 1 floods first; device 2 reports one alarm after the flood.
    for (int i = 0; i < 200; ++i)
        q.offer(fakeDevice(1), alarm(0, 0, i % 2 == 0 ? 1 : 0, i));
    // This alarm arrives after 200 others but is expected as the second entry of the batch,
    // because the devices take turns.
    q.offer(fakeDevice(2), alarm(1, 3, 1, 1000));
    const auto batch = q.takeBatch();
    ASSERT_EQ(batch.size(), 50);
    EXPECT_EQ(batch[0].first, fakeDevice(1));
    EXPECT_EQ(batch[1].first, fakeDevice(2)) << "a quiet device must not wait behind a flood";
    int lastSeq = -1;
    for (const auto &e : batch) {
        // Device 2's alarm carries seq 1000. Letting it into lastSeq would make the next alarm of
        // device 1 look out of order.
        if (e.first != fakeDevice(1))
            continue;
        // The remainder brings the time into int range. The start is a whole minute, so its
        // remainder is a multiple of 20000 and at most 80000; adding a seq below 200 cannot wrap
        // round.
        EXPECT_GT(e.second.time.toMSecsSinceEpoch() % 100000, lastSeq) << "oldest first within a device";
        lastSeq = int(e.second.time.toMSecsSinceEpoch() % 100000);
    }
}

TEST(AlarmIntakeQueue, when_full_drops_begins_but_keeps_the_end_of_a_kept_begin)
{
    KvAlarmIntakeQueue q;
    q.offer(fakeDevice(9), alarm(0, 5, 1)); // begin kept
    // Starts at 1 because the begin of device 9 already takes one place, so the queue ends up
    // exactly at kCapacity.
    for (int i = 1; i < KvAlarmIntakeQueue::kCapacity; ++i)
        q.offer(fakeDevice(1), alarm(1, 0, 1, i));
    ASSERT_TRUE(q.isFull());

    struct Case { int device; int type; int channel; int state; KvAlarmIntakeQueue::Offer expected; const char *why; };
    // The cases share one queue and depend on their order. The third uses up the kept begin of
    // device 9, channel 5, which is why the same end is dropped in the fourth.
    const Case cases[] = {
        {2, 0, 0, 1, KvAlarmIntakeQueue::Offer::Dropped, "a new begin beyond the cap"},
        {2, 0, 0, 0, KvAlarmIntakeQueue::Offer::Dropped, "the end of a dropped begin"},
        {9, 0, 5, 0, KvAlarmIntakeQueue::Offer::Queued, "the end of a kept begin"},
        {9, 0, 5, 0, KvAlarmIntakeQueue::Offer::Dropped, "a second end of the same begin"},
        {9, 0, 6, 0, KvAlarmIntakeQueue::Offer::Dropped, "an end of another channel"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(q.offer(fakeDevice(c.device), alarm(c.type, c.channel, c.state)), c.expected) << c.why;
    // Four of the five offers were refused. The accepted end went in above the limit, so the size
    // is one more than kCapacity: the cap holds for begins but gives way to an end that closes a
    // kept begin.
    EXPECT_EQ(q.droppedCount(), 4u);
    EXPECT_EQ(q.size(), KvAlarmIntakeQueue::kCapacity + 1);

    // One batch frees room: new alarms are accepted again.
    q.takeBatch();
    EXPECT_EQ(q.offer(fakeDevice(2), alarm(0, 0, 1)), KvAlarmIntakeQueue::Offer::Queued);
}

TEST(AlarmIntakeQueue, an_end_is_kept_when_its_begin_was_already_dispatched)
{
    KvAlarmIntakeQueue q;
    q.offer(fakeDevice(3), alarm(0, 1, 1));
    // Takes the begin out of the queue. Its later end can be accepted only if the queue remembers
    // open begins beyond the time they spend waiting.
    q.takeBatch();
    // Fills from 0 this time, since the queue is empty after the batch.
    for (int i = 0; i < KvAlarmIntakeQueue::kCapacity; ++i)
        q.offer(fakeDevice(1), alarm(1, 0, 1, i));
    ASSERT_TRUE(q.isFull());
    EXPECT_EQ(q.offer(fakeDevice(3), alarm(0, 1, 0)), KvAlarmIntakeQueue::Offer::Queued);
}

TEST(AlarmIntakeQueue, removing_a_device_keeps_the_others_in_order)
{
    KvAlarmIntakeQueue q;
    // Interleaves both devices, with times 0 to 2 for device 1 and 10 to 12 for device 2, so a
    // wrong removal shows in the device as well as in the time.
    for (int i = 0; i < 3; ++i) {
        q.offer(fakeDevice(1), alarm(0, 0, 1, i));
        q.offer(fakeDevice(2), alarm(0, 0, 1, 10 + i));
    }
    q.removeDevice(fakeDevice(1));
    EXPECT_EQ(q.size(), 3);
    const auto batch = q.takeBatch();
    ASSERT_EQ(batch.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(batch[i].first, fakeDevice(2));
        // The start time is a whole minute and leaves no remainder, so the last two digits are the
        // seq itself.
        EXPECT_EQ(batch[i].second.time.toMSecsSinceEpoch() % 100, 10 + i);
    }
}

class DistributorTest : public ::testing::Test {
protected:
    // Builds a distributor wired to the fixture. directLogin, restrict and nowMs are read through
    // the fixture at each call and can change afterwards, but noAudio is copied into the hooks and
    // must be set before make(). The hooks point into the fixture, so a distributor must not
    // outlive it.
    std::unique_ptr<DevMsgDistributor> make()
    {
        DevMsgDistributor::Hooks hooks;
        hooks.linkage = &linkage;
        hooks.writeLog = [this](const QVector<KvAlarmLogValues> &batch) {
            QStringList comments;
            for (const KvAlarmLogValues &v : batch)
                comments << v.comment;
            logBatches << comments;
        };
        hooks.videoLoss = [this](DeviceIteminfo *d, int ch, bool lost) {
            videoLoss << QStringLiteral("%1/%2/%3").arg(quintptr(d) / 64).arg(ch).arg(lost);
        };
        hooks.directLogin = [this] { return directLogin; };
        hooks.restrictAlarmTypes = [this] { return restrict; };
        hooks.clockMs = [this] { return nowMs; };
        hooks.noAudioOutput = noAudio;
        return std::make_unique<DevMsgDistributor>(hooks);
    }
    RecordingLinkage linkage;
    QList<QStringList> logBatches;
    QStringList videoLoss;
    bool directLogin = false;
    bool restrict = false;
    bool noAudio = false;
    qint64 nowMs = 0;
};

TEST_F(DistributorTest, caches_only_the_alarms_the_rules_admit)
{
    struct Case { bool restrict; int type; int state; bool cached; const char *why; };
    // The restriction admits 8 and 42 but neither 1 nor 43. The ends of video loss and offline are
    // not cached even without it, while the end of a motion alarm is.
    const Case cases[] = {
        {false, 1, 1, true, "I/O alarm without restriction"},
        {true, 1, 1, false, "I/O alarm is not among the restricted types"},
        {true, 8, 1, true, "PIR passes the restriction"},
        {true, 42, 0, true, "sensor alarm passes the restriction"},
        {true, 43, 1, false, "types above 42 never pass the restriction"},
        {false, kAlarmVideoLoss, 1, true, "video-loss begin"},
        {false, kAlarmVideoLoss, 0, false, "video-loss end"},
        {false, kAlarmOffline, 1, true, "offline begin"},
        {false, kAlarmOffline, 0, false, "offline end"},
        {false, kAlarmMotion, 0, true, "motion end"},
    };
    for (const Case &c : cases) {
        restrict = c.restrict;
        // A new distributor for each case, so that the count reflects this alarm alone.
        auto d = make();
        d->distributeAlarm(fakeDevice(1), c.type, 2, c.state, QDateTime::currentDateTime());
        EXPECT_EQ(d->cachedCount(), c.cached ? 1 : 0) << c.why;
    }
}

TEST_F(DistributorTest, video_loss_reaches_live_windows_at_once_begin_and_end)
{
    auto d = make();
    // The hook must run inside distributeAlarm itself, as no tick follows. It also has to run for
    // the end, which never enters the cache.
    d->distributeAlarm(fakeDevice(4), kAlarmVideoLoss, 3, 1, QDateTime::currentDateTime());
    d->distributeAlarm(fakeDevice(4), kAlarmVideoLoss, 3, 0, QDateTime::currentDateTime());
    EXPECT_EQ(videoLoss, QStringList({"4/3/1", "4/3/0"}));
    EXPECT_TRUE(linkage.dispatched.isEmpty()) << "nothing dispatched before the drain";
}

TEST_F(DistributorTest, log_alarms_need_a_non_null_log_info)
{
    auto d = make();
    // A missing logInfo and a JSON null are both refused: the default QJsonValue is null, so the
    // key's presence alone is not enough.
    d->insertJsonAlarmData(fakeDevice(1), QJsonObject{{"other", 1}});
    d->insertJsonAlarmData(fakeDevice(1), QJsonObject{{"logInfo", QJsonValue()}});
    EXPECT_EQ(d->cachedCount(), 0);
    d->insertJsonAlarmData(fakeDevice(1), QJsonObject{{"logInfo", QJsonObject{{"op", 1}}}});
    EXPECT_EQ(d->cachedCount(), 1);
    // The accepted entry waits for the tick like other alarms, but then takes the
    // addCurDevJsonAlarm path.
    d->processAlarmCache();
    EXPECT_EQ(linkage.listedLogs.size(), 1);
    EXPECT_TRUE(linkage.dispatched.isEmpty()) << "a log alarm gets no linkage";
}

TEST_F(DistributorTest, drain_dispatches_50_per_tick_and_writes_one_log_batch_per_tick)
{
    auto d = make();
    // Spreads 120 alarms over three devices, 40 each, so the limit of 50 must apply to the tick as
    // a whole and not to each device.
    for (int i = 0; i < 120; ++i)
        d->distributeAlarm(fakeDevice(1 + i % 3), kAlarmMotion, i % 16, 1, QDateTime::currentDateTime());
    const int expected[] = {50, 50, 20};
    for (int n : expected) {
        const int before = linkage.dispatched.size();
        d->processAlarmCache();
        EXPECT_EQ(linkage.dispatched.size() - before, n);
        // RecordingLinkage returns a log row for each motion alarm, so the batch must be as long
        // as the number dispatched.
        EXPECT_EQ(logBatches.last().size(), n);
    }
    EXPECT_EQ(logBatches.size(), 3);
    d->processAlarmCache();
    EXPECT_EQ(logBatches.size(), 3) << "no empty batches";
}

TEST_F(DistributorTest, direct_login_writes_no_log_batch)
{
    directLogin = true;
    auto d = make();
    d->distributeAlarm(fakeDevice(1), kAlarmMotion, 0, 1, QDateTime::currentDateTime());
    d->processAlarmCache();
    // Direct login suppresses the log only; the linkage still runs.
    EXPECT_EQ(linkage.dispatched.size(), 1);
    EXPECT_TRUE(logBatches.isEmpty());
}

TEST_F(DistributorTest, a_storm_logs_every_alarm_and_reports_drops_once_per_second)
{
    auto d = make();
    QSignalSpy drops(d.get(), &DevMsgDistributor::linkageDroppedChanged);
    // All of these are begins, so none can pass the full queue as the end of a kept one, and
    // exactly 30 are dropped.
    const int total = KvAlarmIntakeQueue::kCapacity + 30;
    for (int i = 0; i < total; ++i)
        d->distributeAlarm(fakeDevice(1 + i % 20), kAlarmMotion, i % 16, 1, QDateTime::fromMSecsSinceEpoch(i));
    EXPECT_TRUE(d->isoverlimit());
    EXPECT_EQ(d->linkageDropped(), 30u);

    d->processAlarmCache();
    ASSERT_EQ(logBatches.size(), 1);
    // The 30 dropped alarms do not count against the 50 of the tick, so the first batch holds 80
    // rows.
    EXPECT_EQ(logBatches[0].size(), 30 + 50) << "dropped alarms are logged with the first batch";
    EXPECT_EQ(logBatches[0].filter("dropped ").size(), 30);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0][0].toULongLong(), 30u);

    // More drops within the same second: counted, reported a second later.
    for (int i = 0; i < 60; ++i)
        d->distributeAlarm(fakeDevice(21), kAlarmMotion, 0, 1, QDateTime::fromMSecsSinceEpoch(i));
    // The first tick freed 50 places, so 10 of the 60 new alarms are dropped. At 500 ms the tick
    // drains but reports nothing; at 1000 ms a full second has passed since the first report, and
    // the signal carries the running total rather than the increase.
    nowMs += 500;
    d->processAlarmCache();
    EXPECT_EQ(drops.size(), 1);
    nowMs += 500;
    d->processAlarmCache();
    ASSERT_EQ(drops.size(), 2);
    EXPECT_EQ(drops[1][0].toULongLong(), d->linkageDropped());

    // Every alarm reaches the log: dispatched or dropped.
    while (d->cachedCount() > 0)
        d->processAlarmCache();
    // Adds up all batches: each alarm must give exactly one row, whether dispatched or dropped, so
    // neither a lost nor a doubled row goes unnoticed.
    int logged = 0;
    for (const QStringList &batch : logBatches)
        logged += batch.size();
    EXPECT_EQ(logged, total + 60);
}

TEST_F(DistributorTest, stopped_timer_ends_the_drain)
{
    auto d = make();
    d->distributeAlarm(fakeDevice(1), kAlarmMotion, 0, 1, QDateTime::currentDateTime());
    d->StopTimer();
    // A second stop must do no harm. The tick afterwards is ignored, and the alarm stays in the
    // cache instead of being discarded.
    d->StopTimer();
    d->processAlarmCache();
    EXPECT_TRUE(linkage.dispatched.isEmpty());
    EXPECT_EQ(d->cachedCount(), 1);
}

TEST_F(DistributorTest, removed_device_alarms_are_never_dispatched)
{
    auto d = make();
    d->distributeAlarm(fakeDevice(1), kAlarmMotion, 0, 1, QDateTime::currentDateTime());
    d->distributeAlarm(fakeDevice(2), kAlarmMotion, 0, 1, QDateTime::currentDateTime());
    // Removal comes between queueing and the tick, so the waiting alarm must go along with the
    // device.
    d->removeAlarmDev(fakeDevice(1));
    d->processAlarmCache();
    ASSERT_EQ(linkage.dispatched.size(), 1);
    EXPECT_TRUE(linkage.dispatched[0].startsWith("2/"));
}

TEST_F(DistributorTest, sound_switch_needs_an_audio_output)
{
    struct Case { bool noAudio; bool on; bool expected; };
    // Without an audio output the sound switch stays off even when turned on, while the pop-up
    // switch follows the request regardless.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, true, false}};
    for (const Case &c : cases) {
        noAudio = c.noAudio;
        auto d = make();
        EXPECT_FALSE(d->getAlarmSoundSwitch());
        EXPECT_FALSE(d->getAlarmPopupSwitch());
        d->alarmSoundControl(c.on);
        d->alarmPopupControl(c.on);
        EXPECT_EQ(d->getAlarmSoundSwitch(), c.expected);
        EXPECT_EQ(d->getAlarmPopupSwitch(), c.on);
    }
}

} // namespace

namespace {

// The live windows' sound switch through the intake reaches the session of
// the device session object; without one nothing happens.
TEST_F(DistributorTest, open_sound_switches_the_sound_of_the_play_session)
{
    // The fake is one shared instance, so calls counted for earlier tests would spoil the counts
    // below.
    FakeSdk::instance().reset();
    devBase *dev = devBase::createDev(0);
    // The answer must be in place before startPreview, which makes this call and needs a handle to
    // give back a session.
    FakeSdk::instance().answerWith("kv_start_preview", 0x5200);
    _Stream_Params_ stream;
    stream.json = "{\"channel\":1,\"stream type\":\"main stream\"}";
    void *session = dev->startPreview(stream);
    ASSERT_NE(session, nullptr);
    auto d = make();
    d->openSound(dev, session, 1);
    d->openSound(dev, session, 0);
    // A null device must reach neither function, so both counts stay at 1.
    d->openSound(nullptr, session, 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_close_sound"), 1);
    QSignalSpy closing(d.get(), &DevMsgDistributor::closeSoundRequest);
    // closeSound is expected to announce the request by a signal.
    d->closeSound();
    EXPECT_EQ(closing.size(), 1);
    // The session came from dev, so it is stopped before dev is destroyed.
    dev->stopPreview(session);
    devBase::destroyDev(&dev);
}

} // namespace
