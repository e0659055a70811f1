#pragma once
// The adapter's process-wide I/O context: one run thread from KvOnvifInit to
// KvOnvifRelease, kept running by a work guard while it has nothing to do.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kv_onvifs {

// Starts one of the adapter's threads; a thread the system cannot make ends
// the program with "thread constructor failed".
std::thread start_thread(std::function<void()> fn);

class io_context {
public:
    static io_context &instance();
    boost::asio::io_context &context() { return m_context; }
    // Starts the run thread (once; again after stop).
    void start();
    // Releases the work guard and waits for the run thread to end.
    void stop();
    // A program that ends without KvOnvifRelease: the run thread is stopped here.
    ~io_context();

private:
    io_context();
    using guard_type = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
    boost::asio::io_context m_context;
    std::unique_ptr<guard_type> m_guard;
    std::thread m_thread;
    std::mutex m_mutex;
};

} // namespace kv_onvifs
