// The ONVIF device adapter's sessions against the simulated camera: service
// addresses as paths alone, a slow Digest camera beside the alarm thread, a
// channel that gains profiles, and HTTPS with a pinned certificate.
#include "OnvifAdapterAids.h"

namespace onvif_adapter_peer {
namespace {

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

} // namespace
} // namespace onvif_adapter_peer
