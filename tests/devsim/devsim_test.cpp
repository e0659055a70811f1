// The device simulator itself: its SRP-6 arithmetic against RFC 5054 and the
// golden vectors, and the server's plumbing (records, scripts, faults).
#include "DeviceSim.h"
#include "devsim_srp.h"
#include "media_login.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/time.h>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

struct BnFree {
    void operator()(BIGNUM *p) const { BN_clear_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Reads the file anew on each call. If it cannot be opened the map stays empty, and the tests'
// at() calls throw instead of comparing against nothing.
std::map<std::string, std::string> golden()
{
    std::map<std::string, std::string> values;
    const char *src = std::getenv("KV_TEST_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/KvNet/golden/golden.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c"; lines
        // without one are skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::vector<uint8_t> unhex(const std::string &hex)
{
    std::vector<uint8_t> out;
    // Takes two digits at a time: "0A1" gives the single byte 0x0A, as an odd last digit is
    // dropped. A pair that does not start with a hexadecimal digit makes stoul throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(DevsimSrp, verifier_and_B_match_rfc5054)
{
    const kvsrp::group g = kvsrp::group_by_id("1024");
    const auto salt = unhex("BEB25379D1A8581EB5A727673A2441EE");
    Bn v(devsim::srp_calc_verifier(std::string(salt.begin(), salt.end()), "alice", "password123", g.N, g.g));
    EXPECT_EQ(kvsrp::hex_of(v.get()),
              "7E273DE8696FFC4F4E337D05B4B375BEB0DDE1569E8FA00A9886D8129BADA1F1822223CA1A605B530E379BA4729FDC59F105"
              "B4787E5186F5C671085A1447B52A48CF1970B4FB6F8400BBF4CEBFBB168152E08AB5EA53D15C1AFF87B2B9DA6E04E058AD51"
              "CC72BFC9033B564E26480D78E955A5E29E7AB245DB2BE315E2099AFB");
    Bn b(kvsrp::bn_from_hex("E487CB59D31AC550471E81F00F6928E01DDA08E974A004F49E61F5D105284D20"));
    // B is built from the v computed above, so an error in the verifier shows in this check too.
    Bn B(devsim::srp_calc_B(b.get(), g.N, g.g, v.get()));
    EXPECT_EQ(kvsrp::hex_of(B.get()), golden().at("rfc.B"));
}

// The parameter is the prefix of a case's keys in the golden file: "rfc" reads rfc.A, rfc.b,
// rfc.M1 and so on.
class DevsimSrpGolden : public ::testing::TestWithParam<const char *> {};

TEST_P(DevsimSrpGolden, server_side_agrees_with_the_independent_script)
{
    const auto g = golden();
    const std::string c = GetParam();
    const auto id = unhex(g.at(c + ".identity"));
    const auto pw = unhex(g.at(c + ".password"));
    devsim::srp6_server server;
    server.set_account(std::string(id.begin(), id.end()), std::string(pw.begin(), pw.end()), g.at(c + ".salt"));
    // Without the fixed b, B would be random and neither the golden B nor the golden M1 could
    // match.
    server.set_fixed_b(unhex(g.at(c + ".b")));
    std::string b_text, salt_text, m2;
    ASSERT_TRUE(server.start(g.at(c + ".A"), std::string(id.begin(), id.end()), b_text, salt_text));
    EXPECT_EQ(b_text, g.at(c + ".B"));
    EXPECT_EQ(salt_text, g.at(c + ".salt"));
    EXPECT_FALSE(server.verify("00", m2));
    // Starting again discards the numbers of the refused attempt; the same fixed b brings back the
    // same B, so the golden M1 still fits.
    ASSERT_TRUE(server.start(g.at(c + ".A"), std::string(id.begin(), id.end()), b_text, salt_text));
    ASSERT_TRUE(server.verify(g.at(c + ".M1"), m2));
    EXPECT_EQ(m2, g.at(c + ".M2"));
    const auto key = unhex(g.at(c + ".key"));
    // Compares as many bytes as the golden key has, which must not exceed the server's key buffer.
    EXPECT_EQ(std::vector<uint8_t>(server.key(), server.key() + key.size()), key);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevsimSrpGolden, ::testing::Values("rfc", "device"));

TEST(DevsimSrp, refuses_unknown_users_and_degenerate_A)
{
    devsim::srp6_server server;
    server.set_account("alice", "pw", "0102");
    std::string b, s;
    // This A is acceptable, as the last check shows, so only the unknown name can cause the
    // refusal.
    EXPECT_FALSE(server.start("0A", "bob", b, s));
    EXPECT_FALSE(server.start("00", "alice", b, s));
    // N itself is not zero as a text but is 0 mod N, so this covers the reduction and not just a
    // plain zero. The start() after it shows that a refusal does not block the next login.
    EXPECT_FALSE(server.start(kvsrp::hex_of(kvsrp::group_by_id("1024").N), "alice", b, s));
    EXPECT_TRUE(server.start("0A", "alice", b, s));
}

// Plain blocking peer for the simulator's plumbing.
struct Peer {
    // Must stay declared before sock, which is constructed from it.
    asio::io_context io;
    tcp::socket sock{io};
    explicit Peer(uint16_t port)
    {
        sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        timeval tv{5, 0};
        setsockopt(sock.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    void send(const std::vector<uint8_t> &m) { asio::write(sock, asio::buffer(m)); }
    // Returns header and payload in one buffer, with the payload from byte 16 on: a two-byte
    // payload gives 18 bytes. Check ec before using the result, because a payload that breaks off
    // still returns a buffer of full size.
    std::vector<uint8_t> read_message(boost::system::error_code &ec)
    {
        std::vector<uint8_t> head(16);
        asio::read(sock, asio::buffer(head), ec);
        if (ec)
            return {};
        const kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(head.data());
        head.resize(16 + h.size);
        asio::read(sock, asio::buffer(head.data() + 16, h.size), ec);
        return head;
    }
};

TEST(DeviceSim, starts_on_a_free_port_and_stops_idempotently)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    EXPECT_NE(sim.port(), 0);
    sim.stop();
    sim.stop();
    EXPECT_FALSE(sim.send(0, kvnet::build_heartbeat()));
}

TEST(DeviceSim, records_messages_and_answers_through_scripts)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    // The default script answers messages that have no script of their own: 211 gets the payload
    // {5, 6}, while 300 falls through to this one and gets ack 42.
    sim.set_default([](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 42); });
    sim.on(211, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0, {5, 6}); });
    Peer p(sim.port());
    kvnet::MsgHeadWrap h;
    h.main = 211;
    h.seq = 9;
    p.send(kvnet::make_message(h, {1, 2, 3}));
    h.main = 300;
    h.seq = 10;
    p.send(kvnet::make_message(h, {}));
    boost::system::error_code ec;
    const auto r1 = p.read_message(ec);
    ASSERT_FALSE(ec);
    const auto r2 = p.read_message(ec);
    ASSERT_FALSE(ec);
    EXPECT_EQ(kvnet::MsgHeadWrap::read(r1.data()).seq, 9u);
    EXPECT_EQ(std::vector<uint8_t>(r1.begin() + 16, r1.end()), (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(kvnet::MsgHeadWrap::read(r2.data()).ack, 42);
    // An ASSERT, since the lines below index got[0] and got[1] and must not run on a shorter list.
    ASSERT_TRUE(sim.wait_received(2, 5000));
    const auto got = sim.received();
    EXPECT_EQ(got[0].payload, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(got[1].head.main, 300);
    EXPECT_EQ(sim.connection_count(), 1);
}

TEST(DeviceSim, drop_on_accept_closes_new_links)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    // Set before the peer connects, so that the setting already applies when its link is accepted.
    sim.set_drop_on_accept(true);
    // Connecting still succeeds, because the system completes the TCP handshake by itself; the
    // peer notices the closed link only when it reads.
    Peer p(sim.port());
    EXPECT_TRUE(sim.wait_closed(0, 5000));
    boost::system::error_code ec;
    p.read_message(ec);
    EXPECT_TRUE(ec);
}

TEST(DeviceSim, sends_unsolicited_messages_and_raw_bytes)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    Peer p(sim.port());
    kvnet::MsgHeadWrap h;
    h.main = 890; // an alarm report
    // A finished connect does not mean the simulator has accepted the link yet, and send(0) needs
    // it. Nothing is sent to the simulator here, so wait_received serves as a pause of up to 50
    // ms, tried at most 100 times, about five seconds in all.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 100 && sim.connection_count() == 0; ++i)
            sim.wait_received(1, 50);
        return sim.connection_count() == 1;
    }());
    ASSERT_TRUE(sim.send(0, kvnet::make_message(h, {7})));
    ASSERT_TRUE(sim.send_raw(0, {0xDE, 0xAD}));
    boost::system::error_code ec;
    const auto r = p.read_message(ec);
    ASSERT_FALSE(ec);
    EXPECT_EQ(kvnet::MsgHeadWrap::read(r.data()).main, 890);
    uint8_t raw[2];
    // The two raw bytes carry no header, so they are read straight from the socket; read_message
    // would wait for 16 bytes. It took exactly one message before, which leaves these next in the
    // stream.
    asio::read(p.sock, asio::buffer(raw), ec);
    ASSERT_FALSE(ec);
    EXPECT_EQ(raw[0], 0xDE);
    // Only link 0 exists, so sending to link 5 must report failure.
    EXPECT_FALSE(sim.send(5, kvnet::build_heartbeat()));
    sim.drop(0);
    EXPECT_TRUE(sim.wait_closed(0, 5000));
}

TEST(DeviceSim, undecodable_input_is_recorded_and_the_link_closed)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    Peer p(sim.port());
    kvnet::MsgHeadWrap h;
    h.main = kvnet::main_envelope; // an envelope on a plain link
    p.send(kvnet::make_message(h, std::vector<uint8_t>(300, 0)));
    ASSERT_TRUE(sim.wait_closed(0, 5000));
    // Has to hold before the first entry is read below, hence ASSERT; it also shows that one bad
    // message is recorded once.
    ASSERT_EQ(sim.decode_errors().size(), 1u);
    EXPECT_EQ(sim.decode_errors()[0], kvnet::codec_err_no_srp_mode);
}

} // namespace
