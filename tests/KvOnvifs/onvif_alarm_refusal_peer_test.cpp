// The adapter's event subscriptions of a camera behind Digest that refuses on
// the way, on the simulated camera's fast clock: a stray refusal, and an
// event service that starts refusing the credentials its device service takes.
#include "AlarmSubscriptionAids.h"

#include <gtest/gtest.h>

namespace alarm_subscription_peer {
namespace {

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
    EXPECT_EQ(timesSaid(out, "refuses the credentials"), 1u) << out;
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

} // namespace
} // namespace alarm_subscription_peer
