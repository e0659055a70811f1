// Record download on a device reached over its HTTP API: the session fetches
// the stream key from the scripted HTTP peer and hands the download to the
// stream client, which talks to the stream device simulator. Both listen
// behind one loopback port, as on a device: a small splitter sends
// connections that begin with an HTTP method to the HTTP peer and the others
// to the stream simulator.
#include "DevConnection.h"
#include "KvNetDownload.h"
#include "StreamSim.h"
#include "media_http_peer_util.h"
#include "ops_test_util.h"
#include "stream_test_util.h"

#include "record/BaseRecordFile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <cstdio>
#include <mutex>
#include <thread>

KV_TEST_ENVIRONMENT(kvnettest::Env);

namespace {

constexpr std::uint64_t fixture_start_us = 1714557600000000ull; // 2024-05-01 10:00:00 UTC
constexpr std::uint64_t video_interval_us = 100000;

using opstest::wait_until;

int connect_to(std::uint16_t port)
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
    std::uint16_t port() const { return port_; }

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
            const int s = connect_to(http ? http_ : stream_);
            std::lock_guard<std::mutex> lock(mutex_);
            fds_.push_back(c);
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
    std::thread accept_thread_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> pumps_;
};

using opstest::probe;
using opstest::Texts;

class DownloadEnv : public ::testing::Environment {
public:
    void SetUp() override { ffmpeg_load::LoadDll(nullptr); }
};
KV_TEST_ENVIRONMENT(DownloadEnv);

// The stream simulator and the key peer behind one port, and a connection
// logged in over HTTP to it.
struct HttpDevice {
    std::vector<devsim::StreamFrame> frames;
    std::unique_ptr<devsim::StreamSim> sim;
    std::unique_ptr<mediatest::HttpPeer> peer;
    std::unique_ptr<PortSplitter> splitter;
    kvnet::DevConnection conn;

    bool start()
    {
        frames = devsim::load_annexb_fixture(devsim::stream_fixture_dir() + "/stream_fixture.h264", false,
                                             fixture_start_us, 1, video_interval_us);
        devsim::StreamSim::Options o;
        o.key = streamtest::test_key();
        o.frames = frames;
        sim = std::make_unique<devsim::StreamSim>(o);
        const std::string key_reply =
            "{\"id_keys\":[{\"id\":\"key-1\",\"key\":\"" + streamtest::key_hex(o.key) + "\"}]}";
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

KvNetDownloadByTimeParam time_request(Texts &t, const std::string &path)
{
    KvNetDownloadByTimeParam p{};
    p.channel = 2;
    p.start = KvNetRecordTime{2024, 5, 1, 10, 0, 0, 0};
    p.end = KvNetRecordTime{2024, 5, 1, 10, 10, 0, 0};
    std::snprintf(p.file_name, sizeof p.file_name, "%s", path.c_str());
    p.end_marks = 1;
    p.status_callback = &Texts::on_status;
    p.json_status_callback = &Texts::on_json;
    p.data_callback = &Texts::on_frame;
    p.user = &t;
    p.record_type_arr = "[3]";
    return p;
}

std::string temp_path(const std::string &name)
{
    return std::string(::testing::TempDir()) + "kvdl_http_" + std::to_string(::getpid()) + "_" + name;
}

const char *const download_ok = "{\"status\":\"download ok\"}";
const char *const download_close = "{\"status\":\"download close\"}";

TEST(DownloadHttpApi, a_download_by_time_runs_through_the_stream_client_and_ends_as_download_ok_and_close)
{
    HttpDevice d;
    ASSERT_TRUE(d.start());
    Texts t;
    const std::string path = temp_path("bytime.avi");
    KvNetDownloadByTimeParam p = time_request(t, path);
    void *h = KvNetStartDownloadByTime(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return t.count(download_close) >= 1; }, 20000));
    KvNetStopDownloadFile(&h);

    EXPECT_EQ(t.count(download_ok), 1);
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        EXPECT_EQ(t.frames, int(d.frames.size()));
        EXPECT_TRUE(t.codes.empty());
        // "download ok" comes right before "download close".
        const auto it = std::find(t.texts.begin(), t.texts.end(), download_close);
        ASSERT_NE(it, t.texts.begin());
        EXPECT_EQ(*(it - 1), download_ok);
    }
    // The key was asked for once, and the stream request carries the span.
    int key_requests = 0;
    for (const auto &r : d.peer->requests())
        key_requests += r["path"].asString() == "/API/Web/Get_Private_Key";
    EXPECT_EQ(key_requests, 1);
    bool saw_request = false;
    for (const auto &m : d.sim->received())
        if (m.type == 3) {
            saw_request = true;
            EXPECT_EQ(m.body["channel"].asInt(), 2);
            EXPECT_EQ(m.body["start_time"].asString(), "10:00:00");
            EXPECT_EQ(m.body["end_time"].asString(), "10:10:00");
            EXPECT_EQ(m.body["rec_type_arr"][0].asInt(), 3);
        }
    EXPECT_TRUE(saw_request);
    EXPECT_EQ(probe(path), "h264," + std::to_string(d.frames.size()));
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(DownloadHttpApi, pause_and_resume_hand_the_open_file_over_and_store_every_frame_once)
{
    HttpDevice d;
    ASSERT_TRUE(d.start());
    Texts t;
    const std::string path = temp_path("paused.avi");
    KvNetDownloadByTimeParam p = time_request(t, path);
    void *h = KvNetStartDownloadByTime(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> lock(t.mutex);
        return t.frames >= 3;
    }, 20000));
    KvNetPauseDownloadFile(&h);
    const int closes = t.count(download_close);
    KvNetResumeDownloadFile(&h);
    ASSERT_TRUE(wait_until([&] { return t.count(download_close) > closes; }, 20000));
    KvNetStopDownloadFile(&h);
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        EXPECT_EQ(t.frames, int(d.frames.size()));
    }
    EXPECT_EQ(probe(path), "h264," + std::to_string(d.frames.size()));
    if (!HasFailure())
        std::remove(path.c_str());
}

} // namespace
