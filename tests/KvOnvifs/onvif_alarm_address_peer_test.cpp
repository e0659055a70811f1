// Subscription addresses as long as cameras write them (a key in the path)
// through the adapter's alarm thread, against the simulated camera on a
// clock 15 times faster than the real one.
#include "AlarmLog.h"

#include "KvOnvif.h"
#include "onvif/adapter/onvif_device_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr unsigned kAddressScale = 15;
constexpr int kAddressWaitMs = 60000;

using namespace onvif_adapter_test;

// A camera whose subscription addresses are long (a key in the path). One of
// 300 bytes is used whole: its alarms come, every request to the
// subscription names it. One of 1100 bytes is more than the client holds: it
// is asked for once and not again, as each new request would leave one more
// subscription on the camera that no request could end.
struct LongAddress {
    const char *name;
    bool push;
    int bytes;
    bool held() const { return bytes < 1024; }
};

class LongSubscriptionAddress : public ScaledAlarmSuite<LongAddress, kAddressScale> {};

// Two channels of motion events every 3 camera seconds; push offered or not.
QJsonObject longAddressCamera(const LongAddress &c)
{
    const auto profile = sourcedProfile;
    return QJsonObject{
        {"profiles", QJsonArray{profile("Profile_1", "VS_front"), profile("Profile_2", "VS_back")}},
        {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}},
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", c.push ? "true" : "false"}}},
        {"timed_events", QJsonObject{{"scale", double(kAddressScale)}, {"max_life", 120}, {"default_life", 120},
                                     {"period", 0.2}, {"channels", 2}, {"address_bytes", c.bytes}}}};
}

int subscriptionsAsked(const OnvifSim &sim)
{
    return int(sim.requests(QStringLiteral("Subscribe")).size()
               + sim.requests(QStringLiteral("CreatePullPointSubscription")).size());
}

TEST_P(LongSubscriptionAddress, is_used_whole_or_asked_for_once)
{
    const LongAddress &c = GetParam();
    OnvifSim sim(longAddressCamera(c));
    Events a;
    Connection conn(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText();
    Events probe; // woken by nothing: polls the simulator's log
    ASSERT_TRUE(probe.wait([&] { return !sim.ofKind("subscription").isEmpty(); }, kAddressWaitMs)) << summary(sim);
    const QString sub = sim.ofKind("subscription").first().value(QStringLiteral("sub")).toString();
    EXPECT_EQ(sub.size() + int(std::strlen("http://10.0.0.5:8080/")), c.bytes) << sub.toStdString();
    if (c.held()) {
        ASSERT_TRUE(bothChannels(a, 2, kAddressWaitMs)) << summary(sim);
        if (c.push) // a renewal to the whole address
            ASSERT_TRUE(probe.wait([&] { return !sim.ofKind("renewal").isEmpty(); }, kAddressWaitMs)) << summary(sim);
        for (const QJsonObject &r : sim.ofKind("renewal"))
            EXPECT_EQ(r.value(QStringLiteral("sub")).toString(), sub);
        EXPECT_TRUE(sim.ofKind("unknown_subscription").isEmpty()) << summary(sim);
        EXPECT_EQ(sim.ofKind("subscription").size(), 1) << summary(sim);
    } else {
        // Twice the 30 camera seconds after which a device that took no
        // subscription is asked again.
        EXPECT_FALSE(probe.wait([&] { return subscriptionsAsked(sim) > 1; }, 2 * 30 * 1000 / int(kAddressScale)))
            << summary(sim);
        EXPECT_EQ(subscriptionsAsked(sim), 1) << summary(sim);
        EXPECT_TRUE(sim.requests(QStringLiteral("PullMessages")).isEmpty());
        EXPECT_TRUE(byChannel(a).empty());
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Camera, LongSubscriptionAddress,
                         ::testing::Values(LongAddress{"pull_300", false, 300}, LongAddress{"push_300", true, 300},
                                           LongAddress{"pull_1100", false, 1100},
                                           LongAddress{"push_1100", true, 1100}),
                         [](const ::testing::TestParamInfo<LongAddress> &i) { return std::string(i.param.name); });

} // namespace
