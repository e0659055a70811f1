#pragma once
// The edition flags the statistics widgets and the data analysis window look
// at, read from the settings object unless a test installs its own.
namespace kvstats {

struct Editions {
    bool grey = false;
    bool silver = false;
    bool charcoal = false;
    bool dark = false;
    bool violet = false;
    bool orange = false;
    bool pearl = false;
    bool mint = false;
};

Editions editions();
// Tests: replaces the flags read from the settings; null restores them.
void setEditionsOverride(const Editions *editions);

} // namespace kvstats
