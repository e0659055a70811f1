// The live preview of a device reached over its HTTP API: the connection's
// preview loop fetches the stream key and runs the stream client against the
// stream device simulator. When the device drops the stream, the client only
// reports "network closed"; the loop alone starts the stream again.
#include "KvNetSessions.h"
#include "KvTestSupport.h"
#include "kvnet_peer_util.h"
#include "stream_api.h"
#include "stream_http_device.h"
#include "stream_transport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

KV_TEST_ENVIRONMENT(kvnettest::Env);

namespace {

constexpr int wait_ms = 20000;

// What one caller of the preview, or one stream client, is told.
struct Reports {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> codes;
    int frames = 0;

    static void on_json(const char *json, void *u)
    {
        auto *r = static_cast<Reports *>(u);
        std::lock_guard<std::mutex> l(r->m);
        r->texts.emplace_back(json ? json : "");
        r->cv.notify_all();
    }
    static void on_code(std::uint32_t code, void *u)
    {
        auto *r = static_cast<Reports *>(u);
        std::lock_guard<std::mutex> l(r->m);
        r->codes.push_back(code);
        r->cv.notify_all();
    }
    static void on_frame(const char *, std::uint32_t, void *u)
    {
        auto *r = static_cast<Reports *>(u);
        std::lock_guard<std::mutex> l(r->m);
        ++r->frames;
        r->cv.notify_all();
    }
    static bool on_stream_data(const char *, int, void *) { return true; }

    bool wait(const std::function<bool()> &pred)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(wait_ms)), pred);
    }
    // Reports of a stream status (unlocked: called under wait's lock or with m held).
    int status_count(const std::string &status) const
    {
        int n = 0;
        for (const std::string &t : texts)
            n += t.find("\"" + status + "\"") != std::string::npos ? 1 : 0;
        return n;
    }
    int count(const std::string &status)
    {
        std::lock_guard<std::mutex> l(m);
        return status_count(status);
    }
};

// Channel 1's main stream, restarted by the loop whenever it ends, as the
// live view asks for it.
KvNetPreviewParam preview_param(Reports &to)
{
    KvNetPreviewParam p{};
    p.channel = 1;
    p.auto_reconnect = 1;
    p.data_callback = &Reports::on_frame;
    p.status_callback = &Reports::on_code;
    p.json_status_callback = &Reports::on_json;
    p.user = &to;
    return p;
}

class ScopedReconnectDelay {
public:
    explicit ScopedReconnectDelay(std::uint32_t ms) : saved_(kv::stream_timing_current())
    {
        kv::stream_timing t = saved_;
        t.reconnect_delay_ms = ms;
        kv::set_stream_timing(t);
    }
    ~ScopedReconnectDelay() { kv::set_stream_timing(saved_); }

private:
    kv::stream_timing saved_;
};

TEST(LiveHttpPreview, a_dropped_stream_is_not_reconnected_by_its_client)
{
    constexpr std::uint32_t delay_ms = 100;
    const ScopedReconnectDelay delay(delay_ms);
    streamtest::HttpDevice d;
    ASSERT_TRUE(d.start([](devsim::StreamSim::Options &o) { o.drop_after_frames = 3; }));
    // The key of the first pass only: a later pass of the loop waits for a
    // web server that does not answer, so nothing but the dropped client
    // could open the stream again.
    d.splitter->answer_http_connections(1);

    Reports live;
    const KvNetPreviewParam p = preview_param(live);
    void *h = KvNetStartPreviewV1(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(live.wait([&] { return live.frames >= 3 && live.status_count("network closed") >= 1; }));
    // The loop's next pass asks for a key and waits.
    ASSERT_TRUE(kvtest::waitUntil([&] { return d.splitter->http_connections() >= 2; }, wait_ms));

    // A client of the same I/O thread that reconnects after the same delay,
    // started after the drop: by its third attempt a dropped client that
    // reconnected by itself would have connected again.
    const kvtest::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const std::string sentinel_json = "{\"id\":\"key-1\",\"key\":\"" + streamtest::key_hex(streamtest::test_key()) +
                                      "\",\"ip\":\"127.0.0.1\",\"media port\":" + std::to_string(refusing.port()) +
                                      ",\"channel\":1,\"version\":\"v0\",\"auto connect\":true}";
    Reports sentinel;
    kv_net_start_param sp{sentinel_json.c_str(), &Reports::on_json, &Reports::on_stream_data, &sentinel};
    kv_net_stream_handle sh = kv_net_start_preview(&sp);
    ASSERT_NE(sh, nullptr);
    EXPECT_TRUE(sentinel.wait([&] { return sentinel.status_count("start open stream") >= 3; }));
    EXPECT_EQ(kv_net_stop_preview(sh), 0);

    EXPECT_EQ(d.sim->connections(), 1);
    EXPECT_EQ(live.count("start open stream"), 1);
    EXPECT_EQ(live.count("network closed"), 1);
    KvNetStopPreview(&d.conn, &h);
    EXPECT_EQ(d.sim->connections(), 1);
}

TEST(LiveHttpPreview, after_a_drop_the_loop_opens_the_stream_again_with_a_new_key)
{
    streamtest::HttpDevice d;
    ASSERT_TRUE(d.start([](devsim::StreamSim::Options &o) { o.drop_after_frames = 3; }));
    Reports live;
    const KvNetPreviewParam p = preview_param(live);
    void *h = KvNetStartPreviewV1(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(live.wait([&] { return live.status_count("network closed") >= 1 && live.frames >= 6; }));
    KvNetStopPreview(&d.conn, &h);
    EXPECT_GE(d.sim->connections(), 2);
    int key_requests = 0;
    for (const auto &r : d.peer->requests())
        key_requests += r["path"].asString() == "/API/Web/Get_Private_Key";
    EXPECT_GE(key_requests, 2);
}

} // namespace
