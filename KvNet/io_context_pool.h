#pragma once
// The SDK's I/O context and the one thread that runs it. Every connection,
// transport and timer of the SDK runs its handlers here.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kv {

class io_context {
public:
    io_context() = default;
    io_context(const io_context &) = delete;
    io_context &operator=(const io_context &) = delete;
    ~io_context();

    boost::asio::io_context &asio() { return io_; }

    // Runs step on the I/O thread and returns when it has run; on the I/O
    // thread itself it runs at once. Without a running I/O thread no handler can
    // run concurrently, so the step runs on the caller's thread (serialised).
    // An exception of the step reaches the caller.
    void sync_call(const std::function<void()> &step);

    bool running_in_this_thread() const;
    bool thread_running() const;

    // Starts the thread with standing work; false when it already runs.
    bool start_thread();
    // Removes the standing work and joins the thread once every pending handler
    // has run. Idempotent. The context can be started again afterwards.
    void stop_thread();

private:
    void run_loop();

    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::thread thread_;
    std::atomic<std::thread::id> thread_id_{};
    mutable std::mutex mutex_;   // accepting_ and the thread slot
    bool accepting_ = false;     // posts will run before the thread ends
    std::mutex inline_mutex_;    // serialises steps run without a thread
};

struct net_context_tag {};

// Process-wide pool of I/O contexts for one tag; the SDK uses one context.
template <class Tag>
class io_context_pool {
public:
    static io_context_pool &instance()
    {
        static io_context_pool pool;
        return pool;
    }

    // The context a new client runs on; counts the choice.
    io_context &get_io_context()
    {
        ++next_;
        return context_;
    }
    io_context &context() { return context_; }
    unsigned long choices() const { return next_.load(); }

private:
    io_context_pool() = default;
    io_context context_;
    std::atomic<unsigned long> next_{0};
};

using net_io_pool = io_context_pool<net_context_tag>;

} // namespace kv

extern "C" {
// Starts the SDK's I/O thread (a second call while it runs does nothing). 0.
int kv_net_init(void *unused);
// Stops the I/O thread once every pending operation has completed. 0.
int kv_net_uninit(void *unused);
}
