#include "KvEditionLook.h"

#include "KvAppSettings.h"

KvEditionFlags kvEditionFlags()
{
    KvEditionFlags f;
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return f;
    f.tolva = s->isTolva;
    f.mirad = s->isMirad;
    f.sorvik = s->isSorvik;
    f.kemro = s->isKemro;
    f.denvar = s->isDenvar;
    f.quarn = s->isQuarn;
    f.ruskel = s->isRuskel;
    f.zandor = s->isZandor;
    f.ravolt = s->isRavolt;
    f.kestrin = s->isKestrin;
    return f;
}

KvEditionLook kvEditionLook()
{
    if (const auto &o = kvEditionOverrideSlot<KvEditionLook>())
        return *o;
    const KvEditionFlags f = kvEditionFlags();
    KvEditionLook look;
    look.ruskel = f.ruskel;
    look.kemro = f.kemro;
    look.tolva = f.tolva;
    look.denvar = f.denvar;
    look.mirad = f.mirad;
    look.sorvik = f.sorvik;
    look.zandor = f.zandor;
    return look;
}

void kvSetEditionLookOverride(const KvEditionLook *look)
{
    auto &slot = kvEditionOverrideSlot<KvEditionLook>();
    if (look)
        slot = *look;
    else
        slot.reset();
}
