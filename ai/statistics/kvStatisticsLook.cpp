#include "kvStatisticsLook.h"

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
    return Editions();
}

void setEditionsOverride(const Editions *e)
{
    if (e)
        overrideSlot() = *e;
    else
        overrideSlot().reset();
}

} // namespace kvstats
