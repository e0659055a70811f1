#include "hl_strand.h"

#include <boost/asio/executor_work_guard.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace hl {
namespace strand {

std::size_t cpu_backend_threads(long online_processors)
{
    const long n = online_processors < 0 ? 0 : online_processors;
    return static_cast<std::size_t>(2 * n + 8);
}

namespace {

struct backend_state {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::size_t threads = 0;

    explicit backend_state(std::size_t count) : work(boost::asio::make_work_guard(io))
    {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                std::thread([this] {
                    try {
                        io.run();
                    } catch (const std::exception &e) {
                        std::fprintf(stderr, "io_context thread ended: %s\n", e.what());
                        std::abort();
                    }
                }).detach();
                ++threads;
            } catch (const std::system_error &) {
                // A thread that cannot be made is skipped; the backend runs with fewer.
            }
        }
    }
};

// The backends live until the process ends: their threads are never joined,
// so the state is never freed under a running thread.
backend_state &cpu_backend()
{
    static backend_state *b = new backend_state(cpu_backend_threads(sysconf(_SC_NPROCESSORS_ONLN)));
    return *b;
}
backend_state &global_backend()
{
    static backend_state *b = new backend_state(1);
    return *b;
}

} // namespace

template <>
boost::asio::io_context &__backend<__cpu_tag>::get_io_context()
{
    return cpu_backend().io;
}
template <>
std::size_t __backend<__cpu_tag>::thread_count()
{
    return cpu_backend().threads;
}
template <>
boost::asio::io_context &__backend<__global_tag>::get_io_context()
{
    return global_backend().io;
}
template <>
std::size_t __backend<__global_tag>::thread_count()
{
    return global_backend().threads;
}

} // namespace strand

namespace module_versions_manager {

struct impl::data {
    std::mutex mutex;
    std::map<std::string, std::string> modules;
};

impl &impl::instance()
{
    static impl *i = [] {
        auto *p = new impl;
        p->m_data = new data;
        return p;
    }();
    return *i;
}

void impl::add(const std::string &name, const std::string &version)
{
    std::lock_guard<std::mutex> lock(m_data->mutex);
    if (!m_data->modules.emplace(name, version).second) {
        std::printf("module name %s, version %s, is conflict\n", name.c_str(), version.c_str());
        std::fflush(stdout);
        std::abort();
    }
}

std::string impl::version(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_data->mutex);
    auto it = m_data->modules.find(name);
    return it == m_data->modules.end() ? std::string() : it->second;
}

} // namespace module_versions_manager

void rapidjson_register_version()
{
    static const bool once = [] {
        module_versions_manager::impl::instance().add("rapidjson", "1.1.0");
        return true;
    }();
    (void)once;
}

} // namespace hl
