#pragma once
// The asynchronous command connection to a device's media port: connect,
// login (SRP-6 offer, exchange and encrypted login, or the legacy login),
// heartbeats and the watch on a silent device.
#include "DevConnection.h"
#include "KvNetMsg.h"
#include "query_set.h"
#include "srp6/kv_srp6_client.h"

#include <atomic>
#include <chrono>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvnet {

class session_conn;

// Devices that completed an SRP login in this process; such a device must not
// talk this client into the legacy login afterwards.
bool device_used_srp(const std::string &device_key);
void remember_srp_device(const std::string &device_key);
void forget_srp_devices();

// Status code of a refusing login reply ack.
int login_ack_status(std::uint32_t ack);

class conn_media : public std::enable_shared_from_this<conn_media> {
public:
    conn_media(session_conn *supervisor, kv::io_context &io);
    ~conn_media();

    void start(const login_info &info);
    void stop();
    // The device's host name is being looked up (on the I/O thread).
    bool resolving() const { return resolving_; }

    using result_promise = std::shared_ptr<std::promise<std::uint32_t>>;
    // A request of a logged-in connection; the result arrives through the
    // promise: 0 failure, 1 success, 2 busy (ack 50), the seq for list kinds.
    // The request record must outlive the request.
    void query_set(result_promise promise, query_request *request, std::uint16_t main, int kind,
                   std::uint32_t value);
    // Ends the list request of seq; with a record, tells the device to stop.
    void remote_test_stop(std::uint32_t seq, const void *record);
    std::size_t pending_requests() const { return single_.size() + list_.size(); }
    // 2 offers SRP, 1 uses SRP or the extended credential login, 0 legacy.
    int srp_state() const { return srp_state_; }

    class timeout_task;

private:
    using tcp = boost::asio::ip::tcp;
    struct out_item {
        std::vector<std::uint8_t> bytes;
        bool heartbeat = false;
    };

    int refuse_login(std::uint32_t ack);
    void connect();
    void on_connect(const boost::system::error_code &ec);
    void start_session(const boost::system::error_code &ec, std::size_t bytes);
    void read_more();
    int dispatch_message(const std::uint8_t *msg, std::size_t len);
    int handle_login_reply(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len);
    int handle_srp(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len);
    bool pack_login();
    bool enqueue(const std::vector<std::uint8_t> &plain, bool heartbeat = false);
    bool enqueue_raw(const std::vector<std::uint8_t> &bytes);
    void write_next();
    void handle_timer();
    void arm_timer();
    void on_fail(const boost::system::error_code &ec, const std::string &text);
    void close_socket();
    void reset_for_reconnect();
    void report(int code, const boost::system::error_code &ec = {}, const std::string &text = std::string());

    session_conn *supervisor_;
    kv::io_context &io_;
    tcp::socket socket_;
    tcp::resolver resolver_;
    tcp::resolver::results_type endpoints_;
    boost::asio::steady_timer timer_;
    bool stopped_ = false;
    std::atomic<bool> resolving_{false}; // the device's host name is being looked up
    std::vector<std::uint8_t> debug_msg_;
    login_info info_;
    int read_state_ = 0;
    kv::buffer rx_;
    std::deque<out_item> send_queue_;
    bool read_pending_ = false;
    bool write_pending_ = false;
    int session_state_ = 0;
    int srp_state_ = 2;
    bool mode_fixed_ = false;
    int mode_ = 0;
    std::uint32_t announced_mode_ = 0;
    bool reconnect_requested_ = false;
    bool srp_used_ = false;
    int ticks_since_receive_ = 0;
    std::chrono::steady_clock::time_point last_receive_ = std::chrono::steady_clock::now();
    int ticks_since_heartbeat_ = 0;
    int heartbeats_since_receive_ = 0;
    bool heartbeat_sent_ = false;
    media_codec codec_;
    kv_srp6_client srp_;
    std::map<std::uint32_t, std::shared_ptr<timeout_task>> single_;
    std::map<std::uint32_t, std::shared_ptr<timeout_task>> list_;
    void dispatch_reply(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len);
    void abandon_all();
};

} // namespace kvnet
