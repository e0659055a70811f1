#pragma once
// C interface of the ONVIF device adapter.
#ifdef __cplusplus
extern "C" {
#endif

// Starts the adapter's process-wide services. Always returns 1.
int KvOnvifInit(void);
// Stops what KvOnvifInit started.
void KvOnvifRelease(void);

#ifdef __cplusplus
}
#endif
