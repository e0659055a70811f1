// The ONVIF device adapter's events against the simulated camera: where the
// event service is and a service that refuses, pushed and pulled alarms, the
// alarm server's answers, and callbacks that log devices out.
#include "OnvifAdapterAids.h"

namespace onvif_adapter_peer {
namespace {

// Where the event service listens. Every camera here is behind address
// translation: its addresses name 10.0.0.5:8080, which nobody reaches. An
// event service on a port of its own is called at that port (the device
// port answers it 404); one that cannot be reached at all leaves the camera
// logged in without events, through the supervision passes of a recorder
// too, instead of failing every login.
struct EventPortCase {
    const char *name;
    bool ownPort;     // the event service listens on a port of its own
    bool unreachable; // and nobody listens there
    bool recorder;    // three channels: each supervision pass asks the event service too
};

class EventServicePort : public OnvifAdapter, public ::testing::WithParamInterface<EventPortCase> {};

TEST_P(EventServicePort, logs_in_and_hears_alarms_where_the_event_service_is)
{
    const EventPortCase &c = GetParam();
    QJsonObject config{
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "true"}}},
        {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}},
        {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}};
    if (c.recorder)
        makeThreeChannelRecorder(config);
    if (c.ownPort)
        config.insert("own_port_paths", QJsonArray{"onvif/events", "onvif/pullpoint", "onvif/subscription"});
    config.insert("own_port_unreachable", c.unreachable);
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedInAtFirstTry(e)) << sim.errorText();
    EXPECT_TRUE(sim.ofKind("wrong_port").isEmpty()) << "an event request went to the device port";
    if (!c.unreachable) {
        EXPECT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) > 0; })) << sim.errorText();
    } else if (c.recorder) {
        // Two supervision passes later (each reads the profiles), still logged in.
        const int profilesRead = int(sim.requests(QStringLiteral("GetProfiles")).size());
        EXPECT_TRUE(e.wait([&] { return int(sim.requests(QStringLiteral("GetProfiles")).size()) >= profilesRead + 2; },
                           3 * kWaitMs));
    }
    EXPECT_EQ(e.statusCopy(), (std::vector<uint32_t>{0, 101})) << "no reconnection";
    if (c.unreachable) {
        LoginRsp rsp{};
        EXPECT_TRUE(KvOnvifGetDevInfo(handle_.handle, &rsp, sizeof rsp)) << "the session answers";
        EXPECT_EQ(e.count(kv_onvifs::kAlarmMotion), 0);
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, EventServicePort,
    ::testing::Values(EventPortCase{"at_the_device_port", false, false, false},
                      EventPortCase{"on_a_port_of_its_own", true, false, false},
                      EventPortCase{"out_of_reach", true, true, false},
                      EventPortCase{"out_of_reach_on_a_recorder", true, true, true}),
    [](const ::testing::TestParamInfo<EventPortCase> &i) { return std::string(i.param.name); });

// A camera whose event service alone refuses the session's credentials (an
// account without the right to events): the device is logged in at its
// first try and can be viewed, the log and the caller (a status after the
// login's) are told why once, and the refusing
// service is asked once per login, neither by the alarm thread nor at every
// supervision pass of a recorder (each question a refusal more, and cameras
// lock an account after a few). A reconnection asks once more and says
// nothing new.
struct RefusingEventsCase {
    const char *name;
    bool recorder;
};

class EventServiceRefusing : public OnvifAdapter, public ::testing::WithParamInterface<RefusingEventsCase> {};

int eventServiceRequests(const OnvifSim &sim)
{
    int n = 0;
    for (const QJsonObject &o : sim.ofKind("request"))
        n += o.value(QStringLiteral("path_refused")).toBool() ? 1 : 0;
    return n;
}

TEST_P(EventServiceRefusing, logs_in_without_events_and_asks_that_service_once_per_login)
{
    const RefusingEventsCase &c = GetParam();
    QJsonObject config{{"auth", "digest"},
                       {"refused_paths", QJsonArray{"onvif/events", "onvif/pullpoint", "onvif/subscription"}},
                       {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}},
                       {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}};
    if (c.recorder)
        makeThreeChannelRecorder(config);
    OnvifSim sim(config);
    testing::internal::CaptureStdout();
    Events e;
    {
        Connection handle_(connection(sim.port(), e));
        EXPECT_TRUE(loggedInAtFirstTry(e)) << sim.errorText();
        const int atLogin = eventServiceRequests(sim);
        // One question climbing the ladder (plain, Digest, WS-Security).
        EXPECT_GE(atLogin, 1);
        EXPECT_LE(atLogin, 3);
        // Two supervision passes later, still logged in, the service not asked again.
        const int services = int(sim.requests(QStringLiteral("GetServices")).size());
        EXPECT_TRUE(e.wait([&] { return int(sim.requests(QStringLiteral("GetServices")).size()) >= services + 2; },
                           3 * kWaitMs));
        EXPECT_EQ(eventServiceRequests(sim), atLogin);
        // Logged in, and told once that no alarms come; no reconnection.
        EXPECT_EQ(e.statusCopy(), (std::vector<uint32_t>{0, 101, kv_onvifs::kStatusEventsRefused}));
        LoginRsp rsp{};
        EXPECT_TRUE(KvOnvifGetDevInfo(handle_.handle, &rsp, sizeof rsp)) << "the session answers";
        // A refusal of the device service itself ends the session; the next
        // login asks the event service once more.
        ASSERT_NE(sim.get("/refuse?op=GetServices").find("refusal set"), std::string::npos);
        EXPECT_TRUE(e.wait([&] { return std::count(e.statuses.begin(), e.statuses.end(), uint32_t(101)) >= 2; },
                           3 * kWaitMs + kv_onvifs::kSuperviseSeconds * 1000))
            << testing::PrintToString(e.statusCopy());
        EXPECT_GT(eventServiceRequests(sim), atLogin);
        EXPECT_LE(eventServiceRequests(sim), 2 * atLogin);
        EXPECT_EQ(e.count(kv_onvifs::kAlarmMotion), 0);
        // The reconnection is the same login of the caller's: told once in all.
        const std::vector<uint32_t> statuses = e.statusCopy();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), uint32_t(kv_onvifs::kStatusEventsRefused)), 1)
            << testing::PrintToString(statuses);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(timesSaid(out, "refuses the credentials"), 1u) << out;
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, EventServiceRefusing,
                         ::testing::Values(RefusingEventsCase{"camera", false}, RefusingEventsCase{"recorder", true}),
                         [](const ::testing::TestParamInfo<RefusingEventsCase> &i) { return std::string(i.param.name); });

// The motion reports delivered so far, each of the report's whole size.
std::vector<kv_onvifs::onvif_alarm_report> motionReports(Events &e)
{
    std::vector<kv_onvifs::onvif_alarm_report> out;
    std::lock_guard<std::recursive_mutex> lock(e.m);
    for (const auto &a : e.alarms) {
        if (a.first != kv_onvifs::kAlarmMotion)
            continue;
        EXPECT_EQ(a.second.size(), sizeof(kv_onvifs::onvif_alarm_report));
        kv_onvifs::onvif_alarm_report r{};
        std::memcpy(&r, a.second.data(), std::min(sizeof r, a.second.size()));
        out.push_back(r);
    }
    return out;
}

TEST_F(OnvifAdapter, pushed_motion_alarm_is_answered_200_and_reported)
{
    OnvifSim sim(QJsonObject{{"notify_on_subscribe", true}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) > 0; })) << sim.errorText();
    for (const kv_onvifs::onvif_alarm_report &r : motionReports(e)) {
        EXPECT_EQ(r.state, 1);
        EXPECT_EQ(r.year, 2026);
        EXPECT_EQ(r.second, 5);
    }
    // The camera saw an HTTP answer to its Notify (logged once it has read it).
    QList<QJsonObject> notes;
    auto answered = [&] {
        notes.clear();
        for (const QJsonObject &o : sim.requests())
            if (o.value("kind").toString() == "notify")
                notes << o;
        return !notes.isEmpty();
    };
    ASSERT_TRUE(e.wait([&] { return answered(); }));
    EXPECT_EQ(notes.first().value("status").toInt(), 200);
    KvOnvifConnectionStop(&handle);
}

TEST_F(OnvifAdapter, pull_only_device_gets_its_alarms_by_pulling)
{
    OnvifSim sim(QJsonObject{
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "true"}}},
        {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) > 0; })) << sim.errorText();
    EXPECT_FALSE(sim.requests(QStringLiteral("PullMessages")).isEmpty());
    KvOnvifConnectionStop(&handle);
}

// A camera that writes its local time with the offset from UTC: the alarm
// reports the UTC time, not the local time taken for UTC.
TEST_F(OnvifAdapter, a_pulled_alarm_written_in_local_time_with_its_offset_reports_utc)
{
    OnvifSim sim(QJsonObject{
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "true"}}},
        {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}},
        {"pull_utc_time", "2026-12-15T18:04:05+08:00"}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) > 0; })) << sim.errorText();
    for (const kv_onvifs::onvif_alarm_report &r : motionReports(e)) {
        EXPECT_EQ(r.year, 2026);
        EXPECT_EQ(r.month, 12);
        EXPECT_EQ(r.day, 15);
        EXPECT_EQ(r.hour, 10);
        EXPECT_EQ(r.minute, 4);
        EXPECT_EQ(r.second, 5);
    }
}

// A caller that reconnects the camera from inside its alarm callback, on
// the alarm thread while the pull that brought the alarm is still open: the
// reconnection closes the device record under that thread, which ends with
// the record it holds instead of touching a freed one; the camera logs in
// again and its alarms are pulled anew.
TEST_F(OnvifAdapter, a_reconnection_from_an_alarm_callback_logs_in_again_and_pulls_again)
{
    OnvifSim sim(QJsonObject{
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "true"}}},
        {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}},
        {"pull_messages_each_subscription", true}});
    Events e;
    std::atomic<void *> started{nullptr};
    std::atomic<int> motions{0};
    e.onAlarm = [&](uint16_t kind) {
        if (kind != kv_onvifs::kAlarmMotion || motions.fetch_add(1) != 0)
            return;
        // The handle is known once the start returned, long before a login's first pull.
        for (int i = 0; i < 5000 && !started.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (void *h = started.load())
            KvOnvifReconnect(h);
    };
    Connection handle_(connection(sim.port(), e));
    started = handle_.handle;
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) >= 2; }, 2 * kWaitMs))
        << sim.errorText() << testing::PrintToString(e.statusCopy());
    ASSERT_TRUE(e.wait([&] { return std::count(e.statuses.begin(), e.statuses.end(), 101u) >= 2; }))
        << testing::PrintToString(e.statusCopy());
    EXPECT_GE(sim.requests(QStringLiteral("CreatePullPointSubscription")).size(), 2);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

TEST_F(OnvifAdapter, alarm_server_answers_and_reports_every_message_of_a_request)
{
    OnvifSim sim(QJsonObject{{"event_caps", kNoEvents}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(loggedIn(e));
    EXPECT_TRUE(KvOnvifSubscribeAlarm(handle, "127.0.0.1", 9));
    const uint16_t port = kv_onvifs::alarm_server::instance().local_port();
    ASSERT_NE(port, 0);

    // Two messages with the prefix b:, then a topic with a trailing slash.
    const std::string body = "<e:Envelope><e:Body><b:Notify>" + notifyMessage("b:", "tns1:VideoSource/MotionAlarm") +
                             notifyMessage("b:", "tns1:VideoSource/MotionAlarm") +
                             notifyMessage("b:", "tns1:VideoSource/MotionAlarm/") + "</b:Notify></e:Body></e:Envelope>";
    const std::string answer = post(port, notifyRequest(body));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) >= 2; }));

    // Malformed requests are answered 400 and report nothing.
    const std::string zero = "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(post(port, zero).rfind("HTTP/1.1 400", 0), 0u);
    const std::string longer = notifyRequest(body) + "extra";
    EXPECT_EQ(post(port, longer).rfind("HTTP/1.1 400", 0), 0u);
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_EQ(e.count(kv_onvifs::kAlarmMotion), 2);
    }
    // Ended connections are not kept.
    EXPECT_TRUE(e.wait([&] { return kv_onvifs::alarm_server::instance().session_count() == 0; }));

    // Switched off, the server receives nothing; switched on again, it does.
    EXPECT_EQ(KvOnvifAlarmSubscribe(handle, 0), 0);
    EXPECT_EQ(KvOnvifAlarmSubscribe(handle, 0), -1);
    EXPECT_TRUE(post(port, notifyRequest(body)).empty());
    EXPECT_EQ(KvOnvifAlarmSubscribe(handle, 1), 0);
    EXPECT_EQ(KvOnvifAlarmSubscribe(handle, 1), -1);
    const uint16_t again = kv_onvifs::alarm_server::instance().local_port();
    ASSERT_NE(again, 0);
    EXPECT_EQ(post(again, notifyRequest(body)).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) >= 4; }));
    KvOnvifConnectionStop(&handle);
}

TEST_F(OnvifAdapter, alarm_server_reads_chunked_batches_and_answers_every_request_it_read)
{
    OnvifSim sim(QJsonObject{{"event_caps", kNoEvents}});
    Events e;
    Connection c(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e));
    const uint16_t port = kv_onvifs::alarm_server::instance().local_port();
    ASSERT_NE(port, 0);
    // One Notify of 150 messages (several times the size a fixed 10 KiB
    // buffer held), in chunks that end inside messages.
    constexpr int kMessages = 150;
    std::string messages;
    for (int i = 0; i < kMessages; ++i)
        messages += notifyMessage("wsnt:", "tns1:VideoSource/MotionAlarm");
    const std::string body = "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
                             "xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\"><e:Body><wsnt:Notify>" +
                             messages + "</wsnt:Notify></e:Body></e:Envelope>";
    ASSERT_GT(body.size(), 30000u);
    std::string chunked = "POST /onvif_notify_server HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 4001) {
        const std::string part = body.substr(at, 4001);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        chunked += size + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    // From a sender no device registered: read, so answered 200, and reported to no one.
    EXPECT_EQ(post(port, chunked).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_TRUE(KvOnvifSubscribeAlarm(c.handle, "127.0.0.1", 9));
    EXPECT_EQ(post(port, chunked).rfind("HTTP/1.1 200", 0), 0u);
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) >= kMessages; }));
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_EQ(e.count(kv_onvifs::kAlarmMotion), kMessages);
    }
    // A body beyond the bound is refused as too large, before it is read.
    const std::string huge = "POST /onvif_notify_server HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n";
    EXPECT_EQ(post(port, huge).rfind("HTTP/1.1 413", 0), 0u);
}

TEST_F(OnvifAdapter, address_of_a_device_that_is_gone_goes_to_the_next_device)
{
    OnvifSim sim(QJsonObject{{"event_caps", kNoEvents}});
    const std::string body = "<e:Envelope><e:Body><wsnt:Notify>" +
                             notifyMessage("wsnt:", "tns1:VideoSource/MotionAlarm") + "</wsnt:Notify></e:Body></e:Envelope>";
    {
        Events first;
        Connection a(connection(sim.port(), first));
        ASSERT_TRUE(loggedIn(first));
        EXPECT_TRUE(KvOnvifSubscribeAlarm(a.handle, "127.0.0.1", 9));
    } // logged out and gone, its registration left behind
    Events second;
    Connection b(connection(sim.port(), second));
    ASSERT_TRUE(loggedIn(second));
    EXPECT_TRUE(KvOnvifSubscribeAlarm(b.handle, "127.0.0.1", 9));
    const uint16_t port = kv_onvifs::alarm_server::instance().local_port();
    EXPECT_EQ(post(port, notifyRequest(body)).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_TRUE(second.wait([&] { return second.count(kv_onvifs::kAlarmMotion) == 1; }));
}

TEST_F(OnvifAdapter, logout_waits_for_a_callback_in_flight)
{
    OnvifSim sim(QJsonObject{{"event_caps", kNoEvents}});
    Events e;
    std::mutex gate;
    std::condition_variable gateCv;
    bool inside = false;
    bool release = false;
    e.onAlarm = [&](uint16_t kind) {
        if (kind != kv_onvifs::kAlarmChannelStatus)
            return;
        std::unique_lock<std::mutex> lock(gate);
        inside = true;
        gateCv.notify_all();
        gateCv.wait(lock, [&] { return release; });
    };
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    auto open = [&] {
        {
            std::lock_guard<std::mutex> lock(gate);
            release = true;
        }
        gateCv.notify_all();
    };
    // Also on a failed assertion: the callback is let go before the connection ends.
    struct Opener {
        std::function<void()> fn;
        ~Opener() { fn(); }
    } opener{open};
    {
        std::unique_lock<std::mutex> lock(gate);
        ASSERT_TRUE(gateCv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(kWaitMs)), [&] { return inside; }));
    }
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        KvOnvifConnectionStop(&handle);
        stopped = true;
    });
    // The callback is still running: the logout must not have returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(stopped.load());
    open();
    stopper.join();
    EXPECT_TRUE(stopped.load());
}

TEST_F(OnvifAdapter, callback_that_logs_another_device_out_does_not_deadlock)
{
    OnvifSim sim(QJsonObject{{"event_caps", kNoEvents}});
    Events a;
    Events b;
    Connection handleA_(connection(sim.port(), a));
    void *&handleA = handleA_.handle;
    ASSERT_TRUE(loggedIn(a));
    std::atomic<bool> done{false};
    b.onStatus = [&](uint32_t code) {
        if (code == 101 && handleA) {
            KvOnvifConnectionStop(&handleA);
            done = true;
            b.cv.notify_all();
        }
    };
    Connection handleB_(connection(sim.port(), b));
    void *&handleB = handleB_.handle;
    ASSERT_TRUE(b.wait([&] { return done.load(); }));
    EXPECT_EQ(handleA, nullptr);
    KvOnvifConnectionStop(&handleB);
}

} // namespace
} // namespace onvif_adapter_peer
