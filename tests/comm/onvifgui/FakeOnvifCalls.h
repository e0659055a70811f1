#pragma once
// A recording stand-in for the ONVIF adapter and the player behind the GUI's
// ONVIF classes: each call is noted with its numbers, the connection start
// record's callbacks are kept so that tests can report as the adapter does,
// and the answers are fields the tests set. Installed for the lifetime of
// the object.
#include "onvif_gui_calls.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct FakeOnvifCall {
    std::string name;
    std::vector<long long> numbers;
};

class FakeOnvifCalls : public onvif_gui_calls {
public:
    FakeOnvifCalls() { previous_ = onvif_gui_calls::install(this); }
    ~FakeOnvifCalls() override { onvif_gui_calls::install(previous_); }

    // ---- answers
    bool give_handle = true;
    LoginRsp dev_info{};
    bool dev_info_ok = true;
    int next_stream = 7;
    int ptz_answer = 1;
    std::function<int(uint32_t, PTZControlReq_t &)> ptz_script;
    std::function<bool(const KvNetQueryParamParam &)> query_script;
    std::function<bool(KvNetQueryParamParamEx &)> query_ex_script;
    bool set_answer = true;
    bool services_ok = true;
    Onvif_ser_s services{1, 0};
    int alarm_answer = 0;
    int picture_width = 0;
    int picture_height = 0;
    bool capture_answer = false;
    std::function<void(const KvNetSearchDevParam &)> search_script;

    // ---- what was asked
    KvNetConnectionParam last_connection{};
    std::string last_address, last_user, last_password;
    std::vector<PTZControlReq_t> ptz_requests;
    std::vector<uint32_t> ptz_codes;
    KvNetSetParamParam last_set{};
    std::vector<uint8_t> last_set_single, last_set_items;
    KvNetPreviewParam last_preview{};
    KvNetDevCaptureParam last_capture{};
    std::string last_record_file;
    int handles = 0;

    std::vector<FakeOnvifCall> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    int count(const std::string &name) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const FakeOnvifCall &c : calls_)
            n += c.name == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const FakeOnvifCall &c : calls())
            out.push_back(c.name);
        return out;
    }

    // ---- adapter
    void *connection_start(const KvNetConnectionParam *param) override
    {
        note("connection_start");
        last_connection = *param;
        last_address = param->ip_or_id ? param->ip_or_id : "";
        last_user = param->user ? param->user : "";
        last_password = param->password ? param->password : "";
        if (!give_handle)
            return nullptr;
        return reinterpret_cast<void *>(std::intptr_t(0x1000 + ++handles));
    }
    void connection_stop(void **handle) override
    {
        note("connection_stop", {reinterpret_cast<std::intptr_t>(*handle)});
        *handle = nullptr;
    }
    bool get_dev_info(void *, LoginRsp *rsp, uint32_t length) override
    {
        note("get_dev_info", {length, rsp->PreviewChannel, rsp->UserPreview, rsp->RightsReserved[15]});
        if (!dev_info_ok)
            return false;
        LoginRsp filled = dev_info;
        std::memcpy(rsp, &filled, sizeof filled);
        return true;
    }
    int start_preview(void *, const KvNetPreviewParam *param) override
    {
        note("start_preview", {param->channel, param->stream_type, param->auto_reconnect});
        last_preview = *param;
        return next_stream;
    }
    bool stop_preview(void *, int stream) override { return note("stop_preview", {stream}), true; }
    int ptz_control(void *, uint32_t command, PTZControlReq_t *req) override
    {
        note("ptz_control", {command});
        ptz_codes.push_back(command);
        ptz_requests.push_back(*req);
        return ptz_script ? ptz_script(command, *req) : ptz_answer;
    }
    bool query_param(void *, const KvNetQueryParamParam *param) override
    {
        note("query_param", {param->message});
        return query_script ? query_script(*param) : false;
    }
    bool query_param_ex(void *, KvNetQueryParamParamEx *param) override
    {
        note("query_param_ex", {param->message});
        return query_ex_script ? query_ex_script(*param) : false;
    }
    bool set_param(void *, const KvNetSetParamParam *param) override
    {
        note("set_param", {param->message});
        last_set = *param;
        last_set_single.clear();
        last_set_items.clear();
        if (param->single) {
            uint32_t size = 0;
            std::memcpy(&size, param->single, sizeof size);
            auto *p = static_cast<const uint8_t *>(param->single);
            last_set_single.assign(p, p + size);
        }
        if (param->items) {
            uint32_t size = 0;
            std::memcpy(&size, param->items, sizeof size);
            auto *p = static_cast<const uint8_t *>(param->items);
            last_set_items.assign(p, p + size);
        }
        return set_answer;
    }
    bool async_capture(void *, const KvNetDevCaptureParam *param) override
    {
        note("async_capture");
        last_capture = *param;
        return capture_answer;
    }
    bool get_dev_pages(void *, ONVIF_PAGE_S *) override { return note("get_dev_pages"), false; }
    bool get_services(void *handle, Onvif_ser_s *out) override
    {
        note("get_services");
        if (!handle || !services_ok)
            return false;
        *out = services;
        return true;
    }
    int alarm_subscribe(void *, int enable) override { return note("alarm_subscribe", {enable}), alarm_answer; }
    void *search_start(const KvNetSearchDevParam *param) override
    {
        note("search_start");
        if (search_script)
            search_script(*param);
        return reinterpret_cast<void *>(std::intptr_t(0x2000 + ++handles));
    }
    void search_stop(void **handle) override
    {
        note("search_stop", {reinterpret_cast<std::intptr_t>(*handle)});
        *handle = nullptr;
    }

    // ---- player
    KvPlayHandle play_create(unsigned int kind) override
    {
        note("play_create", {kind});
        return reinterpret_cast<KvPlayHandle>(std::intptr_t(0x3000 + ++handles));
    }
    int play_destroy(KvPlayHandle) override { return note("play_destroy"), 0; }
    int play_set_window(KvPlayHandle, void *) override { return note("play_set_window"), 0; }
    int play_set_cushion(KvPlayHandle, signed char low, int high) override
    {
        return note("play_set_cushion", {low, high}), 0;
    }
    int play_register_draw(KvPlayHandle, void (*)(SDKWRAPPER_DRAW_INFO *, void *), void *) override
    {
        return note("play_register_draw"), 0;
    }
    int play_register_picture(KvPlayHandle, const PictureCallbackParam *) override
    {
        return note("play_register_picture"), 0;
    }
    int play_start(KvPlayHandle) override { return note("play_start"), 0; }
    int play_stop(KvPlayHandle) override { return note("play_stop"), 0; }
    int play_input(KvPlayHandle, const char *, int length) override { return note("play_input", {length}), 0; }
    int play_capture(KvPlayHandle, const char *) override { return note("play_capture"), 0; }
    int play_clear_buffer(KvPlayHandle) override { return note("play_clear_buffer"), 0; }
    void play_clear_flag(KvPlayHandle, int flag) override { note("play_clear_flag", {flag}); }
    int play_picture_size(KvPlayHandle, int *w, int *h) override
    {
        *w = picture_width;
        *h = picture_height;
        return note("play_picture_size"), 0;
    }
    int play_view_area(KvPlayHandle, int l, int r, int t, int b) override
    {
        return note("play_view_area", {l, r, t, b}), 0;
    }
    int play_set_color(KvPlayHandle, const kv_color *) override { return note("play_set_color"), 0; }
    int play_draw_rect(KvPlayHandle, const kv_rect *, int) override { return note("play_draw_rect"), 0; }
    int play_open_sound(KvPlayHandle) override { return note("play_open_sound"), 0; }
    int play_close_sound(KvPlayHandle) override { return note("play_close_sound"), 0; }
    int play_start_record(KvPlayHandle, KvFILE_INFO_EX *info) override
    {
        last_record_file = info->path ? info->path : "";
        return note("play_start_record", {info->max_file_mib}), 0;
    }
    int play_stop_record(KvPlayHandle, uint64_t *begin, uint64_t *end) override
    {
        *begin = 11;
        *end = 22;
        return note("play_stop_record"), 0;
    }

    // ---- reports as the adapter sends them, to the last connection started
    void report_status(uint32_t code) const
    {
        last_connection.simple_status_callback(code, last_connection.user_data);
    }
    void report_alarm(uint16_t kind, const void *data, uint32_t length) const
    {
        last_connection.alarm_callback(kind, const_cast<void *>(data), length, last_connection.user_data);
    }

private:
    void note(const char *name, std::vector<long long> numbers = {})
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({name, std::move(numbers)});
    }

    onvif_gui_calls *previous_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<FakeOnvifCall> calls_;
};
