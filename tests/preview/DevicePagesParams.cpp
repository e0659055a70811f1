#include "DevicePagesParams.h"

#include "MediaSim.h"
#include "ParamStore.h"

namespace pagesim {

std::shared_ptr<devsim::ParamStore> installDevicePageParams(devsim::DeviceSim &sim, std::string *error)
{
    auto store = std::make_shared<devsim::ParamStore>(sim);
    for (const char *name : {"params/sys_info.json", "params/hdd.json"})
        if (!store->load_file(devsim::fixture_path(name), error))
            return nullptr;
    return store;
}

int queries(const devsim::ParamStore &store, std::uint32_t message) { return store.queries(message); }

} // namespace pagesim
