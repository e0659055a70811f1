#include "kvOtherVendors.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <atomic>
#include <cstring>

// ---- fixed-answer back ends ------------------------------------------------

int hik_search_device_start(const char* json, kv_status_callback cb, void* user) { (void)json; (void)cb; (void)user; return -1; }
void* hik_create_device(void) { return nullptr; }
int hik_destroy_device(void* dev) { (void)dev; return -1; }
int hik_device_login(device_login_param* param) { (void)param; return -1; }
int hik_device_logout(void* dev) { (void)dev; return -1; }
int hik_get_login_rsp(void* dev, char* buf, int size) { (void)dev; (void)buf; (void)size; return -1; }
int hik_get_device_type(void* dev) { (void)dev; return -1; }
int hik_get_channel_number(void* dev) { (void)dev; return -1; }
int hik_get_analogy_channel_number(void* dev) { (void)dev; return -1; }
void* hik_start_preview(_preview_param_* param) { (void)param; return nullptr; }
int hik_stop_preview(void* ses) { (void)ses; return -1; }
int hik_open_sound(void* ses) { (void)ses; return -1; }
int hik_close_sound(void* ses) { (void)ses; return -1; }
int hik_set_volume(void* ses, int volume) { (void)ses; (void)volume; return -1; }
int hik_start_record(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int hik_stop_record(void* ses) { (void)ses; return -1; }
int hik_capture_picture(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int hik_switch_stream_type(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int hik_ptz_control(void* dev, const char* json) { (void)dev; (void)json; return -1; }
void* hik_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
void* hik_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
void* hik_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
void* hik_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
int hik_stop_search_record(void* ses) { (void)ses; return -1; }
int hik_stop_download(void* ses) { (void)ses; return -1; }
void* hik_start_local_playback(_local_playback_param_* param) { (void)param; return nullptr; }
void* hik_start_remote_playback(remote_playback_param* param) { (void)param; return nullptr; }
int hik_stop_playback(void* ses) { (void)ses; return -1; }
int hik_get_volume(void* ses) { (void)ses; return -1; }
int hik_seek_by_time(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int hik_set_play_mode(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int hik_send_simple_command(void* dev, simple_command_param* param) { (void)dev; (void)param; return -1; }
int hik_search_device_stop(void) { return -1; }
int hik_get_file_time(const char* path, char* buf, int size) { (void)path; (void)buf; (void)size; return -1; }
int hik_get_current_time(void* ses, char* buf, int size) { (void)ses; (void)buf; (void)size; return -1; }
int hik_localplay_nextfile(void* ses) { (void)ses; return 0; }
int hik_get_dvr_config(void* dev, const char* json, char* buf, int size) { (void)dev; (void)json; (void)buf; (void)size; return -1; }
int hik_set_dvr_config(void* dev, const char* json, char* out) { (void)dev; (void)json; (void)out; return -1; }
int dh_search_device_start(const char* json, kv_status_callback cb, void* user) { (void)json; (void)cb; (void)user; return -1; }
void* dh_create_device(void) { return nullptr; }
int dh_destroy_device(void* dev) { (void)dev; return -1; }
int dh_device_login(device_login_param* param) { (void)param; return -1; }
int dh_device_logout(void* dev) { (void)dev; return -1; }
int dh_get_login_rsp(void* dev, char* buf, int size) { (void)dev; (void)buf; (void)size; return -1; }
int dh_get_device_type(void* dev) { (void)dev; return -1; }
int dh_get_channel_number(void* dev) { (void)dev; return -1; }
int dh_get_analogy_channel_number(void* dev) { (void)dev; return -1; }
void* dh_start_preview(_preview_param_* param) { (void)param; return nullptr; }
int dh_stop_preview(void* ses) { (void)ses; return -1; }
int dh_open_sound(void* ses) { (void)ses; return -1; }
int dh_close_sound(void* ses) { (void)ses; return -1; }
int dh_set_volume(void* ses, int volume) { (void)ses; (void)volume; return -1; }
int dh_start_record(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int dh_stop_record(void* ses) { (void)ses; return -1; }
int dh_capture_picture(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int dh_switch_stream_type(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int dh_ptz_control(void* dev, const char* json) { (void)dev; (void)json; return -1; }
void* dh_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
void* dh_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
void* dh_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
void* dh_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user) { (void)dev; (void)json; (void)cb; (void)user; return nullptr; }
int dh_stop_search_record(void* ses) { (void)ses; return -1; }
int dh_stop_download(void* ses) { (void)ses; return -1; }
void* dh_start_local_playback(_local_playback_param_* param) { (void)param; return nullptr; }
void* dh_start_remote_playback(remote_playback_param* param) { (void)param; return nullptr; }
int dh_stop_playback(void* ses) { (void)ses; return -1; }
int dh_get_volume(void* ses) { (void)ses; return -1; }
int dh_seek_by_time(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int dh_set_play_mode(void* ses, const char* json) { (void)ses; (void)json; return -1; }
int dh_search_device_stop(void) { return -1; }
int dh_get_file_time(const char* path, char* buf, int size) { (void)path; (void)buf; (void)size; return -1; }
int dh_get_current_time(void* ses, char* buf, int size) { (void)ses; (void)buf; (void)size; return -1; }
int dh_localplay_nextfile(void* ses) { (void)ses; return 0; }
unsigned long long dh_get_current_time_millisecond(void* ses) { (void)ses; return 0; }

// ---- ONVIF ------------------------------------------------------------------

namespace {

constexpr int kNullDevice = -4;
constexpr int kNullSession = -5;
constexpr int kReplyDoesNotFit = -6;
constexpr int kChannelCountMax = 255;
constexpr int kChannelCountFull = 256;

std::atomic<KvOnvifBackend *> s_onvif{nullptr};

// The session's device, or null when there is no session or no adapter.
KvOnvifBackend *sessionBackend(void *ses)
{
    KvOnvifBackend *backend = s_onvif.load();
    if (!ses || !backend)
        return nullptr;
    return backend;
}

KvOnvifBackend *deviceBackend(void *dev)
{
    KvOnvifBackend *backend = s_onvif.load();
    return dev ? backend : nullptr;
}

} // namespace

void kvSetOnvifBackend(KvOnvifBackend *backend) { s_onvif.store(backend); }
KvOnvifBackend *kvOnvifBackend() { return s_onvif.load(); }

int onvif_search_device_start(const char *json, kv_status_callback cb, void *user)
{
    KvOnvifBackend *backend = s_onvif.load();
    return backend ? backend->searchDeviceStart(json, cb, user) : -1;
}

int onvif_search_device_stop()
{
    KvOnvifBackend *backend = s_onvif.load();
    return backend ? backend->searchDeviceStop() : -1;
}

void *onvif_create_device()
{
    KvOnvifBackend *backend = s_onvif.load();
    return backend ? backend->addDevice() : nullptr;
}

int onvif_destroy_device(void *dev)
{
    if (KvOnvifBackend *backend = deviceBackend(dev))
        backend->deleteDevice(dev);
    return 0;
}

int onvif_device_login(device_login_param *param)
{
    KvOnvifBackend *backend = param ? deviceBackend(param->device) : nullptr;
    return backend ? backend->login(param->device, param) : kNullDevice;
}

int onvif_device_logout(void *dev)
{
    KvOnvifBackend *backend = deviceBackend(dev);
    return backend ? backend->logout(dev) : kNullDevice;
}

int onvif_get_login_rsp(void *dev, char *buf, int size)
{
    KvOnvifBackend *backend = deviceBackend(dev);
    if (!backend)
        return kNullDevice;
    const std::string reply = backend->loginReply(dev);
    // The reply and its terminating zero must both fit.
    if (reply.empty() || !buf || size <= 0 || reply.size() >= size_t(size))
        return kReplyDoesNotFit;
    std::memcpy(buf, reply.data(), reply.size());
    buf[reply.size()] = 0;
    return 0;
}

int onvif_get_device_type(void *dev)
{
    KvOnvifBackend *backend = deviceBackend(dev);
    return backend ? (backend->deviceType(dev) & 0xF) : -1;
}

int onvif_get_channel_number(void *dev)
{
    KvOnvifBackend *backend = deviceBackend(dev);
    if (!backend)
        return -1;
    // The count is kept in one byte: 255 stands for 256 channels.
    const int count = backend->channelCount(dev) & 0xFF;
    return count == kChannelCountMax ? kChannelCountFull : count;
}

int onvif_get_analogy_channel_number(void *) { return 0; }

void *onvif_start_preview(_preview_param_ *param)
{
    KvOnvifBackend *backend = param ? deviceBackend(param->device) : nullptr;
    return backend ? backend->startPreview(param->device, param) : nullptr;
}

int onvif_stop_preview(void *ses)
{
    KvOnvifBackend *backend = sessionBackend(ses);
    void *dev = backend ? backend->sessionDevice(ses) : nullptr;
    return dev ? backend->stopPreview(dev, ses) : kNullSession;
}

#define KV_ONVIF_SESSION_CALL(call)                     \
    KvOnvifBackend *backend = sessionBackend(ses);      \
    return backend ? backend->call : kNullSession

int onvif_open_sound(void *ses) { KV_ONVIF_SESSION_CALL(openSound(ses)); }
int onvif_close_sound(void *ses) { KV_ONVIF_SESSION_CALL(closeSound(ses)); }
int onvif_set_volume(void *ses, int volume) { KV_ONVIF_SESSION_CALL(setVolume(ses, volume)); }
int onvif_start_record(void *ses, const char *json) { KV_ONVIF_SESSION_CALL(startRecord(ses, json)); }
int onvif_stop_record(void *ses, record_ex_param *param) { KV_ONVIF_SESSION_CALL(stopRecord(ses, param)); }
int onvif_capture_picture(void *ses, const char *json) { KV_ONVIF_SESSION_CALL(capturePicture(ses, json)); }
int onvif_switch_stream_type(void *ses, const char *json) { KV_ONVIF_SESSION_CALL(switchStreamType(ses, json)); }
int onvif_adjust_render_frame_rect(void *ses, const kv_rect *rect) { KV_ONVIF_SESSION_CALL(adjustRenderFrameRect(ses, rect)); }
int onvif_set_color(void *ses, const kv_color *color) { KV_ONVIF_SESSION_CALL(setColor(ses, color)); }
int onvif_draw_rect(void *ses, const kv_rect *rect, int lineWidth) { KV_ONVIF_SESSION_CALL(drawRect(ses, rect, lineWidth)); }
int onvif_seek_by_time(void *ses, const char *json) { KV_ONVIF_SESSION_CALL(seekByTime(ses, json)); }
int onvif_set_play_mode(void *ses, const char *json) { KV_ONVIF_SESSION_CALL(setPlayMode(ses, json)); }
int onvif_get_volume(void *) { return -1; }

#define KV_ONVIF_DEVICE_CALL(call)                      \
    KvOnvifBackend *backend = deviceBackend(dev);       \
    return backend ? backend->call : kNullDevice

int onvif_capture_picture_from_device(void *dev, const char *json) { KV_ONVIF_DEVICE_CALL(capturePictureFromDevice(dev, json)); }
int onvif_ptz_control(void *dev, const char *json) { KV_ONVIF_DEVICE_CALL(ptzOperation(dev, json)); }
int onvif_query_param(void *dev, const char *json, char *buf, int size) { KV_ONVIF_DEVICE_CALL(queryParam(dev, json, buf, size)); }
int onvif_set_param(void *dev, const char *json, const char *param) { KV_ONVIF_DEVICE_CALL(setParam(dev, json, param)); }
int onvif_get_service_pages(void *dev, char *buf, int size) { KV_ONVIF_DEVICE_CALL(servicePages(dev, buf, size)); }
int onvif_get_device_pages(void *dev, char *buf, int size) { KV_ONVIF_DEVICE_CALL(devicePages(dev, buf, size)); }
int onvif_alarm_subcribe(void *dev, int on) { KV_ONVIF_DEVICE_CALL(alarmSubscribe(dev, on)); }

int onvif_get_file_time(const char *, char *buf, int size)
{
    // ONVIF recordings have no local file index: the answer is an empty JSON value.
    const QByteArray empty = QJsonDocument::fromVariant(QVariant()).toJson(QJsonDocument::Compact);
    const QByteArray text = empty.isEmpty() ? QByteArrayLiteral("null") : empty;
    if (buf && size > text.size()) {
        std::memcpy(buf, text.constData(), size_t(text.size()));
        buf[text.size()] = 0;
    }
    return 0;
}

int onvif_get_current_time(void *ses, char *buf, int size)
{
    if (!ses)
        return kNullSession;
    if (buf && size > 0) {
        std::memset(buf, 0, size_t(size));
        if (KvOnvifBackend *backend = s_onvif.load())
            backend->localTimeZone(buf, size - 1);
    }
    return 0;
}
