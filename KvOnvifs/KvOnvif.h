#pragma once
// C interface of the ONVIF device adapter. The ONVIF client calls it builds
// on (open a camera, profiles and stream URIs, discovery, device management)
// are declared and documented in onvif/onvif_client.h.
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
