#include "timing.h"

#include "KvNetSessions.h"
#include "session_handle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvnet {

namespace {
constexpr std::uint16_t main_timing = 721;
constexpr std::uint16_t main_device_picture = 277;
constexpr int timing_recv_timeout_ms = 35000;
constexpr int timing_rcvbuf_bytes = 4096;
constexpr int picture_attempts = 3;
constexpr std::size_t picture_login_offset = 32;
constexpr std::uint8_t pack_type_no_data = 2;
constexpr std::uint8_t pack_type_end = 3;
constexpr std::size_t frame_encode_offset = 5;
constexpr std::uint8_t encode_kind_5 = 5;
constexpr std::uint32_t picture_kind_other = 1;
} // namespace

std::uint32_t picture_refusal_status(std::uint16_t ack)
{
    switch (ack) {
    case 50:
    case 407: return KvNetMsgNoPlaybackAuth;
    case 68: return KvNetMsgNoBandWidth;
    case 322: return KvNetMsgRecordPlayDevicePlayback;
    case 325: return KvNetMsgRecordPlayHDDFormat;
    case 360: return KvNetMsgIsModifyHdd;
    case 409: return KvMetMsgPreviewActivateFaile;
    default: return 0;
    }
}

CTimingConn::CTimingConn(DevConnection *connection) : media_tool_conn(connection, "timing") {}

bool CTimingConn::Start(const KvNetTimingParam &p)
{
    if (!p.request)
        return false;
    const auto *src = static_cast<const std::uint8_t *>(p.request);
    const std::size_t size = get_u32(src);
    if (size < 4 || size > timing_request_max)
        return false;
    request_.assign(src, src + size);
    callback_ = p.callback;
    user_ = p.user;
    return start_worker(RecvFun);
}

void CTimingConn::Stop() { stop_worker(false); }

void CTimingConn::RecvFun(void *session) { static_cast<CTimingConn *>(session)->run(); }

void CTimingConn::run()
{
    bool answered = false;
    MsgBuf answer;
    if (wait_login()) {
        tool_socket_setup setup;
        setup.recv_timeout_ms = timing_recv_timeout_ms;
        setup.rcvbuf_bytes = timing_rcvbuf_bytes;
        const MsgHeadWrap h = request_head(main_timing, request_.size());
        answered = exchange(setup, h, request_.data(), answer) && answer.head.ack == 0;
    }
    if (callback_)
        callback_(answered ? static_cast<const void *>(answer.payload.data()) : nullptr, user_);
    finish();
}

// ---------------------------------------------------------------------------

GetDevicePicture::GetDevicePicture(DevConnection *connection) : media_tool_conn(connection, "capture") {}

bool GetDevicePicture::Start(const KvNetGetPictureParam &p)
{
    if (!p.request)
        return false;
    const auto *src = static_cast<const std::uint8_t *>(p.request);
    const std::size_t size = std::min<std::size_t>(get_u32(src), picture_request_max);
    if (size < 4)
        return false;
    request_.assign(picture_request_max, 0);
    std::memcpy(request_.data(), src, size);
    request_.resize(size);
    callback_ = p.callback;
    status_callback_ = p.status_callback;
    user_ = p.user;
    return start_worker(GetDevicePictureRecvFun);
}

void GetDevicePicture::Stop() { stop_worker(false); }

void GetDevicePicture::GetDevicePictureRecvFun(void *session) { static_cast<GetDevicePicture *>(session)->run(); }

void GetDevicePicture::raise(std::uint32_t code)
{
    if (status_callback_)
        status_callback_(code, user_);
}

void GetDevicePicture::run()
{
    bool done = false;
    for (int attempt = 0; attempt < picture_attempts && running_ && !done; ++attempt) {
        if (!wait_login())
            break;
        if (request_.size() >= picture_login_offset + 4)
            put_u32(request_.data() + picture_login_offset, login_value());
        const MsgHeadWrap h = request_head(main_device_picture, request_.size());
        MsgBuf answer;
        tool_socket_setup setup;
        const bool matched = exchange(setup, h, request_.data(), answer);
        const bool last = attempt + 1 >= picture_attempts;
        if (matched && answer.head.ack == 0) {
            FrameBuf frames;
            PackBuf pack;
            while (running_ && socket_->RecvPack(pack)) {
                if (pack.head.PackType == pack_type_end) {
                    std::printf("======recv file end\n");
                    raise(KvNetMsgRecordPlayIFrameEnd);
                    done = true;
                    break;
                }
                if (pack.head.PackType == pack_type_no_data) {
                    std::printf("======recv file no data\n");
                    raise(KvNetMsgRecordPlayNoData);
                    done = true;
                    break;
                }
                if (frames.addPack(pack, false) && frames.frame_length() >= frame_head_size) {
                    const std::uint8_t *f = frames.frame();
                    std::printf("======recv frame:no:%d, type:%c, encode type:%d\n", int(frame_number(f)),
                                char(f[frame_type_offset]), int(f[frame_encode_offset]));
                    KvNetDevicePicture pic{};
                    pic.data = f + frame_head_size;
                    pic.length = std::min<std::uint32_t>(get_u32(f + frame_head_length_offset),
                                                         std::uint32_t(frames.frame_length() - frame_head_size));
                    pic.time = get_u64(f + frame_time_offset);
                    pic.kind = f[frame_encode_offset] == encode_kind_5 ? encode_kind_5 : picture_kind_other;
                    if (callback_)
                        callback_(&pic, user_);
                }
            }
        } else if (matched && !last) {
            const std::uint32_t code = picture_refusal_status(answer.head.ack);
            if (code)
                raise(code);
        }
        if (!done && !last && !retry_pause())
            break;
    }
    raise(KvNetMsgRecordPlayClosed);
    finish();
}

} // namespace kvnet

using kvnet::CTimingConn;
using kvnet::GetDevicePicture;

extern "C" void *KvNetStartTiming(void *connection, const KvNetTimingParam *param)
{
    return kvnet::start_session<CTimingConn>(connection, param);
}

extern "C" void KvNetStopTiming(void **timing) { kvnet::stop_session<CTimingConn>(timing); }

extern "C" void *KvNetStartGetPicture(void *connection, const KvNetGetPictureParam *param)
{
    return kvnet::start_session<GetDevicePicture>(connection, param);
}

extern "C" void KvNetStopGetPicture(void **picture) { kvnet::stop_session<GetDevicePicture>(picture); }

extern "C" void KvNetStopCaptureIFrame(void *) {}
extern "C" void KvNetReposIFrameData(void *) {}
extern "C" void KvNetReplayIFrameData(void *) {}
extern "C" void KvNetStopDownloadPicture(void *) {}
extern "C" void *KvNetStartCaptureIFrame(void *, const void *) { return nullptr; }
extern "C" void *KvNetStartDownloadPictureEx(void *, const void *) { return nullptr; }
