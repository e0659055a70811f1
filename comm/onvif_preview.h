#pragma once
// Media sessions of an ONVIF device on the GUI side: the live view of one
// channel (the adapter's stream decoded and drawn by a play instance of the
// player into the GUI's window) and the snapshot taken by the camera. The
// GUI's session handle is a pointer to onvif_base_instance.
#include "KvOnvif.h"
#include "KvPlayer.h"
#include "kv_sdk_wrapper.h"

#include <atomic>
#include <cstdint>
#include <string>

class onvif_base_instance {
public:
    explicit onvif_base_instance(void *owner) : owner_(owner) {}
    virtual ~onvif_base_instance() = default;
    onvif_base_instance(const onvif_base_instance &) = delete;
    onvif_base_instance &operator=(const onvif_base_instance &) = delete;

    void *owner() const { return owner_; }

    virtual int stop() { return -1; }
    virtual int set_play_mode(const char *) { return -1; }
    virtual int open_sound() { return -1; }
    virtual int close_sound() { return -1; }
    virtual int set_volume(int) { return -1; }
    virtual int switch_stream_type(const char *) { return -1; }
    virtual int start_record(const char *) { return -1; }
    virtual int stop_record(record_ex_param *) { return -1; }
    virtual int capture_picture(const char *) { return -1; }
    virtual int adjust_render_frame_rect(const kv_rect *) { return -1; }
    virtual int set_color(const kv_color *) { return -1; }
    virtual int draw_rect(const kv_rect *, int) { return -1; }

protected:
    void *owner_;
    std::atomic<bool> running_{false};
    KvPlayHandle owner_play_ = nullptr;  // the play instance as the owner sees it
};

class onvif_preview : public onvif_base_instance {
public:
    onvif_preview(void *owner, void *deviceHandle);
    ~onvif_preview() override;

    // 0 started, -1 no stream, -3 the JSON text is not an object.
    int start(const _preview_param_ *param);
    int stop() override;
    int open_sound() override;
    int close_sound() override;
    int switch_stream_type(const char *json) override;
    int start_record(const char *json) override;
    int stop_record(record_ex_param *param) override;
    int capture_picture(const char *json) override;
    int adjust_render_frame_rect(const kv_rect *rect) override;
    int set_color(const kv_color *color) override;
    int draw_rect(const kv_rect *rect, int count) override;

    // "main stream" 0, "sub stream" 1, "mobile stream" 2, anything else 0.
    static uint8_t stream_type_of(const std::string &text);
    // The GUI's status text of a stream status code; null when none is sent.
    static const char *status_text(uint32_t code);

    const KvNetPreviewParam &stream_param() const { return param_; }
    int stream() const { return stream_; }

    static void data_callback(const char *frame, uint32_t length, void *user);
    static void status_callback(uint32_t code, void *user);

private:
    void *device_;
    KvNetPreviewParam param_{};
    int stream_ = 0;
    KvPlayHandle play_ = nullptr;
    kv_status_callback gui_status_ = nullptr;
    void *gui_user_ = nullptr;
    bool recording_ = false;
    bool sound_open_ = false;
};

// Snapshot taken by the camera and written by the adapter.
class onvif_capture_from_device {
public:
    // 0 taken, -1 refused, -3 the JSON text is not an object, -13 no device handle.
    int operator()(const char *json, void *deviceHandle);
    int last_result() const { return result_; }

private:
    int result_ = 0;
};

// The family's session kinds that an ONVIF device does not offer (no remote
// or local playback, record download or record search through the GUI's
// ONVIF device object): nothing creates them, and every operation answers -1.
class onvif_remote_playback : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
};
class onvif_local_playback : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
};
class onvif_download_record : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
};
class onvif_search_record : public onvif_base_instance {
public:
    using onvif_base_instance::onvif_base_instance;
};
