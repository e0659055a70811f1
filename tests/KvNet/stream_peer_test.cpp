// The stream clients against the device side of the stream protocol over
// loopback: live (H.264, H.265 with G.711 audio), resumption after a dropped
// connection, remote playback with pause and request-more, download to the
// end and after a reconnection, talk both ways, refusals and hostile frames.
#include "KvTestGroups.h"
#include "KvTestSupport.h"
#include "StreamSim.h"
#include "stream_test_util.h"

#include "RecordTestUtil.h"
#include "record/BaseRecordFile.h"
#include "loopback_listener.h"
#include "ops_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace streamtest;
using devsim::StreamFrame;
using devsim::StreamSim;

namespace {

// Upper bound on a wait, not a sleep: a passing test goes on as soon as its condition holds, so a
// larger value slows down failing runs alone.
constexpr int wait_ms = 10000;
// In microseconds. playback_json and download_json spell the same instant as text, and several
// tests expect "10:00:00" in a request, so the number and those strings have to change together.
constexpr std::uint64_t fixture_start_us = 1714557600ull * 1000000ull; // 2024-05-01 10:00:00 UTC
// Ten pictures a second: the first is at 10:00:00.0 and the eleventh at 10:00:01.0, which the
// reconnection test of the downloads relies on.
constexpr std::uint64_t video_interval_us = 100000;

class StreamEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The values depend on one another and on waits in the tests. Heartbeats every 250 ms
        // leave room for several answers inside the 1000 ms read time-out, and the test without
        // auto connect sleeps 400 ms because that is twice the reconnection delay. Raising one
        // value here means checking those waits.
        kv::stream_timing t;
        t.tick_ms = 100;
        t.heartbeat_interval_ms = 250;
        t.read_timeout_ms = 1000;
        t.write_timeout_ms = 1000;
        t.reconnect_delay_ms = 200;
        // Set before kv_net_init, so the short deadlines are in place before a test can create a
        // client.
        kv::set_stream_timing(t);
        kv_net_init(nullptr);
    }
    void TearDown() override { kv_net_uninit(nullptr); }
};

KV_TEST_ENVIRONMENT(StreamEnv);

// Thread-safe collector of what the SDK's callbacks deliver.
struct Collector {
    // Guards the containers and counters below, which the callbacks fill while the test thread
    // reads them.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> statuses;
    std::vector<std::vector<std::uint8_t>> frames;
    // Start records are kept apart from the frames, so a stream's opening record does not shift
    // the frame indexes that the tests compare.
    std::vector<std::vector<std::uint8_t>> starts;
    // Counts the data calls with a null pointer, which mark the end of a playback.
    int ends = 0;
    // What on_data answers. A test that wants a refusing consumer sets it to false before the
    // stream starts, because the callbacks read it from then on.
    bool accept = true;
    // What on_download answers; 0 refuses the frame, and the client is then expected to report
    // "write frame failed".
    int download_accept = 1;

    // Static, because the SDK takes a plain function pointer; the collector comes back through the
    // user pointer. That pointer is raw, so the collector has to outlive the stream that reports
    // to it.
    static void on_status(const char *json, void *u)
    {
        auto *c = static_cast<Collector *>(u);
        std::lock_guard<std::mutex> l(c->m);
        c->statuses.push_back(json);
        c->cv.notify_all();
    }
    static bool on_data(const char *b, int n, void *u)
    {
        auto *c = static_cast<Collector *>(u);
        std::lock_guard<std::mutex> l(c->m);
        // The order of the tests matters. A null pointer has to be sorted out first, since the
        // other branches build ranges from it. A length of 0 with a real pointer is a start
        // record, of which 40 bytes are copied although n says 0. What remains is a frame of n
        // bytes.
        if (!b)
            ++c->ends;
        else if (n == 0)
            c->starts.emplace_back(b, b + 40);
        else
            c->frames.emplace_back(b, b + n);
        c->cv.notify_all();
        // The frame has been stored by now even if the answer is false, so a refusing test can
        // still wait for frames.size() to grow.
        return c->accept;
    }
    static int on_download(const char *b, int n, void *u, char)
    {
        auto *c = static_cast<Collector *>(u);
        std::lock_guard<std::mutex> l(c->m);
        c->frames.emplace_back(b, b + n);
        c->cv.notify_all();
        return c->download_accept;
    }
    // Returns false when the deadline passes first. pred runs with m held, so it may read the
    // fields directly, but it must not call count_status or wait_status: they lock the same
    // non-recursive mutex and the thread would block on itself.
    bool wait(const std::function<bool()> &pred)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(wait_ms)), pred);
    }
    int count_status(const std::string &text)
    {
        std::lock_guard<std::mutex> l(m);
        int n = 0;
        // The search text includes the quotes, so a status matches as a whole JSON string,
        // whatever other fields stand beside it: "network closed" is found in {"status":"network
        // closed","session_index":4}. Each matching entry adds 1.
        for (const auto &s : statuses)
            n += s.find("\"" + text + "\"") != std::string::npos;
        return n;
    }
    // Counts from the collector's creation, not from the call: a status that came earlier
    // satisfies the wait at once. To wait for a repeat, pass the total number in times, as the
    // reconnection test does with 3.
    bool wait_status(const std::string &text, int times = 1)
    {
        std::unique_lock<std::mutex> l(m);
        // The count is repeated here instead of calling count_status, because the predicate
        // already runs under m.
        return cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(wait_ms)), [&] {
            int n = 0;
            for (const auto &s : statuses)
                n += s.find("\"" + text + "\"") != std::string::npos;
            return n >= times;
        });
    }
};

std::vector<StreamFrame> video(bool hevc)
{
    // The pictures are numbered from 1: after eight of them the pause test of the downloads
    // expects last_number to be 8.
    return devsim::load_annexb_fixture(devsim::stream_fixture_dir() + (hevc ? "/stream_fixture.h265" : "/stream_fixture.h264"),
                                       hevc, fixture_start_us, 1, video_interval_us);
}

// Video with G.711 audio frames between the pictures (distinct time stamps).
std::vector<StreamFrame> video_and_audio(bool hevc)
{
    auto v = video(hevc);
    // The sound starts half a picture interval late, so the merged times run 0, 50, 100, 150 ms
    // and no two frames share one. 800 bytes of G.711 at 8000 bytes a second last 100 ms, the same
    // as the picture interval.
    auto a = devsim::load_g711_fixture(devsim::stream_fixture_dir() + "/stream_fixture.g711a", 800,
                                       fixture_start_us + 50000, video_interval_us);
    std::vector<StreamFrame> out;
    // The pictures set the length: sound packs beyond the last picture are left out, and when the
    // sound is shorter the remaining pictures follow one another directly.
    for (std::size_t i = 0; i < v.size(); ++i) {
        out.push_back(v[i]);
        if (i < a.size())
            out.push_back(a[i]);
    }
    return out;
}

// Device options with the key that session_json gives the client, so that both ends agree unless a
// test changes one of them.
StreamSim::Options options(std::vector<StreamFrame> frames)
{
    StreamSim::Options o;
    o.key = test_key();
    o.frames = std::move(frames);
    return o;
}

// extra is pasted in before the closing brace and therefore has to begin with a comma. Without an
// "auto connect" entry in it the client reconnects after a drop, so tests that want a single
// connection must switch it off here. Channel 2 is checked again in the requests the device
// receives.
std::string session_json(const StreamSim &sim, const std::string &extra = "")
{
    return "{\"id\":\"key-1\",\"key\":\"" + key_hex(test_key()) + "\",\"ip\":\"127.0.0.1\",\"media port\":" +
           std::to_string(sim.port()) + ",\"channel\":2,\"version\":\"v0\"" + extra + "}";
}

// The collector holds exactly want's frames, in order and byte for byte.
void expect_frames(Collector &c, const std::vector<StreamFrame> &want)
{
    // Takes the collector's lock, so the caller must not hold it.
    std::lock_guard<std::mutex> l(c.m);
    // Stops before the loop could index past the shorter list. A fatal assertion leaves just this
    // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(c.frames.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(c.frames[i], want[i].bytes) << "frame " << i;
}

// Starts a live preview that reports to c.
kv_net_stream_handle start_preview(const std::string &json, Collector &c)
{
    kv_net_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c};
    return kv_net_start_preview(&p);
}

// Starts a remote playback that reports to c, without first-frame flags.
kv_net_stream_handle start_playback(const std::string &json, Collector &c)
{
    kv_net_playback_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c, 0, 0};
    return kv_net_start_remote_playback(&p);
}

// Counts the messages of one type that reached the device. The types used in these tests are 1 for
// a live request, 2 for playback, 3 for download, 5 for request-more, 8 for a message that carries
// a frame, 9 for a heartbeat, 10 for the key message that opens a connection and 11 for a talk
// request.
int count(const std::vector<devsim::StreamMsg> &msgs, unsigned type)
{
    int n = 0;
    for (const auto &m : msgs)
        n += m.type == type;
    return n;
}

// Starts a stream from p, lets frames frames arrive and pauses it: where the
// resume cases begin. Run it under ASSERT_NO_FATAL_FAILURE.
template <typename Param>
void start_then_pause(kv_net_stream_handle (*start)(const Param *), int (*pause)(kv_net_stream_handle),
                      const Param &p, Collector &c, std::size_t frames, kv_net_stream_handle &h)
{
    // Handed back through the reference, because the fatal assertions below need a function that
    // returns void. The caller also keeps the handle if a later step fails.
    h = start(&p);
    ASSERT_NE(h, nullptr);
    // At least this many frames: more may arrive before the pause takes hold, so callers cannot
    // rely on an exact count.
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= frames; }));
    EXPECT_EQ(pause(h), 0);
}

TEST(StreamLive, rejects_nothing_and_delivers_every_frame_in_order_byte_for_byte_h264)
{
    StreamSim sim(options(video_and_audio(false)));
    Collector c;
    const std::string json = session_json(sim, ",\"stream type\":\"sub stream\",\"auto connect\":false");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    const std::size_t total = sim.received().empty() ? video_and_audio(false).size() : video_and_audio(false).size();
    // Waiting for "at least" and comparing the size exactly afterwards also catches a surplus
    // frame that has already arrived.
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= total; }));
    const auto expected = video_and_audio(false);
    ASSERT_NO_FATAL_FAILURE(expect_frames(c, expected));
    {
        std::lock_guard<std::mutex> l(c.m);
        ASSERT_EQ(c.starts.size(), 1u);
    }
    EXPECT_EQ(c.count_status("start open stream"), 1);
    EXPECT_EQ(c.count_status("open stream success"), 1);
    EXPECT_EQ(c.count_status("network frame arrieved"), 1);
    const auto msgs = sim.received();
    // Guards the two indexed reads below. The order is part of the protocol: the key message comes
    // first and the request follows it.
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].type, 10u);
    EXPECT_EQ(msgs[0].head["key_id"].asString(), "key-1");
    EXPECT_EQ(msgs[1].type, 1u);
    // The client translates the setting: "sub stream" in the session JSON has to arrive as
    // "Substream" in the request.
    EXPECT_EQ(msgs[1].body["stream_mode"].asString(), "Substream");
    EXPECT_EQ(msgs[1].body["channel"].asInt(), 2);
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

TEST(StreamLive, delivers_every_h265_frame_in_order)
{
    const auto expected = video(true);
    // Keeps the test meaningful: with a missing or very short fixture the comparison below would
    // pass without having checked much.
    ASSERT_GE(expected.size(), 20u);
    StreamSim sim(options(expected));
    Collector c;
    const std::string json = session_json(sim, ",\"auto connect\":false");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= expected.size(); }));
    {
        std::lock_guard<std::mutex> l(c.m);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(c.frames[i], expected[i].bytes) << "frame " << i;
        // Byte 4 of a frame is its type letter. The first frame has to be a key picture, since a
        // decoder cannot start on any other.
        EXPECT_EQ(c.frames[0][4], 'I');
    }
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

TEST(StreamLive, dropped_connection_resumes_after_the_last_announced_frame)
{
    auto o = options(video_and_audio(false));
    // The seven frames are four pictures with three sound packs between them, so the last one
    // before the drop is expected[6], the picture at 300 ms.
    o.drop_after_frames = 7;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim);
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    const auto expected = video_and_audio(false);
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= expected.size(); }));
    ASSERT_NO_FATAL_FAILURE(expect_frames(c, expected));
    // Read before the stop: one drop gives two connections and a single "network closed".
    EXPECT_EQ(sim.connections(), 2);
    EXPECT_EQ(c.count_status("network closed"), 1);
    const auto msgs = sim.received();
    std::vector<devsim::StreamMsg> second;
    for (const auto &m : msgs)
        if (m.connection == 1)
            second.push_back(m);
    ASSERT_GE(second.size(), 2u);
    // The second key message names the session the device gave out on the first connection in
    // place of the key id; that is how the device recognises a continuation.
    EXPECT_EQ(second[0].head["session_id"].asString(), "sess-1");
    EXPECT_FALSE(second[0].head.isMember("key_id"));
    // The request gives the time of the last frame received, here the start plus 300000
    // microseconds. The full comparison above shows that the stream goes on behind that frame
    // without repeating it.
    EXPECT_EQ(second[1].body["index_time"].asUInt64(), expected[6].time_us);
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

TEST(StreamLive, without_auto_connect_a_drop_ends_in_network_closed)
{
    auto o = options(video(false));
    o.drop_after_frames = 3;
    StreamSim sim(o);
    Collector c;
    // session_index is meant to come back in the status text, which lets a receiver tell several
    // streams apart; the loop below compares the whole string, so the field order counts as well.
    const std::string json = session_json(sim, ",\"auto connect\":false,\"session_index\":4");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    {
        std::lock_guard<std::mutex> l(c.m);
        EXPECT_EQ(c.frames.size(), 3u);
        bool indexed = false;
        for (const auto &s : c.statuses)
            indexed = indexed || s == "{\"status\":\"network closed\",\"session_index\":4}";
        EXPECT_TRUE(indexed);
    }
    // Longer than the reconnection delay: nothing comes back.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(sim.connections(), 1);
    // Pause of a client that already went idle, then stop of the paused handle.
    EXPECT_EQ(kv_net_pause_preview(h), 0);
    // The first pause took the client off the handle although its connection was already gone. A
    // second pause finds no client and fails, and so does the stop of the paused handle.
    EXPECT_EQ(kv_net_pause_preview(h), -1);
    EXPECT_EQ(kv_net_stop_preview(h), -1);
}

// A live preview of the simulator's video without auto connect, for the
// cases that pause and resume it.
class StreamLiveResume : public ::testing::Test {
protected:
    // The order of these members matters. They are initialised from top to bottom: json needs the
    // simulator's port, and p keeps pointers into json and to c. Moving p or json up would make
    // them read members that do not exist yet.
    StreamSim sim{options(video(false))};
    Collector c;
    const std::string json = session_json(sim, ",\"auto connect\":false");
    kv_net_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c};
    kv_net_stream_handle h = nullptr;
};

TEST_F(StreamLiveResume, resume_keeps_the_session_and_update_starts_a_fresh_one)
{
    ASSERT_NO_FATAL_FAILURE(start_then_pause(kv_net_start_preview, kv_net_pause_preview, p, c, 20, h));
    EXPECT_EQ(kv_net_resume_preview(h, &p), 0);
    // Waits until the resumed client has sent its key message. Without this, the update below
    // could replace the client before the device saw it, and the list of three key messages would
    // not come about.
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 10) >= 2; }, wait_ms));
    // JSON that cannot be parsed is refused with -3, and the running stream stays as it is.
    EXPECT_EQ(kv_net_update_session_info(h, "{not json"), -3);
    EXPECT_EQ(kv_net_update_session_info(h, json.c_str()), 0);
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 10) >= 3; }, wait_ms));
    std::vector<devsim::StreamMsg> keys;
    for (const auto &m : sim.received())
        if (m.type == 10)
            keys.push_back(m);
    // The three key messages tell the cases apart: a first start identifies itself with the key
    // id, a resume with the session id, and an update of the session information with the key id
    // again.
    EXPECT_TRUE(keys[0].head.isMember("key_id"));
    EXPECT_EQ(keys[1].head["session_id"].asString(), "sess-1");
    EXPECT_TRUE(keys[2].head.isMember("key_id"));
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

// A resume that cannot start changes nothing: the handle stays paused
// without a client, and a later good resume still streams.
TEST_F(StreamLiveResume, refused_resume_leaves_the_handle_paused)
{
    ASSERT_NO_FATAL_FAILURE(start_then_pause(kv_net_start_preview, kv_net_pause_preview, p, c, 5, h));
    kv_net_start_param bad{"{not json", &Collector::on_status, &Collector::on_data, &c};
    // The JSON is good here and the data callback is missing, which gives -1 instead of the -3 for
    // bad JSON.
    kv_net_start_param noData{json.c_str(), &Collector::on_status, nullptr, &c};
    EXPECT_EQ(kv_net_resume_preview(h, &bad), -3);
    EXPECT_EQ(kv_net_resume_preview(h, &noData), -1);
    EXPECT_EQ(kv_net_resume_preview(h, nullptr), -1);
    // Still paused: no client was left on the handle.
    EXPECT_EQ(kv_net_pause_preview(h), -1);
    // None of the three refused resumes may have reached the device, so the connection from before
    // the pause is still the only one.
    EXPECT_EQ(sim.connections(), 1);
    EXPECT_EQ(kv_net_resume_preview(h, &p), 0);
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 10) >= 2; }, wait_ms));
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

TEST(StreamLive, answered_heartbeats_keep_an_idle_stream_open)
{
    // No frames at all, so a reader that counted nothing but pictures as a sign of life would time
    // out.
    StreamSim sim(options({}));
    Collector c;
    const std::string json = session_json(sim, ",\"auto connect\":false");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("open stream success"));
    // Two read time-outs long (nine heartbeats a quarter second apart): only
    // heartbeats and their answers flow.
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 9) >= 9; }, wait_ms));
    EXPECT_EQ(c.count_status("network closed"), 0);
    EXPECT_EQ(kv_net_stop_preview(h), 0);
    // Stopping a stream that is still open reports the closing itself, so the count goes from 0 to
    // 1.
    EXPECT_EQ(c.count_status("network closed"), 1);
}

TEST(StreamLive, unanswered_heartbeats_close_a_silent_stream)
{
    auto o = options({});
    o.answer_heartbeats = false;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim, ",\"auto connect\":false");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    // The read time-out of 1000 ms leaves time for heartbeats at about 250, 500 and 750 ms. At
    // least three show that the client kept asking before it gave up.
    EXPECT_GE(count(sim.received(), 9), 3);
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

TEST(StreamLive, wrong_key_never_gets_past_the_key_message)
{
    auto o = options(video(false));
    // Inverting one byte guarantees a key that differs from the client's, whatever the test key
    // holds. The change is made to the device's copy; session_json still uses the unchanged key.
    o.key[0] ^= 0xFF;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim, ",\"auto connect\":false");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    EXPECT_EQ(c.count_status("open stream success"), 0);
    EXPECT_TRUE(c.frames.empty());
    kv_net_stop_preview(h);
}

struct HostileCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
};

class StreamHostile : public ::testing::TestWithParam<int> {};

// Builds the complete device messages afresh for each call. Every entry breaks one layer and
// leaves the ones before it intact where it can, so that a case reaches the check it is meant for.
std::vector<HostileCase> hostile_cases()
{
    const auto key = test_key();
    std::vector<HostileCase> cases;
    auto fr = test_frame('I', 1, 5, 64);
    // Spoils the first byte of the frame, while the message round it stays well formed.
    fr[0] = 'X';
    Json::Value head(Json::objectValue);
    // A valid head for a message that carries a frame, and a body that declares the payload
    // unencrypted, so the first and second case get as far as the frame check.
    head["msg_type"] = 8;
    Json::Value body(Json::objectValue);
    body["encrypt_length"] = 0;
    cases.push_back({"bad_frame_magic", device_msg_json(key, head, body, fr)});
    auto truncated = test_frame('I', 1, 5, 64);
    // The field at offset 12 of the frame now announces 5000 bytes, far more than the message
    // brings. A reader that believed it would run past the end of its buffer.
    put32(&truncated[12], 5000);
    cases.push_back({"frame_longer_than_declared", device_msg_json(key, head, body, truncated)});
    std::vector<std::uint8_t> garbage(16, 0xEE);
    // The message is a bare 16-byte header. It gives two parts of 100 bytes each but a total of
    // 50, so a reader that subtracted one from the other without a check would wrap round.
    put32(&garbage[4], 100);
    put32(&garbage[8], 100);
    put32(&garbage[12], 50);
    cases.push_back({"head_and_body_beyond_total", garbage});
    auto tampered = device_msg_json(key, head, body, test_frame('I', 1, 5, 64));
    // Skips the 16-byte header and goes 20 bytes into the head; flipping one bit there is enough.
    tampered[16 + 20] ^= 0x01; // inside the JSON head: the body no longer opens
    cases.push_back({"tampered_head", tampered});
    return cases;
}

TEST_P(StreamHostile, hostile_frame_closes_the_stream_and_delivers_nothing)
{
    // The parameter is an index into the table. The copy keeps the bytes alive after the temporary
    // vector is gone.
    const HostileCase hc = hostile_cases()[std::size_t(GetParam())];
    SCOPED_TRACE(hc.name);
    auto o = options(video(false));
    o.hostile = hc.bytes;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim, ",\"auto connect\":false");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    // The opening succeeded, so the closing was caused by the hostile message and not by a failed
    // key exchange.
    EXPECT_EQ(c.count_status("open stream success"), 1);
    {
        std::lock_guard<std::mutex> l(c.m);
        EXPECT_TRUE(c.frames.empty());
    }
    kv_net_stop_preview(h);
}

// The range has to match the number of entries in hostile_cases. A case added there without
// raising the 4 would not run, and a higher number would index past the end.
INSTANTIATE_TEST_SUITE_P(Table, StreamHostile, ::testing::Range(0, 4));

// The settings reach the request in another form: the request frame count of 5 becomes
// need_frame_num, and the begin time is split into a date written as 05/01/2024 and a time. Of the
// four record_type_ex values, two are expected in the request.
std::string playback_json(const StreamSim &sim, int speed)
{
    return session_json(sim, ",\"begin time\":\"2024-05-01 10:00:00\",\"end time\":\"2024-05-01 10:10:00\","
                             "\"original begin time\":\"2024-05-01 10:00:00\",\"original end time\":\"0000-00-00 "
                             "00:00:00\",\"request frame count\":5,\"speed control\":" +
                                 std::to_string(speed) + ",\"record_type_ex\":[0,5,0,0]");
}

TEST(StreamPlayback, pauses_are_answered_and_the_file_end_is_reported)
{
    auto o = options(video(false));
    // The device stops after every five frames and waits for a request-more before it goes on.
    o.pause_every = 5;
    StreamSim sim(o);
    Collector c;
    const std::string json = playback_json(sim, 0);
    kv_net_stream_handle h = start_playback(json, c);
    ASSERT_NE(h, nullptr);
    // The end is told twice, as a status and as a data call with a null pointer. They come through
    // different callbacks, so the test waits for both.
    ASSERT_TRUE(c.wait_status("file net end"));
    ASSERT_TRUE(c.wait([&] { return c.ends == 1; }));
    const auto expected = video(false);
    ASSERT_NO_FATAL_FAILURE(expect_frames(c, expected));
    EXPECT_EQ(sim.pauses_sent(), 4);
    const auto msgs = sim.received();
    // The consumer accepts each frame, so the client answers every pause by itself: four pauses,
    // four messages of type 5.
    EXPECT_EQ(count(msgs, 5), 4);
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].type, 2u);
    EXPECT_EQ(msgs[1].body["start_date"].asString(), "05/01/2024");
    EXPECT_EQ(msgs[1].body["start_time"].asString(), "10:00:00");
    EXPECT_EQ(msgs[1].body["need_frame_num"].asInt(), 5);
    EXPECT_EQ(msgs[1].body["record_type_ex"].size(), 2u);
    EXPECT_EQ(kv_net_stop_playback(h), 0);
}

TEST(StreamPlayback, refusing_consumer_waits_for_request_more)
{
    auto o = options(video(false));
    o.pause_every = 5;
    StreamSim sim(o);
    Collector c;
    // A refused frame is the consumer's sign that it is full. The client must then leave the
    // device paused until the application asks for more.
    c.accept = false;
    const std::string json = playback_json(sim, 0);
    kv_net_stream_handle h = start_playback(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= 5; }));
    // Heartbeats go by while paused; none of them asks for more.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The sleep spans at least two heartbeat intervals. Still five frames and no request-more show
    // that neither time nor heartbeats release the pause.
    EXPECT_EQ(count(sim.received(), 5), 0);
    EXPECT_EQ(c.frames.size(), 5u);
    EXPECT_EQ(kv_net_remote_playback_request_more(h, 0), 0);
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= 10; }));
    // One call releases exactly one group: the count goes from 5 to 10 frames with a single
    // message of type 5, since the next group is refused again.
    EXPECT_EQ(count(sim.received(), 5), 1);
    EXPECT_EQ(kv_net_pause_remote_playback(h), 0);
    // Once paused, the handle has no client to pass the request to, so both this call and the stop
    // return -1.
    EXPECT_EQ(kv_net_remote_playback_request_more(h, 0), -1);
    EXPECT_EQ(kv_net_stop_playback(h), -1);
}

TEST(StreamPlayback, no_record_data_gives_start_record_with_one_then_the_end)
{
    // An empty frame list stands for a period without recordings.
    StreamSim sim(options({}));
    Collector c;
    const std::string json = playback_json(sim, 0);
    kv_net_stream_handle h = start_playback(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("record no data"));
    ASSERT_TRUE(c.wait([&] { return c.ends == 1; }));
    {
        std::lock_guard<std::mutex> l(c.m);
        ASSERT_EQ(c.starts.size(), 1u);
        std::int32_t mark = 0;
        // The mark is a 32-bit number at offset 8 of the start record. It is copied out because a
        // byte vector's contents should not be read through an integer pointer.
        std::memcpy(&mark, c.starts[0].data() + 8, 4);
        EXPECT_EQ(mark, 1);
    }
    EXPECT_EQ(kv_net_stop_playback(h), 0);
}

TEST(StreamPlayback, resume_after_pause_keeps_the_session)
{
    auto o = options(video(false));
    o.pause_every = 5;
    StreamSim sim(o);
    Collector c;
    c.accept = false;
    const std::string json = playback_json(sim, 0);
    // The last two values are the first-frame flags; the second one is set here, and the start
    // record is checked for it below.
    kv_net_playback_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c, 0, 1};
    kv_net_stream_handle h = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_then_pause(kv_net_start_remote_playback, kv_net_pause_remote_playback, p, c, 5, h));
    EXPECT_EQ(kv_net_resume_remote_playback(h, &p), 0);
    // Waits for the second playback request, not just for the second connection, so the resumed
    // client is known to have passed the key exchange.
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 2) >= 2; }, wait_ms));
    std::vector<devsim::StreamMsg> keys;
    for (const auto &m : sim.received())
        if (m.type == 10)
            keys.push_back(m);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].head.isMember("key_id"));
    EXPECT_EQ(keys[1].head["session_id"].asString(), "sess-1");
    // Each of the two connections brings a start record of its own.
    ASSERT_TRUE(c.wait([&] { return c.starts.size() >= 2; }));
    {
        // The second first-frame flag marks the first start record with 1.
        std::lock_guard<std::mutex> l(c.m);
        std::int32_t mark = 0;
        std::memcpy(&mark, c.starts[0].data() + 8, 4);
        EXPECT_EQ(mark, 1);
    }
    EXPECT_EQ(kv_net_stop_playback(h), 0);
}

TEST(StreamPlayback, refused_resume_leaves_the_handle_paused)
{
    auto o = options(video(false));
    StreamSim sim(o);
    Collector c;
    c.accept = false;
    const std::string json = playback_json(sim, 0);
    kv_net_playback_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c, 0, 1};
    kv_net_stream_handle h = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_then_pause(kv_net_start_remote_playback, kv_net_pause_remote_playback, p, c, 2, h));
    kv_net_playback_start_param bad{"{not json", &Collector::on_status, &Collector::on_data, &c, 0, 1};
    // Fails while the JSON is read, before there is a client to clean up.
    EXPECT_EQ(kv_net_resume_remote_playback(h, &bad), -3);
    // A request whose time cannot be read is refused after the client was made: it is dropped again.
    const std::string badTime = session_json(sim, ",\"begin time\":\"2024-05-01\",\"end time\":\"2024-05-01 10:00:00\"");
    kv_net_playback_start_param late{badTime.c_str(), &Collector::on_status, &Collector::on_data, &c, 0, 1};
    EXPECT_NE(kv_net_resume_remote_playback(h, &late), 0);
    // A client left behind by the failed resume would make this pause succeed; -1 shows that the
    // handle is still empty. The good resume after it shows that the handle remains usable.
    EXPECT_EQ(kv_net_pause_remote_playback(h), -1);
    EXPECT_EQ(kv_net_resume_remote_playback(h, &p), 0);
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 10) >= 2; }, wait_ms));
    EXPECT_EQ(kv_net_stop_playback(h), 0);
}

TEST(StreamPlayback, malformed_time_refuses_the_start)
{
    StreamSim sim(options({}));
    Collector c;
    const std::string json = session_json(sim, ",\"begin time\":\"2024-05-01\",\"end time\":\"2024-05-01 10:00:00\"");
    // No handle is returned, so there is nothing to stop.
    EXPECT_EQ(start_playback(json, c), nullptr);
}

std::string temp_path(const std::string &name)
{
    // The process id keeps test processes that run side by side from writing to the same file.
    return (::testing::TempDir() + "/kvstream_" + std::to_string(::getpid()) + "_" + name);
}

// Gives a download its "file size", the figure that its progress in percent is measured against.
std::size_t total_bytes(const std::vector<StreamFrame> &frames)
{
    std::size_t n = 0;
    for (const auto &f : frames)
        n += f.bytes.size();
    return n;
}

// Frames of a written record file, read back with the record-file reader.
std::vector<std::vector<std::uint8_t>> read_record_file(const std::string &path)
{
    std::vector<std::vector<std::uint8_t>> out;
    auto file = CBaseRecordFile::CreateForPath(path.c_str());
    // On failure the result is an empty list, which the callers notice when they compare the
    // number of frames.
    if (!file || file->Open(path.c_str(), true) != 0)
        return out;
    // 1 MiB, which has to hold the largest frame written by these tests; the pictures of the
    // size-limit test carry 400 KiB each.
    std::vector<std::uint8_t> buf(1 << 20);
    for (;;) {
        // Set anew on every pass, because ReadFrame takes the capacity in and leaves the frame's
        // length in the same variable. Carried over, it would shrink the usable buffer to the size
        // of the previous frame.
        int size = int(buf.size());
        if (file->ReadFrame(buf.data(), size) != 0 || size <= 0)
            break;
        out.emplace_back(buf.begin(), buf.begin() + size);
    }
    file->Close();
    return out;
}

// Download request for the fixture's ten minutes into path; extra adds keys.
std::string download_json(const StreamSim &sim, const std::string &path, const std::string &extra = "")
{
    // path goes into the JSON without escaping, so it must not contain quotes or backslashes.
    return session_json(sim, ",\"begin time\":\"2024-05-01 10:00:00\",\"end time\":\"2024-05-01 10:10:00\",\"file name\":\"" +
                                 path + "\"" + extra);
}

// Starts a download by time that reports to c, continuing resume when given.
kv_net_stream_handle start_download(const std::string &json, Collector &c, kv_net_download_resume *resume = nullptr)
{
    kv_net_download_start_param p{json.c_str(), &Collector::on_status, &Collector::on_download, &c, resume};
    return kv_net_start_download_by_time(&p);
}

TEST(StreamDownload, downloads_to_the_end_with_progress)
{
    const auto frames = video_and_audio(false);
    StreamSim sim(options(frames));
    Collector c;
    const std::string path = temp_path("dl.dat");
    const std::string json = download_json(sim, path, ",\"file size\":" + std::to_string(total_bytes(frames)));
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("file net end"));
    ASSERT_NO_FATAL_FAILURE(expect_frames(c, frames));
    {
        std::lock_guard<std::mutex> l(c.m);
        // Compared as whole text, including the blank after the comma. 100 percent has to be told
        // exactly once, even though progress is reported repeatedly.
        int hundred = 0;
        for (const auto &s : c.statuses)
            hundred += s == "{\"status\":\"download percent\", \"percent\":100}";
        EXPECT_EQ(hundred, 1);
    }
    const auto msgs = sim.received();
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].type, 3u);
    EXPECT_EQ(msgs[1].body["start_time"].asString(), "10:00:00");
    EXPECT_EQ(kv_net_stop_download(h), 0);
    // Read after the stop, when the client has finished with the file.
    const auto written = read_record_file(path);
    EXPECT_EQ(written.size(), frames.size());
    std::remove(path.c_str());
}

TEST(StreamDownload, reconnection_resynchronises_without_duplicates)
{
    const auto frames = video(false);
    auto o = options(frames);
    // Frame 14 lies behind the key frame 11, so the connection breaks in the middle of a picture
    // group.
    o.drop_after_frames = 14;
    StreamSim sim(o);
    Collector c;
    const std::string path = temp_path("resync.dat");
    const std::string json = download_json(sim, path);
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    // The new session information carries neither times nor a file name. The request that follows
    // still asks by time, so the client has to keep these from the start of the download.
    EXPECT_EQ(kv_net_update_session_info(h, session_json(sim).c_str()), 0);
    ASSERT_TRUE(c.wait_status("file net end"));
    ASSERT_NO_FATAL_FAILURE(expect_frames(c, frames));
    // The second request starts one second before the last key frame (frame 11 at 10:00:01).
    std::vector<devsim::StreamMsg> requests;
    for (const auto &m : sim.received())
        if (m.type == 3)
            requests.push_back(m);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body["start_time"].asString(), "10:00:00");
    // The second request goes back to 10:00:00, so the device sends the first 14 frames again and
    // its total exceeds the fixture. Together with the exact comparison above this shows that the
    // client dropped the repeated ones.
    EXPECT_GT(sim.frames_sent(), int(frames.size()));
    EXPECT_EQ(kv_net_stop_download(h), 0);
    std::remove(path.c_str());
}

TEST(StreamDownload, size_limit_rolls_over_at_the_next_key_frame)
{
    // Big synthetic pictures so that the first output passes 1 MiB.
    const std::size_t big = 400 * 1024;
    // The first three pictures come to 1200 KiB and pass the limit of 1 MiB. The two key pictures
    // that follow are neighbours, so the test can tell which of them opens the second file.
    const char types[] = {'I', 'P', 'P', 'I', 'I', 'P'};
    std::vector<StreamFrame> frames;
    std::vector<std::uint8_t> data(big, 0x5A);
    for (std::uint32_t i = 0; i < 6; ++i)
        frames.push_back(devsim::make_stream_frame(types[i], devsim::stream_encode_h264, i + 1,
                                                   fixture_start_us + i * video_interval_us, data.data(),
                                                   types[i] == 'I' && i > 0 ? 10000 : big));
    StreamSim sim(options(frames));
    Collector c;
    const std::string path = temp_path("clip.dat");
    // The six pictures span half a second, so the time in the name is 10:00:00 whichever of them
    // it is taken from.
    const std::string next = temp_path("clip_2024-05-01-10-00-00.dat");
    const std::string json = download_json(sim, path, ",\"max single file size\":1");
    // Created before the download starts, so that a split is not missed.
    rectest::SplitNotices notices;
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("file net end"));
    EXPECT_EQ(kv_net_stop_download(h), 0);
    const auto first = read_record_file(path);
    const auto second = read_record_file(next);
    // The key picture at index 3 still goes into the first file, and the one at index 4 begins the
    // second. Each file thus starts with a key picture and can be played on its own.
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 2u);
    // Told once, with the first file's span: its four frames.
    EXPECT_EQ(notices.texts(), std::vector<std::string>{rectest::splitText(
                                   path, path, fixture_start_us, fixture_start_us + 3 * video_interval_us, next)});
    EXPECT_EQ(first[3], frames[3].bytes);
    EXPECT_EQ(second[0], frames[4].bytes);
    std::remove(path.c_str());
    std::remove(next.c_str());
}

using opstest::probe;

class StreamDownloadContainer : public ::testing::TestWithParam<const char *> {
protected:
    // In the client the player has started its FFmpeg use before any download.
    static void SetUpTestSuite() { ffmpeg_load::LoadDll(nullptr); }
};

TEST_P(StreamDownloadContainer, extension_chooses_a_container_ffprobe_reads)
{
    const auto frames = video(false);
    StreamSim sim(options(frames));
    Collector c;
    const std::string path = temp_path(std::string("clip.") + GetParam());
    const std::string json = download_json(sim, path);
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("file net end"));
    EXPECT_EQ(c.count_status("write frame failed"), 0);
    EXPECT_EQ(kv_net_stop_download(h), 0);
    // probe gives the codec and the number of frames, so a file that opens but has lost pictures
    // fails as well.
    EXPECT_EQ(probe(path), "h264," + std::to_string(frames.size())) << path;
    // After a failure the file stays on disk for inspection.
    if (!HasFailure())
        std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamDownloadContainer, ::testing::Values("avi", "mp4"));

// A device hands its sound packs with the pack header or without it: the
// downloaded recording holds the sound whole either way, as ffmpeg decodes
// the device's A-law itself.
struct SoundForm {
    const char *name;
    const char *extension;
    devsim::sound_packs packs;
};
// GoogleTest finds this function by the type of its argument and prints the form's name in
// messages; without it the parameter would appear as raw bytes.
void PrintTo(const SoundForm &f, std::ostream *os) { *os << f.name; }
class StreamDownloadSound : public ::testing::TestWithParam<SoundForm> {
protected:
    static void SetUpTestSuite() { ffmpeg_load::LoadDll(nullptr); }
};

TEST_P(StreamDownloadSound, the_sound_of_either_pack_form_reaches_the_file_whole)
{
    const SoundForm &form = GetParam();
    const std::string sound = devsim::stream_fixture_dir() + "/stream_fixture.g711a";
    constexpr std::uint64_t sound_interval_us = 40000;
    const auto v = video(false);
    // 320 bytes at 8000 bytes a second last 40 ms, which matches the interval, so the sound has
    // neither gaps nor overlaps.
    const auto a = devsim::load_g711_fixture(sound, 320, fixture_start_us, sound_interval_us, form.packs);
    // In the order of their times, a picture before the sound of its time.
    std::vector<StreamFrame> frames;
    std::size_t ai = 0;
    for (const auto &picture : v) {
        // Strictly earlier, so at equal times the picture goes first. With pictures at 0 and 100
        // ms and sound every 40 ms the order is picture 0, sound 0, 40, 80, picture 100, sound
        // 120.
        while (ai < a.size() && a[ai].time_us < picture.time_us)
            frames.push_back(a[ai++]);
        frames.push_back(picture);
    }
    // The sound that remains after the last picture, including a pack with the same time as that
    // picture.
    frames.insert(frames.end(), a.begin() + std::ptrdiff_t(ai), a.end());
    StreamSim sim(options(frames));
    Collector c;
    const std::string path = temp_path(std::string("sound_") + form.name + "." + form.extension);
    kv_net_stream_handle h = start_download(download_json(sim, path), c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("file net end"));
    EXPECT_EQ(c.count_status("write frame failed"), 0);
    EXPECT_EQ(kv_net_stop_download(h), 0);
    using rectest::run;
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1"), "");
    // Decodes to plain 16-bit mono samples and hashes them. The same ending serves both commands
    // below, so a lost pack, or header bytes taken for sound, gives a different hash.
    const std::string pcm = " -map 0:a -f s16le -ac 1 -ar 8000 - 2>&1 | md5sum";
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + path + "'" + pcm),
              run("ffmpeg -nostdin -v error -f alaw -ar 8000 -ac 1 -i '" + sound + "'" + pcm));
    if (!HasFailure())
        std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Forms, StreamDownloadSound,
                         ::testing::Values(SoundForm{"avi_bare", "avi", devsim::sound_packs::bare},
                                           SoundForm{"avi_with_header", "avi", devsim::sound_packs::with_header},
                                           SoundForm{"mp4_bare", "mp4", devsim::sound_packs::bare},
                                           SoundForm{"mp4_with_header", "mp4", devsim::sound_packs::with_header}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StreamDownload, name_without_dot_writes_no_file_and_says_so)
{
    const auto frames = video(false);
    StreamSim sim(options(frames));
    Collector c;
    // A dot in a folder's name is no extension of the file.
    const std::string folder = temp_path("dotted.d");
    // The folder has to exist; otherwise the missing file would prove nothing about how the name
    // was read.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/nodot";
    const std::string json = download_json(sim, path);
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("file net end"));
    // The download itself runs to its end: every frame reports its failed write, and none of them
    // stops the stream.
    EXPECT_EQ(c.count_status("write frame failed"), int(frames.size()));
    EXPECT_EQ(kv_net_stop_download(h), 0);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    ::rmdir(folder.c_str());
}

TEST(StreamDownload, refused_frame_reports_write_failure)
{
    const auto frames = video(false);
    StreamSim sim(options(frames));
    Collector c;
    // The callback receives each frame and refuses it, which has to be reported per frame without
    // ending the download.
    c.download_accept = 0;
    const std::string path = temp_path("refused.dat");
    const std::string json = download_json(sim, path);
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("file net end"));
    EXPECT_EQ(c.count_status("write frame failed"), int(frames.size()));
    EXPECT_EQ(kv_net_stop_download(h), 0);
    std::remove(path.c_str());
}

TEST(StreamDownload, pause_hands_back_progress_and_the_open_file)
{
    const auto frames = video(false);
    auto o = options(frames);
    o.drop_after_frames = 8;
    StreamSim sim(o);
    Collector c;
    const std::string path = temp_path("pause.dat");
    const std::string json = download_json(sim, path);
    kv_net_stream_handle h = start_download(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    kv_net_download_resume r{};
    EXPECT_EQ(kv_net_stop_download_by_pause(h, &r), 0);
    // The progress names the last frame received: number 8, which is frames[7] because the numbers
    // start at 1, at 700 ms.
    EXPECT_EQ(r.last_number, 8u);
    EXPECT_EQ(r.last_time_us, frames[7].time_us);
    // The file is handed over still open. It passes to the next download through r, which is why
    // the first handle is not stopped again.
    EXPECT_NE(r.record_file, nullptr);
    // Continue into the handed-back file: frames up to 8 are skipped.
    Collector c2;
    kv_net_stream_handle h2 = start_download(json, c2, &r);
    ASSERT_NE(h2, nullptr);
    ASSERT_TRUE(c2.wait_status("file net end"));
    {
        std::lock_guard<std::mutex> l(c2.m);
        // The device sends from the beginning again, so a client that ignored r would deliver all
        // the frames here.
        ASSERT_EQ(c2.frames.size(), frames.size() - 8);
        EXPECT_EQ(c2.frames[0], frames[8].bytes);
    }
    EXPECT_EQ(kv_net_stop_download(h2), 0);
    // The file holds the eight frames from before the pause and the rest from after it, with
    // nothing doubled at the seam.
    EXPECT_EQ(read_record_file(path).size(), frames.size());
    std::remove(path.c_str());
}

// The parameter says whether the sound is encrypted on its way.
class StreamTalk : public ::testing::TestWithParam<bool> {};

TEST_P(StreamTalk, talk_carries_audio_both_ways)
{
    const bool sealed = GetParam();
    auto audio = devsim::load_g711_fixture(devsim::stream_fixture_dir() + "/stream_fixture.g711a", 320,
                                           fixture_start_us, 40000);
    auto o = options({});
    // The device speaks the packs 0 to 5 and the client sends 10 to 14. As the two sets do not
    // overlap, an echo of the device's own sound could not pass for the client's.
    o.talk_frames.assign(audio.begin(), audio.begin() + 6);
    o.talk_encrypt = sealed;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim, ",\"analogy_channel\":true");
    kv_net_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c};
    kv_net_stream_handle h = kv_net_start_talk_to_channel(&p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network frame arrieved"));
    ASSERT_TRUE(c.wait([&] { return c.frames.size() >= 6; }));
    // A length of 0 is refused even while the talk is open.
    EXPECT_EQ(kv_net_send_talk_data(h, "x", 0), -1);
    for (std::size_t i = 10; i < 15; ++i)
        EXPECT_EQ(kv_net_send_talk_data(h, reinterpret_cast<const char *>(audio[i].bytes.data()),
                                        int(audio[i].bytes.size())),
                  0);
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 8) >= 5; }, wait_ms));
    std::vector<devsim::StreamMsg> talk;
    for (const auto &m : sim.received())
        if (m.type == 8)
            talk.push_back(m);
    for (std::size_t i = 0; i < 5; ++i) {
        // The device has to see the whole frame as it was sent, in both forms; the encryption
        // shows in the declared length alone.
        EXPECT_EQ(talk[i].payload, audio[10 + i].bytes);
        // Encryption adds 28 bytes to the frame; 0 declares an unencrypted one.
        EXPECT_EQ(talk[i].body["encrypt_length"].asUInt(), sealed ? audio[10 + i].bytes.size() + 28 : 0u);
    }
    {
        std::lock_guard<std::mutex> l(c.m);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(c.frames[i], audio[i].bytes);
    }
    for (const auto &m : sim.received())
        if (m.type == 11) {
            EXPECT_EQ(m.body["channel"].asInt(), 2);
            EXPECT_TRUE(m.body["analogy_channel"].asBool());
        }
    EXPECT_EQ(kv_net_stop_talk(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Sealing, StreamTalk, ::testing::Values(true, false));

TEST(StreamTalkRefused, busy_device_reports_talk_busy_and_is_not_retried)
{
    auto o = options({});
    // The device answers the request with this result, which the client has to translate into
    // "talk busy".
    o.result = 411;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim);
    kv_net_start_param p{json.c_str(), &Collector::on_status, &Collector::on_data, &c};
    kv_net_stream_handle h = kv_net_start_talk_to_device(&p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    EXPECT_EQ(c.count_status("talk busy"), 1);
    for (const auto &m : sim.received()) {
        if (m.type == 11) {
            // Talk to the device itself, in contrast to talk to a channel, leaves the channel out
            // of the request.
            EXPECT_FALSE(m.body.isMember("channel"));
        }
    }
    // Auto connect is not switched off in the JSON, so a single connection shows that the refusal
    // itself prevents another attempt.
    EXPECT_EQ(sim.connections(), 1);
    EXPECT_EQ(kv_net_send_talk_data(h, "abc", 3), -1);
    EXPECT_EQ(kv_net_stop_talk(h), 0);
}

TEST(StreamRelay, relayed_stream_sends_the_preamble_before_each_key_message)
{
    auto o = options(video(false));
    // The drop forces a second connection, because the preamble has to be repeated on each one and
    // not just on the first.
    o.drop_after_frames = 2;
    StreamSim sim(o);
    Collector c;
    const std::string json = session_json(sim, ",\"login_type_kv_p2p\":true");
    kv_net_stream_handle h = start_preview(json, c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(sim.wait_for([](const auto &m) { return count(m, 1) >= 2; }, wait_ms));
    for (const auto &m : sim.received()) {
        if (m.type == 10)
            EXPECT_EQ(m.preamble, "[stream] preview_ch_2");
        else
            EXPECT_TRUE(m.preamble.empty());
    }
    EXPECT_EQ(kv_net_stop_preview(h), 0);
}

// Changes the transport's deadlines for the clients created in one test.
class ScopedTiming {
public:
    // The change is applied to a copy of the current values, so deadlines it does not touch keep
    // what StreamEnv set. The setting is shared by the whole process: create the object before the
    // client that should use it.
    explicit ScopedTiming(const std::function<void(kv::stream_timing &)> &change) : saved_(kv::stream_timing_current())
    {
        kv::stream_timing t = saved_;
        change(t);
        kv::set_stream_timing(t);
    }
    ~ScopedTiming() { kv::set_stream_timing(saved_); }

private:
    kv::stream_timing saved_;
};

// flag: the JSON text of "auto connect", or empty to leave it out.
std::string unreachable_json(int port, const std::string &flag)
{
    return "{\"id\":\"key-1\",\"key\":\"" + key_hex(test_key()) + "\",\"ip\":\"127.0.0.1\",\"media port\":" +
           std::to_string(port) + ",\"channel\":1,\"version\":\"v0\"" +
           (flag.empty() ? std::string() : ",\"auto connect\":" + flag) + "}";
}

// A string literal passed as the flag would pick this overload, since a pointer converts to bool
// before it converts to std::string. Callers with text therefore build a std::string explicitly,
// as the line below does; without it this function would call itself.
std::string unreachable_json(int port, bool auto_connect)
{
    return unreachable_json(port, std::string(auto_connect ? "true" : "false"));
}

using kvnettest::LoopbackListener;

struct AutoConnectCase {
    const char *name;
    const char *flag; // the JSON text of "auto connect"; empty: left out
    bool reconnects;
};

// Without auto connect the attempt ends once with "network closed"; with it,
// a new attempt starts after every failed one. A number is a flag as well
// (the preview loop of the connection layer writes one); an absent flag is on.
class StreamUnansweredConnect : public ::testing::TestWithParam<AutoConnectCase> {};

TEST_P(StreamUnansweredConnect, ends_at_the_connect_deadline)
{
    const bool auto_connect = GetParam().reconnects;
    // Attempts to this port get neither an answer nor a refusal, so the client's own connect
    // deadline has to end them.
    LoopbackListener silent(LoopbackListener::Kind::unanswering);
    ASSERT_NE(silent.port(), 0);
    ScopedTiming timing([](kv::stream_timing &t) {
        t.connect_timeout_ms = 300;
        t.reconnect_delay_ms = 100;
    });
    Collector c;
    // flag is a char pointer, so the explicit std::string is needed to reach the overload that
    // takes text.
    kv_net_stream_handle h = start_preview(unreachable_json(silent.port(), std::string(GetParam().flag)), c);
    ASSERT_NE(h, nullptr);
    if (auto_connect) {
        ASSERT_TRUE(c.wait_status("start open stream", 3));
        // A third attempt can begin only after two have failed, so at least two closings must have
        // been reported by then.
        EXPECT_GE(c.count_status("network closed"), 2);
        EXPECT_EQ(kv_net_stop_preview(h), 0);
        return;
    }
    ASSERT_TRUE(c.wait_status("network closed"));
    {
        // A client of the same I/O thread that reconnects after the same
        // delay, started after the close: by its third attempt a client that
        // reconnected would have begun a second attempt.
        const kvtest::RefusingPort refusing;
        ASSERT_NE(refusing.port(), 0);
        Collector sentinel;
        // This takes the place of a fixed sleep. The sentinel's third attempt comes after two
        // delays of 100 ms, whereas a wrongly reconnecting client would have needed one, and it
        // scales with the machine's speed.
        kv_net_stream_handle sh = start_preview(unreachable_json(refusing.port(), true), sentinel);
        ASSERT_NE(sh, nullptr);
        EXPECT_TRUE(sentinel.wait_status("start open stream", 3));
        EXPECT_EQ(kv_net_stop_preview(sh), 0);
    }
    EXPECT_EQ(c.count_status("start open stream"), 1);
    {
        std::lock_guard<std::mutex> l(c.m);
        // A local port exists for a connection that came about; here none did, so no status may
        // mention one.
        for (const auto &s : c.statuses)
            EXPECT_EQ(s.find("local_tcp_port"), std::string::npos) << s;
    }
    EXPECT_EQ(kv_net_stop_preview(h), 0);
    // The closing was already reported when the attempt failed, so stopping the idle client adds
    // no second one.
    EXPECT_EQ(c.count_status("network closed"), 1);
}

INSTANTIATE_TEST_SUITE_P(AutoConnect, StreamUnansweredConnect,
                         ::testing::Values(AutoConnectCase{"bool_false", "false", false},
                                           AutoConnectCase{"bool_true", "true", true},
                                           AutoConnectCase{"number_0", "0", false},
                                           AutoConnectCase{"number_1", "1", true},
                                           AutoConnectCase{"absent", "", true}),
                         [](const ::testing::TestParamInfo<AutoConnectCase> &i) { return std::string(i.param.name); });

TEST(StreamTransport, stop_during_the_reconnection_wait_does_not_wait_for_the_delay)
{
    // A port with nobody listening: every attempt is refused at once.
    const kvtest::RefusingPort refusing;
    // Held by refusing until the end of the test, so the number stays valid for the attempt.
    const int closed_port = refusing.port();
    ASSERT_NE(closed_port, 0);
    // Far longer than the test may take. As a constexpr it can be read in the lambda below without
    // being captured, which keeps that lambda free of state.
    constexpr std::uint32_t delay_ms = 40000;
    ScopedTiming timing([](kv::stream_timing &t) { t.reconnect_delay_ms = delay_ms; });
    Collector c;
    kv_net_stream_handle h = start_preview(unreachable_json(closed_port, true), c);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(c.wait_status("network closed"));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(kv_net_stop_preview(h), 0);
    const auto took = std::chrono::steady_clock::now() - before;
    // A stop that waited for the reconnection timer would take the whole delay.
    EXPECT_LT(took, std::chrono::milliseconds(delay_ms / 2));
    EXPECT_EQ(c.count_status("network closed"), 1);
    // One attempt and one closing: the stop cancelled the pending reconnection instead of letting
    // it run.
    EXPECT_EQ(c.count_status("start open stream"), 1);
}

} // namespace
