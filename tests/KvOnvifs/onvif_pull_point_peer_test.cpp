// The adapter's pull point against a simulated camera that keeps
// WS-BaseNotification time on a clock 15 times faster than the real one: a
// camera that leaves the pull point's termination time where it was at each
// PullMessages (only a Renew moves it) and drops the pull point then, and one
// that extends it at each pull. Then cameras on the real clock that grant a
// pull point no more than 10 s or 5 s, less than one round of the 5 s wait
// and the 5 s pull.
#include "AlarmLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Named: the test sources are built together.
namespace pull_point_test {

using namespace onvif_adapter_test;

constexpr unsigned kScale = 15;
constexpr int kLongWaitMs = 60000;
// The life the camera grants a pull point: 8 s real at this factor, renewed
// 4 s before its end, which a renewal late on a loaded machine still meets.
constexpr int kLifeSeconds = 120;
// Real seconds between two rounds of events (one per channel).
constexpr double kPeriod = 0.2;
// Rounds raised over three lives of the pull point.
constexpr int kRoundsInThreeLives = int(3 * kLifeSeconds / (kPeriod * kScale));

struct PullCamera {
    const char *name;
    bool extends; // a PullMessages gives the pull point its life again
};

class PullPoint : public ScaledAlarmSuite<PullCamera, kScale> {};

QJsonObject camera(const PullCamera &c)
{
    return QJsonObject{
        {"profiles", QJsonArray{sourcedProfile("Profile_1", "VS_front"), sourcedProfile("Profile_2", "VS_back")}},
        {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}},
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", "false"}}},
        {"timed_events", QJsonObject{{"scale", double(kScale)},
                                     {"max_life", kLifeSeconds},
                                     {"default_life", kLifeSeconds},
                                     {"period", kPeriod},
                                     {"channels", 2},
                                     {"pull_extends", c.extends}}}};
}

// Walks the simulator's log: the rounds raised after the first pull point
// was made, up to `last`, each of which must have found it.
int roundsOnThePullPoint(const OnvifSim &sim, int last)
{
    int rounds = 0;
    bool made = false;
    for (const QJsonObject &o : sim.requests()) {
        const QString kind = o.value(QStringLiteral("kind")).toString();
        made = made || kind == QLatin1String("subscription");
        if (!made || kind != QLatin1String("raised"))
            continue;
        const int round = o.value(QStringLiteral("round")).toInt();
        if (round > last)
            break;
        ++rounds;
        EXPECT_EQ(o.value(QStringLiteral("subscriptions")).toInt(), 1)
            << "round " << round << " raised with no pull point; " << summary(sim);
    }
    return rounds;
}

// Every alarm of the rounds raised after the first subscription, up to
// `last`, came on its own channel, and that one subscription served the
// whole time: none expired or was asked for after its end.
void expectEveryAlarmOnOneSubscription(const OnvifSim &sim, Events &a, int last)
{
    const int rounds = roundsOnThePullPoint(sim, last);
    ASSERT_GT(rounds, last / 2);
    EXPECT_TRUE(bothChannels(a, rounds, kLongWaitMs))
        << rounds << " rounds; channel 0: " << byChannel(a)[0] << ", channel 1: " << byChannel(a)[1] << "; "
        << summary(sim);
    EXPECT_EQ(sim.ofKind("subscription").size(), 1) << summary(sim);
    EXPECT_TRUE(sim.ofKind("expired").isEmpty()) << summary(sim);
    EXPECT_TRUE(sim.ofKind("unknown_subscription").isEmpty()) << summary(sim);
}

// Over three lives of the pull point the camera never drops it: one pull point
// serves the whole time, every round of events raised after it was made finds
// it, and each of those alarms reaches the client on its channel.
TEST_P(PullPoint, outlives_the_termination_time_and_loses_no_alarm)
{
    OnvifSim sim(camera(GetParam()));
    Events a;
    Connection c(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText();
    Events probe; // woken by nothing: polls the simulator's log
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= kRoundsInThreeLives; }, kLongWaitMs)) << summary(sim);

    expectEveryAlarmOnOneSubscription(sim, a, kRoundsInThreeLives);
    const QList<QJsonObject> renewals = sim.ofKind("renewal");
    if (GetParam().extends) {
        // The pulls' replies name a termination time that moves on: no renewal is needed.
        EXPECT_TRUE(renewals.isEmpty()) << summary(sim);
    } else {
        // Renewed before each end: at least once per life.
        EXPECT_GE(renewals.size(), 2) << summary(sim);
        for (const QJsonObject &r : renewals)
            EXPECT_EQ(r.value(QStringLiteral("life")).toDouble(), double(kLifeSeconds));
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Camera, PullPoint,
                         ::testing::Values(PullCamera{"keeps_its_termination_time", false},
                                           PullCamera{"extends_it_at_each_pull", true}),
                         [](const ::testing::TestParamInfo<PullCamera> &i) { return std::string(i.param.name); });

// ---- short leases, on the real clock ----------------------------------------

struct ShortLease {
    const char *name;
    int lifeSeconds; // the most the camera grants, also when asked for none
    bool extends;    // a PullMessages gives the pull point its life again
    bool push = false; // the camera offers the subscription policy: it pushes
};

// The adapter's own schedule: its alarm thread runs at the real speed.
class ShortLeasePullPoint : public ScaledAlarmSuite<ShortLease, 1> {};

// Real seconds between two rounds of events (one per channel): fewer than
// one pull takes (5 messages) in the shortest round of a 10 s lease.
constexpr double kShortLeasePeriod = 1.5;

// Over three lives of a pull point that the camera grants for 10 s or 5 s
// at most (it caps its leases), the pull point is pulled and renewed within
// its life: one pull point serves the whole time, every round of events
// raised after it was made finds it, and each of those alarms reaches the
// client. A renewal due at each round took the place of the pull before,
// and no alarm came at all. A push subscription of 5 s is renewed within
// its life as well.
TEST_P(ShortLeasePullPoint, is_pulled_and_renewed_within_its_life)
{
    const ShortLease &c = GetParam();
    OnvifSim sim(QJsonObject{
        {"profiles", QJsonArray{sourcedProfile("Profile_1", "VS_front"), sourcedProfile("Profile_2", "VS_back")}},
        {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}},
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", c.push ? "true" : "false"}}},
        {"timed_events", QJsonObject{{"scale", 1.0},
                                     {"max_life", c.lifeSeconds},
                                     {"default_life", c.lifeSeconds},
                                     {"period", kShortLeasePeriod},
                                     {"channels", 2},
                                     {"pull_extends", c.extends}}}});
    Events a;
    Connection conn(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText();
    const int last = int(3 * c.lifeSeconds / kShortLeasePeriod);
    Events probe; // woken by nothing: polls the simulator's log
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= last; }, kLongWaitMs)) << summary(sim);

    expectEveryAlarmOnOneSubscription(sim, a, last);
    // Renewed at least once per life, asking for the life the camera grants.
    const QList<QJsonObject> renewals = sim.ofKind("renewal");
    if (!c.extends || c.push)
        EXPECT_GE(renewals.size(), 3) << summary(sim);
    EXPECT_EQ(sim.ofKind("subscription").first().value(QStringLiteral("mode")).toString(),
              c.push ? QStringLiteral("push") : QStringLiteral("pull"));
    for (const QJsonObject &r : renewals)
        EXPECT_EQ(r.value(QStringLiteral("life")).toDouble(), double(c.lifeSeconds));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Camera, ShortLeasePullPoint,
                         ::testing::Values(ShortLease{"grants_10_s_and_keeps_its_termination_time", 10, false},
                                           ShortLease{"grants_5_s_and_extends_it_at_each_pull", 5, true},
                                           ShortLease{"grants_a_push_subscription_5_s", 5, false, true}),
                         [](const ::testing::TestParamInfo<ShortLease> &i) { return std::string(i.param.name); });

} // namespace pull_point_test
