#pragma once
// Executors of the ONVIF adapter and the RTSP client: two process-wide
// io_context backends (many threads for network and CPU work, one thread for
// serialised callbacks), strands over them, and callbacks bound to a strand.
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hl {

// A read-only view of bytes owned elsewhere.
struct buffer_view {
    const uint8_t *data = nullptr;
    std::size_t size = 0;
};

// Bytes with shared ownership; copies share them.
struct shared_buffer {
    const uint8_t *data = nullptr;
    boost::shared_ptr<const void> owner;
    std::size_t size = 0;
};

namespace strand {

struct __cpu_tag {};
struct __global_tag {};

// One io_context per tag, built on first use, kept busy by a work guard and run
// by its threads until stop_backends(), at the latest when the program exits.
template <class Tag>
struct __backend {
    static boost::asio::io_context &get_io_context();
    static std::size_t thread_count();
};

// Threads of the CPU backend for a machine with the given processors online.
std::size_t cpu_backend_threads(long online_processors);

// Stops every backend and joins its threads: handlers that run finish, queued
// ones never run and stay queued (with what they hold), later posts are kept
// the same way. Runs once; the program's exit runs it before the libraries'
// own clean-up, and a program may run it earlier, before its own teardown.
void stop_backends();

// A serial executor over its tag's backend.
template <class Tag>
class basic {
public:
    basic() : m_strand(__backend<Tag>::get_io_context()) {}
    basic(const basic &) = delete;
    basic &operator=(const basic &) = delete;

    bool running_in_this_thread() const { return m_strand.running_in_this_thread(); }
    // Queued in posting order, never run inline.
    template <class Handler>
    void post(Handler &&h)
    {
        boost::asio::post(m_strand, std::forward<Handler>(h));
    }
    boost::asio::io_context &context() { return __backend<Tag>::get_io_context(); }
    boost::asio::io_context::strand &native() { return m_strand; }

private:
    boost::asio::io_context::strand m_strand;
};

using cpu_strand = basic<__cpu_tag>;
using global_strand = basic<__global_tag>;

// A call bound to a strand: shared, empty pointer means "no callback".
template <class Sig>
using callback = boost::shared_ptr<std::function<Sig>>;

// Binds fn to the strand: invoking the callback runs fn at once on that strand's
// thread, and posts it there from anywhere else. keep holds whatever owns the
// strand alive until the queued call has run.
// With post set the call is always queued, even from the strand itself, so
// that a callback never runs inside the code that reports it.
template <class Tag, class... Args>
callback<void(Args...)> bind(basic<Tag> &s, boost::shared_ptr<const void> keep, std::function<void(Args...)> fn,
                             bool post = false)
{
    basic<Tag> *sp = &s;
    return boost::make_shared<std::function<void(Args...)>>([sp, keep, fn, post](Args... args) {
        if (!post && sp->running_in_this_thread()) {
            fn(args...);
            return;
        }
        sp->post([keep, fn, args...]() { fn(args...); });
    });
}

// Binds a member of an object that owns a strand() accessor.
template <class T, class... Args>
callback<void(Args...)> bind_member(const boost::shared_ptr<T> &obj, void (T::*member)(Args...))
{
    T *raw = obj.get();
    return bind<typename T::strand_tag, Args...>(
        obj->strand(), obj, std::function<void(Args...)>([raw, member](Args... a) { (raw->*member)(a...); }));
}

// Invokes a callback when one is set.
template <class Sig, class... Args>
void invoke(const callback<Sig> &cb, Args &&...args)
{
    if (cb)
        (*cb)(std::forward<Args>(args)...);
}

} // namespace strand

namespace module_versions_manager {

class impl {
public:
    static impl &instance();
    // Records a module; a second module of the same name ends the program.
    void add(const std::string &name, const std::string &version);
    // The version of a module, or an empty text.
    std::string version(const std::string &name);

private:
    impl() = default;
    struct data;
    data *m_data = nullptr;
};

} // namespace module_versions_manager

// Registers the JSON library version once per process (the frame buffer shares it).
void rapidjson_register_version();

} // namespace hl
