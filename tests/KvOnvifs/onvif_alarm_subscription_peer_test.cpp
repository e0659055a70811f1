// The adapter's event subscriptions over time against a simulated camera that
// keeps WS-BaseNotification time (a subscription ends at its TerminationTime)
// on a clock 30 times faster than the real one: five camera minutes of motion
// alarms of two channels, by push and by pull, each on its own channel, and a
// camera that forgets its subscriptions on the way.
#include "OnvifSim.h"

#include "KvOnvif.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_device_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr unsigned kScale = 30;
constexpr int kWaitMs = 60000;
// Camera seconds between two rounds of events (one per channel): 0.2 s real.
constexpr double kPeriod = 0.2;
constexpr int kRoundsIn5Minutes = int(300 / (kPeriod * kScale));

struct Alarms {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> statuses;
    std::map<int, int> byChannel; // motion alarms by channel
    int motion = 0;

    // Waits for pred (under the lock), woken by every alarm and at least every 50 ms.
    template <class Pred> bool wait(Pred pred, int ms = kWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock<std::mutex> lock(m);
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            cv.wait_for(lock, std::chrono::milliseconds(50));
        }
        return true;
    }
    std::map<int, int> channels()
    {
        std::lock_guard<std::mutex> lock(m);
        return byChannel;
    }
};

void onStatus(uint32_t code, void *user)
{
    auto *a = static_cast<Alarms *>(user);
    std::lock_guard<std::mutex> lock(a->m);
    a->statuses.push_back(code);
    a->cv.notify_all();
}

void onAlarm(uint16_t kind, void *data, uint32_t length, void *user)
{
    auto *a = static_cast<Alarms *>(user);
    if (kind != kv_onvifs::kAlarmMotion || length != sizeof(kv_onvifs::onvif_alarm_report))
        return;
    kv_onvifs::onvif_alarm_report r;
    std::memcpy(&r, data, sizeof r);
    std::lock_guard<std::mutex> lock(a->m);
    ++a->byChannel[r.channel];
    ++a->motion;
    a->cv.notify_all();
}

struct Connection {
    void *handle = nullptr;
    explicit Connection(const KvNetConnectionParam &p) : handle(KvOnvifConnectionStart(&p)) {}
    ~Connection() { KvOnvifConnectionStop(&handle); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

// The simulator's log records of one kind.
QList<QJsonObject> records(const OnvifSim &sim, const char *kind)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : sim.requests())
        if (o.value(QStringLiteral("kind")).toString() == QLatin1String(kind))
            out << o;
    return out;
}

// The last round of events the camera raised (0 before the first).
int lastRound(const OnvifSim &sim)
{
    const QList<QJsonObject> raised = records(sim, "raised");
    return raised.isEmpty() ? 0 : raised.last().value(QStringLiteral("round")).toInt();
}

struct Mode {
    const char *name;
    bool push;          // the camera offers the subscription policy
    int forgetRound;    // the camera forgets its subscriptions then (0: never)
};

class AlarmSubscription : public ::testing::TestWithParam<Mode> {
protected:
    static void SetUpTestSuite()
    {
        KvOnvifInit();
        kv_onvifs::set_alarm_time_scale(kScale);
    }
    static void TearDownTestSuite()
    {
        kv_onvifs::set_alarm_time_scale(1);
        KvOnvifRelease();
    }
};

QJsonObject camera(const Mode &mode)
{
    auto profile = [](const char *token, const char *source) {
        return QJsonObject{{"token", token}, {"name", token}, {"encoding", "H264"}, {"width", 1920},
                           {"height", 1080}, {"source", source}};
    };
    // The capabilities carry no WSPullPointSupport, as the current event
    // service description has it.
    QJsonObject caps{{"WSSubscriptionPolicySupport", mode.push ? "true" : "false"}};
    return QJsonObject{
        {"profiles", QJsonArray{profile("Profile_1", "VS_front"), profile("Profile_2", "VS_back")}},
        {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}},
        {"event_caps", caps},
        {"timed_events", QJsonObject{{"scale", double(kScale)}, {"max_life", 120}, {"period", kPeriod},
                                     {"channels", 2}, {"forget_round", mode.forgetRound}}}};
}

TEST_P(AlarmSubscription, keeps_reporting_both_channels_for_five_minutes)
{
    const Mode &mode = GetParam();
    OnvifSim sim(camera(mode));
    Alarms a;
    KvNetConnectionParam p{};
    p.ip_or_id = "127.0.0.1";
    p.port = sim.port();
    p.user = "admin";
    p.password = "secret";
    p.user_data = &a;
    p.auto_reconnect = 1;
    p.alarm_callback = onAlarm;
    p.spare_flag = 1;
    p.simple_status_callback = onStatus;
    Connection c(p);
    ASSERT_TRUE(a.wait([&] { return !a.statuses.empty() && a.statuses.back() == 101; })) << sim.errorText();

    // Four camera minutes on, both channels still report, and go on reporting.
    Alarms probe;
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= kRoundsIn5Minutes * 4 / 5; }));
    std::map<int, int> before = a.channels();
    ASSERT_TRUE(a.wait([&] { return a.byChannel[0] > before[0] && a.byChannel[1] > before[1]; }))
        << "channel 0: " << a.channels()[0] << ", channel 1: " << a.channels()[1];
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= kRoundsIn5Minutes; }));

    // Every alarm went to one of the two channels.
    const std::map<int, int> got = a.channels();
    for (const auto &[channel, count] : got)
        EXPECT_TRUE(channel == 0 || channel == 1) << count << " alarms on channel " << channel;

    // Not one subscription reached its end unrenewed, no renewal ended one,
    // and the subscriptions were of the expected kind.
    EXPECT_TRUE(records(sim, "expired").isEmpty());
    const QList<QJsonObject> renewals = records(sim, "renewal");
    EXPECT_GE(renewals.size(), 4);
    for (const QJsonObject &r : renewals)
        EXPECT_GT(r.value(QStringLiteral("life")).toDouble(), 0.0);
    const QList<QJsonObject> subscriptions = records(sim, "subscription");
    ASSERT_FALSE(subscriptions.isEmpty());
    for (const QJsonObject &s : subscriptions)
        EXPECT_EQ(s.value(QStringLiteral("mode")).toString(), QLatin1String(mode.push ? "push" : "pull"));
    // A camera that forgot its subscriptions got a new one.
    EXPECT_EQ(subscriptions.size() > 1, mode.forgetRound > 0) << subscriptions.size() << " subscriptions";
    if (mode.push) {
        const QList<QJsonObject> pushes = records(sim, "notify");
        ASSERT_FALSE(pushes.isEmpty());
        bool chunked = false;
        for (const QJsonObject &n : pushes) {
            chunked = chunked || n.value(QStringLiteral("chunked")).toBool();
            if (n.contains(QStringLiteral("status")))
                EXPECT_EQ(n.value(QStringLiteral("status")).toInt(), 200);
        }
        EXPECT_TRUE(chunked);
    } else {
        EXPECT_FALSE(sim.requests(QStringLiteral("PullMessages")).isEmpty());
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Modes, AlarmSubscription,
                         ::testing::Values(Mode{"push", true, 0}, Mode{"pull", false, 0},
                                           Mode{"push_forgotten", true, kRoundsIn5Minutes / 3},
                                           Mode{"pull_forgotten", false, kRoundsIn5Minutes / 3}),
                         [](const ::testing::TestParamInfo<Mode> &i) { return std::string(i.param.name); });

} // namespace
