#pragma once
// One HTTP(S) GET or POST to a URL through the network SDK's HTTP client;
// the outcome comes back to the caller's callback as the SDK's JSON text.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "KvNetSessions.h"

#include <string>

class kv_wrapper_http_client : public base_instance {
public:
    kv_wrapper_http_client();
    ~kv_wrapper_http_client() override;

    // 0 started, -3 request not a JSON object or without a "url" text (or
    // with a "post_data" that is not a text), -1 the SDK refused.
    int start(const http_client_param &param);
    int stop() override;

    static void KvNetHttpClientCallbackFunction(const KvNetHttpClientInfoReport *report);

private:
    void *client_ = nullptr;
    kv_status_callback callback_ = nullptr;
    void *user_ = nullptr;
};

// The SDK record of a request (exposed for tests): false when the request is
// refused. The texts stay valid while `url` and `body` live.
bool build_http_client_info(const char *json, std::string &url, std::string &body, KvNetHttpClientInfo &out);
