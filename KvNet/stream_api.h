#pragma once
// The stream interface of the network SDK: live, talk, remote playback and
// download over the line's stream protocol, for every connection whose mode is
// not "media". A start function returns a handle (null on failure) that the
// matching stop function frees. Other results: 0 success, -1 no running client
// or failure, -2 talk data not copied, -3 JSON text that does not parse, -5 a
// null handle. Callbacks run on the SDK's I/O thread; the stop, pause and
// update functions block until that thread has taken the stream to idle, so
// they are never called from a callback.
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *kv_net_stream_handle;

// Status reports: JSON texts {"status": text, ...} or {"local_tcp_port": n}.
typedef void (*kv_net_stream_status_cb)(const char *json, void *user);
// Frames (frame head first) with their length; a 40-byte start record with
// length 0 before the first frame; a null pointer with length 0 at the end of
// the data. False holds back the next request for more data.
typedef bool (*kv_net_stream_data_cb)(const char *bytes, int length, void *user);

typedef struct kv_net_start_param {
    const char *json;
    kv_net_stream_status_cb status_cb;
    kv_net_stream_data_cb data_cb;
    void *user;
} kv_net_start_param;

typedef struct kv_net_playback_start_param {
    const char *json;
    kv_net_stream_status_cb status_cb;
    kv_net_stream_data_cb data_cb;
    void *user;
    uint8_t first_frame_flag1;
    uint8_t first_frame_flag2;
} kv_net_playback_start_param;

// Download frames also carry their type letter; non-zero has the frame written.
typedef int (*kv_net_download_data_cb)(const char *bytes, int length, void *user, char frame_type);

// Progress of a paused download, handed back by kv_net_stop_download_by_pause
// and given to a later start to continue.
typedef struct kv_net_download_resume {
    char last_type;
    uint64_t last_key_time_us;
    uint64_t last_time_us;
    uint32_t last_number;
    uint64_t expected_size;
    uint64_t received_size;
    void *record_file; // the open output record file (owned by whoever holds the record)
    uint8_t reserved[320];
} kv_net_download_resume;

typedef struct kv_net_download_start_param {
    const char *json;
    kv_net_stream_status_cb status_cb;
    kv_net_download_data_cb data_cb;
    void *user;
    kv_net_download_resume *resume;
} kv_net_download_start_param;

int kv_net_search_device(void);

kv_net_stream_handle kv_net_start_preview(const kv_net_start_param *param);
int kv_net_update_session_info(kv_net_stream_handle handle, const char *json);
int kv_net_pause_preview(kv_net_stream_handle handle);
int kv_net_resume_preview(kv_net_stream_handle handle, const kv_net_start_param *param);
int kv_net_stop_preview(kv_net_stream_handle handle);

kv_net_stream_handle kv_net_start_remote_playback(const kv_net_playback_start_param *param);
int kv_net_remote_playback_request_more(kv_net_stream_handle handle, int unused);
int kv_net_pause_remote_playback(kv_net_stream_handle handle);
int kv_net_resume_remote_playback(kv_net_stream_handle handle, const kv_net_playback_start_param *param);
int kv_net_stop_playback(kv_net_stream_handle handle);

kv_net_stream_handle kv_net_start_download_by_file(const kv_net_download_start_param *param);
kv_net_stream_handle kv_net_start_download_by_time(const kv_net_download_start_param *param);
int kv_net_stop_download(kv_net_stream_handle handle);
int kv_net_stop_download_by_pause(kv_net_stream_handle handle, kv_net_download_resume *resume);

kv_net_stream_handle kv_net_start_talk_to_device(const kv_net_start_param *param);
kv_net_stream_handle kv_net_start_talk_to_channel(const kv_net_start_param *param);
int kv_net_send_talk_data(kv_net_stream_handle handle, const char *frame, int length);
int kv_net_stop_talk(kv_net_stream_handle handle);

#ifdef __cplusplus
}
#endif
