#pragma once
// The rest of the flat interface: connection calls, parameter requests, own-socket requests, remote tests and fixed-result calls.
#include <stdint.h>

#include "KvNetConnection.h"
#include "KvNetSessions.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Connection.

// Kept for callers of the older interface: 1 when both the pointer and what
// it points to are non-null, else 0.
int KvNetSetIPAndPort(void **address);
// Stores the reconnect switch; 1, or 0 for a null handle.
int KvNetSetAutoReconect(void *connection, int value);
// An idle connection object (never started), or null for a null argument.
void *KvNetStartSendPushParam(const void *param);
void *KvNetStartSavePasword(const void *param);
void KvNetStopSendPushParam(void **handle);
void KvNetStopSavePasword(void **handle);
// Hands an event-check extension (JSON text) to the HTTP(S) transport: 0, or
// -1 for a null argument or a connection without supervisor.
int KvNetSetEvenCheck(void *connection, const char *text);

// ---------------------------------------------------------------------------
// Live view, older form: the leading fields of KvNetPreviewParam.
typedef struct KvNetPreviewParamLegacy {
    uint32_t channel;
    uint8_t stream_type;
    uint8_t content;
    uint8_t time_position;
    uint8_t reserved0;
    uint32_t protocol;
    uint8_t auto_reconnect;
    uint8_t reserved1[3];
    KvNetFrameCallbackFun data_callback;
    void *user;
    uint64_t status_suppression;
    uint32_t unused;
    uint32_t reserved2;
    KvNetStreamStatusCallbackFun status_callback;
} KvNetPreviewParamLegacy;

void *KvNetStartPreview(void *connection, const KvNetPreviewParamLegacy *param);
int KvNetGetPreviewBitRate(void *connection, void *preview);
int KvNetForceIFrame(void *connection, void *preview);

// ---------------------------------------------------------------------------
// PTZ: the channel and a 40-byte parameter area whose layout depends on the
// command. A reply of sub-number 52 overwrites the first 32 bytes of the area.
typedef struct KvNetPtzCommandParam {
    uint32_t channel;
    uint8_t param[40];
} KvNetPtzCommandParam;

// 1 success, 2 refused for want of rights, 0 failure.
int KvNetPTZControl(void *connection, int command, KvNetPtzCommandParam *param);

// ---------------------------------------------------------------------------
// Record and picture searches of the older forms.
//
// query_type goes out as the sub-number (101 details, 102 day outline, 105
// status); request is the device's 152-byte query block. The replies reach
// `callback` by `result_layout`:
//   1  56-byte records one by one (KvNetRecordFileCallbackFun), then null;
//   2  12-byte day records one by one (KvNetMonthDayCallbackFun), then null;
//   4  76-byte records one by one, then null;
//   5, 7, 6  one array of the device's record length (KvNetRecordFileArrayCallbackFun);
//   10  84-byte records as one array;
//   other  the raw reply (KvNetQueryRawCallbackFun).
// An answer "busy" (50) first reaches `status_callback` with a 256-byte record
// whose first byte is 1.
typedef void (*KvNetQueryRawCallbackFun)(uint16_t main, uint16_t ack, const void *data, uint32_t length,
                                         void *user);

typedef struct KvNetQueryRecordParam {
    uint32_t query_type;
    uint8_t request[152];
    uint32_t result_layout;
    void *callback;
    void *user;
    KvNetNoPermissionCallbackFun status_callback;
    uint64_t ex_value;           // extended forms: sent at payload offset 56
    uint32_t reserved1[2];
    uint32_t ex_value2;          // extended forms: sent at payload offset 60
    uint32_t reserved2;
} KvNetQueryRecordParam;

// Synchronous: 1 success, 0 failure (2 busy).
int KvNetQueryRecord(void *connection, KvNetQueryRecordParam *param);
int KvNetQueryRecordEx(void *connection, KvNetQueryRecordParam *param);
int KvNetNewQueryRecordEx(void *connection, KvNetQueryRecordParam *param);
// Asynchronous: the request number (stop it with the matching stop), or 0.
uint32_t KvNetAsyncQueryRecord(void *connection, const KvNetQueryRecordParam *param);
uint32_t KvNetAsyncQueryRecordEx(void *connection, const KvNetQueryRecordParam *param);
uint32_t KvNetQueryOrDelPicture(void *connection, const KvNetQueryRecordParam *param);
void KvNetAsyncQueryRecordStop(void *connection, uint32_t request);
void KvNetQueryOrDelPictureStop(void *connection, uint32_t request);

// Record files by month and day over the media port (the V1 records).
int KvNetSyncQueryRecordFileByMonth(void *connection, const KvNetQueryRecordFileByMonthParam *param);
int KvNetSyncQueryRecordFileByDay(void *connection, const KvNetQueryRecordFileByDayParam *param);
uint32_t KvNetAsyncQueryRecordFileByMonth(void *connection, const KvNetQueryRecordFileByMonthParam *param);
uint32_t KvNetAsyncQueryRecordFileByDay(void *connection, const KvNetQueryRecordFileByDayParam *param);
void KvNetAsyncQueryRecordFileStop(void *connection, uint32_t request);

// Remote playback: no operation.
int KvNetReverseRecordData(void *session);

// Kept for the interface's completeness.
void KvNetHttpReqDev(void *connection, const void *param);
void KvNetHttpReqDevStop(void **handle);
void *KvNetHttpReqDevStart(void *connection, const void *param);
int KvNetSetDevInfo(void *connection, const void *param);

// ---------------------------------------------------------------------------
// JSON parameter requests. The reply text reaches `callback` (text, length,
// user); the text is valid during the call. An abandoned asynchronous request
// (connection lost) gets one call with (null, 0).
typedef void (*KvNetJsonParamCallbackFun)(const char *text, int length, void *user);

typedef struct KvNetAsyncJsonParam {
    uint32_t message;
    const char *json;
    uint32_t json_length;
    KvNetJsonParamCallbackFun callback;
    void *user;
    uint8_t flag;
    uint8_t reserved[255];
} KvNetAsyncJsonParam;

// The low byte of the result, sign-extended (1 success, 2 refused, 0 failure).
int KvNetQueryParamJson(void *connection, const KvNetAsyncJsonParam *param);
int KvNetSetParamJson(void *connection, const KvNetAsyncJsonParam *param);
// The request number (the whole 32-bit value), 0 on failure.
uint32_t KvNetAsyncStartQueryParamJson(void *connection, const KvNetAsyncJsonParam *param);
uint32_t KvNetAsyncStartSetParamJson(void *connection, const KvNetAsyncJsonParam *param);
void KvNetAsyncStopQueryParamJson(void *connection, int request);
void KvNetAsyncStopSetParamJson(void *connection, int request);

// ---------------------------------------------------------------------------
// Parameter requests.

// Channel selection: u32 length (36) and a 256-bit mask.
typedef struct KvNetChannelMask {
    uint32_t length;
    uint32_t mask[8];
} KvNetChannelMask;

typedef void (*KvNetParamCallbackFun)(const void *record, void *user);

// The list form: the device-wide structure to `single_callback`, each list
// item (padded to `list_item_size`, first u32 set to it) to `list_callback`.
typedef struct KvNetQueryParamParam {
    uint32_t message;
    const KvNetChannelMask *channels;
    uint32_t single_size;
    KvNetParamCallbackFun single_callback;
    uint32_t list_item_size;
    KvNetParamCallbackFun list_callback;
    void *user;
    uint32_t timeout_ms;         // 0: 25000
    uint32_t reserved;
} KvNetQueryParamParam;

// The block form: the structure into `single`, items into `list` (at most
// `list_count`).
typedef struct KvNetQueryParamParamEx {
    uint32_t message;
    const KvNetChannelMask *channels;
    void *single;
    uint32_t single_size;
    void *list;
    uint32_t list_item_size;
    uint32_t list_count;
    uint32_t timeout_ms;         // 0: 25000
    uint32_t reserved;
} KvNetQueryParamParamEx;

// Items lie one after the other, each with its length in its first u32.
typedef struct KvNetSetParamParam {
    uint32_t message;
    const void *single;
    const void *items;
    uint32_t item_count;
    uint32_t timeout_ms;         // 0: 25000
} KvNetSetParamParam;

// A set of another message number: raw data, or a structure with items.
typedef struct KvNetSetParamParamEx {
    uint32_t main;
    uint32_t sub;
    const void *data;            // raw data, or the structure when with_items
    uint32_t data_size;
    uint32_t reserved0;
    const void *items;
    uint32_t item_count;
    uint8_t with_items;
    uint8_t reserved1[3];
} KvNetSetParamParamEx;

// Temporary parameters: the list goes out, the answer fills `data`; without
// `data`, each record of the answer (padded or cut to `record_size`, its
// first u32 set to it) goes to `record_callback`.
typedef struct KvNetQueryTemporaryParamParam {
    uint32_t main;
    uint32_t sub;
    const void *list;
    void *data;
    uint32_t list_size;
    uint32_t data_size;
    uint32_t record_size;
    uint32_t reserved0;
    KvNetParamCallbackFun record_callback;
    void *user;
    uint8_t reserved[8];
} KvNetQueryTemporaryParamParam;

// A control request: data out, the answer's payload into `reply`.
typedef struct KvNetReqControlParam {
    uint32_t main;
    uint32_t sub;
    const void *data;
    uint32_t data_size;
    uint32_t reserved0;
    void *reply;
    uint32_t reply_capacity;
    uint32_t timeout_ms;         // 0: 25000
    uint32_t reply_length;       // set by the call
    uint32_t reserved1;
} KvNetReqControlParam;

// A simple command: the buffer's first u32 is its own length.
typedef struct KvNetSimpleCmdParam {
    uint32_t main;
    uint32_t sub;
    const void *data;
    uint32_t data_size;
    uint32_t reserved;
} KvNetSimpleCmdParam;

int KvNetQueryParam(void *connection, const KvNetQueryParamParam *param);
int KvNetQueryParamEx(void *connection, const KvNetQueryParamParamEx *param);
int KvNetQueryDefaultParam(void *connection, const KvNetQueryParamParam *param, uint32_t message);
int KvNetQueryDefaultParamEx(void *connection, const KvNetQueryParamParamEx *param, uint32_t message);
int KvNetQueryTemporaryParam(void *connection, const KvNetQueryTemporaryParamParam *param);
int KvNetSetParam(void *connection, const KvNetSetParamParam *param);
int KvNetSetParamEx(void *connection, const KvNetSetParamParamEx *param);
int KvNetReqControl(void *connection, KvNetReqControlParam *param);
void KvNetSimpleCmd(void *connection, const KvNetSimpleCmdParam *param);

// ---------------------------------------------------------------------------
// Requests over a socket of their own.
typedef void (*KvNetQueryLogCallbackFun)(const void *data, uint32_t length, void *user);

typedef struct KvNetQueryLogParam {
    const void *query;           // 24-byte query block
    void *user;
    KvNetQueryLogCallbackFun callback;
} KvNetQueryLogParam;

typedef void (*KvNetExportBackupCallbackFun)(const void *data, uint32_t length, void *user);

typedef struct KvNetExportBackupParam {
    void *user;
    KvNetExportBackupCallbackFun callback;
} KvNetExportBackupParam;

#define KvNetImportDataCapacity 393216u
// A 40-byte head (u32 at 4: the payload length) and the payload.
typedef struct KvNetRemoteParamImportBlock {
    uint32_t size;
    uint32_t length;
    uint8_t reserved[32];
    uint8_t data[KvNetImportDataCapacity];
} KvNetRemoteParamImportBlock;

// 1 answered (callback called), 0 failure.
int KvNetQueryLog(void *connection, const KvNetQueryLogParam *param);
// 1 exported (callback called), 2 the device is busy (50), 0 failure.
int KvNetExportBackupNew(void *connection, const KvNetExportBackupParam *param);
// 1 accepted, 2 the device is busy (50), 0 failure.
int KvNetRemoteParamImportNew(void *connection, const KvNetRemoteParamImportBlock *block);
int KvNetExportBackup(void *connection, const void *param);
int KvNetRemoteParamImport(void *connection, const void *param);

// ---------------------------------------------------------------------------
// Calls kept for callers of other platforms, with fixed results.
int KvNetCheckP2POnlineStatus(const void *request, void *answer);
int KvNetRegisterP2PProcessCallback(void *callback, void *user);
int KvNetInitP2P(int p2p_type);
int KvNetPausePreview(void *connection, void *preview);
int KvNetResumePreview(void *connection, void *preview);
int KvNetPauseRecordPlay(void *session);
int KvNetResumeRecordPlay(void *session);
void *KvNetStartP2PTunnel(const void *param);
void KvNetStopP2PTunnel(void **tunnel);
void KvNetP2PEnterBackgroundDestroy(void);
int KvNetNetworkStatusChanged(int status);
int KvNetSetOperatorPlmn(const char *plmn);
int KvNetEnableTutkManyConnection(int enable);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(KvNetPtzCommandParam) == 44, "PTZ record");
static_assert(sizeof(KvNetAsyncJsonParam) == 296, "JSON request record");
static_assert(sizeof(KvNetQueryParamParam) == 64, "parameter query record");
static_assert(sizeof(KvNetQueryParamParamEx) == 56, "parameter block query record");
static_assert(sizeof(KvNetSetParamParam) == 32, "parameter set record");
static_assert(sizeof(void *) != 8 || sizeof(KvNetQueryTemporaryParamParam) == 64, "temporary parameter record");
static_assert(sizeof(KvNetSetParamParamEx) == 40, "parameter set record, other message");
static_assert(sizeof(KvNetQueryTemporaryParamParam) == 64, "temporary-parameter record");
static_assert(sizeof(KvNetReqControlParam) == 48, "control record");
static_assert(sizeof(KvNetSimpleCmdParam) == 24, "simple command record");
static_assert(sizeof(KvNetRemoteParamImportBlock) == 393256, "import block");
static_assert(sizeof(KvNetQueryRecordParam) == 208, "search record");
static_assert(sizeof(KvNetPreviewParamLegacy) == 56, "older live request");
#endif
