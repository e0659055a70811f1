#pragma once

#include "KvAppSettings.h"

namespace kvplay {

// The player's key-frame strategy of a remote play request, as the edition
// asks for it: 1 in the Denvar edition, 2 in the Taskel and Plessar editions.
inline int playStrategy()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->isDenvar)
        return 1;
    if (s && (s->isTaskelEdition || s->isPlessarEdition))
        return 2;
    return 0;
}

} // namespace kvplay
