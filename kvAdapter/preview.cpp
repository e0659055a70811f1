#include "preview.h"

#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "player_callbacks.h"

#include "KvPlayer.h"

#include <cstring>

namespace {

constexpr unsigned int kPlayKindNetStream = 2;
constexpr signed char kCushionMinFrames = 1;
constexpr int kCushionMaxFrames = 200;
constexpr int kClearFlagFrames = 1;

// "channel" as the device counts it; a negative number reads as its 32-bit pattern.
uint32_t read_uint(const Json::Value &v, const char *key) { return uint32_t(kvwrap::get_int(v, key)); }

} // namespace

preview::preview(CKvDevice *owner, const char *deviceName, void *connection)
    : base_instance(owner, kv_kind_preview, "preview", deviceName), connection_(connection)
{
}

preview::~preview() { stop(); }

uint8_t preview::stream_code(const std::string &text)
{
    if (text == "main stream")
        return 0;
    if (text == "sub stream")
        return 1;
    if (text == "mobile stream")
        return 2;
    if (text == "zero stream" || text == "zero channel stream")
        return 4;
    if (text == "fourth stream")
        return 6;
    return 0;
}

const char *preview::stream_event_text(uint32_t code)
{
    switch (code) {
    case KvNetMsgPreviewOpenStream: return "start open stream";
    case KvNetMsgPreviewOpenStreamSuccess: return "open stream success";
    case KvNetMsgPreviewOpenStreamFail: return "open stream failed";
    case KvNetMsgPreviewStreamClosed: return "preivew closed";
    case KvNetMsgPreviewMaxPrevNumErr: return "max preivew number";
    case KvNetMsgPreviewNetworkFrameArrive: return "network frame arrieved";
    case KvNetMsgRecordPlayDevicePlayback: return "device playback";
    case KvNetMsgNoBandWidth: return "not enough bandwidth";
    case KvNetMsgNoPreviewAuth: return "no authority";
    case KvMetMsgPreviewActivateFaile: return "preview active failed";
    case KvNetMsgPreviewRefused: return "device refused";
    case KvNetMsgPreviewUltraHd: return "4k frame";
    default: return nullptr;  // 200 (waiting for the login) and unknown codes
    }
}

const char *preview::player_message_text(unsigned int message)
{
    switch (message) {
    case 21: return "create decoder failed";
    // A recording of the session that cannot open or write its file (a full
    // disk) is told, as in the playback sessions.
    case 31: return "file create failed";
    case 32: return "file write failed";
    case 34: return "fisheye frame";
    case 35: return "normal frame";
    case 40: return "render picture";
    case 41: return "device lost";
    case 42: return "device reset";
    case 43: return "file play next";
    default: return "unknown error";
    }
}

std::string preview::status_json(const char *text)
{
    Json::Value v(Json::objectValue);
    v["status"] = text ? text : "";
    return kvwrap::write_styled(v);
}

void preview::deliver_status(const char *text)
{
    if (!text)
        return;
    const std::string json = status_json(text);
    deliver([&] {
        if (statusCallback_)
            statusCallback_(json.c_str(), user_);
    });
}

int preview::start(const _preview_param_ &param)
{
    stop();

    Json::Value req;
    if (!kvwrap::parse_object(param.json, req)) {
        kvwrap::log_line("[%s] call <preview start> error:kv_parse_json_error\n", deviceName_.c_str());
        return -3;
    }
    channel_ = read_uint(req, "channel");
    cachedDecodedFrame_ = int32_t(kvwrap::get_int(req, "cached decoded frame"));
    disableHardwareDecode_ = kvwrap::get_bool(req, "disable hardware decode");

    play_ = KvPlayCreatePlayInstance(kPlayKindNetStream);
    if (!play_)
        return -1;

    statusCallback_ = param.status_callback;
    frameFilter_ = param.frame_filter;
    user_ = param.user;
    KvPlaySetCallbackMessageEx(play_, &preview::PLAY_FUN_CALLBACK_FUN, this);

    _SetPlayWndParam_ wnd{};
    wnd.no_hardware_decode = disableHardwareDecode_ ? 1 : 0;
    wnd.device_key = deviceName_.empty() ? nullptr : deviceName_.c_str();
    wnd.channel = channel_;
    KvPlaySetPlayWndEx(play_, param.picture_callback ? nullptr : param.window, &wnd);
    kvwrap::set_player_messages(play_, &preview::PLAY_FUN_CALLBACK_FUN, &preview::PLAY_FUN_CALLBACK_V1_FUN, this);
    KvPlaySetCushionRange(play_, kCushionMinFrames, kCushionMaxFrames);
    kvwrap::set_player_draw(play_, param.draw_callback, param.user);
    if (param.zoom_callback) {
        zoomCallback_ = param.zoom_callback;
        kvwrap::set_player_zoom(play_, reinterpret_cast<void *>(&preview::KvPLAY_ZOOM_CALLBACK_fun), this);
    }
    PictureCallbackParam picture{};
    bool pictureSet = false;
    if (param.picture_callback) {
        picture.callback = reinterpret_cast<void (*)(PICTURE_RENDER_INFO *, void *)>(param.picture_callback);
        picture.user = param.user;
        pictureSet = true;
    }
    if (param.picture_bytes && param.picture_length != 0) {
        picture.placeholder = param.picture_bytes;
        picture.placeholder_size = param.picture_length;
        pictureSet = true;
    }
    if (pictureSet)
        KvPlayRegisterPictureCallback(play_, &picture);
    kvwrap::set_player_hooks(play_, param.user, param.video_decode_callback, param.video_render_callback,
                             param.audio_decode_callback, param.decoded_audio_callback);
    KvPlayStartPlay(play_);

    std::memset(&request_, 0, sizeof request_);
    request_.channel = channel_;
    request_.stream_type = stream_code(kvwrap::get_text(req, "stream type"));
    request_.protocol = 0;
    request_.auto_reconnect = kvwrap::get_bool(req, "auto connect") ? 1 : 0;
    request_.data_callback = &preview::KvNetPreviewDataCallbackFun;
    request_.user = this;
    request_.status_callback = &preview::KvNetPreviewStatusCallbackFun;
    request_.json_status_callback = &preview::KvNetPreviewHttpStatusCallbackFun;

    // Active before the stream opens: its first events may come before the call returns.
    set_active(true);
    stream_ = KvNetStartPreviewV1(connection_, &request_);
    set_active(stream_ != nullptr);
    kvwrap::log_line("[%s ch:%d] call <preview start> result:%s\n", deviceName_.c_str(), int(channel_),
             stream_ ? "success" : "fail");
    return stream_ ? 0 : -1;
}

int preview::stop()
{
    if (!is_active() && !stream_ && !play_)
        return 0;
    deactivate_locked();
    // The stream first: once it is stopped no frame can reach the play instance.
    if (stream_)
        KvNetStopPreview(connection_, &stream_);
    stream_ = nullptr;
    if (play_) {
        KvPlayStopPlay(play_);
        KvPlayDestroyPlayInstance(play_);
        play_ = nullptr;
    }
    statusCallback_ = nullptr;
    zoomCallback_ = nullptr;
    frameFilter_ = nullptr;
    user_ = nullptr;
    cachedDecodedFrame_ = 0;
    kvwrap::log_line("[%s ch:%d] call <preview stop> result:success\n", deviceName_.c_str(), int(channel_));
    return 0;
}

int preview::get_decoded_frame() { return 0; }

int preview::switch_stream_type(const char *json)
{
    if (!stream_ || !play_)
        return -1;
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    const uint8_t code = stream_code(kvwrap::get_text(req, "stream type"));
    if (code == request_.stream_type)
        return 0;
    request_.stream_type = code;
    KvNetStopPreview(connection_, &stream_);
    stream_ = nullptr;
    KvPlayClearFrameBuffer(play_);
    KvPlayClearFlagEx(play_, kClearFlagFrames);
    stream_ = KvNetStartPreviewV1(connection_, &request_);
    return stream_ ? 0 : -1;
}

void preview::KvNetPreviewDataCallbackFun(const char *frame, uint32_t length, void *user)
{
    auto *self = static_cast<preview *>(user);
    if (!self || !self->is_active() || !self->play_)
        return;
    if (self->frameFilter_ && self->frameFilter_(frame, length, self->user_) != 1)
        return;
    KvPlayInputNetFrame(self->play_, reinterpret_cast<__Kv_FRAME_S__ *>(const_cast<char *>(frame)), int(length));
}

void preview::KvNetPreviewStatusCallbackFun(uint32_t code, void *user)
{
    auto *self = static_cast<preview *>(user);
    if (!self || !self->is_active())
        return;
    self->deliver_status(stream_event_text(code));
}

void preview::KvNetPreviewHttpStatusCallbackFun(const char *json, void *user)
{
    auto *self = static_cast<preview *>(user);
    if (!self || !json)
        return;
    self->deliver([&] {
        if (self->statusCallback_)
            self->statusCallback_(json, self->user_);
    });
}

void preview::PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user)
{
    auto *self = static_cast<preview *>(user);
    if (!self)
        return;
    self->deliver_status(player_message_text(message));
}

void preview::PLAY_FUN_CALLBACK_V1_FUN(const char *text, void *user)
{
    auto *self = static_cast<preview *>(user);
    if (!self || !text)
        return;
    self->deliver_status(text);
}

void preview::KvPLAY_ZOOM_CALLBACK_fun(const KvPlayZoomCallbackInfo *info, void *user)
{
    auto *self = static_cast<preview *>(user);
    if (!self || !info)
        return;
    Json::Value v(Json::objectValue);
    v["picture width"] = info->picture_width;
    v["picture height"] = info->picture_height;
    v["zoom left"] = info->zoom_left;
    v["zoom top"] = info->zoom_top;
    v["zoom width"] = info->zoom_width;
    v["zoom height"] = info->zoom_height;
    const std::string json = kvwrap::write_styled(v);
    // The zoom report does not take the session mutex.
    const kv_status_callback cb = self->zoomCallback_;
    if (self->is_active() && cb)
        cb(json.c_str(), self->user_);
}
