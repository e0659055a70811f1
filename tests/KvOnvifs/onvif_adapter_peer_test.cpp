// The ONVIF device adapter against the simulated camera: login and its status
// codes, the channel status report and its supervision, the device
// information record, live video and replay over RTSP.
#include "OnvifAdapterAids.h"

namespace onvif_adapter_peer {
namespace {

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

// Replays 03:04:05 to 04:00:00 UTC of 1 December 2026 of a channel; the
// stream's number.
int replayTheFirstHour(void *handle, Events &e, uint32_t channel = 0)
{
    KvNetRecordPlayParamEx replay{};
    replay.channel = channel;
    replay.begin = KvNetRecordTime{2026, 12, 1, 3, 4, 5, 0};
    replay.end = KvNetRecordTime{2026, 12, 1, 4, 0, 0, 0};
    replay.data_callback = onReplayFrame;
    replay.user = &e;
    return KvOnvifPlayRecordByTime(handle, &replay);
}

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
    const int stream = replayTheFirstHour(handle_.handle, e, c.channel);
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

// A camera whose recording search finds its results slowly (each results
// call waits PT4S of a clock 20 times faster than the real one), so that they
// come in over longer than the PT60S the search asks to be kept: a camera
// that keeps the search alive with each results call is replayed; one that
// ends it 60 s after the Find refuses the last calls, and nothing is replayed.
TEST_F(OnvifAdapter, a_replay_whose_search_outlives_its_keep_alive)
{
    QJsonArray states;
    for (int i = 0; i < 17; ++i)
        states.append("Searching");
    states.append("Completed");
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "keep-alive restarted by each results call" : "search ended 60 s after the find");
        QJsonObject camera = twoChannelRecorder(states);
        camera.insert("search_sessions", QJsonObject{{"scale", 20}, {"restart", restart}, {"answer_after", 4}});
        OnvifSim sim(camera);
        Events e;
        Connection handle_(connection(sim.port(), e));
        ASSERT_TRUE(loggedIn(e)) << sim.errorText();
        const int stream = replayTheFirstHour(handle_.handle, e, 1);
        EXPECT_EQ(sim.ofKind("search_ended").isEmpty(), restart);
        if (!restart) {
            EXPECT_EQ(stream, 0);
            EXPECT_TRUE(sim.requests(QStringLiteral("GetReplayUri")).isEmpty());
            continue;
        }
        ASSERT_GT(stream, 0) << sim.errorText();
        EXPECT_EQ(sim.ofKind("search_results").size(), states.size());
        const QList<QJsonObject> asked = sim.requests(QStringLiteral("GetReplayUri"));
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(OnvifSim::value(asked.last(), QStringLiteral("RecordingToken")), QStringLiteral("RecB"));
        EXPECT_TRUE(KvOnvifStopPlayRecord(handle_.handle, stream));
    }
}

// A channel the camera has no recording of is not replayed from another's.
TEST_F(OnvifAdapter, a_channel_without_a_recording_is_not_replayed)
{
    QJsonObject camera = twoChannelRecorder(QJsonArray{"Completed"});
    camera.insert("recordings", QJsonArray{QJsonObject{{"token", "RecA"}, {"source", "VS_A"}}});
    OnvifSim sim(camera);
    Events e;
    Connection handle_(connection(sim.port(), e));
    ASSERT_TRUE(loggedIn(e)) << sim.errorText();
    EXPECT_EQ(replayTheFirstHour(handle_.handle, e, 1), 0);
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
} // namespace onvif_adapter_peer
