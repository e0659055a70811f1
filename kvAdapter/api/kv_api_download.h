#pragma once
// kv_* interface: record download.
//
// A download copies a recording of the device into a file on the
// workstation: by file (one recording a day search reported, named by its
// "rsp" number) or by time (one channel between two moments). Progress and
// the end reach the status callback as {"percent": p, "status": text}; the
// session stays until kv_stop_download, after which no callback runs.
#include "kv_api_types.h"

#include <stdint.h>

// The device refused the download with an answer the download does not
// know; the download goes on asking every second until it is stopped.
#define KV_STATUS_DOWNLOAD_REFUSED "device refused"

// The longest "file name" (bytes of UTF-8) a download takes: the network
// SDK's record holds 255. A longer one is refused (cut, it would name
// another file, and could end in half a letter).
#define KV_DOWNLOAD_PATH_MAX_BYTES 255

// A downloaded data block and its length; the integer result goes back to
// the network SDK (0: the block is not stored).
typedef int (*kv_download_data_callback)(const char *data, uint32_t length, void *user);

struct download_by_file_param {
    void *device;
    const char *json;
    kv_status_callback status_callback;
    kv_download_data_callback data_callback;
    void *user;
};

struct download_by_time_param {
    void *device;
    const char *json;
    kv_status_callback status_callback;
    kv_download_data_callback data_callback;
    void *user;
};

extern "C" {
void* kv_start_download_by_file(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_download_by_time(void* dev, const char* json, kv_status_callback cb, void* user);
void* kv_start_download_by_file_v1(download_by_file_param* param);
void* kv_start_download_by_time_v1(download_by_time_param* param);
int kv_stop_download(void* ses);
// A queued download holds the record copy its "rsp" names, so that later
// searches of the channel do not release it; 0, or -1 for an unknown number.
int kv_hold_record_copy(uint64_t rsp);
// Lets the hold go when the download leaves the queue; 0, or -1 when the
// number holds nothing.
int kv_release_record_copy(uint64_t rsp);
}
