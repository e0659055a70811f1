#pragma once
// A request and its answer over the media port (timing), and the picture
// stream of a snapshot stored on the device.
#include "KvNetMediaTools.h"
#include "media_tools_common.h"

#include <cstdint>
#include <vector>

namespace kvnet {

constexpr std::size_t timing_request_max = 1048576;
constexpr std::size_t picture_request_max = 64;

// Status raised for a refused picture request (0 when the code has none).
std::uint32_t picture_refusal_status(std::uint16_t ack);

class CTimingConn : public media_tool_conn {
public:
    explicit CTimingConn(DevConnection *connection);
    bool Start(const KvNetTimingParam &param);
    void Stop();
    static void RecvFun(void *session);

private:
    void run();
    std::vector<std::uint8_t> request_;
    KvNetTimingCallbackFun callback_ = nullptr;
    void *user_ = nullptr;
};

class GetDevicePicture : public media_tool_conn {
public:
    explicit GetDevicePicture(DevConnection *connection);
    bool Start(const KvNetGetPictureParam &param);
    void Stop();
    static void GetDevicePictureRecvFun(void *session);

private:
    void run();
    void raise(std::uint32_t code);
    std::vector<std::uint8_t> request_;
    KvNetDevicePictureCallbackFun callback_ = nullptr;
    KvNetDevicePictureStatusCallbackFun status_callback_ = nullptr;
    void *user_ = nullptr;
};

} // namespace kvnet
