/*
 * Turns the program's current look into flags, computed anew on each call unless a stored override
 * replaces them all, and picks the page ground colour from them.
 */
#include "kvAttendanceLook.h"

#include "KvLookEditions.h"

#include <optional>

namespace kvattendancelook {

namespace {
// An empty slot means no override is in force.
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
    // The eight colour editions, the same page grounds as on the other AI
    // pages, edition by edition.
    e.gray = kvIsLook(KvLook::Gold);
    e.silver = kvIsLook(KvLook::Ruby);
    e.slate = kvIsLook(KvLook::Slate);
    e.dark = kvIsLook(KvLook::Graphite);
    e.light = kvIsLook(KvLook::Maroon);
    e.mint = kvIsLook(KvLook::Jade);
    e.lilac = kvIsLook(KvLook::Violet);
    e.sand = kvIsLook(KvLook::Tangerine);
    return e;
}

void setEditionsOverride(const Editions *e)
{
    // The flags are copied, so the caller's object need not outlive the call.
    if (e)
        overrideSlot() = *e;
    else
        overrideSlot().reset();
}

QColor panelGround()
{
    // An override may set several flags at once; with gray and dark both set the result is 119,
    // 119, 119.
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
