#pragma once
// The vendor dispatch: one qt_* function per device library operation. Each
// takes the device's vendor (factory) type first, reduces it (6 and 7 are the
// line's own devices) and forwards to the back end that serves it: kv_* for
// the line's own library, hik_* and dh_* (fixed answers), onvif_* for ONVIF
// cameras. No state, no locks.
#include "kv_sdk_wrapper.h"

typedef int VendorType;

enum : int {
    kVendorOwn = 0,
    kVendorHik = 1,
    kVendorDh = 2,
    kVendorOnvif = 3,
};

// Vendor of a stored factory type: 6 and 7 are the line's own devices
// (kVendorOwn); every other value is its own vendor.
inline int kvVendorOf(int factoryType)
{
    return (factoryType == 6 || factoryType == 7) ? int(kVendorOwn) : factoryType;
}

// Builds the login record from its six values and dispatches it.
int qt_device_login(VendorType vendor, void *dev, const char *json, kv_status_callback statusCb,
                    kv_alarm_json_callback alarmCb, kv_alarm_binary_callback binaryCb, void *user);
int qt_search_device_stop(VendorType vendor);
int qt_get_file_time(VendorType vendor, const char *path, char *buf, int size);
int qt_get_current_time(VendorType vendor, void *ses, char *buf, int size);
unsigned long long qt_get_current_time_millisecond(VendorType vendor, void *ses);
int qt_query_param_config(VendorType vendor, void *dev, const char *json, char *out, int size);
int qt_set_param_config(VendorType vendor, void *dev, const char *json, char *out);
int qt_get_service_config(VendorType vendor, void *dev, char *out, int size);

int qt_search_device(VendorType vendor, const char* json, kv_status_callback cb, void* user);
void* qt_create_device(VendorType vendor);
int qt_destroy_device(VendorType vendor, void* dev);
int qt_device_login_ex(VendorType vendor, device_login_param* param);
int qt_device_logout(VendorType vendor, void* dev);
int qt_get_login_rsp(VendorType vendor, void* dev, char* buf, int size);
int qt_get_device_type(VendorType vendor, void* dev);
int qt_get_channel_number(VendorType vendor, void* dev);
int qt_get_analogy_channel_number(VendorType vendor, void* dev);
void* qt_start_preview(VendorType vendor, _preview_param_* param);
int qt_stop_preview(VendorType vendor, void* ses);
int qt_open_sound(VendorType vendor, void* ses);
int qt_close_sound(VendorType vendor, void* ses);
int qt_set_volume(VendorType vendor, void* ses, int volume);
int qt_start_record(VendorType vendor, void* ses, const char* json);
int qt_stop_record(VendorType vendor, void* ses, record_ex_param* param);
int qt_capture_picture(VendorType vendor, void* ses, const char* json);
int qt_switch_stream_type(VendorType vendor, void* ses, const char* json);
int qt_ptz_control(VendorType vendor, void* dev, const char* json);
void* qt_search_record_by_month(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
void* qt_search_record_by_day(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
void* qt_start_download_by_file(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
void* qt_start_download_by_time(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
int qt_stop_search_record(VendorType vendor, void* ses);
int qt_stop_download(VendorType vendor, void* ses);
// A queued download by file holds the record copy its "rsp" names (the line's
// own library only; -1 elsewhere) and lets it go when it leaves the queue.
int qt_hold_record_copy(VendorType vendor, unsigned long long rsp);
int qt_release_record_copy(VendorType vendor, unsigned long long rsp);
void* qt_start_local_playback(VendorType vendor, _local_playback_param_* param, kv_error_code& error);
void* qt_start_remote_playback(VendorType vendor, remote_playback_param* param);
int qt_stop_playback(VendorType vendor, void* ses);
int qt_get_volume(VendorType vendor, void* ses);
int qt_seek_by_time(VendorType vendor, void* ses, const char* json);
int qt_set_play_mode(VendorType vendor, void* ses, const char* json);
int qt_capture_picture_from_device(VendorType vendor, void* dev, const char* json);
int qt_query_param(VendorType vendor, void* dev, const char* json, char* buf, int size);
int qt_set_param(VendorType vendor, void* dev, const char* json, const char* param);
int qt_set_color(VendorType vendor, void* ses, const kv_color* color);
int qt_draw_rect(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth);
int qt_adjust_render_frame_rect(VendorType vendor, void* ses, const kv_rect* rect);
int qt_send_simple_command(VendorType vendor, void* dev, simple_command_param* param);
int qt_sdk_wrapper_init(VendorType vendor, const char* json);
int qt_sdk_wrapper_uninit(VendorType vendor, const char* json);
int qt_init_log(VendorType vendor, const char* json);
int qt_init_log_ex(VendorType vendor, init_log_ex_param* param);
int qt_modify_device(VendorType vendor, const char* json);
int qt_set_mute_on(VendorType vendor, void* ses);
int qt_set_mute_off(VendorType vendor, void* ses);
int qt_capture_picture_to_buf(VendorType vendor, void* ses, capture_picture_buf_param* param);
int qt_seek_by_time_v1(VendorType vendor, void* ses, const char* json);
int qt_get_file_key_frame_count(VendorType vendor, const char* path);
int qt_seek_by_key_frame_index(VendorType vendor, void* ses, int index);
int qt_set_video_proportion(VendorType vendor, void* ses, const char* json);
int qt_set_fishsye_mode(VendorType vendor, void* ses, kvFISHEYE_COMB_TYPE_E mode);
int qt_fisheye_mouse_control(VendorType vendor, void* ses, const char* json);
int qt_fisheye_ptz_control(VendorType vendor, void* ses, const char* json);
int qt_stop_talk(VendorType vendor, void* ses);
int qt_stop_convert_file(VendorType vendor, void* ses);
int qt_remote_test(VendorType vendor, void* dev, unsigned int type, const char* json, kv_remote_test_callback cb, void* user);
int qt_stop_playback_thumbnails(VendorType vendor, void* ses);
int qt_input_local_playback_time(VendorType vendor, void* ses, unsigned long long time);
int qt_stop_local_playback_thumbnails(VendorType vendor, void* ses);
int qt_destroy_p2p_resource_enter_background(VendorType vendor);
int qt_stop_human_face_alarm_report(VendorType vendor, void* ses);
int qt_send_human_face_param(VendorType vendor, void* ses, const char* data, int length);
int qt_stop_human_face_param(VendorType vendor, void* ses);
int qt_reset_connection(VendorType vendor, void* dev);
int qt_query_simple_command(VendorType vendor, void* dev, simple_command_param* param);
int qt_draw_line(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth);
int qt_draw_solid_rect(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth, float alpha);
int qt_draw_hollow_circle(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth);
int qt_draw_text(VendorType vendor, void* ses, const char* text, const kv_rect* rect);
int qt_delete_picture(VendorType vendor, void* ses, int picture);
int qt_set_picture(VendorType vendor, void* ses, kv_draw_picture_callback cb, void* user);
int qt_draw_picture(VendorType vendor, void* ses, int picture, const kv_rect* rect, float alpha);
int qt_get_frame_width_and_height(VendorType vendor, void* ses, int* width, int* height);
int qt_stop_upgrade(VendorType vendor, void* ses);
int qt_stop_async_json(VendorType vendor, void* dev, void* request);
int qt_manual_switch_record(VendorType vendor, void* ses, const char* json);
int qt_cms_register_callback(VendorType vendor, void* dev, cms_register_callback_param* param);
int qt_stop_p2p_tunnel(VendorType vendor, void* ses);
int qt_stop_http_client(VendorType vendor, void* ses);
int qt_clear_resources_shortage(VendorType vendor);
int qt_play_lost(VendorType vendor, void* ses, const char* json);
int qt_play_reset(VendorType vendor, void* ses, const char* json);
int qt_has_authority(VendorType vendor, void* dev, const char* json);
int qt_has_ability(VendorType vendor, void* dev, const char* json);
int qt_get_decoded_frame(VendorType vendor, void* ses, int* hasFrame);
int qt_window_in_zoom_status(VendorType vendor, void* ses);
int qt_upload_picture_from_memory(VendorType vendor, void* ses, const char* bytes, int length);
void* qt_start_sync_playback(VendorType vendor, sync_playback_param* param);
void* qt_start_talk_to_device(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
void* qt_start_talk_to_channel(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
void* qt_start_convert_file(VendorType vendor, const char* json, kv_status_callback cb, void* user);
void* qt_start_playback_thumbnails(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user);
void* qt_start_local_playback_thumbnails(VendorType vendor, const char* json, kv_local_thumbnail_callback cb, void* user);
void* qt_start_human_face_alarm_report(VendorType vendor, human_face_alarm_report_param* param);
void* qt_start_human_face_param(VendorType vendor, human_face_param* param);
void* qt_start_upgrade(VendorType vendor, void* dev, const char* json, kv_upgrade_callback cb, void* user);
int qt_start_async_query_json(VendorType vendor, void* dev, async_query_json_param* param);
int qt_start_async_set_json(VendorType vendor, void* dev, async_set_json_param* param);
void* qt_start_p2p_tunnel(VendorType vendor, const char* json, kv_status_callback cb, void* user);
void* qt_start_http_client(VendorType vendor, http_client_param* param);
