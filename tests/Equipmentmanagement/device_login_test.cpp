// Login and logout of a device: the login request, the connection facts, the
// lock-out, the state texts, re-login paths and the PoE switch clock, against
// the recording fake of the device SDK wrapper and a scripted HTTP device.
#include "DeviceTestAids.h"
#include "FakeDeviceServer.h"
#include "FakeOnvif.h"
#include "KvTestSupport.h"
#include "httpObj.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevThread.h"

#include <QMutex>
#include <functional>
#include <cstdlib>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>

namespace {
struct LoginCase {
    const char *name;
    int loginType;
    const char *address;
    const char *p2pId;
    const char *ipOrId;
    int factoryType;
    int portType;
    int port;
    int webPort;
    int mediaPort;
    const char *wantTarget;
    int wantPort;
    const char *wantProtocol; // nullptr: absent
};

const LoginCase kLoginCases[] = {
    {"leading_zeros_dropped", 0, "010.000.000.001", "", "", 0, 3, 9000, 0, 0, "10.0.0.1", 9000, "auto"},
    {"host_name_unchanged", 0, "cam.example", "", "", 0, 2, 9000, 0, 0, "cam.example", 9000, "media"},
    {"p2p_id_cut_to_forty", 1, "", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ0123456789", "", 0, 2, 9000, 0, 8000,
     "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ", 8000, "media"},
    {"p2p_argument_wins", 2, "", "STORED", "GIVEN", 6, 2, 9000, 0, 0, "GIVEN", 9000, "media"},
    {"https_uses_web_port", 0, "10.1.1.1", "", "", 7, 1, 9000, 443, 0, "10.1.1.1", 443, "https"},
    {"http_falls_back_to_port", 0, "10.1.1.1", "", "", 0, 0, 81, 0, 0, "10.1.1.1", 81, "http"},
    {"auto_takes_web_port", 0, "10.1.1.1", "", "", 0, 3, 9000, 80, 0, "10.1.1.1", 80, "auto"},
};
} // namespace

class LoginRequestTest : public DeviceTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginRequestTest, builds_the_login_request)
{
    const LoginCase c = GetParam();
    device->m_loginType = c.loginType;
    device->m_address = QString::fromLatin1(c.address);
    device->m_p2pId = QString::fromLatin1(c.p2pId);
    device->m_factoryType = c.factoryType;
    device->m_loginPortType = c.portType;
    device->m_port = quint16(c.port);
    device->m_webPort = quint16(c.webPort);
    device->m_mediaPort = quint16(c.mediaPort);
    device->m_user = QStringLiteral("admin");
    device->m_password = QStringLiteral("pw");
    device->login(false, true, QString::fromLatin1(c.ipOrId));
    ASSERT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
    EXPECT_EQ(loginJson.value(QStringLiteral("ip or id")).toString(), QString::fromLatin1(c.wantTarget));
    EXPECT_EQ(loginJson.value(QStringLiteral("media port")).toInt(), c.wantPort);
    if (c.wantProtocol)
        EXPECT_EQ(loginJson.value(QStringLiteral("real_protocol")).toString(), QLatin1String(c.wantProtocol));
    else
        EXPECT_FALSE(loginJson.contains(QStringLiteral("real_protocol")));
    const bool automatic = c.wantProtocol && QByteArray(c.wantProtocol) == "auto";
    EXPECT_EQ(loginJson.contains(QStringLiteral("enable_new_cgi_check")), automatic);
    EXPECT_EQ(loginJson.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(loginJson.value(QStringLiteral("password")).toString(), QStringLiteral("pw"));
    EXPECT_EQ(loginJson.value(QStringLiteral("remote_terminal_info")).toString(), QStringLiteral("VMS"));
    EXPECT_EQ(loginJson.value(QStringLiteral("p2p type")).toString(), DeviceIteminfo::s_devtype.at(c.loginType));
    EXPECT_FALSE(loginJson.value(QStringLiteral("register_uid")).toString().isEmpty());
    const QJsonObject ext = QJsonDocument::fromJson(
                                loginJson.value(QStringLiteral("event_check_ext_data")).toString().toUtf8())
                                .object();
    EXPECT_TRUE(ext.value(QStringLiteral("ext_data")).toObject().contains(QStringLiteral("subscribe_type")));
    // The login changes no state by itself.
    EXPECT_EQ(device->m_connectStatus, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginRequestTest, ::testing::ValuesIn(kLoginCases),
                         [](const ::testing::TestParamInfo<LoginCase> &info) { return std::string(info.param.name); });

namespace {
struct CapturingOnvif : FakeOnvif {
    QJsonObject request;
    int login(void *, device_login_param *param) override
    {
        request = QJsonDocument::fromJson(QByteArray(param->json)).object();
        return 0;
    }
};
} // namespace

TEST_F(DeviceTest, onvif_camera_logs_in_without_protocol_choice)
{
    CapturingOnvif onvif;
    kvSetOnvifBackend(&onvif);
    device->m_factoryType = 3;
    device->m_loginPortType = 2;
    device->m_port = 8080;
    device->m_webPort = 80;
    device->login(false, true, QString());
    EXPECT_EQ(onvif.request.value(QStringLiteral("media port")).toInt(), 8080);
    EXPECT_FALSE(onvif.request.contains(QStringLiteral("real_protocol")));
    EXPECT_FALSE(onvif.request.contains(QStringLiteral("enable_new_cgi_check")));
    device->logout(false, false, false, true);
    drainEvents();
    kvSetOnvifBackend(nullptr);
}

TEST_F(DeviceTest, second_login_makes_no_second_session_and_closing_client_makes_none)
{
    startLogin();
    devBase *first = device->m_conn;
    device->login(false, true, QString());
    EXPECT_EQ(device->m_conn, first);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
    device->logout(false, false, false, true);
    EXPECT_EQ(device->m_conn, nullptr);
    DeviceIteminfo::s_bLogoutAllDev = true;
    device->login(false, true, QString());
    DeviceIteminfo::s_bLogoutAllDev = false;
    EXPECT_EQ(device->m_conn, nullptr);
}

// A logout hands the session to the device worker, which destroys it after
// the jobs queued before. While the client closes the worker takes no new job:
// a session handed over then would live on with its connection timer
// reporting to a device already gone, so the logout destroys it at once.
TEST_F(DeviceTest, logout_destroys_the_session_on_the_device_worker_and_at_once_while_the_client_closes)
{
    ASSERT_TRUE(Model_ServiceLocator::GetDevThread()->isDevThreadRun());
    struct Case {
        const char *name;
        bool closing;
    };
    QMutex lock;
    QList<QThread *> endedOn;
    FakeSdk::instance().script("kv_device_logout", [&](FakeCall &) {
        QMutexLocker held(&lock);
        endedOn << QThread::currentThread();
        return std::intptr_t(0);
    });
    for (const Case &c : {Case{"logged in", false}, Case{"client closing", true}}) {
        {
            QMutexLocker held(&lock);
            endedOn.clear();
        }
        startLogin();
        DeviceIteminfo::s_bLogoutAllDev = c.closing;
        device->logout(false, false, false, true);
        DeviceIteminfo::s_bLogoutAllDev = false;
        EXPECT_EQ(device->m_conn, nullptr) << c.name;
        if (c.closing) {
            QMutexLocker held(&lock);
            ASSERT_EQ(endedOn.size(), 1) << "ended before the logout returns";
            EXPECT_EQ(endedOn.first(), QThread::currentThread());
            continue;
        }
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                QMutexLocker held(&lock);
                return endedOn.size() == 1;
            },
            5000))
            << c.name;
        QMutexLocker held(&lock);
        ASSERT_FALSE(endedOn.isEmpty()) << c.name;
        EXPECT_NE(endedOn.first(), QThread::currentThread()) << "the device worker ends it";
    }
    FakeSdk::instance().script("kv_device_logout", [](FakeCall &) { return std::intptr_t(0); });
}

// Once the device worker has stopped (the last logouts of a closing client)
// no job can touch the session any more, and the logout destroys it at once.
// In a child process: the worker of this one keeps running for the others.
TEST_F(DeviceTest, once_the_device_worker_has_stopped_a_logout_destroys_the_session_at_once)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kvDevThread *worker = Model_ServiceLocator::GetDevThread();
            worker->stopWork();
            const bool stopped = kvtest::waitUntil([&] { return !worker->isDevThreadRun(); }, 5000);
            device->login(false, true, QString());
            const bool loggedIn = device->m_conn != nullptr;
            const int before = FakeSdk::instance().count("kv_device_logout");
            device->logout(false, false, false, true);
            const bool ended = FakeSdk::instance().count("kv_device_logout") == before + 1;
            std::_Exit(stopped && loggedIn && ended && !device->m_conn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DeviceTest, a_device_deleted_while_logged_in_ends_its_session)
{
    // A delayed login may open a session after the last logout: the session
    // reports to the device object, so it must not outlive it.
    startLogin();
    EXPECT_EQ(FakeSdk::instance().count("kv_device_logout"), 0);
    device.reset();
    EXPECT_EQ(FakeSdk::instance().count("kv_device_logout"), 1);
}

TEST_F(DeviceTest, connection_facts_are_taken_from_every_report)
{
    startLogin();
    device->m_webPort = 80;
    report(R"({"status":"connecting","vid":43590,"pid":13107,"gid":13107,
               "info":{"protocol":"http","real_port":0,"real_ip_or_id":"10.0.0.2:80","ip":"10.0.0.2","port":80}})");
    EXPECT_EQ(device->m_vpg, QStringLiteral("aa46_3333_3333"));
    EXPECT_TRUE(device->isKvVTutkP2P());
    EXPECT_EQ(device->m_port, 9000);    // a zero real port leaves the port alone
    EXPECT_EQ(device->m_webPort, 0);    // but is written as the web port
    EXPECT_EQ(device->m_loginPortType, 0);
    EXPECT_EQ(device->m_realProtocol, 0);
    EXPECT_EQ(device->m_realIp, QStringLiteral("10.0.0.2:80"));
    EXPECT_EQ(device->m_realPort, 80);
    EXPECT_EQ(device->m_connectStatus, 0);

    report(R"({"status":"connecting","info":{"protocol":"media","real_port":9100,"isApiDev":true,
               "token":"t","cookie":"c","username":"operator","device_type":"IPC","password_enc":1}})");
    EXPECT_EQ(device->m_port, 9100);
    EXPECT_EQ(device->m_mediaPort, 9100);
    EXPECT_EQ(device->m_realProtocol, 2);
    EXPECT_EQ(device->m_token, QStringLiteral("t"));
    EXPECT_EQ(device->m_cookie, QStringLiteral("c"));
    EXPECT_EQ(device->m_user, QStringLiteral("operator"));
    EXPECT_EQ(device->m_apiDevIsIpc, 1);
    EXPECT_EQ(device->m_passwordEnc, 1);
    EXPECT_EQ(hooks.count(QStringLiteral("setGroupHttpApiMark 0 1")), 1);
}

TEST_F(DeviceTest, unknown_protocol_keeps_the_port_type)
{
    startLogin();
    report(R"({"status":"connecting","info":{"protocol":"other"}})");
    EXPECT_EQ(device->m_realProtocol, 2); // automatic mode counts as the media port
    device->m_loginPortType = 1;
    report(R"({"status":"connecting","info":{"protocol":""}})");
    EXPECT_EQ(device->m_realProtocol, 1);
}

TEST_F(DeviceTest, first_login_waits_for_a_password)
{
    startLogin();
    QSignalSpy status(device.get(), &DeviceIteminfo::sendConnectStatus);
    QSignalSpy enc(device.get(), &DeviceIteminfo::encInitPasswordApi);
    report(R"({"status":"first_login_flag","info":{"activation_pwd":true,"bHas_system_default_pwd":true}})");
    EXPECT_EQ(device->m_connectStatus, 15);
    EXPECT_TRUE(device->m_firstLoginPending);
    EXPECT_TRUE(device->m_activationPwd);
    EXPECT_TRUE(device->m_hasSystemDefaultPwd);
    EXPECT_FALSE(device->m_logined);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toInt(), 15);
    EXPECT_EQ(enc.count(), 0); // only in device-login mode
}

TEST_F(DeviceTest, closes_after_a_first_login_keep_the_device_awaiting_its_password)
{
    startLogin();
    report(R"({"status":"first_login_flag","info":{}})");
    ASSERT_EQ(device->m_connectStatus, 15);
    // The session ends its login on purpose and retries: three closes used to
    // turn the state to "connecting" and then drop the first-login mark.
    for (const char *status : {"close", "connecting", "close", "connect fail", "close"})
        reportStatus(status);
    EXPECT_EQ(device->m_connectStatus, 15);
    EXPECT_TRUE(device->m_firstLoginPending);
    // A refusal of a later login still shows.
    reportStatus("user or password error");
    EXPECT_EQ(device->m_connectStatus, 5);
    EXPECT_FALSE(device->m_firstLoginPending);
}

TEST_F(DeviceTest, lock_out_logs_out_and_counts_down)
{
    kv::setTimeScale(20);
    startLogin();
    device->updateDevLoginStatus(QJsonObject{{QStringLiteral("loginlimitcount"), 3}, {QStringLiteral("times"), 0}});
    drainEvents();
    EXPECT_EQ(device->m_connectStatus, -1);
    device->updateDevLoginStatus(QJsonObject{{QStringLiteral("loginlimitcount"), 3}, {QStringLiteral("times"), 2}});
    drainEvents();
    EXPECT_EQ(device->m_connectStatus, 12);
    EXPECT_EQ(device->m_conn, nullptr);
    EXPECT_EQ(device->m_loginLimitCount, QStringLiteral("3"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return device->m_lockSeconds == QLatin1String("0"); }, 3000));
    kv::setTimeScale(1);
    // Reaching zero does not log in by itself.
    EXPECT_EQ(device->m_conn, nullptr);
}

TEST(DeviceStateTexts, error_texts_are_empty_for_connecting_and_online_states)
{
    DeviceIteminfo dev;
    for (int state : {0, 1, 2, 3, 4, 13, 14, 18, -1, 20}) {
        dev.m_connectStatus = state;
        EXPECT_TRUE(dev.getErrorStatus().isEmpty()) << state;
    }
}

TEST(DeviceStateTexts, real_address_form)
{
    DeviceIteminfo dev;
    dev.m_address = QStringLiteral("192.168.001.010");
    EXPECT_EQ(dev.getRealIpOrID(QString()), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(dev.getRealIpOrID(QStringLiteral("host.local")), QStringLiteral("host.local"));
    EXPECT_EQ(dev.getRealIpOrID(QStringLiteral("256.1.1.1")), QStringLiteral("256.1.1.1"));
}

TEST(DeviceStateTexts, timezone_offset_names)
{
    const struct {
        const char *zone;
        const char *want;
    } rows[] = {{"Asia/Shanghai", "GMT+8:00"}, {"America/Bogota", "GMT-5:00"}, {"Australia/Brisbane", "GMT+10:00"},
                {"Asia/Kolkata", "GMT+5:30"}};
    for (const auto &r : rows) {
        const QDateTime t(QDate(2026, 1, 15), QTime(12, 0), QTimeZone(r.zone));
        EXPECT_EQ(DeviceIteminfo::getTimezoneDiff(t), QLatin1String(r.want)) << r.zone;
    }
}

TEST_F(DeviceTest, p2p_reregistration_only_for_p2p_kinds)
{
    startLogin();
    devBase *first = device->m_conn;
    const int started = logins;
    device->m_realIpOrId = QStringLiteral("NEWID");
    QMetaObject::invokeMethod(device.get(), "ResetLoginDev");
    EXPECT_EQ(device->m_conn, first);
    EXPECT_EQ(logins, started);
    device->m_loginType = 2;
    QMetaObject::invokeMethod(device.get(), "ResetLoginDev");
    ASSERT_NE(device->m_conn, nullptr);
    // A new session, counted by its login: the new object may take the freed
    // one's address.
    EXPECT_EQ(logins, started + 1);
    EXPECT_EQ(loginJson.value(QStringLiteral("ip or id")).toString(), QStringLiteral("NEWID"));
}

// Every way the client logs a device out to log it in again at once tells
// the receivers of the logout that a new session follows (the live windows
// keep their channels for it): a new login asked for (remote settings, a
// password, a trusted certificate), the device ending its logged-in
// session, a P2P device registered again. A refused login (a lock-out, the
// refused new login after an ended session) tells the same with no new
// login: its windows wait, off line, for the operator's next edit. Only a
// logout for good tells that none follows.
TEST_F(DeviceTest, a_logout_tells_its_receivers_whether_a_new_session_follows)
{
    scriptSession(R"({})", 1, 0, 4);
    device->m_channelNum = 1;
    QList<bool> told;
    QObject receiver;
    QObject::connect(device.get(), &DeviceIteminfo::DevLogout, &receiver,
                     [&](qulonglong, int) { told << device->replacesSession(); });
    const auto loggedIn = [&] {
        if (!device->m_conn)
            startLogin();
        reportStatus("success");
        ASSERT_TRUE(device->isLoggedIn());
    };
    const struct {
        const char *name;
        std::function<void()> act;
        bool keeps;
        bool newLogin;
    } cases[] = {
        {"a new login asked for", [&] { device->ResetLoginCurDev(false, false, true); }, true, true},
        {"the device ends the session", [&] { reportStatus("user or password error"); }, true, true},
        {"a P2P device registered again",
         [&] {
             device->m_loginType = 2;
             QMetaObject::invokeMethod(device.get(), "ResetLoginDev");
             device->m_loginType = 0;
         },
         true, true},
        {"a logout for good", [&] { device->logout(false, true, true, true); }, false, false},
        {"a lock-out",
         [&] {
             device->updateDevLoginStatus(
                 QJsonObject{{QStringLiteral("loginlimitcount"), 3}, {QStringLiteral("times"), 2}});
             drainEvents();
         },
         true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loggedIn());
        told.clear();
        const int started = logins;
        c.act();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.first(), c.keeps);
        EXPECT_EQ(logins, started + (c.newLogin ? 1 : 0));
        EXPECT_EQ(device->m_conn != nullptr, c.newLogin);
        EXPECT_FALSE(device->replacesSession());
        device->stopDevLockTimedown();
    }
    // The new login after an ended session is refused as well: its logout
    // keeps the receivers waiting, with no session.
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    reportStatus("user or password error");
    told.clear();
    reportStatus("user or password error");
    EXPECT_EQ(told, QList<bool>{true});
    EXPECT_EQ(device->m_conn, nullptr);
    // A logout for good then lets them go.
    told.clear();
    device->logout(false, true, true, true);
    EXPECT_EQ(told, QList<bool>{false});
}

// A new certificate the device shows (under a logged-in session, or to the
// new login after an edit) is refused with a logout that awaits the
// operator's review: its receivers are told that a new session follows, and
// none is started. Trusted, the device logs in again; declined (or the
// review closed), the receivers are told that none follows, once, and the
// device stays refused.
TEST_F(DeviceTest, a_refused_new_certificate_awaits_the_review_before_its_logout_is_for_good)
{
    scriptSession(R"({})", 1, 0, 4);
    device->m_channelNum = 1;
    QList<bool> told;
    QObject receiver;
    QObject::connect(device.get(), &DeviceIteminfo::DevLogout, &receiver,
                     [&](qulonglong, int) { told << device->replacesSession(); });
    const QByteArray changed =
        R"({"status":"certificate changed","http_body":"{\"device_key\":\"10.0.0.9:443\",\"fingerprint\":\"ab12\"}"})";
    for (const bool afterEdit : {false, true})
        for (const bool trusted : {true, false}) {
            SCOPED_TRACE(testing::Message() << (afterEdit ? "the new login after an edit" : "a logged-in session")
                                            << (trusted ? ", trusted" : ", declined"));
            if (!device->m_conn)
                startLogin();
            reportStatus("success");
            ASSERT_TRUE(device->isLoggedIn());
            if (afterEdit) {
                device->ResetLoginCurDev(false, false, true);
                ASSERT_NE(device->m_conn, nullptr);
            }
            told.clear();
            const int started = logins;
            report(changed);
            EXPECT_EQ(device->m_connectStatus, 20);
            EXPECT_EQ(device->newCertificateFingerprint(), QStringLiteral("ab12"));
            EXPECT_EQ(told, QList<bool>{true}) << "the refusal awaits the review";
            EXPECT_EQ(device->m_conn, nullptr);
            EXPECT_EQ(logins, started);
            EXPECT_FALSE(device->replacesSession());
            told.clear();
            if (trusted) {
                device->trustNewCertificate();
                EXPECT_EQ(logins, started + 1);
                ASSERT_NE(device->m_conn, nullptr);
                EXPECT_EQ(told, QList<bool>{true}) << "the trust's new login follows";
                // A decline from an older review comes too late.
                told.clear();
                device->declineNewCertificate();
                EXPECT_TRUE(told.isEmpty());
            } else {
                device->declineNewCertificate();
                EXPECT_EQ(told, QList<bool>{false}) << "no session follows a decline";
                EXPECT_EQ(device->m_connectStatus, 20);
                EXPECT_EQ(device->m_conn, nullptr);
                EXPECT_EQ(logins, started);
            }
        }
}

TEST_F(DeviceTest, delayed_login_runs_once_after_its_delay)
{
    kv::setTimeScale(100);
    device->ResetDelayLogin();
    device->ResetDelayLogin();
    EXPECT_EQ(device->m_conn, nullptr);
    EXPECT_TRUE(kvtest::waitUntil([&] { return device->m_conn != nullptr; }, 3000));
    kv::setTimeScale(1);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
}

// The delayed login after a password change, ended or kept by what happens
// before it is due: a logout for good (the tree's, the device table's)
// leaves the device logged out; a login the device refuses meanwhile keeps
// it, as that login is the one that brings the new password. A second
// device's delayed login, started after the first's, tells when the first
// one would have run.
TEST_F(DeviceTest, a_logout_for_good_ends_the_delayed_login_a_refused_login_keeps_it)
{
    QStringList loggedIn; // the address of each login, in order
    FakeSdk::instance().script("kv_device_login_ex", [&](FakeCall &call) {
        const auto *p = static_cast<device_login_param *>(call.pointers.at(0));
        login = *p;
        loggedIn << QJsonDocument::fromJson(QByteArray(p->json)).object().value(QStringLiteral("ip or id")).toString();
        return std::intptr_t(0);
    });
    kv::setTimeScale(100);
    enum class Meanwhile { LoggedOutForGood, LoginRefused };
    for (const Meanwhile meanwhile : {Meanwhile::LoggedOutForGood, Meanwhile::LoginRefused}) {
        SCOPED_TRACE(int(meanwhile));
        device = std::make_unique<DeviceIteminfo>(true, nullptr);
        device->m_id = 7;
        device->m_address = QStringLiteral("10.0.0.2");
        DeviceIteminfo control(true, nullptr);
        control.m_id = 8;
        control.m_address = QStringLiteral("10.0.0.3");
        startLogin();
        device->ResetDelayLogin();
        if (meanwhile == Meanwhile::LoggedOutForGood)
            device->logout(false, true, true, true);
        else
            reportStatus("user or password error");
        ASSERT_EQ(device->m_conn, nullptr) << "logged out before the delayed login is due";
        loggedIn.clear();
        control.ResetDelayLogin();
        ASSERT_TRUE(kvtest::waitUntil([&] { return loggedIn.contains(QStringLiteral("10.0.0.3")); }, 5000));
        drainEvents();
        if (meanwhile == Meanwhile::LoggedOutForGood) {
            EXPECT_EQ(loggedIn, QStringList{QStringLiteral("10.0.0.3")}) << "no login after the logout";
            EXPECT_EQ(device->m_conn, nullptr);
        } else {
            EXPECT_EQ(loggedIn.count(QStringLiteral("10.0.0.2")), 1) << "the delayed login still runs";
            EXPECT_NE(device->m_conn, nullptr);
        }
        control.logout(false, false, false, true);
        device->logout(false, false, false, true);
        drainEvents();
        kvtest::releaseDeviceLeftovers(control);
        kvtest::releaseDeviceLeftovers(*device);
    }
    kv::setTimeScale(1);
}

// ---- logout and the switch clock over HTTP ------------------------------------------

class DeviceHttpTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        server.handler = [](const FakeRequest &) { return FakeReply::json(R"({"result":"success"})"); };
        ASSERT_TRUE(server.start());
        device->m_address = QStringLiteral("127.0.0.1");
    }
    void TearDown() override
    {
        DeviceTest::TearDown();
        kvhttp::setSharedManager(nullptr);
    }
    void loginOverHttp()
    {
        startLogin();
        report(QStringLiteral(R"({"status":"connecting","info":{"protocol":"http","real_port":%1,"ip":"127.0.0.1","port":%1}})")
                   .arg(server.serverPort())
                   .toUtf8());
    }
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const FakeRequest &r : server.requests)
            out << r.path;
        return out;
    }

    std::unique_ptr<QNetworkAccessManager> manager;
    FakeDeviceServer server;
};

TEST_F(DeviceHttpTest, logout_ends_the_web_session_and_publishes_the_state)
{
    loginOverHttp();
    QSignalSpy loggedOut(device.get(), &DeviceIteminfo::DevLogout);
    QSignalSpy switchStatus(device.get(), &DeviceIteminfo::sendSwitchStatus);
    device->m_recover_password_show = true;
    device->m_supportRecoverPwd = 1;
    device->logout(true, true, true, true);
    EXPECT_EQ(device->m_conn, nullptr);
    EXPECT_EQ(device->m_connectStatus, -1);
    EXPECT_EQ(device->m_loginResult, 1);
    EXPECT_TRUE(device->m_delayLogin);
    EXPECT_FALSE(device->m_recover_password_show);
    EXPECT_EQ(device->m_supportRecoverPwd, 0);
    EXPECT_EQ(device->m_loginPortType, 3);
    EXPECT_EQ(device->m_webPort, 0);
    ASSERT_EQ(loggedOut.count(), 1);
    EXPECT_EQ(loggedOut.at(0).at(0).toULongLong(), 7u);
    EXPECT_EQ(loggedOut.at(0).at(1).toInt(), -1);
    EXPECT_EQ(switchStatus.at(0).at(0).toInt(), 2);
    EXPECT_GE(hooks.count(QStringLiteral("processDelRealDev")), 1);
    EXPECT_GE(hooks.count(QStringLiteral("updateChStates -1 0 0")), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return paths().contains("/API/Web/Logout"); }, 5000));
    for (const FakeRequest &r : server.requests) {
        if (r.path == "/API/Web/Logout") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
            EXPECT_TRUE(body.value(QStringLiteral("data")).isObject());
        }
    }
}

TEST_F(DeviceHttpTest, hand_fixed_port_type_survives_a_recover_password_reset)
{
    loginOverHttp();
    device->m_checkSelPortType = true;
    device->logout(false, true, false, true);
    EXPECT_EQ(device->m_loginPortType, 0);
    EXPECT_EQ(device->m_realProtocol, 0);
}

TEST_F(DeviceHttpTest, switch_clock_is_set_only_beyond_sixty_seconds)
{
    loginOverHttp();
    kv::ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)).toMSecsSinceEpoch());
    kv::setClock(&clock);
    auto reply = [](const char *date, const char *time, const char *format) {
        QJsonObject data{{QStringLiteral("date"), QLatin1String(date)},
                         {QStringLiteral("time"), QLatin1String(time)},
                         {QStringLiteral("date_format"), QLatin1String(format)}};
        return QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}, {QStringLiteral("data"), data}};
    };
    device->analyzeSwitchDevTime(reply("2026-03-01", "09:59:00", "YYYY-MM-DD"), 0);   // 60 s behind
    device->analyzeSwitchDevTime(reply("03/01/2026", "10:00:30", "MM/DD/YYYY"), 0);   // 30 s ahead
    device->analyzeSwitchDevTime(reply("2026-03-01", "09:00:00", "odd"), 0);          // unparsable date
    device->analyzeSwitchDevTime(reply("2026-03-01", "09:00:00", "YYYY-MM-DD"), 2);   // transport failed
    EXPECT_FALSE(kvtest::waitUntil([&] { return paths().contains("/API/switch/SystemConfig/DateTime/Set"); }, 300));
    device->analyzeSwitchDevTime(reply("01/03/2026", "09:58:59", "DD/MM/YYYY"), 0);   // 61 s behind
    ASSERT_TRUE(kvtest::waitUntil([&] { return paths().contains("/API/switch/SystemConfig/DateTime/Set"); }, 5000));
    kv::setClock(nullptr);
    for (const FakeRequest &r : server.requests) {
        if (r.path != "/API/switch/SystemConfig/DateTime/Set")
            continue;
        const QJsonObject data = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("data")).toObject();
        EXPECT_EQ(data.value(QStringLiteral("date")).toString(), QStringLiteral("01/03/2026"));
        EXPECT_EQ(data.value(QStringLiteral("time")).toString(), QStringLiteral("10:00:00"));
        EXPECT_TRUE(data.value(QStringLiteral("time_zone")).toString().startsWith(QLatin1String("GMT")));
    }
}
