#pragma once
// A device reached over its HTTP API, on the loopback interface: the stream
// key comes from the scripted HTTP peer, the streams from the stream device
// simulator. Both listen behind one port, as on a device: a small splitter
// sends connections that begin with an HTTP method to the HTTP peer and the
// others to the stream simulator.
#include "DevConnection.h"
#include "StreamSim.h"
#include "media_http_peer_util.h"
#include "stream_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace streamtest {

constexpr std::uint64_t http_fixture_start_us = 1714557600000000ull; // 2024-05-01 10:00:00 UTC
constexpr std::uint64_t http_video_interval_us = 100000;

inline int connect_loopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// One loopback port in front of the HTTP peer and the stream simulator.
class PortSplitter {
public:
    PortSplitter(std::uint16_t http_port, std::uint16_t stream_port) : http_(http_port), stream_(stream_port)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(listen_, 16) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        accept_thread_ = std::thread([this] { accept_loop(); });
    }
    ~PortSplitter()
    {
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        accept_thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : fds_)
            ::shutdown(fd, SHUT_RDWR);
        for (auto &t : pumps_)
            t.join();
        for (int fd : fds_)
            ::close(fd);
    }
    PortSplitter(const PortSplitter &) = delete;
    PortSplitter &operator=(const PortSplitter &) = delete;

    std::uint16_t port() const { return port_; }
    // HTTP connections after the first n are held open and never answered
    // (a device whose web server hangs); negative: every one is answered.
    void answer_http_connections(int n) { http_answers_ = n; }
    int http_connections() const { return http_connections_.load(); }

private:
    void accept_loop()
    {
        while (!stopping_) {
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0)
                return;
            char head[4] = {};
            const ssize_t n = ::recv(c, head, sizeof head, MSG_PEEK | MSG_WAITALL);
            const bool http = n == 4 && (std::memcmp(head, "POST", 4) == 0 || std::memcmp(head, "GET ", 4) == 0);
            const int seen = http ? ++http_connections_ : 0;
            std::lock_guard<std::mutex> lock(mutex_);
            fds_.push_back(c);
            const int answers = http_answers_.load();
            if (http && answers >= 0 && seen > answers)
                continue;
            const int s = connect_loopback(http ? http_ : stream_);
            if (s < 0) {
                ::shutdown(c, SHUT_RDWR);
                continue;
            }
            fds_.push_back(s);
            pumps_.emplace_back([c, s] { pump(c, s); });
            pumps_.emplace_back([c, s] { pump(s, c); });
        }
    }
    static void pump(int from, int to)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(from, buf, sizeof buf, 0);
            if (n <= 0 || ::send(to, buf, std::size_t(n), MSG_NOSIGNAL) != n)
                break;
        }
        ::shutdown(to, SHUT_WR);
        ::shutdown(from, SHUT_RD);
    }

    std::uint16_t http_, stream_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> http_answers_{-1};
    std::atomic<int> http_connections_{0};
    std::thread accept_thread_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> pumps_;
};

// The stream simulator and the key peer behind one port, and a connection
// logged in over HTTP to it.
struct HttpDevice {
    std::vector<devsim::StreamFrame> frames;
    std::unique_ptr<devsim::StreamSim> sim;
    std::unique_ptr<mediatest::HttpPeer> peer;
    std::unique_ptr<PortSplitter> splitter;
    kvnet::DevConnection conn;

    // adjust: changes to the simulator's options (faults) before it starts.
    bool start(const std::function<void(devsim::StreamSim::Options &)> &adjust = {})
    {
        frames = devsim::load_annexb_fixture(devsim::stream_fixture_dir() + "/stream_fixture.h264", false,
                                             http_fixture_start_us, 1, http_video_interval_us);
        devsim::StreamSim::Options o;
        o.key = test_key();
        o.frames = frames;
        if (adjust)
            adjust(o);
        sim = std::make_unique<devsim::StreamSim>(o);
        const std::string key_reply = "{\"id_keys\":[{\"id\":\"key-1\",\"key\":\"" + key_hex(o.key) + "\"}]}";
        peer = std::make_unique<mediatest::HttpPeer>(std::string("{\"/API/Web/Get_Private_Key\":{\"status\":200,\"body\":") +
                                                     mediatest::quoted(key_reply) + "}}");
        if (peer->port() == 0)
            return false;
        splitter = std::make_unique<PortSplitter>(peer->port(), std::uint16_t(sim->port()));
        if (splitter->port() == 0)
            return false;
        kvnet::login_info info;
        info.protocol = "http";
        info.ip = "127.0.0.1";
        info.port = splitter->port();
        info.cookie = "session=5f2c";
        info.token = "tok-81";
        info.log_tag = "[127.0.0.1:http]";
        info.enable_encryption = true; // "v0": the stream key seals the frames
        conn.UpdateLoginState(1, &info);
        return true;
    }
};

} // namespace streamtest
