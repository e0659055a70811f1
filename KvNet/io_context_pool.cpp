#include "io_context_pool.h"

#include "kv_net_log.h"

#include <boost/asio/post.hpp>

#include <future>

namespace kv {

io_context::~io_context() { stop_thread(); }

bool io_context::running_in_this_thread() const
{
    return thread_id_.load() == std::this_thread::get_id();
}

bool io_context::thread_running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accepting_;
}

void io_context::sync_call(const std::function<void()> &step)
{
    if (running_in_this_thread()) {
        step();
        return;
    }
    std::future<void> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (accepting_) {
            auto task = std::make_shared<std::packaged_task<void()>>(step);
            done = task->get_future();
            boost::asio::post(io_, [task] { (*task)(); });
        }
    }
    if (done.valid()) {
        done.get();
        return;
    }
    std::lock_guard<std::mutex> lock(inline_mutex_);
    step();
}

bool io_context::start_thread()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable())
        return false;
    io_.restart();
    work_.emplace(boost::asio::make_work_guard(io_));
    accepting_ = true;
    thread_ = std::thread([this] { run_loop(); });
    return true;
}

void io_context::stop_thread()
{
    // Steps that would run inline wait until the last handler has run.
    std::lock_guard<std::mutex> inline_lock(inline_mutex_);
    std::thread joiner;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable())
            return;
        accepting_ = false;
        work_.reset();
        joiner = std::move(thread_);
    }
    if (joiner.get_id() == std::this_thread::get_id()) {
        // Stopping from one of its own handlers: the thread ends by itself.
        joiner.detach();
        return;
    }
    joiner.join();
}

void io_context::run_loop()
{
    thread_id_.store(std::this_thread::get_id());
    for (;;) {
        try {
            io_.run();
            break;
        } catch (const std::exception &e) {
            // A throwing handler must not take the whole SDK down.
            kvnet::log_status(kvnet::log_err, kvnet::log_cat_important,
                              "io thread handler exception: %s\n", e.what());
        } catch (...) {
            kvnet::log_status(kvnet::log_err, kvnet::log_cat_important,
                              "io thread handler exception\n");
        }
    }
    thread_id_.store(std::thread::id());
}

} // namespace kv

extern "C" int kv_net_init(void *)
{
    kv::net_io_pool::instance().context().start_thread();
    return 0;
}

extern "C" int kv_net_uninit(void *)
{
    kv::net_io_pool::instance().context().stop_thread();
    return 0;
}
