#pragma once
// Supervisor of one started device connection: runs the route negotiation,
// then the transport the route's protocol asks for; keeps the login state,
// reconnects and turns every outcome into the caller's status codes.
#include "DevConnection.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

#include <climits>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace kvnet {

class session_p2p;
class conn_media;
class conn_http_or_https;
class GetPrivateKey;
struct query_request;

enum conn_stage : int {
    stage_unknown = 0,
    stage_login_range = 1,
    stage_login_first = 2,
    stage_device_info = 3,
    stage_channel_info = 4,
    stage_event_check = 5,
    stage_heart_beat = 6,
    stage_private_key = 7,
};
const char *conn_stage_name(int stage);

enum class_info : std::uint32_t { class_transport = 1, class_preview = 2, class_playback = 3, class_download = 4 };

struct ip_info {
    std::uint16_t p2p_mode = 0;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::uint16_t gid = 0;
    std::string address;
    std::uint32_t port = 0;
    std::string protocol;
    std::uint32_t web_port = 0;
    bool p2p_used = false;
    std::string text1;
    std::string text2;
};

// Length of the device information block built from an HTTP(S) login.
constexpr std::uint32_t http_device_info_length = 1232;
constexpr std::size_t device_info_capacity = 2048;
constexpr int max_channel_names = 256;

class session_conn_impl {
public:
    session_conn_impl(session_conn *owner, kv::io_context &io);
    ~session_conn_impl();
    void set_info(const login_info &info) { info_ = info; }
    login_info &info() { return info_; }
    void start();
    void stop();
    // The transport is still looking the device's host name up.
    bool resolving() const;
    std::shared_ptr<conn_media> media() const { return media_; }
    std::shared_ptr<conn_http_or_https> http() const { return http_; }

private:
    session_conn *owner_;
    kv::io_context &io_;
    login_info info_;
    std::shared_ptr<conn_media> media_;
    std::shared_ptr<conn_http_or_https> http_;
};

class session_conn : public std::enable_shared_from_this<session_conn> {
public:
    session_conn(DevConnection *handle, kv::io_context &io, std::string login_json, login_info info);
    ~session_conn();

    void start();
    void stop();

    // Route entry points.
    void on_success(const std::string &msg, const ip_info &result, bool cgi_flag);
    void on_fail(const std::string &text);
    void on_kv_p2p_msg(std::uint16_t port, int mode, const char *regions, const char *current);

    // Transport entry points.
    void LoginStatusFunc(int code, const boost::system::error_code &ec, const std::string &text, void *data);
    void LoginStatusFunc(int code, const std::uint8_t *info, std::uint32_t length, int mode);
    bool LoginStatusFunc(int status, const std::string &body, int stage, const std::string &cookie,
                         const std::string &token, bool &is_switch);
    void reset_all_conn_and_p2p(const std::string &protocol, std::uint32_t port);
    void ProcessAlarmReport(std::uint16_t sub, const std::uint8_t *payload, std::uint32_t size);
    // Certificate pinning: the device key and the pin made at the login.
    void pin_certificate(const std::string &fingerprint);

    void register_p2p_mode_listen(std::weak_ptr<GetPrivateKey> service, void *key, std::uint16_t port,
                                  std::uint32_t kind);
    void unregister_p2p_mode_listen(void *key);
    void process_p2p_msg();

    bool GetDevInfoEx(void *buffer, std::uint32_t size);
    // Hands a request to the media transport; without one the result is 0.
    void _QuerySet(std::shared_ptr<std::promise<std::uint32_t>> promise, query_request *request,
                   std::uint16_t main, int kind, std::uint32_t value);
    void _RemoteTestStop(std::uint32_t seq, const void *record);
    // Event-check subscription of an HTTP(S) login.
    void SetCheckEven(const std::string &text);
    bool first_login_seen() const { return first_login_seen_; }
    bool is_stopped() const { return stopped_; }
    int login_state() const { return login_state_; }
    const login_info &info() const { return info_; }
    kv::io_context &io() { return io_; }

private:
    void arm_timer();
    void on_tick();
    void stop_transport();
    void start_transport();
    // Stops the route negotiation and forgets the route it found.
    void forget_route();
    // Starts the route negotiation afresh.
    void run_route();
    void restart_route();
    void report_last_mode();
    void call_caller(std::uint32_t code, void *data);

    struct listener {
        std::uint16_t port = 0;
        std::uint32_t kind = 0;
        std::weak_ptr<GetPrivateKey> service;
    };
    struct pending_event {
        std::uint16_t port = 0;
        std::uint32_t mode = 0;
        std::string regions;
        std::string current;
        int expiry = 0;
    };

    DevConnection *handle_;
    bool stopped_ = false;
    kv::io_context &io_;
    std::string login_json_;
    login_info info_;
    std::shared_ptr<session_p2p> route_;
    std::shared_ptr<session_conn_impl> impl_;
    int attempts_ = 0;
    boost::asio::steady_timer timer_;
    int tick_ = 0;
    bool route_running_ = false;
    int route_seconds_ = 0;
    bool connect_running_ = false;
    int connect_seconds_ = 0;
    bool wait_running_ = false;
    int wait_seconds_ = 0;
    bool route_known_ = false;
    int login_state_ = 0;
    std::uint8_t device_info_[device_info_capacity] = {};
    std::uint32_t device_info_length_ = 0;
    std::string device_info_json_;
    std::map<void *, listener> listeners_;
    int last_mode_ = INT_MAX;
    std::string last_regions_;
    std::string last_current_;
    bool mode_reported_ = false;
    std::list<pending_event> events_;
    bool first_login_seen_ = false;
};

} // namespace kvnet
