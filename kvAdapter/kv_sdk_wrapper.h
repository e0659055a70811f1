#pragma once
// The C interface of the device SDK wrapper (kv_*): JSON texts and small
// parameter records in, integers, opaque handles and JSON texts to callbacks
// out. Only the calls and records that the session layer uses are declared
// here; the wrapper itself lives in this folder's library.
#include <cstdint>

// Result code of the wrapper (0 success, negative failure).
typedef int32_t kv_error_code;

// Standard callback: a JSON text (valid only during the call) and the user pointer.
typedef void (*kv_status_callback)(const char *json, void *user);
// Named alarm and status messages of a logged-in device.
typedef void (*kv_alarm_json_callback)(const char *name, const char *json, void *user);
// Binary alarm and status records with their kind numbers.
typedef void (*kv_alarm_binary_callback)(int kind, const char *data, int length, void *user);
// Remote tests: the number reported by the test and its JSON result.
typedef void (*kv_remote_test_callback)(unsigned int type, const char *json, void *user);
// Firmware upgrade progress: the JSON text, the upgrade handle and the user pointer.
typedef void (*kv_upgrade_callback)(const char *json, void *handle, void *user);
// Face alarm report data: bytes, their length, a description JSON and the user pointer.
typedef void (*kv_face_data_callback)(const char *data, int length, const char *json, void *user);
// Face parameter data: bytes and their length.
typedef void (*kv_face_op_data_callback)(const char *data, int length, void *user);
// Local thumbnails: picture bytes, length, a JSON text and the user pointer.
typedef void (*kv_local_thumbnail_callback)(const char *bytes, int length, const char *json, void *user);
// Custom overlay pictures: an opaque draw record and the user pointer.
typedef void (*kv_draw_picture_callback)(void *drawInfo, void *user);
// Overlay drawing and picture callbacks of the play sessions (opaque to the GUI).
typedef void (*kv_draw_callback)(void *drawInfo, void *user);
typedef void (*kv_picture_callback)(const char *bytes, int length, void *user);
// Messages of a local player (a message code and the user pointer).
typedef void (*kv_player_message_callback)(int message, void *user);

struct kv_rect {
    float left;
    float top;
    float right;
    float bottom;
};

struct kv_color {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

enum kvFISHEYE_COMB_TYPE_E : int32_t {
    KV_FISHEYE_COMB_NONE = 0,
};

struct device_login_param {
    void *device;
    const char *json;
    kv_status_callback status_callback;
    kv_alarm_json_callback alarm_json_callback;
    kv_alarm_binary_callback alarm_binary_callback;
    void *user;
};

struct _preview_param_ {
    void *device;
    const char *json;
    void *window;
    kv_status_callback status_callback;
    void *user;
    kv_draw_callback draw_callback;
    void *picture_callback;
    void *callback_set;
    void *second_picture_callback;
    int32_t second_picture_size;
};

struct remote_playback_param {
    void *device;
    const char *json;
    void *window;
    kv_status_callback status_callback;
    void *user;
    kv_draw_callback draw_callback;
};

struct _local_playback_param_ {
    const char *json;
    void *window;
    kv_status_callback status_callback;
    void *user;
    void *message_callback;
};

struct sync_playback_param {
    void **sessions;
    int32_t count;
    kv_status_callback status_callback;
    void *user;
};

// Start and end of a local record file, filled by kv_stop_record_ex.
struct record_ex_param {
    uint64_t begin;
    uint64_t end;
    uint8_t reserved[64];
};

struct simple_command_param {
    uint32_t command;
    uint32_t param;
    void *data;
    uint32_t data_length;
    void *reply;
    int32_t reply_length;
    uint8_t reserved[64];
};

struct human_face_alarm_report_param {
    void *device;
    kv_face_data_callback data_callback;
    kv_status_callback status_callback;
    void *user;
};

struct human_face_param {
    void *device;
    kv_face_op_data_callback data_callback;
    kv_status_callback status_callback;
    void *user;
};

struct async_query_json_param {
    int32_t message;
    const char *json;
    kv_status_callback callback;
    void *user;
};

struct async_set_json_param {
    int32_t message;
    const char *json;
    kv_status_callback callback;
    void *user;
};

struct get_file_time_v1_param {
    const char *json;
    char *out;
    int32_t size;
};

struct capture_picture_buf_param {
    char *buffer;
    int32_t size;
    int32_t length;
};

struct init_log_ex_param {
    const char *json;
    void (*log_callback)(const char *line, int zero);
};

struct cms_register_callback_param {
    kv_remote_test_callback callback;
    void *user;
};

struct http_client_param {
    void *device;
    const char *json;
    kv_status_callback callback;
    void *user;
};

extern "C" {
int kv_search_device(const char* json, kv_status_callback cb, void* user);
void* kv_create_device(void);
int kv_destroy_device(void* dev);
int kv_device_login_ex(device_login_param* param);
int kv_device_logout(void* dev);
int kv_get_login_rsp(void* dev, char* buf, int size);
int kv_get_device_type(void* dev);
int kv_get_channel_number(void* dev);
int kv_get_analogy_channel_number(void* dev);
void* kv_start_preview(_preview_param_* param);
int kv_stop_preview(void* ses);
int kv_open_sound(void* ses);
int kv_close_sound(void* ses);
int kv_set_volume(void* ses, int volume);
int kv_start_record(void* ses, const char* json);
int kv_stop_record_ex(void* ses, record_ex_param* param);
int kv_capture_picture(void* ses, const char* json);
int kv_switch_stream_type(void* ses, const char* json);
int kv_ptz_control(void* dev, const char* json);
void* kv_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user);
int kv_stop_search_record(void* ses);
int kv_stop_download(void* ses);
void* kv_start_local_playback(_local_playback_param_* param, kv_error_code& error);
void* kv_start_remote_playback(remote_playback_param* param);
int kv_stop_playback(void* ses);
int kv_get_volume(void* ses);
int kv_seek_by_time(void* ses, const char* json);
int kv_set_play_mode(void* ses, const char* json);
int kv_capture_picture_from_device(void* dev, const char* json);
int kv_query_param(void* dev, const char* json, char* buf, int size);
int kv_set_param(void* dev, const char* json, const char* param);
int kv_set_color(void* ses, const kv_color* color);
int kv_draw_rect(void* ses, const kv_rect* rect, int lineWidth);
int kv_adjust_render_frame_rect(void* ses, const kv_rect* rect);
int kv_send_simple_command(void* dev, simple_command_param* param);
int kv_sdk_wrapper_init(const char* json);
int kv_sdk_wrapper_uninit(const char* json);
int kv_init_log(const char* json);
int kv_init_log_ex(init_log_ex_param* param);
int kv_modify_device(const char* json);
int kv_set_mute_on(void* ses);
int kv_set_mute_off(void* ses);
int kv_capture_picture_to_buf(void* ses, capture_picture_buf_param* param);
int kv_seek_by_time_v1(void* ses, const char* json);
int kv_get_file_key_frame_count(const char* path);
int kv_seek_by_key_frame_index(void* ses, int index);
int kv_set_video_proportion(void* ses, const char* json);
int kv_set_fishsye_mode(void* ses, kvFISHEYE_COMB_TYPE_E mode);
int kv_fisheye_mouse_control(void* ses, const char* json);
int kv_fisheye_ptz_control(void* ses, const char* json);
int kv_stop_talk(void* ses);
int kv_stop_convert_file(void* ses);
int kv_remote_test(void* dev, unsigned int type, const char* json, kv_remote_test_callback cb, void* user);
int kv_stop_playback_thumbnails(void* ses);
int kv_input_local_playback_time(void* ses, unsigned long long time);
int kv_stop_local_playback_thumbnails(void* ses);
int kv_destroy_p2p_resource_enter_background(void);
int kv_stop_human_face_alarm_report(void* ses);
int kv_send_human_face_param(void* ses, const char* data, int length);
int kv_stop_human_face_param(void* ses);
int kv_reset_connection(void* dev);
int kv_query_simple_command(void* dev, simple_command_param* param);
int kv_draw_line(void* ses, const kv_rect* rect, int lineWidth);
int kv_draw_solid_rect(void* ses, const kv_rect* rect, int lineWidth, float alpha);
int kv_draw_hollow_circle(void* ses, const kv_rect* rect, int lineWidth);
int kv_draw_text(void* ses, const char* text, const kv_rect* rect);
int kv_delete_picture(void* ses, int picture);
int kv_set_picture(void* ses, kv_draw_picture_callback cb, void* user);
int kv_draw_picture(void* ses, int picture, const kv_rect* rect, float alpha);
int kv_get_frame_width_and_height(void* ses, int* width, int* height);
int kv_stop_upgrade(void* ses);
int kv_stop_async_json(void* dev, void* request);
int kv_manual_switch_record(void* ses, const char* json);
int kv_cms_register_callback(void* dev, cms_register_callback_param* param);
int kv_stop_p2p_tunnel(void* ses);
int kv_stop_http_client(void* ses);
int kv_clear_resources_shortage(void);
int kv_play_lost(void* ses, const char* json);
int kv_play_reset(void* ses, const char* json);
int kv_has_authority(void* dev, const char* json);
int kv_has_ability(void* dev, const char* json);
int kv_get_decoded_frame(void* ses, int* hasFrame);
int kv_window_in_zoom_status(void* ses);
int kv_upload_picture_from_memory(void* ses, const char* bytes, int length);
void* kv_start_sync_playback(sync_playback_param* param);
void* kv_start_talk_to_device(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_talk_to_channel(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_convert_file(const char* json, kv_status_callback cb, void* user);
void* kv_start_playback_thumbnails(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_local_playback_thumbnails(const char* json, kv_local_thumbnail_callback cb, void* user);
void* kv_start_human_face_alarm_report(human_face_alarm_report_param* param);
void* kv_start_human_face_param(human_face_param* param);
void* kv_start_upgrade(void* dev, const char* json, kv_upgrade_callback cb, void* user);
int kv_start_async_query_json(void* dev, async_query_json_param* param);
int kv_start_async_set_json(void* dev, async_set_json_param* param);
void* kv_start_p2p_tunnel(const char* json, kv_status_callback cb, void* user);
void* kv_start_http_client(http_client_param* param);
int kv_get_file_time(const char* path, char* buf, int size);
int kv_get_current_time(void* ses, char* buf, int size);
unsigned long long kv_get_current_time_millisecond(void* ses);
int kv_get_file_time_v1(get_file_time_v1_param* param);
}
