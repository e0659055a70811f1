#pragma once
// The check boxes of the device pages' trees: the custom channel groups page
// takes the alarm pages' delegate, the import channels dialog the playback
// pages' one; and the online device list's pointer when it leaves the table.

namespace kvappdevicetrees {
// Installs them (before the device management page is first built).
void install();
} // namespace kvappdevicetrees
