#pragma once
// Login over a device's HTTP(S) JSON interface: login range, Web/Login with a
// Digest answer, cookie and CSRF token, device and channel information, the
// event-check long poll, the heartbeat and the logout.
#include "DevConnection.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kvnet {

class session_conn;

// Event-check request bodies (exposed for tests).
std::string first_event_check_body(const std::string &subscription);
// Empty when the subscription does not parse.
std::string follow_event_check_body(const std::string &reply_body, const std::string &subscription);
// The login request body for an OEM code, terminal text and registration hash.
std::string login_body(const std::string &oem_code, const std::string &remote_terminal_info,
                       const std::string &register_hash);

class conn_http_or_https : public std::enable_shared_from_this<conn_http_or_https> {
public:
    conn_http_or_https(session_conn *owner, kv::io_context &io, bool is_https);
    ~conn_http_or_https();

    void start(const login_info &info);
    void stop();
    void set_check_even(const std::string &text);
    // The device's host name is being looked up (on the I/O thread).
    bool resolving() const { return resolving_; }

    // Test seam: called on the I/O thread as a request of the main link
    // starts going out (with its path), while it is being written.
    using write_hook = std::function<void(conn_http_or_https &, const std::string &target)>;
    static void set_main_write_hook(write_hook hook);

private:
    using request = boost::beast::http::request<boost::beast::http::string_body>;
    using response = boost::beast::http::response<boost::beast::http::string_body>;
    enum which { main_s = 0, heartbeat_s = 1, range_s = 2 };
    struct stream {
        std::unique_ptr<boost::beast::tcp_stream> plain;
        std::unique_ptr<boost::beast::ssl_stream<boost::beast::tcp_stream>> tls;
        boost::beast::tcp_stream &tcp() { return tls ? tls->next_layer() : *plain; }
        std::vector<std::uint8_t> debug_msg;
    };
    struct channel {
        std::shared_ptr<stream> s;
        request req;
        response res;
        boost::beast::flat_buffer buf;
        std::deque<int> stages;
    };

    void open_stream(which w);
    void on_connect(which w, std::shared_ptr<stream> s, const boost::system::error_code &ec);
    void on_handshake(which w, std::shared_ptr<stream> s, const boost::system::error_code &ec);
    void first_request(which w);
    void send_main();
    void write(which w, bool read_after);
    void on_write(which w, std::shared_ptr<stream> s, bool read_after, const boost::system::error_code &ec);
    void read(which w);
    void on_read(which w, std::shared_ptr<stream> s, const boost::system::error_code &ec);
    void on_main_reply(int stage);
    void on_heartbeat_reply(int stage);
    void send_heartbeat(bool read_after);
    void arm_heartbeat_timer();
    void prepare(which w, const std::string &target, const std::string &body);
    void logout();
    void send_logout();
    void fail(const boost::system::error_code &ec, const std::string &text);
    void close_stream(which w);
    bool stale(which w, const std::shared_ptr<stream> &s);
    // Label of the main stream's next request in the relay helper's debug message.
    const char *main_stage_label() const;

    session_conn *owner_;
    kv::io_context &io_;
    bool stopped_ = false;
    std::atomic<bool> resolving_{false};
    bool is_https_;
    login_info info_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::resolver::results_type endpoints_;
    channel ch_[3];
    bool writing_ = false;
    bool main_read_pending_ = false;
    int stage_ = 2;
    bool is_switch_ = false;
    std::mutex event_mutex_;
    std::string event_body_ = "{\"version\":\"1.0\",\"data\":{}}";
    std::string subscription_;
    bool body_pending_ = true;
    bool first_body_built_ = false;
    bool login_second_ = false;
    // Until when a login answered with a stale nonce is answered again.
    std::chrono::steady_clock::time_point login_deadline_{};
    // The login range reply says whether the device awaits its first
    // password; the login reply is acted on only after it.
    bool range_answered_ = false;
    int held_login_stage_ = 0;
    bool logging_out_ = false;
    // A request is being written on the main link (two writes may not
    // overlap on one stream); a log-out asked for meanwhile follows it.
    bool request_in_write_ = false;
    bool logout_after_write_ = false;
    bool heartbeat_answered_ = false;
    int heartbeat_mode_ = 2;
    bool timer_started_ = false;
    bool timer_armed_ = false;
    boost::asio::steady_timer heartbeat_timer_;
    std::string fingerprint_;   // of the device certificate, pinned once the login succeeded
};

} // namespace kvnet
