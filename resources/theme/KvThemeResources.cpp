#include "KvThemeResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares the init function where it is used: that must be
// the global namespace, not an unnamed one.
static void registerThemeResources()
{
    Q_INIT_RESOURCE(kv_theme_pictures);
    Q_INIT_RESOURCE(kv_theme_qss);
}

void kvInitThemeResources()
{
    static std::once_flag once;
    std::call_once(once, registerThemeResources);
}
