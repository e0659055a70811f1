#include "kvStatisticsLook.h"

#include "KvLookEditions.h"

#include <optional>

namespace kvstats {

namespace {
std::optional<Editions> &overrideSlot()
{
    static std::optional<Editions> slot;
    return slot;
}
} // namespace

Editions editions()
{
    if (overrideSlot())
        return *overrideSlot();
    Editions e;
    // The eight colour editions, which these pages call grey, silver,
    // charcoal, dark, pearl, mint, violet and orange.
    e.grey = kvIsLook(KvLook::Gold);
    e.silver = kvIsLook(KvLook::Ruby);
    e.charcoal = kvIsLook(KvLook::Slate);
    e.dark = kvIsLook(KvLook::Graphite);
    e.pearl = kvIsLook(KvLook::Maroon);
    e.mint = kvIsLook(KvLook::Jade);
    e.violet = kvIsLook(KvLook::Violet);
    e.orange = kvIsLook(KvLook::Tangerine);
    return e;
}

void setEditionsOverride(const Editions *e)
{
    if (e)
        overrideSlot() = *e;
    else
        overrideSlot().reset();
}

} // namespace kvstats
