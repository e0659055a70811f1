#include "kvStatisticsLook.h"

#include "KvAppSettings.h"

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
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        e.grey = s->isGrey;
        e.silver = s->isSilver;
        e.charcoal = s->isCharcoal;
        e.dark = s->isDark;
        e.violet = s->isViolet;
        e.orange = s->isOrange;
        e.pearl = s->isPearl;
        e.mint = s->isMint;
    }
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
