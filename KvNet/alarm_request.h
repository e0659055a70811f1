#pragma once
// The alarm request: keeps one device's AI alarm reports (faces, snapped
// objects, plates) flowing to the caller over the route the connection uses.
// A supervisor ticks once a second on the SDK's I/O thread and, while the
// device is logged in and no route exists, creates one: a long poll of
// "/API/AI/processAlarm/Get" over HTTP(S), or a report subscription over the
// media port. A route that ends is dropped and replaced on a later tick.
#include "DevConnection.h"
#include "KvNetAlarm.h"
#include "sync_media_socket.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kvnet {

constexpr char alarm_poll_target[] = "/API/AI/processAlarm/Get";
constexpr char alarm_user_agent[] = "Boost.Beast/266";
constexpr std::uint16_t main_alarm_subscribe = 71;
constexpr std::size_t alarm_subscribe_payload_size = 12;
constexpr std::uint8_t alarm_subscribe_kind = 5;
constexpr int alarm_tick_ms = 1000;
constexpr int alarm_connect_timeout_ms = 5000;
constexpr int alarm_reply_timeout_ms = 15000;
constexpr int alarm_send_timeout_ms = 3000;
constexpr int alarm_recv_timeout_ms = 30000;
constexpr int alarm_rcvbuf_bytes = 1048576;
constexpr std::size_t alarm_report_head_offset = 32;

// Report types of the HTTP route.
constexpr std::uint8_t report_type_face = 1;
constexpr std::uint8_t report_type_object = 2;
constexpr std::uint8_t report_type_plate = 7;
constexpr std::uint8_t report_type_other = 255;

// Status values handed to the status callback.
constexpr std::uintptr_t alarm_status_subscribed = 1;
constexpr std::uintptr_t alarm_status_ended = 2;

// Reads one reply body of the long poll: the "data" member alone as text
// (default writer settings) and its report type; false when the body is not
// JSON or "data" is missing, null or empty.
bool parse_alarm_body(const std::string &body, std::string &text, std::uint8_t &report_type);

// The long-poll request: POST of the poll target with Host (the address
// alone) and User-Agent; Cookie and "X-csrftoken" only when both are set.
boost::beast::http::request<boost::beast::http::empty_body> build_alarm_poll_request(const std::string &ip,
                                                                                    const std::string &cookie,
                                                                                    const std::string &token);

// The 12-byte payload of the media-port subscription.
void build_alarm_subscribe_payload(std::uint32_t login_value, std::uint8_t *payload);

class CAlarmRequestInfoWrapper {
public:
    class CAlarmRequestImpl : public std::enable_shared_from_this<CAlarmRequestImpl> {
    public:
        class CAlarmRequestImplHttp;
        class CAlarmRequestImpl9000;

        explicit CAlarmRequestImpl(DevConnection *connection);
        ~CAlarmRequestImpl();
        CAlarmRequestImpl(const CAlarmRequestImpl &) = delete;
        CAlarmRequestImpl &operator=(const CAlarmRequestImpl &) = delete;

        bool Start(const AlarmRequestInfo &info);
        // Blocks until the I/O thread has run the stop step; never call it on
        // the I/O thread.
        void Stop();
        void handle_timer(const boost::system::error_code &ec);

        // A route that ended asks to be dropped (on the I/O thread).
        void drop_http(const CAlarmRequestImplHttp *route);
        void drop_media(const CAlarmRequestImpl9000 *route);
        kv::io_context &io() { return io_; }

    private:
        void arm();

        DevConnection *connection_;
        kv::io_context &io_;
        boost::asio::steady_timer timer_;
        bool running_ = false;
        std::shared_ptr<CAlarmRequestImplHttp> http_;
        std::shared_ptr<CAlarmRequestImpl9000> media_;
        KvNetAlarmRequestInfoDataCallbackFun data_callback_ = nullptr;
        KvNetAlarmRequestStatusCallbackFun status_callback_ = nullptr;
        void *user_ = nullptr;
    };

    explicit CAlarmRequestInfoWrapper(DevConnection *connection);
    ~CAlarmRequestInfoWrapper();

    std::shared_ptr<CAlarmRequestImpl> impl;
    DevConnection *connection;
};

class CAlarmRequestInfoWrapper::CAlarmRequestImpl::CAlarmRequestImplHttp
    : public std::enable_shared_from_this<CAlarmRequestImplHttp> {
public:
    CAlarmRequestImplHttp(const std::shared_ptr<CAlarmRequestImpl> &supervisor, DevConnection *connection,
                          kv::io_context &io, KvNetAlarmRequestInfoDataCallbackFun data_callback,
                          KvNetAlarmRequestStatusCallbackFun status_callback, void *user);
    ~CAlarmRequestImplHttp();

    void start_in_loop();
    void write_req();
    void on_fail();
    void close();
    bool parse_body(const std::string &body);

private:
    boost::beast::tcp_stream &tcp_layer();
    void on_resolve(const boost::system::error_code &ec, const boost::asio::ip::tcp::resolver::results_type &r);
    void on_connect(const boost::system::error_code &ec);
    void on_handshake(const boost::system::error_code &ec);
    void on_write(const boost::system::error_code &ec);
    void on_read(const boost::system::error_code &ec);
    void report_status(std::uintptr_t status);

    std::weak_ptr<CAlarmRequestImpl> supervisor_;
    DevConnection *connection_;
    kv::io_context &io_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::beast::tcp_stream plain_;
    std::unique_ptr<boost::beast::ssl_stream<boost::beast::tcp_stream>> tls_;
    boost::beast::flat_buffer buffer_;
    boost::beast::http::request<boost::beast::http::empty_body> req_;
    boost::beast::http::response<boost::beast::http::string_body> res_;
    KvNetAlarmRequestInfoDataCallbackFun data_callback_;
    KvNetAlarmRequestStatusCallbackFun status_callback_;
    void *user_;
    std::string cookie_, token_, ip_, device_key_;
    std::uint32_t port_ = 0;
    bool https_ = false;
    bool active_ = false;
};

class CAlarmRequestInfoWrapper::CAlarmRequestImpl::CAlarmRequestImpl9000
    : public std::enable_shared_from_this<CAlarmRequestImpl9000> {
public:
    CAlarmRequestImpl9000(const std::shared_ptr<CAlarmRequestImpl> &supervisor, DevConnection *connection,
                          KvNetAlarmRequestInfoDataCallbackFun data_callback,
                          KvNetAlarmRequestStatusCallbackFun status_callback, void *user);
    ~CAlarmRequestImpl9000();

    // Copies the connection values and queues the worker; false when the task
    // pool refused it.
    bool Start();
    static void AlarmRequest9000Callabck(void *arg);
    void Stop();

private:
    void run();
    bool subscribe();
    void receive();
    void deliver(const std::uint8_t *frame, std::size_t len);
    void report_status(std::uintptr_t status);

    std::weak_ptr<CAlarmRequestImpl> supervisor_;
    DevConnection *connection_;
    KvSyncSocketWrapper socket_;
    std::mutex mutex_;   // guards the callbacks
    std::atomic<bool> running_{false};
    KvNetAlarmRequestInfoDataCallbackFun data_callback_;
    KvNetAlarmRequestStatusCallbackFun status_callback_;
    void *user_;
    std::uint32_t login_value_ = 0;
    std::uint32_t encrypt_mode_ = 0;
    std::uint8_t head_flags_ = 0;
    std::string ip_;
    std::uint16_t port_ = 0;
    std::string log_tag_;
    bool kv_route_ = false;
};

} // namespace kvnet
