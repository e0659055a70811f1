// The session with a device behind a switch port: connection statuses into
// states, the login time-out, the SDK road with its file types and texts, and
// the HTTP road against the simulated upgrade device (plain HTTP and HTTPS
// with the transfer key; PBKDF2 proof checked and uploaded bytes hashed by
// the peer), its error codes, the progress climb and the helper's check.
#include "FakeSdk.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvSwitchSubSession.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "SwitchTestAids.h"
#include "kvDoublecheckPross.h"
#include "kv_sdk_wrapper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kScale = 10;
const char kPassword[] = "Upgrade#1";
const char kToken[] = "tok-5ec7e7";
const char kCookie[] = "session=c00k1e";
// 32 bytes of salt, as the device gives them out.
const char kSaltB64[] = "c2FsdC1zYWx0LXNhbHQtc2FsdC1zYWx0LXNhbHQtMzI=";

using Session = KvSwitchSubSession;

// Puts the record into the session's event queue as a device event. Nothing happens until events
// are processed, by flush() or by one of the waits; Qt deletes the event after delivery.
void post(Session &s, int type, const QJsonObject &body)
{
    const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QCoreApplication::postEvent(&s, new QDevDataEvent(type, text.constData(), &s));
}

// An empty info object is left out altogether. A "success" without it sends the session down the
// SDK road, one with it can open the HTTP road.
void status(Session &s, const QString &text, const QJsonObject &info = QJsonObject())
{
    QJsonObject body{{"status", text}};
    if (!info.isEmpty())
        body.insert("info", info);
    post(s, kvevent::ConnectStatus, body);
}

// Delivers the events already queued, in the order they were posted. It does not wait for the
// network, so the HTTP tests use waitState() instead.
void flush() { QCoreApplication::processEvents(); }

// The login text that `login` hands to the device library.
template <class Login>
QJsonObject loginRequestOf(Login login)
{
    // The scripted handler writes into this local by reference, so the login must happen inside
    // login() and not later from the event loop. If no login comes, or it carries no text, the
    // result is an empty object.
    QByteArray text;
    FakeSdk::instance().script("kv_device_login_ex", [&](FakeCall &call) -> std::intptr_t {
        const auto *param = static_cast<const device_login_param *>(call.pointers.at(0));
        text = QByteArray(param->json ? param->json : "");
        return 0;
    });
    login();
    return QJsonDocument::fromJson(text).object();
}

// Holds one session at a time, with the device library replaced by FakeSdk and the HTTP device by
// a Python process. The time scale, the clock, the fake and the shared manager outlive a test, so
// TearDown() puts them back.
class SubDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        switchtest::loadLanguage();
        kv::setTimeScale(kScale);
        FakeSdk::instance().reset();
        kvhttp::setSharedManager(&manager);
        firmware = QByteArray("KVFW") + QByteArray(3000, '\0');
        // Fills the 3004 bytes with a pattern that starts 11, 48, 85. As 37 is odd, 256 bytes in a
        // row hold each value once, zero included, so an upload that treated the file as text
        // would change the hash. The length goes well past the 1024-byte head.
        for (int i = 0; i < firmware.size(); ++i)
            firmware[i] = char((i * 37 + 11) & 0xff);
    }
    void TearDown() override
    {
        // The session goes first, while the peer and the shared manager it may still be using are
        // there.
        session.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kWaitMs));
        }
        kvhttp::setSharedManager(nullptr);
        kv::setClock(nullptr);
        kv::setTimeScale(1);
        FakeSdk::instance().reset();
    }
    Session &make()
    {
        // Replaces the previous session, so a reference from an earlier make() is dead after this
        // call. Each session starts without login state or a count of closes.
        session.reset(new Session);
        session->m_ip = QStringLiteral("127.0.0.1");
        session->m_port = 80;
        return *session;
    }
    void start(Session &s, const QByteArray &file)
    {
        // The content travels as bytes and the path only as text, so no file has to exist at that
        // path.
        s.SetUpgradeInfo(QStringLiteral("admin"), QLatin1String(kPassword), QStringLiteral("/tmp/fw.bin"),
                         QStringLiteral("fw.bin"), file, file.size());
    }
    // Starts the simulated device and reads its port from the first line it prints. The result is
    // 0 when no number comes, which callers check. The process object is shared, so an earlier run
    // has to be finished before the next start.
    quint16 startPeer(const QStringList &args)
    {
        peer.setProgram(kvtest::systemPython());
        peer.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/devsim/upgrade_peer.py"),
                                      QStringLiteral("--log"), logPath(), QStringLiteral("--password"),
                                      QLatin1String(kPassword)}
                          + args);
        peer.start();
        return quint16(kvtest::readFirstLine(peer, kWaitMs).toUInt());
    }
    // The info object of a "success" status. An https value of -1 leaves "is_https" out, as plain
    // HTTP devices may do, while 0 and 1 are passed on. device_info is JSON kept as a text inside
    // the JSON.
    QJsonObject info(quint16 port, int https, bool passwordEnc) const
    {
        QJsonObject out{{"token", kToken}, {"cookie", kCookie}, {"ip", "127.0.0.1"}, {"port", port},
                        {"password_enc", passwordEnc ? 1 : 0}, {"device_info", "{\"data\":{}}"}};
        if (https >= 0)
            out.insert("is_https", https);
        return out;
    }
    // Gives the logged requests in order, one per line of the file. As long as there is no log the
    // list is empty, so a test can poll it before the first request arrives.
    QList<QJsonObject> peerLog() const
    {
        QList<QJsonObject> out;
        QFile f(logPath());
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        }
        return out;
    }
    QStringList peerPaths() const
    {
        QStringList out;
        for (const QJsonObject &o : peerLog())
            out << o.value("path").toString();
        return out;
    }
    // Watches the session made last. Events are processed while it waits, so posted statuses need
    // no flush() before it.
    bool waitState(int state) { return kvtest::waitUntil([&] { return session->m_status == state; }, kWaitMs); }
    QString logPath() const { return dir.filePath(QStringLiteral("peer.log")); }

    // The manager is declared before the session and so is destroyed after it.
    QNetworkAccessManager manager;
    QTemporaryDir dir;
    QProcess peer;
    std::unique_ptr<Session> session;
    QByteArray firmware;
};

TEST_F(SubDevice, connection_statuses_become_states)
{
    // Closes are counted and the third in a row means failure, state 16. "connecting" starts the
    // count again: close, close, connecting, close, close stays at 1, and one close more gives 16.
    // A text that is not known leaves the state at 0.
    const struct {
        QStringList statuses;
        int state;
    } cases[] = {
        {{"close", "close"}, 0},
        {{"close", "close", "close"}, 16},
        {{"close", "close", "connecting", "close", "close"}, 1},
        {{"close", "close", "connecting", "close", "close", "close"}, 16},
        {{"connect fail"}, 16},
        {{"first_login_flag"}, 17},
        {{"login_failed_or_block"}, 3},
        {{"unknown error"}, 4},
        {{"user logined"}, 5},
        {{"user or password error"}, 6},
        {{"user no right"}, 7},
        {{"ip filter"}, 8},
        {{"max user"}, 9},
        {{"http have login"}, 9},
        {{"user disabled"}, 10},
        {{"force change password"}, 11},
        {{"force close brower"}, 12},
        {{"forbidden ip"}, 13},
        {{"disable media in auto mode"}, 14},
        {{"illegal_param"}, 15},
        {{"something new"}, 0},
        // After the login phase, connection states are dropped.
        {{"user or password error", "connecting", "close", "close", "close"}, 6},
    };
    for (const auto &c : cases) {
        Session &s = make();
        start(s, firmware);
        // The session counts as logging in from the start call on, before any status has come in.
        EXPECT_TRUE(s.isLoggingIn());
        for (const QString &text : c.statuses)
            status(s, text);
        flush();
        EXPECT_EQ(s.m_status, c.state) << c.statuses.join(",").toStdString();
    }
    // The login request: at most 40 characters of the address, the typed account.
    Session &s = make();
    // 45 characters go in and 40 are expected in the login text; the port is passed on unchanged.
    s.m_ip = QString(45, QLatin1Char('a'));
    s.m_port = 9101;
    // Clears the calls made by the cases above, so that the count of one login below belongs to
    // this session.
    FakeSdk::instance().reset();
    const QJsonObject login = loginRequestOf([&] { start(s, firmware); });
    ASSERT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
    EXPECT_FALSE(Session::s_uuid.isEmpty());
    EXPECT_EQ(login.value("ip or id").toString(), QString(40, QLatin1Char('a')));
    EXPECT_EQ(login.value("media port").toInt(), 9101);
    EXPECT_EQ(login.value("user").toString(), "admin");
    EXPECT_EQ(login.value("password").toString(), kPassword);
    EXPECT_EQ(login.value("oem type").toString(), "default");
    EXPECT_EQ(login.value("p2p type").toString(), "ip");
    EXPECT_EQ(login.value("enable_http_check"), QJsonValue(true));
}

TEST_F(SubDevice, login_times_out_and_drops_the_device)
{
    // A higher scale than the fixture's, so the login time-out comes quickly. The status stays at
    // "connecting", which leaves the time-out as the only way to state 16.
    kv::setTimeScale(100);
    Session &s = make();
    QSignalSpy updates(&s, &Session::sendUpdateModel);
    start(s, firmware);
    status(s, "connecting");
    ASSERT_TRUE(waitState(16));
    EXPECT_FALSE(s.hasDevice());
    EXPECT_EQ(s.m_nIsHttps, Session::kNoHttp);
    EXPECT_FALSE(s.isLoggingIn());
    // Statuses of the dropped device no longer reach the session.
    status(s, "success");
    flush();
    EXPECT_EQ(s.m_status, 16);
}

// Every record the device sends reaches the session as an event of its own
// kind (binary alarm records are smaller than status events): none may be
// read as a status, and the statuses after them still count.
TEST_F(SubDevice, device_reports_are_not_read_as_statuses)
{
    kv_status_callback statusCb = nullptr;
    kv_alarm_json_callback jsonCb = nullptr;
    kv_alarm_binary_callback binaryCb = nullptr;
    void *user = nullptr;
    // Takes the callbacks and the user pointer out of the login parameters, so the test can report
    // the way the library does instead of posting events itself.
    FakeSdk::instance().script("kv_device_login_ex", [&](FakeCall &call) -> std::intptr_t {
        const auto *param = static_cast<const device_login_param *>(call.pointers.at(0));
        statusCb = param->status_callback;
        jsonCb = param->alarm_json_callback;
        binaryCb = param->alarm_binary_callback;
        user = param->user;
        return 0;
    });
    Session &s = make();
    start(s, firmware);
    ASSERT_TRUE(statusCb && jsonCb && binaryCb && user);
    statusCb("{\"status\":\"connecting\"}", user);
    // The kinds the device handle passes on to its receiver, each with a
    // record that would read as a login failure if taken for a status.
    const QByteArray record("{\"status\":\"connect fail\"}");
    // A record read as a status would give state 16, as "connect fail" does. The one without data,
    // sent next, checks that a null pointer with size 0 is taken as well.
    for (const int kind : {113, 190, 203, 213, 253, 257, 258, 610, 611, 615})
        binaryCb(kind, record.constData(), record.size(), user);
    binaryCb(113, nullptr, 0, user);
    jsonCb("KvSDKSwitchAlarmStatusEx", record.constData(), user);
    flush();
    // Still 1 from "connecting": the reports neither changed the state nor ended the login phase.
    // The failure sent afterwards through the status callback does both.
    EXPECT_EQ(s.m_status, 1);
    EXPECT_TRUE(s.isLoggingIn());
    statusCb("{\"status\":\"user no right\"}", user);
    flush();
    EXPECT_EQ(s.m_status, 7);
}

TEST_F(SubDevice, sdk_road_file_types_and_texts)
{
    // The second number decides when there is one: 256 and 4294967295 have bit 8 set and give
    // "srp6", 255 does not and gives "normal". 4294967295 does not fit a signed 32-bit integer. A
    // missing or empty array gives "srp6", a single 1 gives "normal".
    const struct {
        const char *reply;
        const char *fileType;
    } types[] = {{"{\"a\":1}", "srp6"},
                 {"{\"ControlBitArray\":[]}", "srp6"},
                 {"{\"ControlBitArray\":[1]}", "normal"},
                 {"{\"ControlBitArray\":[0,256]}", "srp6"},
                 {"{\"ControlBitArray\":[0,255]}", "normal"},
                 {"{\"ControlBitArray\":[0,4294967295]}", "srp6"}};
    for (const auto &t : types) {
        // Forgets scripts and calls of the previous case, so the counts below belong to one
        // session.
        FakeSdk::instance().reset();
        const std::string reply = t.reply;
        FakeSdk::instance().script("kv_get_login_rsp", [reply](FakeCall &call) -> std::intptr_t {
            // Copies at most one byte less than the buffer size the session passed. The replies
            // are short, so strncpy fills the rest with zeros and the text is terminated.
            std::strncpy(static_cast<char *>(call.pointers.at(1)), reply.c_str(), size_t(call.numbers.at(0)) - 1);
            return 0;
        });
        Session &s = make();
        start(s, firmware);
        status(s, "success"); // no "info": no HTTP interface
        flush();
        EXPECT_EQ(s.m_status, 2);
        const auto starts = FakeSdk::instance().callsOf("kv_start_upgrade");
        // Fatal, because the request is read from the first recorded call right after.
        ASSERT_EQ(starts.size(), 1u) << t.reply;
        const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(starts[0].texts.at(0))).object();
        EXPECT_EQ(request.value("file type").toString(), QLatin1String(t.fileType)) << t.reply;
        EXPECT_EQ(request.value("file name").toString(), "/tmp/fw.bin");
        EXPECT_EQ(request.value("channel").toString(), "0");
        // The upgrade runs on the login that already exists and does not log in a second time.
        EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
    }

    // State 2 is where "success" leaves the session. A percent of 0, "write flash progress" and a
    // text that is not known keep it there, 37 percent gives 19, and "upgrade ok" gives 18 with
    // the progress set to 100. The error texts leave the progress at 0.
    const struct {
        QJsonObject report;
        int state;
        int progress;
    } texts[] = {
        {{{"status", "percent"}, {"percent", 0}}, 2, 0},
        {{{"status", "percent"}, {"percent", 37}, {"channel", 0}}, 19, 37},
        {{{"status", "write flash progress"}}, 2, 0},
        {{{"status", "version same"}}, 27, 0},
        {{{"status", "upgrade close"}}, 28, 0},
        {{{"status", "read file error"}}, 23, 0},
        {{{"status", "invalid file"}}, 26, 0},
        {{{"status", "version error"}}, 29, 0},
        {{{"status", "language error"}}, 30, 0},
        {{{"status", "user interface"}}, 21, 0},
        {{{"status", "unknown error"}}, 31, 0},
        {{{"status", "upgrade ok"}}, 18, 100},
        {{{"status", "what"}}, 2, 0},
    };
    for (const auto &t : texts) {
        Session &s = make();
        start(s, firmware);
        status(s, "success");
        post(s, kvevent::UpgradeProgress, t.report);
        flush();
        EXPECT_EQ(s.m_status, t.state) << t.report.value("status").toString().toStdString();
        EXPECT_EQ(s.m_progress, t.progress) << t.report.value("status").toString().toStdString();
    }
    // A media-port login tells where it went but has no HTTP interface.
    {
        FakeSdk::instance().reset();
        Session &s = make();
        start(s, firmware);
        // The info has an address and a port, but its protocol is "media", so the session must not
        // take port 9000 for an HTTP interface.
        status(s, "success", {{"ip", "127.0.0.1"}, {"port", 9000}, {"protocol", "media"}, {"isApiDev", false}});
        flush();
        EXPECT_EQ(s.m_nIsHttps, Session::kNoHttp);
        EXPECT_EQ(FakeSdk::instance().count("kv_start_upgrade"), 1) << "the SDK road";
    }
    // A finished upgrade stays shown while the device reboots.
    Session &s = make();
    start(s, firmware);
    status(s, "success");
    post(s, kvevent::UpgradeProgress, {{"status", "upgrade ok"}});
    // Three closes would mean state 16 during a login. After "upgrade ok" they and the new
    // "connecting" must leave 18 untouched.
    status(s, "close");
    status(s, "close");
    status(s, "close");
    status(s, "connecting");
    flush();
    EXPECT_EQ(s.m_status, 18);
}

TEST_F(SubDevice, refuses_a_second_start_while_busy)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    Session &s = make();
    start(s, firmware);
    // While the login runs, a second start shows text 1835 and is refused. The new file name is
    // stored all the same, but the account stays that of the running login, and no second login
    // goes out.
    s.SetUpgradeInfo("other", "pw2", "/tmp/b.bin", "b.bin", QByteArray("B"), 1);
    EXPECT_EQ(helper.popup()->getUrlText(), LoadStringFromID(1835));
    EXPECT_EQ(s.m_strFileName, "b.bin") << "the file is taken in every case";
    EXPECT_EQ(s.m_UserName, "admin");
    status(s, "success");
    // Moves the session from logging in to upgrading, where the refusal has another text, 1834.
    post(s, kvevent::UpgradeProgress, {{"status", "percent"}, {"percent", 5}});
    flush();
    s.SetUpgradeInfo("other", "pw2", "/tmp/c.bin", "c.bin", QByteArray("C"), 1);
    EXPECT_EQ(helper.popup()->getUrlText(), LoadStringFromID(1834));
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
    // The helper is a local of this test, so the global pointer to it must be cleared before it
    // goes.
    Model_MsgHelper::setInstance(nullptr);
}

// The HTTP road on a device without the protected password, plain HTTP (no
// "is_https"), and a file shorter than the upgrade head.
TEST_F(SubDevice, http_road_uploads_the_file_with_its_head)
{
    const quint16 port = startPeer({});
    ASSERT_NE(port, 0);
    for (const QByteArray &file : {firmware, QByteArray("short firmware")}) {
        // One peer serves both rounds. Removing the log makes the entries of the second round
        // start at 0 again.
        QFile::remove(logPath());
        Session &s = make();
        start(s, file);
        status(s, "success", info(port, -1, false));
        ASSERT_TRUE(waitState(18)) << s.m_status;
        EXPECT_EQ(s.m_progress, 100);
        EXPECT_EQ(s.m_nIsHttps, 0);
        const QList<QJsonObject> log = peerLog();
        // The order matters: the token request announces head and size, and the upload follows it.
        ASSERT_EQ(peerPaths(), (QStringList{"/API/Maintenance/SystemUpgrade/Token", "/API/Maintenance/SystemUpgrade/Upgrade"}));
        const QJsonObject data = QJsonDocument::fromJson(log[0].value("body").toString().toUtf8()).object().value("data").toObject();
        EXPECT_EQ(data.value("secondary_authentication").toString(), kPassword);
        EXPECT_FALSE(data.contains("base_secondary_authentication"));
        // The head is an array with one entry per byte: 1024 for the 3004-byte firmware, and 14
        // for the short text, which is sent whole.
        EXPECT_EQ(data.value("upgrade_head").toArray().size(), qMin(1024, file.size()));
        EXPECT_EQ(data.value("file_size").toInt(), file.size());
        EXPECT_EQ(log[0].value("cookie").toString(), kCookie);
        EXPECT_EQ(log[0].value("csrf").toString(), kToken);
        // The peer hashes the bytes it received, so equal hashes mean that the file arrived
        // complete and unchanged.
        EXPECT_EQ(log[1].value("sha256").toString(), QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
        EXPECT_TRUE(log[1].value("head_matches").toBool());
    }
}

// Global because a Qt message handler is a plain function and cannot capture a test's locals.
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; }

TEST_F(SubDevice, https_road_sends_the_transfer_key_proof_and_logs_no_secret)
{
    // One salt with 1000 iterations and sequence number 7. The proof has to name the same number,
    // which is checked below.
    const QString salts = QStringLiteral("[{\"key\": \"%1\", \"seq\": 7, \"iter\": 1000}]").arg(kSaltB64);
    const quint16 port = startPeer({"--self-signed", "--password-enc", "--salt-keys", salts});
    ASSERT_NE(port, 0);
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    Session &s = make();
    start(s, firmware);
    status(s, "success", info(port, 1, true));
    const bool done = waitState(18);
    // Restored before the assertion, since a failing ASSERT leaves the test and the handler would
    // stay installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(done) << s.m_status;
    EXPECT_EQ(peerPaths(), (QStringList{"/API/Maintenance/TransKey/Get", "/API/Maintenance/SystemUpgrade/Token",
                                        "/API/Maintenance/SystemUpgrade/Upgrade"}));
    const QJsonObject data =
        QJsonDocument::fromJson(peerLog()[1].value("body").toString().toUtf8()).object().value("data").toObject();
    EXPECT_FALSE(data.contains("secondary_authentication"));
    EXPECT_EQ(data.value("base_secondary_authentication").toObject().value("seq").toInt(), 7);
    EXPECT_EQ(peerLog()[2].value("sha256").toString(),
              QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex());
    // Without any message the loop below would pass without having checked a line.
    ASSERT_FALSE(g_messages.isEmpty());
    for (const QString &line : g_messages) {
        // The cookie is searched by its value alone, so a line that shows it without the
        // "session=" part is found too.
        for (const char *secret : {kPassword, kToken, "c00k1e"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

TEST_F(SubDevice, protected_password_without_salt_is_never_sent)
{
    const quint16 port = startPeer({"--password-enc", "--salt-keys", "[]"});
    ASSERT_NE(port, 0);
    Session &s = make();
    start(s, firmware);
    status(s, "success", info(port, 0, true));
    ASSERT_TRUE(waitState(20)) << s.m_status;
    // The state can change before the peer's log can be read, so the test waits for the first
    // entry before it compares the list.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !peerPaths().isEmpty(); }, kWaitMs));
    EXPECT_EQ(peerPaths(), (QStringList{"/API/Maintenance/TransKey/Get"})) << "no token request in clear";
}

// Over HTTPS too: the device asked for the protected form, so the password
// never goes as the plain proof, inside TLS or not.
TEST_F(SubDevice, protected_password_without_salt_is_never_sent_over_https_either)
{
    const quint16 port = startPeer({"--self-signed", "--password-enc", "--salt-keys", "[]"});
    ASSERT_NE(port, 0);
    Session &s = make();
    start(s, firmware);
    status(s, "success", info(port, 1, true));
    ASSERT_TRUE(waitState(20)) << s.m_status;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !peerPaths().isEmpty(); }, kWaitMs));
    EXPECT_EQ(peerPaths(), (QStringList{"/API/Maintenance/TransKey/Get"})) << "no token request";
}

TEST_F(SubDevice, device_error_codes_become_states)
{
    // Each code the session knows has a state of its own; "other_code" stands for the rest and
    // ends in the general failure, 20.
    const std::pair<const char *, int> codes[] = {{"in_user_interface", 21}, {"lack_memory", 22}, {"file_error", 23},
                                                  {"no_need_upgrade", 24},   {"size_error", 25},  {"file_invalid", 26},
                                                  {"other_code", 20}};
    for (const auto &code : codes) {
        // The error is a start argument of the peer, so each code needs a new process.
        const quint16 port = startPeer({"--error", QStringLiteral("token=%1").arg(QLatin1String(code.first))});
        ASSERT_NE(port, 0);
        Session &s = make();
        start(s, firmware);
        status(s, "success", info(port, 0, false));
        EXPECT_TRUE(waitState(code.second)) << code.first << " gave " << s.m_status;
        peer.kill();
        // startPeer() uses the same process object, which must have finished before it can start
        // again.
        peer.waitForFinished(kvtest::deadlineMs(kWaitMs));
    }
    // No answer at all: the client's failure.
    const quint16 port = kvtest::freeLoopbackPort();
    Session &s = make();
    start(s, firmware);
    status(s, "success", info(port, 0, false));
    EXPECT_TRUE(waitState(20)) << s.m_status;
}

TEST_F(SubDevice, progress_climbs_to_99_and_waits_for_the_upload)
{
    // Progress steps of 7 ms; a clock that stands still keeps the slow token
    // request from expiring while the climb runs.
    kv::setTimeScale(100);
    kv::ManualClock stillClock;
    kv::setClock(&stillClock);
    // The token reply takes 3000 ms, while 99 steps of 7 ms take about 700 ms, so the climb
    // reaches 99 before the upload can start.
    const quint16 port = startPeer({"--fault", "slow", "--slow-ms", "3000"});
    ASSERT_NE(port, 0);
    Session &s = make();
    // Notes status and progress at each update, to check the whole climb and not just its end.
    QList<QPair<int, int>> seen;
    QObject::connect(&s, &Session::sendUpdateModel, [&] { seen << qMakePair(s.m_status, s.m_progress); });
    start(s, firmware);
    status(s, "success", info(port, 0, false));
    ASSERT_TRUE(kvtest::waitUntil([&] { return s.m_progress == 99; }, kWaitMs));
    EXPECT_EQ(s.m_status, 19);
    ASSERT_TRUE(waitState(18));
    // Makes sure there is at least one entry between the first and the last, which the loop below
    // skips.
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.last(), qMakePair(18, 100));
    int last = 0;
    // The first entry comes before the climb and the last is the finished upgrade, (18, 100).
    // Those between must be in state 19 and go 1, 2, 3 up to 99, with no jump and no repeat.
    for (int i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, 19);
        EXPECT_EQ(seen[i].second, last + 1) << "one step at a time";
        last = seen[i].second;
    }
    EXPECT_EQ(last, 99);
}

TEST_F(SubDevice, helper_check_gives_the_media_port)
{
    QProcess helper;
    helper.setProgram(kvtest::systemPython());
    // Logs to the same path as the upgrade peer, so peerLog() can read its requests too.
    helper.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("helper"),
                         QStringLiteral("--target-port"), QStringLiteral("9123"), QStringLiteral("--log"), logPath()});
    helper.start();
    const quint16 port = quint16(kvtest::readFirstLine(helper, kWaitMs).toUInt());
    ASSERT_NE(port, 0);
    // The helper port is kept outside the session, so the old value is saved here and put back at
    // the end for the tests that follow.
    const quint16 before = kvDoublecheckPross::helperPort();
    kvDoublecheckPross::setHelperPort(port);
    Session &s = make();
    s.m_ip = QStringLiteral("10.1.1.9");
    s.m_port = 8080;
    // The spy is created before the check is sent, and its wait ends with the update that follows
    // the reply.
    QSignalSpy updates(&s, &Session::sendUpdateModel);
    s.sendcgi();
    EXPECT_TRUE(updates.wait(kvtest::deadlineMs(kWaitMs)));
    // The reply replaces the web port 8080 with the media port 9123, the target port the helper
    // was started with.
    EXPECT_EQ(s.m_port, 9123);
    const QList<QJsonObject> log = peerLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("path").toString(), "/Check");
    const QJsonObject body = QJsonDocument::fromJson(log[0].value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("ip or id").toString(), "10.1.1.9");
    EXPECT_EQ(body.value("web port").toInt(), 8080);
    EXPECT_EQ(body.value("p2p type").toString(), "ip");
    // The login goes to the media port the helper named.
    EXPECT_EQ(loginRequestOf([&] { start(s, firmware); }).value("media port").toInt(), 9123);
    kvDoublecheckPross::setHelperPort(before);
    helper.kill();
    helper.waitForFinished(kvtest::deadlineMs(kWaitMs));
}

} // namespace
