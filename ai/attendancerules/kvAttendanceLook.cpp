#include "kvAttendanceLook.h"

#include "KvAppSettings.h"

#include <optional>

namespace kvattendancelook {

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
        // The eight colour editions of the data analysis window, which its
        // statistics pages call grey, silver, charcoal, dark, pearl, mint,
        // violet and orange: the same page grounds, edition by edition.
        e.gray = s->isGrey;
        e.silver = s->isSilver;
        e.slate = s->isCharcoal;
        e.dark = s->isDark;
        e.light = s->isPearl;
        e.mint = s->isMint;
        e.lilac = s->isViolet;
        e.sand = s->isOrange;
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

QColor panelGround()
{
    const Editions e = editions();
    if (e.gray)
        return {119, 119, 119};
    if (e.silver)
        return {185, 185, 185};
    if (e.slate)
        return {73, 73, 73};
    if (e.dark)
        return {83, 83, 83};
    if (e.light)
        return {234, 234, 234};
    if (e.mint)
        return {211, 229, 218};
    if (e.lilac)
        return {221, 208, 231};
    if (e.sand)
        return {242, 225, 207};
    return {214, 226, 236};
}

} // namespace kvattendancelook
