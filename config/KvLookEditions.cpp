#include "KvLookEditions.h"

KvEditionFlag kvLookFlag(KvLook look)
{
    switch (look) {
    case KvLook::Coral: return &KvAppSettings::isLissen;
    case KvLook::Jade: return &KvAppSettings::isPallum;
    case KvLook::Slate: return &KvAppSettings::isCharcoal;
    case KvLook::Graphite: return &KvAppSettings::isRuskel;
    case KvLook::Gold: return &KvAppSettings::isDarvo;
    case KvLook::Quarn: return &KvAppSettings::isQuarn;
    case KvLook::Sand: return &KvAppSettings::isWumbra;
    case KvLook::Flame: return &KvAppSettings::isTavrel;
    case KvLook::Maroon: return &KvAppSettings::isBriggan;
    case KvLook::Ruby: return &KvAppSettings::isTrevik;
    case KvLook::Violet: return &KvAppSettings::isOskary;
    case KvLook::Tangerine: return &KvAppSettings::isCendrix;
    case KvLook::Teal: return &KvAppSettings::isJorvane;
    case KvLook::Navy: return &KvAppSettings::isZandor;
    case KvLook::Kemro: return &KvAppSettings::isKemro;
    }
    return nullptr;
}

bool kvIsLook(const KvAppSettings &settings, KvLook look)
{
    const KvEditionFlag flag = kvLookFlag(look);
    return flag && settings.*flag;
}

bool kvIsLook(KvLook look)
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && kvIsLook(*s, look);
}

int kvColourEdition(const KvAppSettings &settings)
{
    for (size_t i = 0; i < kvColourEditions.size(); ++i)
        if (kvIsLook(settings, kvColourEditions[i]))
            return int(i) + 1;
    return 0;
}

int kvColourEdition()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? kvColourEdition(*s) : 0;
}
