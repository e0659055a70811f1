#pragma once
// What the GUI's ONVIF classes ask of the ONVIF adapter (KvOnvif*) and of the
// player (KvPlay*). Every call goes through onvif_gui_calls::current(). The
// program installs the libraries' own calls at start-up (kvonvifgui::install);
// tests install a subclass that records the calls and answers as a camera
// would. Without either every call answers its failure value.
#include "KvOnvif.h"
#include "KvPlayer.h"

#include <cstdint>

class onvif_gui_calls {
public:
    virtual ~onvif_gui_calls() = default;

    // The installed calls.
    static onvif_gui_calls &current();
    // Installs calls (null: none); returns the previous ones (null: none).
    static onvif_gui_calls *install(onvif_gui_calls *calls);

    // ---- adapter
    virtual void *connection_start(const KvNetConnectionParam *) { return nullptr; }
    virtual void connection_stop(void **handle) { *handle = nullptr; }
    virtual bool get_dev_info(void *, LoginRsp *, uint32_t) { return false; }
    virtual int start_preview(void *, const KvNetPreviewParam *) { return 0; }
    virtual bool stop_preview(void *, int) { return false; }
    virtual int ptz_control(void *, uint32_t, PTZControlReq_t *) { return -1; }
    virtual bool query_param(void *, const KvNetQueryParamParam *) { return false; }
    virtual bool query_param_ex(void *, KvNetQueryParamParamEx *) { return false; }
    virtual bool set_param(void *, const KvNetSetParamParam *) { return false; }
    virtual bool async_capture(void *, const KvNetDevCaptureParam *) { return false; }
    virtual bool get_dev_pages(void *, ONVIF_PAGE_S *) { return false; }
    virtual bool get_services(void *, Onvif_ser_s *) { return false; }
    virtual int alarm_subscribe(void *, int) { return -1; }
    virtual void *search_start(const KvNetSearchDevParam *) { return nullptr; }
    virtual void search_stop(void **handle) { *handle = nullptr; }
    virtual int local_time_zone(char *) { return 0; }

    // ---- player
    virtual KvPlayHandle play_create(unsigned int) { return nullptr; }
    virtual int play_destroy(KvPlayHandle) { return -1; }
    virtual int play_set_window(KvPlayHandle, void *) { return -1; }
    virtual int play_set_cushion(KvPlayHandle, signed char, int) { return -1; }
    virtual int play_register_draw(KvPlayHandle, void (*)(SDKWRAPPER_DRAW_INFO *, void *), void *) { return -1; }
    virtual int play_register_picture(KvPlayHandle, const PictureCallbackParam *) { return -1; }
    virtual int play_start(KvPlayHandle) { return -1; }
    virtual int play_stop(KvPlayHandle) { return -1; }
    virtual int play_input(KvPlayHandle, const char *, int) { return -1; }
    virtual int play_capture(KvPlayHandle, const char *) { return -1; }
    virtual int play_clear_buffer(KvPlayHandle) { return -1; }
    virtual void play_clear_flag(KvPlayHandle, int) {}
    virtual int play_picture_size(KvPlayHandle, int *, int *) { return -1; }
    virtual int play_view_area(KvPlayHandle, int, int, int, int) { return -1; }
    virtual int play_set_color(KvPlayHandle, const kv_color *) { return -1; }
    virtual int play_draw_rect(KvPlayHandle, const kv_rect *, int) { return -1; }
    virtual int play_open_sound(KvPlayHandle) { return -1; }
    virtual int play_close_sound(KvPlayHandle) { return -1; }
    virtual int play_start_record(KvPlayHandle, KvFILE_INFO_EX *) { return -1; }
    virtual int play_stop_record(KvPlayHandle, uint64_t *, uint64_t *) { return -1; }
};
