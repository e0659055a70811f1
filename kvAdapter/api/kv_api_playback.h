#pragma once
// kv_* interface: record search, local, remote and synchronous playback, file conversion.
#include "kv_api_types.h"

// Messages of a local player (a message code and the user pointer).
typedef void (*kv_player_message_callback)(int message, void *user);

// A network frame offered to the caller before the player sees it; the
// result says what happens to it (1 play it, 2 not taken, other: taken by the caller).
typedef int (*kv_frame_filter_callback)(void *frame, unsigned int length, void *user);

// A remote playback's seek (kv_seek_by_time) returns once the recording is
// asked for at the new time; when the device refuses that time, the place
// played before is asked for again, and the status callback is then told
// one of these: play goes on there, or that place did not open either and
// nothing plays.
#define KV_STATUS_SEEK_REFUSED "seek refused"
#define KV_STATUS_SEEK_REFUSED_ENDED "seek refused, play ended"

// Request of kv_start_remote_playback (zero-filled by the caller).
struct remote_playback_param {
    void *device;
    const char *json;
    void *window;
    kv_status_callback status_callback;
    void *user;
    kv_draw_callback draw_callback;
    kv_status_callback zoom_callback;
    void *video_decode_hook;
    void *video_render_hook;
    void *audio_decode_hook;
    void *audio_decoded_hook;
    kv_frame_filter_callback frame_filter;
};

// Request of kv_start_local_playback (zero-filled by the caller).
struct _local_playback_param_ {
    const char *json;
    void *window;
    kv_status_callback status_callback;
    void *user;
    kv_draw_callback draw_callback;
    kv_status_callback zoom_callback;
    void *video_decode_hook;
    void *video_render_hook;
    void *audio_decode_hook;
    void *audio_decoded_hook;
    void *reserved_callback;   // kept by the session, never called
};

// Request of kv_start_sync_playback: already started playback sessions
// (started with "sync play" true) that the group takes over.
struct sync_playback_param {
    void **sessions;
    int32_t count;
    kv_status_callback status_callback;
    void *user;
};

struct get_file_time_v1_param {
    const char *json;
    char *out;
    int32_t size;
};

extern "C" {
void* kv_search_record_by_month(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_search_record_by_day(void* dev, const char* json, kv_status_callback cb, void* user);
int kv_stop_search_record(void* ses);
// A file whose path (1023 bytes of UTF-8) or password (63 bytes) does not
// fit the player's entry whole is not opened: error -22 or -23.
void* kv_start_local_playback(_local_playback_param_* param, kv_error_code& error);
void* kv_start_remote_playback(remote_playback_param* param);
int kv_stop_playback(void* ses);
int kv_seek_by_time(void* ses, const char* json);
int kv_seek_by_time_v1(void* ses, const char* json);
int kv_get_file_key_frame_count(const char* path);
int kv_seek_by_key_frame_index(void* ses, int index);
int kv_stop_convert_file(void* ses);
void* kv_start_sync_playback(sync_playback_param* param);
int kv_sync_playback_add_session(void* group, void* ses);
int kv_sync_playback_del_session(void* group, void* ses);
void* kv_start_convert_file(const char* json, kv_status_callback cb, void* user);
int kv_get_file_time(const char* path, char* buf, int size);
int kv_get_current_time(void* ses, char* buf, int size);
unsigned long long kv_get_current_time_millisecond(void* ses);
// -22 or -23 as kv_start_local_playback for a path or password too long.
int kv_get_file_time_v1(get_file_time_v1_param* param);
// Finishes a record file whose writer never closed it (a crash, a kill, a
// power loss): 0 finished, 1 nothing to do, 2 nothing whole had reached the
// disk (the file is left empty), -1 failure.
int kv_repair_record_file(const char* path);
// A recording that a size split carries on in a further file (live, playback
// and schedule recordings, downloads): `ended` is closed with the span it
// kept (microseconds), `next` is being written, `recording` is the path the
// recording was started with. Called on the writer's thread; installed once
// at start-up (null stops the calls).
typedef void (*kv_record_split_callback)(const char* recording, const char* ended, const char* next,
                                         unsigned long long ended_begin_us, unsigned long long ended_end_us,
                                         void* user);
void kv_set_record_split_callback(kv_record_split_callback cb, void* user);
}

// The records are passed by address across the interface: their layout is fixed.
static_assert(sizeof(void *) != 8 || sizeof(remote_playback_param) == 96, "remote_playback_param layout");
static_assert(sizeof(void *) != 8 || sizeof(_local_playback_param_) == 88, "_local_playback_param_ layout");
static_assert(sizeof(void *) != 8 || sizeof(sync_playback_param) == 32, "sync_playback_param layout");
static_assert(sizeof(void *) != 8 || sizeof(get_file_time_v1_param) == 24, "get_file_time_v1_param layout");
