// The adapter's event subscriptions of a camera behind Digest, on the
// simulated camera's fast clock: renewals and pulls that answer its challenge
// with the request, stale nonces (also several in a row), and a password
// changed on the way.
#include "AlarmSubscriptionAids.h"

#include <gtest/gtest.h>

namespace alarm_subscription_peer {
namespace {

class DigestAlarms : public ScaledAlarmSuite<DigestCamera, kScale> {};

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

INSTANTIATE_TEST_SUITE_P(Cameras, DigestPasswordChange,
                         ::testing::Values(DigestCamera{"push", "digest", true, 0}, DigestCamera{"pull", "digest", false, 0},
                                           DigestCamera{"pull_one_channel_services_open", "digest", false, 0, true}),
                         [](const ::testing::TestParamInfo<DigestCamera> &i) { return std::string(i.param.name); });

// A camera whose nonces last only a moment calls the answer to the alarm
// thread's subscription stale several times in a row, each time with a new
// nonce (RFC 7616 3.3): no refusal of the password. Each new nonce is
// answered at once within the same call, the subscription is made, and the
// alarms come; no supervision pass is called in between. Three stale
// answers were taken for a refusal: the alarm thread asked nothing for a
// while, and the alarms of that time were lost.
struct StaleRun {
    const char *name;
    bool push;
    int stale; // the camera calls this many answers of the subscription stale in a row
};

class StaleNoncesInARow : public ScaledAlarmSuite<StaleRun, kScale> {};

TEST_P(StaleNoncesInARow, are_answered_with_the_new_nonce_within_the_call)
{
    const StaleRun &c = GetParam();
    const QString op = c.push ? QStringLiteral("Subscribe") : QStringLiteral("CreatePullPointSubscription");
    QJsonObject config = digestCamera(DigestCamera{"", "digest", c.push, 0});
    config.insert("stale_in_a_row", QJsonObject{{op, c.stale}});
    OnvifSim sim(config);
    Events a;
    Connection conn(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText();
    const std::size_t online = a.statusCopy().size();
    ASSERT_TRUE(bothChannels(a, 2, kLongWaitMs)) << summary(sim);

    // The subscription's requests from the first one on: the stale ones in a
    // row, then the one taken, and nothing of a supervision pass between.
    QList<QJsonObject> from;
    for (const QJsonObject &o : sim.requests())
        if (o.value(QStringLiteral("kind")).toString() == QLatin1String("request") &&
            (!from.isEmpty() || o.value(QStringLiteral("op")).toString() == op))
            from << o;
    QList<QJsonObject> subscriptions;
    int between = 0;
    for (const QJsonObject &o : from) {
        if (o.value(QStringLiteral("op")).toString() == op) {
            subscriptions << o;
            if (o.value(QStringLiteral("auth_ok")).toBool())
                break;
        } else if (o.value(QStringLiteral("op")).toString() == QLatin1String("GetServices")
                   && o.value(QStringLiteral("auth_ok")).toBool()) {
            // A pass ends in a GetServices taken. One refused meanwhile is
            // another thread's, whose nonce the camera's new one made stale
            // (seen on a slow machine: the start-up's GetServices beside
            // the subscription).
            ++between;
        }
    }
    ASSERT_EQ(subscriptions.size(), c.stale + 1) << opsOf(from);
    for (int i = 0; i < c.stale; ++i)
        EXPECT_TRUE(subscriptions[i].value(QStringLiteral("stale_in_a_row")).toBool()) << opsOf(from);
    EXPECT_TRUE(subscriptions.last().value(QStringLiteral("auth_ok")).toBool()) << opsOf(from);
    EXPECT_EQ(between, 0) << "a supervision pass was called: " << opsOf(from);
    EXPECT_EQ(sim.ofKind("subscription").size(), 1) << summary(sim);
    EXPECT_EQ(a.statusCopy().size(), online) << testing::PrintToString(a.statusCopy());
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, StaleNoncesInARow,
                         ::testing::Values(StaleRun{"push_three", true, 3}, StaleRun{"pull_three", false, 3},
                                           StaleRun{"pull_seven", false, 7}),
                         [](const ::testing::TestParamInfo<StaleRun> &i) { return std::string(i.param.name); });

} // namespace
} // namespace alarm_subscription_peer
