#pragma once
// kv::tcp_client: the TCP transport under every stream client of the SDK. One
// connection to the device's media port, a receive loop, a queue of whole
// outgoing messages, a supervision tick with time-outs and heartbeats,
// automatic reconnection and an asynchronous and a synchronous stop. The
// message format lives in the hooks (kv::stream_client).
#include "buffer.h"
#include "io_context_pool.h"
#include "net_error_code.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace kv {

// Kind of a stream client; also the log category of its lines.
enum stream_client_kind : int {
    stream_kind_live = 2,
    stream_kind_remote_playback = 3,
    stream_kind_download = 5,
    stream_kind_talk = 6,
};

// Status codes the transport reports through handle_connect_status.
enum stream_status_code : int {
    stream_status_start_open = 2,
    stream_status_connected = 3,
    stream_status_network_closed = 4,
};

// Deadlines and intervals of the transport, in milliseconds. Each client copies
// the process-wide values when it is constructed.
struct stream_timing {
    std::uint32_t resolve_timeout_ms = 5000;
    std::uint32_t connect_timeout_ms = 5000;
    std::uint32_t reconnect_delay_ms = 5000;
    std::uint32_t read_timeout_ms = 15000;
    std::uint32_t write_timeout_ms = 15000;
    std::uint32_t heartbeat_interval_ms = 5000;
    std::uint32_t tick_ms = 2000;
    // Stream sockets (these clients' and the blocking media sockets')
    // acknowledge received data at once (TCP_QUICKACK, asked for again at
    // every read: the kernel drops it on its own). A recorder that waits for
    // the acknowledgement of what it sent before its last small segment would
    // otherwise hold a key picture for the client's delayed ACK, some 40 ms.
    bool quick_ack = true;
};

stream_timing stream_timing_current();
// Tests scale the clock of the clients they create; the product keeps the defaults.
void set_stream_timing(const stream_timing &timing);

// "192***10_9000" for 192.168.1.10 and port 9000 (addresses are not logged whole).
std::string masked_log_tag(const std::string &host, int port);

class tcp_client : public std::enable_shared_from_this<tcp_client> {
public:
    tcp_client(io_context &ctx, int kind);
    virtual ~tcp_client();
    tcp_client(const tcp_client &) = delete;
    tcp_client &operator=(const tcp_client &) = delete;

    void set_target(const std::string &host, const std::string &log_tag, int port, int channel,
                    bool auto_reconnect);
    virtual void start();
    // Asynchronous stop; returns at once.
    virtual void stop(const char *msg);
    // Returns when the I/O thread has taken the connection to idle. Never call
    // it on the I/O thread (from a stream callback).
    void stop_sync(const char *msg);
    // Copies the bytes and hands them to send_data on the I/O thread. -1 for no
    // data, a stopped client or a closed socket; an append error; else 0.
    int send_from_outside(const char *data, int length);

    int kind() const { return kind_; }
    int channel() const { return channel_; }
    const std::string &log_tag() const { return log_tag_; }
    io_context &context() { return *ctx_; }
    // Runs step on the I/O thread (at once when already there).
    void run_in_loop(std::function<void()> step);

protected:
    // Hooks of the message layer, all run on the I/O thread.
    virtual net_error_code packer(buffer &buf) = 0;
    virtual net_error_code unpacker(buffer &buf) = 0;
    virtual net_error_code heat_beat_packer(buffer &buf) = 0;
    virtual void handle_connect_status(int status) = 0;
    virtual void reset_session() = 0;
    virtual net_error_code send_data(buffer data) = 0;
    // Called once stop_sync has returned: the message layer drops its context.
    virtual void detach_context() {}

    // Appends a whole message to the send queue and starts writing.
    virtual void queue_msg(buffer msg);
    // Local port of the connected socket; 0 when unknown.
    unsigned short local_port() const;
    void set_auto_reconnect(bool on) { auto_reconnect_ = on; }
    bool stopped() const { return stopped_.load(); }

    // One line "[tag ch:n this:p] ..." in the client's category.
    void log_line(int level, const char *fmt, ...) const __attribute__((format(printf, 3, 4)));

private:
    enum class session_step { just_connected, receiving, ended };

    void start_in_loop();
    void arm_async_timer(std::uint32_t ms);
    void wait_async_timer(bool reconnect);
    void handle_async_timer(const boost::system::error_code &ec);
    void handle_reconnect(const boost::system::error_code &ec);
    void handle_resolve(const boost::system::error_code &ec,
                        const boost::asio::ip::tcp::resolver::results_type &results);
    void handle_connect(const boost::system::error_code &ec);
    void handle_read(const boost::system::error_code &ec, std::size_t bytes);
    void receive_loop();
    void handle_send(const boost::system::error_code &ec, bool completion);
    void arm_read_write_timer();
    void handle_read_write_timer(const boost::system::error_code &ec);
    void stop_with_error(const boost::system::error_code *ec, const char *msg);
    void stop_in_loop(const char *msg);
    void reset_connection();
    bool socket_open() const { return socket_open_.load(); }

    const int kind_;
    io_context *ctx_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer async_timer_;
    boost::asio::steady_timer read_write_timer_;
    session_step step_ = session_step::just_connected;
    bool heartbeat_tolerance_ = true;
    std::int32_t heartbeats_since_receive_ = 0;
    const stream_timing timing_;
    std::uint32_t read_counter_ms_ = 0;
    std::uint32_t write_counter_ms_ = 0;
    std::uint32_t heartbeat_counter_ms_ = 0;
    std::string host_;
    std::string log_tag_;
    int port_ = 0;
    int channel_ = 0;
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> socket_open_{false};
    bool auto_reconnect_ = false;
    bool heartbeat_enabled_ = true;
    bool connecting_ = false;
    bool reading_ = false;
    bool sending_ = false;
    bool async_timer_waiting_ = false;
    bool read_write_timer_waiting_ = false;
    bool closed_reported_ = false;
    std::deque<buffer> send_queue_;
    buffer recv_buffer_;

    struct stop_waiter {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    std::shared_ptr<stop_waiter> waiter_;
    mutable std::mutex mutex_;   // guards waiter_
    bool heartbeat_written_ = false;
};

} // namespace kv
