// Placeholder answers of the wrapper while its sessions are not built: every
// call refuses (-1, or null for handles). The definitions are weak, so the
// wrapper's real calls replace them one by one as they are linked in.
#include "kv_sdk_wrapper.h"

#define KV_PENDING extern "C" __attribute__((weak))

KV_PENDING int kv_search_device(const char* json, kv_status_callback cb, void* user) { (void)json; (void)cb; (void)user; return -1; }
KV_PENDING void* kv_create_device(void) { return nullptr; }
KV_PENDING int kv_destroy_device(void* dev) { (void)dev; return -1; }
KV_PENDING int kv_device_login_ex(device_login_param* param) { (void)param; return -1; }
KV_PENDING int kv_device_logout(void* dev) { (void)dev; return -1; }
KV_PENDING int kv_get_login_rsp(void* dev, char* buf, int size) { (void)dev; (void)buf; (void)size; return -1; }
KV_PENDING int kv_get_device_type(void* dev) { (void)dev; return -1; }
KV_PENDING int kv_get_channel_number(void* dev) { (void)dev; return -1; }
KV_PENDING int kv_get_analogy_channel_number(void* dev) { (void)dev; return -1; }
KV_PENDING void* kv_start_preview(_preview_param_* param) { (void)param; return nullptr; }
KV_PENDING int kv_stop_preview(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_open_sound(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_close_sound(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_set_volume(void* ses, int volume) { (void)ses; (void)volume; return -1; }
KV_PENDING int kv_start_record(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_stop_record_ex(void* ses, record_ex_param* param) { (void)ses; (void)param; return -1; }
KV_PENDING int kv_capture_picture(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_switch_stream_type(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_ptz_control(void* dev, const char* json) { (void)dev; (void)json; return -1; }
KV_PENDING void* kv_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING int kv_stop_search_record(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_stop_download(void* ses) { (void)ses; return -1; }
KV_PENDING void* kv_start_local_playback(_local_playback_param_* param, kv_error_code& error) { (void)param; (void)error; return nullptr; }
KV_PENDING void* kv_start_remote_playback(remote_playback_param* param) { (void)param; return nullptr; }
KV_PENDING int kv_stop_playback(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_get_volume(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_seek_by_time(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_set_play_mode(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_capture_picture_from_device(void* dev, const char* json) { (void)dev; (void)json; return -1; }
KV_PENDING int kv_query_param(void* dev, const char* json, char* buf, int size) { (void)dev; (void)json; (void)buf; (void)size; return -1; }
KV_PENDING int kv_set_param(void* dev, const char* json, const char* param) { (void)dev; (void)json; (void)param; return -1; }
KV_PENDING int kv_set_color(void* ses, const kv_color* color) { (void)ses; (void)color; return -1; }
KV_PENDING int kv_draw_rect(void* ses, const kv_rect* rect, int lineWidth) { (void)ses; (void)rect; (void)lineWidth; return -1; }
KV_PENDING int kv_adjust_render_frame_rect(void* ses, const kv_rect* rect) { (void)ses; (void)rect; return -1; }
KV_PENDING int kv_send_simple_command(void* dev, simple_command_param* param) { (void)dev; (void)param; return -1; }
KV_PENDING int kv_sdk_wrapper_init(const char* json) { (void)json; return -1; }
KV_PENDING int kv_sdk_wrapper_uninit(const char* json) { (void)json; return -1; }
KV_PENDING int kv_init_log(const char* json) { (void)json; return -1; }
KV_PENDING int kv_init_log_ex(init_log_ex_param* param) { (void)param; return -1; }
KV_PENDING int kv_modify_device(const char* json) { (void)json; return -1; }
KV_PENDING int kv_set_mute_on(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_set_mute_off(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_capture_picture_to_buf(void* ses, capture_picture_buf_param* param) { (void)ses; (void)param; return -1; }
KV_PENDING int kv_seek_by_time_v1(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_get_file_key_frame_count(const char* path) { (void)path; return -1; }
KV_PENDING int kv_seek_by_key_frame_index(void* ses, int index) { (void)ses; (void)index; return -1; }
KV_PENDING int kv_set_video_proportion(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_set_fishsye_mode(void* ses, kvFISHEYE_COMB_TYPE_E mode) { (void)ses; (void)mode; return -1; }
KV_PENDING int kv_fisheye_mouse_control(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_fisheye_ptz_control(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_stop_talk(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_stop_convert_file(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_remote_test(void* dev, unsigned int type, const char* json, kv_remote_test_callback cb, void* user) { (void)dev; (void)type; (void)json; (void)cb; (void)user; return -1; }
KV_PENDING int kv_stop_playback_thumbnails(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_input_local_playback_time(void* ses, unsigned long long time) { (void)ses; (void)time; return -1; }
KV_PENDING int kv_stop_local_playback_thumbnails(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_destroy_p2p_resource_enter_background(void) { return -1; }
KV_PENDING int kv_stop_human_face_alarm_report(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_send_human_face_param(void* ses, const char* data, int length) { (void)ses; (void)data; (void)length; return -1; }
KV_PENDING int kv_stop_human_face_param(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_reset_connection(void* dev) { (void)dev; return -1; }
KV_PENDING int kv_query_simple_command(void* dev, simple_command_param* param) { (void)dev; (void)param; return -1; }
KV_PENDING int kv_draw_line(void* ses, const kv_rect* rect, int lineWidth) { (void)ses; (void)rect; (void)lineWidth; return -1; }
KV_PENDING int kv_draw_solid_rect(void* ses, const kv_rect* rect, int lineWidth, float alpha) { (void)ses; (void)rect; (void)lineWidth; (void)alpha; return -1; }
KV_PENDING int kv_draw_hollow_circle(void* ses, const kv_rect* rect, int lineWidth) { (void)ses; (void)rect; (void)lineWidth; return -1; }
KV_PENDING int kv_draw_text(void* ses, const char* text, const kv_rect* rect) { (void)ses; (void)text; (void)rect; return -1; }
KV_PENDING int kv_delete_picture(void* ses, int picture) { (void)ses; (void)picture; return -1; }
KV_PENDING int kv_set_picture(void* ses, kv_draw_picture_callback cb, void* user) { (void)ses; (void)cb; (void)user; return -1; }
KV_PENDING int kv_draw_picture(void* ses, int picture, const kv_rect* rect, float alpha) { (void)ses; (void)picture; (void)rect; (void)alpha; return -1; }
KV_PENDING int kv_get_frame_width_and_height(void* ses, int* width, int* height) { (void)ses; (void)width; (void)height; return -1; }
KV_PENDING int kv_stop_upgrade(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_stop_async_json(void* dev, void* request) { (void)dev; (void)request; return -1; }
KV_PENDING int kv_manual_switch_record(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_cms_register_callback(void* dev, cms_register_callback_param* param) { (void)dev; (void)param; return -1; }
KV_PENDING int kv_stop_p2p_tunnel(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_stop_http_client(void* ses) { (void)ses; return -1; }
KV_PENDING int kv_clear_resources_shortage(void) { return -1; }
KV_PENDING int kv_play_lost(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_play_reset(void* ses, const char* json) { (void)ses; (void)json; return -1; }
KV_PENDING int kv_has_authority(void* dev, const char* json) { (void)dev; (void)json; return 0; }
KV_PENDING int kv_has_ability(void* dev, const char* json) { (void)dev; (void)json; return 0; }
KV_PENDING int kv_get_decoded_frame(void* ses, int* hasFrame) { (void)ses; (void)hasFrame; return 0; }
KV_PENDING int kv_window_in_zoom_status(void* ses) { (void)ses; return 0; }
KV_PENDING int kv_upload_picture_from_memory(void* ses, const char* bytes, int length) { (void)ses; (void)bytes; (void)length; return 0; }
KV_PENDING void* kv_start_sync_playback(sync_playback_param* param) { (void)param; return nullptr; }
KV_PENDING void* kv_start_talk_to_device(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_talk_to_channel(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_convert_file(const char* json, kv_status_callback cb, void* user) { (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_playback_thumbnails(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_local_playback_thumbnails(const char* json, kv_local_thumbnail_callback cb, void* user) { (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_human_face_alarm_report(human_face_alarm_report_param* param) { (void)param; return nullptr; }
KV_PENDING void* kv_start_human_face_param(human_face_param* param) { (void)param; return nullptr; }
KV_PENDING void* kv_start_upgrade(void* dev, const char* json, kv_upgrade_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING int kv_start_async_query_json(void* dev, async_query_json_param* param) { (void)dev; (void)param; return 0; }
KV_PENDING int kv_start_async_set_json(void* dev, async_set_json_param* param) { (void)dev; (void)param; return 0; }
KV_PENDING void* kv_start_p2p_tunnel(const char* json, kv_status_callback cb, void* user) { (void)json; (void)cb; (void)user; return nullptr; }
KV_PENDING void* kv_start_http_client(http_client_param* param) { (void)param; return nullptr; }
KV_PENDING int kv_get_file_time(const char* path, char* buf, int size) { (void)path; (void)buf; (void)size; return -1; }
KV_PENDING int kv_get_current_time(void* ses, char* buf, int size) { (void)ses; (void)buf; (void)size; return -1; }
KV_PENDING unsigned long long kv_get_current_time_millisecond(void* ses) { (void)ses; return 0; }
KV_PENDING int kv_get_file_time_v1(get_file_time_v1_param* param) { (void)param; return -1; }
