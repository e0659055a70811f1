// Asynchronous JSON query and set over a device's connection: the request
// record goes to the network SDK as it is; the answer reaches the caller's
// callback on the SDK's thread.
#include "CKvDevice.h"
#include "KvNet.h"

#include <cstdint>

namespace {

constexpr int null_request = -5;
constexpr int no_connection = -1;

// Serves both the query and the set record, which have the same field names. Only the pointer to
// the JSON is copied, so the caller's text must stay valid at least until the start call returns.
template <class Param> KvNetAsyncJsonParam sdk_record(const Param &p)
{
    KvNetAsyncJsonParam r{};
    r.message = p.message;
    r.json = p.json;
    r.json_length = p.json_length;
    r.callback = p.callback;
    r.user = p.user;
    r.flag = p.flag;
    return r;
}

} // namespace

// Returns 0 without a login handle or a record; otherwise the SDK's result as int, the number a
// later stop takes.
int CKvDevice::start_async_query_json(async_query_json_param *param)
{
    void *conn = login_handle();
    if (!conn || !param)
        return 0;
    const KvNetAsyncJsonParam r = sdk_record(*param);
    return int(KvNetAsyncStartQueryParamJson(conn, &r));
}

int CKvDevice::start_async_set_json(async_set_json_param *param)
{
    void *conn = login_handle();
    if (!conn || !param)
        return 0;
    const KvNetAsyncJsonParam r = sdk_record(*param);
    return int(KvNetAsyncStartSetParamJson(conn, &r));
}

int CKvDevice::stop_async_json(void *request)
{
    void *conn = login_handle();
    if (!conn)
        return no_connection;
    // The pointer is never dereferenced: its value is the request number, so request 7 arrives as
    // address 7 and is turned back into an int.
    KvNetAsyncStopQueryParamJson(conn, int(reinterpret_cast<std::intptr_t>(request)));
    return 0;
}

extern "C" {

int kv_start_async_query_json(void *dev, async_query_json_param *param)
{
    if (!dev)
        return 0;
    return CKvDevice::get_device(dev)->start_async_query_json(param);
}

int kv_start_async_set_json(void *dev, async_set_json_param *param)
{
    if (!dev)
        return 0;
    return CKvDevice::get_device(dev)->start_async_set_json(param);
}

int kv_stop_async_json(void *dev, void *request)
{
    // Request number 0 arrives as a null pointer and is refused here, in line with 0 being what
    // the start functions return when nothing was started.
    if (!dev || !request)
        return null_request;
    return CKvDevice::get_device(dev)->stop_async_json(request);
}

} // extern "C"

