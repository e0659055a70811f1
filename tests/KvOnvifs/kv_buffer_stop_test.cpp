// Stopping the frame buffer is final for the process, so it has a test
// program run of its own.
#include "kv_buffer_test_util.h"

namespace kvbuftest {
namespace {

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
