#pragma once

#include <QColor>

#include <optional>

// The settings object's edition flags that the widgets look at, read in one
// place for the edition look, the control editions and the dialog edition.
// With no settings object every flag reads as not set.
struct KvEditionFlags {
    bool tolva = false;
    bool mirad = false;
    bool sorvik = false;
    bool kemro = false;
    bool denvar = false;
    bool quarn = false;
    bool ruskel = false;
    bool zandor = false;
    bool ravolt = false;
    bool kestrin = false;
    bool trevik = false;
    bool jorvane = false;
    bool bretta = false;
    bool darvo = false;
    bool oskary = false;
    bool cendrix = false;
    bool pallum = false;
    bool gavrow = false;
    bool lissen = false;
    bool halcor = false;
    bool ketrim = false;
    bool wumbra = false;
    bool tavrel = false;
    bool briggan = false;
    bool pentrow = false;
    bool pirrel = false;
    bool dostan = false;
    bool wexham = false;
    bool torlin = false;
    bool ulvick = false;
    bool fendry = false;
    bool brenwick = false;
    bool harlund = false;
    bool osmere = false;
    bool tavish = false;
    bool maroon = false;
    bool tangerine = false;
    bool teal = false;
    bool darkTheme = false;
};
KvEditionFlags kvEditionFlags();

// The test override of one edition lookup (one slot per looked-up type).
template <class T>
std::optional<T> &kvEditionOverrideSlot()
{
    static std::optional<T> slot;
    return slot;
}

// The customer editions whose looks the date widgets and the window chrome
// change, read from the settings object's edition flags.
struct KvEditionLook {
    bool trevik = false;
    bool jorvane = false;
    bool bretta = false;
    bool darvo = false;
    bool ruskel = false;
    bool oskary = false;
    bool cendrix = false;
    bool pallum = false;
    bool gavrow = false;
    bool lissen = false;
    bool kemro = false;
    bool tolva = false;
    bool denvar = false;
    bool mirad = false;
    bool sorvik = false;
    bool zandor = false;
    // Editions with their own splash logo, trademark name, about logo, SVG icon.
    bool splashLogo = false;
    bool trademarkName = false;
    bool aboutLogo = false;
    bool svgIcon = false;
};

// The look of the running edition (editions do not change while it runs).
KvEditionLook kvEditionLook();
// Tests: replaces the look read from the settings; null restores it.
void kvSetEditionLookOverride(const KvEditionLook *look);

// The page background of the colour scheme editions (grey, silver,
// graphite, dark, the first that applies), light grey-white otherwise: the
// live view page and the playback time control.
QColor kvSchemeBackground();
