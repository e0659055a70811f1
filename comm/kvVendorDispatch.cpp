#include "kvVendorDispatch.h"

#include "kvOtherVendors.h"

int qt_device_login(VendorType vendor, void *dev, const char *json, kv_status_callback statusCb,
                    kv_alarm_json_callback alarmCb, kv_alarm_binary_callback binaryCb, void *user)
{
    device_login_param param{};
    param.device = dev;
    param.json = json;
    param.status_callback = statusCb;
    param.alarm_json_callback = alarmCb;
    param.alarm_binary_callback = binaryCb;
    param.user = user;
    return qt_device_login_ex(vendor, &param);
}

int qt_search_device_stop(VendorType vendor)
{
    // The line's own search is stopped through its search object.
    switch (kvVendorOf(vendor)) {
    case kVendorHik: return hik_search_device_stop();
    case kVendorDh: return dh_search_device_stop();
    case kVendorOnvif: return onvif_search_device_stop();
    default: return -1;
    }
}

int qt_get_file_time(VendorType vendor, const char *path, char *buf, int size)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn:
    case kVendorOnvif: return kv_get_file_time(path, buf, size);
    case kVendorHik: return hik_get_file_time(path, buf, size);
    case kVendorDh: return dh_get_file_time(path, buf, size);
    default: return -1;
    }
}

int qt_get_current_time(VendorType vendor, void *ses, char *buf, int size)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn:
    case kVendorOnvif: return kv_get_current_time(ses, buf, size);
    case kVendorHik: return hik_get_current_time(ses, buf, size);
    case kVendorDh: return dh_get_current_time(ses, buf, size);
    default: return -1;
    }
}

unsigned long long qt_get_current_time_millisecond(VendorType vendor, void *ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_current_time_millisecond(ses);
    case kVendorDh: return dh_get_current_time_millisecond(ses);
    default: return 0;
    }
}

int qt_query_param_config(VendorType vendor, void *dev, const char *json, char *out, int size)
{
    switch (kvVendorOf(vendor)) {
    case kVendorHik: return hik_get_dvr_config(dev, json, out, size);
    case kVendorOnvif: return onvif_query_param(dev, json, out, size);
    default: return -1;
    }
}

int qt_set_param_config(VendorType vendor, void *dev, const char *json, char *out)
{
    switch (kvVendorOf(vendor)) {
    case kVendorHik: return hik_set_dvr_config(dev, json, out);
    case kVendorOnvif: return onvif_set_param(dev, json, out);
    default: return -1;
    }
}

int qt_get_service_config(VendorType vendor, void *dev, char *out, int size)
{
    if (kvVendorOf(vendor) == kVendorOnvif)
        return onvif_get_service_pages(dev, out, size);
    return -1;
}

int qt_search_device(VendorType vendor, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_search_device(json, cb, user);
    case kVendorHik: return hik_search_device_start(json, cb, user);
    case kVendorDh: return dh_search_device_start(json, cb, user);
    case kVendorOnvif: return onvif_search_device_start(json, cb, user);
    default: return -1;
    }
}

void* qt_create_device(VendorType vendor)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_create_device();
    case kVendorHik: return hik_create_device();
    case kVendorDh: return dh_create_device();
    case kVendorOnvif: return onvif_create_device();
    default: return nullptr;
    }
}

int qt_destroy_device(VendorType vendor, void* dev)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_destroy_device(dev);
    case kVendorHik: return hik_destroy_device(dev);
    case kVendorDh: return dh_destroy_device(dev);
    case kVendorOnvif: return onvif_destroy_device(dev);
    default: return -1;
    }
}

int qt_device_login_ex(VendorType vendor, device_login_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_device_login_ex(param);
    case kVendorHik: return hik_device_login(param);
    case kVendorDh: return dh_device_login(param);
    case kVendorOnvif: return onvif_device_login(param);
    default: return -1;
    }
}

int qt_device_logout(VendorType vendor, void* dev)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_device_logout(dev);
    case kVendorHik: return hik_device_logout(dev);
    case kVendorDh: return dh_device_logout(dev);
    case kVendorOnvif: return onvif_device_logout(dev);
    default: return -1;
    }
}

int qt_get_login_rsp(VendorType vendor, void* dev, char* buf, int size)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_login_rsp(dev, buf, size);
    case kVendorHik: return hik_get_login_rsp(dev, buf, size);
    case kVendorDh: return dh_get_login_rsp(dev, buf, size);
    case kVendorOnvif: return onvif_get_login_rsp(dev, buf, size);
    default: return -1;
    }
}

int qt_get_device_type(VendorType vendor, void* dev)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_device_type(dev);
    case kVendorHik: return hik_get_device_type(dev);
    case kVendorDh: return dh_get_device_type(dev);
    case kVendorOnvif: return onvif_get_device_type(dev);
    default: return -1;
    }
}

int qt_get_channel_number(VendorType vendor, void* dev)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_channel_number(dev);
    case kVendorHik: return hik_get_channel_number(dev);
    case kVendorDh: return dh_get_channel_number(dev);
    case kVendorOnvif: return onvif_get_channel_number(dev);
    default: return -1;
    }
}

int qt_get_analogy_channel_number(VendorType vendor, void* dev)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_analogy_channel_number(dev);
    case kVendorHik: return hik_get_analogy_channel_number(dev);
    case kVendorDh: return dh_get_analogy_channel_number(dev);
    case kVendorOnvif: return onvif_get_analogy_channel_number(dev);
    default: return -1;
    }
}

void* qt_start_preview(VendorType vendor, _preview_param_* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_preview(param);
    case kVendorHik: return hik_start_preview(param);
    case kVendorDh: return dh_start_preview(param);
    case kVendorOnvif: return onvif_start_preview(param);
    default: return nullptr;
    }
}

int qt_stop_preview(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_preview(ses);
    case kVendorHik: return hik_stop_preview(ses);
    case kVendorDh: return dh_stop_preview(ses);
    case kVendorOnvif: return onvif_stop_preview(ses);
    default: return -1;
    }
}

int qt_open_sound(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_open_sound(ses);
    case kVendorHik: return hik_open_sound(ses);
    case kVendorDh: return dh_open_sound(ses);
    case kVendorOnvif: return onvif_open_sound(ses);
    default: return -1;
    }
}

int qt_close_sound(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_close_sound(ses);
    case kVendorHik: return hik_close_sound(ses);
    case kVendorDh: return dh_close_sound(ses);
    case kVendorOnvif: return onvif_close_sound(ses);
    default: return -1;
    }
}

int qt_set_volume(VendorType vendor, void* ses, int volume)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_volume(ses, volume);
    case kVendorHik: return hik_set_volume(ses, volume);
    case kVendorDh: return dh_set_volume(ses, volume);
    case kVendorOnvif: return onvif_set_volume(ses, volume);
    default: return -1;
    }
}

int qt_start_record(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_record(ses, json);
    case kVendorHik: return hik_start_record(ses, json);
    case kVendorDh: return dh_start_record(ses, json);
    case kVendorOnvif: return onvif_start_record(ses, json);
    default: return -1;
    }
}

int qt_stop_record(VendorType vendor, void* ses, record_ex_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_record_ex(ses, param);
    case kVendorHik: return hik_stop_record(ses);
    case kVendorDh: return dh_stop_record(ses);
    case kVendorOnvif: return onvif_stop_record(ses, param);
    default: return -1;
    }
}

int qt_capture_picture(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_capture_picture(ses, json);
    case kVendorHik: return hik_capture_picture(ses, json);
    case kVendorDh: return dh_capture_picture(ses, json);
    case kVendorOnvif: return onvif_capture_picture(ses, json);
    default: return -1;
    }
}

int qt_switch_stream_type(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_switch_stream_type(ses, json);
    case kVendorHik: return hik_switch_stream_type(ses, json);
    case kVendorDh: return dh_switch_stream_type(ses, json);
    case kVendorOnvif: return onvif_switch_stream_type(ses, json);
    default: return -1;
    }
}

int qt_ptz_control(VendorType vendor, void* dev, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_ptz_control(dev, json);
    case kVendorHik: return hik_ptz_control(dev, json);
    case kVendorDh: return dh_ptz_control(dev, json);
    case kVendorOnvif: return onvif_ptz_control(dev, json);
    default: return -1;
    }
}

void* qt_search_record_by_month(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_search_record_by_month(dev, json, cb, user);
    case kVendorHik: return hik_search_record_by_month(dev, json, cb, user);
    case kVendorDh: return dh_search_record_by_month(dev, json, cb, user);
    default: return nullptr;
    }
}

void* qt_search_record_by_day(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_search_record_by_day(dev, json, cb, user);
    case kVendorHik: return hik_search_record_by_day(dev, json, cb, user);
    case kVendorDh: return dh_search_record_by_day(dev, json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_download_by_file(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_download_by_file(dev, json, cb, user);
    case kVendorHik: return hik_start_download_by_file(dev, json, cb, user);
    case kVendorDh: return dh_start_download_by_file(dev, json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_download_by_time(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_download_by_time(dev, json, cb, user);
    case kVendorHik: return hik_start_download_by_time(dev, json, cb, user);
    case kVendorDh: return dh_start_download_by_time(dev, json, cb, user);
    default: return nullptr;
    }
}

int qt_stop_search_record(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_search_record(ses);
    case kVendorHik: return hik_stop_search_record(ses);
    case kVendorDh: return dh_stop_search_record(ses);
    default: return -1;
    }
}

int qt_stop_download(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_download(ses);
    case kVendorHik: return hik_stop_download(ses);
    case kVendorDh: return dh_stop_download(ses);
    default: return -1;
    }
}

int qt_hold_record_copy(VendorType vendor, unsigned long long rsp)
{
    return kvVendorOf(vendor) == kVendorOwn ? kv_hold_record_copy(rsp) : -1;
}

int qt_release_record_copy(VendorType vendor, unsigned long long rsp)
{
    return kvVendorOf(vendor) == kVendorOwn ? kv_release_record_copy(rsp) : -1;
}

void* qt_start_local_playback(VendorType vendor, _local_playback_param_* param, kv_error_code& error)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_local_playback(param, error);
    case kVendorHik: return hik_start_local_playback(param);
    case kVendorDh: return dh_start_local_playback(param);
    default: return nullptr;
    }
}

void* qt_start_remote_playback(VendorType vendor, remote_playback_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_remote_playback(param);
    case kVendorHik: return hik_start_remote_playback(param);
    case kVendorDh: return dh_start_remote_playback(param);
    default: return nullptr;
    }
}

int qt_stop_playback(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_playback(ses);
    case kVendorHik: return hik_stop_playback(ses);
    case kVendorDh: return dh_stop_playback(ses);
    default: return -1;
    }
}

int qt_get_volume(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_volume(ses);
    case kVendorHik: return hik_get_volume(ses);
    case kVendorDh: return dh_get_volume(ses);
    default: return -1;
    }
}

int qt_seek_by_time(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_seek_by_time(ses, json);
    case kVendorHik: return hik_seek_by_time(ses, json);
    case kVendorDh: return dh_seek_by_time(ses, json);
    default: return -1;
    }
}

int qt_set_play_mode(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_play_mode(ses, json);
    case kVendorHik: return hik_set_play_mode(ses, json);
    case kVendorDh: return dh_set_play_mode(ses, json);
    default: return -1;
    }
}

int qt_capture_picture_from_device(VendorType vendor, void* dev, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_capture_picture_from_device(dev, json);
    case kVendorOnvif: return onvif_capture_picture_from_device(dev, json);
    default: return -1;
    }
}

int qt_query_param(VendorType vendor, void* dev, const char* json, char* buf, int size)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_query_param(dev, json, buf, size);
    case kVendorOnvif: return onvif_query_param(dev, json, buf, size);
    default: return -1;
    }
}

int qt_set_param(VendorType vendor, void* dev, const char* json, const char* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_param(dev, json, param);
    case kVendorOnvif: return onvif_set_param(dev, json, param);
    default: return -1;
    }
}

int qt_set_color(VendorType vendor, void* ses, const kv_color* color)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_color(ses, color);
    case kVendorOnvif: return onvif_set_color(ses, color);
    default: return -1;
    }
}

int qt_draw_rect(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_draw_rect(ses, rect, lineWidth);
    case kVendorOnvif: return onvif_draw_rect(ses, rect, lineWidth);
    default: return -1;
    }
}

int qt_adjust_render_frame_rect(VendorType vendor, void* ses, const kv_rect* rect)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_adjust_render_frame_rect(ses, rect);
    case kVendorOnvif: return onvif_adjust_render_frame_rect(ses, rect);
    default: return -1;
    }
}

int qt_send_simple_command(VendorType vendor, void* dev, simple_command_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_send_simple_command(dev, param);
    case kVendorHik: return hik_send_simple_command(dev, param);
    default: return -1;
    }
}

int qt_sdk_wrapper_init(VendorType vendor, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_sdk_wrapper_init(json);
    default: return -1;
    }
}

int qt_sdk_wrapper_uninit(VendorType vendor, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_sdk_wrapper_uninit(json);
    default: return -1;
    }
}

int qt_init_log(VendorType vendor, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_init_log(json);
    default: return -1;
    }
}

int qt_init_log_ex(VendorType vendor, init_log_ex_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_init_log_ex(param);
    default: return -1;
    }
}

int qt_modify_device(VendorType vendor, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_modify_device(json);
    default: return -1;
    }
}

int qt_set_mute_on(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_mute_on(ses);
    default: return -1;
    }
}

int qt_set_mute_off(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_mute_off(ses);
    default: return -1;
    }
}

int qt_capture_picture_to_buf(VendorType vendor, void* ses, capture_picture_buf_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_capture_picture_to_buf(ses, param);
    default: return -1;
    }
}

int qt_seek_by_time_v1(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_seek_by_time_v1(ses, json);
    default: return -1;
    }
}

int qt_get_file_key_frame_count(VendorType vendor, const char* path)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_file_key_frame_count(path);
    default: return -1;
    }
}

int qt_seek_by_key_frame_index(VendorType vendor, void* ses, int index)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_seek_by_key_frame_index(ses, index);
    default: return -1;
    }
}

int qt_set_video_proportion(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_video_proportion(ses, json);
    default: return -1;
    }
}

int qt_set_fishsye_mode(VendorType vendor, void* ses, kvFISHEYE_COMB_TYPE_E mode)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_fishsye_mode(ses, mode);
    default: return -1;
    }
}

int qt_fisheye_mouse_control(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_fisheye_mouse_control(ses, json);
    default: return -1;
    }
}

int qt_fisheye_ptz_control(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_fisheye_ptz_control(ses, json);
    default: return -1;
    }
}

int qt_stop_talk(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_talk(ses);
    default: return -1;
    }
}

int qt_stop_convert_file(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_convert_file(ses);
    default: return -1;
    }
}

int qt_remote_test(VendorType vendor, void* dev, unsigned int type, const char* json, kv_remote_test_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_remote_test(dev, type, json, cb, user);
    default: return -1;
    }
}

int qt_stop_playback_thumbnails(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_playback_thumbnails(ses);
    default: return -1;
    }
}

int qt_input_local_playback_time(VendorType vendor, void* ses, unsigned long long time)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_input_local_playback_time(ses, time);
    default: return -1;
    }
}

int qt_stop_local_playback_thumbnails(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_local_playback_thumbnails(ses);
    default: return -1;
    }
}

int qt_destroy_p2p_resource_enter_background(VendorType vendor)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_destroy_p2p_resource_enter_background();
    default: return -1;
    }
}

int qt_stop_human_face_alarm_report(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_human_face_alarm_report(ses);
    default: return -1;
    }
}

int qt_send_human_face_param(VendorType vendor, void* ses, const char* data, int length)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_send_human_face_param(ses, data, length);
    default: return -1;
    }
}

int qt_stop_human_face_param(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_human_face_param(ses);
    default: return -1;
    }
}

int qt_reset_connection(VendorType vendor, void* dev)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_reset_connection(dev);
    default: return -1;
    }
}

int qt_query_simple_command(VendorType vendor, void* dev, simple_command_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_query_simple_command(dev, param);
    default: return -1;
    }
}

int qt_draw_line(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_draw_line(ses, rect, lineWidth);
    default: return -1;
    }
}

int qt_draw_solid_rect(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth, float alpha)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_draw_solid_rect(ses, rect, lineWidth, alpha);
    default: return -1;
    }
}

int qt_draw_hollow_circle(VendorType vendor, void* ses, const kv_rect* rect, int lineWidth)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_draw_hollow_circle(ses, rect, lineWidth);
    default: return -1;
    }
}

int qt_draw_text(VendorType vendor, void* ses, const char* text, const kv_rect* rect)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_draw_text(ses, text, rect);
    default: return -1;
    }
}

int qt_delete_picture(VendorType vendor, void* ses, int picture)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_delete_picture(ses, picture);
    default: return -1;
    }
}

int qt_set_picture(VendorType vendor, void* ses, kv_draw_picture_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_set_picture(ses, cb, user);
    default: return -1;
    }
}

int qt_draw_picture(VendorType vendor, void* ses, int picture, const kv_rect* rect, float alpha)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_draw_picture(ses, picture, rect, alpha);
    default: return -1;
    }
}

int qt_get_frame_width_and_height(VendorType vendor, void* ses, int* width, int* height)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_frame_width_and_height(ses, width, height);
    default: return -1;
    }
}

int qt_stop_upgrade(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_upgrade(ses);
    default: return -1;
    }
}

int qt_stop_async_json(VendorType vendor, void* dev, void* request)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_async_json(dev, request);
    default: return -1;
    }
}

int qt_manual_switch_record(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_manual_switch_record(ses, json);
    default: return -1;
    }
}

int qt_cms_register_callback(VendorType vendor, void* dev, cms_register_callback_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_cms_register_callback(dev, param);
    default: return -1;
    }
}

int qt_stop_p2p_tunnel(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_p2p_tunnel(ses);
    default: return -1;
    }
}

int qt_stop_http_client(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_stop_http_client(ses);
    default: return -1;
    }
}

int qt_clear_resources_shortage(VendorType vendor)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_clear_resources_shortage();
    default: return -1;
    }
}

int qt_play_lost(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_play_lost(ses, json);
    default: return -1;
    }
}

int qt_play_reset(VendorType vendor, void* ses, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_play_reset(ses, json);
    default: return -1;
    }
}

int qt_has_authority(VendorType vendor, void* dev, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_has_authority(dev, json);
    default: return 0;
    }
}

int qt_has_ability(VendorType vendor, void* dev, const char* json)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_has_ability(dev, json);
    default: return 0;
    }
}

int qt_get_decoded_frame(VendorType vendor, void* ses, int* hasFrame)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_get_decoded_frame(ses, hasFrame);
    default: return 0;
    }
}

int qt_window_in_zoom_status(VendorType vendor, void* ses)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_window_in_zoom_status(ses);
    default: return 0;
    }
}

int qt_upload_picture_from_memory(VendorType vendor, void* ses, const char* bytes, int length)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_upload_picture_from_memory(ses, bytes, length);
    default: return 0;
    }
}

void* qt_start_sync_playback(VendorType vendor, sync_playback_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_sync_playback(param);
    default: return nullptr;
    }
}

void* qt_start_talk_to_device(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_talk_to_device(dev, json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_talk_to_channel(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_talk_to_channel(dev, json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_convert_file(VendorType vendor, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_convert_file(json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_playback_thumbnails(VendorType vendor, void* dev, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_playback_thumbnails(dev, json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_local_playback_thumbnails(VendorType vendor, const char* json, kv_local_thumbnail_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_local_playback_thumbnails(json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_human_face_alarm_report(VendorType vendor, human_face_alarm_report_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_human_face_alarm_report(param);
    default: return nullptr;
    }
}

void* qt_start_human_face_param(VendorType vendor, human_face_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_human_face_param(param);
    default: return nullptr;
    }
}

void* qt_start_upgrade(VendorType vendor, void* dev, const char* json, kv_upgrade_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_upgrade(dev, json, cb, user);
    default: return nullptr;
    }
}

int qt_start_async_query_json(VendorType vendor, void* dev, async_query_json_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_async_query_json(dev, param);
    default: return 0;
    }
}

int qt_start_async_set_json(VendorType vendor, void* dev, async_set_json_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_async_set_json(dev, param);
    default: return 0;
    }
}

void* qt_start_p2p_tunnel(VendorType vendor, const char* json, kv_status_callback cb, void* user)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_p2p_tunnel(json, cb, user);
    default: return nullptr;
    }
}

void* qt_start_http_client(VendorType vendor, http_client_param* param)
{
    switch (kvVendorOf(vendor)) {
    case kVendorOwn: return kv_start_http_client(param);
    default: return nullptr;
    }
}
