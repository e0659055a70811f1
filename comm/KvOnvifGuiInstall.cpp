#include "KvOnvifGuiBackend.h"

#include "onvif_gui_calls.h"

namespace {

// The libraries' own calls.
class onvif_library_calls final : public onvif_gui_calls {
public:
    void *connection_start(const KvNetConnectionParam *param) override { return KvOnvifConnectionStart(param); }
    void connection_stop(void **handle) override { KvOnvifConnectionStop(handle); }
    bool get_dev_info(void *handle, LoginRsp *rsp, uint32_t length) override
    {
        return KvOnvifGetDevInfo(handle, rsp, length);
    }
    int start_preview(void *handle, const KvNetPreviewParam *param) override
    {
        return KvOnvifStartPreview(handle, param);
    }
    bool stop_preview(void *handle, int stream) override { return KvOnvifStopPreview(handle, stream); }
    int ptz_control(void *handle, uint32_t command, PTZControlReq_t *req) override
    {
        return KvOnvifPTZControl(handle, command, req);
    }
    bool query_param(void *handle, const KvNetQueryParamParam *param) override
    {
        return KvOnvifQueryParam(handle, param);
    }
    bool query_param_ex(void *handle, KvNetQueryParamParamEx *param) override
    {
        return KvOnvifQueryParamEx(handle, param);
    }
    bool set_param(void *handle, const KvNetSetParamParam *param) override { return KvOnvifSetParam(handle, param); }
    bool async_capture(void *handle, const KvNetDevCaptureParam *param) override
    {
        return KvOnvifAsyncCapture(handle, param);
    }
    bool get_dev_pages(void *handle, ONVIF_PAGE_S *pages) override { return KvOnvifGetDevPages(handle, pages); }
    bool get_services(void *handle, Onvif_ser_s *services) override { return KvOnvifGetServices(handle, services); }
    int alarm_subscribe(void *handle, int enable) override { return KvOnvifAlarmSubscribe(handle, enable); }
    void *search_start(const KvNetSearchDevParam *param) override { return KvOnvifSearchDevStart(param); }
    void search_stop(void **handle) override { KvOnvifSearchDevStop(handle); }
    int local_time_zone(char *buf) override { return KvOnvifGetLocalTimeZone(buf); }
    KvPlayHandle play_create(unsigned int kind) override { return KvPlayCreatePlayInstance(kind); }
    int play_destroy(KvPlayHandle h) override { return KvPlayDestroyPlayInstance(h); }
    int play_set_window(KvPlayHandle h, void *window) override { return KvPlaySetPlayWnd(h, window); }
    int play_set_cushion(KvPlayHandle h, signed char low, int high) override
    {
        return KvPlaySetCushionRange(h, low, high);
    }
    int play_register_draw(KvPlayHandle h, void (*cb)(SDKWRAPPER_DRAW_INFO *, void *), void *user) override
    {
        return KvPlayRegisterSdkwrapperDrawCallback(h, cb, user);
    }
    int play_register_picture(KvPlayHandle h, const PictureCallbackParam *param) override
    {
        return KvPlayRegisterPictureCallback(h, param);
    }
    int play_start(KvPlayHandle h) override { return KvPlayStartPlay(h); }
    int play_stop(KvPlayHandle h) override { return KvPlayStopPlay(h); }
    int play_input(KvPlayHandle h, const char *frame, int length) override
    {
        return KvPlayInputNetFrame(h, reinterpret_cast<__Kv_FRAME_S__ *>(const_cast<char *>(frame)), length);
    }
    int play_capture(KvPlayHandle h, const char *path) override { return KvPlayCapturePicture(h, path); }
    int play_clear_buffer(KvPlayHandle h) override { return KvPlayClearFrameBuffer(h); }
    void play_clear_flag(KvPlayHandle h, int flag) override { KvPlayClearFlagEx(h, flag); }
    int play_picture_size(KvPlayHandle h, int *width, int *height) override
    {
        return KvPlayGetPlayPicSize(h, width, height);
    }
    int play_view_area(KvPlayHandle h, int left, int right, int top, int bottom) override
    {
        return KvPlayAdjustViewArea(h, left, right, top, bottom);
    }
    int play_set_color(KvPlayHandle h, const kv_color *color) override { return KvPlaySetColor(h, color); }
    int play_draw_rect(KvPlayHandle h, const kv_rect *rect, int count) override
    {
        return KvPlayDrawRect(h, rect, count);
    }
    int play_open_sound(KvPlayHandle h) override { return KvPlayOpenSound(h); }
    int play_close_sound(KvPlayHandle h) override { return KvPlayCloseSound(h); }
    int play_start_record(KvPlayHandle h, KvFILE_INFO_EX *info) override
    {
        return KvPlayStartlocalrecordFileEx(h, info);
    }
    int play_stop_record(KvPlayHandle h, uint64_t *begin, uint64_t *end) override
    {
        return KvPlayStoplocalrecord(h, begin, end);
    }
};

} // namespace

namespace kvonvifgui {

void install()
{
    static onvif_library_calls calls;
    onvif_gui_calls::install(&calls);
    kvSetOnvifBackend(&backend());
}

} // namespace kvonvifgui
