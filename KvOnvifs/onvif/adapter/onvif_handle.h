#pragma once
// Connection handles of the function interface: a heap record holding one
// shared reference to the device object.
#include <memory>

namespace kv_onvifs {

class device;

struct connection_handle {
    std::shared_ptr<device> dev;
};

// The device of a handle; null for a null handle or an empty record.
inline std::shared_ptr<device> device_of(void *handle)
{
    return handle ? static_cast<connection_handle *>(handle)->dev : nullptr;
}

} // namespace kv_onvifs
