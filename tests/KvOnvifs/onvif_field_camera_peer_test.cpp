// The adapter against cameras that differ the ways cameras of many makers
// differ: WS-Security only (refused by 401 or by a SOAP fault), a new
// challenge on every request, Notify written with default
// namespaces or numbered prefixes, pushes from a second address, a clock
// told only as local time with its zone and no Date header, Digest nonce
// counts checked on each connection's own thread,
// subscriptions named by reference parameters, and twelve numbered profiles
// over two video sources. Each camera is logged in to at the first try, its
// alarms of both channels arrive on their own channel, and no password goes
// out in clear; the simulator's log shows what was sent.
#include "AlarmLog.h"

#include "KvOnvif.h"
#include "KvTestSupport.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_device_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace field_camera_test {

constexpr unsigned kScale = 30;
constexpr int kLongWaitMs = 60000;
constexpr double kPeriod = 0.2; // real seconds between two rounds of events
constexpr int kRoundsIn3Minutes = int(180 / (kPeriod * kScale));

using namespace onvif_adapter_test;

struct Variant {
    const char *name;
    const char *auth = "none";
    bool push = true;
    const char *notifyStyle = "prefix";
    const char *pushFrom = nullptr;
    bool referenceParameters = false;
    bool namedTokens = false; // profile tokens that name no channel
    bool zeroChannels = false; // capabilities give no channel count, GetVideoSources an empty list
    bool twelveProfiles = false; // Profile_1 ... Profile_12, six on each source
    // The clock reply tells only LocalDateTime in this zone, and no answer
    // carries a Date header (null: UTCDateTime and Date headers).
    const char *localClockZone = nullptr;
    // Digest, each connection served on its own thread that checks the
    // nonce count a few milliseconds late and refuses one that does not rise.
    bool countsCheckedOnThreads = false;
};

class FieldCamera : public ScaledAlarmSuite<Variant, kScale> {};

QJsonObject camera(const Variant &v)
{
    const auto profile = sourcedProfile;
    // A pull point asked without a life lives the camera's default: 120 camera
    // seconds like a push subscription, so a renewal at half of it keeps 2 real
    // seconds to spare at this clock on a loaded machine (60 left 1).
    QJsonObject timed{{"scale", double(kScale)}, {"max_life", 120}, {"default_life", 120}, {"period", kPeriod}, {"channels", 2},
                      {"notify_style", v.notifyStyle}, {"reference_parameters", v.referenceParameters}};
    if (v.pushFrom)
        timed.insert(QStringLiteral("push_from"), QLatin1String(v.pushFrom));
    QJsonArray profiles = v.namedTokens ? QJsonArray{profile("ch1_main", "VS_front"), profile("ch2_main", "VS_back")}
                                        : QJsonArray{profile("Profile_1", "VS_front"), profile("Profile_2", "VS_back")};
    if (v.twelveProfiles) {
        // The numbers count streams: the second source's come from Profile_7 on.
        profiles = QJsonArray{};
        for (int i = 1; i <= 12; ++i)
            profiles.append(profile(("Profile_" + std::to_string(i)).c_str(), i <= 6 ? "VS_front" : "VS_back"));
    }
    QJsonObject config{{"auth", v.auth},
                       {"profiles", profiles},
                       {"video_sources", QJsonArray{"VS_front", "VS_back"}},
                       {"device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}}},
                       {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", v.push ? "true" : "false"}}},
                       {"timed_events", timed}};
    if (v.countsCheckedOnThreads) {
        config.insert(QStringLiteral("digest_nc_rising"), true);
        config.insert(QStringLiteral("digest_check_jitter_ms"), 4);
    }
    if (v.localClockZone) {
        config.insert(QStringLiteral("clock_fields"), QStringLiteral("local"));
        config.insert(QStringLiteral("time_zone"), QLatin1String(v.localClockZone));
        config.insert(QStringLiteral("date"), QString());
    }
    if (v.zeroChannels) {
        config.insert(QStringLiteral("video_sources"), QJsonArray{});
        config.insert(QStringLiteral("device_io"), QJsonObject{{"VideoSources", 0}, {"RelayOutputs", 0}});
        config.insert(QStringLiteral("io"), QJsonObject{{"InputConnectors", 0}, {"RelayOutputs", 0}});
    }
    return config;
}

TEST_P(FieldCamera, logs_in_at_once_and_hears_both_channels_without_a_password_in_clear)
{
    const Variant &v = GetParam();
    OnvifSim sim(camera(v));
    Events a;
    Connection c(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText() << testing::PrintToString(a.statusCopy()) << summary(sim);
    // The first login attempt succeeded: connecting, then logged in.
    const std::vector<uint32_t> statuses = a.statusCopy();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], 0u);
    EXPECT_EQ(statuses[1], 101u) << testing::PrintToString(statuses);

    // Motion alarms of both channels, each on its own channel, still coming
    // three camera minutes on (the subscription kept past its life).
    ASSERT_TRUE(bothChannels(a, 3, kLongWaitMs)) << summary(sim);
    Events probe; // woken by nothing: polls the simulator's log
    ASSERT_TRUE(probe.wait([&] { return lastRound(sim) >= kRoundsIn3Minutes; }, kLongWaitMs));
    std::map<int, int> before;
    {
        std::lock_guard<std::recursive_mutex> lock(a.m);
        before = byChannel(a);
    }
    ASSERT_TRUE(bothChannels(a, std::max(before[0], before[1]) + 1, kLongWaitMs)) << summary(sim);
    EXPECT_TRUE(sim.ofKind("expired").isEmpty()) << summary(sim);
    // A push subscription is renewed; a pull point is kept by the pulls.
    EXPECT_EQ(sim.ofKind("renewal").isEmpty(), !v.push) << summary(sim);
    {
        std::lock_guard<std::recursive_mutex> lock(a.m);
        for (const auto &[channel, count] : byChannel(a))
            EXPECT_TRUE(channel == 0 || channel == 1) << count << " alarms on channel " << channel;
    }

    // What went out: never Basic on plain HTTP.
    for (const QJsonObject &o : sim.requests()) {
        if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
            continue;
        EXPECT_NE(o.value(QStringLiteral("authorization_scheme")).toString(), QStringLiteral("Basic"));
        // The WS-Addressing header of the operation's own action on every request.
        EXPECT_TRUE(o.value(QStringLiteral("wsa")).toObject().value(QStringLiteral("wsdl_action")).toBool())
            << o.value(QStringLiteral("op")).toString().toStdString();
    }
    // Every request to the subscription found it.
    EXPECT_TRUE(sim.ofKind("unknown_subscription").isEmpty()) << summary(sim);
    for (const QJsonObject &r : sim.ofKind("reference"))
        EXPECT_TRUE(r.value(QStringLiteral("marked")).toBool()) << summary(sim);
    const QList<QJsonObject> subscriptions = sim.ofKind("subscription");
    ASSERT_FALSE(subscriptions.isEmpty());
    EXPECT_EQ(subscriptions.first().value(QStringLiteral("mode")).toString(), QLatin1String(v.push ? "push" : "pull"));
    if (v.push)
        for (const QJsonObject &n : sim.ofKind("notify")) {
            if (n.contains(QStringLiteral("status")))
                EXPECT_EQ(n.value(QStringLiteral("status")).toInt(), 200);
            if (v.pushFrom)
                EXPECT_EQ(n.value(QStringLiteral("from")).toString(), QLatin1String(v.pushFrom));
        }
    // The connection and alarm threads never had two answers of one nonce at
    // the camera together: none was refused.
    if (v.countsCheckedOnThreads) {
        int answers = 0;
        for (const QJsonObject &o : sim.requests()) {
            if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request") ||
                !o.contains(QStringLiteral("nc")))
                continue;
            ++answers;
            const std::string op = o.value(QStringLiteral("op")).toString().toStdString();
            EXPECT_FALSE(o.value(QStringLiteral("nonce_overlap")).toBool()) << op;
            EXPECT_TRUE(o.value(QStringLiteral("auth_ok")).toBool() || o.value(QStringLiteral("stale_nonce")).toBool())
                << "refused: " << op;
        }
        EXPECT_GT(answers, 0);
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// A camera that makes the push subscription but whose reply breaks off:
// what it made is ended before the pull point that takes its place, and the
// alarms come by pulling.
TEST_F(FieldCamera, a_broken_subscribe_reply_is_unsubscribed_before_the_pull_point)
{
    Variant v;
    QJsonObject config = camera(v);
    config.insert(QStringLiteral("faults"), QJsonObject{{"Subscribe", "cut_after_reference"}});
    OnvifSim sim(config);
    Events a;
    Connection c(connection(sim.port(), a));
    ASSERT_TRUE(loggedIn(a)) << sim.errorText() << summary(sim);
    ASSERT_TRUE(bothChannels(a, 1, kLongWaitMs)) << summary(sim);
    // The simulator's log may not hold the pull point and the ending yet.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return sim.ofKind("subscription").size() >= 2 && !sim.ofKind("unsubscribed").isEmpty(); }, kLongWaitMs));
    const QList<QJsonObject> subscriptions = sim.ofKind("subscription");
    ASSERT_GE(subscriptions.size(), 2) << summary(sim);
    EXPECT_EQ(subscriptions[0].value(QStringLiteral("mode")).toString(), QStringLiteral("push"));
    EXPECT_EQ(subscriptions[1].value(QStringLiteral("mode")).toString(), QStringLiteral("pull"));
    const QList<QJsonObject> ended = sim.ofKind("unsubscribed");
    ASSERT_FALSE(ended.isEmpty()) << summary(sim);
    EXPECT_EQ(ended.first().value(QStringLiteral("sub")), subscriptions[0].value(QStringLiteral("sub")));
    // The push subscription was ended before the pull point was made.
    int unsubscribedAt = -1;
    int pullAt = -1;
    const QList<QJsonObject> all = sim.requests();
    for (int i = 0; i < all.size(); ++i) {
        const QString kind = all[i].value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("unsubscribed") && unsubscribedAt < 0)
            unsubscribedAt = i;
        if (kind == QLatin1String("subscription") && all[i].value(QStringLiteral("mode")).toString() == "pull" &&
            pullAt < 0)
            pullAt = i;
    }
    EXPECT_LT(unsubscribedAt, pullAt);
}

// A camera that faults NotAuthorized instead of challenging and takes only
// Digest: the fault leads to the UsernameToken, which it refuses too, so the
// login is reported as refused credentials and tried again later.
TEST_F(FieldCamera, a_camera_that_faults_instead_of_challenging_and_takes_only_digest_is_refused)
{
    Variant v;
    v.auth = "digest-fault";
    OnvifSim sim(camera(v));
    Events a;
    Connection c(connection(sim.port(), a));
    ASSERT_TRUE(a.wait(
        [&] { return std::find(a.statuses.begin(), a.statuses.end(), kv_onvifs::kStatusRefused) != a.statuses.end(); },
        kLongWaitMs)) << testing::PrintToString(a.statusCopy()) << summary(sim);
    const std::vector<uint32_t> statuses = a.statusCopy();
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), 101u), statuses.end()) << testing::PrintToString(statuses);
    for (const QJsonObject &o : sim.requests()) {
        EXPECT_NE(o.value(QStringLiteral("authorization_scheme")).toString(), QStringLiteral("Basic"));
        EXPECT_NE(o.value(QStringLiteral("authorization_scheme")).toString(), QStringLiteral("Digest"))
            << "no challenge came, so no Digest answer goes out";
    }
}

Variant row(const char *name) { Variant v; v.name = name; return v; }
Variant authRow(const char *name, const char *auth, bool push)
{
    Variant v = row(name);
    v.auth = auth;
    v.push = push;
    return v;
}
Variant notifyRow(const char *name, const char *style, const char *from = nullptr)
{
    Variant v = row(name);
    v.notifyStyle = style;
    v.pushFrom = from;
    return v;
}
Variant namedRow(const char *name)
{
    Variant v = row(name);
    v.namedTokens = true;
    return v;
}
Variant zeroChannelRow(const char *name, bool namedTokens)
{
    Variant v = row(name);
    v.namedTokens = namedTokens;
    v.zeroChannels = true;
    return v;
}
Variant twelveProfilesRow(const char *name, bool push)
{
    Variant v = row(name);
    v.push = push;
    v.twelveProfiles = true;
    return v;
}
Variant localClockRow(const char *name, const char *auth, const char *zone)
{
    Variant v = authRow(name, auth, true);
    v.localClockZone = zone;
    return v;
}
Variant threadedDigestRow(const char *name, bool push)
{
    Variant v = authRow(name, "digest", push);
    v.countsCheckedOnThreads = true;
    return v;
}
Variant referenceRow(const char *name, bool push)
{
    Variant v = row(name);
    v.push = push;
    v.referenceParameters = true;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, FieldCamera,
    ::testing::Values(authRow("ws_security_only_push", "wsse", true),
                      authRow("not_authorized_fault_pull", "wsse400", false),
                      authRow("digest_and_ws_security_push", "digest+wsse", true),
                      authRow("challenge_on_every_request_pull", "digest-every", false),
                      threadedDigestRow("digest_counts_checked_on_each_connection_s_thread_push", true),
                      threadedDigestRow("digest_counts_checked_on_each_connection_s_thread_pull", false),
                      localClockRow("ws_security_with_a_local_clock_only", "wsse", "CST-8"),
                      localClockRow("ws_security_with_a_local_clock_only_in_a_zone_with_summer_time", "wsse",
                                    "EST5EDT,M3.2.0,M11.1.0"),
                      notifyRow("notify_in_default_namespaces", "default"),
                      notifyRow("notify_with_numbered_prefixes", "numbered"),
                      notifyRow("pushes_from_a_second_address", "prefix", "127.0.0.2"),
                      referenceRow("reference_parameters_push", true),
                      referenceRow("reference_parameters_pull", false),
                      namedRow("profile_tokens_that_name_no_channel"),
                      zeroChannelRow("no_channel_count_and_no_video_sources", true),
                      zeroChannelRow("no_channel_count_with_numbered_profiles", false),
                      twelveProfilesRow("twelve_profiles_over_two_sources_push", true),
                      twelveProfilesRow("twelve_profiles_over_two_sources_pull", false)),
    [](const ::testing::TestParamInfo<Variant> &i) { return std::string(i.param.name); });

} // namespace field_camera_test
