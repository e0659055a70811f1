#pragma once
// The colour-scheme editions of the alarm pages, read from the settings'
// edition flags in one place. The schemes follow the editions that carry the
// same looks on the other pages: graphite is the Kemro edition, charcoal the
// Sorvik edition, violet the Ruskel edition, silver the edition whose face
// and plate alarms reach the linkage, dark the dark scheme edition of the
// live view, orange and burgundy the orange and maroon colour editions.
#include "KvAppSettings.h"

struct KvAlarmSchemes {
    bool dark = false;
    bool orange = false;
    bool graphite = false;
    bool charcoal = false;
    bool silver = false;
    bool burgundy = false;
    bool violet = false;

    static KvAlarmSchemes fromSettings()
    {
        KvAlarmSchemes s;
        if (const KvAppSettings *a = KvAppSettings::instance()) {
            s.graphite = a->isKemro;
            s.charcoal = a->isSorvik;
            s.violet = a->isRuskel;
            s.silver = a->isFaceAlarmLinkageEdition;
            s.dark = a->darkSchemeEdition;
            s.orange = a->isOrange;
            s.burgundy = a->isMaroon;
        }
        return s;
    }
};
