#pragma once
// Snapshots taken by the device: the synchronous capture holder (media port
// or the device's HTTP API) and the asynchronous snapshot session.
#include "DevConnection.h"
#include "KvNetMediaTools.h"
#include "kv_http_client.h"
#include "media_tools_common.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvnet {

// Channel name of the HTTP API: "CH<n>" for local channels, "IP_CH<n>" after them.
std::string capture_channel_name(std::uint32_t channel, std::uint32_t local_channels);
// Standard Base64, decoded up to the first '=' or character outside the alphabet.
std::vector<std::uint8_t> base64_decode_prefix(const std::string &text);
// The 20-byte request body of message 306.
std::vector<std::uint8_t> capture_request_body(std::uint32_t login_value, const KvNetDevCaptureParam &param);

// Counts as a call under way in its connection for as long as it lives: a
// logout that stops the connection meanwhile deletes it only after the
// holder is gone.
class DevCapture {
public:
    explicit DevCapture(DevConnection *connection);
    ~DevCapture();
    DevCapture(const DevCapture &) = delete;
    DevCapture &operator=(const DevCapture &) = delete;

    int Capture(const KvNetDevCaptureParam &param);
    // One blocking request through the holder's client: true only for status
    // 200 with a non-empty body, which then replaces reply.
    bool HttpAPIRequest(kv::client_info request, std::string &reply);

private:
    int capture_media(const KvNetDevCaptureParam &param);
    int capture_http(const KvNetDevCaptureParam &param);
    // Receives length picture bytes from the socket and writes them to path_.
    bool receive_picture(std::uint32_t length);

    DevConnection *connection_;
    DevConnection::call_scope in_use_;
    std::string tag_;
    std::string path_;
    KvSyncSocketWrapper socket_;
    std::shared_ptr<kv::http_client> client_;
};

class CAsyncDeviceCapture : public media_tool_conn {
public:
    explicit CAsyncDeviceCapture(DevConnection *connection);
    bool Start(const KvNetDevCaptureParam &param);
    void Stop();
    static void RecvFun(void *session);

private:
    void run();
    KvNetDevCaptureParam param_{};
};

} // namespace kvnet
