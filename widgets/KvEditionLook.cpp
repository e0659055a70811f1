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
    f.trevik = s->isTrevik;
    f.jorvane = s->isJorvane;
    f.bretta = s->isBretta;
    f.darvo = s->isDarvo;
    f.oskary = s->isOskary;
    f.cendrix = s->isCendrix;
    f.pallum = s->isPallum;
    f.gavrow = s->isGavrow;
    f.lissen = s->isLissen;
    f.halcor = s->isHalcor;
    f.ketrim = s->isKetrim;
    f.wumbra = s->isWumbra;
    f.tavrel = s->isTavrel;
    f.briggan = s->isBriggan;
    f.pentrow = s->isPentrow;
    f.pirrel = s->isPirrelEdition;
    f.dostan = s->isDostanEdition;
    f.wexham = s->isWexhamEdition;
    f.torlin = s->isTorlinEdition;
    f.ulvick = s->isUlvickEdition;
    f.fendry = s->isFendryEdition;
    f.brenwick = s->isBrenwickEdition;
    f.harlund = s->isHarlundEdition;
    f.osmere = s->isOsmereEdition;
    f.tavish = s->isTavishEdition;
    f.maroon = s->isMaroon;
    f.tangerine = s->isTangerine;
    f.teal = s->isTeal;
    f.darkTheme = s->isDarkThemeEdition;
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
    look.trevik = f.trevik;
    look.jorvane = f.jorvane;
    look.bretta = f.bretta;
    look.darvo = f.darvo;
    look.oskary = f.oskary;
    look.cendrix = f.cendrix;
    look.pallum = f.pallum;
    look.gavrow = f.gavrow;
    look.lissen = f.lissen;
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

QColor kvSchemeBackground()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->greySchemeEdition)
        return QColor(119, 119, 119);
    if (s && s->silverSchemeEdition)
        return QColor(185, 185, 185);
    if (s && s->graphiteSchemeEdition)
        return QColor(73, 73, 73);
    if (s && s->darkSchemeEdition)
        return QColor(83, 83, 83);
    return QColor(245, 247, 248);
}
