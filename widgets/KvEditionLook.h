#pragma once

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
// change. Read from the settings object's edition flags; editions that the
// settings object has no flag for read as not set.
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
