#pragma once
// What the alarm subscription groups share: a camera that keeps
// WS-BaseNotification time on a clock 15 times faster than the real one, with
// timed motion events of two channels, and the same camera behind Digest.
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

namespace alarm_subscription_peer {

using namespace onvif_adapter_test;

// A subscription lives 120 camera seconds (the camera's most and, for a pull
// point that names none, its default) and is renewed after half of it: 4 s
// real at this factor, which a renewal late on a loaded 2-core machine still
// meets. At 30 a pull point's 60 default seconds left 1 s real, and a
// renewal held up that long let it end.
inline constexpr unsigned kScale = 15;
inline constexpr int kLongWaitMs = 60000;
// Camera seconds between two rounds of events (one per channel): 0.2 s real.
inline constexpr double kPeriod = 0.2;
inline constexpr int kRoundsIn5Minutes = int(300 / (kPeriod * kScale));

inline std::map<int, int> snapshot(Events &e)
{
    std::lock_guard<std::recursive_mutex> lock(e.m);
    return byChannel(e);
}

// Waits until both channels have reported more alarms than when it was called.
inline bool bothReportMore(Events &e, int ms)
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

inline QJsonObject camera(const Mode &mode)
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

// ---- a Digest camera ------------------------------------------------------------

// The requests of the simulator's log, from the first one whose credentials
// were accepted on.
inline QList<QJsonObject> afterLogin(const OnvifSim &sim)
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

inline std::string opsOf(const QList<QJsonObject> &requests)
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

inline QJsonObject digestCamera(const DigestCamera &c)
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

} // namespace alarm_subscription_peer
