#pragma once
// C interface of the ONVIF device adapter: an ONVIF camera driven with the
// network SDK's request records, like a device of the line. The ONVIF client
// calls it builds on are declared in onvif/onvif_client.h.
//
// Handles: a connection handle (KvOnvifConnectionStart, KvOnvifStartRtspLive)
// holds one reference to the adapter's device object; a search handle is one
// LAN search. The stop functions take the address of the caller's handle
// variable and set it to null. A null handle makes every device operation
// answer its no-device value (0, false, or -1 where said) and do nothing.
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "KvNetConnection.h"
#include "KvNetLan.h"
#include "KvNetLoginRsp.h"
#include "KvNetMediaTools.h"
#include "KvNetSessions.h"
#include "KvNetApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Given RTSP address played without logging in (KvOnvifStartRtspLive).
typedef struct _Onvif_rtsp_live_ {
    const char *url;                            // rtsp://host[:port]/path[?query]
    uint16_t port;                              // 0: keep the device's (554 when none)
    const char *user;
    const char *password;
    uint32_t channel;
    uint8_t stream_type;                        // 0 main, 1 sub, 2 mobile
    KvNetFrameCallbackFun frame_callback;       // KvFrameHead followed by the payload
    KvNetStreamStatusCallbackFun status_callback;
    void *user_data;
} Onvif_rtsp_live;

// Play command of the running streams (carried, not acted on).
typedef struct rtsp_play_control {
    uint32_t command;                           // 0 none, 1 pause, 2 resume, 3 speed, 4 seek
    int32_t speed;                              // command 3
    uint64_t seek_seconds;                      // command 4: seconds since 1970
} rtsp_play_control;

// PTZ request of KvOnvifPTZControl (with the line's PTZ command code).
typedef struct PTZControlReq_t {
    uint32_t channel;
    char presetName[64];                        // up to 64 bytes, zero-terminated when shorter
    uint32_t value;                             // moves/tours: 1 stop; presets: token number (10000 none)
    uint8_t detail[36];                         // [0] move speed, [1] preset time, [2] preset speed
} PTZControlReq_t;

// Web pages of a device (never filled for ONVIF devices).
typedef struct ONVIF_PAGE_S {
    uint32_t pages;
    uint8_t reserved[60];
} ONVIF_PAGE_S;

// Service facts of a connected device.
typedef struct Onvif_ser_s {
    uint8_t FirmwareUpgrade;
    uint8_t SupportOSD;
} Onvif_ser_s;

// The device clock, as the device reports it.
typedef struct _onvif_device_date_and_time_ {
    char timeZone[128];                         // POSIX TZ text, e.g. "CST-8" or "GMT+08:00"
    uint8_t dateTimeType;                       // 0 manual, 1 NTP
    uint8_t daylightSavings;
    int32_t year;                               // years since 2000
    uint32_t month;
    uint32_t day;
    uint32_t hour;
    uint32_t second;
    uint32_t minute;
    uint32_t reserved;
} onvif_device_date_and_time;

// ---- Adapter start and stop -------------------------------------------------

// Starts the I/O thread, the alarm server and the frame buffers. Always 1.
int KvOnvifInit(void);
// Stops the alarm server and the I/O thread (waits for it). Once, after KvOnvifInit.
void KvOnvifRelease(void);

// ---- LAN search -------------------------------------------------------------

// Probes from every local IPv4 address; each camera (one per MAC text) is
// reported to the record's callback, then one null record marks the end.
// Null when memory is short.
void *KvOnvifSearchDevStart(const KvNetSearchDevParam *param);
// Waits for the search's probes to end, frees it, sets *handle to null.
void KvOnvifSearchDevStop(void **handle);
// Probe time-out, an unused value and the receive window (seconds) for later
// searches (5, 5, 5 at start). Always true.
bool KvOnvifSetSearchTimeout(int32_t probeTimeout, int32_t unused, int32_t receiveWindow);

// ---- Connection handles -----------------------------------------------------

// Logs in on a thread of its own; statuses reach the record's connection
// callback: 0 connecting, 101 logged in, 104 credentials refused, 2 failed or
// lost (retried every 8 s), and once after 101, while logged in, 125: the
// event service refuses the credentials (no alarms until the next login). Kind 611 on the alarm callback carries the channel
// status JSON. Null when memory is short.
void *KvOnvifConnectionStart(const KvNetConnectionParam *param);
// Logs out (waits for the device's threads and for callbacks in flight),
// frees the handle and sets *handle to null. Must not be called from a
// callback of the same device.
void KvOnvifConnectionStop(void **handle);
// Logout, then a new connection thread.
void KvOnvifReconnect(void *handle);
// Plays a given RTSP address without logging in. Null for a null record.
void *KvOnvifStartRtspLive(const Onvif_rtsp_live *param);
void KvOnvifStopRtspLive(void **handle);

// ---- Device operations ------------------------------------------------------

bool KvOnvifGetDevInfo(void *handle, LoginRsp *rsp, uint32_t length);
bool KvOnvifGetDeviceDateAndTime(void *handle, onvif_device_date_and_time *out);
// Live view of (channel, stream type): the stream number, 0 on failure.
int KvOnvifStartPreview(void *handle, const KvNetPreviewParam *param);
bool KvOnvifStopPreview(void *handle, int stream);
// Replay of the first recording between the record's times: the stream number, 0 on failure.
int KvOnvifPlayRecordByTime(void *handle, const KvNetRecordPlayParamEx *param);
bool KvOnvifStopPlayRecord(void *handle, int stream);
int KvOnvifSetRTSPLiveCommand(void *handle, const rtsp_play_control *control);
bool KvOnvifSearchRecordByMonth(void *handle, const KvNetQueryRecordFileByMonthParam *param);
bool KvOnvifSearchRecordByDay(void *handle, const KvNetQueryRecordFileByDayParam *param);
int KvOnvifStopSearchRecord(void *handle, int search);
// -1 without a device or request.
int KvOnvifPTZControl(void *handle, uint32_t command, PTZControlReq_t *req);
bool KvOnvifQueryParam(void *handle, const KvNetQueryParamParam *param);
bool KvOnvifQueryParamEx(void *handle, KvNetQueryParamParamEx *param);
bool KvOnvifSetParam(void *handle, const KvNetSetParamParam *param);
bool KvOnvifRemoteTest(void *handle, const KvNetRemoteTestParam *param);
bool KvOnvifAsyncCapture(void *handle, const KvNetDevCaptureParam *param);
bool KvOnvifGetDevPages(void *handle, ONVIF_PAGE_S *pages);
bool KvOnvifGetServices(void *handle, Onvif_ser_s *services);
// Non-zero starts the alarm server, 0 stops it; -1 when it already is so (or no device).
int KvOnvifAlarmSubscribe(void *handle, int enable);
// Registers (or removes) the sender address text whose pushed notifications
// belong to this device.
bool KvOnvifSubscribeAlarm(void *handle, const char *key, uint64_t length);
bool KvOnvifUnsubscribeAlarm(void *handle, const char *key, uint64_t length);

// ---- Without a handle -------------------------------------------------------

// Writes the computer's offset from UTC ("+08:00", "-03:30"; nothing at UTC)
// into buf (at least 7 bytes, cleared by the caller). Always 0.
int KvOnvifGetLocalTimeZone(char *buf);

#ifdef __cplusplus
}
#endif
