// The alarm long poll over a device's HTTP interface, against a Python peer
// that logs in like a recorder and answers "/API/AI/processAlarm/Get" from a
// script.
#include "DevConnection.h"
#include "KvNetAlarm.h"
#include "KvTestSupport.h"
#include "kv_tls.h"
#include "kvnet_peer_util.h"
#include "ops_alarm_test_util.h"

#include <json/json.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

// Each test writes a JSON script, runs the Python peer on it as a child process, logs a device in
// to the peer's port and starts an alarm request on that connection. Results are read from two
// sides: the Sink holds what the callbacks delivered, and the peer's log holds the requests it was
// sent. The HTTPS tests also generate a certificate and use the process's store of pinned
// certificates, which ties the poll to the certificate seen at login.
KV_TEST_ENVIRONMENT(kvnettest::Env);

namespace {

using alarmtest::Sink;
using alarmtest::wait_until;

class AlarmPeer {
public:
    explicit AlarmPeer(const Json::Value &script, const QStringList &extra = {})
    {
        const QString path = dir_.filePath("script.json");
        log_ = dir_.filePath("log.jsonl");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromStdString(Json::writeString(Json::StreamWriterBuilder(), script)));
        // Closing writes out the buffered script, so the peer started below reads it whole.
        f.close();
        proc_.setProgram(kvtest::systemPython());
        QStringList args{kvtest::sourceDir() + "/devsim/alarm_http_peer.py", "--script", path, "--log", log_,
                         "--user", kvnettest::user, "--password", kvnettest::password};
        proc_.setArguments(args + extra);
        proc_.start();
        // The peer prints its port as its first line, and reading it holds the constructor until
        // the peer is up. Text that is no number gives 0, which is why the tests check the port
        // before they log in.
        port_ = static_cast<uint16_t>(kvtest::readFirstLine(proc_, kvnettest::wait_ms).toUInt());
    }
    ~AlarmPeer()
    {
        proc_.kill();
        proc_.waitForFinished(kvtest::deadlineMs(kvnettest::wait_ms));
    }
    uint16_t port() const { return port_; }
    // Reads the whole log anew at each call, one JSON value per line. Lines that do not parse are
    // skipped, and so are requests for other paths, such as those of the login. A log that cannot
    // be opened gives an empty list.
    std::vector<Json::Value> polls() const
    {
        std::vector<Json::Value> out;
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            Json::Value v;
            std::string errs;
            std::istringstream in(f.readLine().toStdString());
            if (Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errs) &&
                v["path"].asString() == "/API/AI/processAlarm/Get")
                out.push_back(v);
        }
        return out;
    }

private:
    QTemporaryDir dir_;
    QString log_;
    QProcess proc_;
    uint16_t port_ = 0;
};

// One scripted answer of the peer; close asks it to end the connection with that answer.
Json::Value step(int status, const std::string &body, bool close = false)
{
    Json::Value s;
    s["status"] = status;
    s["body"] = body;
    s["close"] = close;
    return s;
}

struct HttpDevice {
    KvNetConnectionParamV1 p{};
    void *handle = nullptr;
    // On the real protocol clock: the fast one leaves the Python peer 300 ms
    // for the login.
    bool login(uint16_t port, uint8_t protocol_mask = 2)
    {
        // This lasts only until login returns, so a test that needs real time for its polls as
        // well holds a TimeScale of its own.
        const kvnettest::TimeScale real_time;
        p = kvnettest::loopback_param(port, protocol_mask);
        p.auto_reconnect = 1;
        handle = KvNetConnectionStartV1(&p);
        return handle && wait_until([this] { return static_cast<kvnet::DevConnection *>(handle)->logged_in(); });
    }
    // The tests declare the device after the peer, and locals are destroyed in reverse order, so
    // the connection is stopped while the peer still runs.
    ~HttpDevice() { KvNetConnectionStop(&handle); }
};

TEST(AlarmHttp, delivers_each_report_kind_and_reconnects_after_errors_and_closes)
{
    // Real time: each poll must be answered within its 15 s reply time-out,
    // 300 ms on the fast clock.
    const kvnettest::TimeScale real_time;
    // Eight steps give five reports. The null data and the text that is not JSON deliver nothing,
    // yet they do not end the subscription. The 500 ends it, and so does the close after the last
    // step, where FaceInfo wins over PlateInfo and the type is 1. The types are therefore 1, 2, 7,
    // 255, 1.
    Json::Value script(Json::arrayValue);
    script.append(step(200, R"({"data":{"FaceInfo":{"id":1}}})"));
    script.append(step(200, R"({"data":{"SnapedObjInfo":[1]}})"));
    script.append(step(200, R"({"data":null})"));
    script.append(step(200, "not json at all"));
    script.append(step(200, R"({"data":{"PlateInfo":{"n":"AB"}}})"));
    script.append(step(200, R"({"data":{"Other":1}})"));
    script.append(step(500, ""));
    script.append(step(200, R"({"data":{"PlateInfo":2,"FaceInfo":1}})", true));
    AlarmPeer peer(script);
    ASSERT_NE(peer.port(), 0);
    HttpDevice dev;
    ASSERT_TRUE(dev.login(peer.port()));

    Sink sink;
    const AlarmRequestInfo info = sink.request_info();
    void *req = KvNetStartAlarmRequestInfo(dev.handle, &info);
    ASSERT_NE(req, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.text_count() >= 5 && sink.count(1) >= 3; }));
    KvNetStopAlarmRequestInfo(&req);
    // The count is taken once the stop has returned, so a callback that comes later shows as a
    // difference after the sleep.
    const std::size_t after_stop = sink.events();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(sink.events(), after_stop) << "no status after stop";

    // The sink's own counting methods take this same non-recursive mutex, so from here on its
    // lists are read directly.
    std::lock_guard<std::mutex> lock(sink.mutex);
    ASSERT_EQ(sink.texts.size(), 5u);
    const int types[] = {1, 2, 7, 255, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sink.heads[i].report_type, types[i]) << i;
        EXPECT_EQ(sink.heads[i].version, 0) << i;
    }
    EXPECT_EQ(sink.texts[0], "{\n\t\"FaceInfo\" : \n\t{\n\t\t\"id\" : 1\n\t}\n}");
    // subscribed, ended by the 500, subscribed, ended by the close, subscribed ...
    ASSERT_GE(sink.statuses.size(), 5u);
    // Further rounds may begin before the stop, so only the first five statuses have a fixed
    // order.
    const std::vector<std::uintptr_t> first(sink.statuses.begin(), sink.statuses.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::uintptr_t>{1, 2, 1, 2, 1}));

    const auto polls = peer.polls();
    ASSERT_GE(polls.size(), 8u);
    for (const auto &p : polls) {
        EXPECT_EQ(p["method"].asString(), "POST");
        EXPECT_EQ(p["host"].asString(), "127.0.0.1");
        EXPECT_FALSE(p["cookie"].asString().empty());
        EXPECT_FALSE(p["token"].asString().empty());
    }
}

struct TlsFiles {
    QTemporaryDir dir;
    QString cert, key;
    // Makes a self-signed certificate with the openssl program. The key is left without a
    // passphrase, so the peer can load it unattended. The result is false when the program cannot
    // be started, takes too long or fails; the exit code is looked at only after the process has
    // finished.
    bool make()
    {
        cert = dir.filePath("cert.pem");
        key = dir.filePath("key.pem");
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-subj",
                            "/CN=device", "-days", "1"});
        return p.waitForFinished(kvtest::deadlineMs(kvnettest::wait_ms)) && p.exitCode() == 0;
    }
};

TEST(AlarmHttps, polls_over_tls_with_the_certificate_the_login_pinned)
{
    const kvnettest::TimeScale real_time; // the poll's answer, as above
    kvnet::set_cert_pin_store(nullptr);
    TlsFiles tls;
    ASSERT_TRUE(tls.make());
    Json::Value script(Json::arrayValue);
    script.append(step(200, R"({"data":{"SnapedObjInfo":[{"Type":3}]}})"));
    AlarmPeer peer(script, {"--cert", tls.cert, "--key", tls.key});
    ASSERT_NE(peer.port(), 0);
    HttpDevice dev;
    ASSERT_TRUE(dev.login(peer.port(), 4));
    Sink sink;
    const AlarmRequestInfo info = sink.request_info();
    void *req = KvNetStartAlarmRequestInfo(dev.handle, &info);
    ASSERT_TRUE(wait_until([&] { return sink.text_count() == 1; }));
    {
        // The status callback takes this mutex too, so the block releases it before the stop
        // below.
        std::lock_guard<std::mutex> lock(sink.mutex);
        EXPECT_EQ(sink.heads[0].report_type, 2);
        EXPECT_EQ(sink.statuses.front(), 1u);
    }
    KvNetStopAlarmRequestInfo(&req);
}

TEST(AlarmHttps, a_certificate_other_than_the_pinned_one_gets_no_request)
{
    kvnet::set_cert_pin_store(nullptr);
    TlsFiles tls;
    ASSERT_TRUE(tls.make());
    AlarmPeer peer(Json::Value(Json::arrayValue), {"--cert", tls.cert, "--key", tls.key});
    ASSERT_NE(peer.port(), 0);
    HttpDevice dev;
    // The login has to succeed with the peer's real certificate first, so that the refusal
    // afterwards comes from the changed pin alone.
    ASSERT_TRUE(dev.login(peer.port(), 4));
    // Another certificate was pinned for this device meanwhile.
    kvnet::cert_pins()->put("127.0.0.1:" + std::to_string(peer.port()), std::string(64, 'a'));
    Sink sink;
    const AlarmRequestInfo info = sink.request_info();
    void *req = KvNetStartAlarmRequestInfo(dev.handle, &info);
    // Two refused rounds; the request is stopped whatever the wait gave. The
    // device's own link checks the same pin: when the peer closes that link
    // first, its reconnection is refused too and the device is logged out, so
    // the alarm route has no session to start from. Either way nothing may
    // reach the peer.
    auto *conn = static_cast<kvnet::DevConnection *>(dev.handle);
    const bool refused = wait_until([&] { return sink.count(2) >= 2 || !conn->logged_in(); }, 30000);
    KvNetStopAlarmRequestInfo(&req);
    EXPECT_TRUE(refused);
    EXPECT_EQ(sink.count(1), 0);
    EXPECT_TRUE(peer.polls().empty()) << "cookie and token never reach an unverified peer";
}

} // namespace
