#pragma once
// One HTTP request for the device SDK wrapper: the URL decides plain or TLS
// and the port, the record gives the body, credentials and session fields,
// and the outcome reaches the caller's C callback as a small JSON report.
#include "KvNetSessions.h"

#include <atomic>
#include <memory>
#include <string>

namespace kv {
class http_client;
} // namespace kv

namespace kvnet {

// Where a URL sends its request; false when it does not parse.
struct http_target {
    bool https = true;
    std::string host;
    int port = 0;
    std::string target;
};
bool parse_client_url(const std::string &url, http_target &out);

// The report text of a finished request.
std::string http_client_report(int result, const std::string &result_text, int http_code, const std::string &body,
                               const std::string &token, const std::string &cookie);

class CHttpClient {
public:
    CHttpClient() = default;
    ~CHttpClient();
    CHttpClient(const CHttpClient &) = delete;
    CHttpClient &operator=(const CHttpClient &) = delete;

    bool Start(const KvNetHttpClientInfo *info);
    bool Stop();

private:
    std::shared_ptr<std::atomic<bool>> started_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<kv::http_client> empty_client_;
    std::shared_ptr<kv::http_client> text_client_;
    KvNetHttpClientCallbackFun callback_ = nullptr;
    void *user_data_ = nullptr;
};

} // namespace kvnet
