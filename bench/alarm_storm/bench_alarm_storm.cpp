// An alarm storm through the client's alarm path: 20 simulated recorders,
// logged in through the device SDK wrapper and the network SDK, push motion
// begins and ends over 16 channels each, 10,000 a second in all, for 60 s;
// the alarm engine decodes them, the device objects analyse them, the intake
// queues them and hands 50 per 500 ms to the linkage engine, and every
// alarm's log row goes to TAlarmLog of an Alarm.db in a scratch folder.
//
// Beside it, in the same run and fed the same alarms as they arrive, a
// reference model of the literal intake rules: one cache of 5000 in device
// address order, newest first within a device, silent drops that are never
// logged.
//
// Printed: accepted, logged, linkage dropped, the longest wait from intake to
// dispatch, starved devices (waiting alarms and no dispatch for 5 s), ends
// dropped after their begin was kept, and the resident memory (peak, and its
// growth over the second half of the storm).
//
// Growth: the process's processor time per alarm while the intake takes a
// sixteenth of the storm's alarms once its queue is full, and while it takes
// the storm's last sixteenth, when many times as many have been taken and
// logged before (work lines of scales 1 and 16): a cost per alarm that grows
// with the alarms already taken or logged misses it. The windows are counted where the intake takes
// the alarms, not on the storm's clock: the alarms reach the intake some
// time after their push, so that a sixteenth of a short storm's time could
// pass with none of them taken.
//
//   bench_alarm_storm [--seconds S] [--rate N] [--devices D]
//
// KV_TIME_SCALE is not needed: the storm runs in real time; after it the
// intake drains what still waits (at most 5000 alarms, 50 s).
#include "BenchFrames.h"
#include "AlarmSim.h"
#include "DataBaseWrap.h"
#include "DevMsgDistributor.h"
#include "DeviceIteminfo.h"
#include "KvAlarmHandling.h"
#include "KvAlarmIntakeQueue.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmLogIntake.h"
#include "KvAlarmProcessor.h"
#include "KvCustomEvent.h"
#include "KvDbSchema.h"
#include "KvDevParamWrap.h"
#include "KvPlayer.h"
#include "Model_ServiceLocator.h"
#include "PreviewSimDevice.h"
#include "WrapperTestDevice.h"
#include "alarm_tablemodel.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDiskWorkThreadWrap.h"
#include "kv_sdk_wrapper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 16;
constexpr int kMotionKind = 191;
constexpr int kStarveTicks = 10; // 5 s of drain ticks without a dispatch while alarms wait
constexpr int kSliceMs = 10;
constexpr int kLoginMs = 20000;
constexpr quint64 kFirstDevId = 1001;
constexpr double kFlatRssGoal = 1.10;

double argValue(int argc, char **argv, const char *name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atof(argv[i + 1]);
    return fallback;
}

qint64 rssKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Runs the event loop until done or the limit; sleeps while nothing happens.
void spinUntil(const std::function<bool()> &done, qint64 limitMs)
{
    QTimer wake;
    wake.start(kSliceMs);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// One simulated recorder, its session handle and its device object with one
// channel node per channel.
struct SimRecorder {
    std::unique_ptr<kvwraptest::WrapperTestDevice> sim;
    pvsim::LoginReceiver receiver;
    std::unique_ptr<DeviceIteminfo> device;
    std::vector<std::unique_ptr<kvChannelData>> nodes;
    bool bitmapRecords = false;

    bool login(quint64 id)
    {
        sim = std::make_unique<kvwraptest::WrapperTestDevice>(pvsim::recorderFacts(kChannels));
        kvDev *conn = devBase::createDev(0);
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_conn = conn;
        const std::string json = sim->login_json();
        _Connect_Params_ p;
        p.receiver = &receiver;
        p.json = json.c_str();
        p.devId = id;
        if (conn->startConnect(p) != 0)
            return false;
        spinUntil([this] { return receiver.loggedIn; }, kLoginMs);
        QJsonObject reply;
        if (receiver.loggedIn && conn->getDevRsp(reply))
            bitmapRecords = reply.value(QStringLiteral("GetAlarmChns")).toInt() != 0;
        device->m_id = qint64(id);
        device->m_name = QStringLiteral("recorder %1").arg(id);
        device->m_channelNum = kChannels;
        device->m_paramWrap = new KvDevParamWrap(device.get());
        QJsonObject wrapReply{{"ChannelNum", kChannels}};
        device->m_paramWrap->init(1, wrapReply, 0, false);
        for (int i = 0; i < kChannels; ++i) {
            auto node = std::make_unique<kvChannelData>();
            node->setID(id * 100 + quint64(i));
            node->setDeviceID(id);
            node->setGroupID(1);
            node->setNO(quint64(i));
            nodes.push_back(std::move(node));
        }
        return receiver.loggedIn;
    }
    bool push(int channel, bool on)
    {
        QByteArray r;
        if (bitmapRecords) {
            r = QByteArray(KvAlarmHandling::kBitmapRecordBytes, '\0');
            qToLittleEndian<quint32>(1u << channel, r.data());
            qToLittleEndian<quint32>(on ? 1u << channel : 0u, r.data() + 4);
        } else {
            r = QByteArray(KvAlarmHandling::kSingleRecordBytes, '\0');
            qToLittleEndian<qint32>(channel, r.data());
            r[4] = on ? 1 : 0;
        }
        return devsim::AlarmDevice::push_alarm_record(sim->sim(), 0, kMotionKind,
                                                      std::vector<std::uint8_t>(r.begin(), r.end()));
    }
};

// The nodes of the recorders; the linkage settings are none (no actions).
class StormEnv : public KvAlarmLinkageEnv {
public:
    QList<kvChannelData *> channels(DeviceIteminfo *device, int channel) override
    {
        for (SimRecorder *r : recorders) {
            if (r->device.get() == device && channel >= 0 && channel < kChannels)
                return {r->nodes[size_t(channel)].get()};
        }
        return {};
    }
    const KvChannelAlarmConfig *config(kvChannelData *) override { return nullptr; }
    bool splashHidden() override { return true; }
    bool directLogin() override { return false; }
    std::vector<SimRecorder *> recorders;
};

using OpenKey = std::pair<std::pair<const void *, int>, int>; // (device, channel), type

// Per-device bookkeeping of the real intake, seen from outside it.
struct DeviceTrack {
    std::deque<qint64> waiting; // intake times of kept alarms, oldest first
    quint64 dispatchedThisTick = 0;
    int unservedTicks = 0;
    bool starved = false;
};

struct Figures {
    quint64 accepted = 0;
    quint64 dropped = 0;
    quint64 dispatched = 0;
    quint64 endsDroppedAfterBegin = 0;
    qint64 maxWaitMs = 0;
    int starved = 0;
};

// Counts and stamps what reaches the intake, and feeds the reference model.
class CountingDistributor;

// The literal rules: one cache of 5000 in device address order, newest
// first within a device, silent drops, 50 per tick from the first entry.
class ReferenceIntake {
public:
    void offer(const void *device, int channel, int type, int state, qint64 nowMs)
    {
        const OpenKey key{{device, channel}, type};
        if (m_size >= 5000) {
            ++figures.dropped;
            if (state == 0 && m_open.count(key))
                ++figures.endsDroppedAfterBegin;
            return;
        }
        m_cache[device].push_front(Entry{channel, type, state, nowMs});
        ++m_size;
        if (state == 1)
            m_open.insert(key);
        else
            m_open.erase(key);
    }
    void drain(qint64 nowMs)
    {
        std::set<const void *> served;
        int taken = 0;
        for (auto it = m_cache.begin(); it != m_cache.end() && taken < 50;) {
            while (!it->second.empty() && taken < 50) {
                figures.maxWaitMs = std::max(figures.maxWaitMs, nowMs - it->second.front().timeMs);
                it->second.pop_front();
                --m_size;
                ++taken;
                ++figures.dispatched;
                served.insert(it->first);
            }
            it = it->second.empty() ? m_cache.erase(it) : std::next(it);
        }
        for (const auto &waiting : m_cache) {
            int &ticks = m_unserved[waiting.first];
            ticks = served.count(waiting.first) ? 0 : ticks + 1;
            if (ticks >= kStarveTicks)
                m_starved.insert(waiting.first);
        }
        for (const void *device : served)
            m_unserved[device] = 0;
        figures.starved = int(m_starved.size());
    }
    int size() const { return m_size; }
    Figures figures;

private:
    struct Entry {
        int channel;
        int type;
        int state;
        qint64 timeMs;
    };
    std::map<const void *, std::deque<Entry>> m_cache;
    std::set<OpenKey> m_open;
    std::map<const void *, int> m_unserved;
    std::set<const void *> m_starved;
    int m_size = 0;
};

class CountingDistributor : public KvAlarmDistributor {
public:
    void distributeAlarm(DeviceIteminfo *device, int type, int channel, int state, const QDateTime &time) override
    {
        const qint64 now = clock.elapsed();
        if (!windows[0].taken() && intake->cachedCount() >= KvAlarmIntakeQueue::kCapacity) {
            windows[0].take(figures.accepted);
            firstWindowEnd = figures.accepted + quint64(total / 16);
        }
        if (windows[0].taken() && figures.accepted == firstWindowEnd)
            windows[1].take(figures.accepted);
        if (figures.accepted == lastWindowStart)
            windows[2].take(figures.accepted);
        ++figures.accepted;
        if (figures.accepted == quint64(total))
            windows[3].take(figures.accepted);
        reference.offer(device, channel, type, state, now);
        const quint64 before = intake->linkageDropped();
        intake->distributeAlarm(device, type, channel, state, time);
        const OpenKey key{{device, channel}, type};
        if (intake->linkageDropped() != before) {
            ++figures.dropped;
            if (state == 0 && open.count(key))
                ++figures.endsDroppedAfterBegin;
            return;
        }
        tracks[device].waiting.push_back(now);
        if (state == 1)
            open.insert(key);
        else
            open.erase(key);
    }
    void dispatched(DeviceIteminfo *device)
    {
        DeviceTrack &t = tracks[device];
        if (t.waiting.empty())
            return;
        figures.maxWaitMs = std::max(figures.maxWaitMs, clock.elapsed() - t.waiting.front());
        t.waiting.pop_front();
        ++t.dispatchedThisTick;
        ++figures.dispatched;
    }
    // After each drain tick: devices with waiting alarms and no dispatch.
    void tick()
    {
        for (auto &entry : tracks) {
            DeviceTrack &t = entry.second;
            t.unservedTicks = !t.waiting.empty() && t.dispatchedThisTick == 0 ? t.unservedTicks + 1 : 0;
            t.dispatchedThisTick = 0;
            if (t.unservedTicks >= kStarveTicks && !t.starved) {
                t.starved = true;
                ++figures.starved;
            }
        }
        reference.drain(clock.elapsed());
    }

    // The storm's size and the alarms that bound the two windows of the
    // growth figure; the processor time and alarms taken at each bound.
    void setTotal(qint64 alarms)
    {
        total = alarms;
        lastWindowStart = quint64(alarms - alarms / 16);
    }
    struct Bound {
        double cpu = -1;
        quint64 accepted = 0;
        bool taken() const { return cpu >= 0; }
        void take(quint64 alarms)
        {
            cpu = kvbench::processCpuSeconds();
            accepted = alarms;
        }
    };
    // The first window starts once the intake's queue is full, as it stays
    // for the rest of the storm: from then on every alarm costs what the
    // last ones cost (an alarm that finds room costs less than one whose
    // linkage is dropped and whose log row is written at once).
    Bound windows[4];

    DevMsgDistributor *intake = nullptr;
    QElapsedTimer clock;
    Figures figures;
    qint64 total = 0;
    quint64 firstWindowEnd = 0;
    quint64 lastWindowStart = 0;
    ReferenceIntake reference;
    std::map<const void *, DeviceTrack> tracks;
    std::set<OpenKey> open;
};

// Forwards to the linkage engine and reports each dispatch.
class CountingLinkage : public KvAlarmLinkage {
public:
    KvAlarmLogValues addAlarm(DeviceIteminfo *device, const AlarmCache &alarm) override
    {
        counter->dispatched(device);
        return engine->addAlarm(device, alarm);
    }
    void addCurDevJsonAlarm(DeviceIteminfo *device, const AlarmCache &alarm) override
    {
        engine->addCurDevJsonAlarm(device, alarm);
    }
    KvAlarmLogValues logText(DeviceIteminfo *device, const AlarmCache &alarm) override
    {
        return engine->logText(device, alarm);
    }
    alarm_tablemodel *engine = nullptr;
    CountingDistributor *counter = nullptr;
};

qint64 storedLogRows()
{
    qint64 n = -1;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&n](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        if (q.exec(QStringLiteral("SELECT count(*) FROM TAlarmLog")) && q.next())
            n = q.value(0).toLongLong();
    });
    return n;
}

std::string text(const char *format, double a, double b = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// Debug lines (one per alarm from the engine) would drown the figures.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebug);
    // Without TZ the C library reads the zone file on every local-time
    // conversion (a stat per alarm); a client started without TZ pays that too.
    if (qEnvironmentVariableIsEmpty("TZ") && !qEnvironmentVariableIsSet("KV_BENCH_KEEP_TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_alarm_storm");
    const double seconds = argValue(argc, argv, "--seconds", 60);
    const int rate = int(argValue(argc, argv, "--rate", 10000));
    const int deviceCount = int(argValue(argc, argv, "--devices", 20));

    QTemporaryDir dir;
    DataBaseWrap *alarmDb = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
    alarmDb->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));
    bool schemaOk = true;
    alarmDb->sendSqlexec([&schemaOk](kvDataBase *db) {
        for (const QString &sql : KvDbSchema::alarmTemplateStatements())
            schemaOk = db && QSqlQuery(*db->getDB()).exec(sql) && schemaOk;
    });
    if (!schemaOk) {
        std::fprintf(stderr, "bench_alarm_storm: Alarm.db could not be made\n");
        return 1;
    }

    kv_net_init(nullptr);
    KvPlayInitPlayLib(4, 0, nullptr);
    KvAlarmHandling engine;
    kvSetAlarmProcessor(&engine);
    Model_ServiceLocator::kv_nLoginType = 0;
    DeviceIteminfo::s_bLogoutAllDev = false;

    std::vector<std::unique_ptr<SimRecorder>> recorders;
    StormEnv env;
    for (int i = 0; i < deviceCount; ++i) {
        auto r = std::make_unique<SimRecorder>();
        if (!r->login(kFirstDevId + quint64(i))) {
            std::fprintf(stderr, "bench_alarm_storm: recorder %d did not log in\n", i);
            return 1;
        }
        env.recorders.push_back(r.get());
        recorders.push_back(std::move(r));
    }
    engine.workerThread()->sendWork({}); // every login registered with the engine
    KvAlarmLinkageEnv::set(&env);

    alarm_tablemodel linkageEngine;
    CountingDistributor counter;
    CountingLinkage linkage;
    linkage.engine = &linkageEngine;
    linkage.counter = &counter;
    DevMsgDistributor::Hooks hooks;
    hooks.linkage = &linkage;
    hooks.writeLog = [](const QVector<KvAlarmLogValues> &rows) { kvalarmlog::writeIntakeBatch(rows, 1); };
    hooks.directLogin = [] { return false; };
    hooks.handBack = [&recorders](quint64 id, int kind, const QJsonObject &json) {
        const quint64 index = id - kFirstDevId;
        if (index < recorders.size())
            recorders[size_t(index)]->device->analysisDeviceRsp(kind, json);
    };
    DevMsgDistributor intake(hooks);
    counter.intake = &intake;
    Model_ServiceLocator::setMsgDistributor(&counter);
    QObject::connect(&engine, &KvAlarmHandling::processFinished, &intake, &DevMsgDistributor::disturbuteAlarm);
    // The figures of a tick follow the intake's own drain tick.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&counter] { counter.tick(); });

    // The storm: every slice pushes its share, devices in turn, each device
    // walking its channels and flipping a channel's state on every visit.
    // The pushes run on a thread of their own, paced by the clock, so that
    // the client's thread only does the client's work.
    const qint64 total = qint64(seconds * rate);
    counter.setTotal(total);
    std::atomic<quint64> pushFailures{0};
    std::atomic<bool> pushing{true};
    QElapsedTimer storm;
    counter.clock.start();
    storm.start();
    ticker.start(DevMsgDistributor::kDrainIntervalMs);
    std::thread pusher([&] {
        std::vector<quint64> pushed(size_t(deviceCount), 0);
        qint64 sent = 0;
        while (sent < total) {
            const qint64 due = std::min(total, qint64(double(storm.elapsed()) * rate / 1000.0));
            if (sent == due) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            for (; sent < due; ++sent) {
                const size_t d = size_t(sent % deviceCount);
                const quint64 k = pushed[d]++;
                const int channel = int(k % kChannels);
                const bool on = (k / kChannels) % 2 == 0;
                if (!recorders[d]->push(channel, on))
                    ++pushFailures;
            }
        }
        pushing = false;
    });
    qint64 midRss = -1;
    spinUntil([&] {
        if (midRss < 0 && storm.elapsed() >= qint64(seconds * 500))
            midRss = rssKb("VmRSS:");
        return !pushing;
    }, std::numeric_limits<qint64>::max());
    pusher.join();
    const double stormSeconds = storm.elapsed() / 1000.0;
    const qint64 endRss = rssKb("VmRSS:");
    // What was pushed arrives; then the intake drains its queue.
    spinUntil([&] { return counter.figures.accepted >= quint64(total); }, 60000);
    spinUntil([&] { return intake.cachedCount() == 0 && counter.reference.size() == 0; }, 120000);
    const qint64 logged = storedLogRows();
    const qint64 peakRss = rssKb("VmHWM:");
    // Without the four bounds (alarms never taken) the work lines say no
    // alarms, which the growth row reads as a miss.
    const CountingDistributor::Bound *w = counter.windows;
    const bool bounded = std::all_of(w, w + 4, [](const CountingDistributor::Bound &b) { return b.taken(); }) &&
                         w[1].accepted <= w[2].accepted;
    kvbench::printWork("alarm_storm processor time, per alarm taken", 1,
                       bounded ? double(w[1].accepted - w[0].accepted) : 0, bounded ? w[1].cpu - w[0].cpu : 0);
    kvbench::printWork("alarm_storm processor time, per alarm taken", 16,
                       bounded ? double(w[3].accepted - w[2].accepted) : 0, bounded ? w[3].cpu - w[2].cpu : 0);

    ticker.stop();
    intake.StopTimer();
    Model_ServiceLocator::setMsgDistributor(nullptr);
    KvAlarmLinkageEnv::set(nullptr);
    kvSetAlarmProcessor(nullptr);
    linkageEngine.clearList();

    const Figures &f = counter.figures;
    const Figures &ref = counter.reference.figures;
    std::printf("storm: %lld alarms pushed by %d recorders over %d channels each in %.1f s (%llu push failures)\n",
                static_cast<long long>(total), deviceCount, kChannels, stormSeconds,
                static_cast<unsigned long long>(pushFailures.load()));
    std::printf("%-34s %14s %14s\n", "", "intake", "reference");
    std::printf("%-34s %14llu %14llu\n", "accepted", static_cast<unsigned long long>(f.accepted),
                static_cast<unsigned long long>(f.accepted));
    std::printf("%-34s %14lld %14llu\n", "logged", static_cast<long long>(logged),
                static_cast<unsigned long long>(ref.dispatched));
    std::printf("%-34s %14llu %14llu\n", "dispatched to the linkage", static_cast<unsigned long long>(f.dispatched),
                static_cast<unsigned long long>(ref.dispatched));
    std::printf("%-34s %14llu %14llu\n", "linkage dropped", static_cast<unsigned long long>(f.dropped),
                static_cast<unsigned long long>(ref.dropped));
    std::printf("%-34s %14.1f %14.1f\n", "maximum wait to dispatch (s)", f.maxWaitMs / 1000.0, ref.maxWaitMs / 1000.0);
    std::printf("%-34s %14d %14d\n", "starved devices", f.starved, ref.starved);
    std::printf("%-34s %14llu %14llu\n", "ends dropped after a kept begin",
                static_cast<unsigned long long>(f.endsDroppedAfterBegin),
                static_cast<unsigned long long>(ref.endsDroppedAfterBegin));
    std::printf("resident memory: mid-storm %.1f MB, end of storm %.1f MB, peak %.1f MB\n", midRss / 1024.0,
                endRss / 1024.0, peakRss / 1024.0);

    const bool allLogged = logged >= 0 && quint64(logged) == f.accepted && f.accepted == quint64(total);
    const double rssRatio = midRss > 0 ? double(endRss) / double(midRss) : -1;
    const bool flat = rssRatio > 0 && rssRatio <= kFlatRssGoal;
    kvbench::printResult("alarm_storm logged of accepted", text("%.0f of %.0f", double(logged), double(f.accepted)),
                         text("%.3f", f.accepted ? double(logged) / double(f.accepted) : 0),
                         ">= 1", allLogged ? "yes" : "NO");
    kvbench::printResult("alarm_storm logged, reference", text("%.0f", double(ref.dispatched)),
                         text("%.3f", f.accepted ? double(ref.dispatched) / double(f.accepted) : 0), "-", "-");
    kvbench::printResult("alarm_storm starved devices", text("%.0f (reference %.0f)", f.starved, ref.starved),
                         text("%.0f", f.starved), "<= 0", f.starved == 0 ? "yes" : "NO");
    kvbench::printResult("alarm_storm ends dropped after begin",
                         text("%.0f (reference %.0f)", double(f.endsDroppedAfterBegin),
                              double(ref.endsDroppedAfterBegin)),
                         text("%.0f", double(f.endsDroppedAfterBegin)), "<= 0",
                         f.endsDroppedAfterBegin == 0 ? "yes" : "NO");
    kvbench::printResult("alarm_storm linkage dropped", text("%.0f (reference %.0f)", double(f.dropped), double(ref.dropped)),
                         text("%.3f", ref.dropped ? double(f.dropped) / double(ref.dropped) : 0), "-", "-");
    kvbench::printResult("alarm_storm maximum wait", text("%.1f s (reference %.1f s)", f.maxWaitMs / 1000.0, ref.maxWaitMs / 1000.0),
                         text("%.2f", ref.maxWaitMs ? double(f.maxWaitMs) / double(ref.maxWaitMs) : 0), "-", "-");
    kvbench::printResult("alarm_storm resident memory", text("peak %.1f MB, end/mid %.2f", peakRss / 1024.0, rssRatio),
                         text("%.2f", rssRatio), "<= 1.10", flat ? "yes" : "NO");
    return allLogged && f.starved == 0 && f.endsDroppedAfterBegin == 0 && flat ? 0 : 3;
}
