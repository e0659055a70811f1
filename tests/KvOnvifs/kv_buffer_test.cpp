// The frame buffer: the ring allocator, request documents, streams and their
// index, readers from their starting points, the status filter and reports.
#include "kv_buffer_test_util.h"

namespace kvbuftest {
namespace {

// ---- the ring allocator, on pools of its own ----

TEST(KvBufferAllocator, ring_wrap_statistics)
{
    struct row {
        const char *name;
        std::size_t pool;
        std::vector<std::size_t> sizes; // allocated in order, all released at once
        double use;                      // cur_use_size after the last wrap
        uint32_t min_use;
        uint64_t less_limit;
    };
    const row rows[] = {
        // 136-byte blocks: seven fill 952 of 1024 bytes (92 %), the eighth wraps.
        {"full turn", 1024, {100, 100, 100, 100, 100, 100, 100, 100}, 952, 92, 0},
        // 632 bytes, then 632 no longer fits in the 392 left: 61 % used.
        {"low usage turn", 1024, {600, 600}, 632, 61, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        kv_buffer::allocator a;
        a.init(r.pool);
        EXPECT_EQ(a.snapshot().cur_use_size, double(r.pool)); // until the first turn ends
        for (std::size_t n : r.sizes)
            ASSERT_TRUE(a.allocate(n).data);
        const auto st = a.snapshot();
        EXPECT_EQ(st.total_size, double(r.pool));
        EXPECT_EQ(st.cur_use_size, r.use);
        EXPECT_EQ(st.cur_force_size, 0);
        EXPECT_EQ(st.min_use_size, r.min_use);
        EXPECT_EQ(st.less_limit_count, r.less_limit);
    }
}

TEST(KvBufferAllocator, held_block_is_skipped_and_kept_intact)
{
    kv_buffer::allocator a;
    a.init(1024);
    hl::shared_buffer held = a.allocate(100); // 136 bytes at the pool's start
    std::memset(const_cast<uint8_t *>(held.data), 0x5A, held.size);
    const kv_buffer::weak_view dropped = kv_buffer::weaken(a.allocate(100));
    for (int i = 0; i < 6; ++i)
        a.allocate(100);
    // The ring came back: the held block is passed over, the dropped one reused.
    ASSERT_FALSE(a.is_current(kv_buffer::weaken(held)));
    EXPECT_TRUE(dropped.owner.expired());
    for (std::size_t i = 0; i < held.size; ++i)
        ASSERT_EQ(held.data[i], 0x5A) << i;
    for (int i = 0; i < 7; ++i)
        a.allocate(100);
    EXPECT_EQ(a.snapshot().cur_force_size, 136); // the last full turn skipped it
}

TEST(KvBufferAllocator, requests_that_cannot_be_served)
{
    kv_buffer::allocator zero;
    zero.init(0);
    EXPECT_FALSE(zero.allocate(1).data);
    kv_buffer::allocator tiny; // smaller than one block header
    tiny.init(24);
    EXPECT_FALSE(tiny.allocate(1).data);

    kv_buffer::allocator a;
    a.init(1024);
    // From the first block, and from the middle of the ring.
    EXPECT_FALSE(a.allocate(1024).data);
    ASSERT_TRUE(a.allocate(100).data);
    EXPECT_FALSE(a.allocate(1000).data);
    EXPECT_TRUE(a.allocate(100).data); // what follows is served normally
}

TEST(KvBufferAllocator, pools_above_one_and_four_gib_keep_runs_within_the_size_field)
{
    const std::size_t gib = std::size_t(1) << 30;
    kv_buffer::allocator a;
    a.init(5 * gib + 4096);
    // A request above the largest block (and so above 4 GiB) fails without
    // merging the free blocks into a size that wraps.
    EXPECT_FALSE(a.allocate(4 * gib + gib / 2).data);
    EXPECT_FALSE(a.allocate(gib).data);
    const hl::shared_buffer first = a.allocate(600 << 20);
    ASSERT_TRUE(first.data);
    const uint8_t *start = first.data - kv_buffer::kBlockHeader;
    // 424 MiB remain in the first block; the second request starts a new run
    // at the next 1 GiB block instead of merging past 1 GiB.
    const hl::shared_buffer second = a.allocate(600 << 20);
    ASSERT_TRUE(second.data);
    EXPECT_EQ(second.data, start + gib + kv_buffer::kBlockHeader);
    // The whole-GiB blocks and the remainder block all serve.
    EXPECT_TRUE(a.allocate(gib - kv_buffer::kBlockHeader).data);
    EXPECT_TRUE(a.allocate(gib - kv_buffer::kBlockHeader).data);
    EXPECT_TRUE(a.allocate(4000).data);
}

// ---- request documents and streams ----

TEST(KvBufferRequest, stream_keys)
{
    struct row {
        const char *request;
        const char *key; // "" when invalid
    };
    const row rows[] = {
        {R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":3}})", "dualtalk_cam-write_3"},
        {R"({"type":"avmain","id":{"dev":"10.0.0.2","ch":-7,"s":0}})", "avmain_10.0.0.2_-7_0"},
        {R"({"type":"av","id":{}})", "av"},
        {R"({"type":"av","id":{"ch":true}})", ""},
        {R"({"type":"av","id":{"ch":1.5}})", ""},
        {R"({"type":"av","id":{"ch":5000000000}})", ""},
        {R"({"type":"av","id":{"ch":null}})", ""},
        {R"({"type":"av","id":{"ch":[1]}})", ""},
        {R"({"type":"av","id":[1]})", ""},
        {R"({"type":"av"})", ""},
        {R"({"type":7,"id":{}})", ""},
        {R"([1,2])", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.request);
        EXPECT_EQ(kv_buffer::parse(doc(r.request)), r.key);
    }
    hl::json::shared_value id;
    kv_buffer::parse(doc(R"({"type":"av","id":{"a":"x","b":2}})"), &id);
    ASSERT_TRUE(id);
    EXPECT_EQ(text(*id), R"({"a":"x","b":2})");
}

TEST(KvBufferRequest, stream_kinds_by_key)
{
    use_test_library();
    struct row {
        const char *type;
        bool made;
    };
    const row rows[] = {{"avmain", true}, {"av", true}, {"dualtalk", true}, {"dualtalkx", true},
                        {"video", false}, {"a", false}, {"xav", false}, {"dual", false}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.type);
        kv_buffer::sync_write w;
        EXPECT_EQ(w.start(doc(std::string(R"({"type":")") + r.type + R"(","id":{}})")), r.made);
    }
}

TEST(KvBufferRequest, writer_and_reader_meet_by_values_in_order)
{
    use_test_library();
    kv_buffer::sync_write w;
    ASSERT_TRUE(w.start(doc(R"({"type":"dualtalk","id":{"a":"meet","b":1}})")));
    collector same;
    collector swapped;
    kv_buffer::asyn_read r1(same.io);
    kv_buffer::asyn_read r2(swapped.io);
    ASSERT_TRUE(r1.start(doc(R"({"type":"dualtalk","id":{"x":"meet","y":1},"info":{"reader":"r"}})"), {}));
    ASSERT_TRUE(r2.start(doc(R"({"type":"dualtalk","id":{"y":1,"x":"meet"},"info":{"reader":"r"}})"), {}));
    r1.read(same.callback());
    r2.read(swapped.callback());
    write(w, frame('A', 8));
    same.poll();
    swapped.poll();
    EXPECT_EQ(same.got.size(), 1u);
    EXPECT_TRUE(swapped.got.empty());
}

TEST(KvBufferRequest, refused_readers_and_writers)
{
    use_test_library();
    struct row {
        const char *name;
        const char *request;
    };
    const row rows[] = {
        {"no info", R"({"type":"avr","id":{}})"},
        {"info without reader", R"({"type":"avr","id":{},"info":{"before_time":0}})"},
        {"reader not a string", R"({"type":"avr","id":{},"info":{"reader":3}})"},
        {"negative index_time", R"({"type":"avr","id":{},"info":{"reader":"x","index_time":-1}})"},
        {"index_time as text", R"({"type":"avr","id":{},"info":{"reader":"x","index_time":"5"}})"},
        {"no stream kind", R"({"type":"video","id":{},"info":{"reader":"x"}})"},
    };
    boost::asio::io_context io;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        kv_buffer::asyn_read rd(io);
        EXPECT_FALSE(rd.start(doc(r.request), {}));
    }

    // One name per stream: the second talk reader of a channel is refused and
    // the first goes on.
    const char *talk = R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":9},)"
                       R"("info":{"reader":"onvif_talk","before_time":0}})";
    kv_buffer::sync_write w;
    ASSERT_TRUE(w.start(doc(R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":9}})")));
    collector c;
    kv_buffer::asyn_read first(c.io);
    kv_buffer::asyn_read second(c.io);
    ASSERT_TRUE(first.start(doc(talk), {}));
    EXPECT_FALSE(second.start(doc(talk), {}));
    first.read(c.callback());
    write(w, frame('A', 8));
    c.poll();
    EXPECT_EQ(c.got.size(), 1u);

    // One writer in a stream's life: refused while it lives, and after it
    // went while a reader keeps the stream.
    kv_buffer::sync_write again;
    EXPECT_FALSE(again.start(doc(R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":9}})")));
    w = kv_buffer::sync_write();
    EXPECT_FALSE(again.start(doc(R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":9}})")));
    first.stop();
    EXPECT_TRUE(again.start(doc(R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":9}})")));
}

// ---- readers ----

class KvBufferReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_test_library();
        static int n = 0;
        m_id = "reader-" + std::to_string(++n);
        ASSERT_TRUE(m_writer.start(doc(R"({"type":"avtest","id":{"t":")" + m_id + R"("}})")));
    }
    std::string request(const std::string &info) const
    {
        return R"({"type":"avtest","id":{"t":")" + m_id + R"("},"info":{"reader":"r")" + info + "}}";
    }
    // Writes a frame 40 ms after the last one; pts counts the frames.
    uint64_t put(char kind, std::size_t payload = 64)
    {
        advance_us(40000);
        write(m_writer, frame(kind, payload, ++m_pts));
        return m_pts;
    }
    std::string m_id;
    kv_buffer::sync_write m_writer;
    uint64_t m_pts = 0;
    collector m_c;
};

TEST_F(KvBufferReader, look_back_starts_at_the_key_frame_of_the_newest_video_frame)
{
    put('I');
    put('A');
    put('V');
    put('V');
    kv_buffer::asyn_read r(m_c.io);
    ASSERT_TRUE(r.start(doc(request(R"(,"before_time":0)")), {}));
    r.read(m_c.callback());
    m_c.poll();
    r.read(m_c.callback());
    m_c.poll();
    r.read(m_c.callback()); // up to date: waits for the next write
    EXPECT_EQ(m_c.poll(), 0u);
    put('A');
    m_c.poll();
    ASSERT_EQ(m_c.got.size(), 3u);
    // The key frame, hidden, with the facts of the frame it stands in for.
    EXPECT_EQ(m_c.got[0].kind(), 'I');
    EXPECT_EQ(m_c.got[0].pts(), 1u);
    EXPECT_EQ(m_c.got[0].info, R"({"bHide":true,"pts":4,"time":4})");
    EXPECT_EQ(m_c.got[1].kind(), 'V');
    EXPECT_EQ(m_c.got[1].pts(), 4u);
    EXPECT_EQ(m_c.got[1].info, "");
    EXPECT_EQ(m_c.got[0].time, m_c.got[1].time);
    EXPECT_EQ(m_c.got[2].pts(), 5u);
}

TEST_F(KvBufferReader, starting_points)
{
    // Frames 40 ms apart: I(1) V(2) V(3) I(4) V(5) A(6).
    for (char k : {'I', 'V', 'V', 'I', 'V', 'A'})
        put(k);
    const uint64_t t0 = 0; // the stream clock starts at the first frame
    auto at = [&](int pts) { return t0 + uint64_t(pts - 1) * 40000; };
    struct row {
        const char *name;
        std::string info;
        std::vector<uint64_t> pts; // the first reads
        std::string first_info;
    };
    const row rows[] = {
        {"index_time of a key frame", ",\"index_time\":" + std::to_string(at(4)), {4, 5, 6}, ""},
        {"index_time of a key frame, next", ",\"index_time\":" + std::to_string(at(4)) + ",\"it_next\":true",
         {5, 6}, ""},
        {"it_next as the number 1 counts as false",
         ",\"index_time\":" + std::to_string(at(4)) + ",\"it_next\":1", {4, 5}, ""},
        {"index_time of a V frame seeks", ",\"index_time\":" + std::to_string(at(3)), {1, 3, 4}, "bHide"},
        {"index_time between frames seeks", ",\"index_time\":" + std::to_string(at(3) + 5), {4, 5}, ""},
        // now = 200 ms after the first frame's write; 1 s back is before it.
        {"one second back", ",\"before_time\":1", {1, 2, 3}, ""},
        {"look back after the frame, not before it",
         ",\"before_time\":0,\"is_before_iframe\":false", {}, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        collector c;
        kv_buffer::asyn_read rd(c.io);
        ASSERT_TRUE(rd.start(doc(request(r.info)), {}));
        std::vector<uint64_t> seen;
        for (std::size_t i = 0; i < r.pts.size(); ++i) {
            rd.read(c.callback());
            ASSERT_EQ(c.poll(), 1u) << i;
            seen.push_back(c.got.back().pts());
        }
        EXPECT_EQ(seen, r.pts);
        if (!r.pts.empty()) {
            EXPECT_NE(c.got[0].info.find(r.first_info), std::string::npos) << c.got[0].info;
        }
        if (r.pts.empty()) {
            // The target lies after every video frame: nothing until one comes.
            rd.read(c.callback());
            EXPECT_EQ(c.poll(), 0u);
        }
    }
}

TEST_F(KvBufferReader, newest_frame_with_it_next_waits_for_the_next_write)
{
    put('I');
    put('V');
    kv_buffer::asyn_read r(m_c.io);
    ASSERT_TRUE(r.start(doc(request(",\"index_time\":40000,\"it_next\":true")), {}));
    r.read(m_c.callback());
    EXPECT_EQ(m_c.poll(), 0u);
    put('V');
    m_c.poll();
    ASSERT_EQ(m_c.got.size(), 1u);
    EXPECT_EQ(m_c.got[0].pts(), 3u);
}

TEST_F(KvBufferReader, stalled_reader_is_told_it_lost_frames)
{
    put('I');
    kv_buffer::asyn_read r(m_c.io);
    ASSERT_TRUE(r.start(doc(request(R"(,"before_time":0)")), {}));
    r.read(m_c.callback());
    m_c.poll();
    ASSERT_EQ(m_c.got.size(), 1u);
    // The consumer stalls while the ring passes its next frames many times.
    for (int i = 0; i < 200; ++i)
        put(i % 25 == 0 ? 'I' : 'V', 1000);
    r.read(m_c.callback());
    m_c.poll();
    ASSERT_EQ(m_c.got.size(), 2u);
    EXPECT_NE(m_c.got[1].info.find("\"over\":true"), std::string::npos) << m_c.got[1].info;
    EXPECT_FALSE(m_c.got[1].first.empty());
    r.read(m_c.callback());
    m_c.poll();
    EXPECT_EQ(m_c.got[2].info.find("over"), std::string::npos); // reported once
    EXPECT_FALSE(m_c.got[2].first.empty());
}

// After a skipped frame the reader goes on with the frames already stored:
// waiting for a further write would strand them once the writer stops.
TEST_F(KvBufferReader, skipped_kinds_never_arrive_and_reading_goes_on)
{
    put('I');
    kv_buffer::asyn_read r(m_c.io);
    ASSERT_TRUE(r.start(doc(request(R"(,"before_time":0)")), {'A'}));
    r.read(m_c.callback());
    m_c.poll();
    put('A');
    put('A');
    put('V');
    r.read(m_c.callback());
    m_c.poll();
    r.read(m_c.callback());
    put('A'); // a waiting reader passes over it too
    EXPECT_EQ(m_c.poll(), 0u);
    put('V');
    m_c.poll();
    ASSERT_EQ(m_c.got.size(), 3u);
    EXPECT_EQ(m_c.got[1].pts(), 4u); // the V written after two audio frames
    EXPECT_EQ(m_c.got[2].pts(), 6u);
    for (const auto &g : m_c.got)
        EXPECT_NE(g.kind(), 'A');
}

TEST_F(KvBufferReader, second_read_before_the_callback_is_ignored)
{
    put('I');
    kv_buffer::asyn_read r(m_c.io);
    ASSERT_TRUE(r.start(doc(request(R"(,"before_time":0)")), {}));
    r.read(m_c.callback());
    r.read(m_c.callback()); // handed over already: reads the next, which waits
    r.read(m_c.callback()); // ignored
    put('V');
    put('V');
    m_c.poll();
    EXPECT_EQ(m_c.got.size(), 2u);
}

TEST_F(KvBufferReader, reader_destroyed_while_waiting_is_not_touched_by_writes)
{
    put('I');
    {
        kv_buffer::asyn_read r(m_c.io);
        ASSERT_TRUE(r.start(doc(request(R"(,"before_time":0)")), {}));
        r.read(m_c.callback());
        m_c.poll();
        r.read(m_c.callback()); // waits
    }
    put('V');
    EXPECT_EQ(m_c.poll(), 0u);
    EXPECT_EQ(m_c.got.size(), 1u);
    // The name is free again.
    kv_buffer::asyn_read again(m_c.io);
    EXPECT_TRUE(again.start(doc(request(R"(,"before_time":0)")), {}));
}

TEST_F(KvBufferReader, latest_frame_capture_and_encode_info)
{
    put('I');
    put('A');
    put('V');
    kv_buffer::asyn_read r(m_c.io);
    ASSERT_TRUE(r.start(doc(request(R"(,"before_time":0)")), {}));
    auto kind_of = [](const kv_buffer::weak_buffer &b) {
        const auto l = kv_buffer::lock(b.part1);
        return l.data ? char(l.data[4]) : char(0);
    };
    EXPECT_EQ(kind_of(r.read_latest_frame({})), 'V');
    EXPECT_EQ(kind_of(r.read_latest_frame({'A'})), 'A');
    EXPECT_EQ(kind_of(r.read_latest_frame({'I', 'A'})), 'A');
    EXPECT_EQ(r.read_latest_frame({'O'}).part1.data, nullptr);
    const kv_buffer::encode_info e = r.get_encode_info();
    ASSERT_TRUE(e.video.data && e.audio.data);
    EXPECT_EQ(e.video.data[4], 'I');
    EXPECT_EQ(e.audio.data[4], 'A');

    std::vector<kv_buffer::weak_buffer> cap;
    kv_buffer::capture(doc(request("")), cap);
    ASSERT_EQ(cap.size(), 2u);
    EXPECT_EQ(kind_of(cap[0]), 'I');
    EXPECT_EQ(kind_of(cap[1]), 'V');
    put('I');
    cap.clear();
    kv_buffer::capture(doc(request("")), cap);
    ASSERT_EQ(cap.size(), 1u); // a key frame needs no key frame before it
    EXPECT_EQ(kind_of(cap[0]), 'I');

    kv_buffer::asyn_read none(m_c.io);
    EXPECT_EQ(none.read_latest_frame({}).part1.data, nullptr);
    none.read(m_c.callback()); // without a reader: a message, nothing else
    EXPECT_EQ(m_c.poll(), 0u);
}

TEST(KvBufferTalk, talk_readers_start_at_the_newest_frame_or_the_next_one)
{
    use_test_library();
    kv_buffer::sync_write w;
    ASSERT_TRUE(w.start(doc(R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":21}})")));
    const char *req = R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":21},)"
                      R"("info":{"reader":"onvif_talk","before_time":0}})";
    collector early;
    kv_buffer::asyn_read r1(early.io);
    ASSERT_TRUE(r1.start(doc(req), {'O'}));
    r1.read(early.callback());
    EXPECT_EQ(early.poll(), 0u);
    advance_us(20000);
    write(w, frame('A', 16, 1));
    advance_us(20000);
    write(w, frame('O', 16, 2));
    advance_us(20000);
    write(w, frame('A', 16, 3));
    early.poll();
    r1.read(early.callback());
    early.poll();
    ASSERT_EQ(early.got.size(), 2u);
    EXPECT_EQ(early.got[0].pts(), 1u);
    EXPECT_EQ(early.got[1].pts(), 3u); // 'O' skipped

    collector late;
    kv_buffer::asyn_read r2(late.io);
    const char *req2 = R"({"type":"dualtalk","id":{"talkType":"cam-write","channel":21},)"
                       R"("info":{"reader":"late","before_time":0}})";
    ASSERT_TRUE(r2.start(doc(req2), {}));
    r2.read(late.callback());
    late.poll();
    ASSERT_EQ(late.got.size(), 1u);
    EXPECT_EQ(late.got[0].pts(), 3u);
}

// ---- status filter and reports ----

TEST(KvBufferStatus, restricted_codecs_are_turned_away_and_reported_once)
{
    use_test_library();
    struct report {
        std::string id;
        bool ok;
    };
    auto reports = std::make_shared<std::vector<report>>();
    auto cb = boost::make_shared<std::function<void(const hl::json::shared_value &, bool)>>(
        [reports](const hl::json::shared_value &id, bool ok) { reports->push_back({text(*id), ok}); });
    kv_buffer::init_callback(cb);
    kv_buffer::sync_write w;
    ASSERT_TRUE(w.start(doc(R"({"type":"avstatus","id":{"ch":4}})")));
    collector c;
    kv_buffer::asyn_read r(c.io);
    ASSERT_TRUE(r.start(doc(R"({"type":"avstatus","id":{"ch":4},"info":{"reader":"s"}})"), {}));
    write(w, frame('I', 16, 1, 0, 2));
    write(w, frame('I', 16, 2, 0, 4));
    write(w, frame('V', 16, 3, 0, 5));
    write(w, frame('I', 16, 4, 0, 2));
    bytes short_head(20, 0);
    write(w, short_head); // too short to judge: stored
    kv_buffer::init_callback({});
    ASSERT_EQ(reports->size(), 2u);
    EXPECT_EQ((*reports)[0].id, R"({"ch":4})");
    EXPECT_FALSE((*reports)[0].ok);
    EXPECT_TRUE((*reports)[1].ok);
    std::vector<uint64_t> pts;
    for (int i = 0; i < 3; ++i) {
        r.read(c.callback());
        c.poll();
    }
    for (const auto &g : c.got)
        pts.push_back(g.pts());
    EXPECT_EQ(pts, (std::vector<uint64_t>{1, 4, 0}));
}

TEST(KvBufferReports, streams_readers_pool_and_held_buffers)
{
    use_test_library();
    kv_buffer::sync_write w;
    ASSERT_TRUE(w.start(doc(R"({"type":"avreport","id":{"ch":1}})")));
    collector c;
    c.keep = true;
    kv_buffer::asyn_read r(c.io);
    ASSERT_TRUE(r.start(doc(R"({"type":"avreport","id":{"ch":1},"info":{"reader":"held_reader"}})"), {}));
    advance_us(1000);
    write(w, frame('I', 16, 1));
    advance_us(2500);
    write(w, frame('V', 16, 2));
    for (int i = 0; i < 2; ++i) {
        r.read(c.callback());
        c.poll();
    }
    r.read(c.callback()); // waiting

    rapidjson::Document s;
    s.SetObject();
    kv_buffer::get_streams_info(s);
    ASSERT_TRUE(s.HasMember("avreport_1")) << text(s);
    const auto &st = s["avreport_1"];
    EXPECT_EQ(st["write_tick_time"].GetUint64(), 2500u);
    EXPECT_EQ(st["last_I_tick_time"].GetUint64(), 2500u);
    ASSERT_TRUE(st.HasMember("held_reader"));
    EXPECT_TRUE(st["held_reader"]["is_reading"].GetBool());
    EXPECT_FALSE(st["held_reader"]["is_callback"].GetBool());

    rapidjson::Document f;
    f.SetObject();
    kv_buffer::get_force_info(f);
    uint64_t count = 0;
    for (const auto &e : f["readers"].GetArray())
        if (e.HasMember("held_reader"))
            count = e["held_reader"].GetUint64();
    EXPECT_EQ(count, 3u); // the reader and the two buffers the consumer keeps

    rapidjson::Document b;
    b.SetObject();
    kv_buffer::get_buffer_info(b);
    EXPECT_EQ(text(b).substr(0, 14), R"({"total_size":)");
    EXPECT_EQ(b["total_size"].GetUint64(), kTestPool);
    for (const char *k : {"cur_use_size", "cur_force_size", "min_use_size", "less_limit_count"})
        EXPECT_TRUE(b.HasMember(k)) << k;
}

} // namespace
} // namespace kvbuftest
