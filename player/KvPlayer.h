#pragma once
// C interface of the player library.
#ifdef __cplusplus
extern "C" {
#endif

// Prepares the process-wide player state; render kind, draw type and an
// optional folder of codec libraries. Returns 0.
int KvPlayInitPlayLib(int renderType, int drawType, const char *libFolder);
// Releases what KvPlayInitPlayLib prepared. Returns 0.
int KvPlayDeinitPlayLib(void);

#ifdef __cplusplus
}
#endif
