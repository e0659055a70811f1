#include "KvEditionLook.h"

#include "KvAppSettings.h"

#include <memory>

namespace {
std::unique_ptr<KvEditionLook> &overrideSlot()
{
    static std::unique_ptr<KvEditionLook> slot;
    return slot;
}
} // namespace

KvEditionLook kvEditionLook()
{
    if (overrideSlot())
        return *overrideSlot();
    KvEditionLook look;
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return look;
    look.ruskel = s->isRuskel;
    look.kemro = s->isKemro;
    look.tolva = s->isTolva;
    look.denvar = s->isDenvar;
    look.mirad = s->isMirad;
    look.sorvik = s->isSorvik;
    look.zandor = s->isZandor;
    return look;
}

void kvSetEditionLookOverride(const KvEditionLook *look)
{
    overrideSlot().reset(look ? new KvEditionLook(*look) : nullptr);
}
