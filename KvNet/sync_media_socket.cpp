/*
 * Gives blocking code a media connection to a device, over TCP or UDP, in three layers: packs
 * collected into whole frames, a socket with time-outs, and coded messages and frames on top of
 * it. A caller creates the socket, connects, logs in with SendAndRecvMsg and then receives frames,
 * either as packs that FrameBuf puts together or as single envelopes. The login may run an SRP
 * exchange, whose key then serves both the message codec and the frame envelopes. The first
 * message of a connection settles the coding mode, and ConnectTimeout starts that over.
 */
#include "sync_media_socket.h"

#include "DevConnection.h"
#include "gcm_seal.h"
#include "kv_net_log.h"
#include "media_login.h"
#include "stream_transport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace kvnet {

namespace {

constexpr std::size_t frame_block_step = 65536;
constexpr std::size_t pack_slot_large = 8192;
constexpr std::size_t pack_slot_small = 1400;
constexpr std::size_t login_blank_bytes = 72;
constexpr std::size_t login_blank_bytes_621 = 512;
constexpr std::uint16_t sub_login_621 = 621;
constexpr std::uint16_t ack_legacy_11 = 11;
constexpr std::uint16_t ack_legacy_12 = 12;
constexpr std::uint16_t ack_mapped_11 = 10004;
constexpr std::uint16_t ack_mapped_12 = 10005;
constexpr std::uint16_t ack_srp_mismatch = 10002;
constexpr char srp_group[] = "1024";

// The login messages a stream socket wraps in SRP: the media connection's
// login family without 645 and 647, which go out like any other message.
bool is_stream_login_main(std::uint16_t main)
{
    static const std::uint16_t mains[] = {31, 617, 619, 622, 624, 627, 629, 637, 638, 641, 642};
    return std::find(std::begin(mains), std::end(mains), main) != std::end(mains);
}

// Process-wide counters shared by all sockets; they are atomic, so two threads get different
// numbers. The first number is 1, and after 4294967295 the count wraps to 0.
std::atomic<std::uint32_t> g_stream_seq{0};
std::atomic<std::uint32_t> g_playback_seq{0};

void copy_tag(char (&dst)[socket_tag_size + 1], const char *src)
{
    std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

} // namespace

std::uint32_t next_stream_msg_seq() { return ++g_stream_seq; }
std::uint32_t next_playback_msg_seq() { return ++g_playback_seq; }

// Binds a temporary socket to port 0, for which the kernel picks a free port, and reads the choice
// back with getsockname. The port is released before the return, so it was free at that moment but
// is not reserved. 0 means failure.
std::uint16_t find_free_udp_port()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::printf("create sock = %d\n", fd);
        return 0;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    std::uint16_t port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// On success the caller owns the list and must pass it to freeaddrinfo; on failure *result is not
// touched. The usable address ends up in the head entry because that is the one Socket, Bind,
// Connect_ and SendTo read.
bool FindAddr(addrinfo **result, const char *host, std::uint16_t port, bool stream)
{
    if (!result || !host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = stream ? SOCK_STREAM : SOCK_DGRAM;
    char port_text[8];
    std::snprintf(port_text, sizeof port_text, "%u", unsigned(port));
    addrinfo *res = nullptr;
    const int rc = getaddrinfo(host, port_text, &hints, &res);
    if (rc != 0 || !res) {
        if (gEnableNetErr)
            log_net_error("%s err:%d, fun:%s, line:%d, getaddrinfo_ret:%d\n", "[unknown]", errno, "FindAddr", __LINE__,
                          rc);
        return false;
    }
    // Only IPv4 and IPv6 results are used; the first one of them is moved to
    // the front of the list.
    addrinfo *pick = nullptr;
    for (addrinfo *a = res; a; a = a->ai_next)
        if (a->ai_family == AF_INET || a->ai_family == AF_INET6) {
            pick = a;
            break;
        }
    if (!pick) {
        freeaddrinfo(res);
        return false;
    }
    if (pick->ai_family == AF_INET) {
        auto *sin = reinterpret_cast<sockaddr_in *>(pick->ai_addr);
        if (sin->sin_port == 0)
            sin->sin_port = htons(port);
    } else {
        auto *sin6 = reinterpret_cast<sockaddr_in6 *>(pick->ai_addr);
        if (sin6->sin6_port == 0)
            sin6->sin6_port = htons(port);
    }
    if (pick != res) {
        // Swap the chosen entry's address into the head entry.
        std::swap(res->ai_family, pick->ai_family);
        std::swap(res->ai_addr, pick->ai_addr);
        std::swap(res->ai_addrlen, pick->ai_addrlen);
        std::swap(res->ai_protocol, pick->ai_protocol);
        std::swap(res->ai_socktype, pick->ai_socktype);
    }
    *result = res;
    return true;
}

// ---------------------------------------------------------------------------
// FrameBuf

bool FrameBuf::reserve(std::size_t n)
{
    if (block_.size() >= n)
        return true;
    try {
        // Growing discards the contents: the old block is freed before the new one is allocated,
        // so the two never take memory together. addPack therefore grows the block only when it
        // opens a frame. If memory runs out, the block is left empty.
        std::vector<std::uint8_t>().swap(block_);
        block_.resize(n);
    } catch (...) {
        std::vector<std::uint8_t>().swap(block_);
        return false;
    }
    return true;
}

// The swap gives the memory back, which clear would not. restart_ makes the next pack open a new
// frame whatever its number.
void FrameBuf::release()
{
    std::vector<std::uint8_t>().swap(block_);
    restart_ = true;
    pack_count_ = 0;
    missing_ = 0;
    bytes_ = 0;
    frame_offset_ = 0;
    frame_len_ = 0;
}

// Places a pack at PackNo times the slot size, so packs may arrive in any order; missing_ counts
// down from PackNum, and true comes from the pack that completes the frame. The frame has no gaps
// if every pack but the last fills its slot. With check set, a frame whose declared length exceeds
// the received bytes is refused, and after a loss frames are held back until a key frame ('V' or
// 'I' at byte 4) arrives.
bool FrameBuf::addPack(const PackBuf &pack, bool check)
{
    const PackHead &h = pack.head;
    if (h.PackType != 0) {
        restart_ = true;
        need_key_frame_ = true;
        return false;
    }
    const std::size_t slot = (h.flags & flags_coding_mask) ? pack_slot_large : pack_slot_small;
    if (h.frame_no != current_frame_ || restart_ || missing_ == 0) {
        // missing_ above zero means that the frame before was left incomplete. If its type byte
        // marks a key frame, the frames that build on it are of no use until the next one.
        if (missing_ > 0 && block_.size() > 4 && (block_[4] == 'V' || block_[4] == 'I'))
            need_key_frame_ = true;
        std::size_t need = std::size_t(h.PackNum) * slot;
        // Rounded up to whole steps of 65536 bytes, so the block grows rarely: 10 packs in large
        // slots need 81920 bytes and get 131072.
        need = (need + frame_block_step - 1) / frame_block_step * frame_block_step;
        if (need > block_.size() && !reserve(need)) {
            restart_ = true;
            missing_ = 0;
            return false;
        }
        restart_ = false;
        current_frame_ = h.frame_no;
        pack_count_ = h.PackNum;
        missing_ = h.PackNum;
        bytes_ = 0;
    }
    const std::size_t offset = slot * h.PackNo;
    const std::size_t n = std::min<std::size_t>(h.PackSize, pack.data.size());
    if (h.PackNo >= pack_count_ || offset + n > block_.size()) {
        // A pack that does not belong to the frame being built spoils it.
        restart_ = true;
        need_key_frame_ = true;
        missing_ = 0;
        return false;
    }
    std::memcpy(block_.data() + offset, pack.data.data(), n);
    bytes_ += n;
    --missing_;
    if (missing_ > 0)
        return false;
    frame_offset_ = 0;
    const std::uint64_t declared = bytes_ >= frame_head_size ? kvnet::frame_length(block_.data()) : 0;
    // Without check a complete frame is always delivered, with the declared length if that is
    // nonzero and fits the received bytes, else with the byte count.
    if (!check) {
        frame_len_ = declared && declared <= bytes_ ? std::size_t(declared) : bytes_;
        return true;
    }
    restart_ = true;
    if (bytes_ > frame_head_size && declared <= bytes_) {
        frame_len_ = std::size_t(declared);
        if (!need_key_frame_)
            return true;
        const std::uint8_t type = block_[4];
        if (type == 'V' || type == 'I') {
            need_key_frame_ = false;
            last_key_frame_ = get_u32(block_.data() + frame_head_number_offset);
            return true;
        }
        return false;
    }
    need_key_frame_ = true;
    frame_offset_ = 0;
    return false;
}

// ---------------------------------------------------------------------------
// SyncSocket

SyncSocket::SyncSocket(const char *purpose)
{
    copy_tag(socket_tag_, "[unknown]");
    if (purpose && purpose[0])
        std::snprintf(purpose_tag_, sizeof purpose_tag_, "[%s]", purpose);
    else
        copy_tag(purpose_tag_, "[empty]");
}

SyncSocket::~SyncSocket()
{
    CloseSocket(__LINE__);
    if (addr_)
        freeaddrinfo(addr_);
}

// errno is read here, so call this straight after the failing system call. tail is a format for up
// to three long values, taken from a, b and c in order.
void SyncSocket::log_fail(const char *fun, int line, const char *tail, long a, long b, long c) const
{
    if (!gEnableNetErr)
        return;
    char extra[128] = {};
    if (tail)
        std::snprintf(extra, sizeof extra, tail, a, b, c);
    log_net_error("%s %s sock:%d, err:%d, fun:%s, line:%d%s\n", socket_tag_, purpose_tag_, fd_.load(), errno, fun, line,
                  extra);
}

// Resolves the peer and creates the descriptor, without connecting. addr_ is kept because Connect_
// and SendTo take the destination from it; the list of an earlier call is freed first.
bool SyncSocket::Socket(const char *host, std::uint16_t port, const char *tag, bool stream)
{
    copy_tag(socket_tag_, tag && tag[0] ? tag : "[unknown]");
    stream_ = stream;
    if (addr_) {
        freeaddrinfo(addr_);
        addr_ = nullptr;
    }
    if (!FindAddr(&addr_, host, port, stream))
        return false;
    const int fd = ::socket(addr_->ai_family, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (fd < 0) {
        log_fail("Socket", __LINE__, nullptr);
        return false;
    }
    fd_ = fd;
    quick_ack_ = stream && kv::stream_timing_current().quick_ack;
    if (gEnableNetErr)
        log_net_error("%s %s sock:%d, err:%d, fun:%s, line:%d, create_sock\n", socket_tag_, purpose_tag_, fd, 0, "Socket",
                      __LINE__);
    // Sends use MSG_NOSIGNAL, so a closed peer gives EPIPE instead of a signal.
    return true;
}

// host and port name the local end here; the list is separate from addr_, which keeps the peer's
// address.
bool SyncSocket::Bind(const char *host, std::uint16_t port)
{
    addrinfo *a = nullptr;
    if (!FindAddr(&a, host, port, false))
        return false;
    const int rc = ::bind(fd_, a->ai_addr, a->ai_addrlen);
    freeaddrinfo(a);
    if (rc != 0) {
        log_fail("Bind", __LINE__, ", bind_ret:%ld", rc);
        return false;
    }
    return true;
}

bool SyncSocket::SetSockOpt(int option, int value, int level)
{
    if (::setsockopt(fd_, level, option, &value, sizeof value) != 0) {
        log_fail("SetSockOpt", __LINE__, nullptr);
        return false;
    }
    return true;
}

bool SyncSocket::GetSockopt(int option, int &value, int level)
{
    socklen_t len = sizeof value;
    if (::getsockopt(fd_, level, option, &value, &len) != 0) {
        log_fail("GetSockopt", __LINE__, nullptr);
        return false;
    }
    return true;
}

namespace {
// Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 us. For both
// time-out options 0 means waiting without a limit.
bool set_time_option(int fd, int option, int ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}
} // namespace

bool SyncSocket::SetSendTimeout(int ms)
{
    if (!set_time_option(fd_, SO_SNDTIMEO, ms)) {
        log_fail("SetSockOpt", __LINE__, nullptr);
        return false;
    }
    return true;
}

bool SyncSocket::SetRecvTimeout(int ms)
{
    if (!set_time_option(fd_, SO_RCVTIMEO, ms)) {
        log_fail("SetSockOpt", __LINE__, nullptr);
        return false;
    }
    return true;
}

void SyncSocket::SetNonBlock(bool on)
{
    const int fd = fd_;
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return;
    ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

// On a non-blocking socket connect gives EINPROGRESS while the handshake goes on, so that counts
// as a good start and Select learns the outcome.
bool SyncSocket::Connect_()
{
    if (!addr_ || fd_ < 0)
        return false;
    if (::connect(fd_, addr_->ai_addr, addr_->ai_addrlen) != 0 && errno != EINPROGRESS) {
        log_fail("Connect_", __LINE__, nullptr);
        return false;
    }
    return true;
}

// Waits for one direction with poll. After a signal the wait begins again with the full ms. False
// with timed_out unset means an error.
bool SyncSocket::Select(bool for_writing, int ms, bool &timed_out)
{
    timed_out = false;
    pollfd p{};
    p.fd = fd_;
    p.events = for_writing ? POLLOUT : POLLIN;
    int rc;
    do {
        rc = ::poll(&p, 1, ms);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        timed_out = true;
        return false;
    }
    if (rc < 0) {
        log_fail("Select", __LINE__, ", select_ret:%ld", rc);
        return false;
    }
    // A refused connection also makes the socket writable, so readiness alone proves nothing;
    // SO_ERROR tells whether the connect succeeded.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return false;
    return err == 0;
}

// Non-blocking mode lasts only for the connect, which is how the wait gets a limit. It is switched
// off on failure too, because Send and Recv count on a blocking socket. The two flags are raised
// so that SendMsg and SendAndRecvMsg treat their next message as the first of the connection.
bool SyncSocket::ConnectTimeout(int ms, bool *timed_out)
{
    nothing_sent_ = true;
    nothing_received_ = true;
    bool t = false;
    SetNonBlock(true);
    bool ok = Connect_() && Select(true, ms, t);
    SetNonBlock(false);
    if (timed_out)
        *timed_out = t;
    return ok;
}

// An expired SO_RCVTIMEO shows as EAGAIN. An orderly close by the peer stores 0 and is therefore
// not a time-out.
bool SyncSocket::last_recv_timed_out() const
{
    return last_recv_errno_ == EAGAIN || last_recv_errno_ == EWOULDBLOCK || last_recv_errno_ == ETIMEDOUT;
}

// Reads until count bytes are there; the receive time-out applies to each recv call, not to the
// total. After a failure the bytes already taken are gone from the stream, so a further read may
// start in the middle of a message. A count of 0 succeeds before buffer is checked, which lets
// RecvPack pass the possibly null data pointer of an empty vector.
bool SyncSocket::Recv(void *buffer, std::size_t count)
{
    // A later failure that is not the system's (a malformed message) must not
    // read as an earlier time-out.
    last_recv_errno_ = 0;
    if (count == 0)
        return true;
    if (count > sync_recv_max || !buffer)
        return false;
    auto *p = static_cast<std::uint8_t *>(buffer);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd_, p + got, count - got, 0);
        if (n > 0) {
            got += std::size_t(n);
            nothing_received_ = false;
            // Acknowledge at once: the kernel leaves quick-ACK mode on its own,
            // so it is asked for again after every read.
            if (quick_ack_) {
                const int on = 1;
                ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        last_recv_errno_ = n == 0 ? 0 : errno;
        log_fail("Recv", __LINE__, ", recv_ret:%ld, req:%ld, res:%ld", long(n), long(count), long(got));
        return false;
    }
    return true;
}

// Makes one call and takes a short count as failure, although part of the data may then be on its
// way already.
bool SyncSocket::Send(const void *buffer, std::size_t length)
{
    const ssize_t n = ::send(fd_, buffer, length, MSG_NOSIGNAL);
    if (n < 0 || std::size_t(n) != length) {
        log_fail("Send", __LINE__, ", send_ret:%ld, data_len:%ld", long(n), long(length));
        return false;
    }
    nothing_sent_ = false;
    return true;
}

bool SyncSocket::SendTo(const void *buffer, std::size_t length)
{
    if (!addr_)
        return false;
    const ssize_t n = ::sendto(fd_, buffer, length, MSG_NOSIGNAL, addr_->ai_addr, addr_->ai_addrlen);
    if (n < 0 || std::size_t(n) != length) {
        log_fail("SendTo", __LINE__, ", send_to_ret:%ld, data_len:%ld", long(n), long(length));
        return false;
    }
    nothing_sent_ = false;
    return true;
}

// size is the room on entry and the datagram's length on return. The kernel cuts off whatever does
// not fit.
bool SyncSocket::RecvFrom(void *buffer, std::size_t &size)
{
    if (size == 0)
        return true;
    ssize_t n;
    do {
        n = ::recvfrom(fd_, buffer, size, 0, nullptr, nullptr);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        last_recv_errno_ = errno;
        log_fail("RecvFrom", __LINE__, ", recv_from_ret:%ld", long(n));
        return false;
    }
    nothing_received_ = false;
    size = std::size_t(n);
    return true;
}

// Wakes threads blocked on the socket but leaves the descriptor open, so its number cannot be
// given to another file while they still use it.
void SyncSocket::KillSocket(int line)
{
    const int fd = fd_.load();
    if (fd < 0)
        return;
    if (gEnableNetErr)
        log_net_error("%s %s sock:%d, err:%d, fun:%s, line:%d, kill_sock\n", socket_tag_, purpose_tag_, fd, 0,
                      "KillSocket", line);
    ::shutdown(fd, SHUT_RDWR);
}

void SyncSocket::CloseSocket(int line)
{
    KillSocket(line);
    // The exchange hands the descriptor to a single caller, so concurrent or repeated calls close
    // it once.
    const int fd = fd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// ---------------------------------------------------------------------------
// KvSyncSocketWrapper

KvSyncSocketWrapper::KvSyncSocketWrapper(DevConnection *connection, const char *purpose)
    : SyncSocket(purpose), connection_(connection)
{
    codec_.set_mode(mode_scrambled);
    send_buf_.reserve(sync_send_first_capacity);
}

KvSyncSocketWrapper::~KvSyncSocketWrapper()
{
    CloseSocket(__LINE__);
    OPENSSL_cleanse(gcm_key_, sizeof gcm_key_);
}

// Lays out head, ext area, payload and, on the first message unless no_capability is set, the
// capability block; the head's size is rewritten to cover payload plus block. The codec then packs
// the whole for the current mode. A null payload with a nonzero size is sent as zeros.
bool KvSyncSocketWrapper::SendMsg(const MsgHeadWrap &head_in, const std::uint8_t *payload, bool no_capability,
                                  std::size_t chunk, int pause_ms, bool with_debug, const char *debug_text)
{
    MsgHeadWrap head = head_in;
    const bool first = nothing_sent_;
    // The first message picks the mode from its own flags; later ones keep whatever mode is set by
    // then.
    if (first)
        codec_.set_mode((head.flags & flags_coding_mask) ? mode_scrambled : mode_plain);
    if (codec_.mode() == mode_srp_ofb || codec_.mode() == mode_srp_gcm)
        head.flags &= flags_ext_mask;
    const bool with_block = first && !no_capability;
    const std::vector<std::uint8_t> block = with_block ? capability_block() : std::vector<std::uint8_t>();
    const std::size_t ext = head.ext_len();
    const std::size_t body = std::size_t(head.size) + block.size();
    if (msg_head_size + ext + body > max_message_bytes)
        return false;
    std::vector<std::uint8_t> plain(msg_head_size + ext + body, 0);
    MsgHeadWrap h = head;
    h.size = static_cast<std::uint32_t>(body);
    h.write(plain.data());
    if (head.size && payload)
        std::memcpy(plain.data() + msg_head_size + ext, payload, head.size);
    if (!block.empty())
        std::memcpy(plain.data() + msg_head_size + ext + head.size, block.data(), block.size());

    kv::buffer out;
    if (codec_.pack(plain, out, nullptr, false) != 0)
        return false;
    // Head room in front of the message: the relay's debug record.
    send_buf_.assign(sync_send_headroom, 0);
    std::size_t start = sync_send_headroom;
    // The debug record must end exactly where the message begins, so start is the head room less
    // the record's size. A record larger than the head room is left out and the message goes
    // alone.
    if (first && with_debug && debug_text && debug_text[0]) {
        const std::vector<std::uint8_t> dbg = build_p2p_debug_message(debug_text);
        if (dbg.size() <= sync_send_headroom) {
            start = sync_send_headroom - dbg.size();
            std::memcpy(send_buf_.data() + start, dbg.data(), dbg.size());
        }
    }
    send_buf_.insert(send_buf_.end(), out.read_ptr(), out.read_ptr() + out.readable_bytes());
    const std::uint8_t *p = send_buf_.data() + start;
    std::size_t left = send_buf_.size() - start;
    auto send_piece = [this](const std::uint8_t *d, std::size_t n) { return stream_ ? Send(d, n) : SendTo(d, n); };
    // Pieces go out with a pause between them: 3000 bytes with a chunk of 1400 leave as 1400, 1400
    // and 200. Unless both chunk and pause_ms are set, everything goes in one piece.
    if (chunk && pause_ms) {
        while (left > chunk) {
            if (!send_piece(p, chunk))
                return false;
            p += chunk;
            left -= chunk;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        }
    }
    return send_piece(p, left);
}

// On a stream the head is read first and tells how much follows; a datagram must hold exactly one
// message, so its length has to equal the head's total. After decoding, the head is read again
// from the plain bytes, since an envelope carries an inner message with its own head.
bool KvSyncSocketWrapper::RecvMsg(MsgBuf &buf, bool *block_flag)
{
    buf.clear();
    if (block_flag)
        *block_flag = false;
    std::vector<std::uint8_t> raw;
    if (stream_) {
        std::uint8_t h[msg_head_size];
        if (!Recv(h, sizeof h))
            return false;
        const MsgHeadWrap ph = peek_head(h);
        if (ph.size > sync_recv_max) {
            std::printf("**************Msgbuf is not big enough, and data is too big(%u), type:%d, sub type:%d, size:%u, "
                        "seq:%u\n",
                        ph.size, int(ph.main), int(ph.sub), ph.size, ph.seq);
            return false;
        }
        try {
            raw.resize(msg_head_size + ph.ext_len() + ph.size);
        } catch (...) {
            return false;
        }
        std::memcpy(raw.data(), h, sizeof h);
        if (!Recv(raw.data() + msg_head_size, raw.size() - msg_head_size))
            return false;
    } else {
        raw.resize(msg_head_size + msgbuf_inline_size);
        std::size_t n = raw.size();
        if (!RecvFrom(raw.data(), n))
            return false;
        raw.resize(n);
        if (n < msg_head_size || peek_head(raw.data()).total() != n)
            return false;
    }
    const MsgHeadWrap outer = peek_head(raw.data());
    const std::uint8_t *plain = raw.data();
    std::size_t plain_len = raw.size();
    const bool envelope = outer.main == main_envelope;
    const int mode = codec_.mode();
    // An envelope that arrives while no SRP mode is set is not opened and goes to the caller as it
    // came.
    if (!envelope || mode == mode_srp_ofb || mode == mode_srp_gcm) {
        if (envelope && mode == mode_srp_gcm && block_flag) {
            const std::size_t flag_at = msg_head_size + outer.ext_len() + envelope_gcm_flag_offset;
            *block_flag = flag_at < raw.size() && raw[flag_at] != 0;
        }
        if (codec_.open_envelope(raw.data(), raw.size(), &plain, &plain_len) != 0) {
            if (envelope)
                std::printf("======srp receive device msghead error\n");
            return false;
        }
    }
    if (plain_len < msg_head_size)
        return false;
    buf.head = MsgHeadWrap::read(plain);
    const std::size_t ext = buf.head.ext_len();
    if (msg_head_size + ext > plain_len)
        return false;
    buf.ext.assign(plain + msg_head_size, plain + msg_head_size + ext);
    buf.payload.assign(plain + msg_head_size + ext, plain + plain_len);
    buf.on_heap = buf.payload.size() > msgbuf_inline_size;
    return true;
}

// Sends A, receives B and the salt, sends M1 and checks the device's M2. True with final_answer
// set means that the device ended the exchange with a nonzero ack, which the caller finds in buf.
// True without it means that the keys are in place. False is a local, transport or parse failure,
// or a wrong M2, which leaves ack_srp_mismatch in the head.
bool KvSyncSocketWrapper::srp_exchange(int announced_mode, MsgBuf &buf, bool &final_answer)
{
    final_answer = false;
    if (!connection_)
        return false;
    const login_info info = connection_->Info();
    const std::string identity = srp_identity_for_user(info.user);
    std::string a_text;
    if (!srp_.init_user_password(identity, info.password.c_str(), srp_group) || !srp_.get_A(a_text))
        return false;
    std::vector<std::uint8_t> msg = build_srp_a(a_text, identity);
    MsgHeadWrap h = MsgHeadWrap::read(msg.data());
    if (!SendMsg(h, msg.data() + msg_head_size, true) || !RecvMsg(buf))
        return false;
    if (buf.head.ack != 0) {
        final_answer = true;
        return true;
    }
    std::string b_text, salt_text, m1_text, m2_text;
    if (!parse_srp_b(buf.payload.data(), buf.payload.size(), b_text, salt_text) ||
        !srp_.get_M1(b_text, salt_text, m1_text))
        return false;
    msg = build_srp_m1(m1_text);
    h = MsgHeadWrap::read(msg.data());
    if (!SendMsg(h, msg.data() + msg_head_size, true) || !RecvMsg(buf))
        return false;
    if (buf.head.ack != 0) {
        final_answer = true;
        return true;
    }
    if (!parse_srp_m2(buf.payload.data(), buf.payload.size(), m2_text) || !srp_.authenticated(m2_text)) {
        buf.head.ack = ack_srp_mismatch;
        return false;
    }
    srp_.set_mode(announced_mode);
    const std::uint8_t *key = nullptr;
    const std::uint8_t *iv = nullptr;
    srp_.get_key_iv(key, iv);
    if (!codec_.set_keys(key, kvsrp::key_material_size, iv, kvsrp::key_material_size))
        return false;
    std::memcpy(gcm_key_, key, sizeof gcm_key_);
    has_gcm_key_ = true;
    // The codec changes mode last: A and M1 have to travel in the earlier mode, and the keys must
    // be there before the first message that uses them. gcm_key_ is a separate copy for the frame
    // envelopes.
    codec_.set_mode(announced_mode);
    return true;
}

// Without SRP this is one request and one reply. With it, a stream login first goes out with
// blanked data to learn whether the device wants SRP, and the real payload follows after the
// exchange, under the new keys. Other messages start the exchange directly if the connection uses
// an SRP mode.
bool KvSyncSocketWrapper::SendAndRecvMsg(const MsgHeadWrap &head, const std::uint8_t *payload, MsgBuf &buf,
                                         bool with_srp, bool with_debug, const char *debug_text, bool *block_flag)
{
    // Taken before the exchange, since receiving clears nothing_received_: only the first reply of
    // a connection sets the codec mode from its flags.
    const bool received_before = !nothing_received_;
    auto settle_mode = [&] {
        if (!received_before)
            codec_.set_mode((buf.head.flags & flags_coding_mask) ? mode_scrambled : mode_plain);
    };
    auto plain_exchange = [&] {
        if (!SendMsg(head, payload, true, 0, 0, with_debug, debug_text) || !RecvMsg(buf, block_flag))
            return false;
        settle_mode();
        return true;
    };
    if (!with_srp || !connection_)
        return plain_exchange();

    int announced = 0;
    if (is_stream_login_main(head.main)) {
        // The first 72 bytes, or 512 for sub 621, are zeroed in a copy; a payload of 40 bytes is
        // blanked whole. The caller's payload stays intact for the second send.
        std::vector<std::uint8_t> blank(payload, payload + head.size);
        const std::size_t n = std::min(blank.size(), head.sub == sub_login_621 ? login_blank_bytes_621 : login_blank_bytes);
        std::fill(blank.begin(), blank.begin() + std::ptrdiff_t(n), 0);
        if (!SendMsg(head, blank.data(), false, 0, 0, with_debug, debug_text) || !RecvMsg(buf, block_flag))
            return false;
        // Any other ack is the final reply, and the unblanked payload is then not sent.
        if (buf.head.ack != ack_srp_required) {
            settle_mode();
            return true;
        }
        codec_.set_mode(mode_plain);
        std::uint32_t m = 0;
        login_reply_srp_mode(buf.payload.data(), buf.payload.size(), m);
        announced = int(m);
    } else {
        const int conn_mode = int(connection_->Info().encrypt_mode);
        if (conn_mode != mode_srp_ofb && conn_mode != mode_srp_gcm)
            return plain_exchange();
        announced = conn_mode;
    }
    if (announced != mode_srp_ofb && announced != mode_srp_gcm)
        announced = int(connection_->Info().encrypt_mode);
    bool final_answer = false;
    if (!srp_exchange(announced, buf, final_answer))
        return false;
    // With a final answer the device's reply is already in buf, so the request is not sent.
    if (!final_answer) {
        if (!SendMsg(head, payload, true) || !RecvMsg(buf, block_flag))
            return false;
    }
    // Reached only after an SRP exchange; on the plain path acks 11 and 12 go to the caller
    // unchanged.
    if (buf.head.ack == ack_legacy_11)
        buf.head.ack = ack_mapped_11;
    else if (buf.head.ack == ack_legacy_12)
        buf.head.ack = ack_mapped_12;
    return true;
}

bool KvSyncSocketWrapper::SendFrame(const std::uint8_t *frame)
{
    if (!frame)
        return false;
    const std::uint64_t len = frame_length(frame);
    return build_packs(frame, std::size_t(len),
                       [this](const std::uint8_t *pack, std::size_t n) { return stream_ ? Send(pack, n) : SendTo(pack, n); });
}

// encrypt needs the key from an earlier SRP exchange and fails without it. The envelope counter
// goes up with each frame that gets as far as being built, also when building fails.
bool KvSyncSocketWrapper::SendFrameV1(const std::uint8_t *frame, bool encrypt)
{
    if (!frame)
        return false;
    if (encrypt && !has_gcm_key_)
        return false;
    std::vector<std::uint8_t> out;
    if (build_frame_envelope(frame, std::size_t(frame_length(frame)), codec_.mode(), encrypt ? gcm_key_ : nullptr,
                             ++frame_env_counter_, next_frame_inner_seq(), out) != 0)
        return false;
    return stream_ ? Send(out.data(), out.size()) : SendTo(out.data(), out.size());
}

// Reads the envelope head, then the body straight into buf, where it is opened; the view gives the
// frame's offset in that body. The key passed on is null until an SRP exchange has supplied one.
bool KvSyncSocketWrapper::RecvFrameV1(FrameBuf &buf, std::uint16_t *inner_main, std::uint32_t *encrypted_len)
{
    if (!stream_)
        return false;
    std::uint8_t eh[msg_head_size];
    if (!Recv(eh, sizeof eh))
        return false;
    const MsgHeadWrap h = MsgHeadWrap::read(eh);
    if (h.main != main_envelope || h.size > sync_recv_max)
        return false;
    if (!buf.reserve(h.size) || !Recv(buf.data(), h.size))
        return false;
    frame_envelope_view view;
    if (open_frame_envelope(eh, buf.data(), h.size, has_gcm_key_ ? gcm_key_ : nullptr, view) != 0)
        return false;
    if (encrypted_len)
        *encrypted_len = view.encrypted_len;
    if (inner_main)
        *inner_main = view.inner_main;
    // A frame (inner main 0) is its head and data; any other message is a
    // stream event whose payload (usually empty) stands in the frame's place.
    buf.set_frame(view.frame_offset, view.inner_main == 0 ? view.frame_len : view.inner_size);
    return true;
}

// On a stream the ext and data are read before the final pack_valid, so a pack refused there is
// still consumed and the next read starts at a pack head. A datagram carries one whole pack and is
// checked before it is split.
bool KvSyncSocketWrapper::RecvPack(PackBuf &pack)
{
    if (stream_) {
        std::uint8_t h[pack_head_size];
        if (!Recv(h, sizeof h))
            return false;
        pack.head = PackHead::read(h);
        if (pack.head.PackSize > pack_data_max) {
            pack_valid(PackHead{pack.head.flags, 0, pack.head.PackNum, 0, pack.head.PackNo, pack.head.PackSize});
            return false;
        }
        pack.ext.resize(pack.head.ext_len());
        pack.data.resize(pack.head.PackSize);
        if (!Recv(pack.ext.data(), pack.ext.size()) || !Recv(pack.data.data(), pack.data.size()))
            return false;
        return pack_valid(pack.head);
    }
    std::uint8_t d[pack_datagram_max];
    std::size_t n = sizeof d;
    if (!RecvFrom(d, n) || !datagram_pack_valid(d, n))
        return false;
    pack.head = PackHead::read(d);
    pack.ext.assign(d + pack_head_size, d + pack_head_size + pack.head.ext_len());
    pack.data.assign(d + pack_head_size + pack.head.ext_len(), d + n);
    return true;
}

// Joins both parts so that they leave in one call, which on a datagram socket makes them one
// datagram. Either length may be 0.
bool KvSyncSocketWrapper::SendRaw(const void *first, std::size_t first_len, const void *second, std::size_t second_len)
{
    std::vector<std::uint8_t> all(first_len + second_len);
    if (first_len)
        std::memcpy(all.data(), first, first_len);
    if (second_len)
        std::memcpy(all.data() + first_len, second, second_len);
    return stream_ ? Send(all.data(), all.size()) : SendTo(all.data(), all.size());
}

} // namespace kvnet
