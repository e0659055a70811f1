#include "session_conn.h"

#include "conn_http.h"
#include "conn_media.h"
#include "kv_json.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "kv_tls.h"
#include "media_login.h"
#include "private_key.h"
#include "session_p2p.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <json/json.h>

#include <cstring>
#include <future>
#include <sstream>

namespace kvnet {

namespace {

constexpr int tick_ms = 1000;
constexpr int route_limit_s = 15;
constexpr int connect_limit_s = 15;
constexpr int reconnect_wait_s = 5;
constexpr int max_attempts = 6;
constexpr int event_lifetime_ticks = 5;
constexpr std::uint16_t alarm_type_event_check = 65502;
constexpr std::uint16_t alarm_type_switch_event_check = 65503;
constexpr std::uint16_t alarm_type_login_range = 65504;
constexpr std::uint64_t device_kind_switch = 7;

} // namespace

const char *conn_stage_name(int stage)
{
    switch (stage) {
    case 0: return "unknown";
    case 1: return "[conn] login_range";
    case 2: return "[conn] login_first";
    case 3: return "[conn] device_info";
    case 4: return "[conn] channel_info";
    case 5: return "[conn] event_check";
    case 6: return "[conn] heart_beat";
    case 7: return "private_key";
    default: return "stage_unknown";
    }
}

session_conn_impl::session_conn_impl(session_conn *owner, kv::io_context &io) : owner_(owner), io_(io)
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: create session_conn_impl\n", static_cast<void *>(this));
}

session_conn_impl::~session_conn_impl()
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: destroy session_conn_impl\n",
                   static_cast<void *>(this));
}

void session_conn_impl::start()
{
    if (info_.protocol == "https" || info_.protocol == "http") {
        http_ = std::make_shared<conn_http_or_https>(owner_, io_, info_.protocol == "https");
        http_->start(info_);
    } else if (info_.protocol == "media") {
        media_ = std::make_shared<conn_media>(owner_, io_);
        media_->start(info_);
    }
}

bool session_conn_impl::resolving() const
{
    return (media_ && media_->resolving()) || (http_ && http_->resolving());
}

void session_conn_impl::stop()
{
    if (media_) {
        media_->stop();
        media_.reset();
    }
    if (http_) {
        http_->stop();
        http_.reset();
    }
}

session_conn::session_conn(DevConnection *handle, kv::io_context &io, std::string login_json, login_info info)
    : handle_(handle), io_(io), login_json_(std::move(login_json)), info_(std::move(info)), timer_(io.asio())
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: create session_conn\n", static_cast<void *>(this));
}

session_conn::~session_conn()
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: destroy session_conn\n", static_cast<void *>(this));
}

void session_conn::start()
{
    if (!handle_ || !handle_->started())
        return;
    arm_timer();
    impl_ = std::make_shared<session_conn_impl>(this, io_);
    route_running_ = true;
    route_seconds_ = 0;
    route_ = std::make_shared<session_p2p>(weak_from_this(), login_json_, io_, handle_, handle_->log_tag());
    route_->start();
}

void session_conn::stop()
{
    stopped_ = true;
    handle_ = nullptr;
    route_known_ = false;
    if (impl_) {
        impl_->stop();
        impl_.reset();
    }
    if (route_) {
        route_->stop();
        route_.reset();
    }
    timer_.cancel();
}

void session_conn::arm_timer()
{
    timer_.expires_after(scaled_ms(tick_ms));
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code &) { self->on_tick(); });
}

void session_conn::on_tick()
{
    if (stopped_)
        return;
    ++tick_;
    process_p2p_msg();
    if (route_running_)
        ++route_seconds_;
    if (connect_running_)
        ++connect_seconds_;
    if (wait_running_)
        ++wait_seconds_;
    if (route_running_ && route_seconds_ > route_limit_s) {
        forget_route();
        on_fail("p2p_time_out");
    }
    if (!stopped_ && connect_running_ && connect_seconds_ > connect_limit_s) {
        // Still looking the device's host name up: its name server has not
        // answered, which is told as such.
        const bool resolving = impl_ && impl_->resolving();
        stop_transport();
        if (resolving)
            LoginStatusFunc(KvNetConnectFailed, boost::asio::error::host_not_found_try_again, "name server time out",
                            nullptr);
        else
            on_fail("conn_time_out");
    }
    if (!stopped_ && wait_running_ && wait_seconds_ >= reconnect_wait_s) {
        stop_transport();
        if (info_.auto_reconnect) {
            if (route_known_)
                start_transport();
            else
                restart_route();
        }
    }
    if (!stopped_)
        arm_timer();
}

void session_conn::forget_route()
{
    route_running_ = false;
    route_known_ = false;
    if (route_)
        route_->stop();
}

void session_conn::run_route()
{
    login_state_ = 0;
    route_running_ = true;
    route_seconds_ = 0;
    if (route_)
        route_->start();
}

void session_conn::restart_route()
{
    forget_route();
    run_route();
}

void session_conn::stop_transport()
{
    connect_running_ = false;
    connect_seconds_ = 0;
    wait_running_ = false;
    wait_seconds_ = 0;
    if (impl_)
        impl_->stop();
}

void session_conn::start_transport()
{
    if (attempts_ >= max_attempts) {
        attempts_ = 0;
        forget_route();
        on_fail("connect 5 times failed, restart p2p");
        return;
    }
    login_state_ = 0;
    ++attempts_;
    connect_running_ = true;
    connect_seconds_ = 0;
    if (impl_)
        impl_->start();
}

void session_conn::on_success(const std::string &msg, const ip_info &result, bool cgi_flag)
{
    if (stopped_)
        return;
    if (result.address.empty() || result.port == 0 || result.protocol.empty() || result.protocol == "auto") {
        on_fail("on_success parameter error");
        return;
    }
    if (gEnableLoginStatus)
        log_net_error("%s session_conn:on_success, msg:%s, protocol:%s\n", info_.log_tag.c_str(),
                      msg.empty() ? "empty" : msg.c_str(), result.protocol.c_str());
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] check protocol success, protocol:%s\n",
               info_.log_tag.c_str(), 0, static_cast<void *>(handle_), result.protocol.c_str());
    route_running_ = false;
    ++attempts_;
    connect_running_ = true;
    connect_seconds_ = 0;
    route_known_ = true;
    if (info_.login_port != 0 && result.web_port != 0)
        info_.login_port = result.web_port;
    info_.ip = result.address;
    info_.port = result.port;
    info_.protocol = result.protocol;
    if (!handle_ || !impl_)
        return;
    if (result.p2p_used) {
        if (result.p2p_mode <= 2) {
            KvNetP2PModeInfo m{};
            m.size = sizeof m;
            m.port = result.port;
            m.vid = result.vid;
            m.pid = result.pid;
            m.gid = result.gid;
            m.regions_list = result.text1.empty() ? nullptr : result.text1.c_str();
            m.current_region = result.text2.empty() ? nullptr : result.text2.c_str();
            const std::uint32_t code = result.p2p_mode == 2 ? 127 : result.p2p_mode == 1 ? 122 : 121;
            LoginStatusFunc(int(code), {}, std::string(), &m);
        } else {
            LoginStatusFunc(KvNetModeUnknown, {}, std::string(), nullptr);
        }
        if (stopped_)
            return;
        last_mode_ = result.p2p_mode;
        last_regions_ = result.text1;
        last_current_ = result.text2;
        mode_reported_ = true;
    } else {
        LoginStatusFunc(KvNetRouteWithoutP2P, {}, std::string(), nullptr);
        if (stopped_)
            return;
    }
    if (info_.disable_media_in_auto_mode && cgi_flag)
        info_.media_excluded = true;
    impl_->stop();
    impl_->set_info(info_);
    impl_->start();
}

namespace {

// What a failed look-up of the device's host name says: KvNetHostNotFound,
// KvNetNameServerSilent, or 0 for any other failure.
int lookup_failure(const boost::system::error_code &ec)
{
    if (ec == boost::asio::error::host_not_found || ec == boost::asio::error::no_data)
        return KvNetHostNotFound;
    if (ec == boost::asio::error::host_not_found_try_again || ec == boost::asio::error::no_recovery)
        return KvNetNameServerSilent;
    return 0;
}

} // namespace

void session_conn::on_fail(const std::string &text)
{
    if (stopped_)
        return;
    if (gEnableLoginStatus)
        log_net_error("%s session_conn:on_fail, msg:%s\n", info_.log_tag.c_str(), text.empty() ? "empty" : text.c_str());
    LoginStatusFunc(KvNetConnectFailed, {}, std::string(), nullptr);
}

void session_conn::call_caller(std::uint32_t code, void *data)
{
    if (info_.status_callback)
        info_.status_callback(code, data, info_.user_data);
    else if (info_.simple_status_callback)
        info_.simple_status_callback(code, info_.user_data);
}

void session_conn::report_last_mode()
{
    if (last_mode_ >= 0 && last_mode_ <= 2) {
        KvNetP2PModeInfo m{};
        m.size = sizeof m;
        const int code = last_mode_ == 2 ? 127 : last_mode_ == 1 ? 122 : 121;
        LoginStatusFunc(code, {}, std::string(), &m);
    } else {
        LoginStatusFunc(KvNetModeUnknown, {}, std::string(), nullptr);
    }
}

void session_conn::LoginStatusFunc(int code, const boost::system::error_code &ec, const std::string &text, void *data)
{
    if (stopped_)
        return;
    if (gEnableLoginStatus)
        log_net_error("%s session_conn:LoginStatusFunc, code:%d, ec:%s, msg:%s\n", info_.log_tag.c_str(), code,
                      ec.message().c_str(), text.empty() ? "empty" : text.c_str());
    if (code == KvNetConnectFailed || code == KvNetConnectionClosed) {
        // A host name that does not resolve is told as such before the close,
        // so that a typo is not taken for a device that is switched off.
        const int lookup = lookup_failure(ec);
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] conn close%s\n", info_.log_tag.c_str(), 0,
                   static_cast<void *>(handle_),
                   lookup == KvNetHostNotFound      ? ": the host name is not known"
                   : lookup == KvNetNameServerSilent ? ": the name server does not answer"
                                                     : "");
        if (lookup) {
            call_caller(static_cast<std::uint32_t>(lookup), nullptr);
            if (stopped_)
                return;
        }
        mode_reported_ = false;
        login_state_ = 2;
        if (!connect_running_) {
            if (!route_known_) {
                route_running_ = false;
                if (route_)
                    route_->stop();
            }
            wait_running_ = true;
            wait_seconds_ = 0;
        }
        info_.cookie.clear();
        info_.token.clear();
        device_info_json_.clear();
        if (handle_)
            handle_->UpdateLoginState(0, nullptr);
    }
    if (code == KvNetLoginSuccess) {
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] login success\n", info_.log_tag.c_str(), 0,
                   static_cast<void *>(handle_));
        if (!mode_reported_) {
            mode_reported_ = true;
            report_last_mode();
        }
    }
    call_caller(static_cast<std::uint32_t>(code), data);
}

void session_conn::LoginStatusFunc(int code, const std::uint8_t *info, std::uint32_t length, int mode)
{
    if (stopped_ || code != KvNetLoginSuccess)
        return;
    if (gEnableLoginStatus)
        log_net_error("%s session_conn:LoginStatusFunc, code:%d\n", info_.log_tag.c_str(), code);
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] login success\n", info_.log_tag.c_str(), 0,
               static_cast<void *>(handle_));
    if (!mode_reported_) {
        mode_reported_ = true;
        report_last_mode();
        if (stopped_)
            return;
    }
    login_state_ = 1;
    connect_running_ = false;
    connect_seconds_ = 0;
    if (info && length >= 1 && length <= device_info_capacity) {
        std::memcpy(device_info_, info, length);
        device_info_length_ = length;
    }
    info_.encrypt_mode = static_cast<std::uint32_t>(mode);
    info_.login_value = get_u32(device_info_ + 160);
    info_.head_flags = mode == 1 ? 2 : 0;
    if (handle_)
        handle_->UpdateLoginState(1, &info_);
    if (impl_)
        impl_->info().login_value = info_.login_value;
    call_caller(KvNetLoginSuccess, nullptr);
}

bool session_conn::LoginStatusFunc(int status, const std::string &body, int stage, const std::string &cookie,
                                   const std::string &token, bool &is_switch)
{
    if (stopped_)
        return false;
    if (gEnableLoginStatus) {
        if (status == 200)
            log_net_error("%s session_conn:LoginStatusFunc, http_code:%d, stage:%s\n", info_.log_tag.c_str(), status,
                          conn_stage_name(stage));
        else
            // The body of a refusal carries no secret; the cookie never reaches the log.
            log_net_error("%s session_conn:LoginStatusFunc, http_code:%d, stage:%s, body:%s\n", info_.log_tag.c_str(),
                          status, conn_stage_name(stage), body.empty() ? "empty" : body.c_str());
    }
    if (stage >= 1 && stage <= 4)
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] login http code:%d, stage:%s\n",
                   info_.log_tag.c_str(), 0, static_cast<void *>(handle_), status, conn_stage_name(stage));
    int refusal = 0;
    if (status == 200) {
        Json::Value root;
        switch (stage) {
        case stage_login_range: {
            if (!parse_json(body, root))
                return false;
            if (!root.isObject() || !root.isMember("data"))
                return true;
            const Json::Value &d = root["data"];
            if (!d.isObject())
                return true;
            info_.password_enc = jbool(d, "password_enc");
            info_.default_username = jtext(d, "default_username");
            info_.support_recover_password = jbool(d, "support_recover_password");
            info_.use_recover_password = jbool(d, "use_recover_password");
            info_.activation_pwd = jbool(d, "activation_pwd");
            info_.syn_activation_pwd_enable = jbool(d, "syn_activation_pwd_enable");
            info_.bHas_default_connect_pwd = jbool(d, "bHas_default_connect_pwd");
            info_.bHas_system_default_pwd = jbool(d, "bHas_system_default_pwd");
            info_.recover_password_need_authentication = jbool(d, "recover_password_need_authentication");
            info_.set_recover_password_flag = jbool(d, "set_recover_password_flag");
            info_.set_recover_password_enable = jbool(d, "set_recover_password_enable");
            if (jbool(d, "first_login_flag")) {
                first_login_seen_ = true;
                if (handle_)
                    handle_->UpdateLoginState(2, &info_);
                refusal = KvNetHttpFirstLogin;
            } else if (info_.enable_http_api_version_check &&
                       (!d.isMember("http_api_version") || d["http_api_version"].isNull())) {
                refusal = KvNetHttpApiVersionMissing;
            } else if (info_.alarm_callback && !body.empty()) {
                Json::Value w;
                Json::Value &i = w["info"];
                i["real_ip_or_id"] = info_.address;
                i["real_port"] = Json::UInt(info_.login_port);
                i["protocol"] = info_.protocol;
                i["ip"] = info_.ip;
                i["port"] = Json::UInt(info_.port);
                i["is_https"] = info_.protocol == "https" ? 1 : 0;
                i["login_range_info"] = body;
                Json::StreamWriterBuilder wb;
                std::string text = Json::writeString(wb, w);
                info_.alarm_callback(alarm_type_login_range, &text[0], static_cast<std::uint32_t>(text.size()),
                                     info_.user_data);
            }
            break;
        }
        case stage_login_first:
            if (cookie.empty() || token.empty())
                return false;
            info_.cookie = cookie;
            info_.token = token;
            return true;
        case stage_device_info: {
            if (!parse_json(body, root) || !root.isObject())
                return false;
            device_info_json_ = body;
            device_info_length_ = http_device_info_length;
            // Bytes of an earlier media login's block would be read as this device's.
            std::memset(device_info_, 0, sizeof device_info_);
            const Json::Value &d = root["data"];
            if (d.isObject()) {
                info_.channel_num = static_cast<std::uint32_t>(juint(d, "channel_num"));
                info_.analog_channel_num = static_cast<std::uint32_t>(juint(d, "analog_channel_num"));
                info_.enable_encryption = jbool(d, "enable_encryption");
                const std::uint64_t dev_type = juint(d, "dev_type");
                put_u64(device_info_, dev_type);
                const std::string mac = jtext(d, "mac_addr");
                std::memcpy(device_info_ + 80, mac.data(), std::min<std::size_t>(mac.size(), 36));
                device_info_[166] = static_cast<std::uint8_t>(info_.channel_num);
                device_info_[245] = static_cast<std::uint8_t>(info_.analog_channel_num);
                device_info_[282] = static_cast<std::uint8_t>(juint(d, "dev_play_backcap"));
                if (jbool(d, "support_backward_play"))
                    device_info_[500] |= 2;
                put_u32(device_info_ + 724, static_cast<std::uint32_t>(juint(d, "sys_channel_num")));
                device_info_[893] = jbool(d, "support_new_schedule") ? 1 : 0;
                is_switch = ((dev_type >> 40) & 0xF) == device_kind_switch;
            }
            return true;
        }
        case stage_channel_info: {
            if (!parse_json(body, root) || !root.isObject())
                return false;
            std::vector<std::string> names;
            // Each level is looked into only when it is an object: a member
            // of another type from the device means no names, not a throw.
            static const Json::Value none;
            const Json::Value &data = root["data"];
            const Json::Value &param = data.isObject() ? data["channel_param"] : none;
            const Json::Value &items = param.isObject() ? param["items"] : none;
            if (items.isArray()) {
                for (Json::ArrayIndex i = 0; i < items.size() && names.size() < max_channel_names; ++i) {
                    const Json::Value &c = items[i].isObject() ? items[i]["channel"] : Json::Value();
                    names.push_back(c.isString() ? c.asString() : std::string());
                }
            }
            login_state_ = 1;
            connect_running_ = false;
            connect_seconds_ = 0;
            if (handle_) {
                handle_->UpdateLoginState(1, &info_);
                handle_->SetChannelNames(std::move(names));
            }
            if (!mode_reported_) {
                mode_reported_ = true;
                report_last_mode();
                if (stopped_)
                    return false;
            }
            if (info_.http_status_callback)
                info_.http_status_callback(info_.protocol == "https" ? KvNetHttpsLoginSuccess : KvNetHttpLoginSuccess,
                                           device_info_json_.c_str(), body.c_str(), info_.user_data);
            device_info_json_.clear();
            return true;
        }
        case stage_event_check:
            if (info_.alarm_callback) {
                const bool sw = ((get_u64(device_info_) >> 40) & 0xF) == device_kind_switch;
                std::string copy = body;
                info_.alarm_callback(sw ? alarm_type_switch_event_check : alarm_type_event_check, &copy[0],
                                     static_cast<std::uint32_t>(copy.size()), info_.user_data);
            }
            return true;
        default:
            return true;
        }
    } else if (status == 400) {
        Json::Value root;
        refusal = KvNetHttpIllegalParam;
        if (parse_json(body, root) && root.isObject()) {
            const std::string e = jtext(root, "error_code");
            if (e == "login_failed_or_block")
                refusal = KvNetHttpLoginBlocked;
            else if (e == "verify_failed")
                refusal = KvNetLoginPasswordRejected;
            else if (e == "have_login")
                refusal = KvNetHttpHaveLogin;
            else if (e == "black_ip")
                refusal = KvNetHttpBlackIp;
            else if (e == "device_reboot")
                refusal = KvNetHttpDeviceReboot;
        }
    } else if (status == 401) {
        refusal = KvNetLoginPasswordRejected;
    } else if (status == 404) {
        refusal = KvNetHttpNotFound;
    } else {
        refusal = KvNetLoginRefused;
    }
    if (refusal) {
        std::string copy = body;
        LoginStatusFunc(refusal, {}, "http_msg", copy.empty() ? nullptr : &copy[0]);
        return false;
    }
    return true;
}

void session_conn::reset_all_conn_and_p2p(const std::string &protocol, std::uint32_t port)
{
    if (stopped_)
        return;
    stop_transport();
    forget_route();
    if (route_)
        route_->update_protocol_and_port(protocol, port);
    run_route();
}

void session_conn::ProcessAlarmReport(std::uint16_t sub, const std::uint8_t *payload, std::uint32_t size)
{
    if (stopped_ || login_state_ != 1 || !info_.alarm_callback)
        return;
    info_.alarm_callback(sub, const_cast<std::uint8_t *>(payload), size, info_.user_data);
}

void session_conn::pin_certificate(const std::string &fingerprint)
{
    if (!fingerprint.empty())
        cert_pins()->put(info_.device_key(), fingerprint);
}

void session_conn::_QuerySet(std::shared_ptr<std::promise<std::uint32_t>> promise, query_request *request,
                             std::uint16_t main, int kind, std::uint32_t value)
{
    auto media = (impl_ && !stopped_) ? impl_->media() : nullptr;
    if (!media) {
        promise->set_value(0);
        return;
    }
    media->query_set(std::move(promise), request, main, kind, value);
}

void session_conn::_RemoteTestStop(std::uint32_t seq, const void *record)
{
    if (auto media = (impl_ && !stopped_) ? impl_->media() : nullptr)
        media->remote_test_stop(seq, record);
}

bool session_conn::GetDevInfoEx(void *buffer, std::uint32_t size)
{
    if (stopped_ || login_state_ != 1)
        return false;
    std::memcpy(buffer, device_info_, std::min<std::uint32_t>(size, device_info_length_));
    return true;
}

void session_conn::SetCheckEven(const std::string &text)
{
    if (impl_ && impl_->http())
        impl_->http()->set_check_even(text);
}

void session_conn::register_p2p_mode_listen(std::weak_ptr<GetPrivateKey> service, void *key, std::uint16_t port,
                                            std::uint32_t kind)
{
    auto step = [this, service, key, port, kind] {
        listener &l = listeners_[key];
        l.port = port;
        l.kind = kind;
        l.service = service;
    };
    if (io_.running_in_this_thread())
        step();
    else
        io_.sync_call(step);
}

void session_conn::unregister_p2p_mode_listen(void *key)
{
    auto step = [this, key] { listeners_.erase(key); };
    if (io_.running_in_this_thread())
        step();
    else
        io_.sync_call(step);
}

void session_conn::on_kv_p2p_msg(std::uint16_t port, int mode, const char *regions, const char *current)
{
    pending_event e;
    e.port = port;
    e.mode = static_cast<std::uint32_t>(mode);
    e.regions = regions ? regions : "";
    e.current = current ? current : "";
    boost::asio::post(io_.asio(), [self = shared_from_this(), e]() mutable {
        if (self->stopped_)
            return;
        e.expiry = self->tick_ + event_lifetime_ticks;
        self->events_.push_back(std::move(e));
        self->process_p2p_msg();
    });
}

void session_conn::process_p2p_msg()
{
    for (auto it = events_.begin(); it != events_.end() && !stopped_;) {
        if (it->expiry < tick_) {
            it = events_.erase(it);
            continue;
        }
        auto l = listeners_.end();
        for (auto li = listeners_.begin(); li != listeners_.end(); ++li)
            if (li->second.port == it->port) {
                l = li;
                break;
            }
        if (l == listeners_.end()) {
            ++it;
            continue;
        }
        const pending_event e = *it;
        it = events_.erase(it);
        if (login_state_ == 2)
            continue;
        if (l->second.kind == class_transport) {
            if (int(e.mode) == last_mode_ && e.regions == last_regions_ && e.current == last_current_)
                continue;
            if (e.mode <= 2) {
                KvNetP2PModeInfo m{};
                m.size = sizeof m;
                m.regions_list = e.regions.empty() ? nullptr : e.regions.c_str();
                m.current_region = e.current.empty() ? nullptr : e.current.c_str();
                LoginStatusFunc(e.mode == 2 ? 127 : e.mode == 1 ? 122 : 121, {}, std::string(), &m);
            } else {
                LoginStatusFunc(KvNetModeUnknown, {}, std::string(), nullptr);
            }
            last_mode_ = int(e.mode);
            last_regions_ = e.regions;
            last_current_ = e.current;
            mode_reported_ = true;
            if (gEnableLoginStatus)
                log_net_error("%s session_conn:on_kv_p2p_msg, mode:%s\n", info_.log_tag.c_str(),
                              e.mode == 2 ? "lan" : e.mode == 1 ? "relay" : e.mode == 0 ? "p2p" : "unknown");
        }
        else if (auto svc = l->second.service.lock()) {
            svc->notify_p2p_mode(l->first, l->second.kind, int(e.mode), e.regions.c_str(), e.current.c_str());
        }
    }
}

} // namespace kvnet
