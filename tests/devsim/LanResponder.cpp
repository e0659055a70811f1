/*
 * Answers UDP datagrams on several local addresses that share one port, all from a single thread.
 * add() fills the slots, start() binds them and launches the thread, and run() then passes each
 * datagram to its slot's handler and sends back what that returns. The slots are read without a
 * lock, so they must all be added before start(). The mutex guards only the list of received
 * datagrams, which callers copy or wait on.
 */
#include "LanResponder.h"
#include "KvTestSlowdown.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace devsim {

namespace {

// Port 0 lets the system choose; getsockname then tells which port it was, returned in bound in
// host byte order. Returns -1 with nothing left open when the address does not parse or the bind
// fails.
int bind_udp(const std::string &address, std::uint16_t port, std::uint16_t &bound)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    bound = ntohs(a.sin_port);
    return fd;
}

// Pads with zeros and cuts at the field's width; a text that fills the whole field has no ending
// zero.
void copy_text(char *field, std::size_t width, const std::string &text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

} // namespace

LanResponder::LanResponder() = default;

LanResponder::~LanResponder() { stop(); }

void LanResponder::add(const std::string &address, LanHandler handler)
{
    Slot s;
    s.address = address;
    s.handler = std::move(handler);
    slots_.push_back(std::move(s));
}

bool LanResponder::start()
{
    if (slots_.empty() || thread_.joinable())
        return false;
    // All addresses share one port: take the first one's free port and bind
    // the others to it; try again with a new port when one is taken.
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool ok = true;
        std::uint16_t port = 0;
        for (std::size_t i = 0; i < slots_.size() && ok; ++i) {
            std::uint16_t bound = 0;
            slots_[i].fd = bind_udp(slots_[i].address, port, bound);
            ok = slots_[i].fd >= 0;
            // If the first address gets port 40000, the second must bind 40000 as well. If it
            // cannot, every socket of this attempt is closed and the next attempt asks for a new
            // port.
            if (ok && i == 0)
                port = bound;
        }
        if (ok) {
            port_ = port;
            break;
        }
        for (auto &s : slots_)
            if (s.fd >= 0) {
                ::close(s.fd);
                s.fd = -1;
            }
    }
    if (port_ == 0 || ::pipe(wake_) != 0)
        return false;
    // Started last, because run() builds its poll list from the sockets and the pipe just once.
    thread_ = std::thread([this] { run(); });
    return true;
}

// The byte in the pipe wakes the poll, which has no timeout. Sockets are closed only after the
// join, so the thread never uses a closed descriptor. Descriptors are reset to -1, which makes a
// second call harmless.
void LanResponder::stop()
{
    if (thread_.joinable()) {
        const char c = 0;
        (void)!::write(wake_[1], &c, 1);
        thread_.join();
    }
    for (auto &s : slots_)
        if (s.fd >= 0) {
            ::close(s.fd);
            s.fd = -1;
        }
    for (int &fd : wake_)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

void LanResponder::run()
{
    std::vector<pollfd> fds;
    for (const auto &s : slots_)
        fds.push_back(pollfd{s.fd, POLLIN, 0});
    fds.push_back(pollfd{wake_[0], POLLIN, 0});
    // Larger than any UDP payload over IPv4, so no datagram is cut.
    std::vector<std::uint8_t> buf(65536);
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        // The pipe's entry is the last one and is looked at first: datagrams still waiting at a
        // stop are not answered.
        if (fds.back().revents)
            return;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(slots_[i].fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n < 0)
                continue;
            LanReceived r;
            r.to = slots_[i].address;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            r.from = text;
            r.from_port = ntohs(from.sin_port);
            r.length = std::size_t(n);
            // A datagram shorter than a message head is still recorded and handed to the handler,
            // with its length but without a parsed head or payload.
            if (std::size_t(n) >= kvnet::msg_head_size) {
                r.head = kvnet::MsgHeadWrap::read(buf.data());
                r.payload.assign(buf.begin() + kvnet::msg_head_size, buf.begin() + n);
            }
            std::vector<Datagram> answers;
            // Runs on this thread without the lock, so a slow handler delays the other addresses
            // too. It has to come before the record is moved into the list.
            if (slots_[i].handler)
                answers = slots_[i].handler(r);
            // Recorded before it is answered: a caller that returns on the
            // answer finds its datagram here.
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(std::move(r));
            }
            cv_.notify_all();
            for (const auto &a : answers)
                ::sendto(slots_[i].fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr *>(&from), sizeof from);
        }
    }
}

std::vector<LanReceived> LanResponder::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool LanResponder::wait_received(std::size_t n, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts everything received so far, so datagrams that came before the call count too.
    return cv_.wait_for(lock, kvtest::scaledMs(timeout_ms), [&] { return received_.size() >= n; });
}

// The request's main number and seq are repeated so that the client can match the answer; the body
// is the struct's bytes as they lie in memory.
Datagram LanResponder::search_answer(const LanReceived &req, const SearchDevRsp &rsp)
{
    kvnet::MsgHeadWrap h;
    h.main = req.head.main;
    h.seq = req.head.seq;
    return kvnet::make_message(h, reinterpret_cast<const std::uint8_t *>(&rsp), sizeof rsp);
}

Datagram LanResponder::modify_answer(const LanReceived &req, std::uint16_t ack, const std::string &text)
{
    kvnet::MsgHeadWrap h;
    h.main = req.head.main;
    h.seq = req.head.seq;
    h.ack = ack;
    // The body is 64 bytes whatever the text: shorter text is padded with zeros, longer text is
    // cut.
    std::vector<std::uint8_t> body(64, 0);
    std::memcpy(body.data(), text.data(), std::min(body.size(), text.size()));
    return kvnet::make_message(h, body);
}

// Fields other than these three stay zero; a test sets what else it needs on the result.
SearchDevRsp LanResponder::device(const std::string &ip, const std::string &mac, const std::string &name)
{
    SearchDevRsp r;
    std::memset(&r, 0, sizeof r);
    copy_text(r.ip, sizeof r.ip, ip);
    copy_text(r.mac_addr, sizeof r.mac_addr, mac);
    copy_text(r.device_name, sizeof r.device_name, name);
    return r;
}

} // namespace devsim
