#include "KvOnvif.h"

// The adapter's I/O thread, alarm server and frame buffers are not built yet.
int KvOnvifInit(void) { return 1; }
void KvOnvifRelease(void) {}
