#include "io_context.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace kv_onvifs {

std::thread start_thread(std::function<void()> fn)
{
    try {
        return std::thread(std::move(fn));
    } catch (const std::system_error &) {
        std::fprintf(stderr, "thread constructor failed\n");
        std::abort();
    }
}

io_context &io_context::instance()
{
    static io_context holder;
    return holder;
}

io_context::io_context() : m_guard(std::make_unique<guard_type>(m_context.get_executor())) {}

io_context::~io_context()
{
    m_context.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void io_context::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        return;
    if (!m_guard) {
        m_context.restart();
        m_guard = std::make_unique<guard_type>(m_context.get_executor());
    }
    m_thread = start_thread([this] { m_context.run(); });
}

void io_context::stop()
{
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_guard) {
            m_guard->reset();
            m_guard.reset();
        }
        t = std::move(m_thread);
    }
    if (t.joinable())
        t.join();
}

} // namespace kv_onvifs
