#pragma once
// The handle the caller holds for one device: its start block, the login
// record every part of the SDK reads, and the supervisor that logs in.
#include "KvNetConnection.h"
#include "io_context_pool.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvnet {

class session_conn;
struct query_request;

// Manual-reset event: set while logged in.
class manual_event {
public:
    void set();
    void reset();
    bool is_set() const;
    // -1 waits without limit.
    bool wait(int timeout_ms) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool set_ = false;
};

struct login_info {
    std::string address;
    std::uint32_t login_port = 0;
    std::string log_tag;
    std::string ip;
    std::uint32_t port = 0;
    std::string user;
    std::string password;
    std::string protocol;
    std::string protocol_requested;
    std::string oem_code;
    std::uint32_t oem_type = 0;
    std::uint32_t client_kind = 0;
    bool auto_reconnect = true;
    std::string remote_terminal_info;
    std::string register_hash;
    bool enable_http_api_version_check = false;
    bool enable_new_cgi_check = false;
    bool disable_media_in_auto_mode = false;
    bool media_excluded = false;
    bool kv_route = false;
    bool support_new_schedule = false;
    std::uint64_t spare_u64 = 0;
    std::uint32_t spare_u32 = 0;
    void *user_data = nullptr;
    KvNetAlarmRptCallbackFun alarm_callback = nullptr;
    KvNetSimpleConnectionCallbackFun simple_status_callback = nullptr;
    KvNetHttpConnectionCallbackFun http_status_callback = nullptr;
    KvNetConnectionCallbackFun status_callback = nullptr;
    std::uint32_t login_value = 0;
    std::uint8_t head_flags = 0;
    std::uint32_t encrypt_mode = 0;
    std::string cookie;
    std::string token;
    bool enable_encryption = false;
    bool password_enc = false;
    std::string default_username;
    bool support_recover_password = false;
    bool use_recover_password = false;
    std::uint32_t channel_num = 0;
    std::uint32_t analog_channel_num = 0;
    std::string event_check_ext;
    bool activation_pwd = false;
    bool syn_activation_pwd_enable = false;
    bool bHas_default_connect_pwd = false;
    bool bHas_system_default_pwd = false;
    bool recover_password_need_authentication = false;
    bool set_recover_password_flag = false;
    bool set_recover_password_enable = false;

    // Key of the device in the certificate pin store and the SRP memory: the
    // address or identifier the user gave and its login port.
    std::string device_key() const { return address + ":" + std::to_string(login_port); }
};

// Texts derived from a start block (exposed for tests).
const char *p2p_type_text(std::uint32_t login_type);
const char *oem_code_text(std::uint32_t oem_type);
std::string protocol_text(std::uint8_t protocol_mask, std::uint8_t auto_protocol);

class DevConnection {
public:
    DevConnection();
    ~DevConnection();
    DevConnection(const DevConnection &) = delete;
    DevConnection &operator=(const DevConnection &) = delete;

    bool StartEx(const KvNetConnectionParamV1 *block, bool reset);
    void Stop(bool reset);
    void Reset();

    bool IsMediaConnection() const;
    std::string GetAddress() const;
    void GetLoginInfo(std::string &cookie, std::string &token, std::string &ip, std::uint32_t &port, bool &is_https,
                      bool &enable_encryption, std::uint32_t &login_type) const;
    bool GetDevInfoEx(void *buffer, std::uint32_t size);
    // Fills a KvNetHttpDevInfo; false before a route gave an address and port.
    bool GetHttpDevInfo(void *buffer) const;
    // A request of the query-set (see query_set.h); 0 when not logged in,
    // over HTTP(S), stopped meanwhile, or a waiting kind asked on the I/O
    // thread (its answer could never arrive there).
    std::uint32_t _QuerySet(query_request *request, std::uint16_t main, int kind, std::uint32_t value);
    void RemoteTestStop(std::uint32_t seq, const void *record);

    // This handle keeps no private-key cache of its own.
    bool start_get_private_key() { return false; }
    void stop_get_private_key() {}
    int conn_collect_private_key() { return 0; }
    void conn_notify_private_key() {}
    void conn_clear_private_key() {}
    bool process_key_id_and_stream() { return false; }
    // kind 1 logged in, 2 record without login, 0 logged out.
    void UpdateLoginState(int kind, const login_info *info);
    void SetChannelNames(std::vector<std::string> names);
    std::vector<std::string> ChannelNames() const;
    login_info Info() const;

    // The reconnect switch of the handle: taken from the block at each start,
    // cleared by a stop, set by KvNetSetAutoReconect. A running supervisor
    // decides with the copy its login record was made with.
    void SetAutoReconnect(std::uint8_t value) { auto_reconnect_ = value; }
    std::uint8_t auto_reconnect() const { return auto_reconnect_.load(); }
    bool logged_in() const { return logged_in_.load(); }
    bool started() const { return started_.load(); }
    manual_event &login_event() { return login_event_; }
    const std::string &log_tag() const { return log_tag_; }
    const std::string &login_json() const { return login_json_; }
    kv::io_context &io() { return io_; }
    std::shared_ptr<session_conn> session() const;
    // Work posted to the I/O thread that reads this handle holds this token and
    // drops its work once it is gone: the handle clears it first when it goes,
    // and waits for a step that took it before.
    std::weak_ptr<int> alive_token() const { return alive_; }

    // Reports a code to the caller (status_callback, else the short form).
    void report(std::uint32_t code, void *data);

    // Waits until no call of another thread is under way in this handle (a
    // query, a test stop, the device record, a snapshot): a stopped handle is
    // deleted only after them.
    void WaitCallsEnded();

    // Counts a call of another thread in this handle for as long as it runs:
    // taken first by every call that reads the handle after it began.
    class call_scope {
    public:
        explicit call_scope(DevConnection &c) : c_(c)
        {
            std::lock_guard<std::mutex> lock(c_.calls_mutex_);
            ++c_.calls_;
        }
        ~call_scope()
        {
            std::lock_guard<std::mutex> lock(c_.calls_mutex_);
            if (--c_.calls_ == 0)
                c_.calls_done_.notify_all();
        }
        call_scope(const call_scope &) = delete;
        call_scope &operator=(const call_scope &) = delete;

    private:
        DevConnection &c_;
    };

private:
    std::mutex calls_mutex_;
    std::condition_variable calls_done_;
    int calls_ = 0;  // calls_mutex_
    mutable std::mutex mutex_;
    std::uint8_t head_flags_ = 0;
    std::atomic<bool> logged_in_{false};
    manual_event login_event_;
    login_info info_;
    std::atomic<bool> started_{false};
    std::atomic<std::uint8_t> auto_reconnect_{0};
    kv::io_context &io_;
    std::shared_ptr<session_conn> session_;   // touched on the I/O thread only
    KvNetConnectionParamV1 param_{};
    std::string ip_or_id_, user_, password_, ddns_, remote_info_, register_uid_, event_ext_;
    bool has_event_ext_ = false;
    std::uint32_t login_type_ = 0;
    std::string log_tag_;
    std::string login_json_;
    std::vector<std::string> channel_names_;
    // Lets a start step still queued on the I/O thread notice a destroyed handle.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace kvnet
