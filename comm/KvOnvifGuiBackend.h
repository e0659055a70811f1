#pragma once
// The vendor dispatch's ONVIF back end: one CONVIFDevice per ONVIF device,
// created and destroyed through the dispatch. Handles are checked against
// the devices and sessions that exist, so a stale handle answers a failure
// instead of reaching freed memory.
#include "kvOtherVendors.h"


namespace kvonvifgui {
// Installs the back end for the whole program (start-up, once).
void install();
// The installed back end's instance (also for tests that install it themselves).
KvOnvifBackend &backend();
} // namespace kvonvifgui
