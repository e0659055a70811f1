// The adapter's event subscriptions over time against a simulated camera that
// keeps WS-BaseNotification time (a subscription ends at its TerminationTime)
// on a clock 15 times faster than the real one: five camera minutes of motion
// alarms of two channels, by push and by pull, each on its own channel, and a
// camera that forgets its subscriptions on the way or refuses to push.
#include "AlarmSubscriptionAids.h"

#include <gtest/gtest.h>

namespace alarm_subscription_peer {
namespace {

class AlarmSubscription : public ScaledAlarmSuite<Mode, kScale> {};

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

} // namespace
} // namespace alarm_subscription_peer
