#pragma once
// Flat interface of the network SDK: the calls the client makes to reach the
// devices of the line. This header holds the process-wide set-up and tear-down.
#include <stdint.h>

// Live, talk, remote playback and download over the stream protocol.
#include "stream_api.h"
// Sessions of a device connection: live preview, remote playback, talk,
// record search, and the one-request HTTP client.
#include "KvNetSessions.h"
// Device operations: record download, thumbnails/timing/capture/pictures and
// firmware upgrade, alarm requests, LAN search, and the rest of the calls.
#include "KvNetDownload.h"
#include "KvNetMediaTools.h"
#include "KvNetAlarm.h"
#include "KvNetLan.h"
#include "KvNetApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// SDK error codes share the thread's errno; they all carry these bits.
#define KvNetErrorBits 0xE1010000u
// The device's talk channel is busy.
#define KvNetEDualtalkBusy 0xE1010001u

// P2P relay servers and edition data, filled by the device SDK wrapper.
typedef struct KvNetP2PServerInfo {
    char main_server[128];      // zero-terminated address
    int32_t main_port;
    char second_server[128];    // zero-terminated address
    int32_t second_port;
    uint8_t edition_code;       // 9 for two editions with slow live-stream answers, else 0
    uint8_t region_us;          // 1 when the region is the United States
    uint8_t p2p_mode_off;       // 1 when one P2P mode of the relay is switched off
    uint8_t reserved1[13];
    uint64_t init_value1;
    uint64_t init_value2;
    const char *iot_router;     // texts are copied; null leaves the stored one
    const char *cache_folder;
    const char *library_folder;
    const char *fourth_text;
    uint8_t reserved2[200];
} KvNetP2PServerInfo;

// Parameter of KvNetInitLog: the log path and the fifteen switch bytes in the
// order of KvNet.ini (gEnableNetErr ... gEnableHttpStreamHeartBeatStatus).
typedef struct KvNetLogParam {
    char log_path[256];
    uint8_t switches[15];
    uint8_t reserved;
    const char *folder;         // accepted for compatibility; has no effect
} KvNetLogParam;

// Configures the SDK log from KvNet.ini and starts the SDK's I/O thread.
// Always returns 1.
int KvNetInit(void);
// Closes the SDK log file, stops the I/O thread and waits for it. Returns 0.
// Safe to call again.
int KvNetRelease(void);
// The calling thread's last SDK error code, or 0 when errno holds no SDK code.
int KvNetGetLastError(void);
// Stores the P2P server information (and copies of its texts).
void KvNetInitP2PServerInfo(const KvNetP2PServerInfo *info);
// Alternative log set-up for hosts without KvNet.ini.
void KvNetInitLog(const KvNetLogParam *param);
// Kept for callers of the older interface; they do nothing.
void KvNetSetEncription(void);
void KvNetInitLX2PPath(void);

#ifdef __cplusplus
}
#endif
