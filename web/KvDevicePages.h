#pragma once
// The client's own device settings pages ("qrc:/www/res/login.html" and the
// page trees it opens), built into the client's resources.
namespace kvweb {
// Makes the pages loadable; start-up calls it once (later calls do nothing).
void registerDevicePages();
} // namespace kvweb
