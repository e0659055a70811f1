#pragma once
// kv_* interface: live sessions, window operations, PTZ, talk.
#include "kv_api_types.h"

// Custom overlay pictures: an opaque draw record and the user pointer.
typedef void (*kv_draw_picture_callback)(void *drawInfo, void *user);

// Sees one network frame record (head and data) before it is played; only a
// frame for which it returns 1 goes on.
typedef int (*kv_frame_callback)(const char *frame, unsigned int length, void *user);

// Decoded audio of a talk session: the decoded block and the user pointer.
typedef int (*kv_decoded_audio_callback)(void *block, void *user);

// A snapshot encoded in memory: picture bytes, byte count, format, user pointer.
typedef void (*kv_capture_buffer_callback)(unsigned char *bytes, unsigned int count, int format, void *user);

// Request record of kv_start_preview; zero it before setting members.
struct _preview_param_ {
    void *device;
    const char *json;
    void *window;                        // ignored when picture_callback is set
    kv_status_callback status_callback;
    void *user;                          // handed back to every callback below
    kv_draw_callback draw_callback;      // player's overlay draw callback, or null
    void *picture_callback;              // decoded pictures to the caller instead of a window, or null
    const void *picture_bytes;           // BMP picture for the picture-callback registration, or null
    int32_t picture_length;
    kv_status_callback zoom_callback;    // zoom JSON, or null
    void *video_decode_callback;         // the player's hooks, in this order, or null
    void *video_render_callback;
    void *audio_decode_callback;
    void *decoded_audio_callback;
    kv_frame_callback frame_filter;      // or null
    uint8_t reserved[64];
};

// Start and end of a local record file, filled by kv_stop_record_ex.
struct record_ex_param {
    uint64_t begin;
    uint64_t end;
};

struct capture_picture_buf_param {
    int32_t format;
    kv_capture_buffer_callback callback;
    void *user;
};

struct talk_to_device_param {
    void *device;
    const char *json;
    kv_status_callback status_callback;
    kv_frame_callback frame_callback;    // device audio frames; only a frame for which it returns 1 is played
    void *user;
    kv_decoded_audio_callback decoded_audio_callback;
};

struct talk_to_channel_param {
    void *device;
    const char *json;
    kv_status_callback status_callback;
    kv_frame_callback frame_callback;
    void *user;
    kv_decoded_audio_callback decoded_audio_callback;
};

struct talk_send_record_data_param {
    void *session;
    const char *data;
    uint32_t length;
};

extern "C" {
// Live preview.
void* kv_start_preview(_preview_param_* param);
int kv_stop_preview(void* ses);

// Window operations of any session with a play instance.
int kv_get_decoded_frame(void* ses, int* hasFrame);
int kv_switch_stream_type(void* ses, const char* json);
int kv_set_play_mode(void* ses, const char* json);
int kv_request_more_frame(void* ses);
int kv_open_sound(void* ses);
int kv_close_sound(void* ses);
int kv_set_volume(void* ses, int volume);
int kv_get_volume(void* ses);
int kv_set_mute_on(void* ses);
int kv_set_mute_off(void* ses);
int kv_start_record(void* ses, const char* json);
int kv_stop_record(void* ses);
int kv_stop_record_ex(void* ses, record_ex_param* param);
int kv_manual_switch_record(void* ses, const char* json);
int kv_capture_picture(void* ses, const char* json);
int kv_capture_picture_to_buf(void* ses, capture_picture_buf_param* param);
int kv_set_video_proportion(void* ses, const char* json);
int kv_set_fishsye_mode(void* ses, kvFISHEYE_COMB_TYPE_E mode);
int kv_fisheye_mouse_control(void* ses, const char* json);
int kv_fisheye_ptz_control(void* ses, const char* json);
int kv_window_in_zoom_status(void* ses);
int kv_set_color(void* ses, const kv_color* color);
int kv_draw_line(void* ses, const kv_rect* rect, int lineWidth);
int kv_draw_rect(void* ses, const kv_rect* rect, int lineWidth);
int kv_draw_solid_rect(void* ses, const kv_rect* rect, int lineWidth, float alpha);
int kv_draw_hollow_circle(void* ses, const kv_rect* rect, int lineWidth);
int kv_draw_text(void* ses, const char* text, const kv_rect* rect);
int kv_upload_picture_from_memory(void* ses, const char* bytes, int length);
int kv_delete_picture(void* ses, int picture);
int kv_set_picture(void* ses, kv_draw_picture_callback cb, void* user);
int kv_draw_picture(void* ses, int picture, const kv_rect* rect, float alpha);
int kv_get_frame_width_and_height(void* ses, int* width, int* height);
int kv_adjust_render_frame_rect(void* ses, const kv_rect* rect);
int kv_get_stream_info(void* ses, char* buffer, int length);
int kv_get_net_stream_info(void* ses, char* buffer, int length);
int kv_play_lost(void* ses, const char* json);
int kv_play_reset(void* ses, const char* json);

// PTZ and pictures taken by the device.
int kv_ptz_control(void* dev, const char* json);
int kv_new_ptz_control(void* dev, const char* json);
int kv_capture_picture_from_device(void* dev, const char* json);

// Two-way talk.
void* kv_start_talk_to_device(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_talk_to_channel(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_talk_to_device_v1(talk_to_device_param* param);
void* kv_start_talk_to_channel_v1(talk_to_channel_param* param);
int kv_talk_send_record_data(talk_send_record_data_param* param);
int kv_stop_talk(void* ses);
}
