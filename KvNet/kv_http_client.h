#pragma once
// The SDK's HTTP/1.1 client for the devices' JSON interface: one device host
// and port, plain or TLS, keep-alive between requests, a Digest or Basic
// answer to a 401, the device's cookie and CSRF token, results on the SDK's
// I/O thread.
#include "io_context_pool.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kv {

enum http_err : int {
    operation_success = 0,
    operation_fail = -1,
    unknown_err = -2,
    scheme_err = -3,
    resolve_err = -4,
    connect_err = -5,
    connect_timeout = -6,
    handshake_err = -7,
    write_err = -8,
    write_timeout = -9,
    read_err = -10,
    read_timeout = -11,
    shutdown_err = -12,
    generate_auth_err = -13,
    new_err = -14,
    app_stopped = -15,
    // The device's certificate differs from the one pinned at its login.
    cert_changed = -16,
};
const boost::system::error_category &http_err_category();
boost::system::error_code make_http_error(http_err e);

// Largest response head and body the client reads.
constexpr std::uint32_t http_header_limit = 8 * 1024;
constexpr std::uint64_t http_body_limit = 8ull * 1024 * 1024;

struct client_info {
    std::string target;
    std::string body;
    std::uint8_t is_https = 0;
    std::uint32_t connect_timeout = 0;  // seconds; 0 means 5
    std::uint32_t request_timeout = 0;  // seconds; 0 means 15
    char dbg_msg[256] = {};
};

struct login_param {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string ip;
    std::uint8_t extra[256] = {};
    // Key of the device in the certificate pin store; empty: no pin check.
    std::string pin_key;
};

using http_response = boost::beast::http::response<boost::beast::http::string_body>;
using http_callback =
    std::function<void(const boost::system::error_code &result, const boost::system::error_code &detail, http_response &)>;

class private_client;

class http_client : public std::enable_shared_from_this<http_client> {
public:
    // is_post: the text-body form (every request a POST); else GET without body.
    static std::shared_ptr<http_client> create(const char *msg, bool is_post = true);
    ~http_client();

    void set_login_param(login_param param);
    // Written by the owner before the first request.
    void set_tokens(const std::string &cookie, const std::string &csrf_token, const std::string &burn_token = {},
                    int order_device_id = 0);
    void async_post(client_info info, http_callback cb);
    void async_get(client_info info, http_callback cb);
    // Blocks until the result was delivered; not on the I/O thread.
    void post(client_info info, http_callback cb, bool re_resolve);
    void stop(const char *msg, bool drop_callback);

private:
    friend class private_client;
    http_client(const char *msg, bool is_post);
    void queue(client_info info, http_callback cb, bool re_resolve, bool sync);
    void start_in_loop(client_info info);
    void new_exchange(client_info info);
    void finish_post(const boost::system::error_code &result, const boost::system::error_code &detail,
                     const std::string &target);
    void deliver(http_response &res, const boost::system::error_code &detail, const std::string &target);
    void release_waiter();
    std::string ip_label() const { return login_.ip.empty() ? login_.host : login_.ip; }

    kv::io_context &io_;
    bool is_post_;
    std::string msg_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::resolver::results_type results_;
    bool app_running_ = false;
    login_param login_;
    http_callback callback_;
    std::string cookie_, csrf_token_, burn_token_;
    int order_device_id_ = 0;
    std::weak_ptr<private_client> current_;
    http_response empty_response_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool waiter_ = false;
    bool signalled_ = false;
};

} // namespace kv
