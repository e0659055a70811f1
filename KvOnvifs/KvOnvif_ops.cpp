// Function interface of the device session's record search, parameter, PTZ
// and small requests: each finds the handle's device and answers its
// no-device value without one.
#include "KvOnvif.h"

#include "onvif/adapter/onvif_device_session.h"
#include "onvif/adapter/onvif_handle.h"

using kv_onvifs::device_of;

bool KvOnvifSearchRecordByMonth(void *handle, const KvNetQueryRecordFileByMonthParam *param)
{
    if (const auto dev = device_of(handle))
        dev->search_by_month(param);
    return false;
}

bool KvOnvifSearchRecordByDay(void *handle, const KvNetQueryRecordFileByDayParam *param)
{
    if (const auto dev = device_of(handle))
        dev->search_by_day(param);
    return false;
}

int KvOnvifStopSearchRecord(void *handle, int search)
{
    const auto dev = device_of(handle);
    return dev ? dev->stop_record_search(search) : 0;
}

int KvOnvifPTZControl(void *handle, uint32_t command, PTZControlReq_t *req)
{
    const auto dev = device_of(handle);
    if (!dev || !req)
        return -1;
    return dev->ptz_control(command, req) ? 1 : 0;
}

bool KvOnvifQueryParam(void *handle, const KvNetQueryParamParam *param)
{
    const auto dev = device_of(handle);
    return dev && param && dev->query_param(param);
}

bool KvOnvifQueryParamEx(void *handle, KvNetQueryParamParamEx *param)
{
    const auto dev = device_of(handle);
    return dev && param && dev->query_param_ex(param);
}

bool KvOnvifSetParam(void *handle, const KvNetSetParamParam *param)
{
    const auto dev = device_of(handle);
    return dev && param && dev->set_param(param);
}

bool KvOnvifRemoteTest(void *handle, const KvNetRemoteTestParam *param)
{
    if (const auto dev = device_of(handle))
        dev->remote_test(param);
    return false;
}

bool KvOnvifAsyncCapture(void *handle, const KvNetDevCaptureParam *param)
{
    if (const auto dev = device_of(handle); dev && param)
        dev->snap_shot(param);
    return false;
}

bool KvOnvifGetDevPages(void *handle, ONVIF_PAGE_S *pages)
{
    if (const auto dev = device_of(handle))
        dev->get_pages(pages);
    return false;
}

bool KvOnvifGetServices(void *handle, Onvif_ser_s *services)
{
    const auto dev = device_of(handle);
    return dev && dev->get_services(services);
}
