// The device session's record search, parameter, PTZ and small requests.
#include "onvif_device_session.h"

#include "onvif/onvif_snapshot.h"
#include "param_classes.h"
#include "ptz_commands.h"
#include "record_search.h"

namespace kv_onvifs {
namespace device_ops_impl {

constexpr uint32_t kSnapshotTimeoutSeconds = 3;

} // namespace device_ops_impl

using namespace device_ops_impl;

std::shared_ptr<record_searches> searches_of(device &dev)
{
    std::shared_ptr<record_searches> table = std::atomic_load(&dev.record_searches_);
    if (table)
        return table;
    auto made = std::make_shared<record_searches>();
    if (std::atomic_compare_exchange_strong(&dev.record_searches_, &table, made))
        return made;
    return table; // another thread made it first
}

// Month and day searches start nothing: the camera's recordings are reached
// by time through the replay streams instead.
int device::search_by_month(const KvNetQueryRecordFileByMonthParam *)
{
    return 0;
}

int device::search_by_day(const KvNetQueryRecordFileByDayParam *)
{
    return 0;
}

int device::stop_record_search(int handle)
{
    if (handle < 1)
        return 0;
    std::shared_ptr<search_record> found;
    {
        const std::shared_ptr<record_searches> table = searches_of(*this);
        // Ends the polls of the search in flight, which holds the device record.
        ++table->stops;
        std::lock_guard<std::mutex> lock(table->mutex);
        auto it = table->table.find(handle);
        if (it != table->table.end()) {
            found = it->second;
            table->table.erase(it);
        }
    }
    // The search thread holds the record while it polls and lets it go at
    // its next poll, now that the stop is counted.
    if (found)
        found->stop_search();
    with_record([](NVC_Dev_s &d) { d.searchRunning = 0; });
    return 1;
}

int device::eventCallback(const char *event, int, void *user)
{
    return event && user ? 0 : -1;
}

bool device::query_param(const KvNetQueryParamParam *param)
{
    if (!param)
        return false;
    const std::unique_ptr<param_base> cls = get_param_class(param->message, weak());
    return cls && connected() && cls->QueryParam(param);
}

bool device::query_param_ex(KvNetQueryParamParamEx *param)
{
    if (!param)
        return false;
    const std::unique_ptr<param_base> cls = get_param_class(param->message, weak());
    return cls && connected() && cls->QueryParamEx(param);
}

bool device::set_param(const KvNetSetParamParam *param)
{
    if (!param)
        return false;
    const std::unique_ptr<param_base> cls = get_param_class(param->message, weak());
    return cls && connected() && cls->SetParam(param);
}

bool device::remote_test(const KvNetRemoteTestParam *)
{
    return false;
}

// The picture is fetched to keep the camera's snapshot path exercised but is
// not handed on: the caller's capture is made from the live stream.
bool device::snap_shot(const KvNetDevCaptureParam *)
{
    with_record([](NVC_Dev_s &d) {
        Snap_Shot_s shot{};
        shot.streamIndex = 0;
        shot.timeoutSeconds = kSnapshotTimeoutSeconds;
        NVC_GetSnapShot(&d, &shot);
    });
    return false;
}

bool device::get_pages(ONVIF_PAGE_S *)
{
    return false;
}

bool device::get_services(Onvif_ser_s *services)
{
    const bool isConnected = connected();
    if (!isConnected || !services)
        return isConnected;
    const bool osd = media_osd();
    with_record([&](NVC_Dev_s &d) {
        services->FirmwareUpgrade = d.services && d.services->device ? d.services->device->httpFirmwareUpgrade : 0;
        services->SupportOSD = osd ? 1 : 0;
    });
    return isConnected;
}

bool device::ptz_control(uint32_t command, PTZControlReq_t *req)
{
    if (!req)
        return false;
    bool ok = false;
    return with_record([&](NVC_Dev_s &d) { ok = ptz_run(&d, command, *req); }) && ok;
}

} // namespace kv_onvifs
