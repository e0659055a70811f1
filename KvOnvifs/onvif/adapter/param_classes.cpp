// Parameter classes: each operation checks what it needs, makes its ONVIF
// calls with the device record held under the device mutex, then answers its
// caller's callbacks with the mutex released.
#include "param_classes.h"

#include "onvif_device_session.h"
#include "param_ops.h"

#include <cstring>

namespace kv_onvifs {

using namespace param_ops;

namespace param_class_impl {

// The channel that a query's mask names (its lowest bit set), else 0.
int32_t queryChannel(const KvNetQueryParamParam &p)
{
    if (!p.channels)
        return 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 32; ++j)
            if (p.channels->mask[i] & (1u << j))
                return i * 32 + j;
    return 0;
}

} // namespace param_class_impl

using namespace param_class_impl;

template <class Fn> bool param_base::on_record(Fn &&fn)
{
    const std::shared_ptr<device> dev = device_.lock();
    return dev && dev->with_record(std::forward<Fn>(fn));
}

bool param_base::QueryParam(const KvNetQueryParamParam *)
{
    return false;
}
bool param_base::QueryParamEx(KvNetQueryParamParamEx *)
{
    return false;
}
bool param_base::SetParam(const KvNetSetParamParam *)
{
    return false;
}

bool param_reboot::SetParam(const KvNetSetParamParam *param)
{
    bool ok = false;
    return param && on_record([&](NVC_Dev_s &d) { ok = reboot(&d); }) && ok;
}

bool param_default::SetParam(const KvNetSetParamParam *param)
{
    bool ok = false;
    return param && on_record([&](NVC_Dev_s &d) { ok = factory_default(&d); }) && ok;
}

bool param_system_info::QueryParam(const KvNetQueryParamParam *param)
{
    if (!param || !param->single_callback || !param->user)
        return false;
    KvOnvifSysBaseInfo_t rec{};
    bool ok = false;
    if (!on_record([&](NVC_Dev_s &d) { ok = fill_system_info(&d, &rec); }))
        return false;
    param->single_callback(&rec, param->user);
    return ok;
}

bool param_firmware_upgrade::QueryParam(const KvNetQueryParamParam *param)
{
    if (!param || !param->list_callback)
        return false;
    KvOnvifUpgradeInfo_t rec{};
    bool ok = false;
    if (!on_record([&](NVC_Dev_s &d) { ok = fill_firmware_upgrade(&d, &rec); }))
        return false;
    param->list_callback(&rec, param->user);
    return ok;
}

bool param_live::QueryParam(const KvNetQueryParamParam *param)
{
    if (!param || !param->list_callback || !param->user)
        return false;
    KvOnvifLiveParam_t rec{};
    bool ok = false;
    if (!on_record([&](NVC_Dev_s &d) { ok = fill_live(&d, &rec); }))
        return false;
    param->list_callback(&rec, param->user);
    return ok;
}

bool param_live::SetParam(const KvNetSetParamParam *param)
{
    if (!param || !param->items)
        return false;
    KvOnvifLiveParam_t live{};
    memcpy(&live, param->items, sizeof(live));
    bool ok = false;
    return on_record([&](NVC_Dev_s &d) { ok = set_live(&d, live); }) && ok;
}

bool param_ptz::QueryParam(const KvNetQueryParamParam *param)
{
    if (!param || !param->list_callback)
        return false;
    preset_answer answer;
    bool read = false;
    if (!on_record([&](NVC_Dev_s &d) { read = read_presets(&d, queryChannel(*param), &answer); }) || !read)
        return false;
    deliver_presets(answer, *param);
    return answer.nodes_result == 0;
}

bool param_ptz::SetParam(const KvNetSetParamParam *param)
{
    if (!param)
        return false;
    bool ok = true;
    const bool open = on_record([&](NVC_Dev_s &d) {
        if (param->items)
            ok = check_presets(&d, int32_t(param->item_count));
    });
    return open && ok;
}

bool param_network::QueryParamEx(KvNetQueryParamParamEx *param)
{
    // The answer buffer must hold the whole record when its size is given.
    if (!param || !param->single || (param->single_size != 0 && param->single_size < sizeof(KvOnvifNetworkParam_t)))
        return false;
    const std::shared_ptr<device> dev = device_ref();
    if (!dev)
        return false;
    const uint32_t rtspPort = uint32_t(dev->get_rtsp_port());
    KvOnvifNetworkParam_t rec{};
    bool ok = false;
    if (!on_record([&](NVC_Dev_s &d) { ok = fill_network(&d, rtspPort, &rec); }))
        return false;
    memcpy(param->single, &rec, sizeof(rec));
    return ok;
}

bool param_network::SetParam(const KvNetSetParamParam *param)
{
    if (!param || !param->single)
        return false;
    KvOnvifNetworkParam_t rec{};
    memcpy(&rec, param->single, sizeof(rec));
    bool ok = false;
    return on_record([&](NVC_Dev_s &d) { ok = set_network(&d, rec); }) && ok;
}

std::unique_ptr<param_base> get_param_class(uint32_t message, std::weak_ptr<device> dev)
{
    switch (message) {
    case msg_reboot: return std::make_unique<param_reboot>(std::move(dev));
    case msg_firmware_upgrade: return std::make_unique<param_firmware_upgrade>(std::move(dev));
    case msg_system_info: return std::make_unique<param_system_info>(std::move(dev));
    case msg_user: return std::make_unique<param_user>(std::move(dev));
    case msg_color: return std::make_unique<param_color>(std::move(dev));
    case msg_ptz: return std::make_unique<param_ptz>(std::move(dev));
    case msg_network: return std::make_unique<param_network>(std::move(dev));
    case msg_motion: return std::make_unique<param_motion>(std::move(dev));
    case msg_default: return std::make_unique<param_default>(std::move(dev));
    case msg_general: return std::make_unique<param_general>(std::move(dev));
    case msg_main_stream: return std::make_unique<param_main_stream>(std::move(dev));
    case msg_sub_stream: return std::make_unique<param_sub_stream>(std::move(dev));
    case msg_live: return std::make_unique<param_live>(std::move(dev));
    case msg_image_control: return std::make_unique<param_image_control>(std::move(dev));
    default: return nullptr;
    }
}

} // namespace kv_onvifs
