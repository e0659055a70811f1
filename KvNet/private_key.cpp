#include "private_key.h"

#include "kv_http_client.h"
#include "kv_net_log.h"
#include "session_conn.h"

#include <boost/asio/post.hpp>
#include <json/json.h>

#include <cstdio>
#include <sstream>

namespace kvnet {

namespace {
constexpr std::uint32_t kv_login_type = 24;
}

bool parse_private_key_reply(const std::string &body, std::string &id, std::string &key)
{
    id.clear();
    key.clear();
    Json::Value v;
    Json::CharReaderBuilder rb;
    std::string errs;
    std::istringstream in(body);
    if (body.empty() || !Json::parseFromStream(rb, in, &v, &errs) || !v.isObject())
        return false;
    const Json::Value &arr = v["id_keys"];
    if (!arr.isArray() || arr.empty() || !arr[0].isObject())
        return false;
    if (arr[0]["id"].isString())
        id = arr[0]["id"].asString();
    if (arr[0]["key"].isString())
        key = arr[0]["key"].asString();
    return !id.empty() && !key.empty();
}

GetPrivateKey::GetPrivateKey(DevConnection *connection) : connection_(connection) {}

bool GetPrivateKey::get_private_key(std::string &id, std::string &key, bool &version_flag, int &login_type)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_ || !connection_)
        return false;
    std::string cookie, token, ip;
    std::uint32_t port = 0;
    std::uint32_t type = 0;
    bool https = false;
    bool encryption = false;
    connection_->GetLoginInfo(cookie, token, ip, port, https, encryption, type);
    version_flag = encryption;
    login_type = static_cast<int>(type);

    auto client = kv::http_client::create("GetPrivateKey");
    kv::login_param lp;
    lp.host = ip;
    lp.port = static_cast<int>(port);
    lp.ip = connection_->log_tag();
    lp.extra[0] = type == kv_login_type ? 1 : 0;
    lp.pin_key = connection_->Info().device_key();
    client->set_login_param(std::move(lp));
    client->set_tokens(cookie, token);
    kv::client_info ci;
    ci.target = "/API/Web/Get_Private_Key";
    ci.body = "{\"number\":1}";
    ci.is_https = https ? 1 : 0;
    std::snprintf(ci.dbg_msg, sizeof ci.dbg_msg, "preview_ch_%d", channel_);
    std::weak_ptr<GetPrivateKey> weak = weak_from_this();
    auto *self = this;
    lock.unlock();
    client->async_post(std::move(ci), [self, weak](const boost::system::error_code &result,
                                                   const boost::system::error_code &, kv::http_response &res) {
        auto keep = weak.lock();
        GetPrivateKey *me = keep ? keep.get() : self;
        std::lock_guard<std::mutex> l(me->mutex_);
        me->reply_ = !result && res.result_int() == 200 && !res.body().empty() ? res.body() : std::string();
        me->answered_ = true;
        me->cv_.notify_all();
    });
    lock.lock();
    cv_.wait(lock, [this] { return answered_ || !running_; });
    if (!running_) {
        lock.unlock();
        client->stop("app_stopped", true);
        return false;
    }
    const std::string body = std::move(reply_);
    reply_.clear();
    answered_ = false;
    lock.unlock();
    client->stop("GetPrivateKey", true);
    return parse_private_key_reply(body, id, key);
}

void GetPrivateKey::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    cv_.notify_all();
}

void GetPrivateKey::register_p2p_mode_listen(void *listener, std::uint16_t port, std::uint32_t kind)
{
    if (!connection_)
        return;
    std::weak_ptr<GetPrivateKey> weak = weak_from_this();
    DevConnection *conn = connection_;
    std::weak_ptr<int> alive = conn->alive_token();
    auto step = [conn, alive, weak, listener, port, kind] {
        const std::shared_ptr<int> held = alive.lock();
        if (!held)
            return;
        if (auto s = conn->session())
            s->register_p2p_mode_listen(weak, listener, port, kind);
    };
    if (conn->io().running_in_this_thread())
        step();
    else
        boost::asio::post(conn->io().asio(), step);
}

void GetPrivateKey::unregister_p2p_mode_listen(void *listener)
{
    if (!connection_)
        return;
    DevConnection *conn = connection_;
    std::weak_ptr<int> alive = conn->alive_token();
    auto step = [conn, alive, listener] {
        const std::shared_ptr<int> held = alive.lock();
        if (!held)
            return;
        if (auto s = conn->session())
            s->unregister_p2p_mode_listen(listener);
    };
    if (conn->io().running_in_this_thread())
        step();
    else
        boost::asio::post(conn->io().asio(), step);
}

void GetPrivateKey::set_status_sink(std::function<void(std::uint32_t, const std::string &)> sink)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

void GetPrivateKey::notify_p2p_mode(void *listener, std::uint32_t kind, int mode, const char *, const char *)
{
    if (!listener || kind < class_preview || kind > class_download)
        return;
    std::function<void(std::uint32_t, const std::string &)> sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (mode == last_mode_)
            return;
        last_mode_ = mode;
        sink = sink_;
    }
    char text[128];
    std::snprintf(text, sizeof text, "{\"status\":\"%s\"}",
                  mode == 0 ? "p2p mode" : mode == 1 ? "relay mode" : mode == 2 ? "lan mode" : "unknown mode");
    if (kind == class_playback && gEnableRecordPlayStatus && connection_)
        log_net_error("%s ch:%d recordplay=%p %s\n", connection_->log_tag().c_str(), channel_, listener, text);
    if (sink)
        sink(kind, text);
}

} // namespace kvnet
