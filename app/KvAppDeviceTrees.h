#pragma once
// The check boxes of the device pages' trees: the custom channel groups page
// takes the alarm pages' delegate, the import channels dialog the playback
// pages' one.

namespace kvappdevicetrees {
// Installs both (before the device management page is first built).
void install();
} // namespace kvappdevicetrees
