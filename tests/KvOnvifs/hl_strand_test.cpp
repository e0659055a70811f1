// The executors: thread counts, order on the single-threaded backend, and
// strand-bound callbacks that keep their object alive.
#include "hl_strand.h"

#include "KvTestSupport.h"

#include <gtest/gtest.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(HlStrand, backend_thread_counts)
{
    // The argument isn't the thread count itself: 4 gives 16 threads, and a negative value still
    // gives a usable number, 8.
    EXPECT_EQ(hl::strand::cpu_backend_threads(4), 16u);
    EXPECT_EQ(hl::strand::cpu_backend_threads(-1), 8u);
    // The order tests below rest on this single thread: with a second one, handlers could overlap.
    EXPECT_EQ(hl::strand::__backend<hl::strand::__global_tag>::thread_count(), 1u);
    EXPECT_GE(hl::strand::__backend<hl::strand::__cpu_tag>::thread_count(), 10u);
}

TEST(HlStrand, global_backend_runs_in_posting_order_never_together)
{
    hl::strand::global_strand s;
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlap{false};
    for (int i = 0; i < 200; ++i)
        s.post([&, i] {
            // fetch_add returns the count before the addition, so a handler that starts while
            // another is between its add and its sub reads 1 and sets overlap.
            if (running.fetch_add(1) != 0)
                overlap = true;
            {
                std::lock_guard<std::mutex> l(m);
                order.push_back(i);
            }
            running.fetch_sub(1);
        });
    // Until the last handler has let go of the test's variables.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            std::lock_guard<std::mutex> l(m);
            // The size alone reaches 200 before the last handler has run its fetch_sub, and the
            // handlers use these locals by reference, so both conditions must hold before the test
            // goes on.
            return order.size() == 200 && running.load() == 0;
        },
        5000));
    EXPECT_FALSE(overlap);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

struct owner : boost::enable_shared_from_this<owner> {
    using strand_tag = hl::strand::__cpu_tag;
    hl::strand::cpu_strand s;
    hl::strand::cpu_strand &strand() { return s; }
    std::atomic<int> *calls = nullptr;
    std::atomic<bool> *ran_on_strand = nullptr;
    // The strand flag is stored before calls is raised: a test that sees the new sum can then rely
    // on the flag. Both pointers must be set before the first call, as they are used unchecked.
    void on(int v)
    {
        *ran_on_strand = s.running_in_this_thread();
        *calls += v;
    }
};

TEST(HlStrand, bound_callback_runs_on_the_strand_and_keeps_its_object)
{
    std::atomic<int> calls{0};
    std::atomic<bool> on_strand{false};
    hl::strand::callback<void(int)> cb;
    boost::weak_ptr<owner> weak;
    {
        // The only strong reference the test holds itself ends with this block; weak doesn't
        // count, so afterwards the object lives through cb alone.
        auto o = boost::make_shared<owner>();
        o->calls = &calls;
        o->ran_on_strand = &on_strand;
        weak = o;
        cb = hl::strand::bind_member(o, &owner::on);
    }
    (*cb)(3);
    ASSERT_TRUE(kvtest::waitUntil([&] { return calls.load() == 3; }, 5000));
    EXPECT_TRUE(on_strand);
    EXPECT_FALSE(weak.expired()); // the callback still holds it
    cb.reset();
    // Waited for rather than checked at once, as another thread may still be letting go of its
    // reference.
    EXPECT_TRUE(kvtest::waitUntil([&] { return weak.expired(); }, 5000));
}

TEST(HlStrand, module_versions_register_once)
{
    hl::rapidjson_register_version();
    // The repeat must do nothing, while a bare add() of a known name with another version aborts,
    // as the last test shows.
    hl::rapidjson_register_version();
    EXPECT_EQ(hl::module_versions_manager::impl::instance().version("rapidjson"), "1.1.0");
}

TEST(HlStrand, linked_modules_are_registered_before_main)
{
    // Nothing in this test program asked for a registration.
    EXPECT_EQ(hl::module_versions_manager::impl::instance().version("rapidjson"), "1.1.0");
    EXPECT_EQ(hl::module_versions_manager::impl::instance().version("rapidxml"), "001");
}

// A posting callback called from its own strand is queued behind the running
// handler, so a state report never runs inside the code that reports it.
TEST(HlStrand, posting_callback_is_queued_even_on_its_strand)
{
    hl::strand::global_strand s;
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const char *what) {
        std::lock_guard<std::mutex> l(m);
        order.push_back(what);
    };
    // The trailing true makes this callback post. The empty pointer names no owner to keep alive,
    // so the locals must outlast the handlers.
    auto queued = hl::strand::bind<hl::strand::__global_tag, int>(
        s, boost::shared_ptr<const void>(), std::function<void(int)>([&](int) { note("posted"); }), true);
    auto inline_cb = hl::strand::bind<hl::strand::__global_tag, int>(
        s, boost::shared_ptr<const void>(), std::function<void(int)>([&](int) { note("inline"); }));
    // Already on the strand, queued only lines up its call, inline_cb runs on the spot, and the
    // handler then notes its end: inline, handler end, posted.
    s.post([&] {
        (*queued)(1);
        (*inline_cb)(2);
        note("handler end");
    });
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            std::lock_guard<std::mutex> l(m);
            return order.size() == 3;
        },
        5000));
    // Taken only after the wait, whose condition locks the same non-recursive mutex.
    std::lock_guard<std::mutex> l(m);
    EXPECT_EQ(order, (std::vector<std::string>{"inline", "handler end", "posted"}));
}

TEST(HlStrandDeath, a_second_module_of_one_name_ends_the_program)
{
    // The statement runs in a child process, so neither the abort nor the added name reaches the
    // other tests.
    EXPECT_EXIT(
        {
            hl::module_versions_manager::impl::instance().add("twice", "1");
            hl::module_versions_manager::impl::instance().add("twice", "2");
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
