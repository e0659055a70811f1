#include "DeviceIteminfo.h"

bool DeviceIteminfo::s_bLogoutAllDev = false;

// Device logins are not built yet; a device is never logged in.
void DeviceIteminfo::logout(bool, bool, bool, bool) { m_loggedIn = false; }
