#include "http_client_handle.h"

#include "kv_http_client.h"

#include <boost/beast/http/field.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <json/json.h>

#include <cctype>

namespace kvnet {

namespace {
constexpr int default_http_port = 80;
constexpr int default_https_port = 443;
constexpr std::uint32_t default_timeout_s = 15;
constexpr int max_port = 65535;
constexpr int http_ok = 200;
constexpr char owner_text[] = "CHttpClient";

std::string text_of(const char *p) { return p ? p : ""; }
} // namespace

bool parse_client_url(const std::string &url, http_target &out)
{
    auto r = boost::urls::parse_uri_reference(url);
    if (!r)
        return false;
    const boost::urls::url_view u = *r;
    out = http_target();
    out.https = !(u.has_scheme() && u.scheme() == "http");
    out.port = out.https ? default_https_port : default_http_port;
    if (u.has_port() && !u.port().empty()) {
        const std::string digits(u.port());
        if (digits.size() > 5)
            return false;
        for (char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        const int p = std::stoi(digits);
        if (p < 1 || p > max_port)
            return false;
        out.port = p;
    }
    // The address alone: an IPv6 host comes without its brackets, which the
    // resolver does not take (the Host header puts them back).
    out.host = std::string(u.encoded_host_address());
    out.target = std::string(u.encoded_path());
    // An empty path is not a valid request line target.
    if (out.target.empty())
        out.target = "/";
    if (u.has_query() && !u.encoded_query().empty())
        out.target += "?" + std::string(u.encoded_query());
    return true;
}

std::string http_client_report(int result, const std::string &result_text, int http_code, const std::string &body,
                               const std::string &token, const std::string &cookie)
{
    std::string status = "unknown error";
    int code = http_code;
    std::string http_body;
    std::string tok, cook;
    if (result != 0) {
        status = result_text;
        code = 0;
    } else if (http_code == http_ok) {
        tok = token;
        cook = cookie;
        if (!body.empty()) {
            status = "success";
            http_body = body;
        }
    } else {
        status = "fail";
    }
    Json::Value j;
    j["status"] = status;
    j["http_code"] = code;
    j["http_body"] = http_body;
    if (!tok.empty() && !cook.empty()) {
        j["token"] = tok;
        j["cookie"] = cook;
    }
    return Json::writeString(Json::StreamWriterBuilder(), j);
}

CHttpClient::~CHttpClient()
{
    Stop();
    empty_client_.reset();
    text_client_.reset();
}

bool CHttpClient::Start(const KvNetHttpClientInfo *info)
{
    if (!info || !info->url || !info->callback)
        return false;
    callback_ = info->callback;
    user_data_ = info->user_data;
    http_target t;
    if (!parse_client_url(info->url, t))
        return false;
    const bool post = info->is_post == 1;
    kv::client_info ci;
    ci.target = t.target;
    ci.body = post ? text_of(info->post_data) : std::string();
    ci.is_https = t.https ? 1 : 0;
    ci.connect_timeout = info->connect_timeout ? info->connect_timeout : default_timeout_s;
    ci.request_timeout = info->request_timeout ? info->request_timeout : default_timeout_s;
    std::shared_ptr<kv::http_client> client = kv::http_client::create(info->url, post);
    if (!client)
        return false;
    if (post)
        text_client_ = client;
    else
        empty_client_ = client;
    *started_ = true;

    kv::login_param lp;
    lp.host = t.host;
    lp.port = t.port;
    lp.ip = t.host;
    const bool session = info->cookie && info->csrf_token;
    if (!session && info->user && info->password) {
        lp.user = info->user;
        lp.password = info->password;
    }
    client->set_login_param(std::move(lp));
    client->set_tokens(session ? text_of(info->cookie) : std::string(), session ? text_of(info->csrf_token) : std::string(),
                       text_of(info->burn_token), static_cast<int>(info->order_device_id));

    auto started = started_;
    KvNetHttpClientCallbackFun cb = callback_;
    void *user = user_data_;
    auto on_result = [started, cb, user](const boost::system::error_code &result, const boost::system::error_code &,
                                         kv::http_response &res) {
        if (!started->load() || !cb)
            return;
        const int code = static_cast<int>(res.result_int());
        std::string token, cookie;
        if (!result && code == http_ok) {
            auto c = res.find(boost::beast::http::field::set_cookie);
            if (c != res.end())
                cookie = std::string(c->value());
            auto x = res.find("X-csrftoken");
            if (x != res.end())
                token = std::string(x->value());
        }
        const std::string json =
            http_client_report(result.value(), result ? result.message() : std::string(), code, res.body(), token, cookie);
        KvNetHttpClientInfoReport report{};
        report.json = json.c_str();
        report.user_data = user;
        cb(&report);
    };
    if (post)
        client->async_post(std::move(ci), on_result);
    else
        client->async_get(std::move(ci), on_result);
    return true;
}

bool CHttpClient::Stop()
{
    *started_ = false;
    if (empty_client_)
        empty_client_->stop(owner_text, false);
    if (text_client_)
        text_client_->stop(owner_text, false);
    return true;
}

} // namespace kvnet

extern "C" {

void *KvNetStartHttpClient(const KvNetHttpClientInfo *info)
{
    if (!info)
        return nullptr;
    auto *h = new kvnet::CHttpClient();
    if (!h->Start(info)) {
        h->Stop();
        delete h;
        return nullptr;
    }
    return h;
}

void KvNetStopHttpClient(void **client)
{
    if (!client || !*client)
        return;
    auto *h = static_cast<kvnet::CHttpClient *>(*client);
    h->Stop();
    delete h;
    *client = nullptr;
}

} // extern "C"
