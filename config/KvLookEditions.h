#pragma once
#include "KvAppSettings.h"

#include <array>

// The customer editions that pages name by their look (the AI pages' Gold,
// Graphite or Jade edition, the scene pages' light green or amber edition),
// each tied to the one edition flag whose colours the common controls give
// it, so that every page of a run shows the same edition.
enum class KvLook {
    Coral = 1, // light page #f0f0f0, accent #fa4616
    Jade,      // white page, accent #00b450 (the scene pages' light green)
    Slate,     // page rgb(73, 73, 73)
    Graphite,  // page rgb(83, 83, 83), controls #282828, text #dddddd
    Gold,      // page rgb(119, 119, 119), accent #D2AF1F
    Quarn,     // buttons #42545D
    Sand,      // accent #D3A166 (the scene pages' tan)
    Flame,     // accent #f05a24 (the scene pages' vermilion)
    Maroon,    // accent #932900
    Ruby,      // accent #de1f26, online #009300 (the scene pages' red)
    Violet,    // accent #a830fd, borders #7414b8 (the scene pages' purple)
    Tangerine, // accent #f36c21 (the scene pages' amber)
    Teal,      // accent #23a3a4
    Navy,      // accent #1F439A
    Kemro,     // the Kemro edition's own pictures
};

using KvEditionFlag = bool KvAppSettings::*;

// The flag of a look.
KvEditionFlag kvLookFlag(KvLook look);

// Whether the edition of these settings has this look.
bool kvIsLook(const KvAppSettings &settings, KvLook look);
// The same for the running edition; false without a settings object.
bool kvIsLook(KvLook look);

// The eight editions that pages test in this order for their page ground:
// (119, 119, 119), (185, 185, 185), (73, 73, 73), (83, 83, 83),
// (234, 234, 234), (211, 229, 218), (221, 208, 231), (242, 225, 207).
constexpr std::array<KvLook, 8> kvColourEditions = {KvLook::Gold,   KvLook::Ruby,   KvLook::Slate,
                                                     KvLook::Graphite, KvLook::Maroon, KvLook::Jade,
                                                     KvLook::Violet, KvLook::Tangerine};

// The position (1 to 8) of the edition among the colour editions, 0 when it
// is none of them: of these settings, or of the running edition.
int kvColourEdition(const KvAppSettings &settings);
int kvColourEdition();
