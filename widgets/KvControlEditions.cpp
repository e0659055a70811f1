/*
 * Tells which editions apply: an override in the slot wins, otherwise the fields are copied by
 * name from the edition flags.
 */
#include "KvControlEditions.h"

#include "KvEditionLook.h"

KvControlEditions kvControlEditions()
{
    if (const auto &o = kvEditionOverrideSlot<KvControlEditions>())
        return *o;
    const KvEditionFlags f = kvEditionFlags();
    // A field added to the struct stays false until it is copied here too.
    KvControlEditions e;
    e.tolva = f.tolva;
    e.quarn = f.quarn;
    e.denvar = f.denvar;
    e.ravolt = f.ravolt;
    e.kestrin = f.kestrin;
    e.pirrel = f.pirrel;
    e.dostan = f.dostan;
    e.wexham = f.wexham;
    e.torlin = f.torlin;
    e.ulvick = f.ulvick;
    e.fendry = f.fendry;
    e.brenwick = f.brenwick;
    e.harlund = f.harlund;
    e.osmere = f.osmere;
    e.tavish = f.tavish;
    return e;
}

void kvSetControlEditionsOverride(const KvControlEditions *editions)
{
    auto &slot = kvEditionOverrideSlot<KvControlEditions>();
    // Stores a copy, so the caller's object may go away afterwards.
    if (editions)
        slot = *editions;
    else
        slot.reset();
}
