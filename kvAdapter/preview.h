#pragma once
// Live preview of one channel: a network stream of the device feeding a
// network-stream play instance bound to the caller's window. Stream events
// and player messages reach the caller as {"status": text}.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "KvNetSessions.h"

#include <cstdint>
#include <string>

// What the renderer reports of the digital zoom: picture size and the shown area.
struct KvPlayZoomCallbackInfo {
    int32_t picture_width;
    int32_t picture_height;
    int32_t zoom_left;
    int32_t zoom_top;
    int32_t zoom_width;
    int32_t zoom_height;
};

class preview final : public base_instance {
public:
    // connection: the device's network SDK connection handle at creation time.
    preview(CKvDevice *owner, const char *deviceName, void *connection);
    ~preview() override;

    // The start step: 0 when the stream is open, else -3 (bad request) or -1.
    int start(const _preview_param_ &param);
    int stop() override;
    // Nothing fills the decoded-frame queue: always 0 (no frame).
    int get_decoded_frame() override;
    int switch_stream_type(const char *json) override;

    // Network SDK callbacks; user is the session.
    static void KvNetPreviewDataCallbackFun(const char *frame, uint32_t length, void *user);
    static void KvNetPreviewStatusCallbackFun(uint32_t code, void *user);
    static void KvNetPreviewHttpStatusCallbackFun(const char *json, void *user);
    // Player callbacks; user is the session.
    static void PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user);
    static void PLAY_FUN_CALLBACK_V1_FUN(const char *text, void *user);
    static void KvPLAY_ZOOM_CALLBACK_fun(const KvPlayZoomCallbackInfo *info, void *user);

    // Stream code of a "stream type" text (exact, case-sensitive; unknown: main stream).
    static uint8_t stream_code(const std::string &text);
    // Text of a network stream event; null when the event is not reported.
    static const char *stream_event_text(uint32_t code);
    // Text of a player message (never null).
    static const char *player_message_text(unsigned int message);
    // {"status": text} as the JSON writer's default settings write it.
    static std::string status_json(const char *text);

    // What tests look at.
    const KvNetPreviewParam &request() const { return request_; }
    void *stream() const { return stream_; }
    uint32_t channel() const { return channel_; }

private:
    void deliver_status(const char *text);

    void *connection_ = nullptr;
    KvNetPreviewParam request_{};
    void *stream_ = nullptr;
    kv_status_callback statusCallback_ = nullptr;
    kv_status_callback zoomCallback_ = nullptr;
    kv_frame_callback frameFilter_ = nullptr;
    void *user_ = nullptr;
    uint32_t channel_ = 0;
    int32_t cachedDecodedFrame_ = 0;
    bool disableHardwareDecode_ = false;
};
