// The blocking media socket over a socket pair: exact receives and their
// limits, the capability block of the first message, inline and heap
// payloads, scrambled messages, frame envelopes, pack checks, the frame cut
// into packs, shutdown from another thread; and the assembly of packs into
// frames with its key-frame rules.
#include "KvTestSupport.h"
#include "sync_media_socket.h"

#include "DevConnection.h"
#include "loopback_listener.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace kvnet;

namespace {

// The socket may belong to a device connection (its user and password feed
// the SRP login).
class PairSocket : public KvSyncSocketWrapper {
public:
    explicit PairSocket(DevConnection *connection) : KvSyncSocketWrapper(connection, "test") {}
    void adopt(int fd) { fd_ = fd; }
};

struct Pair {
    PairSocket sock;
    int peer = -1;
    explicit Pair(DevConnection *connection = nullptr) : sock(connection)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            sock.adopt(fds[0]);
            peer = fds[1];
        }
    }
    ~Pair()
    {
        if (peer >= 0)
            ::close(peer);
    }
    void write_all(const std::vector<std::uint8_t> &b)
    {
        std::size_t off = 0;
        while (off < b.size()) {
            const ssize_t n = ::send(peer, b.data() + off, b.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += std::size_t(n);
        }
    }
    std::vector<std::uint8_t> read_n(std::size_t n)
    {
        std::vector<std::uint8_t> b(n);
        std::size_t off = 0;
        while (off < n) {
            const ssize_t r = ::recv(peer, b.data() + off, n - off, 0);
            if (r <= 0)
                break;
            off += std::size_t(r);
        }
        b.resize(off);
        return b;
    }
    // One plain message from the client: its head and payload.
    bool read_message(MsgHeadWrap &h, std::vector<std::uint8_t> &payload)
    {
        const auto head = read_n(msg_head_size);
        if (head.size() != msg_head_size)
            return false;
        h = MsgHeadWrap::read(head.data());
        payload = read_n(h.size);
        return payload.size() == h.size;
    }
    void answer(std::uint16_t main, std::uint16_t sub, std::uint16_t ack, std::uint32_t seq,
                const std::vector<std::uint8_t> &payload)
    {
        std::vector<std::uint8_t> m(msg_head_size + payload.size(), 0);
        MsgHeadWrap h;
        h.main = main;
        h.sub = sub;
        h.ack = ack;
        h.seq = seq;
        h.size = std::uint32_t(payload.size());
        h.write(m.data());
        std::copy(payload.begin(), payload.end(), m.begin() + msg_head_size);
        write_all(m);
    }
};

std::vector<std::uint8_t> frame_of(std::uint8_t type, std::uint32_t number, std::size_t data_len, std::uint8_t fill = 7)
{
    std::vector<std::uint8_t> f(frame_head_size + data_len, fill);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = type;
    put_u32(f.data() + 8, number);
    put_u32(f.data() + 12, static_cast<std::uint32_t>(data_len));
    return f;
}

TEST(SyncSocket, receive_of_zero_bytes_needs_no_socket_and_huge_receives_fail)
{
    SyncSocket s;
    std::uint8_t b[1];
    EXPECT_TRUE(s.Recv(b, 0));
    std::vector<std::uint8_t> big(1);
    EXPECT_FALSE(s.Recv(big.data(), sync_recv_max + 1));
}

TEST(SyncSocket, a_free_udp_port_can_be_bound)
{
    const std::uint16_t port = find_free_udp_port();
    ASSERT_NE(port, 0);
    SyncSocket s;
    ASSERT_TRUE(s.Socket("127.0.0.1", port, "[udp]", false));
    EXPECT_TRUE(s.Bind("127.0.0.1", port));
}

TEST(SyncSocket, only_the_first_message_carries_the_capability_block)
{
    Pair p;
    MsgHeadWrap h;
    h.main = 71;
    h.size = 12;
    h.seq = 9;
    std::uint8_t payload[12] = {1, 2, 3};
    ASSERT_TRUE(p.sock.SendMsg(h, payload, false));
    const auto first = p.read_n(16 + 12 + 272);
    ASSERT_EQ(first.size(), 16u + 12 + 272);
    EXPECT_EQ(MsgHeadWrap::read(first.data()).size, 12u + 272);
    EXPECT_EQ(get_u32(first.data() + 16 + 12), 272u);
    EXPECT_EQ(std::memcmp(first.data() + 16 + 12 + 4, "TEDD", 4), 0);
    ASSERT_TRUE(p.sock.SendMsg(h, payload, false));
    const auto second = p.read_n(16 + 12);
    EXPECT_EQ(MsgHeadWrap::read(second.data()).size, 12u);
    EXPECT_EQ(MsgHeadWrap::read(second.data()).seq, 9u);
}

TEST(SyncSocket, payloads_above_102400_bytes_go_to_the_heap_and_above_16_mib_fail)
{
    Pair p;
    MsgHeadWrap h;
    h.main = 5;
    std::vector<std::uint8_t> payload(msgbuf_inline_size + 1, 0x5A);
    std::thread writer([&] { p.write_all(make_message(h, payload)); });
    MsgBuf buf;
    ASSERT_TRUE(p.sock.RecvMsg(buf));
    writer.join();
    EXPECT_TRUE(buf.on_heap);
    EXPECT_EQ(buf.payload, payload);

    std::vector<std::uint8_t> head(16, 0);
    MsgHeadWrap big;
    big.main = 6;
    big.size = sync_recv_max + 1;
    big.write(head.data());
    p.write_all(head);
    EXPECT_FALSE(p.sock.RecvMsg(buf));
}

TEST(SyncSocket, scrambled_messages_arrive_plain)
{
    Pair p;
    media_codec device;
    device.set_mode(mode_scrambled);
    MsgHeadWrap h;
    h.main = 71;
    h.seq = 4;
    const std::vector<std::uint8_t> payload = {9, 8, 7, 6, 5, 4, 3};
    kv::buffer out;
    ASSERT_EQ(device.pack(make_message(h, payload), out, nullptr, false), 0);
    p.write_all(std::vector<std::uint8_t>(out.read_ptr(), out.read_ptr() + out.readable_bytes()));
    MsgBuf buf;
    ASSERT_TRUE(p.sock.RecvMsg(buf));
    EXPECT_EQ(buf.head.main, 71);
    EXPECT_EQ(buf.head.seq, 4u);
    EXPECT_EQ(buf.payload, payload);
}

TEST(SyncSocket, a_clear_frame_envelope_delivers_the_frame_after_block_and_inner_head)
{
    Pair p;
    const auto frame = frame_of('I', 3, 500);
    std::vector<std::uint8_t> env;
    ASSERT_EQ(build_frame_envelope(frame.data(), frame.size(), mode_srp_gcm, nullptr, 1, 2, env), 0);
    p.write_all(env);
    FrameBuf fb;
    std::uint16_t inner = 99;
    std::uint32_t enc = 99;
    ASSERT_TRUE(p.sock.RecvFrameV1(fb, &inner, &enc));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(enc, 0u);
    EXPECT_EQ(fb.frame() - fb.data(), std::ptrdiff_t(272 + 16));
    ASSERT_EQ(fb.frame_length(), frame.size());
    EXPECT_EQ(std::vector<std::uint8_t>(fb.frame(), fb.frame() + fb.frame_length()), frame);
}

TEST(SyncSocket, an_event_envelope_reports_its_event_and_the_next_frame_still_arrives)
{
    Pair p;
    std::vector<std::uint8_t> env;
    ASSERT_EQ(build_event_envelope(3, mode_srp_gcm, nullptr, 1, 2, env), 0);
    const auto frame = frame_of('I', 4, 64);
    std::vector<std::uint8_t> next;
    ASSERT_EQ(build_frame_envelope(frame.data(), frame.size(), mode_srp_gcm, nullptr, 2, 3, next), 0);
    env.insert(env.end(), next.begin(), next.end());
    p.write_all(env);
    FrameBuf fb;
    std::uint16_t inner = 0;
    ASSERT_TRUE(p.sock.RecvFrameV1(fb, &inner));
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(fb.frame_length(), 0u);
    ASSERT_TRUE(p.sock.RecvFrameV1(fb, &inner));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(fb.frame(), fb.frame() + fb.frame_length()), frame);
}

TEST(SyncSocket, a_frame_envelope_whose_frame_head_is_cut_short_fails_and_reads_as_no_time_out)
{
    Pair p;
    const auto frame = frame_of('I', 4, 64);
    std::vector<std::uint8_t> env;
    ASSERT_EQ(build_frame_envelope(frame.data(), frame.size(), mode_srp_gcm, nullptr, 1, 2, env), 0);
    // Only 20 bytes of the frame head arrive inside the envelope.
    env.resize(16 + 272 + 16 + 20);
    MsgHeadWrap eh = MsgHeadWrap::read(env.data());
    eh.size = 272 + 16 + 20;
    eh.write(env.data());
    FrameBuf fb;
    std::uint16_t inner = 99;
    // A receive time-out first: the failure that follows must not read as one.
    ASSERT_TRUE(p.sock.SetRecvTimeout(20));
    EXPECT_FALSE(p.sock.RecvFrameV1(fb, &inner));
    EXPECT_TRUE(p.sock.last_recv_timed_out());
    p.write_all(env);
    EXPECT_FALSE(p.sock.RecvFrameV1(fb, &inner));
    EXPECT_FALSE(p.sock.last_recv_timed_out());
}

TEST(SyncSocket, a_sealed_frame_envelope_without_the_key_fails)
{
    Pair p;
    const auto frame = frame_of('P', 3, 100);
    std::uint8_t key[32] = {1};
    std::vector<std::uint8_t> env;
    ASSERT_EQ(build_frame_envelope(frame.data(), frame.size(), mode_srp_gcm, key, 1, 2, env), 0);
    p.write_all(env);
    FrameBuf fb;
    EXPECT_FALSE(p.sock.RecvFrameV1(fb));
}

TEST(SyncSocket, invalid_packs_fail_the_receive)
{
    {
        Pair p;
        std::vector<std::uint8_t> pack(12, 0);
        PackHead h;
        h.PackNum = 1;
        h.PackNo = 1; // not below PackNum
        h.PackSize = 0;
        h.write(pack.data());
        p.write_all(pack);
        PackBuf pb;
        EXPECT_FALSE(p.sock.RecvPack(pb));
    }
    {
        Pair p;
        std::vector<std::uint8_t> pack(12, 0);
        PackHead h;
        h.PackNum = 1;
        h.PackSize = 8193;
        h.write(pack.data());
        p.write_all(pack);
        PackBuf pb;
        EXPECT_FALSE(p.sock.RecvPack(pb));
    }
}

TEST(SyncSocket, a_frame_of_16384_bytes_travels_as_two_packs)
{
    Pair p;
    const auto frame = frame_of('I', 1, 16384 - 40);
    ASSERT_TRUE(p.sock.SendFrame(frame.data()));
    const auto bytes = p.read_n(2 * 12 + 16384);
    ASSERT_EQ(bytes.size(), 2u * 12 + 16384);
    const PackHead first = PackHead::read(bytes.data());
    const PackHead second = PackHead::read(bytes.data() + 12 + 8192);
    EXPECT_EQ(first.PackNum, 2);
    EXPECT_EQ(first.PackNo, 0);
    EXPECT_EQ(first.PackSize, 8192);
    EXPECT_EQ(second.PackNo, 1);
    EXPECT_EQ(second.PackSize, 8192);
    EXPECT_EQ(second.frame_no, 1u);
}

TEST(SyncSocket, kill_from_another_thread_ends_a_blocked_receive)
{
    Pair p;
    bool result = true;
    std::thread reader([&] {
        std::uint8_t b[16];
        result = p.sock.Recv(b, sizeof b);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p.sock.KillSocket(__LINE__);
    reader.join();
    EXPECT_FALSE(result);
}

TEST(SyncSocket, connect_with_time_limit_tells_a_silent_device_from_a_refusing_one)
{
    using kvnettest::LoopbackListener;
    constexpr int limit_ms = 300;
    {
        LoopbackListener silent(LoopbackListener::Kind::unanswering);
        ASSERT_NE(silent.port(), 0);
        SyncSocket s;
        ASSERT_TRUE(s.Socket("127.0.0.1", silent.port(), "[silent]"));
        bool timed_out = false;
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(s.ConnectTimeout(limit_ms, &timed_out));
        EXPECT_TRUE(timed_out);
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(limit_ms - 50));
    }
    const kvtest::RefusingPort refusing;
    const std::uint16_t refused_port = refusing.port();
    {
        SyncSocket s;
        ASSERT_TRUE(s.Socket("127.0.0.1", refused_port, "[refused]"));
        bool timed_out = true;
        EXPECT_FALSE(s.ConnectTimeout(5000, &timed_out));
        EXPECT_FALSE(timed_out);
    }
    {
        LoopbackListener open(LoopbackListener::Kind::answering);
        ASSERT_NE(open.port(), 0);
        SyncSocket s;
        ASSERT_TRUE(s.Socket("127.0.0.1", open.port(), "[open]"));
        bool timed_out = true;
        EXPECT_TRUE(s.ConnectTimeout(5000, &timed_out));
        EXPECT_FALSE(timed_out);
    }
}

// A connection that is logged in as "admin".
struct LoggedInConnection {
    DevConnection conn;
    LoggedInConnection()
    {
        login_info li;
        li.user = "admin";
        li.password = "s3cret-pass";
        conn.UpdateLoginState(1, &li);
    }
};

std::vector<std::uint8_t> basic_login_payload()
{
    std::vector<std::uint8_t> p(80, 0);
    std::memcpy(p.data(), "admin", 5);
    std::memcpy(p.data() + 36, "s3cret-pass", 11);
    put_u32(p.data() + 72, 0x1234);
    return p;
}

bool contains(const std::vector<std::uint8_t> &hay, const char *needle)
{
    const std::size_t n = std::strlen(needle);
    return std::search(hay.begin(), hay.end(), needle, needle + n) != hay.end();
}

// A basic login sent with SRP from a client thread; the test plays the device.
struct SrpLoginExchange {
    LoggedInConnection c;
    Pair p{&c.conn};
    std::vector<std::uint8_t> login = basic_login_payload();
    MsgBuf buf;
    bool ok = false;
    std::thread client;
    MsgHeadWrap first;
    std::vector<std::uint8_t> first_payload;
    std::uint16_t main = 31;

    // Starts the login and reads its first message.
    bool start()
    {
        MsgHeadWrap h;
        h.main = main;
        h.size = std::uint32_t(login.size());
        h.seq = 5;
        client = std::thread([this, h] { ok = p.sock.SendAndRecvMsg(h, login.data(), buf, true, false, nullptr, nullptr); });
        return p.peer >= 0 && p.read_message(first, first_payload);
    }
    void finish()
    {
        if (client.joinable())
            client.join();
    }
    ~SrpLoginExchange()
    {
        if (client.joinable()) {
            ::shutdown(p.peer, SHUT_RDWR);
            client.join();
        }
    }
};

TEST(SyncSocketSrp, a_device_that_answers_the_blanked_login_is_done_at_once)
{
    SrpLoginExchange x;
    ASSERT_TRUE(x.start());
    EXPECT_EQ(x.first.main, 31);
    // User and password are blanked; the login value and the capability block go.
    ASSERT_EQ(x.first_payload.size(), 80u + 272u);
    EXPECT_TRUE(std::all_of(x.first_payload.begin(), x.first_payload.begin() + 72, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(get_u32(x.first_payload.data() + 72), 0x1234u);
    EXPECT_EQ(std::memcmp(x.first_payload.data() + 80 + 4, "TEDD", 4), 0);
    x.p.answer(31, 0, 0, x.first.seq, std::vector<std::uint8_t>(8, 0x11));
    x.finish();
    EXPECT_TRUE(x.ok);
    EXPECT_EQ(x.buf.head.ack, 0);
    EXPECT_EQ(x.buf.payload, std::vector<std::uint8_t>(8, 0x11));
    // Nothing more was sent: no second login with the password.
    std::uint8_t extra[1];
    EXPECT_LT(::recv(x.p.peer, extra, sizeof extra, MSG_DONTWAIT), 1);
}

TEST(SyncSocketSrp, a_device_that_asks_for_srp_gets_the_exchange_and_never_the_password)
{
    SrpLoginExchange x;
    ASSERT_TRUE(x.start());
    EXPECT_FALSE(contains(x.first_payload, "s3cret-pass"));
    std::vector<std::uint8_t> srp_mode(8, 0);
    put_u32(srp_mode.data() + 4, 4);
    x.p.answer(31, 0, 10000, x.first.seq, srp_mode);
    MsgHeadWrap a;
    std::vector<std::uint8_t> a_payload;
    ASSERT_TRUE(x.p.read_message(a, a_payload));
    EXPECT_EQ(a.main, 10000);
    EXPECT_EQ(a.sub, 10001);
    EXPECT_FALSE(contains(a_payload, "s3cret-pass"));
    // The identity is the upper-case SHA-256 of the user, never the user itself.
    EXPECT_FALSE(contains(a_payload, "admin"));
    // The device goes away in the middle of the exchange: the call fails.
    ::shutdown(x.p.peer, SHUT_RDWR);
    x.finish();
    EXPECT_FALSE(x.ok);
}

// Only the logins 31, 617 .. 642 of the list are blanked and offered SRP on a
// stream socket; 645 and 647 go out as they are, like any other message of a
// connection that is not encrypted.
class SyncSocketSrpMains : public ::testing::TestWithParam<std::pair<std::uint16_t, bool>> {};

TEST_P(SyncSocketSrpMains, the_login_list_decides_blanking_and_the_capability_block)
{
    SrpLoginExchange x;
    x.main = GetParam().first;
    const bool blanked = GetParam().second;
    ASSERT_TRUE(x.start());
    EXPECT_EQ(x.first.main, x.main);
    EXPECT_EQ(x.first_payload.size(), blanked ? 80u + 272u : 80u);
    EXPECT_EQ(contains(x.first_payload, "s3cret-pass"), !blanked);
    x.p.answer(x.main, 0, 0, x.first.seq, std::vector<std::uint8_t>(8, 0x11));
    x.finish();
    EXPECT_TRUE(x.ok);
}

INSTANTIATE_TEST_SUITE_P(Mains, SyncSocketSrpMains,
                         ::testing::Values(std::make_pair(std::uint16_t(617), true),
                                           std::make_pair(std::uint16_t(642), true),
                                           std::make_pair(std::uint16_t(645), false),
                                           std::make_pair(std::uint16_t(647), false)),
                         [](const auto &info) { return "main_" + std::to_string(info.param.first); });

// ---------------------------------------------------------------------------
// Pack assembly

std::vector<PackBuf> packs_of(const std::vector<std::uint8_t> &frame)
{
    std::vector<PackBuf> out;
    build_packs(frame.data(), frame.size(), [&](const std::uint8_t *pack, std::size_t n) {
        PackBuf pb;
        pb.head = PackHead::read(pack);
        pb.data.assign(pack + pack_head_size, pack + n);
        out.push_back(pb);
        return true;
    });
    return out;
}

std::vector<std::uint8_t> framed(FrameBuf &fb) { return {fb.frame(), fb.frame() + fb.frame_length()}; }

TEST(FrameAssembly, single_and_multi_pack_frames_complete_on_their_last_pack)
{
    FrameBuf fb;
    const auto small = frame_of('I', 1, 100);
    auto ps = packs_of(small);
    ASSERT_EQ(ps.size(), 1u);
    ASSERT_TRUE(fb.addPack(ps[0], true));
    EXPECT_EQ(framed(fb), small);

    const auto big = frame_of('P', 2, 20000, 3);
    ps = packs_of(big);
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_FALSE(fb.addPack(ps[0], true));
    EXPECT_FALSE(fb.addPack(ps[1], true));
    ASSERT_TRUE(fb.addPack(ps[2], true));
    EXPECT_EQ(framed(fb), big);
}

TEST(FrameAssembly, after_a_lost_pack_of_a_key_frame_only_the_next_key_frame_is_delivered)
{
    FrameBuf fb;
    const auto key = frame_of('I', 1, 20000);
    auto ps = packs_of(key);
    EXPECT_FALSE(fb.addPack(ps[0], true)); // the other packs are lost
    const auto p2 = packs_of(frame_of('P', 2, 50));
    EXPECT_FALSE(fb.addPack(p2[0], true));
    EXPECT_TRUE(fb.need_key_frame());
    const auto key2 = frame_of('I', 3, 60);
    ASSERT_TRUE(fb.addPack(packs_of(key2)[0], true));
    EXPECT_EQ(framed(fb), key2);
    EXPECT_EQ(fb.last_key_frame(), 3u);
    ASSERT_TRUE(fb.addPack(packs_of(frame_of('P', 4, 10))[0], true));
}

TEST(FrameAssembly, a_typed_pack_restarts_and_waits_for_a_key_frame)
{
    FrameBuf fb;
    PackBuf event;
    event.head.PackType = 2;
    EXPECT_FALSE(fb.addPack(event, true));
    EXPECT_FALSE(fb.addPack(packs_of(frame_of('P', 1, 10))[0], true));
    EXPECT_TRUE(fb.addPack(packs_of(frame_of('V', 2, 10))[0], true));
}

TEST(FrameAssembly, a_head_that_claims_more_data_than_arrived_is_refused)
{
    FrameBuf fb;
    auto f = frame_of('I', 1, 100);
    put_u32(f.data() + 12, 5000); // more than the pack carries
    PackBuf pb;
    pb.head.PackNum = 1;
    pb.head.frame_no = 1;
    pb.head.PackSize = static_cast<std::uint16_t>(f.size());
    pb.data = f;
    EXPECT_FALSE(fb.addPack(pb, true));
    EXPECT_TRUE(fb.need_key_frame());
}

TEST(FrameAssembly, a_pack_index_beyond_the_frame_is_dropped)
{
    FrameBuf fb;
    PackBuf pb;
    pb.head.PackNum = 1;
    pb.head.PackNo = 7;
    pb.head.PackSize = 10;
    pb.data.assign(10, 1);
    EXPECT_FALSE(fb.addPack(pb, true));
    ASSERT_TRUE(fb.addPack(packs_of(frame_of('I', 2, 10))[0], true));
}

} // namespace
