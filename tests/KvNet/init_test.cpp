#include "KvNet.h"
#include "KvTestSupport.h"
#include "global_config.h"
#include "io_context_pool.h"
#include "kv_net_log.h"
#include "task_pool.h"

#include <boost/asio/post.hpp>

#include <gtest/gtest.h>
#include <chrono>
#include <future>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

class SdkLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kvnet-init-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        kvnet::set_executable_folder_override(home_);
    }
    void TearDown() override
    {
        KvNetRelease();
        kvnet::reset_log_switches();
        kvnet::set_executable_folder_override(std::string());
        std::system(("rm -rf '" + home_ + "'").c_str());
    }
    std::string home_;
};

kv::io_context &net_context() { return kv::net_io_pool::instance().context(); }

TEST_F(SdkLifecycle, init_without_ini_returns_1_and_runs_the_io_thread)
{
    EXPECT_EQ(KvNetInit(), 1);
    EXPECT_TRUE(net_context().thread_running());
    EXPECT_EQ(gKvNetLogFile, nullptr);
    bool on_io_thread = false;
    net_context().sync_call([&] { on_io_thread = net_context().running_in_this_thread(); });
    EXPECT_TRUE(on_io_thread);
    EXPECT_FALSE(net_context().running_in_this_thread());
}

TEST_F(SdkLifecycle, release_is_idempotent_and_init_works_again)
{
    ASSERT_EQ(KvNetInit(), 1);
    EXPECT_EQ(KvNetRelease(), 0);
    EXPECT_FALSE(net_context().thread_running());
    EXPECT_EQ(KvNetRelease(), 0);
    ASSERT_EQ(KvNetInit(), 1);
    EXPECT_TRUE(net_context().thread_running());
}

TEST_F(SdkLifecycle, release_runs_every_posted_handler_before_the_thread_ends)
{
    ASSERT_EQ(KvNetInit(), 1);
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i)
        boost::asio::post(net_context().asio(), [&ran] { ++ran; });
    KvNetRelease();
    EXPECT_EQ(ran.load(), 50);
}

TEST_F(SdkLifecycle, sync_call_without_thread_runs_on_the_caller)
{
    KvNetRelease();
    bool ran = false;
    net_context().sync_call([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(SdkLifecycle, sync_call_hands_back_the_step_exception)
{
    ASSERT_EQ(KvNetInit(), 1);
    EXPECT_THROW(net_context().sync_call([] { throw std::runtime_error("step failed"); }), std::runtime_error);
    // The thread survives and keeps serving.
    int value = 0;
    net_context().sync_call([&] { value = 42; });
    EXPECT_EQ(value, 42);
}

TEST_F(SdkLifecycle, sync_call_from_the_io_thread_runs_at_once)
{
    ASSERT_EQ(KvNetInit(), 1);
    int depth = 0;
    net_context().sync_call([&] { net_context().sync_call([&] { depth = 2; }); });
    EXPECT_EQ(depth, 2);
}

TEST(SdkLastError, reports_only_sdk_codes)
{
    errno = 2;
    EXPECT_EQ(KvNetGetLastError(), 0);
    errno = static_cast<int>(KvNetEDualtalkBusy);
    EXPECT_EQ(static_cast<unsigned>(KvNetGetLastError()), KvNetEDualtalkBusy);
    errno = 0;
    EXPECT_EQ(KvNetGetLastError(), 0);
}

TEST(SdkGlobalConfig, keeps_copies_of_the_caller_texts)
{
    KvNetP2PServerInfo info{};
    std::strcpy(info.main_server, "relay.example");
    info.main_port = 7000;
    info.edition_code = 9;
    char router[] = "router-a";
    char cache[] = "/tmp/cache";
    info.iot_router = router;
    info.cache_folder = cache;
    KvNetInitP2PServerInfo(&info);
    router[0] = 'X';
    auto &config = kvnet::global_config::instance();
    EXPECT_EQ(config.iot_router(), "router-a");
    EXPECT_EQ(config.cache_folder(), "/tmp/cache");
    EXPECT_EQ(config.edition_code(), 9);
    EXPECT_STREQ(config.p2p_server_info().main_server, "relay.example");

    KvNetP2PServerInfo second{};
    second.edition_code = 0;
    KvNetInitP2PServerInfo(&second); // all texts null: the strings stay
    EXPECT_EQ(config.iot_router(), "router-a");
    EXPECT_EQ(config.cache_folder(), "/tmp/cache");
    EXPECT_EQ(config.edition_code(), 0);
    EXPECT_EQ(config.p2p_server_info().main_port, 0);
    KvNetInitP2PServerInfo(nullptr); // ignored
    KvNetSetEncription();
    KvNetInitLX2PPath();
}

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
};

void count_task(void *arg)
{
    auto *g = static_cast<Gate *>(arg);
    std::lock_guard<std::mutex> lock(g->m);
    ++g->done;
    g->cv.notify_all();
}

TEST(SdkTaskPool, builtin_pool_runs_tasks_and_stops_idempotently)
{
    Gate gate;
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(kvnet::task_add(count_task, &gate), 0);
    kvnet::task_pool_shutdown();
    EXPECT_EQ(gate.done, 8); // shutdown waits for every queued task
    EXPECT_EQ(kvnet::task_pool_thread_count(), 0);
    kvnet::task_pool_shutdown();
    ASSERT_EQ(kvnet::task_add(count_task, &gate), 0);
    kvnet::task_pool_shutdown();
    EXPECT_EQ(gate.done, 9);
    EXPECT_EQ(kvnet::task_add(nullptr, &gate), -1);
}

// A task that stays in "I/O" until the test lets it go, as a live preview
// blocked in recv does.
struct Blocker {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    bool left = false;
};

void blocking_task(void *arg)
{
    auto *b = static_cast<Blocker *>(arg);
    std::unique_lock<std::mutex> lock(b->m);
    b->entered = true;
    b->cv.notify_all();
    b->cv.wait(lock, [b] { return b->released; });
    b->left = true;
    b->cv.notify_all();
}

TEST(SdkTaskPool, shutdown_leaves_a_blocked_worker_behind_within_its_bound)
{
    static Blocker blocker; // outlives the test: the left worker may run late
    ASSERT_EQ(kvnet::task_add(blocking_task, &blocker), 0);
    {
        std::unique_lock<std::mutex> lock(blocker.m);
        ASSERT_TRUE(blocker.cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(1000 * 30)), [] { return blocker.entered; }));
    }
    std::thread stopper([] { kvnet::task_pool_shutdown(); });
    // The shut-down returns although the task never does on its own.
    auto finished = std::async(std::launch::async, [&] { stopper.join(); });
    EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(1000 * 60))), std::future_status::ready);
    EXPECT_EQ(kvnet::task_pool_thread_count(), 0);
    // The pool works on; the left worker ends with its task and runs nothing more.
    Gate gate;
    ASSERT_EQ(kvnet::task_add(count_task, &gate), 0);
    {
        std::unique_lock<std::mutex> lock(gate.m);
        EXPECT_TRUE(gate.cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(1000 * 30)), [&] { return gate.done == 1; }));
    }
    {
        std::unique_lock<std::mutex> lock(blocker.m);
        blocker.released = true;
        blocker.cv.notify_all();
        EXPECT_TRUE(blocker.cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(1000 * 30)), [] { return blocker.left; }));
    }
    finished.get();
    kvnet::task_pool_shutdown();
}

std::atomic<int> hook_calls{0};
int recording_hook(kvnet::task_function fn, void *arg)
{
    ++hook_calls;
    fn(arg); // run inline: enough to show the hook took the task
    return 0;
}

TEST(SdkTaskPool, installed_hook_takes_every_task)
{
    Gate gate;
    kvnet::set_task_add_hook(recording_hook);
    EXPECT_EQ(kvnet::task_add(count_task, &gate), 0);
    kvnet::set_task_add_hook(nullptr);
    EXPECT_EQ(hook_calls.load(), 1);
    EXPECT_EQ(gate.done, 1);
    EXPECT_EQ(kvnet::task_pool_thread_count(), 0);
}

} // namespace
