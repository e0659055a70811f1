#include "p2p_tunnel.h"

#include "CKvDevice.h"
#include "KvNet.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include <cstring>
#include <map>

namespace {

constexpr int32_t kind_p2p_tunnel = 13;
constexpr uint32_t state_connecting = 0;
constexpr uint32_t state_established = 101;
constexpr int invalid_json = -3;
constexpr int missing_parameter = -14;

struct type_row {
    const char *text;
    int code;
    bool status_too;    // also known to the status check and the manual init
};

const type_row type_rows[] = {
    {"ip", 0, true},        {"id", 1, true},      {"tutk", 2, true},     {"mirad", 4, true},
    {"B02", 4, true},       {"vv", 5, true},      {"kvvv", 7, true},     {"velmor", 10, true},
    {"A02", 10, true},      {"quarn qn", 11, true}, {"B03", 11, true},   {"ombry", 21, true},
    {"ddns", 23, true},     {"RUV", 14, false},   {"shangyun v2", 9, false}, {"kv", 24, true},
};

int type_code(const std::string &text, bool status)
{
    for (const type_row &row : type_rows)
        if (text == row.text)
            return status && !row.status_too ? 0 : row.code;
    return 0;
}

} // namespace

int p2p_tunnel_type_code(const std::string &text) { return type_code(text, false); }

int p2p_status_type_code(const std::string &text) { return type_code(text, true); }

std::string p2p_tunnel_report_text(uint32_t state, int32_t local_port)
{
    Json::Value v;
    if (state == state_connecting) {
        v["status"] = "connecting";
    } else if (state == state_established) {
        v["status"] = "success";
        v["port"] = local_port;
    } else if (state >= 2 && state <= 4) {
        v["status"] = "close";
    } else {
        v["status"] = "";
    }
    return kvwrap::write_styled(v);
}

bool build_p2p_tunnel_param(const char *json, std::string &id, std::string &server, KvNetP2PTunnelParam &out)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return false;
    std::memset(&out, 0, sizeof out);
    id = kvwrap::get_text(req, "ip or id");
    server = kvwrap::get_text(req, "ddns id server addr");
    out.ip_or_id = id.c_str();
    out.media_port = int32_t(kvwrap::get_int(req, "media port"));
    out.p2p_type = p2p_tunnel_type_code(kvwrap::get_text(req, "p2p type"));
    out.ddns_id_server_addr = server.empty() ? nullptr : server.c_str();
    return true;
}

int build_p2p_status_param(const char *json, KvNetP2PStatusParam &out)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return invalid_json;
    const std::string id = kvwrap::get_text(req, "p2p id");
    const std::string type = kvwrap::get_text(req, "p2p type");
    const uint32_t timeOut = uint32_t(kvwrap::get_int(req, "time out"));
    if (id.empty() || type.empty() || timeOut == 0)
        return missing_parameter;
    std::memset(&out, 0, sizeof out);
    // Cut to the field; the SDK reads at most its 64 bytes.
    std::memcpy(out.p2p_id, id.data(), std::min(id.size(), sizeof out.p2p_id));
    out.time_out = timeOut;
    out.p2p_type = p2p_status_type_code(type);
    return 0;
}

p2p_tunnel::p2p_tunnel() : base_instance(nullptr, kind_p2p_tunnel, "p2p_tunnel", nullptr) {}

p2p_tunnel::~p2p_tunnel() { stop(); }

bool p2p_tunnel::start(const char *json, kv_status_callback cb, void *user)
{
    std::string id;
    std::string server;
    KvNetP2PTunnelParam param;
    if (!build_p2p_tunnel_param(json, id, server, param)) {
        kvwrap::log_line("[%s] call <p2p_tunnel start> error:kv_parse_json_error", deviceName_.c_str());
        return false;
    }
    callback_ = cb;
    user_ = user;
    deviceName_ = id;
    mediaPort_ = param.media_port;
    param.report = &p2p_tunnel::KvNetP2PTunnelCallbackFunction;
    param.user = this;
    tunnel_ = KvNetStartP2PTunnel(&param);
    set_active(tunnel_ != nullptr);
    kvwrap::log_line("[%s] call <p2p_tunnel start> result:%s", deviceName_.c_str(), tunnel_ ? "success" : "fail");
    return tunnel_ != nullptr;
}

int p2p_tunnel::stop()
{
    const bool wasActive = deactivate_locked();
    if (!wasActive && !tunnel_)
        return 0;
    if (tunnel_) {
        KvNetStopP2PTunnel(&tunnel_);
        tunnel_ = nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        callback_ = nullptr;
        user_ = nullptr;
    }
    kvwrap::log_line("[%s] call <p2p_tunnel stop> result:success", deviceName_.c_str());
    return 0;
}

void p2p_tunnel::KvNetP2PTunnelCallbackFunction(const void *report)
{
    if (!report)
        return;
    const auto *r = static_cast<const KvNetP2PReport *>(report);
    auto *self = static_cast<p2p_tunnel *>(r->user);
    if (!self)
        return;
    self->report(r->state, r->local_port);
}

void p2p_tunnel::report(uint32_t state, int32_t localPort)
{
    if (!is_active() || !callback_)
        return;
    const std::string text = p2p_tunnel_report_text(state, localPort);
    deliver([&] {
        if (callback_)
            callback_(text.c_str(), user_);
    });
}

void *CKvDevice::start_p2p_tunnel(const char *json, kv_status_callback cb, void *user)
{
    auto *session = new p2p_tunnel();
    if (!session->start(json, cb, user)) {
        delete session;
        return nullptr;
    }
    return session;
}

int CKvDevice::stop_p2p_tunnel(void *handle)
{
    if (!base_instance::is_live(handle))
        return -5;
    auto *session = static_cast<p2p_tunnel *>(handle);
    const int r = session->stop();
    delete session;
    return r;
}

extern "C" {

void *kv_start_p2p_tunnel(const char *json, kv_status_callback cb, void *user)
{
    return CKvDevice::start_p2p_tunnel(json, cb, user);
}

int kv_stop_p2p_tunnel(void *ses) { return CKvDevice::stop_p2p_tunnel(ses); }

int kv_check_p2p_status(const char *json, kv_status_callback cb, void *user)
{
    KvNetP2PStatusParam param;
    const int r = build_p2p_status_param(json, param);
    if (r != 0)
        return r;
    if (!cb)
        return missing_parameter;
    KvNetP2PStatusAnswer answer;
    std::memset(&answer, 0, sizeof answer);
    answer.status = -1;
    const int sdk = KvNetCheckP2POnlineStatus(&param, &answer);
    if (sdk == 0) {
        Json::Value v;
        v["status"] = answer.status;
        const std::string text = kvwrap::write_styled(v);
        cb(text.c_str(), user);
    }
    return sdk == 0 && answer.status == 0 ? 0 : -1;
}

int kv_register_p2p_process_callback(void *cb, void *user)
{
    return KvNetRegisterP2PProcessCallback(cb, user) == 0 ? 0 : -1;
}

int kv_init_p2p_resource_manual(const char *json)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return invalid_json;
    const std::string type = kvwrap::get_text(req, "p2p type");
    if (type.empty())
        return missing_parameter;
    return KvNetInitP2P(p2p_status_type_code(type)) == 0 ? 0 : -1;
}

} // extern "C"
