#pragma once
// Alarm requests over HTTP and the alarm parameter info channel.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Head handed with each alarm report: byte 0 the report type, byte 1 the
// version. On the media route the eight bytes the device put at offsets 32 to
// 39 of the frame head; on the HTTP route only the type is set.
typedef struct KvReportHeadOut {
    uint8_t report_type;
    uint8_t version;
    uint8_t reserved[6];
} KvReportHeadOut;

// Report text (valid only during the call), its length, the report head, user.
typedef void (*KvNetAlarmRequestInfoDataCallbackFun)(const char *data, int length, const KvReportHeadOut *head,
                                                     void *user);
// Status carried in a pointer-sized first argument: 1 subscribed, 2 ended.
typedef void (*KvNetAlarmRequestStatusCallbackFun)(void *status, void *user);

// Start record of KvNetStartAlarmRequestInfo; only the first three members are read.
typedef struct AlarmRequestInfo {
    KvNetAlarmRequestInfoDataCallbackFun data_callback;
    KvNetAlarmRequestStatusCallbackFun status_callback;
    void *user;
    uint8_t reserved[256];
} AlarmRequestInfo;

// JSON text pushed by the device (valid only during the call), its length, user.
typedef void (*KvNetAlarmParamInfoDataCallbackFun)(const char *json, int length, void *user);

// Start record of KvNetStartAlarmParamInfo; only the first three members are read.
typedef struct AlarmParamInfo {
    KvNetAlarmParamInfoDataCallbackFun data_callback; // required
    KvNetAlarmRequestStatusCallbackFun status_callback;
    void *user;
    uint8_t reserved[256];
} AlarmParamInfo;

// Message record of KvNetSendAlarmParamJson.
typedef struct AlarmParamJson {
    const char *param;
    uint32_t param_size;
    uint8_t reserved[260];
} AlarmParamJson;

// Keeps the device's AI alarm reports flowing over the connection's route
// (HTTP long poll or media port) until stopped. Null for a null argument.
void *KvNetStartAlarmRequestInfo(void *connection, const AlarmRequestInfo *info);
// Stops and frees the request and nulls the caller's handle; no callback runs
// after it returns. Must not be called from inside one of its callbacks.
void KvNetStopAlarmRequestInfo(void **request);

// Two-way JSON channel over the media port; null when the connection or the
// record is missing or the data callback is null.
void *KvNetStartAlarmParamInfo(void *connection, const AlarmParamInfo *info);
// Queues a text while the channel is subscribed; otherwise nothing.
void KvNetSendAlarmParamJson(void *channel, const AlarmParamJson *msg);
// Stops both tasks, drops queued texts, frees the channel, nulls the handle.
void KvNetStopAlarmParamInfo(void **channel);

// Kept for callers of other platforms: does nothing.
void KvNetAlarmSubscribe(void *connection, int enable);

#ifdef __cplusplus
} // extern "C"

#include <cstddef>
static_assert(sizeof(KvReportHeadOut) == 8, "report head layout");
static_assert(offsetof(AlarmRequestInfo, status_callback) == sizeof(void *) &&
                  offsetof(AlarmRequestInfo, user) == 2 * sizeof(void *) &&
                  offsetof(AlarmRequestInfo, reserved) == 3 * sizeof(void *),
              "alarm request record layout");
static_assert(offsetof(AlarmParamInfo, reserved) == 3 * sizeof(void *), "alarm parameter record layout");
static_assert(offsetof(AlarmParamJson, param_size) == sizeof(void *), "alarm parameter message layout");
static_assert(sizeof(void *) != 8 || sizeof(AlarmParamJson) == 272, "alarm parameter message size");
#endif
