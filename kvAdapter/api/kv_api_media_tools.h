#pragma once
// kv_* interface: playback thumbnails and remote upgrade.
#include "kv_api_types.h"

// Firmware upgrade reports: the JSON text, a data pointer (always null) and
// the user pointer.
typedef void (*kv_upgrade_callback)(const char *json, void *data, void *user);

// Local thumbnails: picture bytes and length with a null text, or a status
// text with no picture; then the user pointer.
typedef void (*kv_local_thumbnail_callback)(const char *bytes, int length, const char *json, void *user);

extern "C" {
int kv_stop_playback_thumbnails(void* ses);
int kv_input_local_playback_time(void* ses, unsigned long long time);
int kv_stop_local_playback_thumbnails(void* ses);
int kv_stop_upgrade(void* ses);
void* kv_start_playback_thumbnails(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_playback_thumbnails_index(void* dev, const char* json, kv_status_callback cb, void* user);
int kv_delete_playback_thumbnails(void* ses, const char* json);
void* kv_start_local_playback_thumbnails(const char* json, kv_local_thumbnail_callback cb, void* user);
void* kv_start_upgrade(void* dev, const char* json, kv_upgrade_callback cb, void* user);
}
