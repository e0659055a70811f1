#include "KvOnvif.h"

#include "kv_buffer.h"
#include "onvif/adapter/adapter_text.h"
#include "onvif/adapter/alarm_server.h"
#include "onvif/adapter/io_context.h"
#include "onvif/adapter/onvif_device_session.h"
#include "onvif/adapter/onvif_handle.h"
#include "onvif/adapter/onvif_lan_search.h"

#include <atomic>
#include <cstring>
#include <new>

using kv_onvifs::connection_handle;
using kv_onvifs::device_of;

namespace {

// The frame buffer's pool for the whole program.
constexpr std::size_t kFrameBufferPoolBytes = 33554432; // 32 MiB
constexpr int32_t kDefaultSearchSeconds = 5;

// Search time values for later searches.
std::atomic<int32_t> s_probe_timeout{kDefaultSearchSeconds};
std::atomic<int32_t> s_search_unused{kDefaultSearchSeconds};
std::atomic<int32_t> s_receive_window{kDefaultSearchSeconds};

void *new_handle(std::shared_ptr<kv_onvifs::device> dev)
{
    if (!dev)
        return nullptr;
    return new (std::nothrow) connection_handle{std::move(dev)};
}

void free_handle(void **handle)
{
    delete static_cast<connection_handle *>(*handle);
    *handle = nullptr;
}

} // namespace

int KvOnvifInit(void)
{
    kv_onvifs::io_context::instance().start();
    kv_onvifs::alarm_server::instance().start();
    kv_buffer::init(kFrameBufferPoolBytes, {});
    return 1;
}

void KvOnvifRelease(void)
{
    kv_onvifs::alarm_server::instance().stop();
    kv_onvifs::io_context::instance().stop();
}

// ---- LAN search -------------------------------------------------------------

void *KvOnvifSearchDevStart(const KvNetSearchDevParam *param)
{
    auto *s = new (std::nothrow) kv_onvifs::search(s_probe_timeout, s_search_unused, s_receive_window);
    if (!s)
        return nullptr;
    KvNetSearchDevParam p{};
    if (param)
        p = *param;
    s->start(p);
    return s;
}

void KvOnvifSearchDevStop(void **handle)
{
    if (!handle || !*handle)
        return;
    auto *s = static_cast<kv_onvifs::search *>(*handle);
    s->stop();
    delete s;
    *handle = nullptr;
}

bool KvOnvifSetSearchTimeout(int32_t probeTimeout, int32_t unused, int32_t receiveWindow)
{
    s_probe_timeout = probeTimeout;
    s_search_unused = unused;
    s_receive_window = receiveWindow;
    return true;
}

// ---- connection handles -----------------------------------------------------

void *KvOnvifConnectionStart(const KvNetConnectionParam *param)
{
    auto dev = kv_onvifs::device::create();
    if (!dev)
        return nullptr;
    void *handle = new_handle(dev);
    if (!handle)
        return nullptr;
    KvNetConnectionParam p{};
    if (param)
        p = *param;
    dev->login(p);
    return handle;
}

void KvOnvifConnectionStop(void **handle)
{
    if (!handle || !*handle)
        return;
    if (auto dev = device_of(*handle))
        dev->logout();
    free_handle(handle);
}

void KvOnvifReconnect(void *handle)
{
    if (auto dev = device_of(handle))
        dev->reset();
}

void *KvOnvifStartRtspLive(const Onvif_rtsp_live *param)
{
    if (!param)
        return nullptr;
    auto dev = kv_onvifs::device::create();
    void *handle = new_handle(dev);
    if (!handle)
        return nullptr;
    dev->play_rtsp(param);
    return handle;
}

void KvOnvifStopRtspLive(void **handle)
{
    if (!handle || !*handle)
        return;
    if (auto dev = device_of(*handle)) {
        dev->stop_rtsp();
        dev->logout();
    }
    free_handle(handle);
}

// ---- device operations ------------------------------------------------------

bool KvOnvifGetDevInfo(void *handle, LoginRsp *rsp, uint32_t length)
{
    auto dev = device_of(handle);
    return dev ? dev->get_login_rsp(rsp, length) : false;
}

bool KvOnvifGetDeviceDateAndTime(void *handle, onvif_device_date_and_time *out)
{
    auto dev = device_of(handle);
    return dev ? dev->get_date_and_time(out) : false;
}

int KvOnvifStartPreview(void *handle, const KvNetPreviewParam *param)
{
    auto dev = device_of(handle);
    return dev && param ? dev->start_live(*param) : 0;
}

bool KvOnvifStopPreview(void *handle, int stream)
{
    auto dev = device_of(handle);
    return dev ? dev->stop_live(stream) : false;
}

int KvOnvifPlayRecordByTime(void *handle, const KvNetRecordPlayParamEx *param)
{
    auto dev = device_of(handle);
    return dev ? dev->play_record_by_time(param) : 0;
}

bool KvOnvifStopPlayRecord(void *handle, int stream)
{
    auto dev = device_of(handle);
    return dev ? dev->stop_play_record(stream) : false;
}

int KvOnvifSetRTSPLiveCommand(void *handle, const rtsp_play_control *control)
{
    auto dev = device_of(handle);
    return dev ? dev->set_RTSP_play_command(control) : 0;
}

int KvOnvifAlarmSubscribe(void *handle, int enable)
{
    auto dev = device_of(handle);
    return dev ? dev->access_alarm(enable) : -1;
}

bool KvOnvifSubscribeAlarm(void *handle, const char *key, uint64_t length)
{
    auto dev = device_of(handle);
    return dev ? dev->query_alarm(key, length) : false;
}

bool KvOnvifUnsubscribeAlarm(void *handle, const char *key, uint64_t length)
{
    auto dev = device_of(handle);
    return dev ? dev->unsubscribe_alarm(key, length) : false;
}

// ---- without a handle -------------------------------------------------------

int KvOnvifGetLocalTimeZone(char *buf)
{
    if (!buf)
        return 0;
    const std::string text = kv_onvifs::offset_text(kv_onvifs::local_utc_offset());
    std::memcpy(buf, text.c_str(), text.size());
    return 0;
}
