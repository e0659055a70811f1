#include "DevConnection.h"

#include "KvTextCut.h"
#include "kv_net_log.h"
#include "query_set.h"
#include "session_conn.h"

#include <boost/asio/post.hpp>
#include <json/json.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <future>
#include <sstream>

namespace kvnet {

void manual_event::set()
{
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    cv_.notify_all();
}
void manual_event::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}
bool manual_event::is_set() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}
bool manual_event::wait(int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeout_ms < 0) {
        cv_.wait(lock, [this] { return set_; });
        return true;
    }
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return set_; });
}

const char *p2p_type_text(std::uint32_t t)
{
    switch (t) {
    case 0: return "ip";
    case 1: return "id";
    case 2: case 22: return "tutk";
    case 4: return "B02";
    case 5: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: return "vv";
    case 7: return "kvvv";
    case 9: return "shangyun v2";
    case 10: return "A02";
    case 11: return "BO3";
    case 23: return "ddns";
    case 24: return "kv";
    default: return "ip";
    }
}

const char *oem_code_text(std::uint32_t oem)
{
    switch (oem) {
    case 2: return "B09";
    case 3: return "B29";
    case 4: return "B14";
    case 6: return "B25";
    case 7: return "B07";
    case 8: return "C61";
    case 11: return "Z52";
    case 12: return "E41-6";
    case 13: return "V18";
    case 14: return "C13";
    case 15: return "B06";
    case 16: return "tarvex";
    default: return "default";
    }
}

std::string protocol_text(std::uint8_t mask, std::uint8_t auto_protocol)
{
    switch (mask) {
    case 0: return auto_protocol ? "auto" : "media";
    case 1: return "media";
    case 2: return "http";
    case 4: return "https";
    case 8: return "65000";
    default: return "auto";
    }
}

namespace {

std::string text_of(const char *p) { return p ? p : ""; }

std::string sha256_hex(const std::string &in)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (EVP_Digest(in.data(), in.size(), d, &n, EVP_sha256(), nullptr) != 1)
        return {};
    static const char hx[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += hx[d[i] >> 4];
        out += hx[d[i] & 15];
    }
    return out;
}

} // namespace

DevConnection::DevConnection() : io_(kv::net_io_pool::instance().get_io_context())
{
    channel_names_.resize(max_channel_names);
}

DevConnection::~DevConnection()
{
    // A step already running on the I/O thread with the token ends before the
    // members go; one that runs later finds the token gone.
    alive_.reset();
    io_.sync_call([] {});
}

std::shared_ptr<session_conn> DevConnection::session() const { return session_; }

bool DevConnection::StartEx(const KvNetConnectionParamV1 *block, bool reset)
{
    if (!block)
        return false;
    const std::uint32_t login_type = block->login_type;
    const bool id_type = login_type == 1 || login_type == 10 || login_type == 11;
    if (id_type && !block->ddns_id_server_addr)
        return false;
    if (!reset) {
        param_ = *block;
        ip_or_id_ = text_of(block->ip_or_id);
        user_ = text_of(block->user);
        password_ = text_of(block->password);
        ddns_ = text_of(block->ddns_id_server_addr);
        remote_info_ = text_of(block->remote_terminal_info);
        register_uid_ = text_of(block->register_uid);
        has_event_ext_ = block->event_check_ext_data != nullptr;
        event_ext_ = text_of(block->event_check_ext_data);
    }
    login_type_ = login_type;
    auto_reconnect_ = block->auto_reconnect;
    std::string ddns_server;
    if (id_type)
        ddns_server = ddns_;
    else if (login_type == 23)
        ddns_server = ip_or_id_;

    const std::string protocol = protocol_text(block->protocol_mask, block->auto_protocol);
    std::uint32_t port = block->port;
    if (id_type || (login_type == 24 && protocol != "65000"))
        port = 0;
    char tag[64];
    std::snprintf(tag, sizeof tag, "[%s:%u]", ip_or_id_.c_str(), port);
    log_tag_ = tag;

    Json::Value j;
    j["ip or id"] = ip_or_id_;
    j["ddns id server addr"] = ddns_server;
    j["p2p alone"] = 0;
    j["log_msg"] = "sdk_new";
    j["remote_terminal_info"] = remote_info_;
    j["register_uid"] = register_uid_;
    j["enable_http_api_version_check"] = int(block->enable_http_api_version_check);
    j["enable_new_cgi_check"] = int(block->enable_new_cgi_check);
    j["support_new_schedule"] = int(block->support_new_schedule);
    j["p2p type"] = p2p_type_text(login_type);
    j["oem type int"] = Json::UInt(block->oem_type);
    j["login type int"] = Json::UInt(login_type);
    j["port"] = Json::UInt(port);
    j["protocol"] = protocol;
    j["has_real_protocol"] = block->has_real_protocol ? 1 : 0;
    j["log_dev"] = log_tag_;
    Json::StreamWriterBuilder wb;
    login_json_ = Json::writeString(wb, j);

    log_status(log_info, log_cat_important,
               reset ? "[%s ch:%d this:%p] call login by reset\n" : "[%s ch:%d this:%p] user call login\n",
               log_tag_.c_str(), 0, static_cast<void *>(this));

    {
        std::lock_guard<std::mutex> lock(mutex_);
        logged_in_ = false;
        login_event_.reset();
        head_flags_ = 0;
        login_info info;
        info.address = ip_or_id_;
        info.ip = ip_or_id_;
        info.login_port = port;
        info.port = port;
        info.log_tag = log_tag_;
        info.user = user_;
        info.password = password_;
        info.protocol = protocol;
        info.protocol_requested = protocol;
        info.oem_code = oem_code_text(block->oem_type);
        info.oem_type = block->oem_type;
        info.client_kind = block->client_kind;
        info.auto_reconnect = block->auto_reconnect != 0;
        info.remote_terminal_info = remote_info_;
        if (!register_uid_.empty() && !info.ip.empty())
            info.register_hash = sha256_hex(register_uid_ + info.ip + std::to_string(port));
        info.enable_http_api_version_check = block->enable_http_api_version_check != 0;
        info.enable_new_cgi_check = block->enable_new_cgi_check != 0;
        info.disable_media_in_auto_mode = block->disable_media_in_auto_mode != 0;
        info.kv_route = login_type == 24;
        info.spare_u64 = block->spare_u64;
        info.spare_u32 = block->spare_u32;
        info.user_data = block->user_data;
        info.alarm_callback = block->alarm_callback;
        info.simple_status_callback = block->simple_status_callback;
        info.http_status_callback = block->http_status_callback;
        info.status_callback = block->status_callback;
        if (has_event_ext_) {
            Json::CharReaderBuilder rb;
            Json::Value v;
            std::string errs;
            std::istringstream in(event_ext_);
            if (Json::parseFromStream(rb, in, &v, &errs))
                info.event_check_ext = event_ext_;
        }
        info.support_new_schedule = block->support_new_schedule != 0;
        info_ = info;
    }
    started_ = true;

    const login_info copy = Info();
    const std::string json = login_json_;
    std::weak_ptr<int> alive = alive_;
    auto step = [this, json, copy, alive] {
        if (!alive.lock() || !started_)
            return;
        if (session_) {
            session_->stop();
            session_.reset();
        }
        session_ = std::make_shared<session_conn>(this, io_, json, copy);
        session_->start();
    };
    if (io_.running_in_this_thread())
        step();
    else
        boost::asio::post(io_.asio(), step);
    return true;
}

void DevConnection::Stop(bool reset)
{
    log_status(log_info, log_cat_important,
               reset ? "[%s ch:%d this:%p] call logout by reset\n" : "[%s ch:%d this:%p] user call logout\n",
               log_tag_.c_str(), 0, static_cast<void *>(this));
    started_ = false;
    auto_reconnect_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        logged_in_ = false;
        info_.auto_reconnect = false;
    }
    io_.sync_call([this] {
        if (session_) {
            session_->stop();
            session_.reset();
        }
    });
    login_info snapshot;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        info_.cookie.clear();
        info_.token.clear();
        snapshot = info_;
    }
    if (reset) {
        if (snapshot.status_callback)
            snapshot.status_callback(KvNetConnectionReset, nullptr, snapshot.user_data);
        else if (snapshot.simple_status_callback)
            snapshot.simple_status_callback(KvNetConnectionReset, snapshot.user_data);
    }
}

void DevConnection::Reset()
{
    Stop(true);
    login_event_.reset();
    param_.ip_or_id = ip_or_id_.c_str();
    param_.user = user_.c_str();
    param_.password = password_.c_str();
    param_.ddns_id_server_addr = ddns_.c_str();
    param_.remote_terminal_info = remote_info_.c_str();
    param_.register_uid = register_uid_.c_str();
    param_.event_check_ext_data = has_event_ext_ ? event_ext_.c_str() : nullptr;
    StartEx(&param_, true);
}

bool DevConnection::IsMediaConnection() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return info_.protocol == "media";
}

std::string DevConnection::GetAddress() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return info_.ip;
}

login_info DevConnection::Info() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

void DevConnection::GetLoginInfo(std::string &cookie, std::string &token, std::string &ip, std::uint32_t &port,
                                 bool &is_https, bool &enable_encryption, std::uint32_t &login_type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    cookie = info_.cookie;
    token = info_.token;
    ip = info_.ip;
    port = info_.port;
    is_https = info_.protocol == "https";
    enable_encryption = info_.enable_encryption;
    login_type = login_type_;
}

static_assert(sizeof(KvNetHttpDevInfo) == 1512, "caller buffer size");
static_assert(offsetof(KvNetHttpDevInfo, token) == 104 && offsetof(KvNetHttpDevInfo, login_port) == 520 &&
                  offsetof(KvNetHttpDevInfo, channel_num) == 540 && offsetof(KvNetHttpDevInfo, activation_pwd) == 548 &&
                  offsetof(KvNetHttpDevInfo, ip2) == 555,
              "device information layout");

bool DevConnection::GetHttpDevInfo(void *buffer) const
{
    if (!buffer)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (info_.ip.empty() || info_.port == 0)
        return false;
    KvNetHttpDevInfo d;
    std::memcpy(&d, buffer, sizeof d);
    kvtext::copy_cut(d.id_or_address, ip_or_id_); // the identifier, or the address of a direct login
    kvtext::copy_cut(d.ip, info_.ip);
    d.port = info_.port;
    d.is_https = info_.protocol == "https";
    d.password_enc = info_.password_enc;
    d.support_recover_password = info_.support_recover_password;
    d.use_recover_password = info_.use_recover_password;
    kvtext::copy_cut(d.token, info_.token);
    kvtext::copy_cut(d.cookie, info_.cookie);
    // The client logs in as this user from then on: cut, it would name
    // another one, so a name longer than the field is left out (the client
    // keeps the user it logged in with).
    if (!kvtext::copy_whole(d.default_username, info_.default_username))
        log_status(log_warn, log_cat_devconn, "[%s] default user name of %zu bytes left out: its field holds %zu\n",
                   log_tag_.c_str(), info_.default_username.size(), sizeof d.default_username - 1);
    d.login_port = info_.login_port;
    kvtext::copy_cut(d.protocol, info_.protocol);
    d.channel_num = info_.channel_num;
    d.analog_channel_num = info_.analog_channel_num;
    d.activation_pwd = info_.activation_pwd;
    d.syn_activation_pwd_enable = info_.syn_activation_pwd_enable;
    d.bHas_default_connect_pwd = info_.bHas_default_connect_pwd;
    d.bHas_system_default_pwd = info_.bHas_system_default_pwd;
    d.recover_password_need_authentication = info_.recover_password_need_authentication;
    d.set_recover_password_flag = info_.set_recover_password_flag;
    d.set_recover_password_enable = info_.set_recover_password_enable;
    kvtext::copy_cut(d.ip2, info_.ip);
    std::memcpy(buffer, &d, sizeof d);
    return true;
}

void DevConnection::WaitCallsEnded()
{
    // On the I/O thread a call under way could wait for this very thread.
    if (io_.running_in_this_thread())
        return;
    std::unique_lock<std::mutex> lock(calls_mutex_);
    calls_done_.wait(lock, [this] { return calls_ == 0; });
}

std::uint32_t DevConnection::_QuerySet(query_request *request, std::uint16_t main, int kind, std::uint32_t value)
{
    call_scope scope(*this);
    if (!logged_in_)
        return 0;
    // On the I/O thread a request that waits for the device could never be
    // answered: the reply and the timer run on this very thread.
    if (io_.running_in_this_thread() && !is_list_kind(kind) && kind != tt_simple_cmd)
        return 0;
    auto promise = std::make_shared<std::promise<std::uint32_t>>();
    auto future = promise->get_future();
    try {
        io_.sync_call([&] {
            if (session_)
                session_->_QuerySet(promise, request, main, kind, value);
            else
                promise->set_value(0);
        });
        return future.get();
    } catch (...) {
        return 0;
    }
}

void DevConnection::RemoteTestStop(std::uint32_t seq, const void *record)
{
    call_scope scope(*this);
    if (seq == 0 || !logged_in_)
        return;
    io_.sync_call([&] {
        if (session_)
            session_->_RemoteTestStop(seq, record);
    });
}

bool DevConnection::GetDevInfoEx(void *buffer, std::uint32_t size)
{
    call_scope scope(*this);
    if (!logged_in_ || !buffer || size == 0)
        return false;
    bool ok = false;
    io_.sync_call([&] {
        if (session_)
            ok = session_->GetDevInfoEx(buffer, size);
    });
    return ok;
}

void DevConnection::UpdateLoginState(int kind, const login_info *info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if ((kind == 1 || kind == 2) && info) {
        info_ = *info;
        head_flags_ = info->head_flags;
    }
    logged_in_ = kind == 1;
    if (kind == 1)
        login_event_.set();
    else
        login_event_.reset();
}

void DevConnection::SetChannelNames(std::vector<std::string> names)
{
    std::lock_guard<std::mutex> lock(mutex_);
    names.resize(max_channel_names);
    channel_names_ = std::move(names);
}

std::vector<std::string> DevConnection::ChannelNames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return channel_names_;
}

void DevConnection::report(std::uint32_t code, void *data)
{
    login_info i = Info();
    if (i.status_callback)
        i.status_callback(code, data, i.user_data);
    else if (i.simple_status_callback)
        i.simple_status_callback(code, i.user_data);
}

} // namespace kvnet

using kvnet::DevConnection;

extern "C" {

void *KvNetConnectionStartV1(const KvNetConnectionParamV1 *param)
{
    if (!param)
        return nullptr;
    auto *h = new DevConnection();
    if (!h->StartEx(param, false)) {
        delete h;
        return nullptr;
    }
    return h;
}

void *KvNetConnectionStart(const KvNetConnectionParam *param)
{
    if (!param)
        return nullptr;
    KvNetConnectionParamV1 v{};
    std::memcpy(&v, param, sizeof *param);
    return KvNetConnectionStartV1(&v);
}

void *KvNetConnectionStartEx(const KvNetConnectionParamEx *param)
{
    if (!param)
        return nullptr;
    KvNetConnectionParamV1 v{};
    std::memcpy(&v, &param->base, sizeof param->base);
    v.login_type = param->login_type;
    v.ddns_id_server_addr = param->ddns_id_server_addr;
    v.client_kind = param->client_kind;
    v.oem_type = param->oem_type;
    return KvNetConnectionStartV1(&v);
}

void KvNetConnectionStop(void **handle)
{
    if (!handle || !*handle)
        return;
    auto *h = static_cast<DevConnection *>(*handle);
    h->Stop(false);
    // A call another thread began before the stop ends on the stopped
    // session (its answer 0) before the handle goes.
    h->WaitCallsEnded();
    delete h;
    *handle = nullptr;
}

void KvNetResetConnection(void *handle)
{
    if (handle)
        static_cast<DevConnection *>(handle)->Reset();
}

int KvNetGetDevInfoEx(void *handle, void *buffer, uint32_t size)
{
    if (!handle || !buffer || size == 0)
        return 0;
    return static_cast<DevConnection *>(handle)->GetDevInfoEx(buffer, size) ? 1 : 0;
}

int KvNetGetHttpDevInfo(void *handle, void *buffer, uint32_t size)
{
    if (!handle || !buffer || size == 0)
        return 0;
    return static_cast<DevConnection *>(handle)->GetHttpDevInfo(buffer) ? 1 : 0;
}

int KvNetGetDevInfo(void *handle, void *buffer, uint32_t size) { return KvNetGetDevInfoEx(handle, buffer, size); }

} // extern "C"

static_assert(sizeof(KvNetConnectionParamV1) == 392, "start block layout");
static_assert(offsetof(KvNetConnectionParamV1, login_type) == 88, "start block layout");
static_assert(offsetof(KvNetConnectionParamV1, client_kind) == 104, "start block layout");
static_assert(offsetof(KvNetConnectionParamV1, http_status_callback) == 112, "start block layout");
static_assert(offsetof(KvNetConnectionParamV1, enable_http_api_version_check) == 136, "start block layout");
static_assert(offsetof(KvNetConnectionParamV1, register_uid) == 144, "start block layout");
static_assert(offsetof(KvNetConnectionParamV1, support_new_schedule) == 160, "start block layout");
static_assert(sizeof(KvNetP2PModeInfo) == 144, "mode record layout");
