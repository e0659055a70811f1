#pragma once
// Record download by file and by time, pause and resume.
//
// A download copies recordings of one device connection into record files:
// a list of record entries (a day search's results) into one output file
// each, or one channel's recording between two times into one output file.
// The extension of an output path chooses the file kind ("avi", "mp4",
// anything else the private record format); a size limit splits a file at
// the next key frame. Progress and the end come through the status callback
// (codes below, with a value and the index of the file in the list).
#include <stddef.h>
#include <stdint.h>

#include "KvNetSessions.h"

#ifdef __cplusplus
extern "C" {
#endif

// Status codes of a download (code, value, file index).
enum {
    KvNetMsgDownloadRecordFinished = 290,    // the whole download is finished
    KvNetMsgDownloadRecordFileEnd = 291,     // one file of the list ended
    KvNetMsgDownloadRecordNoFile = 292,
    KvNetMsgDownloadRecordFileErr = 294,     // a record file could not be made or written
    KvNetMsgDownloadRecordPercent = 295,     // 1 when a file opens, then the percentage
    KvNetMsgDownloadRecordDevicePlayback = 306,
    KvNetMsgDownloadRecordHDDFormat = 307,
    KvNetMsgDownloadRecordNoBandWidth = 308,
    KvNetMsgDownloadRecordNoAuth = 310,
    KvNetMsgDownloadRecordModifyHdd = 311,
    // Refused with a code none of the above names (value 0; the code is
    // logged): said once, the download goes on asking.
    KvNetMsgDownloadRecordRefused = 312,
};

// Entry forms of a download by file (the day search's result records).
enum {
    KvNetDownloadListRecordFile = 1,    // KvNetRecordFile, 56 bytes
    KvNetDownloadListRecordFileEx = 2,  // KvNetRecordFileEx, 76 bytes
    KvNetDownloadListRecordFileArr = 3, // KvNetRecordFileArr, 84 bytes
};

#define KvNetDownloadNameSize 512
#define KvNetDownloadBackupInfoSize 512

typedef void (*KvNetDownloadRecordStatusCallbackExFun)(uint32_t code, uint32_t value, uint32_t index, void *user);
// JSON texts of the device HTTP API's stream client and the relay mode.
typedef void (*KvNetDownloadRecordHttpStatusCallbackExFun)(const char *json, void *user);
// Every frame before it is stored; 0 means that the frame is not stored.
typedef int (*KvNetDownloadRecordDataCallbackFun)(const char *frame, uint32_t length, void *user);

// Download by file (328 bytes; zero what you do not use).
typedef struct KvNetDownloadByFileParam {
    uint32_t channel;                   // 0-based
    uint8_t stream_type;                // 0 main, 1 sub, 2 mobile, 6 fourth
    uint8_t reserved0[3];
    int32_t list_type;                  // KvNetDownloadList*
    uint8_t reserved1[4];
    const void *entries;                // count entries of the list type
    const char *names;                  // count slots of 512 bytes, each an output path
    int32_t count;
    uint8_t reserved2[4];
    KvNetDownloadRecordStatusCallbackExFun status_callback;
    void *user;
    int32_t max_file_size_mib;          // 0: no limit
    uint8_t reserved3[4];
    const void *backup_info;            // 512 bytes handed to every record file, or null
    uint32_t request_word;              // copied into the device request
    uint8_t reserved4[4];
    KvNetDownloadRecordHttpStatusCallbackExFun json_status_callback;
    KvNetDownloadRecordDataCallbackFun data_callback;
    const char *password;               // of protected record files, or null
    uint32_t record_type_ex[4];
    const char *record_type_arr;
    const char *exe_name;               // player program name, or null
    const char *extra_text;             // handed to the stream client unchanged, or null
    uint8_t reserved[184];
} KvNetDownloadByFileParam;

// Download by time (592 bytes; zero what you do not use).
typedef struct KvNetDownloadByTimeParam {
    uint32_t channel;
    uint32_t record_type;
    uint8_t stream_type;
    uint8_t reserved0[7];
    KvNetRecordTime start;
    KvNetRecordTime end;
    char file_name[256];                // output path, zero-terminated
    uint32_t end_marks;                 // end marks that complete the download (at least 1)
    uint8_t reserved1[4];
    uint64_t total_size;                // expected total size in bytes, or 0
    KvNetDownloadRecordStatusCallbackExFun status_callback;
    void *user;
    int32_t max_file_size_mib;          // 0: no limit
    uint8_t reserved2[4];
    const void *backup_info;
    uint32_t request_word;
    uint8_t reserved3[4];
    KvNetDownloadRecordHttpStatusCallbackExFun json_status_callback;
    KvNetDownloadRecordDataCallbackFun data_callback;
    const char *password;
    uint32_t record_type_ex[4];
    const char *record_type_arr;        // JSON text, or null
    const char *exe_name;
    const char *extra_text;
    uint8_t reserved[184];
} KvNetDownloadByTimeParam;

// Where a paused download continues (376 bytes, kept by the handle).
typedef struct KvNetDownloadResumeInfo {
    uint8_t last_type;                  // type of the last stored frame
    uint8_t reserved0[7];
    uint64_t last_key_time_us;          // last stored frame that was not a 'P' frame
    uint64_t last_time_us;              // last stored frame (0: nothing stored yet)
    uint32_t last_number;
    uint8_t reserved1[20];
    void *record_file;                  // open record file kept over a pause
    int32_t index;                      // current file of the list
    uint8_t reserved2[4];
    uint64_t received_bytes;
    int32_t entry_size;
    uint8_t reserved3[4];
    uint64_t written_bytes;             // written to the current output file
    uint64_t progress_start_us;
    uint32_t duration_s;
    uint8_t reserved4[4];
    uint64_t expected_size;
    uint32_t last_percent;
    uint32_t last_report_ms;
    uint8_t reserved[256];
} KvNetDownloadResumeInfo;

// Handle or null (null connection or request, no entries or names, count 0,
// unknown list type). The request, its entries, names and texts are copied.
void *KvNetStartDownloadByFile(void *connection, const KvNetDownloadByFileParam *param);
void *KvNetStartDownloadByTime(void *connection, const KvNetDownloadByTimeParam *param);
// Stops the transfer, waits for its worker, frees the handle and nulls it;
// no callback of the download runs after it returned.
void KvNetStopDownloadFile(void **download);
// Stops the transfer and keeps the open output file for a later resume.
void KvNetPauseDownloadFile(void **download);
// Continues a paused download from its saved request.
void KvNetResumeDownloadFile(void **download);

// Older forms without a function on this platform.
void *KvNetStartDownloadRecord(void *connection, const void *param);
void *KvNetStartDownloadRecordEx(void *connection, const void *param);
void *KvNetStartNewDownloadRecordEx(void *connection, const void *param);
void KvNetStopDownloadRecord(void **download);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(KvNetDownloadByFileParam) == 328, "by-file request layout");
static_assert(offsetof(KvNetDownloadByFileParam, list_type) == 8 && offsetof(KvNetDownloadByFileParam, entries) == 16 &&
                  offsetof(KvNetDownloadByFileParam, names) == 24 && offsetof(KvNetDownloadByFileParam, count) == 32 &&
                  offsetof(KvNetDownloadByFileParam, status_callback) == 40 &&
                  offsetof(KvNetDownloadByFileParam, user) == 48 &&
                  offsetof(KvNetDownloadByFileParam, max_file_size_mib) == 56 &&
                  offsetof(KvNetDownloadByFileParam, backup_info) == 64 &&
                  offsetof(KvNetDownloadByFileParam, request_word) == 72 &&
                  offsetof(KvNetDownloadByFileParam, json_status_callback) == 80 &&
                  offsetof(KvNetDownloadByFileParam, data_callback) == 88 &&
                  offsetof(KvNetDownloadByFileParam, password) == 96 &&
                  offsetof(KvNetDownloadByFileParam, record_type_ex) == 104 &&
                  offsetof(KvNetDownloadByFileParam, record_type_arr) == 120 &&
                  offsetof(KvNetDownloadByFileParam, exe_name) == 128 &&
                  offsetof(KvNetDownloadByFileParam, extra_text) == 136,
              "by-file request layout");
static_assert(sizeof(KvNetDownloadByTimeParam) == 592, "by-time request layout");
static_assert(offsetof(KvNetDownloadByTimeParam, stream_type) == 8 && offsetof(KvNetDownloadByTimeParam, start) == 16 &&
                  offsetof(KvNetDownloadByTimeParam, end) == 24 && offsetof(KvNetDownloadByTimeParam, file_name) == 32 &&
                  offsetof(KvNetDownloadByTimeParam, end_marks) == 288 &&
                  offsetof(KvNetDownloadByTimeParam, total_size) == 296 &&
                  offsetof(KvNetDownloadByTimeParam, status_callback) == 304 &&
                  offsetof(KvNetDownloadByTimeParam, user) == 312 &&
                  offsetof(KvNetDownloadByTimeParam, max_file_size_mib) == 320 &&
                  offsetof(KvNetDownloadByTimeParam, backup_info) == 328 &&
                  offsetof(KvNetDownloadByTimeParam, request_word) == 336 &&
                  offsetof(KvNetDownloadByTimeParam, json_status_callback) == 344 &&
                  offsetof(KvNetDownloadByTimeParam, data_callback) == 352 &&
                  offsetof(KvNetDownloadByTimeParam, password) == 360 &&
                  offsetof(KvNetDownloadByTimeParam, record_type_ex) == 368 &&
                  offsetof(KvNetDownloadByTimeParam, record_type_arr) == 384 &&
                  offsetof(KvNetDownloadByTimeParam, exe_name) == 392 &&
                  offsetof(KvNetDownloadByTimeParam, extra_text) == 400,
              "by-time request layout");
static_assert(sizeof(KvNetDownloadResumeInfo) == 376, "resume record layout");
static_assert(offsetof(KvNetDownloadResumeInfo, last_key_time_us) == 8 &&
                  offsetof(KvNetDownloadResumeInfo, last_time_us) == 16 &&
                  offsetof(KvNetDownloadResumeInfo, last_number) == 24 &&
                  offsetof(KvNetDownloadResumeInfo, record_file) == 48 && offsetof(KvNetDownloadResumeInfo, index) == 56 &&
                  offsetof(KvNetDownloadResumeInfo, received_bytes) == 64 &&
                  offsetof(KvNetDownloadResumeInfo, entry_size) == 72 &&
                  offsetof(KvNetDownloadResumeInfo, written_bytes) == 80 &&
                  offsetof(KvNetDownloadResumeInfo, progress_start_us) == 88 &&
                  offsetof(KvNetDownloadResumeInfo, duration_s) == 96 &&
                  offsetof(KvNetDownloadResumeInfo, expected_size) == 104 &&
                  offsetof(KvNetDownloadResumeInfo, last_percent) == 112 &&
                  offsetof(KvNetDownloadResumeInfo, last_report_ms) == 116,
              "resume record layout");
#endif
