#include "FakeSdk.h"

#include "kv_sdk_wrapper.h"

#include <QMutexLocker>

void FakeCall::addText(const char *text)
{
    textNull.push_back(text == nullptr);
    texts.emplace_back(text ? text : "");
}

FakeSdk &FakeSdk::instance()
{
    static FakeSdk sdk;
    return sdk;
}

std::intptr_t FakeSdk::answer(FakeCall &call, std::intptr_t fallback)
{
    std::function<std::intptr_t(FakeCall &)> script;
    {
        QMutexLocker lock(&m_mutex);
        m_calls.push_back(call);
        auto it = m_scripts.find(call.name);
        if (it != m_scripts.end())
            script = it->second;
        else if (fallback == kHandle)
            fallback = m_nextHandle += 0x10;
    }
    // Scripts run without the lock: they may call back into the caller.
    return script ? script(call) : fallback;
}

void FakeSdk::reset()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
    m_scripts.clear();
}

void FakeSdk::script(const std::string &name, std::function<std::intptr_t(FakeCall &)> script)
{
    QMutexLocker lock(&m_mutex);
    m_scripts[name] = std::move(script);
}

void FakeSdk::answerWith(const std::string &name, std::intptr_t value)
{
    script(name, [value](FakeCall &) { return value; });
}

std::vector<FakeCall> FakeSdk::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

std::vector<FakeCall> FakeSdk::callsOf(const std::string &name) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<FakeCall> out;
    for (const FakeCall &call : m_calls) {
        if (call.name == name)
            out.push_back(call);
    }
    return out;
}

int FakeSdk::count(const std::string &name) const { return int(callsOf(name).size()); }

// ---- the wrapper's calls -----------------------------------------------------

extern "C" {
int kv_search_device(const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_search_device");
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

void* kv_create_device(void)
{
    FakeCall call("kv_create_device");
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

int kv_destroy_device(void* dev)
{
    FakeCall call("kv_destroy_device");
    call.addPointer(reinterpret_cast<const void *>(dev));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_device_login_ex(device_login_param* param)
{
    FakeCall call("kv_device_login_ex");
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_device_logout(void* dev)
{
    FakeCall call("kv_device_logout");
    call.addPointer(reinterpret_cast<const void *>(dev));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_login_rsp(void* dev, char* buf, int size)
{
    FakeCall call("kv_get_login_rsp");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(buf));
    call.addNumber(static_cast<long long>(size));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_device_type(void* dev)
{
    FakeCall call("kv_get_device_type");
    call.addPointer(reinterpret_cast<const void *>(dev));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_channel_number(void* dev)
{
    FakeCall call("kv_get_channel_number");
    call.addPointer(reinterpret_cast<const void *>(dev));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_analogy_channel_number(void* dev)
{
    FakeCall call("kv_get_analogy_channel_number");
    call.addPointer(reinterpret_cast<const void *>(dev));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

void* kv_start_preview(_preview_param_* param)
{
    FakeCall call("kv_start_preview");
    call.addPointer(reinterpret_cast<const void *>(param));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

int kv_stop_preview(void* ses)
{
    FakeCall call("kv_stop_preview");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_open_sound(void* ses)
{
    FakeCall call("kv_open_sound");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_close_sound(void* ses)
{
    FakeCall call("kv_close_sound");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_volume(void* ses, int volume)
{
    FakeCall call("kv_set_volume");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addNumber(static_cast<long long>(volume));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_start_record(void* ses, const char* json)
{
    FakeCall call("kv_start_record");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_record_ex(void* ses, record_ex_param* param)
{
    FakeCall call("kv_stop_record_ex");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_capture_picture(void* ses, const char* json)
{
    FakeCall call("kv_capture_picture");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_switch_stream_type(void* ses, const char* json)
{
    FakeCall call("kv_switch_stream_type");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_ptz_control(void* dev, const char* json)
{
    FakeCall call("kv_ptz_control");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

void* kv_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_search_record_by_month");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_search_record_by_day");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_download_by_file");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_download_by_time");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

int kv_stop_search_record(void* ses)
{
    FakeCall call("kv_stop_search_record");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_download(void* ses)
{
    FakeCall call("kv_stop_download");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_hold_record_copy(uint64_t rsp)
{
    FakeCall call("kv_hold_record_copy");
    call.addNumber(static_cast<long long>(rsp));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_release_record_copy(uint64_t rsp)
{
    FakeCall call("kv_release_record_copy");
    call.addNumber(static_cast<long long>(rsp));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

void* kv_start_local_playback(_local_playback_param_* param, kv_error_code& error)
{
    FakeCall call("kv_start_local_playback");
    call.addPointer(reinterpret_cast<const void *>(param));
    call.addPointer(&error);
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_remote_playback(remote_playback_param* param)
{
    FakeCall call("kv_start_remote_playback");
    call.addPointer(reinterpret_cast<const void *>(param));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

int kv_stop_playback(void* ses)
{
    FakeCall call("kv_stop_playback");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_volume(void* ses)
{
    FakeCall call("kv_get_volume");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_seek_by_time(void* ses, const char* json)
{
    FakeCall call("kv_seek_by_time");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_play_mode(void* ses, const char* json)
{
    FakeCall call("kv_set_play_mode");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_capture_picture_from_device(void* dev, const char* json)
{
    FakeCall call("kv_capture_picture_from_device");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_query_param(void* dev, const char* json, char* buf, int size)
{
    FakeCall call("kv_query_param");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(buf));
    call.addNumber(static_cast<long long>(size));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_param(void* dev, const char* json, const char* param)
{
    FakeCall call("kv_set_param");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addText(param);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_color(void* ses, const kv_color* color)
{
    FakeCall call("kv_set_color");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(color));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_draw_rect(void* ses, const kv_rect* rect, int lineWidth)
{
    FakeCall call("kv_draw_rect");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(rect));
    call.addNumber(static_cast<long long>(lineWidth));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_adjust_render_frame_rect(void* ses, const kv_rect* rect)
{
    FakeCall call("kv_adjust_render_frame_rect");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(rect));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_send_simple_command(void* dev, simple_command_param* param)
{
    FakeCall call("kv_send_simple_command");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_sdk_wrapper_init(const char* json)
{
    FakeCall call("kv_sdk_wrapper_init");
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_sdk_wrapper_uninit(const char* json)
{
    FakeCall call("kv_sdk_wrapper_uninit");
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_init_log(const char* json)
{
    FakeCall call("kv_init_log");
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_init_log_ex(init_log_ex_param* param)
{
    FakeCall call("kv_init_log_ex");
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_modify_device(const char* json)
{
    FakeCall call("kv_modify_device");
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_mute_on(void* ses)
{
    FakeCall call("kv_set_mute_on");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_mute_off(void* ses)
{
    FakeCall call("kv_set_mute_off");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_capture_picture_to_buf(void* ses, capture_picture_buf_param* param)
{
    FakeCall call("kv_capture_picture_to_buf");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_seek_by_time_v1(void* ses, const char* json)
{
    FakeCall call("kv_seek_by_time_v1");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_file_key_frame_count(const char* path)
{
    FakeCall call("kv_get_file_key_frame_count");
    call.addText(path);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_seek_by_key_frame_index(void* ses, int index)
{
    FakeCall call("kv_seek_by_key_frame_index");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addNumber(static_cast<long long>(index));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_video_proportion(void* ses, const char* json)
{
    FakeCall call("kv_set_video_proportion");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_fishsye_mode(void* ses, kvFISHEYE_COMB_TYPE_E mode)
{
    FakeCall call("kv_set_fishsye_mode");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addNumber(static_cast<long long>(mode));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_fisheye_mouse_control(void* ses, const char* json)
{
    FakeCall call("kv_fisheye_mouse_control");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_fisheye_ptz_control(void* ses, const char* json)
{
    FakeCall call("kv_fisheye_ptz_control");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_talk(void* ses)
{
    FakeCall call("kv_stop_talk");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_convert_file(void* ses)
{
    FakeCall call("kv_stop_convert_file");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_remote_test(void* dev, unsigned int type, const char* json, kv_remote_test_callback cb, void* user)
{
    FakeCall call("kv_remote_test");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addNumber(static_cast<long long>(type));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_playback_thumbnails(void* ses)
{
    FakeCall call("kv_stop_playback_thumbnails");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_input_local_playback_time(void* ses, unsigned long long time)
{
    FakeCall call("kv_input_local_playback_time");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addNumber(static_cast<long long>(time));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_local_playback_thumbnails(void* ses)
{
    FakeCall call("kv_stop_local_playback_thumbnails");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_destroy_p2p_resource_enter_background(void)
{
    FakeCall call("kv_destroy_p2p_resource_enter_background");
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_human_face_alarm_report(void* ses)
{
    FakeCall call("kv_stop_human_face_alarm_report");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_send_human_face_param(void* ses, const char* data, int length)
{
    FakeCall call("kv_send_human_face_param");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(data);
    call.addNumber(static_cast<long long>(length));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_human_face_param(void* ses)
{
    FakeCall call("kv_stop_human_face_param");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_reset_connection(void* dev)
{
    FakeCall call("kv_reset_connection");
    call.addPointer(reinterpret_cast<const void *>(dev));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_query_simple_command(void* dev, simple_command_param* param)
{
    FakeCall call("kv_query_simple_command");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_draw_line(void* ses, const kv_rect* rect, int lineWidth)
{
    FakeCall call("kv_draw_line");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(rect));
    call.addNumber(static_cast<long long>(lineWidth));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_draw_solid_rect(void* ses, const kv_rect* rect, int lineWidth, float alpha)
{
    FakeCall call("kv_draw_solid_rect");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(rect));
    call.addNumber(static_cast<long long>(lineWidth));
    call.addNumber(static_cast<long long>(alpha * 1000));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_draw_hollow_circle(void* ses, const kv_rect* rect, int lineWidth)
{
    FakeCall call("kv_draw_hollow_circle");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(rect));
    call.addNumber(static_cast<long long>(lineWidth));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_draw_text(void* ses, const char* text, const kv_rect* rect)
{
    FakeCall call("kv_draw_text");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(text);
    call.addPointer(reinterpret_cast<const void *>(rect));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_delete_picture(void* ses, int picture)
{
    FakeCall call("kv_delete_picture");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addNumber(static_cast<long long>(picture));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_set_picture(void* ses, kv_draw_picture_callback cb, void* user)
{
    FakeCall call("kv_set_picture");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_draw_picture(void* ses, int picture, const kv_rect* rect, float alpha)
{
    FakeCall call("kv_draw_picture");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addNumber(static_cast<long long>(picture));
    call.addPointer(reinterpret_cast<const void *>(rect));
    call.addNumber(static_cast<long long>(alpha * 1000));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_frame_width_and_height(void* ses, int* width, int* height)
{
    FakeCall call("kv_get_frame_width_and_height");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(width));
    call.addPointer(reinterpret_cast<const void *>(height));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_upgrade(void* ses)
{
    FakeCall call("kv_stop_upgrade");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_async_json(void* dev, void* request)
{
    FakeCall call("kv_stop_async_json");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(request));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_manual_switch_record(void* ses, const char* json)
{
    FakeCall call("kv_manual_switch_record");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_cms_register_callback(void* dev, cms_register_callback_param* param)
{
    FakeCall call("kv_cms_register_callback");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_p2p_tunnel(void* ses)
{
    FakeCall call("kv_stop_p2p_tunnel");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_stop_http_client(void* ses)
{
    FakeCall call("kv_stop_http_client");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_clear_resources_shortage(void)
{
    FakeCall call("kv_clear_resources_shortage");
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_play_lost(void* ses, const char* json)
{
    FakeCall call("kv_play_lost");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_play_reset(void* ses, const char* json)
{
    FakeCall call("kv_play_reset");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_has_authority(void* dev, const char* json)
{
    FakeCall call("kv_has_authority");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_has_ability(void* dev, const char* json)
{
    FakeCall call("kv_has_ability");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_decoded_frame(void* ses, int* hasFrame)
{
    FakeCall call("kv_get_decoded_frame");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(hasFrame));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_window_in_zoom_status(void* ses)
{
    FakeCall call("kv_window_in_zoom_status");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_upload_picture_from_memory(void* ses, const char* bytes, int length)
{
    FakeCall call("kv_upload_picture_from_memory");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addText(bytes);
    call.addNumber(static_cast<long long>(length));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

void* kv_start_sync_playback(sync_playback_param* param)
{
    FakeCall call("kv_start_sync_playback");
    call.addPointer(reinterpret_cast<const void *>(param));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_talk_to_device(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_talk_to_device");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_talk_to_channel(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_talk_to_channel");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_convert_file(const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_convert_file");
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_playback_thumbnails(void* dev, const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_playback_thumbnails");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_local_playback_thumbnails(const char* json, kv_local_thumbnail_callback cb, void* user)
{
    FakeCall call("kv_start_local_playback_thumbnails");
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_human_face_alarm_report(human_face_alarm_report_param* param)
{
    FakeCall call("kv_start_human_face_alarm_report");
    call.addPointer(reinterpret_cast<const void *>(param));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_human_face_param(human_face_param* param)
{
    FakeCall call("kv_start_human_face_param");
    call.addPointer(reinterpret_cast<const void *>(param));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_upgrade(void* dev, const char* json, kv_upgrade_callback cb, void* user)
{
    FakeCall call("kv_start_upgrade");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

int kv_start_async_query_json(void* dev, async_query_json_param* param)
{
    FakeCall call("kv_start_async_query_json");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_start_async_set_json(void* dev, async_set_json_param* param)
{
    FakeCall call("kv_start_async_set_json");
    call.addPointer(reinterpret_cast<const void *>(dev));
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

void* kv_start_p2p_tunnel(const char* json, kv_status_callback cb, void* user)
{
    FakeCall call("kv_start_p2p_tunnel");
    call.addText(json);
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(reinterpret_cast<const void *>(user));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

void* kv_start_http_client(http_client_param* param)
{
    FakeCall call("kv_start_http_client");
    call.addPointer(reinterpret_cast<const void *>(param));
    return reinterpret_cast<void *>(FakeSdk::instance().answer(call, FakeSdk::kHandle));
}

int kv_get_file_time(const char* path, char* buf, int size)
{
    FakeCall call("kv_get_file_time");
    call.addText(path);
    call.addPointer(reinterpret_cast<const void *>(buf));
    call.addNumber(static_cast<long long>(size));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_get_current_time(void* ses, char* buf, int size)
{
    FakeCall call("kv_get_current_time");
    call.addPointer(reinterpret_cast<const void *>(ses));
    call.addPointer(reinterpret_cast<const void *>(buf));
    call.addNumber(static_cast<long long>(size));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

unsigned long long kv_get_current_time_millisecond(void* ses)
{
    FakeCall call("kv_get_current_time_millisecond");
    call.addPointer(reinterpret_cast<const void *>(ses));
    return static_cast<unsigned long long>(FakeSdk::instance().answer(call, 0));
}

int kv_get_file_time_v1(get_file_time_v1_param* param)
{
    FakeCall call("kv_get_file_time_v1");
    call.addPointer(reinterpret_cast<const void *>(param));
    return static_cast<int>(FakeSdk::instance().answer(call, 0));
}

int kv_repair_record_file(const char* path)
{
    FakeCall call("kv_repair_record_file");
    call.addText(path);
    return static_cast<int>(FakeSdk::instance().answer(call, 1));
}

void kv_set_record_split_callback(kv_record_split_callback cb, void* user)
{
    FakeCall call("kv_set_record_split_callback");
    call.addPointer(reinterpret_cast<const void *>(cb));
    call.addPointer(user);
    FakeSdk::instance().answer(call, 0);
}
}
