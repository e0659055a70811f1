#pragma once
// Back ends of the vendor dispatch beside the line's own library: hik_* and
// dh_* answer every call with a fixed value (such devices can be stored and
// shown but never connect); onvif_* forward to the ONVIF device adapter
// through KvOnvifBackend, which the adapter installs at start-up.
#include "kv_sdk_wrapper.h"

#include <string>

// What the ONVIF adapter offers the session layer. A device handle is the
// adapter's device object; a session handle its live session object.
class KvOnvifBackend {
public:
    virtual ~KvOnvifBackend() = default;

    virtual int searchDeviceStart(const char *json, kv_status_callback cb, void *user) = 0;
    virtual int searchDeviceStop() = 0;
    // A new device object (constructed and registered by the adapter).
    virtual void *addDevice() = 0;
    virtual void deleteDevice(void *dev) = 0;
    virtual int login(void *dev, device_login_param *param) = 0;
    virtual int logout(void *dev) = 0;
    virtual std::string loginReply(void *dev) = 0;
    // The 4-bit device type and the 8-bit channel count of the connection data.
    virtual int deviceType(void *dev) = 0;
    virtual int channelCount(void *dev) = 0;
    virtual void *startPreview(void *dev, _preview_param_ *param) = 0;
    // The device object that a session belongs to (null when none).
    virtual void *sessionDevice(void *ses) = 0;
    virtual int stopPreview(void *dev, void *ses) = 0;
    virtual int openSound(void *ses) = 0;
    virtual int closeSound(void *ses) = 0;
    virtual int setVolume(void *ses, int volume) = 0;
    virtual int startRecord(void *ses, const char *json) = 0;
    virtual int stopRecord(void *ses, record_ex_param *param) = 0;
    virtual int capturePicture(void *ses, const char *json) = 0;
    virtual int switchStreamType(void *ses, const char *json) = 0;
    virtual int adjustRenderFrameRect(void *ses, const kv_rect *rect) = 0;
    virtual int setColor(void *ses, const kv_color *color) = 0;
    virtual int drawRect(void *ses, const kv_rect *rect, int lineWidth) = 0;
    virtual int seekByTime(void *ses, const char *json) = 0;
    virtual int setPlayMode(void *ses, const char *json) = 0;
    virtual int capturePictureFromDevice(void *dev, const char *json) = 0;
    virtual int ptzOperation(void *dev, const char *json) = 0;
    virtual int queryParam(void *dev, const char *json, char *buf, int size) = 0;
    virtual int setParam(void *dev, const char *json, const char *param) = 0;
    virtual int servicePages(void *dev, char *buf, int size) = 0;
    virtual int devicePages(void *dev, char *buf, int size) = 0;
    virtual int alarmSubscribe(void *dev, int on) = 0;
    // The workstation's time zone text.
    virtual void localTimeZone(char *buf, int size) = 0;
};

// Installs the adapter (null removes it); without one every ONVIF device
// gets no handle and every call answers its failure code.
void kvSetOnvifBackend(KvOnvifBackend *backend);
KvOnvifBackend *kvOnvifBackend();

int onvif_get_volume(void *ses);
int onvif_seek_by_time(void *ses, const char *json);
int onvif_set_play_mode(void *ses, const char *json);
int hik_search_device_start(const char* json, kv_status_callback cb, void* user);
void* hik_create_device(void);
int hik_destroy_device(void* dev);
int hik_device_login(device_login_param* param);
int hik_device_logout(void* dev);
int hik_get_login_rsp(void* dev, char* buf, int size);
int hik_get_device_type(void* dev);
int hik_get_channel_number(void* dev);
int hik_get_analogy_channel_number(void* dev);
void* hik_start_preview(_preview_param_* param);
int hik_stop_preview(void* ses);
int hik_open_sound(void* ses);
int hik_close_sound(void* ses);
int hik_set_volume(void* ses, int volume);
int hik_start_record(void* ses, const char* json);
int hik_stop_record(void* ses);
int hik_capture_picture(void* ses, const char* json);
int hik_switch_stream_type(void* ses, const char* json);
int hik_ptz_control(void* dev, const char* json);
void* hik_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user);
void* hik_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user);
void* hik_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user);
void* hik_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user);
int hik_stop_search_record(void* ses);
int hik_stop_download(void* ses);
void* hik_start_local_playback(_local_playback_param_* param);
void* hik_start_remote_playback(remote_playback_param* param);
int hik_stop_playback(void* ses);
int hik_get_volume(void* ses);
int hik_seek_by_time(void* ses, const char* json);
int hik_set_play_mode(void* ses, const char* json);
int hik_send_simple_command(void* dev, simple_command_param* param);
int hik_search_device_stop(void);
int hik_get_file_time(const char* path, char* buf, int size);
int hik_get_current_time(void* ses, char* buf, int size);
int hik_localplay_nextfile(void* ses);
int hik_get_dvr_config(void* dev, const char* json, char* buf, int size);
int hik_set_dvr_config(void* dev, const char* json, char* out);
int dh_search_device_start(const char* json, kv_status_callback cb, void* user);
void* dh_create_device(void);
int dh_destroy_device(void* dev);
int dh_device_login(device_login_param* param);
int dh_device_logout(void* dev);
int dh_get_login_rsp(void* dev, char* buf, int size);
int dh_get_device_type(void* dev);
int dh_get_channel_number(void* dev);
int dh_get_analogy_channel_number(void* dev);
void* dh_start_preview(_preview_param_* param);
int dh_stop_preview(void* ses);
int dh_open_sound(void* ses);
int dh_close_sound(void* ses);
int dh_set_volume(void* ses, int volume);
int dh_start_record(void* ses, const char* json);
int dh_stop_record(void* ses);
int dh_capture_picture(void* ses, const char* json);
int dh_switch_stream_type(void* ses, const char* json);
int dh_ptz_control(void* dev, const char* json);
void* dh_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user);
void* dh_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user);
void* dh_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user);
void* dh_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user);
int dh_stop_search_record(void* ses);
int dh_stop_download(void* ses);
void* dh_start_local_playback(_local_playback_param_* param);
void* dh_start_remote_playback(remote_playback_param* param);
int dh_stop_playback(void* ses);
int dh_get_volume(void* ses);
int dh_seek_by_time(void* ses, const char* json);
int dh_set_play_mode(void* ses, const char* json);
int dh_search_device_stop(void);
int dh_get_file_time(const char* path, char* buf, int size);
int dh_get_current_time(void* ses, char* buf, int size);
int dh_localplay_nextfile(void* ses);
unsigned long long dh_get_current_time_millisecond(void* ses);
int onvif_search_device_start(const char* json, kv_status_callback cb, void* user);
void* onvif_create_device(void);
int onvif_destroy_device(void* dev);
int onvif_device_login(device_login_param* param);
int onvif_device_logout(void* dev);
int onvif_get_login_rsp(void* dev, char* buf, int size);
int onvif_get_device_type(void* dev);
int onvif_get_channel_number(void* dev);
int onvif_get_analogy_channel_number(void* dev);
void* onvif_start_preview(_preview_param_* param);
int onvif_stop_preview(void* ses);
int onvif_open_sound(void* ses);
int onvif_close_sound(void* ses);
int onvif_set_volume(void* ses, int volume);
int onvif_start_record(void* ses, const char* json);
int onvif_stop_record(void* ses, record_ex_param* param);
int onvif_capture_picture(void* ses, const char* json);
int onvif_switch_stream_type(void* ses, const char* json);
int onvif_ptz_control(void* dev, const char* json);
int onvif_capture_picture_from_device(void* dev, const char* json);
int onvif_query_param(void* dev, const char* json, char* buf, int size);
int onvif_set_param(void* dev, const char* json, const char* param);
int onvif_set_color(void* ses, const kv_color* color);
int onvif_draw_rect(void* ses, const kv_rect* rect, int lineWidth);
int onvif_adjust_render_frame_rect(void* ses, const kv_rect* rect);
int onvif_search_device_stop(void);
int onvif_get_file_time(const char* path, char* buf, int size);
int onvif_get_current_time(void* ses, char* buf, int size);
int onvif_get_service_pages(void* dev, char* buf, int size);
int onvif_get_device_pages(void* dev, char* buf, int size);
int onvif_alarm_subcribe(void* dev, int on);
