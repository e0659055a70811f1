// Tests that need the pool as a fresh process has it, and stopping the
// frame buffer, which is final for the process.
#include "kv_buffer_test_util.h"

namespace kvbuftest {
namespace {

// The key frame of an index hand-over leaves the stream before the next read:
// the frame it stood in for comes once, not twice.
TEST(KvBufferFreshPool, frame_after_a_hidden_key_frame_comes_once)
{
    use_test_library(); // the first use in this process: the ring starts at the pool's start
    kv_buffer::sync_write s;
    kv_buffer::sync_write t;
    ASSERT_TRUE(s.start(doc(R"({"type":"avfresh","id":{"s":1}})")));
    ASSERT_TRUE(t.start(doc(R"({"type":"avfresh","id":{"s":2}})")));
    write(s, frame('I', 1000, 1)); // 1072-byte block at the pool's start
    advance_us(1000);
    write(t, frame('O', 2000, 1)); // 2072 bytes between the two, held by nobody
    advance_us(1000);
    write(s, frame('V', 1000, 2));
    collector c;
    kv_buffer::asyn_read r(c.io);
    ASSERT_TRUE(r.start(doc(R"({"type":"avfresh","id":{"s":1},"info":{"reader":"r","before_time":0}})"), {}));
    r.read(c.callback());
    c.poll();
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_NE(c.got[0].info.find("bHide"), std::string::npos);
    // 59 blocks of 1032 bytes fill the pool up to 432 bytes; the 60th wraps,
    // passes the held key frame (no longer current) and takes the block in
    // between, so the V frame stays.
    for (int i = 0; i < 60; ++i)
        write(t, frame('O', 960, 2 + i));
    advance_us(1000);
    write(s, frame('V', 100, 3)); // fits in the rest of the block in between
    for (int i = 0; i < 2; ++i) {
        r.read(c.callback());
        c.poll();
    }
    ASSERT_EQ(c.got.size(), 3u);
    EXPECT_EQ(c.got[1].kind(), 'V');
    EXPECT_EQ(c.got[1].pts(), 2u);
    EXPECT_EQ(c.got[2].pts(), 3u);
    r.read(c.callback()); // up to date: waits
    EXPECT_EQ(c.poll(), 0u);
}

TEST(KvBufferStop, stop_refuses_new_work_and_keeps_held_frames_readable)
{
    use_test_library();
    kv_buffer::sync_write w;
    ASSERT_TRUE(w.start(doc(R"({"type":"avstop","id":{}})")));
    collector c;
    c.keep = true;
    kv_buffer::asyn_read r(c.io);
    ASSERT_TRUE(r.start(doc(R"({"type":"avstop","id":{},"info":{"reader":"x"}})"), {}));
    const bytes f = frame('I', 4000, 7, 3);
    write(w, f);
    r.read(c.callback());
    c.poll();
    ASSERT_EQ(c.held.size(), 1u);
    const kv_buffer::shared_view kept = kv_buffer::lock(c.held[0].part1);
    ASSERT_TRUE(kept.data);

    kv_buffer::stop();
    EXPECT_TRUE(kv_buffer::is_stop());
    // The pool is given back, but a frame still held keeps its bytes.
    EXPECT_EQ(bytes(kept.data, kept.data + kept.size), f);

    kv_buffer::sync_write w2;
    EXPECT_FALSE(w2.start(doc(R"({"type":"avstop2","id":{}})")));
    kv_buffer::asyn_read r2(c.io);
    EXPECT_FALSE(r2.start(doc(R"({"type":"avstop2","id":{},"info":{"reader":"x"}})"), {}));
    r.read(c.callback());
    write(w, f);
    EXPECT_EQ(c.poll(), 0u);
    EXPECT_EQ(r.read_latest_frame({}).part1.data, nullptr);

    // Statistics stay readable; init does not start the library again.
    kv_buffer::init(kTestPool, {});
    rapidjson::Document b;
    b.SetObject();
    kv_buffer::get_buffer_info(b);
    EXPECT_EQ(b["total_size"].GetUint64(), kTestPool);
    EXPECT_FALSE(w2.start(doc(R"({"type":"avstop2","id":{}})")));
    rapidjson::Document s;
    s.SetObject();
    kv_buffer::get_streams_info(s);
    EXPECT_EQ(s.MemberCount(), 0u);
}

} // namespace
} // namespace kvbuftest
