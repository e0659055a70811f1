/*
 * Runs one TCP stream connection as a chain of asynchronous steps on the I/O thread: resolve,
 * connect, first message, then reads that feed the unpacker hook while queued messages are written
 * one after another. Calls from other threads set atomic flags and post a step to that thread.
 * Failures, time-outs and requested stops meet in stop_in_loop, which closes the socket, cancels
 * the timers and is entered again by the aborted handlers until nothing is pending. The client
 * then reports the close, resets itself and either wakes stop_sync or arms the reconnect timer.
 */
#include "stream_transport.h"

#include "kv_net_log.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace kv {

namespace {

constexpr std::size_t recv_room_min = 0xFFFF;
constexpr std::size_t recv_room = 0x20000;
constexpr std::size_t stop_text_max = 255;
constexpr std::int32_t unanswered_heartbeats_warn = 2;
// stop_sync waits this long for the I/O thread before it detaches anyway.
constexpr auto stop_sync_bound = std::chrono::seconds(60);

std::mutex g_timing_mutex;
stream_timing g_timing;

} // namespace

stream_timing stream_timing_current()
{
    std::lock_guard<std::mutex> lock(g_timing_mutex);
    return g_timing;
}

void set_stream_timing(const stream_timing &timing)
{
    std::lock_guard<std::mutex> lock(g_timing_mutex);
    g_timing = timing;
}

// Keeps the text before the first separator and after the last one. The separator is '.', or ':'
// when the host has no dot, so fe80::1 with port 9000 gives fe80***1_9000. A host with fewer than
// two separators, such as localhost, gives null_9000.
std::string masked_log_tag(const std::string &host, int port)
{
    char sep = '.';
    if (host.find('.') == std::string::npos)
        sep = ':';
    const std::size_t first = host.find(sep);
    const std::size_t last = host.rfind(sep);
    std::string addr;
    if (first == std::string::npos || first >= last)
        addr = "null";
    else
        addr = host.substr(0, first) + "***" + host.substr(last + 1);
    return addr + "_" + std::to_string(static_cast<unsigned>(static_cast<std::uint16_t>(port)));
}

tcp_client::tcp_client(io_context &ctx, int kind)
    : kind_(kind), ctx_(&ctx), resolver_(ctx.asio()), socket_(ctx.asio()), async_timer_(ctx.asio()),
      read_write_timer_(ctx.asio()), timing_(stream_timing_current())
{
    recv_buffer_.ensure_writeable_bytes(recv_room);
}

// Pending handlers hold a shared_ptr to the client, so this runs only after the last of them is
// gone.
tcp_client::~tcp_client()
{
    log_line(kvnet::log_info, "<~tcp_client>\n");
}

void tcp_client::log_line(int level, const char *fmt, ...) const
{
    char text[kvnet::status_line_size];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    kvnet::log_status(level, static_cast<unsigned>(kind_), "[%s ch:%d this:%p] %s", log_tag_.c_str(), channel_,
                      static_cast<const void *>(this), text);
}

// These are plain fields that are read on the I/O thread, so set them before start.
void tcp_client::set_target(const std::string &host, const std::string &log_tag, int port, int channel,
                            bool auto_reconnect)
{
    host_ = host;
    port_ = port;
    channel_ = channel;
    log_tag_ = log_tag.empty() ? masked_log_tag(host, port) : log_tag;
    auto_reconnect_ = auto_reconnect;
}

// On the I/O thread step runs before this returns, so callers must expect its effects, even a
// complete stop, at once. From another thread it is posted, and self keeps the client alive until
// it has run.
void tcp_client::run_in_loop(std::function<void()> step)
{
    if (ctx_->running_in_this_thread()) {
        step();
        return;
    }
    auto self = shared_from_this();
    boost::asio::post(ctx_->asio(), [self, step = std::move(step)] { step(); });
}

void tcp_client::start()
{
    log_line(kvnet::log_info, "<start>\n");
    auto self = shared_from_this();
    run_in_loop([self] { self->start_in_loop(); });
}

void tcp_client::stop(const char *msg)
{
    log_line(kvnet::log_info, "<stop_async> begin, msg:%s\n", msg ? msg : "null");
    // stop_requested_ goes first because reset_connection copies it into stopped_: a reset between
    // these two lines then keeps the client stopped. Nothing in the class clears it, so a client
    // stopped this way does not connect again.
    stop_requested_ = true;
    stopped_ = true;
    auto self = shared_from_this();
    const std::string text = msg ? msg : "null";
    run_in_loop([self, text] { self->stop_in_loop(text.c_str()); });
}

// The waiter is installed on the I/O thread together with the stop, and stop_in_loop signals it
// once nothing is pending. It is shared, so a posted step that runs after the wait bound still
// finds a live object. The predicate keeps a signal sent before the wait from being lost.
void tcp_client::stop_sync(const char *msg)
{
    log_line(kvnet::log_info, "<stop_sync> begin, msg:%s\n", msg ? msg : "null");
    stop_requested_ = true;
    stopped_ = true;
    const std::string text = msg ? msg : "null";
    auto waiter = std::make_shared<stop_waiter>();
    auto self = shared_from_this();
    if (ctx_->running_in_this_thread() || !ctx_->thread_running()) {
        // Nothing else can run a handler now: the stop runs here and what it
        // leaves pending completes on the next run of the context.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            waiter_ = waiter;
        }
        stop_in_loop(text.c_str());
    } else {
        boost::asio::post(ctx_->asio(), [self, waiter, text] {
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->waiter_ = waiter;
            }
            self->stop_in_loop(text.c_str());
        });
        std::unique_lock<std::mutex> lock(waiter->m);
        if (!waiter->cv.wait_for(lock, stop_sync_bound, [&] { return waiter->done; }))
            log_line(kvnet::log_err, "<stop_sync> wait bound reached\n");
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiter_.reset();
    }
    // From here on no handler of this client may reach its owner's context.
    ctx_->sync_call([self] { self->detach_context(); });
    log_line(kvnet::log_info, "<stop_sync> end\n");
}

// 0 means that the bytes were handed over, not that they were sent: the result of send_data is
// dropped.
int tcp_client::send_from_outside(const char *data, int length)
{
    if (!data || length <= 0 || stopped_.load() || !socket_open())
        return -1;
    buffer copy;
    const net_error_code rc = copy.append(data, static_cast<std::size_t>(length));
    if (rc != net_success)
        return rc;
    auto self = shared_from_this();
    auto held = std::make_shared<buffer>(std::move(copy));
    run_in_loop([self, held] { self->send_data(std::move(*held)); });
    return 0;
}

unsigned short tcp_client::local_port() const
{
    boost::system::error_code ec;
    const auto ep = socket_.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

// Setting a new expiry aborts the wait in progress. Its handler finds the expiry in the future and
// waits again, which is how one wait serves both the resolve and the connect deadline. 0 moves the
// deadline to the end of time, so the timer stays waiting but does not run out.
void tcp_client::arm_async_timer(std::uint32_t ms)
{
    if (ms == 0)
        async_timer_.expires_at(boost::asio::steady_timer::time_point::max());
    else
        async_timer_.expires_after(std::chrono::milliseconds(ms));
}

void tcp_client::wait_async_timer(bool reconnect)
{
    async_timer_waiting_ = true;
    auto self = shared_from_this();
    if (reconnect)
        async_timer_.async_wait([self](const boost::system::error_code &ec) { self->handle_reconnect(ec); });
    else
        async_timer_.async_wait([self](const boost::system::error_code &ec) { self->handle_async_timer(ec); });
}

void tcp_client::start_in_loop()
{
    // A stop may have come before this step ran. Going through stop_with_error still wakes a
    // waiting stop_sync.
    if (stopped_.load()) {
        stop_with_error(nullptr, "<start_in_loop> but app_stopped_");
        return;
    }
    closed_reported_ = false;
    arm_async_timer(timing_.resolve_timeout_ms);
    wait_async_timer(false);
    connecting_ = true;
    auto self = shared_from_this();
    resolver_.async_resolve(host_, std::to_string(port_),
                            [self](const boost::system::error_code &ec,
                                   const boost::asio::ip::tcp::resolver::results_type &results) {
                                self->handle_resolve(ec, results);
                            });
}

void tcp_client::handle_async_timer(const boost::system::error_code &)
{
    async_timer_waiting_ = false;
    if (stopped_.load()) {
        stop_in_loop("async_timer stopped");
        return;
    }
    // The error code is not used: an expiry in the past is a real time-out, one in the future
    // means that arm_async_timer moved the deadline.
    if (async_timer_.expiry() <= boost::asio::steady_timer::clock_type::now()) {
        stop_in_loop("handle_async_timer time_out");
        return;
    }
    wait_async_timer(false);
}

void tcp_client::handle_reconnect(const boost::system::error_code &)
{
    async_timer_waiting_ = false;
    if (stopped_.load()) {
        stop_in_loop("reconnect timer stopped");
        return;
    }
    // The reverse of handle_async_timer: this wait is meant to run out, so an expiry still in the
    // future means that it was cancelled.
    if (async_timer_.expiry() > boost::asio::steady_timer::clock_type::now()) {
        stop_in_loop("handle_reconnect canceled");
        return;
    }
    log_line(kvnet::log_info, "<handle_reconnect>\n");
    start_in_loop();
}

void tcp_client::handle_resolve(const boost::system::error_code &ec,
                                const boost::asio::ip::tcp::resolver::results_type &results)
{
    // Cleared before the checks, since stop_in_loop would otherwise count the finished resolve as
    // pending and not reach idle.
    connecting_ = false;
    if (ec || stopped_.load()) {
        stop_with_error(ec ? &ec : nullptr, "resolve error");
        return;
    }
    connecting_ = true;
    arm_async_timer(timing_.connect_timeout_ms);
    handle_connect_status(stream_status_start_open);
    auto self = shared_from_this();
    boost::asio::async_connect(socket_, results,
                               [self](const boost::system::error_code &e, const boost::asio::ip::tcp::endpoint &) {
                                   self->handle_connect(e);
                               });
}

void tcp_client::handle_connect(const boost::system::error_code &ec)
{
    connecting_ = false;
    // The deadline is parked, yet the wait goes on for the whole session; stop_in_loop has to
    // cancel it before the client can become idle.
    arm_async_timer(0);
    reading_ = false;
    read_counter_ms_ = 0;
    if (ec || stopped_.load()) {
        stop_with_error(ec ? &ec : nullptr, "start session error");
        return;
    }
    socket_open_ = socket_.is_open();
    if (step_ == session_step::just_connected) {
        handle_connect_status(stream_status_connected);
        buffer first;
        if (packer(first) != net_success) {
            stop_in_loop("packer error");
            // The async timer is still waiting, so the stop above cannot have reset the session
            // yet; the last handler to finish puts step_ back to just_connected.
            step_ = session_step::ended;
            return;
        }
        if (first.readable_bytes() > 0)
            queue_msg(std::move(first));
        arm_read_write_timer();
        log_line(kvnet::log_info, "begin while, stopped:%d, socket_open:%d\n", stopped_.load() ? 1 : 0,
                 socket_open() ? 1 : 0);
    }
    receive_loop();
}

void tcp_client::handle_read(const boost::system::error_code &ec, std::size_t bytes)
{
    reading_ = false;
    read_counter_ms_ = 0;
    if (ec || stopped_.load()) {
        stop_with_error(ec ? &ec : nullptr, "start session error");
        return;
    }
    if (step_ == session_step::ended)
        return;
    heartbeats_since_receive_ = 0;
    recv_buffer_.update_write_index(bytes);
    const net_error_code rc = unpacker(recv_buffer_);
    if (rc != net_success) {
        stop_in_loop("unpacker error");
        step_ = session_step::ended;
        return;
    }
    receive_loop();
}

// Issues one read and returns; handle_read calls it again, so one read at most is pending. The
// read writes straight into recv_buffer_, which must not be grown or cleared until it completes.
void tcp_client::receive_loop()
{
    if (stopped_.load() || !socket_.is_open()) {
        log_line(kvnet::log_info, "end while, stopped:%d, socket_open:%d\n", stopped_.load() ? 1 : 0,
                 socket_.is_open() ? 1 : 0);
        step_ = session_step::ended;
        return;
    }
    if (recv_buffer_.writeable_bytes() <= recv_room_min) {
        if (recv_buffer_.ensure_writeable_bytes(recv_room) != net_success) {
            stop_in_loop("resize recv buffer error");
            step_ = session_step::ended;
            return;
        }
    }
    if (timing_.quick_ack) {
        const int on = 1;
        ::setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
    reading_ = true;
    step_ = session_step::receiving;
    auto self = shared_from_this();
    socket_.async_read_some(boost::asio::buffer(recv_buffer_.write_ptr(), recv_buffer_.writeable_bytes()),
                            [self](const boost::system::error_code &ec, std::size_t n) { self->handle_read(ec, n); });
}

void tcp_client::queue_msg(buffer msg)
{
    send_queue_.push_back(std::move(msg));
    if (!sending_)
        handle_send(boost::system::error_code(), false);
}

// Both starts a write and completes one. Only a completion removes the front message, which has to
// stay queued while async_write reads its bytes in place. Messages added meanwhile do no harm,
// because push_back on a deque leaves references to its elements valid.
void tcp_client::handle_send(const boost::system::error_code &ec, bool completion)
{
    sending_ = false;
    write_counter_ms_ = 0;
    if (ec || stopped_.load() || !socket_.is_open()) {
        stop_with_error(ec ? &ec : nullptr, "send error");
        return;
    }
    if (completion && !send_queue_.empty()) {
        if (send_queue_.front().heartbeat()) {
            ++heartbeats_since_receive_;
            heartbeat_written_ = true;
        }
        send_queue_.pop_front();
    }
    if (send_queue_.empty())
        return;
    sending_ = true;
    buffer &front = send_queue_.front();
    auto self = shared_from_this();
    boost::asio::async_write(socket_, boost::asio::buffer(front.read_ptr(), front.readable_bytes()),
                             [self](const boost::system::error_code &e, std::size_t) { self->handle_send(e, true); });
}

void tcp_client::arm_read_write_timer()
{
    read_write_timer_.expires_after(std::chrono::milliseconds(timing_.tick_ms));
    read_write_timer_waiting_ = true;
    auto self = shared_from_this();
    read_write_timer_.async_wait(
        [self](const boost::system::error_code &ec) { self->handle_read_write_timer(ec); });
}

// Adds tick_ms to the counter of each operation in progress and compares it with its limit. The
// test is strict, so with the defaults the read limit of 15000 ms is passed on the eighth tick
// (16000) and a heartbeat is due on the third (6000 > 5000).
void tcp_client::handle_read_write_timer(const boost::system::error_code &)
{
    read_write_timer_waiting_ = false;
    if (stopped_.load()) {
        stop_in_loop("read_write_timer stopped");
        return;
    }
    if (read_write_timer_.expiry() > boost::asio::steady_timer::clock_type::now()) {
        log_line(kvnet::log_warn, "<handle_read_deadline_timer>, time out\n");
        arm_read_write_timer();
        return;
    }
    if (reading_)
        read_counter_ms_ += timing_.tick_ms;
    if (sending_)
        write_counter_ms_ += timing_.tick_ms;
    if (heartbeat_enabled_)
        heartbeat_counter_ms_ += timing_.tick_ms;

    // Without a written heartbeat, silence ends the connection here. Otherwise it ends when more
    // than two have gone out since the last data. With the defaults, counters at zero and beats
    // written promptly, tick 8 finds two (from ticks 3 and 6) and warns; tick 16 finds five and
    // stops, after about 32 s.
    if (read_counter_ms_ > timing_.read_timeout_ms) {
        read_counter_ms_ = 0;
        if (!(reading_ && heartbeat_tolerance_ && heartbeat_written_)) {
            stop_in_loop("read timer time out");
            return;
        }
        if (heartbeats_since_receive_ > unanswered_heartbeats_warn) {
            stop_in_loop("read timer time out");
            return;
        }
        if (heartbeats_since_receive_ == unanswered_heartbeats_warn)
            log_line(kvnet::log_warn, "<handle_read_deadline_timer>, recevie timeout:%d\n", heartbeats_since_receive_);
    }
    if (write_counter_ms_ > timing_.write_timeout_ms) {
        write_counter_ms_ = 0;
        stop_in_loop("write timer time out");
        return;
    }
    if (heartbeat_counter_ms_ > timing_.heartbeat_interval_ms) {
        heartbeat_counter_ms_ = 0;
        if (send_queue_.empty()) {
            buffer beat;
            if (heat_beat_packer(beat) != net_success) {
                stop_in_loop("heat_beat timer packer error");
                return;
            }
            if (beat.readable_bytes() > 0)
                queue_msg(std::move(beat));
            // queue_msg can stop the client if the socket has gone; arming the tick again would
            // then delay idle by another tick.
            if (stopped_.load())
                return;
        }
    }
    arm_read_write_timer();
}

void tcp_client::stop_with_error(const boost::system::error_code *ec, const char *msg)
{
    std::string text = ec ? ec->message() : std::string("null");
    text += "<--->";
    text += msg ? msg : "";
    if (text.size() > stop_text_max)
        text.resize(stop_text_max);
    stop_in_loop(text.c_str());
}

// Aborted handlers come back here until idle is true. With a read and both timers pending, the
// first call closes and cancels, two of the handlers clear their flags and find the client still
// busy, and the third one finds it idle and does the final part.
void tcp_client::stop_in_loop(const char *msg)
{
    log_line(kvnet::log_info, "<stop_in_loop>, message:%s\n", msg ? msg : "null");
    stopped_ = true;
    if (socket_.is_open()) {
        boost::system::error_code ignored;
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }
    socket_open_ = false;
    if (connecting_)
        resolver_.cancel();
    if (async_timer_waiting_)
        async_timer_.cancel();
    if (read_write_timer_waiting_)
        read_write_timer_.cancel();
    // Nothing may be reset earlier: a pending operation still uses the buffers, and its handler
    // would act on the next session's state.
    const bool idle =
        !connecting_ && !reading_ && !sending_ && !async_timer_waiting_ && !read_write_timer_waiting_;
    if (idle) {
        if (!closed_reported_) {
            closed_reported_ = true;
            handle_connect_status(stream_status_network_closed);
        }
        reset_connection();
        reset_session();
        // The waiter is woken last, so stop_sync returns after the close report and the reset. The
        // hooks above run without mutex_ held.
        std::lock_guard<std::mutex> lock(mutex_);
        log_line(kvnet::log_info, "<stop_in_loop>, e_:%p,m_:%p\n", static_cast<void *>(waiter_.get()),
                 static_cast<void *>(&mutex_));
        if (waiter_) {
            std::lock_guard<std::mutex> wl(waiter_->m);
            waiter_->done = true;
            waiter_->cv.notify_all();
        } else if (stop_requested_.load()) {
            log_line(kvnet::log_info, "<stop_async> end\n");
        }
    }
    if (stop_requested_.load() || !idle || !auto_reconnect_)
        return;
    arm_async_timer(timing_.reconnect_delay_ms);
    wait_async_timer(true);
}

void tcp_client::reset_connection()
{
    // A stop that was asked for stays in force: nothing may reconnect.
    stopped_ = stop_requested_.load();
    heartbeats_since_receive_ = 0;
    read_counter_ms_ = 0;
    write_counter_ms_ = 0;
    heartbeat_counter_ms_ = 0;
    heartbeat_written_ = false;
    recv_buffer_.clear();
    recv_buffer_.ensure_writeable_bytes(recv_room);
    send_queue_.clear();
    // Makes the next handle_connect send the first message and start the tick again.
    step_ = session_step::just_connected;
}

} // namespace kv
