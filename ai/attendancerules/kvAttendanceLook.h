#pragma once
// The edition colours of the attendance setting pages, read from the
// edition flags of the settings.
#include <QColor>

namespace kvattendancelook {

struct Editions {
    bool gray = false;
    bool silver = false;
    bool slate = false;
    bool dark = false;
    bool light = false;
    bool mint = false;
    bool lilac = false;
    bool sand = false;
};

Editions editions();
// Tests: replaces the flags; null restores the standard look.
void setEditionsOverride(const Editions *editions);
// The page ground, first set flag wins.
QColor panelGround();

} // namespace kvattendancelook
