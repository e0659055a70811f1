#pragma once
// P2P services of the wrapper that need no device object: a tunnel session
// to a device named by address or P2P id, a one-shot P2P online check, the
// P2P process callback and a manual P2P initialisation. Each turns a JSON
// request into a network SDK call.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include <cstdint>
#include <string>

// P2P type codes from the "p2p type" text: the tunnel knows every type, the
// status check and the manual initialisation not "RUV" and "shangyun v2".
int p2p_tunnel_type_code(const std::string &text);
int p2p_status_type_code(const std::string &text);

// The SDK's tunnel record and report (their layouts are fixed).
struct KvNetP2PTunnelParam {
    const char *ip_or_id;
    int32_t media_port;
    int32_t p2p_type;
    const char *ddns_id_server_addr;    // null when no server is named
    void (*report)(const void *report);
    void *user;
    uint8_t reserved[256];
};
static_assert(sizeof(KvNetP2PTunnelParam) == 296, "tunnel record");

struct KvNetP2PReport {
    uint32_t state;
    int32_t local_port;
    uint8_t reserved[8];
    void *user;
};

struct KvNetP2PStatusParam {
    char p2p_id[64];
    uint32_t time_out;
    int32_t p2p_type;
    uint8_t reserved[256];
};
static_assert(sizeof(KvNetP2PStatusParam) == 328, "status record");

struct KvNetP2PStatusAnswer {
    int32_t status;
    uint8_t reserved[268];
};
static_assert(sizeof(KvNetP2PStatusAnswer) == 272, "status answer");

// The caller's text for an SDK tunnel state.
std::string p2p_tunnel_report_text(uint32_t state, int32_t local_port);

class p2p_tunnel : public base_instance {
public:
    p2p_tunnel();
    ~p2p_tunnel() override;

    // Parses the request and starts the SDK tunnel; false on any failure.
    bool start(const char *json, kv_status_callback cb, void *user);
    int stop() override;

    // Called by the SDK with a KvNetP2PReport.
    static void KvNetP2PTunnelCallbackFunction(const void *report);

    // What start handed to the SDK (kept for tests).
    int media_port() const { return mediaPort_; }

private:
    void report(uint32_t state, int32_t localPort);

    void *tunnel_ = nullptr;
    kv_status_callback callback_ = nullptr;
    void *user_ = nullptr;
    int mediaPort_ = 0;
};

// The tunnel record of a request (exposed for tests); false when the request
// is not a JSON object. The texts stay valid while `id` and `server` live.
bool build_p2p_tunnel_param(const char *json, std::string &id, std::string &server, KvNetP2PTunnelParam &out);
// The status record of a request: 0, -3 not a JSON object, -14 incomplete.
int build_p2p_status_param(const char *json, KvNetP2PStatusParam &out);
