#pragma once
// The blocking media-port socket of the stream sessions (live, playback, talk
// and the other session kinds): time-limited connect, exact-length receive,
// the media-port message rules including the SRP-6 login of the socket, frame
// envelopes and stream packs, and the assembly of packs into frames.
#include "KvNetMsg.h"
#include "media_pack.h"
#include "srp6/kv_srp6_client.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct addrinfo;

namespace kvnet {

class DevConnection;

constexpr std::size_t msgbuf_inline_size = 102400;
constexpr std::uint32_t sync_recv_max = 16777216;
constexpr std::size_t sync_send_headroom = 80;
constexpr std::size_t sync_send_first_capacity = 1104;
constexpr std::size_t socket_tag_size = 64;

// Session message counters: one for the open requests of live and talk (and
// the other stream sessions), one for the control messages of playback.
std::uint32_t next_stream_msg_seq();
std::uint32_t next_playback_msg_seq();

// A UDP port that was free a moment ago (bound to any address and port 0,
// read back, closed); 0 on failure.
std::uint16_t find_free_udp_port();

// Resolves host and port for a stream or datagram socket (IPv4 or IPv6 only).
bool FindAddr(addrinfo **result, const char *host, std::uint16_t port, bool stream);

// Receive buffer of one message: its plain head, extension and payload.
// Payloads up to 102400 bytes count as inline, larger ones (up to 16 MiB) as
// a heap area of their own.
struct MsgBuf {
    MsgHeadWrap head;
    std::vector<std::uint8_t> ext;
    std::vector<std::uint8_t> payload;
    bool on_heap = false;
    void clear()
    {
        head = MsgHeadWrap();
        ext.clear();
        payload.clear();
        on_heap = false;
    }
};

// One received stream pack: its head and its data bytes.
struct PackBuf {
    PackHead head;
    std::vector<std::uint8_t> ext;
    std::vector<std::uint8_t> data;
};

// Assembles frames from packs, or holds one frame received as a frame
// envelope. The block grows and is reused; it never shrinks.
class FrameBuf {
public:
    FrameBuf() = default;
    FrameBuf(const FrameBuf &) = delete;
    FrameBuf &operator=(const FrameBuf &) = delete;

    // Adds one pack; true when a frame is complete and deliverable. With
    // check, a frame is delivered only when its head is consistent, and after
    // a lost pack only from the next key frame on.
    bool addPack(const PackBuf &pack, bool check);

    // The frame (head and data) once complete.
    std::uint8_t *frame() { return block_.data() + frame_offset_; }
    const std::uint8_t *frame() const { return block_.data() + frame_offset_; }
    std::size_t frame_length() const { return frame_len_; }
    std::size_t capacity() const { return block_.size(); }

    // Frame-envelope use: room for n bytes (false when it cannot grow).
    bool reserve(std::size_t n);
    std::uint8_t *data() { return block_.data(); }
    void set_frame(std::size_t offset, std::size_t len)
    {
        frame_offset_ = offset;
        frame_len_ = len;
    }
    void release();
    bool need_key_frame() const { return need_key_frame_; }
    std::uint32_t last_key_frame() const { return last_key_frame_; }

private:
    std::vector<std::uint8_t> block_;
    bool restart_ = true;
    std::uint32_t current_frame_ = 0;
    std::uint32_t last_key_frame_ = 0;
    std::uint32_t pack_count_ = 0;
    std::uint32_t missing_ = 0;
    std::size_t bytes_ = 0;
    bool need_key_frame_ = false;
    std::size_t frame_offset_ = 0;
    std::size_t frame_len_ = 0;
};

class SyncSocket {
public:
    explicit SyncSocket(const char *purpose = nullptr);
    virtual ~SyncSocket();
    SyncSocket(const SyncSocket &) = delete;
    SyncSocket &operator=(const SyncSocket &) = delete;

    bool Socket(const char *host, std::uint16_t port, const char *tag, bool stream = true);
    bool Bind(const char *host, std::uint16_t port);
    bool SetSockOpt(int option, int value, int level);
    bool GetSockopt(int option, int &value, int level);
    // Send and receive time-outs (0 = none).
    bool SetSendTimeout(int ms);
    bool SetRecvTimeout(int ms);
    void SetNonBlock(bool on);
    bool Connect_();
    // Waits until writable (or readable); on time-out sets timed_out and fails.
    bool Select(bool for_writing, int ms, bool &timed_out);
    bool ConnectTimeout(int ms, bool *timed_out = nullptr);
    bool Recv(void *buffer, std::size_t count);
    bool Send(const void *buffer, std::size_t length);
    bool SendTo(const void *buffer, std::size_t length);
    bool RecvFrom(void *buffer, std::size_t &size);
    // Shuts both directions down (another thread's receive returns); the
    // descriptor stays open for its owner.
    void KillSocket(int line);
    void CloseSocket(int line);

    int descriptor() const { return fd_.load(); }
    bool is_stream() const { return stream_; }
    bool nothing_sent() const { return nothing_sent_; }
    bool nothing_received() const { return nothing_received_; }
    // errno of the last failed receive (EAGAIN or ETIMEDOUT for a time-out).
    int last_recv_errno() const { return last_recv_errno_; }
    bool last_recv_timed_out() const;

protected:
    void log_fail(const char *fun, int line, const char *fmt_tail, long a = 0, long b = 0, long c = 0) const;

    addrinfo *addr_ = nullptr;
    std::atomic<int> fd_{-1};
    bool stream_ = true;
    // TCP_QUICKACK after every read (stream_timing's quick_ack when made).
    bool quick_ack_ = false;
    bool nothing_sent_ = true;
    bool nothing_received_ = true;
    int last_recv_errno_ = 0;
    char socket_tag_[socket_tag_size + 1] = {};
    char purpose_tag_[socket_tag_size + 1] = {};
};

class KvSyncSocketWrapper : public SyncSocket {
public:
    KvSyncSocketWrapper(DevConnection *connection, const char *purpose);
    ~KvSyncSocketWrapper() override;

    bool SendMsg(const MsgHeadWrap &head, const std::uint8_t *payload, bool no_capability, std::size_t chunk = 0,
                 int pause_ms = 0, bool with_debug = false, const char *debug_text = nullptr);
    bool RecvMsg(MsgBuf &buf, bool *block_flag = nullptr);
    bool SendAndRecvMsg(const MsgHeadWrap &head, const std::uint8_t *payload, MsgBuf &buf, bool with_srp,
                        bool with_debug = false, const char *debug_text = nullptr, bool *block_flag = nullptr);
    // The frame (40-byte head and its data) as packs.
    bool SendFrame(const std::uint8_t *frame);
    // The frame in a frame envelope, sealed when encrypt is set.
    bool SendFrameV1(const std::uint8_t *frame, bool encrypt);
    // One frame envelope. inner_main receives the inner message's main: 0 for
    // a frame (buf holds its head and data), else a stream event sent without
    // a frame head (buf holds its payload, usually empty). A frame head that
    // does not fit the received bytes fails the call.
    bool RecvFrameV1(FrameBuf &buf, std::uint16_t *inner_main = nullptr, std::uint32_t *encrypted_len = nullptr);
    bool RecvPack(PackBuf &pack);
    bool SendRaw(const void *first, std::size_t first_len, const void *second, std::size_t second_len);

    int mode() const { return codec_.mode(); }
    void set_mode(int mode) { codec_.set_mode(mode); }

private:
    bool recv_frame_body(FrameBuf &buf, std::size_t n);
    bool srp_exchange(int announced_mode, MsgBuf &buf, bool &final_answer);

    DevConnection *connection_;
    media_codec codec_;
    kv_srp6_client srp_;
    std::uint32_t frame_env_counter_ = 0;
    bool has_gcm_key_ = false;
    std::uint8_t gcm_key_[32] = {};
    std::vector<std::uint8_t> send_buf_;
};

} // namespace kvnet
