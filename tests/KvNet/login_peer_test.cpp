// Device logins over the loopback interface: the media-port login against the
// device simulator (SRP, refusals, legacy fall-back, heartbeat loss), the
// routes through a fake relay helper, directory and DDNS name, and the HTTPS
// login against a JSON device peer (Digest, cookie, token, certificate pin).
#include "DeviceSim.h"
#include "MediaSim.h"
#include "KvNetApi.h"
#include "KvNetConnection.h"
#include "conn_http.h"
#include "conn_media.h"
#include "io_context_pool.h"
#include "kv_json.h"
#include "kv_line_constants.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "kv_tls.h"
#include "media_login.h"
#include "session_p2p.h"

#include "KvTestSupport.h"
#include "kvnet_peer_util.h"
#include "media_http_peer_util.h"

#include <boost/asio/write.hpp>
#include <json/json.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using namespace kvnet;
using namespace kvnettest;

namespace {

// SRP offer answered with ack 10000 and the mode; the encrypted credential
// login answered with success.
void script_srp_login(devsim::DeviceSim &sim, int mode = mode_srp_gcm)
{
    sim.set_srp_account(user, password, salt, mode);
    sim.on(main_login_default, [mode](const devsim::Received &msg, devsim::Link &) {
        if (msg.payload.size() == login_extended_size && msg.payload[0] == 0) {
            std::vector<uint8_t> p(8, 0);
            put_u32(p.data() + 4, static_cast<uint32_t>(mode));
            return devsim::Action::answer(msg, ack_srp_required, p);
        }
        if (!msg.envelope)
            return devsim::Action::answer(msg, 10);
        return devsim::Action::answer(msg, 0, login_payload());
    });
}

struct Connection {
    Recorder rec;
    void *handle = nullptr;
    KvNetConnectionParamV1 p{};

    Connection(const char *address, uint32_t port, uint8_t protocol_mask = 1, uint32_t login_type = 0)
    {
        p.ip_or_id = address;
        p.port = port;
        p.user = user;
        p.password = password;
        p.user_data = &rec;
        p.auto_reconnect = 1;
        p.status_callback = &Recorder::on_status;
        p.http_status_callback = &Recorder::on_http;
        p.protocol_mask = protocol_mask;
        p.has_real_protocol = 1;
        p.login_type = login_type;
    }
    bool start()
    {
        handle = KvNetConnectionStartV1(&p);
        return handle != nullptr;
    }
    ~Connection() { KvNetConnectionStop(&handle); }
};

std::vector<uint32_t> without_modes(const std::vector<uint32_t> &codes)
{
    std::vector<uint32_t> out;
    for (auto c : codes)
        if (c != 156 && c != 157 && c != 121 && c != 122 && c != 127)
            out.push_back(c);
    return out;
}

} // namespace

namespace {
// The status codes of a direct SRP login over the media port, in order.
const std::vector<uint32_t> srp_login_road = {156, 0, 1, 100, 157, 101};

// A device scripted for the SRP login and a connection logged in to it.
struct SrpLoggedIn {
    devsim::DeviceSim sim;
    std::unique_ptr<Connection> c;
    bool up()
    {
        forget_srp_devices();
        if (!sim.start())
            return false;
        script_srp_login(sim);
        c = std::make_unique<Connection>("127.0.0.1", sim.port());
        return c->start() && c->rec.wait_for(KvNetLoginSuccess);
    }
};
} // namespace

TEST(MediaLogin, srp_login_reports_the_expected_status_sequence)
{
    SrpLoggedIn d;
    ASSERT_TRUE(d.up());
    devsim::DeviceSim &sim = d.sim;
    Connection &c = *d.c;
    EXPECT_EQ(c.rec.codes(), srp_login_road);
    uint8_t info[2048] = {};
    EXPECT_EQ(KvNetGetDevInfoEx(c.handle, info, sizeof info), 1);
    EXPECT_EQ(get_u16(info + login_reply_marker_offset), device_line_marker);
    EXPECT_TRUE(sim.decode_errors().empty());
    // The credential login went out inside an SRP envelope, never in clear.
    bool enveloped = false;
    for (const auto &m : sim.received())
        if (m.head.main == main_login_default && m.payload.size() == login_basic_size)
            enveloped = m.envelope;
    EXPECT_TRUE(enveloped);
}

// A reset of a logged-in connection reports 4, logs in again from the stored
// start block, and takes the reconnect switch from that block again: a value
// set on the handle after the start does not survive it.
TEST(MediaLogin, reset_reports_4_and_logs_in_again_from_the_start_block)
{
    SrpLoggedIn d;
    ASSERT_TRUE(d.up());
    Connection &c = *d.c;
    auto *conn = static_cast<DevConnection *>(c.handle);
    EXPECT_EQ(conn->auto_reconnect(), 1);
    EXPECT_EQ(KvNetSetAutoReconect(c.handle, 0), 1);
    EXPECT_EQ(conn->auto_reconnect(), 0);
    KvNetResetConnection(c.handle);
    KvNetResetConnection(nullptr);
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess, 2));
    const auto codes = c.rec.codes();
    const auto first = std::find(codes.begin(), codes.end(), KvNetLoginSuccess);
    const auto reset = std::find(first, codes.end(), KvNetConnectionReset);
    ASSERT_NE(reset, codes.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), KvNetConnectionReset), 1);
    // The second login ran its whole road again after the 4.
    const std::vector<uint32_t> again(reset + 1, codes.end());
    EXPECT_EQ(again, srp_login_road);
    EXPECT_EQ(conn->auto_reconnect(), 1);
    EXPECT_TRUE(conn->Info().auto_reconnect);
    EXPECT_TRUE(conn->logged_in());
    EXPECT_EQ(d.sim.connection_count(), 2);
}

TEST(MediaLogin, wrong_password_is_reported_as_rejected_password)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    sim.set_srp_account(user, "other-password", salt, mode_srp_gcm);
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginPasswordRejected));
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectionClosed));
    EXPECT_EQ(c.rec.count(KvNetLoginSuccess), 0);
}

TEST(MediaLogin, lock_out_after_wrong_passwords_is_reported)
{
    // The device locks the account after two failed exchanges and then
    // refuses the offer with "user disabled".
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    sim.set_srp_account(user, "other-password", salt, mode_srp_gcm);
    auto offers = std::make_shared<int>(0);
    sim.on(main_login_default, [offers](const devsim::Received &msg, devsim::Link &) {
        if (++*offers > 2)
            return devsim::Action::answer(msg, 14);
        std::vector<uint8_t> p(8, 0);
        put_u32(p.data() + 4, mode_srp_gcm);
        return devsim::Action::answer(msg, ack_srp_required, p);
    });
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginUserDisabled));
    EXPECT_EQ(c.rec.count(KvNetLoginPasswordRejected), 2);
}

struct AckCase {
    uint16_t ack;
    uint32_t code;
};
class RefusalAck : public ::testing::TestWithParam<AckCase> {};

TEST_P(RefusalAck, maps_to_its_status)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    const uint16_t ack = GetParam().ack;
    sim.on(main_login_default, [ack](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, ack); });
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectionClosed));
    const auto codes = without_modes(c.rec.codes());
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[2], GetParam().code);
    EXPECT_EQ(codes[3], uint32_t(KvNetConnectionClosed));
}

INSTANTIATE_TEST_SUITE_P(Acks, RefusalAck,
                         ::testing::Values(AckCase{3, 150}, AckCase{10, 102}, AckCase{13, 107}, AckCase{14, 110},
                                           AckCase{15, 111}, AckCase{16, 112}, AckCase{50, 106}, AckCase{66, 108},
                                           AckCase{10005, 104}, AckCase{77, 105}),
                         [](const ::testing::TestParamInfo<AckCase> &i) { return "ack_" + std::to_string(i.param.ack); });

TEST(MediaLogin, legacy_device_gets_one_reconnect_with_the_basic_login)
{
    forget_srp_devices();
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    sim.on(main_login_default, [](const devsim::Received &msg, devsim::Link &) {
        if (msg.payload.size() == login_extended_size)
            return devsim::Action::answer(msg, 11);
        return devsim::Action::answer(msg, 0, login_payload());
    });
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    EXPECT_EQ(sim.connection_count(), 2);
    const auto codes = c.rec.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), KvNetLoginUserRejected), 0);
}

TEST(MediaLogin, device_that_used_srp_cannot_ask_for_the_legacy_login)
{
    forget_srp_devices();
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    {
        Connection first("127.0.0.1", sim.port());
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.rec.wait_for(KvNetLoginSuccess));
    }
    // The same device now pretends to know only the legacy login.
    sim.on(main_login_default, [](const devsim::Received &msg, devsim::Link &) {
        if (msg.payload.size() == login_extended_size)
            return devsim::Action::answer(msg, 12);
        return devsim::Action::answer(msg, 0, login_payload());
    });
    const int links_before = sim.connection_count();
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLegacyLoginRefused));
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectionClosed));
    EXPECT_EQ(c.rec.count(KvNetLoginSuccess), 0);
    // No basic login with the password reached the device.
    for (const auto &m : sim.received())
        if (m.connection >= links_before) {
            EXPECT_NE(m.payload.size(), login_basic_size);
        }
}

TEST(MediaLogin, heartbeat_loss_closes_and_reconnects)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    // Heartbeats stay unanswered: the link is declared dead and logged in anew.
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectionClosed));
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess, 2));
    EXPECT_GE(sim.connection_count(), 2);
    int heartbeats = 0;
    for (const auto &m : sim.received())
        heartbeats += m.head.main == main_heartbeat;
    EXPECT_GE(heartbeats, 3);
}

// Logs in, waits for `heartbeats` heartbeats and checks that the one link
// stayed up all along.
void expect_link_kept(devsim::DeviceSim &sim, Connection &c, int heartbeats, int ms)
{
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            int n = 0;
            for (const auto &m : sim.received())
                n += m.head.main == main_heartbeat;
            return n >= heartbeats;
        },
        ms));
    EXPECT_EQ(sim.connection_count(), 1);
    const auto codes = c.rec.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), KvNetConnectionClosed), 0);
}

TEST(MediaLogin, answered_heartbeats_keep_the_link)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    sim.on(main_heartbeat, [](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 0); });
    Connection c("127.0.0.1", sim.port());
    expect_link_kept(sim, c, 6, wait_ms);
}

// A device that also streams (the media side of the simulator) still answers
// the heartbeats of its own connection: the login stays up, one connection.
TEST(MediaLogin, a_streaming_device_answers_the_heartbeats_of_its_login)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    devsim::MediaDevice media(sim);
    media.script_live({}, 1);
    media.script_playback({});
    Connection c("127.0.0.1", sim.port());
    expect_link_kept(sim, c, 40, wait_ms * 3); // well beyond the 2 s of real silence a link may keep
}

struct HostileCase {
    const char *name;
    std::vector<uint8_t> bytes;
};
class HostileReply : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReply, closes_the_connection_with_a_clear_status)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    auto bytes = GetParam().bytes;
    sim.on(main_login_default, [bytes](const devsim::Received &, devsim::Link &) {
        devsim::Action a = devsim::Action::raw_bytes(bytes);
        a.drop_after = true;
        return a;
    });
    Connection c("127.0.0.1", sim.port());
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectionClosed));
    const auto codes = c.rec.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), KvNetLoginSuccess), 0);
}

namespace {
std::vector<uint8_t> oversized_head()
{
    MsgHeadWrap h;
    h.main = main_login_default;
    h.size = 0x7FFFFFF0u;
    std::vector<uint8_t> b(16);
    h.write(b.data());
    return b;
}
std::vector<uint8_t> truncated_reply()
{
    MsgHeadWrap h;
    h.main = main_login_default;
    auto m = make_message(h, login_payload());
    m.resize(m.size() / 2);
    return m;
}
std::vector<uint8_t> short_success()
{
    MsgHeadWrap h;
    h.main = main_login_default;
    return make_message(h, std::vector<uint8_t>(3, 0)); // no device-line marker
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Replies, HostileReply,
                         ::testing::Values(HostileCase{"oversized", oversized_head()},
                                           HostileCase{"truncated", truncated_reply()},
                                           HostileCase{"without_marker", short_success()}),
                         [](const ::testing::TestParamInfo<HostileCase> &i) { return std::string(i.param.name); });

// --- routes and the HTTPS login against the Python peers ------------------

// The login through the helper reports its mode first; once the link is lost
// (the heartbeats stay unanswered), the next login reports the mode again
// before its success.
TEST(Route, relay_helper_tunnel_reports_relay_mode_and_logs_in)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    Peer helper({"helper", "--target-port", QString::number(sim.port())});
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    Connection c("DEV-UID-1", 80, 1, 2);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    ASSERT_FALSE(c.rec.codes().empty());
    EXPECT_EQ(c.rec.codes().front(), uint32_t(KvNetModeRelay));
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess, 2));
    const auto codes = c.rec.codes();
    const auto first = std::find(codes.begin(), codes.end(), KvNetLoginSuccess);
    const auto second = std::find(first + 1, codes.end(), KvNetLoginSuccess);
    const auto lost = std::find_if(first, second, [](uint32_t x) {
        return x == KvNetConnectFailed || x == KvNetConnectionClosed;
    });
    ASSERT_NE(lost, second);
    EXPECT_NE(std::find(lost, second, uint32_t(KvNetModeRelay)), second);
    set_p2p_helper_port(0);
}

// The helper's status events reach the caller as mode reports for the login
// link's own port only, and only when the mode or its region texts changed.
TEST(Route, relay_helper_status_events_report_changed_modes_of_the_login_link)
{
    // The helper holds each event request for a moment: within the 15 s read
    // limit of real time, beyond it on the fast clock.
    TimeScale real_time;
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    // Answered heartbeats keep the one link, whose port the events name.
    sim.on(main_heartbeat, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0); });
    QTemporaryDir dir;
    const QString events = dir.filePath("events.txt");
    Peer helper({"helper", "--target-port", QString::number(sim.port()), "--event-file", events});
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    Connection c("DEV-UID-1", 80, 1, 2);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    const uint16_t port = sim.peer_port(sim.connection_count() - 1);
    ASSERT_NE(port, 0);
    const auto event = [](uint16_t p, const char *mode, const char *regions, const char *current) {
        return std::string(R"({"type":"p2p_status","local_tcp_port":)") + std::to_string(p) +
               R"(,"p2p_mode":")" + mode + R"(","regions_list":")" + regions + R"(","current_region":")" + current +
               "\"}\n";
    };
    {
        std::ofstream f(events.toStdString());
        f << event(1, "lan", "", "")               // nobody's port: nothing
          << event(port, "relay", "eu,us", "eu")   // new texts: 122
          << event(port, "relay", "eu,us", "eu")   // the same again: nothing
          << event(port, "relay", "eu,us", "us")   // only the current region changed: 122
          << event(port, "lan", "eu,us", "us");    // 127
    }
    ASSERT_TRUE(c.rec.wait_for(KvNetModeLan));
    const auto codes = c.rec.codes();
    const auto login = std::find(codes.begin(), codes.end(), KvNetLoginSuccess);
    const std::vector<uint32_t> after(login + 1, codes.end());
    const std::vector<uint32_t> want = {KvNetModeRelay, KvNetModeRelay, KvNetModeLan};
    EXPECT_EQ(after, want);
    EXPECT_EQ(c.rec.count(KvNetConnectionClosed), 0);
    set_p2p_helper_port(0);
}

namespace {
// The relay helper's fake (tests/comm/fakes/fake_p2p_helper.py) on a free
// loopback port: every tunnel leads to `tunnel_port`, and the lines of
// `events` answer the event requests one by one.
class FakeRelayHelper {
public:
    FakeRelayHelper(uint16_t tunnel_port, const QString &events, const QString &folder)
        : folder_(folder), peer_(QStringLiteral("/comm/fakes/fake_p2p_helper.py"), {QStringLiteral("{\"port\":0}")},
                                 environment(tunnel_port, events, folder))
    {
    }
    uint16_t port() const { return peer_.port(); }
    // The answers to the event requests so far: the event line (-1 for a
    // heartbeat) and the client port of the stream's connection.
    std::vector<std::pair<int, int>> answers() const
    {
        std::vector<std::pair<int, int>> out;
        std::ifstream in((folder_ + QStringLiteral("/answers.jsonl")).toStdString());
        std::string l;
        while (std::getline(in, l)) {
            Json::Value v;
            if (parse_json(l, v) && v.isObject())
                out.emplace_back(v["line"].asInt(), v["peer"].asInt());
        }
        return out;
    }

private:
    static QProcessEnvironment environment(uint16_t tunnel_port, const QString &events, const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_FAKE_HELPER_DIR"), folder);
        env.insert(QStringLiteral("KV_FAKE_HELPER_TUNNEL_PORT"), QString::number(tunnel_port));
        env.insert(QStringLiteral("KV_FAKE_HELPER_PROTOCOL"), QStringLiteral("media"));
        env.insert(QStringLiteral("KV_FAKE_HELPER_EVENTS"), events);
        return env;
    }
    QString folder_;
    Peer peer_;
};

struct LocatedEventCase {
    const char *name;
    const char *body; // the JSON of the reply that carries the Location field
};
class LocatedHelperReply : public ::testing::TestWithParam<LocatedEventCase> {};
} // namespace

// An event reply of the helper that carries a Location field reaches the
// route as a start reply, whatever type its JSON names: the location comes
// first in its body, so it names no tunnel, and the caller hears of a failed
// connect. The event stream goes on all the same: the next event request
// follows on the same connection. (A heartbeat used to deliver nothing, a
// status went out as a mode event, and any other type ended the stream.)
TEST_P(LocatedHelperReply, reaches_the_route_and_the_event_stream_goes_on)
{
    TimeScale real_time;
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    sim.on(main_heartbeat, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString events = dir.filePath(QStringLiteral("events.txt"));
    FakeRelayHelper helper(sim.port(), events, dir.path());
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    Connection c("DEV-UID-1", 80, 1, 2);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    const long failed_before = c.rec.count(KvNetConnectFailed);
    {
        std::ofstream f(events.toStdString());
        f << R"({"status":307,"location":"http://127.0.0.1:8080/","body":)" << GetParam().body << "}\n";
    }
    int stream = 0;
    const bool went_on = kvtest::waitUntil(
        [&] {
            const auto a = helper.answers();
            const auto located = std::find_if(a.begin(), a.end(), [](const std::pair<int, int> &x) { return x.first == 0; });
            if (located == a.end())
                return false;
            stream = located->second;
            return std::any_of(located + 1, a.end(), [&](const std::pair<int, int> &x) { return x.second == stream; });
        },
        wait_ms);
    EXPECT_TRUE(went_on) << "no event request after the reply with the location";
    EXPECT_TRUE(c.rec.wait_for(KvNetConnectFailed, int(failed_before) + 1));
    set_p2p_helper_port(0);
}

INSTANTIATE_TEST_SUITE_P(
    Route, LocatedHelperReply,
    ::testing::Values(LocatedEventCase{"without_a_type", R"({})"},
                      LocatedEventCase{"heartbeat", R"({"type":"heartbeat"})"},
                      LocatedEventCase{"status_event", R"({"type":"p2p_status","local_tcp_port":1,"p2p_mode":"lan"})"},
                      LocatedEventCase{"start_result", R"({"type":"p2p_result","p2p_seq":1,"port":1})"}),
    [](const ::testing::TestParamInfo<LocatedEventCase> &i) { return std::string(i.param.name); });

// Logs in through a lookup peer (ID directory or DDNS) that names the simulator.
void loginThroughLookup(const char *kind, const char *address, int port, int type, const char *directory)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    Peer lookup({kind, "--target-port", QString::number(sim.port())});
    ASSERT_NE(lookup.port(), 0);
    set_lookup_http_port(lookup.port());
    Connection c(address, port, 1, type);
    if (directory)
        c.p.ddns_id_server_addr = directory;
    EXPECT_TRUE(c.start());
    EXPECT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    set_lookup_http_port(0);
}

namespace {
// A listening TCP socket on a free loopback port (port 0 when none could be had).
int listen_on_loopback(uint16_t &port)
{
    port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    return fd;
}

// A TCP server on a free loopback port that hands each accepted connection
// to `serve_one`, one after another, and closes it afterwards.
class LoopbackTcpServer {
public:
    explicit LoopbackTcpServer(std::function<void(int)> serve_one)
        : serve_one_(std::move(serve_one)), fd_(listen_on_loopback(port_))
    {
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0)
                    return;
                serve_one_(c);
                ::close(c);
            }
        });
    }
    ~LoopbackTcpServer()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    std::function<void(int)> serve_one_;
    uint16_t port_ = 0;
    int fd_ = -1;
    std::thread thread_;
};

// A TCP directory of the Velmor service: answers each DIRGETSVRINFO query
// with the given address and the simulator's port for web and media.
class TcpDirectory {
public:
    explicit TcpDirectory(uint16_t target) : target_(target), server_([this](int c) { answer(c); }) {}
    uint16_t port() const { return server_.port(); }
    int queries() const { return queries_.load(); }
    std::string last_query()
    {
        std::lock_guard<std::mutex> l(m_);
        return last_;
    }

private:
    void answer(int c)
    {
        std::string q;
        char buf[256];
        while (q.find("\r\n\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            q.append(buf, std::size_t(n));
        }
        {
            std::lock_guard<std::mutex> l(m_);
            last_ = q;
        }
        ++queries_;
        const std::string reply = "IP: 127.0.0.1\r\nWEB_PORT: " + std::to_string(target_) +
                                  "\r\nSTREAM_PORT: " + std::to_string(target_) + "\r\n\r\n";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    uint16_t target_;
    std::atomic<int> queries_{0};
    std::mutex m_;
    std::string last_;
    LoopbackTcpServer server_;
};
} // namespace

namespace {
// The device behind a relay tunnel as far as the protocol probe sees it: its
// CGI page names the port of the media service; every other probe (the media
// port's login probe, TLS, the new page) gets the connection closed without
// an answer.
class TunnelCgiPage {
public:
    explicit TunnelCgiPage(uint16_t media_port) : media_port_(media_port), server_([this](int c) { answer(c); }) {}
    uint16_t port() const { return server_.port(); }
    int pages() const { return pages_.load(); }

private:
    void answer(int c)
    {
        char buf[512];
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0 || std::string(buf, std::size_t(n)).rfind("GET /cgi-bin/mediaport.cgi", 0) != 0)
            return;
        ++pages_;
        const std::string body = "<port>" + std::to_string(media_port_) + "</port>";
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    uint16_t media_port_;
    std::atomic<int> pages_{0};
    LoopbackTcpServer server_;
};
} // namespace

// A CGI page behind the tunnel that names another port moves the login port:
// the helper is told to stop the old tunnel and asked for a new one with the
// new web port; no route success comes before the new tunnel's answer.
TEST(Route, a_cgi_port_behind_the_tunnel_restarts_the_helper_with_the_new_web_port)
{
    TunnelCgiPage page(9000);
    QTemporaryDir dir;
    const QString log = dir.filePath("helper.log");
    Peer helper({"helper", "--target-port", QString::number(page.port()), "--log", log});
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    Connection c("DEV-UID-2", 80, 3, 2);
    c.p.has_real_protocol = 0;
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    std::vector<Json::Value> starts, stops;
    const auto read = [&] {
        starts.clear();
        stops.clear();
        std::ifstream in(log.toStdString());
        std::string l;
        while (std::getline(in, l)) {
            Json::Value e, body;
            if (!parse_json(l, e) || !e.isObject())
                continue;
            parse_json(e["body"].asString(), body);
            if (e["path"].asString() == "/StartP2P")
                starts.push_back(body);
            else if (e["path"].asString() == "/StopP2P")
                stops.push_back(body);
        }
        // The stop is a request of its own, which the helper may log after
        // the second start.
        return starts.size() >= 2 && !stops.empty();
    };
    ASSERT_TRUE(kvtest::waitUntil(read, wait_ms)) << starts.size() << " starts, " << stops.size() << " stops";
    EXPECT_EQ(starts[0]["web port"].asUInt(), 80u);
    EXPECT_EQ(starts[0]["p2p type"].asString(), "tutk");
    EXPECT_EQ(starts[1]["web port"].asUInt(), 9000u);
    ASSERT_GE(stops.size(), 1u);
    EXPECT_EQ(stops[0]["p2p_seq"].asInt64(), 7);
    EXPECT_EQ(stops[0]["p2p_type"].asString(), "tutk");
    EXPECT_EQ(page.pages(), 1); // the second tunnel's answer needs no probe: the protocol is known
    // The first tunnel's result gave no success: the route's first report
    // comes from the second one.
    ASSERT_TRUE(c.rec.wait_for(KvNetModeRelay));
    EXPECT_EQ(c.rec.codes().front(), uint32_t(KvNetModeRelay));
    EXPECT_EQ(c.rec.count(KvNetModeRelay), 1);
    set_p2p_helper_port(0);
}

namespace {
// An HTTP device behind the relay helper's tunnel: each connection first
// carries the client's debug message, then one request, which is answered
// and the connection closed. It keeps the debug text and the request of
// every connection in the order they came.
class TunnelHttpDevice {
public:
    struct Seen {
        std::string label;
        std::string target;
        bool authorized = false;
    };
    TunnelHttpDevice() : server_([this](int c) { serve(c); }) {}
    uint16_t port() const { return server_.port(); }
    std::vector<Seen> seen()
    {
        std::lock_guard<std::mutex> l(m_);
        return seen_;
    }

private:
    static bool read_at_least(int c, std::string &in, std::size_t n)
    {
        char buf[1024];
        while (in.size() < n) {
            const ssize_t got = ::recv(c, buf, sizeof buf, 0);
            if (got <= 0)
                return false;
            in.append(buf, std::size_t(got));
        }
        return true;
    }
    void serve(int c)
    {
        std::string in;
        constexpr std::size_t head = 12; // magic and the text's length
        if (!read_at_least(c, in, head) || in.compare(0, 8, p2p_debug_magic, 8) != 0)
            return;
        const std::uint32_t text_size = get_u32(reinterpret_cast<const std::uint8_t *>(in.data()) + 8);
        if (text_size == 0 || text_size > 256 || !read_at_least(c, in, head + text_size))
            return;
        Seen s;
        s.label = in.substr(head, text_size - 1);
        in.erase(0, head + text_size);
        while (in.find("\r\n\r\n") == std::string::npos)
            if (!read_at_least(c, in, in.size() + 1))
                return;
        const std::string request = in.substr(0, in.find("\r\n\r\n"));
        s.target = request.substr(request.find(' ') + 1);
        s.target = s.target.substr(0, s.target.find(' '));
        s.authorized = request.find("\r\nAuthorization: ") != std::string::npos;
        {
            std::lock_guard<std::mutex> l(m_);
            seen_.push_back(s);
        }
        std::string reply;
        if (s.target == "/API/Login/Range")
            reply = ok(R"({"data":{"http_api_version":"1.0","password_enc":false,"default_username":"admin"}})");
        else if (s.target == "/API/Web/Login" && !s.authorized)
            reply = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"dev\", qop=\"auth\", "
                    "nonce=\"n0nce\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    static std::string ok(const std::string &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    std::mutex m_;
    std::vector<Seen> seen_;
    LoopbackTcpServer server_;
};
} // namespace

// A login over HTTP through the relay helper (login type 24) names each
// request in the debug message ahead of it; the login sent again with its
// answer to the device's challenge goes out on a new stream as the second
// login.
TEST(Route, relayed_http_login_names_the_first_and_the_second_login_in_its_debug_messages)
{
    TunnelHttpDevice device;
    Peer helper({"helper", "--target-port", QString::number(device.port()), "--helper-protocol", "http"});
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    Connection c("DEV-UID-3", 80, 2, 24);
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    const auto answered_login = [&] {
        for (const auto &s : device.seen())
            if (s.target == "/API/Web/Login" && s.authorized)
                return true;
        return false;
    };
    ASSERT_TRUE(kvtest::waitUntil(answered_login, wait_ms));
    std::vector<std::string> logins;
    for (const auto &s : device.seen()) {
        if (s.target == "/API/Login/Range")
            EXPECT_EQ(s.label, "[conn] login_range");
        if (s.target != "/API/Web/Login")
            continue;
        logins.push_back(s.label);
        EXPECT_EQ(s.authorized, logins.size() > 1) << s.label;
        if (s.authorized)
            break;
    }
    EXPECT_EQ(logins, (std::vector<std::string>{"[conn] login_first", "[conn] login_second"}));
    set_p2p_helper_port(0);
}

// The Velmor route asks only the directories named in KvNet.ini: a listed one
// is asked over TCP and its answer leads to the device; any other directory is
// refused before a query leaves the client.
TEST(Route, velmor_directories_come_from_the_sdk_configuration)
{
    QTemporaryDir home;
    {
        std::ofstream f((home.path() + "/KvNet.ini").toStdString());
        f << "[KvNetRoute]\nvelmor_ddns_hosts = dir-a.example, 127.0.0.1 ,dir-c.example\n";
    }
    kvnet::set_executable_folder_override(home.path().toStdString());
    read_route_config();
    kvnet::set_executable_folder_override(std::string());
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    TcpDirectory dir(static_cast<uint16_t>(sim.port()));
    ASSERT_NE(dir.port(), 0);
    set_lookup_tcp_port(dir.port());
    struct Case {
        const char *directory;
        bool listed;
    };
    for (const Case &k : {Case{"localhost", false}, Case{"127.0.0.1", true}}) {
        SCOPED_TRACE(k.directory);
        const int before = dir.queries();
        Connection c("VEL-77", 554, 1, 10);
        c.p.ddns_id_server_addr = k.directory;
        ASSERT_TRUE(c.start());
        if (k.listed) {
            EXPECT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
            EXPECT_EQ(dir.last_query(), "DIRGETSVRINFO BMSP/0.3\r\nID:VEL-77\r\n\r\n\r\n");
        } else {
            EXPECT_TRUE(c.rec.wait_for(KvNetConnectFailed));
            EXPECT_EQ(dir.queries(), before);
            EXPECT_EQ(c.rec.count(KvNetLoginSuccess), 0);
        }
    }
    set_lookup_tcp_port(0);
    set_velmor_ddns_hosts({});
}

TEST(Route, id_directory_gives_the_device_address)
{
    loginThroughLookup("directory", "DEV-UID-2", 554, 1, "127.0.0.1");
}

// A DDNS name that answers its page itself is the device: the login goes to
// the address it resolved to, on the port the user gave.
TEST(Route, ddns_name_that_answers_itself_is_the_device_on_the_login_port)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    mediatest::HttpPeer name(R"({"/": {"status": 200, "body": "<html></html>"}})");
    ASSERT_NE(name.port(), 0);
    set_lookup_http_port(name.port());
    Connection c("127.0.0.1", static_cast<uint32_t>(sim.port()), 1, 23);
    ASSERT_TRUE(c.start());
    EXPECT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    EXPECT_EQ(sim.connection_count(), 1);
    set_lookup_http_port(0);
}

TEST(Route, ddns_redirect_gives_the_device_address)
{
    loginThroughLookup("ddns", "127.0.0.1", 8000, 23, nullptr);
}

namespace {
// What the SDK log file holds after `run` with the HTTP status switch on.
std::string http_status_log_of(const std::function<void()> &run)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("sdk.log").toStdString();
    EXPECT_FALSE(kvnet::log_file_open());
    kvnet::open_log_file_if_none(path.c_str());
    // The switch is turned on the I/O thread, whose handlers read it: the
    // last references of an earlier case's objects may still end there.
    kv::io_context &io = kv::net_io_pool::instance().get_io_context();
    io.sync_call([] { gEnableHttpStatus = true; });
    run();
    // What the stops left queued on the I/O thread (the last references of
    // stopped objects) runs before the log closes.
    io.sync_call([] { gEnableHttpStatus = false; });
    kvnet::close_log();
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The log names the creation of a `life` object and, later, the destruction
// of that same object (objects of earlier tests may end in between).
void expect_life_logged(const std::string &log, const char *life)
{
    const std::string create = std::string("]: create ") + life + "\n";
    const auto created = log.find(create);
    ASSERT_NE(created, std::string::npos) << life;
    const auto object = log.rfind("[ip:null, this:", created);
    ASSERT_NE(object, std::string::npos) << life;
    const std::string destroy = log.substr(object, created - object) + "]: destroy " + life + "\n";
    EXPECT_NE(log.find(destroy, created), std::string::npos) << destroy;
}
} // namespace

// Under the HTTP status switch the route's ID and DDNS lookups log their lives.
TEST(Route, id_and_ddns_lookups_log_their_lives_under_the_http_switch)
{
    expect_life_logged(http_status_log_of([] { loginThroughLookup("directory", "DEV-UID-2", 554, 1, "127.0.0.1"); }),
                       "check_id");
    expect_life_logged(http_status_log_of([] { loginThroughLookup("ddns", "127.0.0.1", 8000, 23, nullptr); }),
                       "check_ddns");
}

TEST(Route, auto_protocol_probe_finds_the_media_port)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    Connection c("127.0.0.1", sim.port(), 3);
    c.p.has_real_protocol = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    // The probe is the blank extended login, scrambled.
    bool probed = false;
    for (const auto &m : sim.received())
        probed = probed || (m.scrambled && m.head.main == main_login_default && m.payload.size() == login_extended_size);
    EXPECT_TRUE(probed);
}

TEST(Route, direct_address_without_port_fails)
{
    Connection c("127.0.0.1", 0);
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectFailed));
}

// A device that accepts the connection and never answers: each transport start
// ends with the connect time-out (status 2) and a new start after the
// reconnect wait; the seventh start from the wait finds the route restarted
// instead, which the caller sees as a second route report (156).
TEST(Supervisor, silent_device_is_retried_and_the_route_restarts_after_six_starts)
{
    devsim::DeviceSim sim; // answers nothing unless scripted
    ASSERT_TRUE(sim.start());
    Connection c("127.0.0.1", sim.port());
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetRouteWithoutP2P, 2));
    const std::vector<uint32_t> codes = c.rec.codes();
    const auto second_route = std::find(std::find(codes.begin(), codes.end(), KvNetRouteWithoutP2P) + 1,
                                        codes.end(), KvNetRouteWithoutP2P);
    // Six transport starts, each ended by a failure report, came before it.
    EXPECT_GE(std::count(codes.begin(), second_route, KvNetConnectFailed), 6);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), KvNetLoginSuccess), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return sim.connection_count() >= 7; }, wait_ms));
}

// A route to the tunnel protocol "65000" has no transport: nothing connects,
// and the connect phase ends at its limit with one failure report.
TEST(Supervisor, a_route_of_protocol_65000_starts_no_transport_and_ends_at_the_connect_limit)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    Connection c("127.0.0.1", sim.port(), 8);
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectFailed));
    EXPECT_EQ(c.rec.codes(), (std::vector<uint32_t>{KvNetRouteWithoutP2P, KvNetConnectFailed}));
    EXPECT_EQ(static_cast<DevConnection *>(c.handle)->Info().protocol, "65000");
    EXPECT_EQ(sim.connection_count(), 0);
}

// Without automatic reconnection one failed start is the end: one status 2
// and no new connection however long the caller waits.
TEST(Supervisor, without_auto_reconnect_a_silent_device_gets_one_attempt)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    Connection c("127.0.0.1", sim.port());
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetConnectFailed));
    // Three connect limits and reconnect waits of the fast clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * (15000 + 5000) / kvnet::time_scale()));
    EXPECT_EQ(c.rec.count(KvNetConnectFailed), 1);
    EXPECT_EQ(sim.connection_count(), 1);
}


// Under the HTTP status switch the supervisor and its transport holder log
// their creation at the start and their destruction at the stop.
TEST(Supervisor, logs_the_lives_of_itself_and_its_transport_holder_under_the_http_switch)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_srp_login(sim);
    const std::string log = http_status_log_of([&] {
        Connection c("127.0.0.1", sim.port());
        ASSERT_TRUE(c.start());
        EXPECT_TRUE(c.rec.wait_for(KvNetLoginSuccess));
    });
    for (const char *life : {"session_conn", "session_conn_impl"})
        expect_life_logged(log, life);
}

namespace {

struct TlsFiles {
    QTemporaryDir dir;
    QString cert, key;
    bool make()
    {
        cert = dir.filePath("cert.pem");
        key = dir.filePath("key.pem");
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-subj",
                            "/CN=device", "-days", "1"});
        return p.waitForFinished(kvtest::deadlineMs(wait_ms)) && p.exitCode() == 0;
    }
    std::string fingerprint()
    {
        QProcess p;
        p.start("openssl", {"x509", "-in", cert, "-noout", "-fingerprint", "-sha256"});
        p.waitForFinished(kvtest::deadlineMs(wait_ms));
        QString out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        out = out.mid(out.indexOf('=') + 1).remove(':').toLower();
        return out.toStdString();
    }
};

std::vector<std::string> log_lines(const QString &path)
{
    std::vector<std::string> out;
    std::ifstream in(path.toStdString());
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

} // namespace

TEST(HttpsLogin, digest_login_gets_cookie_token_channels_and_pins_the_certificate)
{
    set_cert_pin_store(nullptr);
    TlsFiles tls;
    ASSERT_TRUE(tls.make());
    const QString log = tls.dir.filePath("requests.log");
    Peer dev({"device", "--cert", tls.cert, "--key", tls.key, "--user", user, "--password", password, "--log", log});
    ASSERT_NE(dev.port(), 0);
    {
        Connection c("127.0.0.1", dev.port(), 4);
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(c.rec.wait_for(KvNetHttpsLoginSuccess));
        EXPECT_NE(c.rec.channels().find("CH4"), std::string::npos);
        std::string pinned;
        ASSERT_TRUE(cert_pins()->get("127.0.0.1:" + std::to_string(dev.port()), pinned));
        EXPECT_EQ(pinned, tls.fingerprint());
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                for (const auto &l : log_lines(log))
                    if (l.find("/API/Event/Check") != std::string::npos && l.find("tok-81af") != std::string::npos)
                        return true;
                return false;
            },
            wait_ms));
    }
    // The stop logged out with the session's cookie and token.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            for (const auto &l : log_lines(log))
                if (l.find("/API/Web/Logout") != std::string::npos && l.find("session=5f2c1e9d") != std::string::npos)
                    return true;
            return false;
        },
        wait_ms));
    int logins = 0;
    for (const auto &l : log_lines(log))
        logins += l.find("/API/Web/Login\"") != std::string::npos;
    EXPECT_EQ(logins, 2); // challenge, then one Digest answer
}

// A device without the heartbeat path (404) is kept alive through its general
// settings instead, for the rest of the connection; a device that lacks that
// path too loses the connection.
TEST(HttpLogin, heartbeat_falls_back_to_the_general_settings_and_a_second_404_ends_the_link)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("script.json");
    {
        std::ofstream f(script.toStdString());
        f << R"({"/API/SystemConfig/General/Get": {"data": {}}})";
    }
    struct Case {
        const char *missing;
        bool kept;
    };
    for (const Case &k : {Case{"/API/Login/Heartbeat", true},
                          Case{"/API/Login/Heartbeat,/API/SystemConfig/General/Get", false}}) {
        const QString log = dir.filePath(QStringLiteral("requests-%1.log").arg(int(k.kept)));
        Peer dev({"device", "--user", user, "--password", password, "--log", log, "--script", script, "--missing",
                  k.missing});
        ASSERT_NE(dev.port(), 0);
        Connection c("127.0.0.1", dev.port(), 2);
        c.p.auto_reconnect = 0;
        ASSERT_TRUE(c.start());
        const auto count = [&](const char *path) {
            int n = 0;
            for (const auto &l : log_lines(log))
                n += l.find(std::string("\"") + path) != std::string::npos;
            return n;
        };
        if (k.kept) {
            ASSERT_TRUE(c.rec.wait_for(KvNetHttpLoginSuccess));
            // The first heartbeat went to the missing path, every later one to the general settings.
            ASSERT_TRUE(kvtest::waitUntil([&] { return count("/API/SystemConfig/General/Get") >= 3; }, wait_ms));
            EXPECT_EQ(count("/API/Login/Heartbeat"), 1);
            EXPECT_EQ(c.rec.count(KvNetConnectionClosed), 0);
        } else {
            // The heartbeat stream starts with the session, beside the device and
            // channel requests: the link may end before or after the login completed.
            ASSERT_TRUE(c.rec.wait_for(KvNetConnectionClosed)) << k.missing;
            EXPECT_EQ(count("/API/SystemConfig/General/Get"), 1);
        }
    }
}

// A device at an IPv6 address logs in over HTTP, and every request of the
// session names it in brackets in its Host header, where "Host: ::1" went.
TEST(HttpLogin, a_device_at_an_ipv6_address_logs_in_and_is_named_in_brackets)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    Peer dev({"device", "--user", user, "--password", password, "--log", log, "--bind", "::1"});
    ASSERT_NE(dev.port(), 0);
    Connection c("::1", dev.port(), 2);
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetHttpLoginSuccess));
    // The session's own requests after the login (its heartbeat and event check).
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            int n = 0;
            for (const auto &l : log_lines(log))
                n += l.find("/API/Login/Heartbeat") != std::string::npos || l.find("/API/Event/Check") != std::string::npos;
            return n >= 1;
        },
        wait_ms));
    const std::vector<std::string> lines = log_lines(log);
    ASSERT_FALSE(lines.empty());
    for (const std::string &l : lines) {
        if (l.find("\"host\"") == std::string::npos)
            continue;
        EXPECT_NE(l.find("\"host\": \"[::1]"), std::string::npos) << l;
    }
}

TEST(HttpsLogin, changed_certificate_is_refused)
{
    set_cert_pin_store(nullptr);
    TlsFiles tls;
    ASSERT_TRUE(tls.make());
    Peer dev({"device", "--cert", tls.cert, "--key", tls.key, "--user", user, "--password", password});
    ASSERT_NE(dev.port(), 0);
    cert_pins()->put("127.0.0.1:" + std::to_string(dev.port()), std::string(64, 'a'));
    Connection c("127.0.0.1", dev.port(), 4);
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetCertificateChanged));
    const auto codes = c.rec.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), KvNetHttpsLoginSuccess), 0);
}

// A device that offers only Basic is answered with Basic over plain HTTP and
// logs in; one that offers Basic beside Digest gets the Digest answer.
TEST(HttpLogin, challenge_scheme_decides_the_answer_to_the_login)
{
    struct Case {
        const char *offered;
        const char *answer; // scheme of the second login's Authorization
    };
    QTemporaryDir dir;
    for (const Case &k : {Case{"basic", "Basic "}, Case{"both", "Digest "}}) {
        SCOPED_TRACE(k.offered);
        const QString log = dir.filePath(QStringLiteral("requests-%1.log").arg(k.offered));
        Peer dev({"device", "--user", user, "--password", password, "--log", log, "--login-auth", k.offered});
        ASSERT_NE(dev.port(), 0);
        Connection c("127.0.0.1", dev.port(), 2);
        c.p.auto_reconnect = 0;
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(c.rec.wait_for(KvNetHttpLoginSuccess));
        std::vector<std::string> answers;
        for (const auto &l : log_lines(log)) {
            Json::Value e;
            if (parse_json(l, e) && e["path"].asString() == "/API/Web/Login")
                answers.push_back(e["authorization"].asString());
        }
        ASSERT_EQ(answers.size(), 2u); // the challenge, then one answer
        EXPECT_TRUE(answers[0].empty());
        EXPECT_EQ(answers[1].rfind(k.answer, 0), 0u) << answers[1];
    }
}

namespace {
// The nonces the Digest answers to one path carried, in the order the
// device got them ("" for a request without an answer), from its log.
std::vector<std::string> answered_nonces(const QString &log, const std::string &path)
{
    std::vector<std::string> out;
    for (const auto &l : log_lines(log)) {
        Json::Value e;
        if (!parse_json(l, e) || e["path"].asString() != path)
            continue;
        const std::string auth = e["authorization"].asString();
        const std::size_t at = auth.find("nonce=\"");
        out.push_back(at == std::string::npos ? "" : auth.substr(at + 7, auth.find('"', at + 7) - at - 7));
    }
    return out;
}

// The nonces of a device that calls each answer's nonce stale and gives the
// next one: the plain request, the answer to the first challenge (`first`),
// then the answer to each stale one.
std::vector<std::string> renewed_nonces(const std::string &first, std::size_t requests)
{
    std::vector<std::string> out{"", first};
    for (std::size_t i = 1; out.size() < requests; ++i)
        out.push_back("st4le" + std::to_string(i));
    out.resize(requests);
    return out;
}
} // namespace

// A 401 whose challenge calls the answer's nonce stale refuses nothing: the
// login goes again with the new nonce, however often the device asks, until
// the login's time is up. A 401 without it, or one that gives the answered
// nonce again, refuses the password at once.
TEST(HttpLogin, a_stale_nonce_is_answered_with_the_new_one_and_only_a_refusal_refuses_the_login)
{
    struct Case {
        const char *name;
        QStringList args;
        const char *password; // the device's
        bool logs_in;
        std::size_t logins; // login requests; 0: more than two, until the login's time is up
    };
    const Case cases[] = {
        {"stale three times", {"--stale-nonces", "3"}, password, true, 5},
        {"stale with the same nonce", {"--stale-nonces", "1", "--stale-same-nonce"}, password, false, 2},
        {"another password", {}, "not-the-password", false, 2},
        {"stale until the time is up", {"--stale-nonces", "all"}, password, false, 0},
    };
    QTemporaryDir dir;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A login that goes on answers within the real 15 s; one that is
        // stale to the end stops at the login's time on a faster clock.
        const TimeScale clock(k.logins ? 1 : std::max(1, 10 / kvtest::slowdown()));
        const QString log = dir.filePath(QStringLiteral("requests-%1.log").arg(k.name));
        Peer dev(QStringList{"device", "--user", user, "--password", k.password, "--log", log} + k.args);
        ASSERT_NE(dev.port(), 0);
        Connection c("127.0.0.1", dev.port(), 2);
        c.p.auto_reconnect = 0;
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(c.rec.wait_for(k.logs_in ? KvNetHttpLoginSuccess : KvNetLoginPasswordRejected));
        EXPECT_EQ(c.rec.count(k.logs_in ? KvNetLoginPasswordRejected : KvNetHttpLoginSuccess), 0);
        const std::vector<std::string> nonces = answered_nonces(log, "/API/Web/Login");
        if (k.logins) {
            EXPECT_EQ(nonces.size(), k.logins);
        } else {
            EXPECT_GT(nonces.size(), 2u);
        }
        // Each answer carries the nonce of the challenge before it.
        const bool same = k.args.contains("--stale-same-nonce");
        EXPECT_EQ(nonces, same ? std::vector<std::string>({"", "n0nce"}) : renewed_nonces("n0nce", nonces.size()));
    }
}

TEST(HttpLogin, refusal_error_code_maps_to_status)
{
    Peer dev({"device", "--user", user, "--password", password, "--refuse", "black_ip"});
    ASSERT_NE(dev.port(), 0);
    Connection c("127.0.0.1", dev.port(), 2);
    c.p.auto_reconnect = 0;
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetHttpBlackIp));
}

// A log-out asked for while the next event check is still being written goes
// out after it, and the link stays open for the device's answer to that check
// (the device holds it 0.2 s): an answer that met a closed link would reset it
// and the device would never read the log-out queued behind the check.
TEST(HttpLogin, a_logout_during_a_request_write_reaches_the_device)
{
    const TimeScale real_time; // the log-out waits up to 3 s for the answer
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    Peer dev({"device", "--user", user, "--password", password, "--log", log});
    ASSERT_NE(dev.port(), 0);
    std::atomic<int> checks{0};
    // The seam is process-wide: it goes however the case ends.
    struct ClearHook {
        ~ClearHook() { conn_http_or_https::set_main_write_hook(nullptr); }
    } clear_hook;
    conn_http_or_https::set_main_write_hook([&checks](conn_http_or_https &conn, const std::string &target) {
        if (target.rfind("/API/Event/Check", 0) == 0 && ++checks == 2)
            conn.stop();
    });
    const auto seen = [&](const char *path) {
        for (const auto &l : log_lines(log))
            if (l.find(std::string("\"") + path) != std::string::npos)
                return true;
        return false;
    };
    {
        Connection c("127.0.0.1", dev.port(), 2);
        c.p.auto_reconnect = 0;
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(kvtest::waitUntil([&] { return checks >= 2; }, wait_ms));
        EXPECT_TRUE(kvtest::waitUntil([&] { return seen("/API/Web/Logout"); }, wait_ms))
            << "the device never read the log-out";
    }
}

// --- stream key and the SDK HTTP client ------------------------------------

#include "kv_http_client.h"
#include "private_key.h"
#include "remote_playback.h"

KV_TEST_ENVIRONMENT(kvnettest::Env);

TEST(PrivateKey, fetches_id_and_key_over_the_https_login_session)
{
    set_cert_pin_store(nullptr);
    TlsFiles tls;
    ASSERT_TRUE(tls.make());
    Peer dev({"device", "--cert", tls.cert, "--key", tls.key, "--user", user, "--password", password});
    ASSERT_NE(dev.port(), 0);
    Connection c("127.0.0.1", dev.port(), 4);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetHttpsLoginSuccess));
    auto svc = std::make_shared<GetPrivateKey>(static_cast<DevConnection *>(c.handle));
    std::string id, key;
    bool version = true;
    int type = -1;
    ASSERT_TRUE(svc->get_private_key(id, key, version, type));
    EXPECT_EQ(id, "k-id-1");
    EXPECT_EQ(key, "k-secret-1");
    EXPECT_FALSE(version);
    EXPECT_EQ(type, 0);
    svc->stop();
    EXPECT_FALSE(svc->get_private_key(id, key, version, type));
}

namespace {
// The JSON status texts a remote playback session hands its caller.
struct JsonTexts {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> texts;
    static void on_json(const char *json, void *user)
    {
        auto *t = static_cast<JsonTexts *>(user);
        std::lock_guard<std::mutex> l(t->m);
        t->texts.emplace_back(json ? json : "");
        t->cv.notify_all();
    }
    static void on_status(uint32_t, void *) {}
    long count(const std::string &text)
    {
        std::lock_guard<std::mutex> l(m);
        return std::count(texts.begin(), texts.end(), text);
    }
    bool wait_for(const std::string &text)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(wait_ms)),
                           [&] { return std::count(texts.begin(), texts.end(), text) > 0; });
    }
    // A remote playback on the connection that reports here.
    void *start_playback(void *connection)
    {
        KvNetRecordPlayParamEx pp{};
        pp.status_callback = &JsonTexts::on_status;
        pp.json_status_callback = &JsonTexts::on_json;
        pp.user = this;
        return KvNetStartRecordPlayV2(connection, &pp);
    }
};
} // namespace

// A remote playback on a connection through the relay helper learns the mode
// of its own relay port: the helper's events for that port reach the
// playback's caller as JSON status texts, once per change, and not the
// connection's status callback. The device behind
// the tunnel accepts and stays silent, so the login stays under way and the
// playback keeps waiting for it with the port its stream client named.
TEST(PrivateKey, the_relay_mode_of_a_playback_port_reaches_the_playback_caller)
{
    TimeScale real_time;
    uint16_t silent_port = 0;
    const int silent = listen_on_loopback(silent_port);
    ASSERT_NE(silent_port, 0);
    QTemporaryDir dir;
    const QString events = dir.filePath("events.txt");
    Peer helper({"helper", "--target-port", QString::number(silent_port), "--event-file", events});
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    Connection c("DEV-UID-3", 80, 2, 2);
    ASSERT_TRUE(c.start());

    JsonTexts play;
    void *ph = play.start_playback(c.handle);
    ASSERT_NE(ph, nullptr);
    // What the session's stream client reports once its socket is connected.
    constexpr uint16_t stream_port = 40017;
    DevRecordPlayWrapper::http_status_callback_fun("{\"local_tcp_port\":40017}", ph);
    const auto event = [](uint16_t p, const char *mode) {
        return std::string(R"({"type":"p2p_status","local_tcp_port":)") + std::to_string(p) + R"(,"p2p_mode":")" +
               mode + R"(","regions_list":"","current_region":""})" + "\n";
    };
    {
        std::ofstream f(events.toStdString());
        f << event(stream_port, "relay") << event(stream_port, "relay") << event(stream_port, "lan");
    }
    EXPECT_TRUE(play.wait_for("{\"status\":\"lan mode\"}"));
    EXPECT_EQ(play.count("{\"status\":\"relay mode\"}"), 1);
    EXPECT_EQ(play.count("{\"status\":\"lan mode\"}"), 1);
    // The route's own relay report only; the stream port's change to the LAN
    // is not the connection's.
    EXPECT_LE(c.rec.count(KvNetModeRelay), 1);
    EXPECT_EQ(c.rec.count(KvNetModeLan), 0);
    KvNetStopRecordPlay(&ph);
    set_p2p_helper_port(0);
    ::close(silent);
}

// A device that does not serve the stream key: the playback asks again only
// after the pause it keeps after a failed stream start, not at once, over
// and over. Only the gap's lower bound is checked: a loaded machine makes it
// longer, never shorter.
TEST(PrivateKey, a_playback_whose_key_is_refused_asks_again_only_after_a_pause)
{
    TimeScale real_time;
    set_cert_pin_store(nullptr);
    TlsFiles tls;
    ASSERT_TRUE(tls.make());
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    Peer dev({"device", "--cert", tls.cert, "--key", tls.key, "--user", user, "--password", password, "--missing",
              "/API/Web/Get_Private_Key", "--log", log});
    ASSERT_NE(dev.port(), 0);
    Connection c("127.0.0.1", dev.port(), 4);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(c.rec.wait_for(KvNetHttpsLoginSuccess));
    const auto key_requests = [&] {
        std::ifstream f(log.toStdString());
        long n = 0;
        for (std::string line; std::getline(f, line);)
            n += line.find("/API/Web/Get_Private_Key") != std::string::npos ? 1 : 0;
        return n;
    };
    JsonTexts play;
    void *ph = play.start_playback(c.handle);
    ASSERT_NE(ph, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return key_requests() >= 1; }, wait_ms));
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(kvtest::waitUntil([&] { return key_requests() >= 2; }, 3 * wait_ms));
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first);
    EXPECT_GE(gap.count(), playback_fail_pause_ms * 9 / 10);
    KvNetStopRecordPlay(&ph);
}

namespace {
struct Result {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    boost::system::error_code rc;
    int status = 0;
    std::string body;
    kv::http_callback callback()
    {
        return [this](const boost::system::error_code &r, const boost::system::error_code &, kv::http_response &res) {
            std::lock_guard<std::mutex> l(m);
            rc = r;
            status = static_cast<int>(res.result_int());
            body = res.body();
            done = true;
            cv.notify_all();
        };
    }
    bool wait()
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(wait_ms)), [this] { return done; });
    }
};
kv::client_info request(const char *target)
{
    kv::client_info ci;
    ci.target = target;
    ci.body = "{}";
    return ci;
}
} // namespace

TEST(HttpClient, request_before_login_param_is_app_stopped)
{
    auto client = kv::http_client::create("test");
    Result r;
    client->async_post(request("/API/Test/Digest"), r.callback());
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(r.rc, kv::make_http_error(kv::app_stopped));
    EXPECT_EQ(r.rc.message(), "app_stopped");
}

// Each path on a client of its own: an answered challenge stays on the
// exchange's request, and the next request of the same connection carries it.
TEST(HttpClient, answers_each_challenge_by_its_scheme_then_reports_statuses)
{
    const QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    Peer dev({"device", "--user", user, "--password", password, "--log", log});
    ASSERT_NE(dev.port(), 0);
    struct Case {
        const char *path;
        boost::system::error_code rc;
        int status;
        const char *answer; // the Authorization of the second request
    };
    const std::string basic = "Basic YWRtaW46S3YjMjAyNHBhc3M="; // Base64 of admin:Kv#2024pass
    const Case cases[] = {
        {"/API/Test/Digest", kv::make_http_error(kv::operation_success), 200, "Digest "},
        // Basic alone is answered with Basic, also over plain HTTP.
        {"/API/Test/Basic", kv::make_http_error(kv::operation_success), 200, basic.c_str()},
        // Basic beside Digest gets the Digest answer.
        {"/API/Test/Both", kv::make_http_error(kv::operation_success), 200, "Digest "},
        // A 401 without a challenge is answered with Basic once; the second 401 ends the exchange.
        {"/API/Nothing", kv::make_http_error(kv::generate_auth_err), 0, basic.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto client = kv::http_client::create("test");
        kv::login_param lp;
        lp.host = "127.0.0.1";
        lp.port = dev.port();
        lp.user = user;
        lp.password = password;
        client->set_login_param(lp);
        Result r;
        client->async_post(request(c.path), r.callback());
        ASSERT_TRUE(r.wait());
        EXPECT_EQ(r.rc, c.rc) << r.rc.message();
        if (c.status)
            EXPECT_EQ(r.status, c.status);
        client->stop("test", false);
        std::vector<std::string> sent;
        for (const auto &l : log_lines(log)) {
            Json::Value e;
            if (parse_json(l, e) && e["path"].asString() == c.path)
                sent.push_back(e["authorization"].asString());
        }
        ASSERT_EQ(sent.size(), 2u); // the challenge, then one answer
        EXPECT_TRUE(sent[0].empty());
        EXPECT_EQ(sent[1].rfind(c.answer, 0), 0u) << sent[1];
    }
}

// A request whose answer meets a stale nonce goes again with the new one,
// however often the device asks within the request's time; a stale
// challenge that gives the answered nonce again, or the time running out,
// ends it as a refused answer.
TEST(HttpClient, a_stale_nonce_is_answered_with_the_new_one_within_the_requests_time)
{
    struct Case {
        const char *name;
        QStringList args;
        boost::system::error_code rc;
        std::size_t requests; // 0: more than two, until the request's time is up
    };
    const Case cases[] = {
        {"stale three times", {"--stale-nonces", "3"}, kv::make_http_error(kv::operation_success), 5},
        {"stale with the same nonce", {"--stale-nonces", "1", "--stale-same-nonce"},
         kv::make_http_error(kv::generate_auth_err), 2},
        {"stale until the time is up", {"--stale-nonces", "all"}, kv::make_http_error(kv::generate_auth_err), 0},
    };
    const QTemporaryDir dir;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString log = dir.filePath(QStringLiteral("requests-%1.log").arg(k.name));
        Peer dev(QStringList{"device", "--user", user, "--password", password, "--log", log} + k.args);
        ASSERT_NE(dev.port(), 0);
        auto client = kv::http_client::create("test");
        kv::login_param lp;
        lp.host = "127.0.0.1";
        lp.port = dev.port();
        lp.user = user;
        lp.password = password;
        client->set_login_param(lp);
        kv::client_info ci = request("/API/Test/Digest");
        ci.request_timeout = k.requests ? 0 : 1; // the shortest time for the one stale to the end
        Result r;
        client->async_post(std::move(ci), r.callback());
        ASSERT_TRUE(r.wait());
        EXPECT_EQ(r.rc, k.rc) << r.rc.message();
        if (!k.rc) {
            EXPECT_EQ(r.status, 200);
        }
        client->stop("test", false);
        const std::vector<std::string> nonces = answered_nonces(log, "/API/Test/Digest");
        if (k.requests) {
            EXPECT_EQ(nonces.size(), k.requests);
        } else {
            EXPECT_GT(nonces.size(), 2u);
        }
        // Each answer carries the nonce of the challenge before it.
        const bool same = k.args.contains("--stale-same-nonce");
        EXPECT_EQ(nonces, same ? std::vector<std::string>({"", "n1"}) : renewed_nonces("n1", nonces.size()));
    }
}

TEST(HttpClient, stop_releases_a_blocked_post)
{
    // A listener that accepts and never answers.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acc(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    auto client = kv::http_client::create("test");
    kv::login_param lp;
    lp.host = "127.0.0.1";
    lp.port = acc.local_endpoint().port();
    client->set_login_param(lp);
    Result r;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client->stop("test", false);
    });
    client->post(request("/API/Slow"), r.callback(), false);
    stopper.join();
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(r.rc, kv::make_http_error(kv::app_stopped));
}

namespace {
// Answers one request with fixed bytes, then closes.
class RawHttpPeer {
public:
    explicit RawHttpPeer(std::string reply)
        : acc_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}), reply_(std::move(reply))
    {
        thread_ = std::thread([this] {
            boost::system::error_code ec;
            boost::asio::ip::tcp::socket s(io_);
            acc_.accept(s, ec);
            if (ec)
                return;
            char buf[4096];
            s.read_some(boost::asio::buffer(buf), ec);
            boost::asio::write(s, boost::asio::buffer(reply_), ec);
            s.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        });
    }
    ~RawHttpPeer()
    {
        boost::system::error_code ec;
        acc_.close(ec);
        thread_.join();
    }
    uint16_t port() const { return acc_.local_endpoint().port(); }

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acc_;
    std::string reply_;
    std::thread thread_;
};

struct RawCase {
    const char *name;
    std::string reply;
};
} // namespace

class HostileHttpReply : public ::testing::TestWithParam<RawCase> {};

TEST_P(HostileHttpReply, ends_with_read_err)
{
    RawHttpPeer peer(GetParam().reply);
    auto client = kv::http_client::create("test");
    kv::login_param lp;
    lp.host = "127.0.0.1";
    lp.port = peer.port();
    client->set_login_param(lp);
    Result r;
    client->async_post(request("/API/X"), r.callback());
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(r.rc, kv::make_http_error(kv::read_err)) << r.rc.message();
    client->stop("test", true);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileHttpReply,
    ::testing::Values(RawCase{"truncated_body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"},
                      RawCase{"body_above_8_mib", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\nabc"},
                      RawCase{"header_above_8_kib", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n"},
                      RawCase{"not_http", "\x01\x02garbage\r\n\r\n"}),
    [](const ::testing::TestParamInfo<RawCase> &i) { return std::string(i.param.name); });

// The SRP refusals of the login reply leave the connection in SRP state 1:
// the device speaks SRP, so the connection never falls back to the legacy login.
struct SrpRefusal {
    uint16_t ack;
    int srp_state;
};

class SrpRefusalState : public ::testing::TestWithParam<SrpRefusal> {};

TEST_P(SrpRefusalState, sets_the_srp_state)
{
    const SrpRefusal rc = GetParam();
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    sim.on(main_login_default, [rc](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, rc.ack); });
    kv::io_context io;
    ASSERT_TRUE(io.start_thread());
    auto conn = std::make_shared<conn_media>(nullptr, io);
    login_info info;
    info.ip = "127.0.0.1";
    info.port = sim.port();
    info.user = user;
    info.password = password;
    io.sync_call([&] { conn->start(info); });
    ASSERT_TRUE(sim.wait_received(1, 10000));
    int state = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::deadlineMs(10000));
    while (state != rc.srp_state && std::chrono::steady_clock::now() < deadline) {
        io.sync_call([&] { state = conn->srp_state(); });
        if (state != rc.srp_state)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(state, rc.srp_state);
    io.sync_call([&] { conn->stop(); });
    io.stop_thread();
}

INSTANTIATE_TEST_SUITE_P(Acks, SrpRefusalState,
                         ::testing::Values(SrpRefusal{10001, 1}, SrpRefusal{10002, 1}, SrpRefusal{10004, 1},
                                           SrpRefusal{10005, 1}),
                         [](const ::testing::TestParamInfo<SrpRefusal> &i) { return "ack_" + std::to_string(i.param.ack); });
