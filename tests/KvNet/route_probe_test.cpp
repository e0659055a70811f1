// The route negotiation's probes against loopback peers: the new CGI path and
// its four status slots, the ID lookup's LAN/WAN connect race, and what the
// handle reports once an HTTP route logged in (device information, requests
// that only a media-port login carries).
#include "DeviceSim.h"
#include "DevConnection.h"
#include "KvNetConnection.h"
#include "io_context_pool.h"
#include "kv_line_constants.h"
#include "kv_time.h"
#include "media_login.h"
#include "query_set.h"
#include "session_p2p.h"

#include "KvTestSupport.h"
#include "kvnet_peer_util.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace kvnet;
using namespace kvnettest;

namespace {

struct Connection {
    Recorder rec;
    void *handle = nullptr;
    KvNetConnectionParamV1 p{};

    Connection(const char *address, uint32_t port, uint8_t protocol_mask, uint32_t login_type = 0)
    {
        p.ip_or_id = address;
        p.port = port;
        p.user = user;
        p.password = password;
        p.user_data = &rec;
        p.auto_reconnect = 0;
        p.status_callback = &Recorder::on_status;
        p.http_status_callback = &Recorder::on_http;
        p.protocol_mask = protocol_mask;
        p.has_real_protocol = protocol_mask == 3 ? 0 : 1; // 3 is "auto": the probe decides
        p.login_type = login_type;
    }
    bool start()
    {
        handle = KvNetConnectionStartV1(&p);
        return handle != nullptr;
    }
    ~Connection() { KvNetConnectionStop(&handle); }
};

QByteArray read_log(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- new CGI path --------------------------------------------------------

struct CgiCase {
    const char *name;
    bool new_cgi_flag;
    const char *cgi_new;   // status[:port] of the new path; "" answers 404
    const char *cgi_old;
    uint32_t outcome;      // status that ends the test
    bool asks_new_path;
};
// Real time where the outcome comes from the peer's answers: they must arrive
// within the 15 s route and step limits, 300 ms on the fast clock. The case
// without a usable answer ends at the route limit, made 3 s here: time for
// both requests to reach the peer on a loaded machine.
class NewCgi : public ::testing::TestWithParam<CgiCase> {
    TimeScale clock_{GetParam().outcome == KvNetConnectFailed ? 5 : 1};
};

// Real time, as for the probes: the HTTP route's login must finish within
// the route limit.
class HttpRoute : public ::testing::Test {
    TimeScale real_time_;
};

} // namespace

TEST_P(NewCgi, probe_answers_by_its_status_slots)
{
    const CgiCase &c = GetParam();
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim);
    QTemporaryDir dir;
    const QString log = dir.filePath("peer.log");
    auto arg = [&](const char *v) { return QString(v).replace("SIM", QString::number(sim.port())); };
    Peer dev({"device", "--user", user, "--password", password, "--log", log, "--cgi-new", arg(c.cgi_new),
              "--cgi-old", arg(c.cgi_old)});
    ASSERT_NE(dev.port(), 0);
    Connection conn("127.0.0.1", dev.port(), 3);
    conn.p.enable_new_cgi_check = c.new_cgi_flag;
    ASSERT_TRUE(conn.start());
    ASSERT_TRUE(conn.rec.wait_for(c.outcome));
    const QByteArray requests = read_log(log);
    EXPECT_EQ(requests.contains("/new-cgi-bin/mediaport.cgi"), c.asks_new_path);
    EXPECT_TRUE(requests.contains("\"/cgi-bin/mediaport.cgi\"") || c.outcome == KvNetLoginSuccess);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, NewCgi,
    ::testing::Values(
        // The new page names the media port: media login there.
        CgiCase{"new_page_port_gives_media", true, "200:SIM", "404", KvNetLoginSuccess, true},
        // Without the flag the new page is never asked; the old page's 404 means HTTP.
        CgiCase{"flag_clear_uses_old_page_only", false, "200:SIM", "404", KvNetHttpLoginSuccess, false},
        // 404 on both paths over HTTP: HTTP.
        CgiCase{"both_paths_404_give_http", true, "404", "404", KvNetHttpLoginSuccess, true},
        // One 404 is no answer while the other path answers without a port.
        CgiCase{"single_404_is_no_answer", true, "404", "200", KvNetConnectFailed, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HttpRoute, device_information_is_filled_and_media_requests_answer_zero)
{
    Peer dev({"device", "--user", user, "--password", password});
    ASSERT_NE(dev.port(), 0);
    Connection conn("127.0.0.1", dev.port(), 2);
    uint8_t before[sizeof(KvNetHttpDevInfo)] = {};
    ASSERT_TRUE(conn.start());
    ASSERT_TRUE(conn.rec.wait_for(KvNetHttpLoginSuccess));
    auto *handle = static_cast<DevConnection *>(conn.handle);
    ASSERT_TRUE(kvtest::waitUntil([&] { return handle->logged_in(); }, wait_ms));
    KvNetHttpDevInfo info{};
    ASSERT_EQ(KvNetGetHttpDevInfo(conn.handle, &info, sizeof info), 1);
    EXPECT_STREQ(info.id_or_address, "127.0.0.1");
    EXPECT_STREQ(info.ip, "127.0.0.1");
    EXPECT_STREQ(info.ip2, "127.0.0.1");
    EXPECT_EQ(info.port, dev.port());
    EXPECT_EQ(info.is_https, 0);
    EXPECT_STREQ(info.protocol, "http");
    EXPECT_STREQ(info.token, "tok-81af");
    EXPECT_STREQ(info.cookie, "session=5f2c1e9d");
    EXPECT_EQ(info.channel_num, 4u);
    EXPECT_EQ(KvNetGetHttpDevInfo(conn.handle, nullptr, 1512), 0);
    EXPECT_EQ(KvNetGetHttpDevInfo(conn.handle, before, 0), 0);
    // Query-set requests travel only over a media-port login.
    std::vector<uint8_t> rec(ptz_record_size, 0);
    query_request req;
    req.record = rec.data();
    req.record_size = rec.size();
    EXPECT_EQ(handle->_QuerySet(&req, 101, tt_ptz_control, 1), 0u);
}

TEST_F(HttpRoute, device_information_before_a_route_is_refused)
{
    DevConnection idle;
    KvNetHttpDevInfo info{};
    EXPECT_EQ(KvNetGetHttpDevInfo(&idle, &info, sizeof info), 0);
}

// The protocol probe of a device reached by name: its HTTPS page probe names
// no server in its TLS greeting. Every probe (HTTP, HTTPS, media port) comes
// to the one port; the first TLS greeting is kept.
TEST(CgiProbe, https_probe_of_a_named_device_sends_no_server_name)
{
    TimeScale real_time;
    QTcpServer dev;
    ASSERT_TRUE(dev.listen(QHostAddress::LocalHost));
    Connection conn("localhost", dev.serverPort(), 3);
    ASSERT_TRUE(conn.start());
    QByteArray hello;
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + kvtest::deadlineMs(wait_ms);
    while (hello.isEmpty() && QDateTime::currentMSecsSinceEpoch() < deadline) {
        if (!dev.waitForNewConnection(100))
            continue;
        while (QTcpSocket *s = dev.nextPendingConnection()) {
            QByteArray got;
            while (got.size() < 5 && s->waitForReadyRead(kvtest::deadlineMs(1000)))
                got += s->readAll();
            // A TLS handshake record: the greeting follows in the same flight.
            if (got.startsWith("\x16\x03")) {
                while (s->waitForReadyRead(200))
                    got += s->readAll();
                hello = got;
            }
            delete s;
        }
    }
    ASSERT_FALSE(hello.isEmpty());
    EXPECT_FALSE(hello.contains("localhost"));
}

// --- ID lookup: LAN/WAN connect race -----------------------------------------

namespace {
struct RaceCase {
    const char *name;
    const char *lan;     // "SIM" is the device simulator's address
    const char *wan;
    uint32_t outcome;
};
// Real time: the directory's answer, the connect race and the media login
// all fall within the 15 s route and connect limits, which the fast clock
// makes 300 ms, and a loaded machine's directory answers later than that now
// and then. A route that fails here fails at once, on any clock.
class IdRace : public ::testing::TestWithParam<RaceCase> {
    TimeScale real_time_;
};
} // namespace

TEST_P(IdRace, first_address_that_connects_wins)
{
    const RaceCase &c = GetParam();
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim);
    auto arg = [](const char *v) { return QString(v).replace("SIM", "127.0.0.1"); };
    Peer dir({"directory", "--target-port", QString::number(sim.port()), "--lan", arg(c.lan), "--wan", arg(c.wan)});
    ASSERT_NE(dir.port(), 0);
    set_lookup_http_port(dir.port());
    Connection conn("DEV-UID-9", 554, 1, 1);
    conn.p.ddns_id_server_addr = "127.0.0.1";
    ASSERT_TRUE(conn.start());
    EXPECT_TRUE(conn.rec.wait_for(c.outcome));
    set_lookup_http_port(0);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, IdRace,
    ::testing::Values(RaceCase{"lan_connects", "SIM", "127.0.0.3", KvNetLoginSuccess},
                      RaceCase{"dead_lan_falls_to_wan", "127.0.0.3", "SIM", KvNetLoginSuccess},
                      RaceCase{"lan_name_is_a_failed_connect", "no-such-host.invalid", "SIM", KvNetLoginSuccess},
                      RaceCase{"both_dead_fails", "127.0.0.3", "127.0.0.4", KvNetConnectFailed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IdRace, lan_that_connects_within_a_second_leaves_wan_untried)
{
    // Real time here: the WAN connect must not start before the LAN has had
    // its second.
    TimeScale real_time;
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim);
    QTcpServer wan;
    ASSERT_TRUE(wan.listen(QHostAddress("127.0.0.2"), sim.port()));
    Peer dir({"directory", "--target-port", QString::number(sim.port()), "--wan", "127.0.0.2"});
    ASSERT_NE(dir.port(), 0);
    set_lookup_http_port(dir.port());
    Connection conn("DEV-UID-10", 554, 1, 1);
    conn.p.ddns_id_server_addr = "127.0.0.1";
    ASSERT_TRUE(conn.start());
    EXPECT_TRUE(conn.rec.wait_for(KvNetLoginSuccess));
    wan.waitForNewConnection(0);
    EXPECT_FALSE(wan.hasPendingConnections());
    set_lookup_http_port(0);
}
