// The route negotiation's decisions from the login parameters alone: which
// parameters are refused (one failure report, and none again on a retry),
// which routes succeed at once without a probe (a protocol the user gave),
// and what a redirect's protocol and port do to the next run. Probes that
// find nothing end in one failure report as well.
#include "DevConnection.h"
#include "session_conn.h"
#include "session_p2p.h"

#include "KvTestSupport.h"
#include "kvnet_peer_util.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <memory>
#include <string>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace kvnet;

namespace {

struct RouteSeen {
    std::atomic<int> failures{0};
    static void on_status(std::uint32_t code, void *, void *user)
    {
        if (code == KvNetConnectFailed)
            ++static_cast<RouteSeen *>(user)->failures;
    }
};

// An unstarted supervisor that only keeps what a route reports: its login
// record takes a success's address, port and protocol.
struct RouteUnderTest {
    RouteSeen seen;
    DevConnection handle;
    std::shared_ptr<session_conn> conn;
    std::shared_ptr<session_p2p> route;

    RouteUnderTest()
    {
        login_info info;
        info.log_tag = "[route:0]";
        info.login_port = 1;
        info.user_data = &seen;
        info.status_callback = &RouteSeen::on_status;
        conn = std::make_shared<session_conn>(&handle, handle.io(), "{}", info);
    }
    ~RouteUnderTest()
    {
        handle.io().sync_call([this] {
            if (route)
                route->stop();
            route.reset();
        });
        conn->stop();
    }
    void start(const std::string &json)
    {
        handle.io().sync_call([&] {
            route = std::make_shared<session_p2p>(conn, json, handle.io(), &handle, "[route:0]");
            route->start();
        });
    }
    void again()
    {
        handle.io().sync_call([&] {
            route->stop();
            route->start();
        });
    }
    login_info result()
    {
        login_info i;
        handle.io().sync_call([&] { i = conn->info(); });
        return i;
    }
};

std::string login_json(const std::string &id, std::uint64_t port, const std::string &type, const std::string &protocol,
                       int real, const std::string &ddns = "")
{
    Json::Value v;
    v["ip or id"] = id;
    v["port"] = Json::UInt64(port);
    v["p2p type"] = type;
    v["protocol"] = protocol;
    v["has_real_protocol"] = real;
    v["ddns id server addr"] = ddns;
    v["log_dev"] = "[route:0]";
    return Json::writeString(Json::StreamWriterBuilder(), v);
}

struct RefusedCase {
    const char *name;
    std::string json;
};

class RouteParameters : public ::testing::TestWithParam<RefusedCase> {};

// A refused parameter set is reported once, from the construction; a retry
// of the same route reports nothing more.
TEST_P(RouteParameters, are_refused_once_and_a_retry_stays_silent)
{
    RouteUnderTest r;
    r.start(GetParam().json);
    EXPECT_EQ(r.seen.failures.load(), 1);
    r.again();
    r.again();
    EXPECT_EQ(r.seen.failures.load(), 1);
    EXPECT_TRUE(r.result().protocol.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Params, RouteParameters,
    ::testing::Values(RefusedCase{"not_json", "{\"ip or id\":"},
                      RefusedCase{"velmor_server_outside_its_service",
                                  login_json("DEV1", 80, "velmor", "auto", 0, "dir.example")},
                      RefusedCase{"empty_address", login_json("", 80, "ip", "media", 1)},
                      RefusedCase{"port_above_65535", login_json("127.0.0.1", 65536, "ip", "media", 1)},
                      RefusedCase{"unknown_p2p_type", login_json("127.0.0.1", 80, "nearby", "media", 1)},
                      RefusedCase{"id_type_without_directory", login_json("DEV1", 80, "id", "media", 1)}),
    [](const ::testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

struct KnownCase {
    const char *name;
    std::string protocol;
    std::uint32_t port;
    std::string want_protocol;
};

class RouteKnownProtocol : public ::testing::TestWithParam<KnownCase> {};

// A protocol the user gave needs no probe: the direct route succeeds at once
// with that protocol on the login port.
TEST_P(RouteKnownProtocol, direct_route_succeeds_at_once_on_the_login_port)
{
    const KnownCase &c = GetParam();
    RouteUnderTest r;
    r.start(login_json("192.0.2.9", c.port, "ip", c.protocol, 1));
    const login_info i = r.result();
    EXPECT_EQ(r.seen.failures.load(), 0);
    EXPECT_EQ(i.ip, "192.0.2.9");
    EXPECT_EQ(i.port, c.port);
    EXPECT_EQ(i.protocol, c.want_protocol);
    EXPECT_EQ(i.login_port, c.port); // the result's web port is the login port
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, RouteKnownProtocol,
    ::testing::Values(KnownCase{"https", "https", 443, "https"}, KnownCase{"http", "http", 8080, "http"},
                      KnownCase{"media", "media", 9000, "media"}, KnownCase{"tunnel_65000", "65000", 6500, "65000"}),
    [](const ::testing::TestParamInfo<KnownCase> &i) { return std::string(i.param.name); });

TEST(RouteDecisions, direct_route_without_a_port_fails)
{
    RouteUnderTest r;
    r.start(login_json("192.0.2.9", 0, "ip", "media", 1));
    EXPECT_EQ(r.seen.failures.load(), 1);
    EXPECT_TRUE(r.result().protocol.empty());
}

// A redirect gives the next run its protocol and port; empty values change
// nothing.
TEST(RouteDecisions, a_redirect_sets_the_protocol_and_port_of_the_next_run)
{
    RouteUnderTest r;
    r.start(login_json("192.0.2.9", 443, "ip", "https", 1));
    ASSERT_EQ(r.result().protocol, "https");
    r.handle.io().sync_call([&] {
        r.route->stop();
        r.route->update_protocol_and_port("", 0);
        r.route->start();
    });
    EXPECT_EQ(r.result().port, 443u);
    r.handle.io().sync_call([&] {
        r.route->stop();
        r.route->update_protocol_and_port("http", 8080);
        r.route->start();
    });
    const login_info i = r.result();
    EXPECT_EQ(i.protocol, "http");
    EXPECT_EQ(i.port, 8080u);
    EXPECT_EQ(i.login_port, 8080u);
    EXPECT_EQ(r.seen.failures.load(), 0);
}

struct ProbeCase {
    const char *name;
    const char *type;
    const char *protocol;
    int real;
};

class RouteProbeFails : public ::testing::TestWithParam<ProbeCase> {};

// "auto" (also when the user claims to know it, or for a protocol text
// nobody knows) asks the device; a device that refuses every probe, or a
// relay helper that is not there, ends the run with one failure.
TEST_P(RouteProbeFails, ends_in_one_failure_when_nothing_answers)
{
    const ProbeCase &c = GetParam();
    kvtest::RefusingPort device;
    kvtest::RefusingPort helper;
    ASSERT_NE(device.port(), 0);
    ASSERT_NE(helper.port(), 0);
    set_p2p_helper_port(helper.port());
    {
        RouteUnderTest r;
        r.start(login_json(std::string(c.type) == "ip" ? "127.0.0.1" : "DEV-UID-9", device.port(), c.type, c.protocol,
                           c.real));
        EXPECT_TRUE(kvtest::waitUntil([&] { return r.seen.failures.load() >= 1; }, kvnettest::wait_ms));
        EXPECT_TRUE(r.result().protocol.empty());
    }
    set_p2p_helper_port(0);
}

INSTANTIATE_TEST_SUITE_P(
    Probes, RouteProbeFails,
    ::testing::Values(ProbeCase{"auto_with_the_real_flag", "ip", "auto", 1},
                      ProbeCase{"unknown_protocol_text", "ip", "quic", 1},
                      ProbeCase{"auto_without_the_flag", "ip", "auto", 0},
                      ProbeCase{"kv_tunnel_without_helper", "kv", "http", 1},
                      ProbeCase{"tutk_tunnel_without_helper", "tutk", "media", 1}),
    [](const ::testing::TestParamInfo<ProbeCase> &i) { return std::string(i.param.name); });

} // namespace
