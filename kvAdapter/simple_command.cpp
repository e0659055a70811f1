// Simple commands and temporary-parameter queries over a device's
// connection. Both block until the SDK's exchange ends; the SDK's own
// results are not used.
#include "CKvDevice.h"
#include "KvNet.h"

namespace {
constexpr int null_device = -4;
constexpr int command_no_connection = -1;
} // namespace

int CKvDevice::send_simple_command(simple_command_param *param)
{
    void *conn = login_handle();
    if (!conn)
        return command_no_connection;
    if (!param)
        return 0;
    KvNetSimpleCmdParam r{};
    r.main = param->command;
    r.sub = param->param;
    r.data = param->data;
    r.data_size = uint32_t(param->data_length);
    KvNetSimpleCmd(conn, &r);
    return 0;
}

int CKvDevice::query_simple_command(simple_command_param *param)
{
    void *conn = login_handle();
    if (!conn)
        return command_no_connection;
    if (!param)
        return 0;
    KvNetQueryTemporaryParamParam r{};
    r.main = param->command;
    r.sub = param->param;
    // The list goes out only when it has a size and an address.
    if (param->list_length > 0 && param->list) {
        r.list = param->list;
        r.list_size = uint32_t(param->list_length);
    }
    // A negative size would let the answer run past the caller's area.
    if (param->data && param->data_length > 0) {
        r.data = param->data;
        r.data_size = uint32_t(param->data_length);
    }
    KvNetQueryTemporaryParam(conn, &r);
    return 0;
}

extern "C" {

int kv_send_simple_command(void *dev, simple_command_param *param)
{
    if (!dev)
        return null_device;
    CKvDevice::get_device(dev)->send_simple_command(param);
    return 0;
}

int kv_query_simple_command(void *dev, simple_command_param *param)
{
    if (!dev)
        return null_device;
    CKvDevice::get_device(dev)->query_simple_command(param);
    return 0;
}

} // extern "C"
