// The adapter's event subscriptions over time against a simulated camera that
// keeps WS-BaseNotification time (a subscription ends at its TerminationTime)
// on a clock 15 times faster than the real one: five camera minutes of motion
// alarms of two channels, by push and by pull, each on its own channel, and a
// camera that forgets its subscriptions on the way or refuses to push.
#include "AlarmLog.h"

#include "KvOnvif.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_device_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// A subscription lives 120 camera seconds (the camera's most and, for a pull
// point that names none, its default) and is renewed after half of it: 4 s
// real at this factor, which a renewal late on a loaded 2-core machine still
// meets. At 30 a pull point's 60 default seconds left 1 s real, and a
// renewal held up that long let it end.
constexpr unsigned kScale = 15;
constexpr int kLongWaitMs = 60000;
// Camera seconds between two rounds of events (one per channel): 0.2 s real.
constexpr double kPeriod = 0.2;
constexpr int kRoundsIn5Minutes = int(300 / (kPeriod * kScale));

using namespace onvif_adapter_test;

std::map<int, int> snapshot(Events &e)
{
    std::lock_guard<std::recursive_mutex> lock(e.m);
    return byChannel(e);
}

// Waits until both channels have reported more alarms than when it was called.
bool bothReportMore(Events &e, int ms)
{
    std::map<int, int> before = snapshot(e);
    return e.wait(
        [&] {
            std::map<int, int> now = byChannel(e);
            return now[0] > before[0] && now[1] > before[1];
        },
        ms);
}

struct Mode {
    const char *name;
    bool push;          // the camera offers the subscription policy
    int forgetRound;    // the camera forgets its subscriptions then (0: never)
    bool refusePush = false; // ... but refuses Subscribe: then it is pulled
    bool pushed() const { return push && !refusePush; }
};

class AlarmSubscription : public ScaledAlarmSuite<Mode, kScale> {};

QJsonObject camera(const Mode &mode)
{
    const auto profile = sourcedProfile;
    // The capabilities carry no WSPullPointSupport, as the current event
    // service description has it.
    QJsonObject caps{{"WSSubscriptionPolicySupport", mode.push ? "true" : "false"}};
    QJsonObject faults;
    if (mode.refusePush)
        faults.insert(QStringLiteral("Subscribe"), QStringLiteral("500"));
    return QJsonObject{
        {"faults", faults},
        {"profiles", QJsonArray{profile("Profile_1", "VS_front"), profile("Profile_2", "VS_back")}},
        {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}},
        {"event_caps", caps},
        {"timed_events", QJsonObject{{"scale", double(kScale)}, {"max_life", 120}, {"default_life", 120},
                                     {"period", kPeriod}, {"channels", 2}, {"forget_round", mode.forgetRound}}}};
}

TEST_P(AlarmSubscription, keeps_reporting_both_channels_for_five_minutes)
{
    const Mode &mode = GetParam();
    OnvifSim sim(camera(mode));
    Events a;
    Connection c(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText();

    // Four camera minutes on, both channels still report, and go on reporting.
    Events probe; // woken by nothing: polls the simulator's log
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= kRoundsIn5Minutes * 4 / 5; }, kLongWaitMs));
    ASSERT_TRUE(bothReportMore(a, kLongWaitMs))
        << "channel 0: " << snapshot(a)[0] << ", channel 1: " << snapshot(a)[1] << "; " << summary(sim);
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= kRoundsIn5Minutes; }, kLongWaitMs));

    // Every alarm went to one of the two channels.
    const std::map<int, int> got = snapshot(a);
    for (const auto &[channel, count] : got)
        EXPECT_TRUE(channel == 0 || channel == 1) << count << " alarms on channel " << channel << "; " << summary(sim);

    // Not one subscription reached its end unrenewed (a pull point is kept
    // by the pulls: it is renewed only after a failed pull), no renewal ended
    // one, and the subscriptions were of the expected kind.
    EXPECT_TRUE(sim.ofKind("expired").isEmpty()) << summary(sim);
    const QList<QJsonObject> renewals = sim.ofKind("renewal");
    if (mode.pushed()) {
        EXPECT_GE(renewals.size(), 2) << summary(sim);
    } else if (mode.forgetRound == 0) {
        EXPECT_TRUE(renewals.isEmpty()) << summary(sim);
    }
    for (const QJsonObject &r : renewals)
        EXPECT_GT(r.value(QStringLiteral("life")).toDouble(), 0.0);
    const QList<QJsonObject> subscriptions = sim.ofKind("subscription");
    ASSERT_FALSE(subscriptions.isEmpty());
    for (const QJsonObject &s : subscriptions)
        EXPECT_EQ(s.value(QStringLiteral("mode")).toString(), QLatin1String(mode.pushed() ? "push" : "pull"));
    // A camera that forgot its subscriptions got a new one.
    EXPECT_EQ(subscriptions.size() > 1, mode.forgetRound > 0) << summary(sim);
    if (mode.pushed()) {
        const QList<QJsonObject> pushes = sim.ofKind("notify");
        ASSERT_FALSE(pushes.isEmpty());
        bool chunked = false;
        for (const QJsonObject &n : pushes) {
            chunked = chunked || n.value(QStringLiteral("chunked")).toBool();
            if (n.contains(QStringLiteral("status")))
                EXPECT_EQ(n.value(QStringLiteral("status")).toInt(), 200) << summary(sim);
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
                                           Mode{"pull_forgotten", false, kRoundsIn5Minutes / 3},
                                           Mode{"push_refused", true, 0, true}),
                         [](const ::testing::TestParamInfo<Mode> &i) { return std::string(i.param.name); });

// A camera that forgets a push subscription 30 camera seconds after making
// it, long before the life it granted (a clock corrected past the
// termination time, an event service restarted), and says nothing: it only
// stops pushing. The renewal, every 5 camera seconds, finds the loss; a new
// subscription follows at once, and both channels report again.
class ForgottenPush : public ScaledAlarmSuite<int, kScale> {};

TEST_P(ForgottenPush, is_subscribed_again_within_five_seconds)
{
    constexpr double kForgetAfter = 30;
    constexpr double kFoundWithin = 5;
    QJsonObject config = camera(Mode{"push", true, 0});
    QJsonObject timed = config.value("timed_events").toObject();
    timed.insert("forget_after", kForgetAfter);
    config.insert("timed_events", timed);
    OnvifSim sim(config);
    Events a;
    Connection c(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText();
    ASSERT_TRUE(bothChannels(a, 1, kLongWaitMs)) << summary(sim);
    // Forgotten twice: after each, a new subscription, then alarms again.
    Events probe; // woken by nothing: polls the simulator's log
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(probe.wait([&] { return sim.ofKind("forgotten").size() >= round; }, kLongWaitMs)) << summary(sim);
        ASSERT_TRUE(probe.wait([&] { return sim.ofKind("subscription").size() >= round + 1; }, kLongWaitMs))
            << summary(sim);
        const double forgotten = sim.ofKind("forgotten")[round - 1].value("t").toDouble();
        const double made = sim.ofKind("subscription")[round].value("t").toDouble();
        EXPECT_GT(made, forgotten);
        // In camera seconds, with room for a loaded machine; a renewal at half
        // the 120 s life granted would come 30 s after the loss.
        EXPECT_LE(made - forgotten, 3 * kFoundWithin) << summary(sim);
        ASSERT_TRUE(bothReportMore(a, kLongWaitMs)) << summary(sim);
    }
    for (const QJsonObject &s : sim.ofKind("subscription"))
        EXPECT_EQ(s.value("mode").toString(), QStringLiteral("push"));
    EXPECT_TRUE(sim.ofKind("expired").isEmpty()) << summary(sim);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Camera, ForgottenPush, ::testing::Values(0));

// ---- a Digest camera ------------------------------------------------------------

// The requests of the simulator's log, from the first one whose credentials
// were accepted on.
QList<QJsonObject> afterLogin(const OnvifSim &sim)
{
    QList<QJsonObject> out;
    bool accepted = false;
    for (const QJsonObject &o : sim.requests()) {
        if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
            continue;
        if (accepted)
            out << o;
        accepted = accepted || o.value(QStringLiteral("auth_ok")).toBool();
    }
    return out;
}

std::string opsOf(const QList<QJsonObject> &requests)
{
    std::string out;
    for (const QJsonObject &o : requests)
        out += o.value(QStringLiteral("op")).toString().toStdString() +
               (o.value(QStringLiteral("auth_ok")).toBool() ? "" : "(refused)") + " ";
    return out;
}

struct DigestCamera {
    const char *name;
    const char *auth;
    bool push;
    int staleAfter; // the camera's nonce serves this many answers (0: all)
    // One video source, and GetServices answered without credentials, as
    // many cameras do: its supervision alone never meets a refusal.
    bool oneChannelServicesOpen = false;
    // The camera answers each request this late (a slow camera, or a loaded
    // client that reads its answers late): the connection thread's and the
    // alarm thread's requests meet on one nonce.
    int answerDelayMs = 0;
};

class DigestAlarms : public ScaledAlarmSuite<DigestCamera, kScale> {};

QJsonObject digestCamera(const DigestCamera &c)
{
    QJsonObject config = camera(Mode{"", c.push, 0});
    config.insert("auth", c.auth);
    config.insert("digest_stale_after", c.staleAfter);
    if (c.answerDelayMs > 0)
        config.insert("answer_delay_ms", c.answerDelayMs);
    if (c.oneChannelServicesOpen) {
        config.insert("profiles", QJsonArray{sourcedProfile("Profile_1", "VS_front")});
        config.insert("device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}});
        QJsonObject timed = config.value("timed_events").toObject();
        timed.insert("channels", 1);
        config.insert("timed_events", timed);
        config.insert("open_ops", QJsonArray{QStringLiteral("GetServices")});
    }
    return config;
}

// A Digest camera connected to, and the call its alarm thread repeats.
struct DigestConnection {
    explicit DigestConnection(const DigestCamera &c)
        : sim(digestCamera(c)), conn(connection(sim.port(), a)),
          op(c.push ? QStringLiteral("Renew") : QStringLiteral("PullMessages"))
    {
    }
    // Waits (after the login) until the camera was asked op n times in all.
    ::testing::AssertionResult repeated(int n)
    {
        if (!loggedIn(a))
            return ::testing::AssertionFailure() << "not logged in: " << sim.errorText();
        Events probe; // woken by nothing: polls the simulator's log
        if (!probe.wait([&] { return sim.requests(op).size() >= n; }, kLongWaitMs))
            return ::testing::AssertionFailure() << summary(sim);
        return ::testing::AssertionSuccess();
    }
    OnvifSim sim;
    Events a;
    Connection conn;
    const QString op;
};

// The renewals (or pulls) every few seconds answer the camera's Digest
// challenge with the request: none is refused, but for a nonce the camera
// calls stale, whose new challenge is answered at once.
TEST_P(DigestAlarms, renew_without_a_refused_request)
{
    const DigestCamera &c = GetParam();
    DigestConnection cam(c);
    const OnvifSim &sim = cam.sim;
    const QString &op = cam.op;
    ASSERT_TRUE(cam.repeated(8));
    ASSERT_TRUE(bothChannels(cam.a, 1, kLongWaitMs)) << summary(sim);
    const QList<QJsonObject> requests = afterLogin(sim);
    int stale = 0;
    for (int i = 0; i < requests.size(); ++i) {
        const QJsonObject &r = requests[i];
        const std::string what = r.value(QStringLiteral("op")).toString().toStdString();
        if (r.value(QStringLiteral("op")).toString() == op)
            EXPECT_TRUE(r.value(QStringLiteral("digest_header")).toBool()) << what << " went out without an answer";
        if (r.value(QStringLiteral("auth_ok")).toBool())
            continue;
        EXPECT_TRUE(r.value(QStringLiteral("stale_nonce")).toBool()) << what << " refused: " << opsOf(requests);
        stale += 1;
        // The new challenge is answered by the next request of the same call:
        // the next one of its operation, since the connection thread's calls
        // and the alarm thread's may meet the stale nonce together. Taken, or
        // stale in its turn where the other thread's calls used the new nonce
        // up first (the camera keeps a nonce for a few requests): that one is
        // answered again, until one is taken.
        int next = i + 1;
        while (next < requests.size() && requests[next].value(QStringLiteral("op")) != r.value(QStringLiteral("op")))
            ++next;
        ASSERT_LT(next, requests.size()) << what << " not asked again: " << opsOf(requests);
        EXPECT_TRUE(requests[next].value(QStringLiteral("auth_ok")).toBool() ||
                    requests[next].value(QStringLiteral("stale_nonce")).toBool())
            << opsOf(requests);
    }
    EXPECT_EQ(stale > 0, c.staleAfter > 0) << opsOf(requests);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, DigestAlarms,
                         ::testing::Values(DigestCamera{"push", "digest", true, 0},
                                           DigestCamera{"pull", "digest", false, 0},
                                           DigestCamera{"push_without_qop", "digest-noqop", true, 0},
                                           DigestCamera{"push_with_stale_nonces", "digest", true, 5},
                                           DigestCamera{"pull_with_stale_nonces", "digest", false, 5},
                                           DigestCamera{"push_with_stale_nonces_answered_late", "digest", true, 5,
                                                        false, 700},
                                           DigestCamera{"pull_with_stale_nonces_answered_late", "digest", false, 5,
                                                        false, 700}),
                         [](const ::testing::TestParamInfo<DigestCamera> &i) { return std::string(i.param.name); });

// The camera's password is changed while it pushes (or is pulled): at most
// two requests are refused (the alarm thread's next one, and the
// supervision it calls at once) before the device is reported offline; the
// alarm thread makes no new subscription with the refused credentials. With
// the password back, the device logs in and renews again. A one-channel
// camera that answers GetServices to anyone goes offline all the same: left
// online, its alarm thread would stay stopped for good.
class DigestPasswordChange : public ScaledAlarmSuite<DigestCamera, kScale> {};

TEST_P(DigestPasswordChange, costs_at_most_two_refused_requests)
{
    DigestConnection cam(GetParam());
    OnvifSim &sim = cam.sim;
    Events &a = cam.a;
    const QString &op = cam.op;
    ASSERT_TRUE(cam.repeated(2));
    const std::size_t before = a.statusCopy().size();
    ASSERT_NE(sim.get("/password?value=changed").find("password set"), std::string::npos);
    ASSERT_TRUE(a.wait([&] {
        return a.statuses.size() > before &&
               std::find(a.statuses.begin() + long(before), a.statuses.end(), kv_onvifs::kStatusFailed) != a.statuses.end();
    }, kLongWaitMs))
        << testing::PrintToString(a.statusCopy()) << summary(sim);
    // The next login attempt comes a supervision interval later: what the
    // log holds now is what went out before the device was reported offline.
    QList<QJsonObject> since;
    bool changed = false;
    for (const QJsonObject &o : sim.requests()) {
        changed = changed || o.value(QStringLiteral("kind")).toString() == QLatin1String("password_set");
        if (changed && o.value(QStringLiteral("kind")).toString() == QLatin1String("request"))
            since << o;
    }
    int refused = 0;
    for (const QJsonObject &o : since) {
        refused += !o.value(QStringLiteral("auth_ok")).toBool();
        const QString what = o.value(QStringLiteral("op")).toString();
        EXPECT_TRUE(what != QLatin1String("Subscribe") && what != QLatin1String("CreatePullPointSubscription") &&
                    what != QLatin1String("Unsubscribe"))
            << opsOf(since);
    }
    EXPECT_GE(refused, 1) << opsOf(since);
    EXPECT_LE(refused, 2) << opsOf(since);

    // The password back: the next login goes through, and the alarms are
    // subscribed and renewed again.
    ASSERT_NE(sim.get("/password?value=secret").find("password set"), std::string::npos);
    const std::size_t renewals = sim.requests(op).size();
    const std::size_t offline = a.statusCopy().size();
    ASSERT_TRUE(a.wait([&] {
        return a.statuses.size() > offline && a.statuses.back() == kv_onvifs::kStatusLoggedIn;
    }, kLongWaitMs + kv_onvifs::kSuperviseSeconds * 1000))
        << testing::PrintToString(a.statusCopy());
    ASSERT_TRUE(cam.repeated(int(renewals) + 2));
    EXPECT_TRUE(sim.requests(op).last().value(QStringLiteral("auth_ok")).toBool()) << summary(sim);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// One request refused although the password holds (a camera's stray 401):
// the supervision it calls at once is answered with the credentials, the
// device stays online and its alarm thread pulls again.
class StrayRefusal : public ScaledAlarmSuite<DigestCamera, kScale> {};

TEST_P(StrayRefusal, the_alarm_thread_goes_on)
{
    DigestConnection cam(GetParam());
    ASSERT_TRUE(cam.repeated(2));
    const std::size_t online = cam.a.statusCopy().size();
    ASSERT_NE(cam.sim.get("/refuse?op=" + cam.op.toStdString()).find("refusal set"), std::string::npos);
    // Waits for the refusal, then for two more of the alarm thread's calls.
    Events probe; // woken by nothing: polls the simulator's log
    ASSERT_TRUE(probe.wait(
        [&] {
            const QList<QJsonObject> calls = cam.sim.requests(cam.op);
            return std::any_of(calls.begin(), calls.end(),
                               [](const QJsonObject &o) { return o.value(QStringLiteral("stray_refusal")).toBool(); });
        },
        kLongWaitMs))
        << summary(cam.sim);
    ASSERT_TRUE(cam.repeated(cam.sim.requests(cam.op).size() + 2)) << opsOf(afterLogin(cam.sim));
    EXPECT_TRUE(cam.sim.requests(cam.op).last().value(QStringLiteral("auth_ok")).toBool()) << summary(cam.sim);
    EXPECT_EQ(cam.a.statusCopy().size(), online) << testing::PrintToString(cam.a.statusCopy());
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// The camera's event service starts refusing the session's credentials
// while its device service goes on taking them (its account loses the right
// to events): the device stays online, the alarm thread asks the event
// service once more (a first refusal may be a stray one), then nothing until
// the next login, through any number of supervision passes, and the log
// and the caller say why once. Left to ask again after each pass found the credentials
// good, it drew a refusal every few seconds at this speed (about every 35 s
// unscaled), on cameras that lock an account after a few.
class EventServiceStartsRefusing : public ScaledAlarmSuite<DigestCamera, kScale> {};

int refusedEventRequests(const OnvifSim &sim)
{
    int n = 0;
    for (const QJsonObject &o : sim.requests())
        n += o.value(QStringLiteral("path_refused")).toBool() ? 1 : 0;
    return n;
}

TEST_P(EventServiceStartsRefusing, the_alarm_thread_stops_asking_it_until_the_next_login)
{
    testing::internal::CaptureStdout();
    {
        DigestConnection cam(GetParam());
        ASSERT_TRUE(cam.repeated(2));
        const std::size_t online = cam.a.statusCopy().size();
        ASSERT_NE(cam.sim.get("/refuse_paths?paths=onvif/events,onvif/pullpoint,onvif/subscription")
                      .find("refused paths set"),
                  std::string::npos);
        Events probe; // woken by nothing: polls the simulator's log
        ASSERT_TRUE(probe.wait([&] { return refusedEventRequests(cam.sim) > 0; }, kLongWaitMs)) << summary(cam.sim);
        // A supervision pass after the refusal, then two more: none of the
        // alarm thread's calls reaches the event service between the last two.
        auto passes = [&] { return cam.sim.requests(QStringLiteral("GetServices")).size(); };
        const std::size_t first = passes();
        ASSERT_TRUE(probe.wait([&] { return passes() >= first + 2; }, kLongWaitMs)) << summary(cam.sim);
        const int settled = refusedEventRequests(cam.sim);
        const std::size_t later = passes();
        ASSERT_TRUE(probe.wait([&] { return passes() >= later + 2; }, kLongWaitMs)) << summary(cam.sim);
        EXPECT_EQ(refusedEventRequests(cam.sim), settled) << opsOf(afterLogin(cam.sim));
        // One call after the first refusal, each climbing the ladder at most.
        EXPECT_LE(settled, 6) << opsOf(afterLogin(cam.sim));
        // No reconnection; the caller told once that no alarms come.
        std::vector<uint32_t> since = cam.a.statusCopy();
        since.erase(since.begin(), since.begin() + long(std::min(online, since.size())));
        EXPECT_EQ(since, (std::vector<uint32_t>{kv_onvifs::kStatusEventsRefused}));
        LoginRsp rsp{};
        EXPECT_TRUE(KvOnvifGetDevInfo(cam.conn.handle, &rsp, sizeof rsp)) << "the session answers";
    }
    const std::string out = testing::internal::GetCapturedStdout();
    size_t said = 0;
    for (size_t at = out.find("refuses the credentials"); at != std::string::npos;
         at = out.find("refuses the credentials", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << out;
}

INSTANTIATE_TEST_SUITE_P(Cameras, EventServiceStartsRefusing,
                         ::testing::Values(DigestCamera{"pull_one_channel_services_open", "digest", false, 0, true},
                                           DigestCamera{"push_one_channel_services_open", "digest", true, 0, true},
                                           DigestCamera{"pull_two_channels", "digest", false, 0}),
                         [](const ::testing::TestParamInfo<DigestCamera> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Cameras, StrayRefusal,
                         ::testing::Values(DigestCamera{"pull", "digest", false, 0},
                                           DigestCamera{"pull_one_channel_services_open", "digest", false, 0, true}),
                         [](const ::testing::TestParamInfo<DigestCamera> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Cameras, DigestPasswordChange,
                         ::testing::Values(DigestCamera{"push", "digest", true, 0}, DigestCamera{"pull", "digest", false, 0},
                                           DigestCamera{"pull_one_channel_services_open", "digest", false, 0, true}),
                         [](const ::testing::TestParamInfo<DigestCamera> &i) { return std::string(i.param.name); });

} // namespace
