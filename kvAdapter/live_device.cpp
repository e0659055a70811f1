// The device side of live view: preview and talk sessions of a device, PTZ
// commands and pictures taken by the device, and their kv_* entries.
#include "CKvDevice.h"
#include "kv_wrapper_log.h"
#include "preview.h"
#include "ptz_control.h"
#include "talk.h"

#include "KvNetApi.h"
#include "KvNetMediaTools.h"

#include <QDebug>

namespace {

constexpr int kNullDevice = -4;
constexpr int kLiveNullSession = -5;


} // namespace

// ---------------------------------------------------------------------------
// Preview

void *CKvDevice::start_preview(const _preview_param_ *param)
{
    auto *session = new preview(this, name().c_str(), login_handle());
    return finish_start(session, session->start(*param) == 0);
}

int CKvDevice::stop_preview(void *handle)
{
    stop_session(handle);
    return 0;
}

// ---------------------------------------------------------------------------
// PTZ and pictures taken by the device

int CKvDevice::ptz_operation(const char *json)
{
    const uint8_t version = device_info_copy()[kvptz::kPtzVersionOffset];
    kvptz::ptz_plan plan = kvptz::plan_ptz(json, version != 0);
    if (plan.result == kvptz::kBadJson) {
        kvwrap::log_line("[%s] call <ptz_control start> error:kv_parse_json_error\n", name().c_str());
        return kvptz::kBadJson;
    }
    qDebug() << "ptz version" << version << "request" << (json ? json : "");
    void *connection = login_handle();
    if (plan.result != 0 || !connection) {
        kvwrap::log_line("[%s] call <ptz_control start> error:kv_parse_ptz_param_error\n", name().c_str());
        return kvptz::kBadPtzRequest;
    }
    const int result = kvptz::run_plan(plan, [connection](int32_t code, KvNetPtzCommandParam *p) {
        return KvNetPTZControl(connection, code, p);
    });
    kvwrap::log_line("[%s] call <ptz_control start %s> result:%s\n", name().c_str(), plan.operation.c_str(),
                     result == 0 ? "success" : "fail");
    return result;
}

int CKvDevice::new_ptz_operation(const char *json)
{
    kvptz::ptz_plan plan = kvptz::plan_new_ptz(json);
    if (plan.result == kvptz::kBadJson) {
        kvwrap::log_line("[%s] call <new_ptz_control start> error:kv_parse_json_error\n", name().c_str());
        return kvptz::kBadJson;
    }
    void *connection = login_handle();
    if (plan.result != 0 || !connection) {
        kvwrap::log_line("[%s] call <new_ptz_control start> error:kv_parse_ptz_param_error\n", name().c_str());
        return kvptz::kBadPtzRequest;
    }
    const int result = kvptz::run_plan(plan, [connection](int32_t code, KvNetPtzCommandParam *p) {
        return KvNetPTZControl(connection, code, p);
    });
    kvwrap::log_line("[%s] call <new_ptz_control start normal> result:%s\n", name().c_str(),
                     result == 0 ? "success" : "fail");
    return result;
}

int CKvDevice::capture_picture_from_device(const char *json)
{
    KvNetDevCaptureParam param;
    if (const int r = kvptz::plan_capture(json, param)) {
        kvwrap::log_line("[%s] call <capture_from_device> error:%s\n", name().c_str(),
                         r == kvptz::kPathTooLong ? "picture name longer than its 259 bytes" : "kv_parse_json_error");
        return r;
    }
    void *connection = login_handle();
    if (!connection) {
        kvwrap::log_line("[%s ch:%d] call <capture_from_device> error:kv_need_login_first\n", name().c_str(),
                         int(param.channel));
        return kvptz::kNeedLoginFirst;
    }
    return KvNetCapture(connection, &param) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Talk

void *CKvDevice::start_talk(const char *json, kv_status_callback cb, void *user, kv_frame_callback frameCb,
                            kv_decoded_audio_callback decodedAudioCb)
{
    auto *session = new talk(this, name().c_str(), login_handle());
    return finish_start(session, session->start(json, cb, user, frameCb, decodedAudioCb) == 0);
}

int CKvDevice::stop_talk(void *handle)
{
    stop_session(handle);
    return 0;
}

// ---------------------------------------------------------------------------
// kv_* entries

extern "C" {

void *kv_start_preview(_preview_param_ *param)
{
    if (!param || !param->device)
        return nullptr;
    return CKvDevice::get_device(param->device)->start_preview(param);
}

int kv_stop_preview(void *ses)
{
    if (!base_instance::is_live(ses) || !base_instance::from_handle(ses)->owner())
        return kLiveNullSession;
    return base_instance::from_handle(ses)->owner()->stop_preview(ses);
}

int kv_get_decoded_frame(void *ses, int *hasFrame)
{
    int ignored = 0;
    int &flag = hasFrame ? *hasFrame : ignored;
    base_instance *session = base_instance::from_handle(ses);
    if (session && (!session->owner() || session->owner()->is_session_exist(ses))) {
        flag = 1;
        return session->get_decoded_frame();
    }
    flag = 0;
    return 0;
}

int kv_ptz_control(void *dev, const char *json)
{
    if (!dev)
        return kNullDevice;
    return CKvDevice::get_device(dev)->ptz_operation(json);
}

int kv_new_ptz_control(void *dev, const char *json)
{
    if (!dev)
        return kNullDevice;
    return CKvDevice::get_device(dev)->new_ptz_operation(json);
}

int kv_capture_picture_from_device(void *dev, const char *json)
{
    if (!dev)
        return kNullDevice;
    return CKvDevice::get_device(dev)->capture_picture_from_device(json);
}

void *kv_start_talk_to_device(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return CKvDevice::get_device(dev)->start_talk(json, cb, user, nullptr, nullptr);
}

void *kv_start_talk_to_channel(void *dev, const char *json, kv_status_callback cb, void *user)
{
    return kv_start_talk_to_device(dev, json, cb, user);
}

void *kv_start_talk_to_device_v1(talk_to_device_param *param)
{
    if (!param || !param->device)
        return nullptr;
    return CKvDevice::get_device(param->device)
        ->start_talk(param->json, param->status_callback, param->user, param->frame_callback,
                     param->decoded_audio_callback);
}

void *kv_start_talk_to_channel_v1(talk_to_channel_param *param)
{
    if (!param || !param->device)
        return nullptr;
    return CKvDevice::get_device(param->device)
        ->start_talk(param->json, param->status_callback, param->user, param->frame_callback,
                     param->decoded_audio_callback);
}

int kv_talk_send_record_data(talk_send_record_data_param *param)
{
    // A session its device's logout has deleted is refused like a null one.
    base_instance *session = param ? base_instance::from_handle(param->session) : nullptr;
    if (!session)
        return kLiveNullSession;
    return session->talk_send_record_data(param->data, int(param->length));
}

int kv_stop_talk(void *ses)
{
    if (!base_instance::is_live(ses) || !base_instance::from_handle(ses)->owner())
        return kLiveNullSession;
    return base_instance::from_handle(ses)->owner()->stop_talk(ses);
}

} // extern "C"
