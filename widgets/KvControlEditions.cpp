#include "KvControlEditions.h"

#include "KvAppSettings.h"

#include <memory>

namespace kvctl_editions {
std::unique_ptr<KvControlEditions> &overrideSlot()
{
    static std::unique_ptr<KvControlEditions> slot;
    return slot;
}
} // namespace kvctl_editions

KvControlEditions kvControlEditions()
{
    if (kvctl_editions::overrideSlot())
        return *kvctl_editions::overrideSlot();
    KvControlEditions e;
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return e;
    e.tolva = s->isTolva;
    e.quarn = s->isQuarn;
    e.denvar = s->isDenvar;
    e.ravolt = s->isRavolt;
    e.kestrin = s->isKestrin;
    return e;
}

void kvSetControlEditionsOverride(const KvControlEditions *editions)
{
    kvctl_editions::overrideSlot().reset(editions ? new KvControlEditions(*editions) : nullptr);
}
