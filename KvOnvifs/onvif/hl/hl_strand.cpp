#include "hl_strand.h"

#include <boost/asio/executor_work_guard.hpp>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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
    std::vector<std::thread> threads;
    // A child forked from this process has none of these threads.
    pid_t owner = getpid();

    explicit backend_state(std::size_t count) : work(boost::asio::make_work_guard(io))
    {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                threads.emplace_back([this] {
                    try {
                        io.run();
                    } catch (const std::exception &e) {
                        std::fprintf(stderr, "io_context thread ended: %s\n", e.what());
                        std::abort();
                    }
                });
            } catch (const std::system_error &) {
                // A thread that cannot be made is skipped; the backend runs with fewer.
            }
        }
    }

    // What is queued stays queued and never runs; what runs finishes first.
    void stop()
    {
        work.reset();
        io.stop();
        if (getpid() != owner)
            return;
        for (std::thread &t : threads) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach(); // the exit came from one of our own handlers
            else if (t.joinable())
                t.join();
        }
    }
};

std::mutex &backends_mutex()
{
    static std::mutex *m = new std::mutex;
    return *m;
}

// Built backends in the order built; never freed, so that work abandoned by
// stop_backends() stays reachable and nothing is destroyed under a late post.
std::vector<backend_state *> &built_backends()
{
    static std::vector<backend_state *> *v = new std::vector<backend_state *>;
    return *v;
}
bool g_stopped = false;

void stop_at_exit() { stop_backends(); }

backend_state *build_backend(std::size_t threads)
{
    static const bool registered = [] {
        // libcrypto registers its own exit handler when it is first set up
        // (an empty set of options would return before that); set up here
        // first, its clean-up runs after ours, when no backend thread is left
        // inside a TLS call.
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        return std::atexit(stop_at_exit) == 0;
    }();
    (void)registered;
    auto *b = new backend_state(threads);
    std::lock_guard<std::mutex> lock(backends_mutex());
    built_backends().push_back(b);
    if (g_stopped) // built during the exit: it never runs
        b->stop();
    return b;
}

backend_state &cpu_backend()
{
    static backend_state *b = build_backend(cpu_backend_threads(sysconf(_SC_NPROCESSORS_ONLN)));
    return *b;
}
backend_state &global_backend()
{
    static backend_state *b = build_backend(1);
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
    return cpu_backend().threads.size();
}
template <>
boost::asio::io_context &__backend<__global_tag>::get_io_context()
{
    return global_backend().io;
}
template <>
std::size_t __backend<__global_tag>::thread_count()
{
    return global_backend().threads.size();
}

void stop_backends()
{
    std::vector<backend_state *> backends;
    {
        std::lock_guard<std::mutex> lock(backends_mutex());
        if (g_stopped)
            return;
        g_stopped = true;
        backends = built_backends();
    }
    for (backend_state *b : backends)
        b->io.stop();
    for (backend_state *b : backends)
        b->stop();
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

namespace {

// The modules linked in, registered once whoever asks first.
void register_linked_modules()
{
    static const bool once = [] {
        module_versions_manager::impl::instance().add("rapidjson", "1.1.0");
        module_versions_manager::impl::instance().add("rapidxml", "001");
        return true;
    }();
    (void)once;
}

// Registered during static initialisation, so the registry is filled before main.
const bool g_modules_registered = (register_linked_modules(), true);

} // namespace

void rapidjson_register_version()
{
    register_linked_modules();
}

} // namespace hl
