// The ONVIF device adapter against the simulated camera: login and its status
// codes, the channel status report, the device information record, HTTPS
// with a pinned certificate, pushed and pulled alarms, the alarm server's
// answers, live video over RTSP, and callbacks that log devices out.
#include "OnvifSim.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"

#include "KvOnvif.h"
#include "OnvifAdapterEvents.h"
#include "kv_tls.h"
#include "onvif/adapter/alarm_server.h"
#include "onvif/adapter/adapter_text.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_handle.h"
#include "onvif/adapter/onvif_device_session.h"
#include "onvif/adapter/onvif_rtsp_live.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace onvif_adapter_test;

static_assert(kEventsRefusedNotice == kv_onvifs::kStatusEventsRefused, "the notice the waits leave aside");

void onLiveStatus(uint32_t code, void *user)
{
    auto *e = static_cast<Events *>(user);
    {
        std::lock_guard<std::recursive_mutex> lock(e->m);
        e->liveStatuses.push_back(code);
    }
    e->cv.notify_all();
}

void onFrame(const char *frame, uint32_t length, void *user)
{
    auto *e = static_cast<Events *>(user);
    uint32_t payload = 0;
    std::memcpy(&payload, frame + 12, sizeof payload);
    uint64_t time = 0; // the frame's time, microseconds of the local wall clock
    std::memcpy(&time, frame + 16, sizeof time);
    {
        std::lock_guard<std::recursive_mutex> lock(e->m);
        ++e->frames;
        if (frame[4] != 'A' && e->frameTimes.size() < 1000)
            e->frameTimes.push_back(time);
        e->frameHeadsConsistent = e->frameHeadsConsistent && length == payload + 40;
        if (frame[4] != 'A')
            e->lastVideoCodec = uint8_t(frame[5]);
    }
    e->cv.notify_all();
}

int onReplayFrame(const char *frame, uint32_t length, void *user)
{
    if (frame)
        onFrame(frame, length, user);
    return 0;
}

bool hasSequence(const std::vector<uint32_t> &v, const std::vector<uint32_t> &want)
{
    return v.size() >= want.size() && std::equal(want.begin(), want.end(), v.begin());
}

QJsonArray profiles(std::initializer_list<const char *> tokens)
{
    QJsonArray out;
    for (const char *t : tokens)
        out.append(QJsonObject{{"token", t}, {"name", t}, {"encoding", "H264"}, {"width", 1920}, {"height", 1080}});
    return out;
}


// One HTTP request to the alarm server; the whole answer.
std::string post(uint16_t port, const std::string &request) { return OnvifSim::exchange(port, request); }

std::string notifyRequest(const std::string &body)
{
    return "POST /onvif_notify_server HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string notifyMessage(const std::string &p, const char *topic)
{
    return "<" + p + "NotificationMessage><" + p + "Topic Dialect=\"x\">" + topic + "</" + p + "Topic><" + p +
           "Message><tt:Message UtcTime=\"2026-12-15T10:04:05Z\"><tt:Data><tt:SimpleItem Name=\"State\" "
           "Value=\"true\"/></tt:Data></tt:Message></" + p + "Message></" + p + "NotificationMessage>";
}

// A device object of the adapter, logged out when the case ends however it ends.
struct LoggedOutAtEnd {
    std::shared_ptr<kv_onvifs::device> dev = kv_onvifs::device::create();
    ~LoggedOutAtEnd() { dev->logout(); }
};

// Events off: no alarm thread, so only what a test asks for happens.
const QJsonObject kNoEvents{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "false"}};

// A recorder of three channels whose profiles name the video source of
// their channel (Profile_1 the first, Profile_2 the second, Profile_3 and
// Profile_303 the third), as GetVideoSources lists all three.
const char *const kRecorderSources[] = {"VideoSource_0", "VideoSource_1", "VideoSource_2"};

QJsonArray recorderProfiles(std::initializer_list<const char *> tokens)
{
    QJsonArray out;
    for (const QJsonValue &v : profiles(tokens)) {
        QJsonObject p = v.toObject();
        const int channel = p.value("token").toString().mid(8, 1).toInt() - 1;
        p.insert("source", kRecorderSources[channel]);
        out.append(p);
    }
    return out;
}

QJsonObject recorder(int relays)
{
    return QJsonObject{{"device_io", QJsonObject{{"VideoSources", 3}, {"RelayOutputs", relays}}},
                       {"video_sources", QJsonArray{kRecorderSources[0], kRecorderSources[1], kRecorderSources[2]}},
                       {"event_caps", kNoEvents}};
}

// The camera of `config` made a recorder of three channels without relays,
// a profile each (Profile_1 to Profile_3); its events stay as they are.
void makeThreeChannelRecorder(QJsonObject &config)
{
    const QJsonObject three = recorder(0);
    config.insert("device_io", three.value("device_io"));
    config.insert("video_sources", three.value("video_sources"));
    config.insert("profiles", recorderProfiles({"Profile_1", "Profile_2", "Profile_3"}));
}

// A one-channel camera without events whose stream is served on 127.0.0.1.
QJsonObject rtspCamera()
{
    return QJsonObject{{"event_caps", kNoEvents},
                       {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                       {"rtsp", QJsonObject{{"uri_host", "127.0.0.1"}}}};
}

// Starts the main stream of channel 0 into e's callbacks; the stream's number.
int startLive(void *handle, Events &e)
{
    KvNetPreviewParam live{};
    live.data_callback = onFrame;
    live.status_callback = onLiveStatus;
    live.user = &e;
    return KvOnvifStartPreview(handle, &live);
}

class OnvifAdapter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KvOnvifInit(); }
    static void TearDownTestSuite() { KvOnvifRelease(); }
};

TEST_F(OnvifAdapter, logs_in_and_reports_the_channels_that_have_profiles)
{
    QJsonObject config = recorder(1);
    config.insert("profiles", recorderProfiles({"Profile_1", "Profile_3", "Profile_303"}));
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmChannelStatus) > 0; }))
        << sim.errorText() << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, 101}));
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_EQ(e.alarms.front().second, R"({"data":[{"ChnStatus":2},{"ChnStatus":0},{"ChnStatus":2}]})");
    }

    LoginRsp rsp;
    std::memset(&rsp, 0xab, sizeof rsp);
    ASSERT_TRUE(KvOnvifGetDevInfo(handle, &rsp, sizeof rsp));
    EXPECT_EQ(rsp.LowType, 1u);
    EXPECT_EQ(rsp.HighType, 0u);
    EXPECT_EQ(rsp.ChannelNum, 3);
    EXPECT_STREQ(rsp.DevVer, "1.2.3");
    EXPECT_STREQ(rsp.device_type, "SC-1");
    EXPECT_STREQ(rsp.DeviceName, "HW9");
    EXPECT_STREQ(rsp.SerialNumber, "SN123");
    EXPECT_STREQ(rsp.MacAddr, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(rsp.UserSetRight, 0u);

    onvif_device_date_and_time clock;
    std::memset(&clock, 0xab, sizeof clock);
    ASSERT_TRUE(KvOnvifGetDeviceDateAndTime(handle, &clock));
    EXPECT_STREQ(clock.timeZone, "CST-8");
    EXPECT_EQ(clock.year, 26); // years since 2000, as the client layer keeps them
    EXPECT_EQ(clock.month, 12u);
    EXPECT_EQ(clock.day, 15u);
    EXPECT_EQ(clock.hour, 10u);
    EXPECT_EQ(clock.minute, 4u);
    EXPECT_EQ(clock.second, 5u);
    EXPECT_FALSE(KvOnvifGetDeviceDateAndTime(handle, nullptr));
    // The zone's offset with its sign as written: CST-8 is -28800.
    EXPECT_EQ(kv_onvifs::device_of(handle)->get_time_zone(), -28800);

    // A shorter length copies only the beginning of the record.
    LoginRsp part;
    std::memset(&part, 0xab, sizeof part);
    ASSERT_TRUE(KvOnvifGetDevInfo(handle, &part, 8));
    EXPECT_EQ(part.LowType, 1u);
    EXPECT_EQ(static_cast<uint8_t>(part.DevVer[0]), 0xab);

    // The information request also queues a channel status report.
    EXPECT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmChannelStatus) >= 2; }));

    // A reconnection logs out and in again.
    KvOnvifReconnect(handle);
    EXPECT_TRUE(e.wait([&] { return std::count(e.statuses.begin(), e.statuses.end(), 101u) == 2; }))
        << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, 101, 0, 101}));

    KvOnvifConnectionStop(&handle);
    EXPECT_EQ(handle, nullptr);
    KvOnvifConnectionStop(&handle); // a null variable: nothing happens
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// A camera's model, firmware, hardware id and serial number reach the login
// answer whole while they fit its fields (35 bytes for the first three, 63
// for the serial number, as the camera's reply is kept in 63), and one byte
// more keeps the letters that fit whole, never half a letter.
TEST_F(OnvifAdapter, a_cameras_long_device_texts_keep_whole_letters_in_the_login_answer)
{
    constexpr std::size_t kShort = 35;
    constexpr std::size_t kSerial = 63;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (int offset : {-1, 0, 1}) {
            SCOPED_TRACE(std::to_string(letter.size()) + "-byte letters, " + std::to_string(offset) +
                         " byte(s) past each field");
            const auto text = [&](std::size_t room) {
                return QString::fromStdString(kvtest::lettersOf(room + offset, letter));
            };
            QJsonObject config = rtspCamera();
            config.insert("device_info", QJsonObject{{"Manufacturer", "SimCam"},
                                                     {"Model", text(kShort)},
                                                     {"FirmwareVersion", text(kShort)},
                                                     {"SerialNumber", text(kSerial)},
                                                     {"HardwareId", text(kShort)}});
            OnvifSim sim(config);
            Events e;
            Connection handle_(connection(sim.port(), e));
            ASSERT_NE(handle_.handle, nullptr);
            ASSERT_TRUE(loggedIn(e)) << sim.errorText() << testing::PrintToString(e.statusCopy());
            LoginRsp rsp{};
            ASSERT_TRUE(KvOnvifGetDevInfo(handle_.handle, &rsp, sizeof rsp));
            const auto kept = [&](std::size_t room) { return kvtest::keptOf(room + offset, letter, room); };
            EXPECT_EQ(std::string(rsp.device_type), kept(kShort));
            EXPECT_EQ(std::string(rsp.DevVer), kept(kShort));
            EXPECT_EQ(std::string(rsp.DeviceName), kept(kShort));
            EXPECT_EQ(std::string(rsp.SerialNumber), kept(kSerial));
        }
    }
}

// A camera that refuses the event service's form of the capability question
// but answers the device service's form at its event address logs in.
TEST_F(OnvifAdapter, camera_refusing_the_event_form_of_capabilities_logs_in_through_the_device_form)
{
    OnvifSim sim(QJsonObject{{"events_path", "onvif/device_service"},
                             {"faults", QJsonObject{{"tev:GetServiceCapabilities", "500"}}}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_NE(handle_.handle, nullptr);
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmChannelStatus) > 0; }))
        << sim.errorText() << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, 101})) << testing::PrintToString(e.statusCopy());
    QStringList forms;
    for (const QJsonObject &r : sim.requests(QStringLiteral("GetServiceCapabilities")))
        if (r.value(QStringLiteral("path")).toString() == QLatin1String("/onvif/device_service"))
            forms << r.value(QStringLiteral("service")).toString();
    EXPECT_TRUE(forms.contains(QStringLiteral("tev")) && forms.contains(QStringLiteral("tds")))
        << forms.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

TEST_F(OnvifAdapter, wrong_password_reports_refusal_then_failure_and_retries)
{
    OnvifSim sim(QJsonObject{{"auth", "digest"}, {"event_caps", kNoEvents}});
    Events e;
    Connection handle_(connection(sim.port(), e, "wrong"));
    void *&handle = handle_.handle;
    ASSERT_NE(handle, nullptr);
    // The next attempt follows after the supervision interval.
    ASSERT_TRUE(e.wait([&] { return e.statuses.size() >= 4; })) << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, 104, 2, 0}));
    KvOnvifConnectionStop(&handle);
    const size_t after = e.statusCopy().size();
    EXPECT_EQ(e.statusCopy().size(), after); // nothing is reported once stopped
}

// A camera that lists an audio-only profile first (no video encoder, its
// stream address refused): the login skips it and goes through with the
// video profiles, over Media and Media2, and stays logged in.
class AudioProfileFirst : public OnvifAdapter, public ::testing::WithParamInterface<bool> {};

TEST_P(AudioProfileFirst, logs_in_with_the_video_profiles)
{
    QJsonArray list{QJsonObject{{"token", "AudioProfile"}, {"audio_only", true}}};
    for (const QJsonValue &v : profiles({"Profile_1", "Profile_101"}))
        list.append(v);
    OnvifSim sim(QJsonObject{{"media2", GetParam()},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                             {"profiles", list},
                             {"event_caps", kNoEvents}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText() << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, 101})) << testing::PrintToString(e.statusCopy());
    QStringList asked;
    for (const QJsonObject &r : sim.requests(QStringLiteral("GetStreamUri")))
        asked << OnvifSim::value(r, QStringLiteral("ProfileToken"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Profile_1"), QStringLiteral("Profile_101")}));
    EXPECT_EQ(sim.requests(QStringLiteral("GetProfiles")).last().value(QStringLiteral("service")).toString(),
              GetParam() ? QStringLiteral("tr2") : QStringLiteral("trt"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Media, AudioProfileFirst, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "media2" : "media"; });

// A WS-Security camera whose clock came up at 1970 (no backed-up clock after
// a power loss, before NTP), with or without a Date header: every token is
// dated by its clock, so it logs in at the first try.
struct Clock1970Case {
    const char *name;
    bool dateHeader;
};

class CameraAt1970 : public OnvifAdapter, public ::testing::WithParamInterface<Clock1970Case> {};

TEST_P(CameraAt1970, logs_in_with_ws_security_at_the_first_try)
{
    // Ten minutes past the start of 1970 on the camera's running clock.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject config{{"auth", "wsse"}, {"clock_offset", double(600 - now)}, {"event_caps", kNoEvents}};
    if (!GetParam().dateHeader)
        config.insert("date", "");
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedInAtFirstTry(e)) << sim.errorText();
    int tokens = 0;
    for (const QJsonObject &r : sim.requests()) {
        EXPECT_FALSE(r.value(QStringLiteral("stale_token")).toBool()) << r.value(QStringLiteral("op")).toString().toStdString();
        const QString created = r.value(QStringLiteral("wsse")).toObject().value(QStringLiteral("created")).toString();
        if (created.isEmpty())
            continue;
        ++tokens;
        EXPECT_TRUE(created.startsWith(QStringLiteral("1970-01-01T00:"))) << created.toStdString();
    }
    EXPECT_GT(tokens, 0);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Clocks, CameraAt1970,
                         ::testing::Values(Clock1970Case{"without_a_date_header", false},
                                           Clock1970Case{"with_a_date_header", true}),
                         [](const ::testing::TestParamInfo<Clock1970Case> &i) { return std::string(i.param.name); });

// A Digest camera that offers qop auth-int (alone, or with auth in either
// order): the login goes through at the first try; auth is answered where
// it is offered, auth-int (the body's hash) where it is the only one.
struct QopCase {
    const char *name;
    const char *offered;
    const char *answered;
};

class DigestQop : public OnvifAdapter, public ::testing::WithParamInterface<QopCase> {};

TEST_P(DigestQop, logs_in_at_the_first_try)
{
    OnvifSim sim(QJsonObject{{"auth", "digest"}, {"digest_qop", GetParam().offered}, {"event_caps", kNoEvents}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedInAtFirstTry(e)) << sim.errorText();
    int answered = 0;
    for (const QJsonObject &r : sim.requests()) {
        if (!r.contains(QStringLiteral("digest_qop")))
            continue;
        ++answered;
        EXPECT_EQ(r.value(QStringLiteral("digest_qop")).toString(), QLatin1String(GetParam().answered))
            << r.value(QStringLiteral("op")).toString().toStdString();
        EXPECT_TRUE(r.value(QStringLiteral("auth_ok")).toBool()) << r.value(QStringLiteral("op")).toString().toStdString();
    }
    EXPECT_GT(answered, 0);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Offers, DigestQop,
                         ::testing::Values(QopCase{"auth_int", "auth-int", "auth-int"},
                                           QopCase{"auth_int_then_auth", "auth-int,auth", "auth"},
                                           QopCase{"auth_then_auth_int", "auth,auth-int", "auth"}),
                         [](const ::testing::TestParamInfo<QopCase> &i) { return std::string(i.param.name); });

// A camera that answers GetCapabilities to anyone, and a wrong password:
// every login attempt opens, and its first call that needs the credentials
// climbs the ladder once (plain, Digest, WS-Security): three refused
// requests per attempt, reported as refused credentials.
TEST_F(OnvifAdapter, a_wrong_password_costs_three_refused_requests_per_login_attempt)
{
    OnvifSim sim(QJsonObject{{"auth", "digest"},
                             {"open_ops", QJsonArray{QStringLiteral("GetCapabilities")}},
                             {"event_caps", kNoEvents}});
    Events e;
    Connection handle_(connection(sim.port(), e, "wrong"));
    // The second attempt follows after the supervision interval.
    ASSERT_TRUE(e.wait([&] { return sim.requests(QStringLiteral("GetCapabilities")).size() >= 2; },
                       kWaitMs + kv_onvifs::kSuperviseSeconds * 1000))
        << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, kv_onvifs::kStatusRefused, 2}))
        << testing::PrintToString(e.statusCopy());
    int refused = 0;
    for (const QJsonObject &r : sim.requests()) {
        if (r.value(QStringLiteral("op")).toString() == QLatin1String("GetCapabilities") && refused > 0)
            break; // the second attempt
        refused += r.contains(QStringLiteral("auth_ok")) && !r.value(QStringLiteral("auth_ok")).toBool();
    }
    EXPECT_EQ(refused, 3);
}

// Supervision every 8 seconds: a recorder re-reads its capabilities and
// profiles and reports its channels on every pass, but asks its stream
// addresses again only when a channel gains or loses profiles; a camera of
// one channel is kept alive by asking its services alone.
struct SupervisionCase {
    const char *name;
    int videoSources;
    bool recorder;
};

class Supervision : public OnvifAdapter, public ::testing::WithParamInterface<SupervisionCase> {};

TEST_P(Supervision, asks_what_the_channel_count_needs_on_every_pass)
{
    const SupervisionCase &c = GetParam();
    QJsonObject config{{"device_io", QJsonObject{{"VideoSources", c.videoSources}, {"RelayOutputs", 0}}},
                       {"event_caps", kNoEvents}};
    if (c.recorder) {
        config = recorder(0);
        config.insert("profiles", recorderProfiles({"Profile_1", "Profile_3", "Profile_303"}));
    }
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    // The login's own report follows its status 101.
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmChannelStatus) > 0; }));
    auto count = [&](const char *op) { return sim.requests(QLatin1String(op)).size(); };
    const int services = count("GetServices");
    const int profilesRead = count("GetProfiles");
    const int uris = count("GetStreamUri");
    const int reports = [&] {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        return e.count(kv_onvifs::kAlarmChannelStatus);
    }();

    // Two whole passes after the login (a recorder's pass ends with its report).
    ASSERT_TRUE(e.wait(
        [&] {
            return count("GetServices") >= services + 2 &&
                   (!c.recorder || e.count(kv_onvifs::kAlarmChannelStatus) >= reports + 2);
        },
        3 * kWaitMs))
        << testing::PrintToString(e.statusCopy());
    EXPECT_EQ(count("GetStreamUri"), uris);
    EXPECT_TRUE(hasSequence(e.statusCopy(), {0, 101}));
    EXPECT_EQ(e.statusCopy().size(), 2u) << "no reconnection";
    std::lock_guard<std::recursive_mutex> lock(e.m);
    if (c.recorder) {
        EXPECT_GE(count("GetProfiles"), profilesRead + 2);
        EXPECT_GE(count("GetServiceCapabilities"), 2);
        EXPECT_GE(e.count(kv_onvifs::kAlarmChannelStatus), reports + 2);
        EXPECT_EQ(e.alarms.back().second, R"({"data":[{"ChnStatus":2},{"ChnStatus":0},{"ChnStatus":2}]})");
    } else {
        EXPECT_EQ(count("GetProfiles"), profilesRead);
        EXPECT_EQ(e.count(kv_onvifs::kAlarmChannelStatus), reports);
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Devices, Supervision,
                         ::testing::Values(SupervisionCase{"recorder_of_three_channels", 3, true},
                                           SupervisionCase{"camera_of_one_channel", 1, false}),
                         [](const ::testing::TestParamInfo<SupervisionCase> &i) { return std::string(i.param.name); });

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
    size_t said = 0;
    for (size_t at = out.find("refuses the credentials"); at != std::string::npos;
         at = out.find("refuses the credentials", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << out;
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, EventServiceRefusing,
                         ::testing::Values(RefusingEventsCase{"camera", false}, RefusingEventsCase{"recorder", true}),
                         [](const ::testing::TestParamInfo<RefusingEventsCase> &i) { return std::string(i.param.name); });

// A camera that hands out its service addresses as paths alone, with
// WS-Security or without: logged in through the function interface, alarms
// heard, and logged out.
class PathsAlone : public OnvifAdapter, public ::testing::WithParamInterface<const char *> {};

TEST_P(PathsAlone, the_camera_logs_in_and_is_heard)
{
    OnvifSim sim(QJsonObject{
        {"xaddr_form", "path"},
        {"auth", GetParam()},
        {"event_caps", QJsonObject{{"WSSubscriptionPolicySupport", "false"}, {"WSPullPointSupport", "true"}}},
        {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}},
        {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedInAtFirstTry(e)) << sim.errorText();
    EXPECT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmMotion) > 0; })) << sim.errorText();
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, PathsAlone, ::testing::Values("none", "wsse", "digest"));

// A camera that asks for Digest, answers every request a second late and
// checks each answer's count on its connection's own thread: the alarm
// thread's renewals of its push subscription and the operator's calls are at
// the camera together, not each waiting for the other's answer, and none is
// refused.
TEST_F(OnvifAdapter, a_slow_digest_camera_renews_alarms_beside_the_operator_s_calls)
{
    OnvifSim sim(QJsonObject{{"auth", "digest"},
                             {"digest_nc_rising", true},
                             {"digest_check_jitter_ms", 4},
                             {"digest_nonce_per_challenge", true},
                             {"answer_delay_ms", 1000},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}});
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(e.wait([&] { return !sim.requests(QStringLiteral("Subscribe")).isEmpty(); }, 3 * kWaitMs))
        << sim.errorText() << testing::PrintToString(e.statusCopy());
    ASSERT_TRUE(loggedIn(e));
    const int before = int(sim.requests().size());
    const int renewals = int(sim.requests(QStringLiteral("Renew")).size());
    // The operator reads the device's information over and over while two
    // renewals come.
    QDeadlineTimer deadline(kvtest::deadlineMs(3 * kWaitMs));
    int reads = 0;
    while (int(sim.requests(QStringLiteral("Renew")).size()) < renewals + 2 && !deadline.hasExpired()) {
        LoginRsp rsp{};
        EXPECT_TRUE(KvOnvifGetDevInfo(handle_.handle, &rsp, sizeof rsp));
        ++reads;
    }
    EXPECT_GE(int(sim.requests(QStringLiteral("Renew")).size()), renewals + 2);
    int most = 0;
    int refused = 0;
    const QList<QJsonObject> all = sim.requests();
    for (int i = before; i < all.size(); ++i) {
        const QJsonObject &o = all[i];
        most = std::max(most, o.value(QStringLiteral("in_flight")).toInt());
        if (o.value(QStringLiteral("kind")).toString() == QLatin1String("request") && o.contains(QStringLiteral("nc"))) {
            EXPECT_FALSE(o.value(QStringLiteral("nonce_overlap")).toBool());
            refused += !o.value(QStringLiteral("auth_ok")).toBool() && !o.value(QStringLiteral("stale_nonce")).toBool();
        }
    }
    EXPECT_GE(most, 2) << "the renewals and the operator's " << reads << " reads went one after the other";
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(e.statusCopy(), (std::vector<uint32_t>{0, 101})) << "no reconnection";
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// A recorder channel that gains a profile while the recorder is watched:
// the next pass reports it online and reads the stream addresses again, once.
TEST_F(OnvifAdapter, a_channel_that_gains_profiles_is_reported_online_and_its_address_read)
{
    QJsonObject later{{"after", 2},
                      {"profiles", recorderProfiles({"Profile_1", "Profile_2", "Profile_3", "Profile_303"})}};
    QJsonObject config = recorder(0);
    config.insert("profiles", recorderProfiles({"Profile_1", "Profile_3", "Profile_303"}));
    config.insert("profiles_later", later);
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    auto count = [&](const char *op) { return sim.requests(QLatin1String(op)).size(); };
    const int urisAtLogin = count("GetStreamUri");
    auto reported = [&](const char *json) {
        for (const auto &a : e.alarms)
            if (a.first == kv_onvifs::kAlarmChannelStatus && a.second == json)
                return true;
        return false;
    };
    const char *const before = R"({"data":[{"ChnStatus":2},{"ChnStatus":0},{"ChnStatus":2}]})";
    const char *const after = R"({"data":[{"ChnStatus":2},{"ChnStatus":2},{"ChnStatus":2}]})";
    ASSERT_TRUE(e.wait([&] { return reported(after); }, 3 * kWaitMs)) << sim.errorText();
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_TRUE(reported(before)) << "the login saw the first layout";
    }
    const int urisAfterChange = count("GetStreamUri");
    EXPECT_GT(urisAfterChange, urisAtLogin);
    const int reports = [&] {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        return e.count(kv_onvifs::kAlarmChannelStatus);
    }();
    // Two more whole passes, each ending with its report.
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmChannelStatus) >= reports + 2; }, 3 * kWaitMs));
    EXPECT_EQ(count("GetStreamUri"), urisAfterChange) << "an unchanged layout keeps its addresses";
    EXPECT_EQ(e.statusCopy().size(), 2u) << testing::PrintToString(e.statusCopy());
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

TEST_F(OnvifAdapter, device_operations_without_a_device_answer_their_no_device_values)
{
    LoginRsp rsp{};
    KvNetPreviewParam preview{};
    EXPECT_FALSE(KvOnvifGetDevInfo(nullptr, &rsp, sizeof rsp));
    EXPECT_EQ(KvOnvifStartPreview(nullptr, &preview), 0);
    EXPECT_FALSE(KvOnvifStopPreview(nullptr, 2));
    EXPECT_EQ(KvOnvifAlarmSubscribe(nullptr, 1), -1);
    EXPECT_FALSE(KvOnvifSubscribeAlarm(nullptr, "127.0.0.1", 9));
    EXPECT_EQ(KvOnvifPlayRecordByTime(nullptr, nullptr), 0);
    EXPECT_EQ(KvOnvifSetRTSPLiveCommand(nullptr, nullptr), 0);
    EXPECT_EQ(KvOnvifStartRtspLive(nullptr), nullptr);
    void *none = nullptr;
    KvOnvifStopRtspLive(&none);
    KvOnvifSearchDevStop(&none);
    EXPECT_EQ(none, nullptr);
}

// The trust store of the ONVIF calls, read once per process; set for the
// program run again by the case below.
const char kTrustedCaDir[] = "KV_TEST_ONVIF_TRUSTED_CA";

bool runOpenssl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(kvtest::deadlineMs(60000)) && p.exitCode() == 0;
}

// A camera whose certificate chains to a CA of the system's trust store (here
// the test's own, through SSL_CERT_FILE) is taken as it is: nothing is pinned.
TEST_F(OnvifAdapter, a_certificate_the_system_trusts_is_taken_without_a_pin)
{
    if (!qEnvironmentVariableIsSet(kTrustedCaDir)) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path() + QLatin1Char('/');
        QFile ext(d + QStringLiteral("cam.ext"));
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        ext.close();
        ASSERT_TRUE(runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=test-ca",
                                "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                "keyUsage=critical,keyCertSign,cRLSign", "-keyout", d + "ca.key", "-out", d + "ca.crt"}));
        ASSERT_TRUE(runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=camera", "-keyout",
                                d + "cam.key", "-out", d + "cam.csr"}));
        ASSERT_TRUE(runOpenssl({"x509", "-req", "-in", d + "cam.csr", "-CA", d + "ca.crt", "-CAkey", d + "ca.key",
                                "-CAcreateserial", "-days", "2", "-extfile", d + "cam.ext", "-out", d + "cam.crt"}));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kTrustedCaDir), dir.path());
        env.insert(QStringLiteral("SSL_CERT_FILE"), d + QStringLiteral("ca.crt"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    kvtest::argumentsForOneCase(
                        QStringLiteral("OnvifAdapter.a_certificate_the_system_trusts_is_taken_without_a_pin")));
        ASSERT_TRUE(kvtest::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 4 * kWaitMs));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
        return;
    }
    const QString d = qEnvironmentVariable(kTrustedCaDir) + QLatin1Char('/');
    OnvifSim secure(QJsonObject{{"event_caps", kNoEvents}},
                    {QStringLiteral("--https"), QStringLiteral("--cert"), d + QStringLiteral("cam.crt"),
                     QStringLiteral("--key"), d + QStringLiteral("cam.key")});
    ASSERT_NE(secure.port(), 0);
    QJsonArray protocols{QJsonArray{"HTTP", true, QJsonArray{80}},
                         QJsonArray{"HTTPS", true, QJsonArray{secure.port()}},
                         QJsonArray{"RTSP", true, QJsonArray{554}}};
    OnvifSim plain(QJsonObject{{"protocols", protocols}, {"event_caps", kNoEvents}});
    kvnet::set_cert_pin_store(nullptr);
    Events e;
    const LoggedOutAtEnd held;
    const std::shared_ptr<kv_onvifs::device> &dev = held.dev;
    dev->login(connection(plain.port(), e));
    ASSERT_TRUE(e.wait([&] { return std::find(e.statuses.begin(), e.statuses.end(), 101u) != e.statuses.end(); }))
        << plain.errorText() << secure.errorText();
    EXPECT_FALSE(secure.requests(QStringLiteral("GetProfiles")).isEmpty());
    std::string pinned;
    EXPECT_FALSE(kvnet::cert_pins()->get("127.0.0.1:" + std::to_string(secure.port()), pinned))
        << "a certificate the system vouches for needs no pin";
}

// HTTPS offered in the protocol list: the device record is opened over HTTPS
// (the certificate pinned at first use); a changed certificate fails the
// login instead of falling back to plain HTTP.
TEST_F(OnvifAdapter, uses_https_when_offered_and_refuses_a_changed_certificate)
{
    OnvifSim secure(QJsonObject{{"event_caps", kNoEvents}}, {QStringLiteral("--https")});
    ASSERT_NE(secure.port(), 0);
    QJsonArray protocols{QJsonArray{"HTTP", true, QJsonArray{80}},
                         QJsonArray{"HTTPS", true, QJsonArray{secure.port()}},
                         QJsonArray{"RTSP", true, QJsonArray{554}}};
    OnvifSim plain(QJsonObject{{"protocols", protocols}, {"event_caps", kNoEvents}});
    const std::string pinKey = "127.0.0.1:" + std::to_string(secure.port());
    kvnet::cert_pins()->remove(pinKey);

    struct Case {
        bool changedCertificate;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.changedCertificate ? "changed certificate" : "first use");
        if (c.changedCertificate)
            kvnet::cert_pins()->put(pinKey, std::string(64, '0'));
        Events e;
        const LoggedOutAtEnd held;
        const std::shared_ptr<kv_onvifs::device> &dev = held.dev;
        dev->login(connection(plain.port(), e));
        if (!c.changedCertificate) {
            ASSERT_TRUE(e.wait([&] {
                return std::find(e.statuses.begin(), e.statuses.end(), 101u) != e.statuses.end();
            })) << plain.errorText() << secure.errorText();
            int https = -1;
            EXPECT_TRUE(dev->with_record([&](NVC_Dev_s &d) { https = d.https; }));
            EXPECT_EQ(https, 1);
            EXPECT_FALSE(secure.requests(QStringLiteral("GetProfiles")).isEmpty());
        } else {
            // Refused at every attempt, a new one 8 s after each failure, and
            // never taken over plain HTTP instead.
            ASSERT_TRUE(e.wait([&] { return std::count(e.statuses.begin(), e.statuses.end(), 0u) >= 2; },
                               kWaitMs + kv_onvifs::kSuperviseSeconds * 1000))
                << testing::PrintToString(e.statusCopy());
            const auto s = e.statusCopy();
            EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.begin() + 3), (std::vector<uint32_t>{0, 2, 0}));
            EXPECT_EQ(std::find(s.begin(), s.end(), 101u), s.end()) << testing::PrintToString(s);
            EXPECT_FALSE(dev->with_record([](NVC_Dev_s &) {}));
            EXPECT_TRUE(plain.requests(QStringLiteral("GetProfiles")).isEmpty());
            std::string pinned;
            ASSERT_TRUE(kvnet::cert_pins()->get(pinKey, pinned));
            EXPECT_EQ(pinned, std::string(64, '0')) << "the refused certificate does not replace the pin";
        }
    }
    kvnet::cert_pins()->remove(pinKey);
}

// A camera that lists HTTPS where no TLS is served (a port that speaks plain
// HTTP, or one nobody listens on) logs in over HTTP with the HTTP record.
TEST_F(OnvifAdapter, https_listed_but_not_served_logs_in_over_http)
{
    OnvifSim noTls(QJsonObject{{"event_caps", kNoEvents}});
    ASSERT_NE(noTls.port(), 0);
    // A port that was free a moment ago and that nobody listens on.
    const uint16_t closed = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        uint16_t port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }();
    ASSERT_NE(closed, 0);
    struct Case {
        const char *name;
        int httpsPort;
    };
    for (const Case c : {Case{"plain_http_on_the_https_port", noTls.port()}, Case{"nothing_listening", closed}}) {
        SCOPED_TRACE(c.name);
        QJsonArray protocols{QJsonArray{"HTTP", true, QJsonArray{80}},
                             QJsonArray{"HTTPS", true, QJsonArray{c.httpsPort}}};
        OnvifSim plain(QJsonObject{{"protocols", protocols}, {"event_caps", kNoEvents}});
        Events e;
        const LoggedOutAtEnd held;
        const std::shared_ptr<kv_onvifs::device> &dev = held.dev;
        dev->login(connection(plain.port(), e));
        ASSERT_TRUE(e.wait([&] { return std::find(e.statuses.begin(), e.statuses.end(), 101u) != e.statuses.end(); }))
            << testing::PrintToString(e.statusCopy()) << plain.errorText();
        EXPECT_EQ(e.statusCopy(), (std::vector<uint32_t>{0, 101}));
        int https = -1;
        EXPECT_TRUE(dev->with_record([&](NVC_Dev_s &d) { https = d.https; }));
        EXPECT_EQ(https, 0);
        EXPECT_FALSE(plain.requests(QStringLiteral("GetProfiles")).isEmpty());
    }
}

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

// ---- live video ----------------------------------------------------------------

struct LiveCase {
    const char *uriHost;
    const char *rtspAuth;
    const char *password;   // the ONVIF service asks for none
    bool frames;
    uint32_t refusedCode;   // 0: none expected
    int uriBytes = 0;       // the stream address made this long (0: as the camera writes it)
};

class LiveView : public OnvifAdapter, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveView, plays_from_the_device_address_and_never_sends_basic_elsewhere)
{
    const LiveCase &c = GetParam();
    OnvifSim sim(QJsonObject{{"event_caps", kNoEvents},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}},
                             {"rtsp", QJsonObject{{"uri_host", c.uriHost}, {"auth", c.rtspAuth}, {"decoy", true},
                                                  {"uri_bytes", c.uriBytes}}}});
    Events e;
    Connection handle_(connection(sim.port(), e, c.password));
    void *&handle = handle_.handle;
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    KvNetPreviewParam live{};
    live.channel = 0;
    live.stream_type = 0;
    live.data_callback = onFrame;
    live.status_callback = onLiveStatus;
    live.user = &e;
    const int stream = KvOnvifStartPreview(handle, &live);
    EXPECT_GE(stream, 2);
    if (c.frames) {
        ASSERT_TRUE(e.wait([&] { return e.frames >= 10; }));
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_TRUE(e.frameHeadsConsistent);
    }
    if (c.refusedCode) {
        ASSERT_TRUE(e.wait([&] {
            return std::find(e.liveStatuses.begin(), e.liveStatuses.end(), c.refusedCode) != e.liveStatuses.end();
        }));
    }
    EXPECT_TRUE(KvOnvifStopPreview(handle, stream));
    EXPECT_FALSE(KvOnvifStopPreview(handle, 0));
    EXPECT_TRUE(KvOnvifStopPreview(handle, 999));
    const int framesAtStop = [&] {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        return e.frames;
    }();
    KvOnvifConnectionStop(&handle);
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_EQ(e.frames, framesAtStop); // nothing arrives after the stop returned
    }
    // The host that only the camera named: tried when it differs from the
    // device's address, and never given credentials in clear.
    int decoyRequests = 0;
    for (const QJsonObject &o : sim.requests()) {
        if (o.value("kind").toString() != "rtsp_decoy")
            continue;
        ++decoyRequests;
        EXPECT_FALSE(o.value("authorization").toString().startsWith("Basic")) << o.value("request").toString().toStdString();
    }
    if (std::string(c.uriHost) == "127.0.0.1")
        EXPECT_EQ(decoyRequests, 0);
    int describes = 0;
    for (const QJsonObject &o : sim.requests()) {
        if (o.value("kind").toString() != "rtsp_describe")
            continue;
        ++describes;
        // The address asked is the camera's whole, never one cut to a field.
        if (c.uriBytes > 0)
            EXPECT_EQ(o.value("uri").toString().size(), c.uriBytes) << o.value("uri").toString().toStdString();
    }
    // A stream address without a host opens no second connection: an empty
    // host would reach this computer's own RTSP service. One too long for its
    // field is none: nothing is asked of the camera's RTSP service.
    if (std::string(c.uriHost).empty())
        EXPECT_EQ(describes, 1);
    if (c.uriBytes > 1023)
        EXPECT_EQ(describes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LiveView,
    ::testing::Values(LiveCase{"127.0.0.1", "none", "secret", true, 0}, LiveCase{"127.0.0.2", "basic", "secret", true, 0},
                      LiveCase{"", "none", "secret", true, 0},
                      // Refused credentials are told at once: the client gives up
                      // for good, and the view would stay black without a word.
                      LiveCase{"127.0.0.1", "digest", "wrong", false, kv_onvifs::kLiveRefused},
                      // A stream address longer than 255 bytes plays whole; one
                      // longer than its field is refused, and the window says
                      // the stream did not open.
                      LiveCase{"127.0.0.1", "none", "secret", true, 0, 300},
                      LiveCase{"127.0.0.1", "none", "secret", false, kv_onvifs::kLiveClosed, 1124}));

// A camera that names its H.265 stream "H265" in Media 1 (outside that
// service's enumeration, so not a strict one) logs in and plays live.
TEST_F(OnvifAdapter, a_media1_h265_camera_opens_live)
{
    QJsonArray profiles;
    profiles.append(QJsonObject{{"token", "Profile_1"}, {"name", "main"}, {"encoding", "H265"}, {"width", 320},
                                {"height", 240}, {"source", "VideoSource_0"}});
    QJsonObject config = rtspCamera();
    config.insert("strict", false);
    config.insert("profiles", profiles);
    config.insert("rtsp", QJsonObject{{"uri_host", "127.0.0.1"}, {"codec", "h265"}});
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    const int stream = startLive(handle, e);
    EXPECT_GE(stream, 2);
    ASSERT_TRUE(e.wait([&] { return e.frames >= 10; }));
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_TRUE(e.frameHeadsConsistent);
        EXPECT_EQ(e.lastVideoCodec, 8) << "H.265 frames";
    }
    EXPECT_TRUE(KvOnvifStopPreview(handle, stream));
}

// A Media 1 camera with an H.265 main stream: Media 1 cannot describe
// H.265, so the camera lists that profile without a VideoEncoderConfiguration,
// and its sub stream after it with sequential tokens. The camera logs in at
// once, with both streams of its one source in its first channel, also when
// its capabilities count a second video source; main and sub stream play.
struct H265MainCase {
    const char *name;
    int videoSources;
    const char *report;
};

class H265Main : public OnvifAdapter, public ::testing::WithParamInterface<H265MainCase> {};

TEST_P(H265Main, is_the_main_stream_of_a_media1_camera)
{
    const H265MainCase &c = GetParam();
    QJsonObject config = rtspCamera();
    config.insert("device_io", QJsonObject{{"VideoSources", c.videoSources}, {"RelayOutputs", 0}});
    config.insert("profiles", QJsonArray{QJsonObject{{"token", "Profile_1"}, {"name", "main"}, {"encoder", false},
                                                     {"source", "VideoSource_0"}},
                                         QJsonObject{{"token", "Profile_2"}, {"name", "sub"}, {"encoding", "H264"},
                                                     {"width", 320}, {"height", 240}, {"source", "VideoSource_0"}}});
    config.insert("rtsp", QJsonObject{{"uri_host", "127.0.0.1"}, {"codec", "h265"}});
    OnvifSim sim(config);
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(loggedIn(e)) << sim.errorText() << testing::PrintToString(e.statusCopy());
    EXPECT_EQ(e.statusCopy(), (std::vector<uint32_t>{0, 101})) << "logged in at the first try";
    ASSERT_TRUE(e.wait([&] { return e.count(kv_onvifs::kAlarmChannelStatus) > 0; }));
    {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        EXPECT_EQ(e.alarms.front().second, c.report);
    }
    QStringList asked;
    for (const QJsonObject &r : sim.requests(QStringLiteral("GetStreamUri")))
        asked << OnvifSim::value(r, QStringLiteral("ProfileToken"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Profile_1"), QStringLiteral("Profile_2")}));
    Events main;
    Events sub;
    KvNetPreviewParam live{};
    live.data_callback = onFrame;
    live.status_callback = onLiveStatus;
    live.user = &main;
    const int mainStream = KvOnvifStartPreview(handle, &live);
    live.stream_type = 1;
    live.user = &sub;
    const int subStream = KvOnvifStartPreview(handle, &live);
    EXPECT_GE(mainStream, 2);
    EXPECT_GE(subStream, 2);
    EXPECT_NE(mainStream, subStream);
    ASSERT_TRUE(main.wait([&] { return main.frames >= 10; })) << sim.errorText();
    ASSERT_TRUE(sub.wait([&] { return sub.frames >= 10; })) << sim.errorText();
    {
        std::lock_guard<std::recursive_mutex> lock(main.m);
        EXPECT_EQ(main.lastVideoCodec, 8) << "H.265 frames";
    }
    EXPECT_TRUE(KvOnvifStopPreview(handle, mainStream));
    EXPECT_TRUE(KvOnvifStopPreview(handle, subStream));
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, H265Main,
    ::testing::Values(H265MainCase{"one_video_source", 1, R"({"data":[{"ChnStatus":2}]})"},
                      H265MainCase{"a_second_video_source_counted", 2, R"({"data":[{"ChnStatus":2},{"ChnStatus":0}]})"}),
    [](const ::testing::TestParamInfo<H265MainCase> &i) { return std::string(i.param.name); });

TEST_F(OnvifAdapter, replays_a_recording_and_plays_a_given_address)
{
    OnvifSim sim(rtspCamera());
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();

    KvNetRecordPlayParamEx replay{};
    replay.begin = KvNetRecordTime{2026, 12, 1, 3, 4, 5, 0};
    replay.end = KvNetRecordTime{2026, 12, 1, 4, 0, 0, 0};
    replay.data_callback = onReplayFrame;
    replay.status_callback = onLiveStatus;
    replay.user = &e;
    const int stream = KvOnvifPlayRecordByTime(handle, &replay);
    ASSERT_GT(stream, 0) << sim.errorText();
    ASSERT_TRUE(e.wait([&] { return e.frames >= 5; }));
    EXPECT_TRUE(e.wait([&] {
        return std::find(e.liveStatuses.begin(), e.liveStatuses.end(), uint32_t(kv_onvifs::kReplayPlaying)) !=
               e.liveStatuses.end();
    }));
    rtsp_play_control control{};
    EXPECT_EQ(KvOnvifSetRTSPLiveCommand(handle, &control), 1);
    EXPECT_EQ(KvOnvifSetRTSPLiveCommand(handle, nullptr), 0);
    EXPECT_TRUE(KvOnvifStopPlayRecord(handle, stream));

    // A given address, played by a device object that never logs in: its host
    // and path from the address, its port from the record; 201 first, then frames.
    KvNetPreviewParam main{};
    const std::string streamUri = kv_onvifs::device_of(handle)->get_rtsp_url(main);
    kv_onvifs::rtsp_address parts;
    ASSERT_TRUE(kv_onvifs::split_rtsp_address(streamUri, parts)) << streamUri;
    Events g;
    const std::string url = "rtsp://127.0.0.1/stream?given=1";
    _Onvif_rtsp_live_ given{};
    given.url = url.c_str();
    given.port = uint16_t(std::stoi(parts.port));
    given.user = "admin";
    given.password = "secret";
    given.frame_callback = onFrame;
    given.status_callback = onLiveStatus;
    given.user_data = &g;
    void *live = KvOnvifStartRtspLive(&given);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(g.wait([&] { return g.frames >= 5; }));
    KvOnvifStopRtspLive(&live);
    EXPECT_EQ(live, nullptr);
    std::lock_guard<std::recursive_mutex> lock(g.m);
    ASSERT_FALSE(g.liveStatuses.empty());
    EXPECT_EQ(g.liveStatuses.front(), uint32_t(kv_onvifs::kLiveAnnounce));
}

// A camera of two channels (video sources VS_A and VS_B) whose first listed
// recording is the second channel's; its recording search answers in states.
QJsonObject twoChannelRecorder(const QJsonArray &states)
{
    QJsonObject camera = rtspCamera();
    camera.insert("device_io", QJsonObject{{"VideoSources", 2}, {"RelayOutputs", 0}});
    camera.insert("video_sources", QJsonArray{"VS_A", "VS_B"});
    camera.insert("profiles", QJsonArray{QJsonObject{{"token", "MainA"}, {"name", "a"}, {"source", "VS_A"}},
                                         QJsonObject{{"token", "MainB"}, {"name", "b"}, {"source", "VS_B"}}});
    camera.insert("recordings", QJsonArray{QJsonObject{{"token", "RecB"}, {"source", "VS_B"}},
                                           QJsonObject{{"token", "RecA"}, {"source", "VS_A"}}});
    camera.insert("recording_states", states);
    camera.insert("recording_handout", "incremental");
    return camera;
}

struct ReplayChannelCase {
    uint32_t channel;
    const char *recording;
    std::vector<const char *> states;
    const char *name;
};

class ReplayOfChannel : public OnvifAdapter, public ::testing::WithParamInterface<ReplayChannelCase> {};

// The replay of a channel plays that channel's recording, never the first
// one the camera lists; a search the camera answers Searching is asked
// again until it completes.
TEST_P(ReplayOfChannel, plays_the_recording_of_its_channel)
{
    const ReplayChannelCase &c = GetParam();
    QJsonArray states;
    for (const char *st : c.states)
        states.append(st);
    OnvifSim sim(twoChannelRecorder(states));
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    KvNetRecordPlayParamEx replay{};
    replay.channel = c.channel;
    replay.begin = KvNetRecordTime{2026, 12, 1, 3, 4, 5, 0};
    replay.end = KvNetRecordTime{2026, 12, 1, 4, 0, 0, 0};
    replay.data_callback = onReplayFrame;
    replay.user = &e;
    const int stream = KvOnvifPlayRecordByTime(handle_.handle, &replay);
    ASSERT_GT(stream, 0) << sim.errorText();
    EXPECT_EQ(sim.requests(QStringLiteral("GetRecordingSearchResults")).size(), c.states.size());
    const QList<QJsonObject> asked = sim.requests(QStringLiteral("GetReplayUri"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(OnvifSim::value(asked[0], QStringLiteral("RecordingToken")), QLatin1String(c.recording));
    ASSERT_TRUE(e.wait([&] { return !sim.ofKind("rtsp_describe").isEmpty(); })) << sim.errorText();
    const QString described = sim.ofKind("rtsp_describe").first().value(QStringLiteral("uri")).toString();
    EXPECT_TRUE(described.contains(QStringLiteral("rec=") + QLatin1String(c.recording) + QLatin1Char('&')))
        << described.toStdString();
    EXPECT_TRUE(e.wait([&] { return e.frames >= 5; }));
    EXPECT_TRUE(KvOnvifStopPlayRecord(handle_.handle, stream));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayOfChannel,
    ::testing::Values(ReplayChannelCase{0, "RecA", {"Completed"}, "first_channel"},
                      ReplayChannelCase{1, "RecB", {"Completed"}, "second_channel"},
                      ReplayChannelCase{1, "RecB", {"Searching", "Searching", "Completed"},
                                        "second_channel_after_two_searching_answers"}),
    [](const ::testing::TestParamInfo<ReplayChannelCase> &i) { return std::string(i.param.name); });

// A channel the camera has no recording of is not replayed from another's.
TEST_F(OnvifAdapter, a_channel_without_a_recording_is_not_replayed)
{
    QJsonObject camera = twoChannelRecorder(QJsonArray{"Completed"});
    camera.insert("recordings", QJsonArray{QJsonObject{{"token", "RecA"}, {"source", "VS_A"}}});
    OnvifSim sim(camera);
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    KvNetRecordPlayParamEx replay{};
    replay.channel = 1;
    replay.begin = KvNetRecordTime{2026, 12, 1, 3, 4, 5, 0};
    replay.end = KvNetRecordTime{2026, 12, 1, 4, 0, 0, 0};
    replay.data_callback = onReplayFrame;
    replay.user = &e;
    EXPECT_EQ(KvOnvifPlayRecordByTime(handle_.handle, &replay), 0);
    EXPECT_TRUE(sim.requests(QStringLiteral("GetReplayUri")).isEmpty());
}

TEST_F(OnvifAdapter, live_view_reports_a_drop_and_the_reconnection)
{
    OnvifSim sim(rtspCamera());
    Events e;
    Connection handle_(connection(sim.port(), e));
    void *&handle = handle_.handle;
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    const int stream = startLive(handle, e);
    ASSERT_TRUE(e.wait([&] { return e.frames >= 5; }));
    const std::string answer = post(sim.port(), "GET /rtsp/drop HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_NE(answer.find("dropped 1"), std::string::npos) << answer;
    // The RTSP client connects again by itself after its retry delay.
    ASSERT_TRUE(e.wait([&] {
        const auto closed = std::find(e.liveStatuses.begin(), e.liveStatuses.end(), uint32_t(kv_onvifs::kLiveClosed));
        return closed != e.liveStatuses.end() &&
               std::find(closed, e.liveStatuses.end(), uint32_t(kv_onvifs::kLivePlaying)) != e.liveStatuses.end();
    }, 40000)) << [&] {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        return testing::PrintToString(e.liveStatuses);
    }();
    const int before = [&] {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        return e.frames;
    }();
    EXPECT_TRUE(e.wait([&] { return e.frames >= before + 5; }));
    EXPECT_TRUE(KvOnvifStopPreview(handle, stream));
}

// Logins, live views and logouts from several threads at once against one
// camera: every stop returns and nothing is delivered once it has (meant also
// for the sanitizer builds).
TEST_F(OnvifAdapter, login_logout_and_stream_storm_ends_cleanly)
{
    OnvifSim sim(rtspCamera());
    constexpr int kThreads = 3;
    constexpr int kRounds = 4;
    std::atomic<int> logins{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                Events e;
                Connection c(connection(sim.port(), e));
                if (!loggedIn(e)) {
                    ADD_FAILURE() << "no login: " << testing::PrintToString(e.statusCopy());
                    continue;
                }
                ++logins;
                KvNetPreviewParam live{};
                live.data_callback = onFrame;
                live.status_callback = onLiveStatus;
                live.user = &e;
                const int stream = KvOnvifStartPreview(c.handle, &live);
                if (r % 2 == 0)
                    e.wait([&] { return e.frames > 0; }, 5000);
                if (r % 3 == 0)
                    KvOnvifStopPreview(c.handle, stream); // else the logout stops it
                // e goes right after the stop: a late callback would write to freed memory.
                KvOnvifConnectionStop(&c.handle);
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    EXPECT_EQ(logins.load(), kThreads * kRounds);
}

// A camera whose replay address names no times (the ONVIF form); with
// recorded, its stream is a recording that can be sought.
QJsonObject untimedReplayCamera(bool recorded)
{
    QJsonObject camera = rtspCamera();
    camera.insert(QStringLiteral("rtsp"),
                  QJsonObject{{"uri_host", "127.0.0.1"}, {"replay_times", false}, {"recorded", recorded}});
    return camera;
}

// Replays 03:04:05 to 04:00:00 UTC of 1 December 2026; the stream's number.
int replayTheFirstHour(void *handle, Events &e)
{
    KvNetRecordPlayParamEx replay{};
    replay.begin = KvNetRecordTime{2026, 12, 1, 3, 4, 5, 0};
    replay.end = KvNetRecordTime{2026, 12, 1, 4, 0, 0, 0};
    replay.data_callback = onReplayFrame;
    replay.user = &e;
    return KvOnvifPlayRecordByTime(handle, &replay);
}

const char *const kFirstHourRange = "clock=20261201T030405Z-20261201T040000Z";

// A replay address in the ONVIF form names no times: the replay starts and
// asks for them in the Range of PLAY (the simulator's live test pattern
// cannot be sought to them, so no frames are awaited here).
TEST_F(OnvifAdapter, replay_of_a_uri_without_times_asks_them_in_the_play_range)
{
    OnvifSim sim(untimedReplayCamera(false));
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    const int stream = replayTheFirstHour(handle_.handle, e);
    ASSERT_GT(stream, 0) << sim.errorText();
    EXPECT_FALSE(sim.requests(QStringLiteral("GetReplayUri")).isEmpty());
    ASSERT_TRUE(e.wait([&] { return !sim.ofKind("rtsp_play").isEmpty(); })) << sim.errorText();
    EXPECT_EQ(sim.ofKind("rtsp_play").last().value(QStringLiteral("range")).toString(), QLatin1String(kFirstHourRange));
    EXPECT_TRUE(KvOnvifStopPlayRecord(handle_.handle, stream));
}

// The microseconds of the local wall clock at a UTC time, as frames give it.
uint64_t localMicroseconds(time_t utc)
{
    tm local{};
    localtime_r(&utc, &local);
    return uint64_t(int64_t(utc) + local.tm_gmtoff) * 1000000u;
}

// The same replay from a recorder that can seek (GStreamer's RTSP server over
// a non-live source, each packet dated by the ONVIF replay extension): the
// frames come, dated from the start the replay asked for on.
TEST_F(OnvifAdapter, replay_of_a_uri_without_times_plays_frames_with_their_recording_times)
{
    OnvifSim sim(untimedReplayCamera(true));
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    const int stream = replayTheFirstHour(handle_.handle, e);
    ASSERT_GT(stream, 0) << sim.errorText();
    ASSERT_TRUE(e.wait([&] { return e.frames >= 25; })) << [&] {
        std::lock_guard<std::recursive_mutex> lock(e.m);
        return e.frames;
    }() << " frames " << sim.errorText();
    EXPECT_TRUE(KvOnvifStopPlayRecord(handle_.handle, stream));
    EXPECT_EQ(sim.ofKind("rtsp_play").last().value(QStringLiteral("range")).toString(), QLatin1String(kFirstHourRange));
    std::lock_guard<std::recursive_mutex> lock(e.m);
    EXPECT_TRUE(e.frameHeadsConsistent);
    ASSERT_GE(e.frameTimes.size(), 25u);
    const uint64_t start = localMicroseconds(1796094245); // 2026-12-01T03:04:05Z
    // Within the recording's first minutes, never the time they arrived at.
    EXPECT_GE(e.frameTimes.front(), start) << e.frameTimes.front();
    EXPECT_LT(e.frameTimes.back(), start + 120000000u) << e.frameTimes.back();
    EXPECT_TRUE(std::is_sorted(e.frameTimes.begin(), e.frameTimes.end()));
    EXPECT_GT(e.frameTimes.back(), e.frameTimes.front());
}

} // namespace
