// The frame buffer under threads: several writers, fast and stalling readers
// on the library's own thread and on a caller's executor, and reports taken
// meanwhile. Run under ThreadSanitizer with -DKV_TSAN=ON.
#include "kv_buffer_test_util.h"

#include "KvTestSupport.h"

#include <boost/asio/executor_work_guard.hpp>

#include <condition_variable>
#include <thread>

namespace kvbuftest {
namespace {

constexpr int kWriters = 4;
constexpr int kFramesPerWriter = 2000;
constexpr int kWaitMs = 60000;

// What one reader saw; written on its callback thread, read after the run.
struct reader_log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint64_t> pts; // frames that still locked, hidden key frames left out
    uint64_t last_time = 0;     // stream time of the last hand-over
    int handed = 0;
    int over = 0;
    bool outstanding = false;
    bool closed = false; // no more reads: the handle is being stopped
    std::mutex handle;   // calls on one handle must not overlap
    bool broken_order = false;
    bool stalled = false; // a read was never handed over
};

kv_buffer::read_callback logging(const std::shared_ptr<reader_log> &log, std::function<void()> again)
{
    return [log, again](const kv_buffer::weak_buffer &b) {
        const kv_buffer::shared_view l = kv_buffer::lock(b.part1);
        const std::string info = b.info && !b.info->IsNull() ? text(*b.info) : "";
        {
            std::lock_guard<std::mutex> g(log->mutex);
            log->outstanding = false;
            ++log->handed;
            if (b.time < log->last_time && info.find("bHide") == std::string::npos)
                log->broken_order = true;
            log->last_time = b.time;
            if (info.find("over") != std::string::npos)
                ++log->over;
            if (l.data && info.find("bHide") == std::string::npos) {
                uint64_t pts = 0;
                std::memcpy(&pts, l.data + 24, 8);
                if (!log->pts.empty() && pts <= log->pts.back())
                    log->broken_order = true; // a frame twice, or out of order
                log->pts.push_back(pts);
            }
        }
        log->changed.notify_all();
        if (again)
            again();
    };
}

TEST(KvBufferThreads, writers_and_stalling_readers_keep_order_and_report_losses)
{
    kv_buffer::init(256 * 1024, {});
    boost::asio::io_context io;
    auto guard = boost::asio::make_work_guard(io);
    std::thread executor([&io] { io.run(); });

    struct stream_set {
        kv_buffer::sync_write writer;
        std::unique_ptr<kv_buffer::asyn_read> fast; // the library's own thread
        std::unique_ptr<kv_buffer::asyn_read> slow; // the caller's executor, read again only now and then
        std::shared_ptr<reader_log> fast_log = std::make_shared<reader_log>();
        std::shared_ptr<reader_log> slow_log = std::make_shared<reader_log>();
        std::shared_ptr<std::function<void()>> again; // the fast reader's next read
    };
    std::vector<stream_set> sets(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        const std::string id = R"({"type":"avthreads","id":{"w":)" + std::to_string(i) + "}";
        ASSERT_TRUE(sets[i].writer.start(doc(id + "}")));
        sets[i].fast = std::make_unique<kv_buffer::asyn_read>();
        sets[i].slow = std::make_unique<kv_buffer::asyn_read>(io);
        ASSERT_TRUE(sets[i].fast->start(doc(id + R"(,"info":{"reader":"fast","before_time":0}})"), {}));
        ASSERT_TRUE(sets[i].slow->start(doc(id + R"(,"info":{"reader":"slow","before_time":0}})"), {}));
    }
    // The fast readers read again from inside their callbacks.
    for (auto &s : sets) {
        kv_buffer::asyn_read *fast = s.fast.get();
        auto log = s.fast_log;
        s.again = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> weak = s.again; // no cycle through the callback
        *s.again = [fast, log, weak] {
            std::lock_guard<std::mutex> h(log->handle);
            const auto again = weak.lock();
            if (log->closed || !again)
                return;
            {
                std::lock_guard<std::mutex> g(log->mutex);
                log->outstanding = true;
            }
            fast->read(logging(log, *again));
        };
        (*s.again)();
    }

    std::atomic<bool> writing{true};
    std::thread reporter([&writing] {
        while (writing) {
            rapidjson::Document a;
            a.SetObject();
            kv_buffer::get_streams_info(a);
            kv_buffer::get_force_info(a);
            kv_buffer::get_buffer_info(a);
        }
    });
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&sets, i] {
            stream_set &s = sets[i];
            for (int n = 1; n <= kFramesPerWriter; ++n) {
                const char kind = n % 30 == 1 ? 'I' : (n % 7 == 0 ? 'A' : 'V');
                const bytes f = frame(kind, 200 + (n * 37) % 2500, uint64_t(n));
                const hl::buffer_view v{f.data(), f.size()};
                s.writer.write(&v, 1);
                // The slow reader asks for a frame only every 400 frames (more
                // than the pool holds); the ring passes over what it missed.
                // Its read before was handed over 400 frames ago, but on a
                // loaded machine the executor may not have run the callback
                // yet: wait for it, so that every fifth of the stream is read.
                if (n % 400 == 0) {
                    std::unique_lock<std::mutex> g(s.slow_log->mutex);
                    if (!s.slow_log->changed.wait_for(g, std::chrono::milliseconds(kvtest::deadlineMs(kWaitMs)),
                                                      [&s] { return !s.slow_log->outstanding; })) {
                        s.slow_log->stalled = true;
                        continue;
                    }
                    s.slow_log->outstanding = true;
                    g.unlock();
                    s.slow->read(logging(s.slow_log, nullptr));
                }
            }
        });
    }
    for (auto &t : writers)
        t.join();
    writing = false;
    reporter.join();
    // Under contention a stream's last frames may be gone before its reader
    // came back; one more key frame each, with the pool quiet now, is there
    // for every reader to reach.
    for (auto &s : sets) {
        const bytes f = frame('I', 100, uint64_t(kFramesPerWriter + 1));
        const hl::buffer_view v{f.data(), f.size()};
        s.writer.write(&v, 1);
    }

    for (int i = 0; i < kWriters; ++i) {
        SCOPED_TRACE(i);
        auto &log = *sets[i].fast_log;
        rapidjson::Document info;
        info.SetObject();
        kv_buffer::get_streams_info(info);
        const std::string key = "avthreads_" + std::to_string(i);
        ASSERT_TRUE(info.HasMember(key.c_str()));
        const uint64_t last_write = info[key.c_str()]["write_tick_time"].GetUint64();
        std::unique_lock<std::mutex> g(log.mutex);
        // A fast reader reaches the last frame written.
        ASSERT_TRUE(log.changed.wait_for(g, std::chrono::milliseconds(kvtest::deadlineMs(kWaitMs)),
                                         [&log, last_write] { return log.last_time == last_write; }))
            << log.last_time << " of " << last_write;
        EXPECT_FALSE(log.broken_order);
        g.unlock();
        auto &slow = *sets[i].slow_log;
        std::lock_guard<std::mutex> s(slow.mutex);
        EXPECT_FALSE(slow.broken_order);
        EXPECT_FALSE(slow.stalled);
        // It read at frames 400 to 1600, each read handed over before the
        // next; the one at 2000 may still wait for the executor.
        EXPECT_GE(slow.handed, 4);
        EXPECT_GE(slow.over, 1); // it fell behind the ring and was told so
    }
    for (auto &s : sets) {
        {
            std::lock_guard<std::mutex> h(s.fast_log->handle);
            s.fast_log->closed = true;
            s.fast->stop();
        }
        s.slow->stop();
    }
    guard.reset();
    executor.join();
}

} // namespace
} // namespace kvbuftest
