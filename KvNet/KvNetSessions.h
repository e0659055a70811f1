#pragma once
// Flat interface of the network SDK: the sessions opened on a device
// connection (live preview, remote playback, two-way talk), the record search
// by month and day, and the one-request HTTP client handle.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Frames and status codes of the stream sessions.

// One complete frame: the 40-byte frame head and its data.
typedef void (*KvNetFrameCallbackFun)(const char *frame, uint32_t length, void *user);
// Playback frames; return non-zero to accept the frame and ask for more.
typedef int (*KvNetRecordFrameCallbackFun)(const char *frame, uint32_t length, void *user);
typedef void (*KvNetStreamStatusCallbackFun)(uint32_t code, void *user);
typedef void (*KvNetJsonStatusCallbackFun)(const char *json, void *user);

enum {
    KvNetMsgPreviewWaitLogin = 200,
    KvNetMsgPreviewOpenStream = 201,
    KvNetMsgPreviewOpenStreamSuccess = 202,
    KvNetMsgPreviewOpenStreamFail = 203,
    KvNetMsgPreviewStreamClosed = 204,
    KvNetMsgPreviewMaxPrevNumErr = 208,
    KvNetMsgPreviewNetworkFrameArrive = 209,
    KvNetMsgRecordPlayClosed = 300,
    KvNetMsgRecordPlayNoData = 301,
    KvNetMsgRecordPlayWaitLogin = 302,
    KvNetMsgRecordPlayOpenStream = 303,
    KvNetMsgRecordPlayOpenStreamSuccess = 304,
    KvNetMsgRecordPlayOpenStreamFail = 305,
    KvNetMsgRecordPlayDevicePlayback = 306,
    KvNetMsgRecordPlayHDDFormat = 307,
    KvNetMsgNoBandWidth = 308,
    KvNetMsgRecordPlayIFrameEnd = 309,   // playback: end of the recording
    KvNetMsgNoPreviewAuth = 309,         // live: no right to the channel
    KvNetMsgNoPlaybackAuth = 310,
    KvNetMsgIsModifyHdd = 311,
    KvMetMsgPreviewActivateFaile = 323,
    KvNetMsgRecordPlayNetworkFrameArrive = 324,
    KvNetMsgOverMaxPlaybackNum = 325,
    KvNetMsgPreviewUltraHd = 326,        // a key frame of at least 3840 x 2160
    // Live: the open refused with a code none of the above names (the code
    // is logged): said once, the stream goes on asking while it reconnects.
    KvNetMsgPreviewRefused = 340,
    KvNetMsgDualtalkClosed = 350,
};

// ---------------------------------------------------------------------------
// Live preview (320 bytes; zero what you do not use).
typedef struct KvNetPreviewParam {
    uint32_t channel;
    uint8_t stream_type;         // 0 main, 1 sub, 2 mobile, 4 zero-channel, 6 fourth stream
    uint8_t content;
    uint8_t time_position;
    uint8_t reserved0;
    uint32_t protocol;           // 0 stream socket (1, datagrams, is refused)
    uint8_t auto_reconnect;
    uint8_t reserved1[3];
    KvNetFrameCallbackFun data_callback;
    void *user;
    uint64_t status_suppression; // non-zero: no status codes for this request
    uint64_t unused;
    KvNetStreamStatusCallbackFun status_callback;
    KvNetJsonStatusCallbackFun json_status_callback;
    uint8_t reserved[256];
} KvNetPreviewParam;

// Returns the request's handle (null on failure); several requests with the
// same channel, stream and flags share one stream.
void *KvNetStartPreviewV1(void *connection, const KvNetPreviewParam *param);
// Ends one request; the stream stops with its last request.
void KvNetStopPreview(void *connection, void **preview);

// ---------------------------------------------------------------------------
// Record times and record search results.
typedef struct KvNetRecordTime {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t reserved;
} KvNetRecordTime;

typedef struct KvNetRecordMonthDay {
    uint32_t size;               // 12
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t reserved[3];
    uint8_t record_type;
} KvNetRecordMonthDay;

typedef struct KvNetRecordFile {
    uint32_t size;               // 56
    KvNetRecordTime start;
    KvNetRecordTime end;
    uint32_t record_type;
    uint32_t file_size;
    int32_t record_type_ex[4];
    char new_record_type[8];     // not terminated when 8 characters long
    uint8_t lock;
    uint8_t reserved[3];
} KvNetRecordFile;

typedef struct KvNetRecordFileEx {
    uint32_t size;               // 76
    KvNetRecordTime start;
    KvNetRecordTime end;
    uint32_t record_type;
    uint32_t file_size;
    uint32_t record_id;
    uint32_t disk_event_id;
    uint8_t reserved1[2];
    uint8_t dst_flag;
    uint8_t reserved2[9];
    int32_t record_type_ex[4];
    char new_record_type[8];
    uint8_t lock;
    uint8_t reserved3[3];
} KvNetRecordFileEx;

#pragma pack(push, 4)
typedef struct KvNetRecordFileArr {
    KvNetRecordFileEx file;      // size 84, dst_flag 0
    const char *record_type_arr; // {"record_type_arr":[...]} or null; valid during the callback
} KvNetRecordFileArr;
#pragma pack(pop)

typedef void (*KvNetMonthDayCallbackFun)(const KvNetRecordMonthDay *record, void *user);
typedef void (*KvNetMonthDayArrayCallbackFun)(const KvNetRecordMonthDay *records, int count, void *user);
// A 256-byte status record whose first byte is 1: the user may not search.
typedef void (*KvNetNoPermissionCallbackFun)(const void *status, void *user);
// Day search callbacks by result form: 1, 2 one record per call then null;
// 3, 4, 5 one call with the array and its count ((null, 0) when none).
typedef void (*KvNetRecordFileCallbackFun)(const void *record, void *user);
typedef void (*KvNetRecordFileArrayCallbackFun)(const void *records, int count, void *user);

typedef struct KvNetQueryRecordFileByMonthParam {
    uint32_t channel_mask[8];    // bit j of word i: channel 32 i + j
    uint32_t record_type;
    uint8_t stream;              // 0 main, 1 sub
    uint8_t reserved1[6];
    uint8_t smart_search;
    uint32_t smart_region[18];
    KvNetRecordTime start;       // year and month name the month
    KvNetRecordTime end;
    KvNetMonthDayCallbackFun day_callback;
    void *user;
    KvNetMonthDayArrayCallbackFun array_callback;
    KvNetNoPermissionCallbackFun no_permission_callback;
    uint32_t search_value;
    uint8_t reserved[244];
} KvNetQueryRecordFileByMonthParam;

typedef struct KvNetQueryRecordFileByDayParam {
    uint32_t channel;            // 0 to 255
    uint32_t record_type;
    uint8_t stream;
    uint8_t reserved1[6];
    uint8_t smart_search;
    uint32_t smart_region[18];
    KvNetRecordTime start;
    KvNetRecordTime end;
    int32_t result_form;         // 1 to 5
    void *callback;              // KvNetRecordFileCallbackFun or KvNetRecordFileArrayCallbackFun
    void *user;
    KvNetNoPermissionCallbackFun no_permission_callback;
    uint32_t search_value;
    uint16_t extended_search;
    uint16_t reserved2;
    uint32_t record_type_ex[4];
    const char *record_type_arr;    // JSON text or null
    const char *pos_search_detail;  // JSON text or null
    uint8_t reserved[216];
} KvNetQueryRecordFileByDayParam;

void *KvNetAsyncQueryRecordFileByMonthV1(void *connection, const KvNetQueryRecordFileByMonthParam *param);
void *KvNetAsyncQueryRecordFileByDayV1(void *connection, const KvNetQueryRecordFileByDayParam *param);
// Ends the search (the end call may still arrive while this runs) and frees it.
void KvNetAsyncQueryRecordFileStopV1(void *connection, void *search);

// ---------------------------------------------------------------------------
// Remote playback (368 bytes).
typedef struct KvNetRecordPlayParamEx {
    uint32_t channel;
    uint32_t record_type;
    KvNetRecordTime begin;
    KvNetRecordTime end;
    KvNetRecordFrameCallbackFun data_callback;
    KvNetStreamStatusCallbackFun status_callback;
    void *user;
    uint64_t status_gate;        // non-zero: codes reach the caller only once stopped
    uint32_t reserved0;
    uint8_t stream_type;         // 0 main, 1 sub, 2 mobile, 6 fourth
    uint8_t play_mode;           // 0 normal, 1 key frames, 2-9 skips, 20-26 reverse
    uint8_t mode_change_marker;
    uint8_t seek_marker;
    uint32_t open_value;
    uint32_t reserved1;
    KvNetJsonStatusCallbackFun json_status_callback;
    KvNetRecordTime original_begin;
    KvNetRecordTime original_end;
    uint32_t record_type_ex[4];
    uint8_t dst_flag;            // 0 not given, 1 on, 2 off
    uint8_t reserved2[7];
    const char *record_type_arr;
    const char *text;
    uint8_t reserved[232];
} KvNetRecordPlayParamEx;

void *KvNetStartRecordPlayV2(void *connection, const KvNetRecordPlayParamEx *param);
// The older forms: the first 64 or 80 bytes of the record.
void *KvNetStartRecordPlay(void *connection, const void *param);
void *KvNetStartRecordPlayEx(void *connection, const void *param);
void KvNetStopRecordPlay(void **session);
// Asks the device for more data after the data callback refused a frame.
int KvNetReqRecordData(void *session);
int KvNetReposRecordData(void *session);
int KvNetReplayRecordData(void *session);
int KvNetReqRecordPlayCtrol(void *session);

// ---------------------------------------------------------------------------
// Two-way talk.
typedef struct KvNetDualtalkParam {
    KvNetFrameCallbackFun data_callback; // the device's audio frames
    void *user;
    uint64_t status_gate;        // non-zero: 350 does not reach the connection's callback
    uint32_t unused;
    uint8_t new_protocol;
    uint8_t full_duplex;
    uint8_t analog_channel;
    uint8_t reserved0;
    uint32_t channel;
    uint32_t reserved1;
    KvNetStreamStatusCallbackFun status_callback;
    KvNetJsonStatusCallbackFun json_status_callback;
    uint8_t speaker_channel;
    uint8_t reserved[7];
} KvNetDualtalkParam;

void *KvNetStartDualtalk(void *connection, const KvNetDualtalkParam *param);
// One audio frame: the 40-byte frame head (data length at offset 12) and its data.
int KvNetSendDualtalkData(void *session, const char *frame);
void KvNetStopDualtalk(void **session);

// ---------------------------------------------------------------------------
// One HTTP request with a JSON report.
typedef struct KvNetHttpClientInfoReport {
    const char *json;
    void *user_data;
    uint8_t reserved[256];
} KvNetHttpClientInfoReport;

typedef void (*KvNetHttpClientCallbackFun)(const KvNetHttpClientInfoReport *report);

typedef struct _KvNetHttpClientInfo_ {
    const char *url;
    const char *post_data;
    char is_post;                // exactly 1: POST with post_data; else GET
    KvNetHttpClientCallbackFun callback;
    void *user_data;
    const char *user;
    const char *password;
    const char *cookie;
    const char *csrf_token;
    const char *burn_token;
    uint32_t order_device_id;
    uint32_t connect_timeout;    // seconds; 0 means 15
    uint32_t request_timeout;    // seconds; 0 means 15
    uint8_t reserved[252];
} KvNetHttpClientInfo;

void *KvNetStartHttpClient(const KvNetHttpClientInfo *info);
void KvNetStopHttpClient(void **client);

#ifdef __cplusplus
}
#endif
