#pragma once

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
