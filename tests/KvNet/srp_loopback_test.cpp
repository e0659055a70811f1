// The SRP-6 login over the loopback interface against the device simulator:
// the offer, the exchange, the switch to the encrypted mode and the encrypted
// credential login; then the faults the simulator injects.
#include "DeviceSim.h"
#include "KvNetMsg.h"
#include "kv_line_constants.h"
#include "media_login.h"
#include "srp6/kv_srp6_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace kvnet;

namespace {

constexpr const char user[] = "admin";
constexpr const char password[] = "Kv#2024pass";
constexpr const char salt[] = "00A1B2C3D4E5F60718293A4B5C6D7E8F";
constexpr int wait_ms = 5000;

// A minimal blocking client over the codec: enough to drive one login.
class TestClient {
public:
    explicit TestClient(uint16_t port) : sock_(io_)
    {
        sock_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        timeval tv{wait_ms / 1000, 0};
        setsockopt(sock_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    media_codec &codec() { return codec_; }

    void send(const std::vector<uint8_t> &msg)
    {
        kv::buffer out;
        ASSERT_EQ(codec_.pack(msg, out, nullptr), 0);
        asio::write(sock_, asio::buffer(out.read_ptr(), out.readable_bytes()));
    }
    void send_bytes(const std::vector<uint8_t> &bytes) { asio::write(sock_, asio::buffer(bytes)); }

    // Next message; rc is the codec result, or 1 for end of stream or time-out.
    std::vector<uint8_t> receive(int &rc)
    {
        rc = 0;
        for (;;) {
            std::vector<uint8_t> got;
            rc = codec_.unpack(rx_, [&](const uint8_t *m, std::size_t n) {
                got.assign(m, m + n);
                return 1; // one at a time
            });
            if (rc == 1) {
                rc = 0;
                return got;
            }
            if (rc != 0)
                return {};
            rx_.ensure_writeable_bytes(65536);
            boost::system::error_code ec;
            const std::size_t n = sock_.read_some(asio::buffer(rx_.write_ptr(), rx_.writeable_bytes()), ec);
            if (ec) {
                rc = 1;
                return {};
            }
            rx_.update_write_index(n);
        }
    }

private:
    asio::io_context io_;
    tcp::socket sock_;
    media_codec codec_;
    kv::buffer rx_;
};

MsgHeadWrap head_of(const std::vector<uint8_t> &m) { return MsgHeadWrap::read(m.data()); }
const uint8_t *payload_of(const std::vector<uint8_t> &m) { return m.data() + 16 + head_of(m).ext_len(); }
std::size_t payload_len(const std::vector<uint8_t> &m) { return head_of(m).size; }

login_request credentials(const char *pw = password)
{
    login_request req;
    req.user = user;
    req.password = pw;
    req.login_type_index = 2;
    return req;
}

// Device script: the SRP offer is answered with ack 10000 and the mode; the
// credential login (which must arrive in an envelope) is answered with success.
void script_login(devsim::DeviceSim &sim, int mode)
{
    sim.set_srp_account(user, password, salt, mode);
    sim.on(main_login_default, [mode](const devsim::Received &msg, devsim::Link &) {
        const bool offer = msg.payload.size() == login_extended_size && msg.payload[0] == 0;
        if (offer) {
            std::vector<uint8_t> p(8, 0);
            put_u32(p.data() + 4, static_cast<uint32_t>(mode));
            return devsim::Action::answer(msg, ack_srp_required, p);
        }
        if (!msg.envelope)
            return devsim::Action::answer(msg, 10);
        std::vector<uint8_t> p(64, 0);
        put_u16(p.data() + 6, device_line_marker);
        return devsim::Action::answer(msg, 0, p);
    });
}

// Offer and SRP steps; returns false (with ADD_FAILURE) on any unexpected answer.
bool run_srp(TestClient &c, kv_srp6_client &srp, const char *pw, std::vector<uint8_t> *m2_reply = nullptr)
{
    int rc = 0;
    c.send(build_login_request(credentials(pw), true, true));
    auto r = c.receive(rc);
    EXPECT_EQ(rc, 0);
    if (rc != 0 || head_of(r).ack != ack_srp_required)
        return false;
    uint32_t mode = 0;
    EXPECT_TRUE(login_reply_srp_mode(payload_of(r), payload_len(r), mode));
    const std::string identity = srp_identity_for_user(user);
    EXPECT_TRUE(srp.init_user_password(identity, pw, "1024"));
    std::string a;
    srp.get_A(a);
    c.send(build_srp_a(a, identity));
    r = c.receive(rc);
    if (rc != 0 || head_of(r).ack != 0)
        return false;
    std::string b, s, m1;
    EXPECT_TRUE(parse_srp_b(payload_of(r), payload_len(r), b, s));
    EXPECT_EQ(s, salt);
    EXPECT_TRUE(srp.get_M1(b, s, m1));
    c.send(build_srp_m1(m1));
    r = c.receive(rc);
    if (m2_reply)
        *m2_reply = r;
    if (rc != 0 || head_of(r).ack != 0)
        return false;
    std::string m2;
    EXPECT_TRUE(parse_srp_m2(payload_of(r), payload_len(r), m2));
    if (!srp.authenticated(m2))
        return false;
    srp.set_mode(static_cast<int>(mode));
    const uint8_t *key = nullptr;
    const uint8_t *iv = nullptr;
    srp.get_key_iv(key, iv);
    c.codec().set_keys(key, kvsrp::key_material_size, iv, kvsrp::key_material_size);
    c.codec().set_mode(static_cast<int>(mode));
    return true;
}

class SrpLogin : public ::testing::TestWithParam<int> {};

TEST_P(SrpLogin, offer_exchange_and_encrypted_login_succeed)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim, GetParam());
    TestClient c(sim.port());
    kv_srp6_client srp;
    ASSERT_TRUE(run_srp(c, srp, password));
    c.send(build_login_request(credentials(), false));
    int rc = 0;
    const auto reply = c.receive(rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(login_reply_ok(head_of(reply), payload_of(reply), payload_len(reply)));

    ASSERT_TRUE(sim.wait_received(4, wait_ms));
    const auto got = sim.received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_FALSE(got[0].envelope);
    EXPECT_EQ(got[1].head.sub, sub_srp_exchange_a);
    EXPECT_EQ(got[2].head.sub, sub_srp_exchange_m);
    EXPECT_TRUE(got[3].envelope);
    EXPECT_EQ(got[3].link_mode, GetParam());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(got[3].payload.data())), user);
    EXPECT_EQ(got[3].head.seq, 4u);
    EXPECT_TRUE(sim.decode_errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SrpLogin, ::testing::Values(2, 4));

TEST(SrpLoginFaults, wrong_password_is_refused_at_m1)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim, mode_srp_gcm);
    TestClient c(sim.port());
    kv_srp6_client srp;
    std::vector<uint8_t> m2_reply;
    EXPECT_FALSE(run_srp(c, srp, "wrong", &m2_reply));
    ASSERT_FALSE(m2_reply.empty());
    EXPECT_EQ(head_of(m2_reply).ack, 10002);
}

TEST(SrpLoginFaults, wrong_m2_does_not_authenticate_the_device)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim, mode_srp_gcm);
    sim.set_srp_fault(devsim::SrpFault::WrongM2);
    TestClient c(sim.port());
    kv_srp6_client srp;
    std::vector<uint8_t> m2_reply;
    EXPECT_FALSE(run_srp(c, srp, password, &m2_reply));
    EXPECT_EQ(head_of(m2_reply).ack, 0);
}

TEST(SrpLoginFaults, silent_device_leaves_the_A_message_unanswered)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim, mode_srp_gcm);
    sim.set_srp_fault(devsim::SrpFault::SilentAfterA);
    sim.on(main_heartbeat, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0); });
    TestClient c(sim.port());
    int rc = 0;
    c.send(build_login_request(credentials(), true, true));
    c.receive(rc);
    c.send(build_srp_a("0A", srp_identity_for_user(user)));
    c.send(build_heartbeat());
    // The heartbeat's answer is the first thing that comes back.
    const auto r = c.receive(rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(head_of(r).main, main_heartbeat);
}

TEST(SrpLoginFaults, tampered_envelope_from_the_device_is_refused)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim, mode_srp_gcm);
    sim.on(216, [](const devsim::Received &m, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(m, 0, {1, 2, 3});
        a.tamper = true;
        return a;
    });
    TestClient c(sim.port());
    kv_srp6_client srp;
    ASSERT_TRUE(run_srp(c, srp, password));
    c.send(make_message(MsgHeadWrap{0, 0, 0, 216, 0, 0, 0}, nullptr, 0));
    int rc = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(c.receive(rc).empty());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, codec_err_envelope);
}

TEST(SrpLoginFaults, device_rejects_an_envelope_it_cannot_open_and_closes)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    script_login(sim, mode_srp_gcm);
    TestClient c(sim.port());
    kv_srp6_client srp;
    ASSERT_TRUE(run_srp(c, srp, password));
    kv::buffer out;
    ASSERT_EQ(c.codec().pack(build_heartbeat(), out, nullptr), 0);
    std::vector<uint8_t> bytes(out.read_ptr(), out.read_ptr() + out.readable_bytes());
    bytes.back() ^= 0x80;
    testing::internal::CaptureStdout();
    c.send_bytes(bytes);
    EXPECT_TRUE(sim.wait_closed(0, wait_ms));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(sim.decode_errors().size(), 1u);
    EXPECT_EQ(sim.decode_errors()[0], codec_err_envelope);
    int rc = 0;
    c.receive(rc);
    EXPECT_EQ(rc, 1) << "the link is closed";
}

TEST(DeviceFaults, oversized_head_from_the_device_is_refused)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    sim.on(32, [](const devsim::Received &, devsim::Link &) {
        std::vector<uint8_t> head(16, 0);
        MsgHeadWrap h;
        h.main = 211;
        h.size = 0x7FFFFFFF;
        h.write(head.data());
        return devsim::Action::raw_bytes(head);
    });
    TestClient c(sim.port());
    c.send(build_heartbeat());
    int rc = 0;
    EXPECT_TRUE(c.receive(rc).empty());
    EXPECT_EQ(rc, codec_err_too_big);
}

TEST(DeviceFaults, dropped_connection_ends_the_stream)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    sim.on(32, [](const devsim::Received &, devsim::Link &) { return devsim::Action::drop(); });
    TestClient c(sim.port());
    c.send(build_heartbeat());
    int rc = 0;
    EXPECT_TRUE(c.receive(rc).empty());
    EXPECT_EQ(rc, 1);
}

TEST(DeviceFaults, scrambled_client_gets_scrambled_answers)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    sim.on(32, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0, {9, 8, 7}); });
    TestClient c(sim.port());
    c.codec().set_mode(mode_scrambled);
    c.send(build_heartbeat());
    int rc = 0;
    const auto r = c.receive(rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(head_of(r).flags & flags_coding_mask, flags_scrambled);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 16, r.end()), (std::vector<uint8_t>{9, 8, 7}));
    ASSERT_TRUE(sim.wait_received(1, wait_ms));
    EXPECT_TRUE(sim.received()[0].scrambled);
}

} // namespace
