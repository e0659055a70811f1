// The device side of the record download: the download sessions of a device
// and their kv_* entries.
#include "CKvDevice.h"
#include "download_record.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "record_info.h"

namespace {

constexpr int kNullSession = -5;


} // namespace

void *CKvDevice::start_download_by_file(const char *json, kv_status_callback cb, void *user,
                                        kv_download_data_callback dataCb)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return nullptr;
    const Json::Value &rsp = req["rsp"];
    if (!rsp.isUInt64() || rsp.asUInt64() == 0)
        return nullptr;
    const Json::Value &flag = req["union flag"];
    if (!flag.isInt())
        return nullptr;
    // "rsp" comes from outside: only a number a day search gave out names a copy.
    record_copy copy;
    if (!find_record_copy(rsp.asUInt64(), copy)) {
        kvwrap::log_line("[%s] call <download_record start> error:unknown rsp %llu\n", name().c_str(),
                         static_cast<unsigned long long>(rsp.asUInt64()));
        return nullptr;
    }
    download_source source;
    if (!download_source_from_copy(copy, flag.asInt(), source))
        return nullptr;
    auto *session = new download_record(this, name().c_str(), login_handle());
    return finish_start(session, session->start(json, false, source, 0, cb, dataCb, user) == 0);
}

void *CKvDevice::start_download_by_time(const char *json, kv_status_callback cb, void *user,
                                        kv_download_data_callback dataCb)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return nullptr;
    download_source source;
    if (!download_source_for_time(req, source))
        return nullptr;
    const Json::Value &size = req["Size"];
    if (!size.isNull() && !size.isInt64())
        return nullptr;
    auto *session = new download_record(this, name().c_str(), login_handle());
    return finish_start(session,
                        session->start(json, true, source, size.isNull() ? 0 : size.asInt64(), cb, dataCb, user) == 0);
}

int CKvDevice::stop_download(void *handle)
{
    stop_session(handle);
    return 0;
}

extern "C" {

void *kv_start_download_by_file(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return CKvDevice::get_device(dev)->start_download_by_file(json, cb, user, nullptr);
}

void *kv_start_download_by_time(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return CKvDevice::get_device(dev)->start_download_by_time(json, cb, user, nullptr);
}

void *kv_start_download_by_file_v1(download_by_file_param *param)
{
    if (!param || !param->device)
        return nullptr;
    return CKvDevice::get_device(param->device)
        ->start_download_by_file(param->json, param->status_callback, param->user, param->data_callback);
}

void *kv_start_download_by_time_v1(download_by_time_param *param)
{
    if (!param || !param->device)
        return nullptr;
    return CKvDevice::get_device(param->device)
        ->start_download_by_time(param->json, param->status_callback, param->user, param->data_callback);
}

int kv_hold_record_copy(uint64_t rsp) { return hold_record_copy(rsp) ? 0 : -1; }

int kv_release_record_copy(uint64_t rsp) { return release_record_copy(rsp) ? 0 : -1; }

int kv_stop_download(void *ses)
{
    if (!base_instance::is_live(ses) || !base_instance::from_handle(ses)->owner())
        return kNullSession;
    return base_instance::from_handle(ses)->owner()->stop_download(ses);
}

} // extern "C"
