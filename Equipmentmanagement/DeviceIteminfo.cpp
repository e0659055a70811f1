#include "DeviceIteminfo.h"

// Device logins are not built yet; a device is never logged in.
void DeviceIteminfo::logout(bool, bool, bool, bool) { m_loggedIn = false; }
