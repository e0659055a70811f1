#include "KvDevicePages.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares its function where it is used: the global namespace.
static void initDevicePageResources() { Q_INIT_RESOURCE(kv_web_pages); }

namespace kvweb {

void registerDevicePages()
{
    static const bool registered = (initDevicePageResources(), true);
    Q_UNUSED(registered);
}

} // namespace kvweb
