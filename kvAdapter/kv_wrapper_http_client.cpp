#include "kv_wrapper_http_client.h"

#include "CKvDevice.h"
#include "KvNet.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include <cstring>

namespace {
constexpr int32_t kind_http_client = 14;
constexpr int http_invalid_json = -3;
constexpr int sdk_refused = -1;
constexpr char method_get[] = "get";
} // namespace

bool build_http_client_info(const char *json, std::string &url, std::string &body, KvNetHttpClientInfo &out)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return false;
    // A request without a URL text, or with a body that is not a text, is
    // refused rather than sent with an empty or invented value.
    if (!req["url"].isString())
        return false;
    const Json::Value &post = req["post_data"];
    if (!post.isNull() && !post.isString())
        return false;
    std::memset(&out, 0, sizeof out);
    url = req["url"].asString();
    const bool get = kvwrap::get_text(req, "http_method") == method_get;
    body = post.isString() ? post.asString() : std::string();
    out.url = url.c_str();
    out.post_data = get || post.isNull() ? nullptr : body.c_str();
    out.is_post = get ? 0 : 1;
    return true;
}

kv_wrapper_http_client::kv_wrapper_http_client()
    : base_instance(nullptr, kind_http_client, "kv_wrapper_http_client", nullptr)
{
}

kv_wrapper_http_client::~kv_wrapper_http_client() { stop(); }

int kv_wrapper_http_client::start(const http_client_param &param)
{
    std::string url;
    std::string body;
    KvNetHttpClientInfo info;
    if (!build_http_client_info(param.json, url, body, info)) {
        kvwrap::log_line("[%s] call <kv_wrapper_http_client start> error:kv_parse_json_error", deviceName_.c_str());
        return http_invalid_json;
    }
    callback_ = param.callback;
    user_ = param.user;
    info.callback = &kv_wrapper_http_client::KvNetHttpClientCallbackFunction;
    info.user_data = this;
    // Set before the start: the report may arrive before the start returns.
    set_active(true);
    client_ = KvNetStartHttpClient(&info);
    if (!client_)
        set_active(false);
    kvwrap::log_line("[%s] call <kv_wrapper_http_client start> result:%s", deviceName_.c_str(),
                     client_ ? "success" : "fail");
    return client_ ? 0 : sdk_refused;
}

int kv_wrapper_http_client::stop()
{
    const bool wasActive = deactivate_locked();
    if (!wasActive && !client_)
        return 0;
    if (client_)
        KvNetStopHttpClient(&client_);
    client_ = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        callback_ = nullptr;
        user_ = nullptr;
    }
    kvwrap::log_line("[%s] call <kv_wrapper_http_client stop> result:success", deviceName_.c_str());
    return 0;
}

void kv_wrapper_http_client::KvNetHttpClientCallbackFunction(const KvNetHttpClientInfoReport *report)
{
    if (!report || !report->user_data || !report->json)
        return;
    auto *self = static_cast<kv_wrapper_http_client *>(report->user_data);
    if (!self->is_active() || !self->callback_)
        return;
    const char *text = report->json;
    self->deliver([&] {
        if (self->callback_)
            self->callback_(text, self->user_);
    });
}

void *CKvDevice::start_http_client(const http_client_param *param)
{
    if (!param)
        return nullptr;
    auto *session = new kv_wrapper_http_client();
    if (session->start(*param) != 0) {
        delete session;
        return nullptr;
    }
    return session;
}

int CKvDevice::stop_http_client(void *handle)
{
    if (!base_instance::is_live(handle))
        return -5;
    auto *session = static_cast<kv_wrapper_http_client *>(handle);
    const int r = session->stop();
    delete session;
    return r;
}

extern "C" {

void *kv_start_http_client(http_client_param *param) { return CKvDevice::start_http_client(param); }

int kv_stop_http_client(void *ses) { return CKvDevice::stop_http_client(ses); }

} // extern "C"
