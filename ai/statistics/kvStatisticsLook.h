#pragma once
// The edition flags the statistics widgets look at. The settings object has
// no flag for these colour editions yet, so they read as not set unless a
// test installs its own.
namespace kvstats {

struct Editions {
    bool grey = false;
    bool silver = false;
    bool charcoal = false;
    bool dark = false;
    bool violet = false;
    bool orange = false;
};

Editions editions();
// Tests: replaces the flags read from the settings; null restores them.
void setEditionsOverride(const Editions *editions);

} // namespace kvstats
