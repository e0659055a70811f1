#pragma once
// Thumbnails, timing, capture and device pictures; remote firmware upgrade.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Snapshot on the device (288 bytes; zero what you do not use).
#pragma pack(push, 4)
typedef struct KvNetDevCaptureParam {
    uint32_t channel;
    uint32_t reserved0;
    uint64_t reserved1;          // 0
    char path[260];              // destination file, zero-terminated
    uint64_t request_value;      // sent to the device with the request (callers pass 8)
    uint32_t reserved2;
} KvNetDevCaptureParam;
#pragma pack(pop)

// Synchronous: 1 when the picture file was written, else 0.
int KvNetCapture(void *connection, const KvNetDevCaptureParam *param);
// Asynchronous: the snapshot handle or null.
void *KvNetAsyncCapture(void *connection, const KvNetDevCaptureParam *param);
void KvNetStopCapture(void **capture);

// ---------------------------------------------------------------------------
// Remote firmware upgrade.

enum {
    KvNetMsgRemoteUpgradeClosed = 390,
    KvNetMsgRemoteUpgradeOK = 391,
    KvNetMsgRemoteUpgradeReadFileFail = 392,
    KvNetMsgRemoteUpgradeInvalidFile = 393,
    KvNetMsgRemoteUpgradePercent = 394,
    KvNetMsgRemoteUpgradeVerError = 395,
    KvNetMsgRemoteUpgrading = 396,
    KvNetMsgRemoteUpgradeVerSame = 397,
    KvNetMsgRemoteUpgradeLanguageError = 398,
    KvNetMsgRemoteInUserInterface = 399,
    KvNetMsgRemoteUpgradeIPCPercent = 402,
    MsgRemoteUpgradeWriteFlashInProgress = 764,
};

// Upgrade types.
enum {
    KvNetUpgradePackaged = 3,     // packaged firmware, parts sent on request
    KvNetUpgradeIpcQuarn = 4,     // IP cameras behind the recorder
    KvNetUpgradeIpc = 5,          // IP cameras behind the recorder
    KvNetUpgradePackagedV2 = 6,   // packaged firmware, message 729
    KvNetUpgradePlain = 7,        // whole file as plain data
};

// Status callback: code, value (a percentage, or the address of a camera
// report for 402), user pointer.
typedef void (*KvNetRemoteUpgradeCallbackFun)(uint32_t code, void *data, void *user);

// Camera report of code 402; the device sends an array of them, each of the
// size of the first one.
typedef struct KvNetUpgradeIpcReport {
    uint32_t size;
    int32_t channel;
    uint8_t state;               // 0 in progress, 1 success, 254 error, 255 failure
    uint8_t percent;             // for state 0
    uint8_t reserved[2];
} KvNetUpgradeIpcReport;

typedef struct KvNetRemoteUpgradeParam {
    const char *path;            // firmware file (required)
    KvNetRemoteUpgradeCallbackFun callback;
    void *user;
    int32_t type;                // 3 to 7
    uint32_t ipc_channels;       // channels 0 to 31, bit c for channel c
} KvNetRemoteUpgradeParam;

typedef struct KvNetRemoteUpgradeParamEx {
    const char *path;
    KvNetRemoteUpgradeCallbackFun callback;
    void *user;
    int32_t type;
    uint32_t ipc_channels;
    int32_t pause_ms;            // pause after each 4096-byte piece, 0 for none
    uint32_t reserved;
    uint32_t ipc_channels_ex[7]; // channel c (32 to 255): bit c % 32 of word c / 32 - 1
    uint32_t spare;              // sent with the channel words
} KvNetRemoteUpgradeParamEx;

void *KvNetStartRemoteUpgrade(void *connection, const KvNetRemoteUpgradeParam *param);
void *KvNetStartRemoteUpgradeEx(void *connection, const KvNetRemoteUpgradeParamEx *param);
void KvNetStopRemoteUpgrade(void **upgrade);

// ---------------------------------------------------------------------------
// Playback thumbnails: one picture per recording.

enum {
    KvNetThumbUnknownType = 1,
    KvNetThumbWriteFail = 2,
    KvNetThumbNoPicture = 3,
    KvNetThumbJpeg = 5,
    KvNetThumbPng = 6,
};

typedef struct ThumbnailsDecode {
    const void *head;            // response head; bytes 64 to 139 hold the recording's entry
    const void *frame;           // 40-byte frame head and picture data, or null
    uint32_t result;             // 1, 2, 3, 5 or 6 (above)
    const char *path;            // written file, or null
} ThumbnailsDecode;

// Called once per recording, and with null when no further picture comes.
typedef void (*KvNetPlaybackThumbnailsCallbackFun)(const ThumbnailsDecode *decode, void *user);

typedef struct KvNetPlaybackThumbnailsParam {
    const void *list_param;      // entries, first u32 the entry size (at most 76)
    uint32_t list_param_size;    // number of entries
    KvNetPlaybackThumbnailsCallbackFun callback;
    void *user;
    const char *folder;          // created when missing
    uint64_t value;              // picture type code (5, 6 PNG)
} KvNetPlaybackThumbnailsParam;

void *KvNetStartGetPlaybackThumbnails(void *connection, const KvNetPlaybackThumbnailsParam *param);
void KvNetStopGetPlaybackThumbnails(void **thumbnails);

// Channel thumbnails: one picture per request entry (at most 56 bytes each).
typedef struct KvNetChannelThumbnail {
    const void *head;            // response head (40 bytes)
    uint32_t result;             // 2, 3, 5 or 6
    const char *path;
} KvNetChannelThumbnail;

typedef void (*KvNetChannelThumbnailsCallbackFun)(const KvNetChannelThumbnail *result, void *user);

typedef struct KvNetChannelThumbnailsParam {
    const void *list_param;      // entries, first u32 the entry size (at most 56)
    uint32_t list_param_size;
    KvNetChannelThumbnailsCallbackFun callback;
    void *user;
    const char *folder;
    uint64_t value;
} KvNetChannelThumbnailsParam;

void *KvNetStartGetChannelThumbnails(void *connection, const KvNetChannelThumbnailsParam *param);
void KvNetStopGetChannelThumbnails(void **thumbnails);

// ---------------------------------------------------------------------------
// Stored picture of the device, as a stream of frames.
typedef struct KvNetDevicePicture {
    const void *data;            // picture data (after the 40-byte frame head)
    uint32_t length;
    uint64_t time;
    uint32_t kind;               // 5 or 1
} KvNetDevicePicture;

typedef void (*KvNetDevicePictureCallbackFun)(const KvNetDevicePicture *picture, void *user);
typedef void (*KvNetDevicePictureStatusCallbackFun)(uint32_t code, void *user);

typedef struct KvNetGetPictureParam {
    const void *request;         // first u32 its size; at most 64 bytes are sent
    KvNetDevicePictureCallbackFun callback;
    void *user;
    KvNetDevicePictureStatusCallbackFun status_callback;
} KvNetGetPictureParam;

void *KvNetStartGetPicture(void *connection, const KvNetGetPictureParam *param);
void KvNetStopGetPicture(void **picture);

// ---------------------------------------------------------------------------
// Timing: one request and its answer (payload, or null when none came).
typedef void (*KvNetTimingCallbackFun)(const void *answer, void *user);

typedef struct KvNetTimingParam {
    KvNetTimingCallbackFun callback;
    void *user;
    const void *request;         // first u32 its size
} KvNetTimingParam;

void *KvNetStartTiming(void *connection, const KvNetTimingParam *param);
void KvNetStopTiming(void **timing);

// ---------------------------------------------------------------------------
// Kept for the interface's completeness; they do nothing.
void KvNetStopCaptureIFrame(void *handle);
void KvNetReposIFrameData(void *handle);
void KvNetReplayIFrameData(void *handle);
void KvNetStopDownloadPicture(void *handle);
void *KvNetStartCaptureIFrame(void *connection, const void *param);
void *KvNetStartDownloadPictureEx(void *connection, const void *param);

#ifdef __cplusplus
}

static_assert(sizeof(KvNetDevCaptureParam) == 288, "capture record");
static_assert(__builtin_offsetof(KvNetDevCaptureParam, path) == 16, "capture path");
static_assert(__builtin_offsetof(KvNetDevCaptureParam, request_value) == 276, "capture request value");
static_assert(sizeof(KvNetRemoteUpgradeParam) == 32, "upgrade record");
static_assert(sizeof(KvNetRemoteUpgradeParamEx) == 72, "extended upgrade record");
static_assert(__builtin_offsetof(KvNetRemoteUpgradeParamEx, pause_ms) == 32, "upgrade pause");
static_assert(__builtin_offsetof(KvNetRemoteUpgradeParamEx, ipc_channels_ex) == 40, "upgrade channel words");
static_assert(sizeof(KvNetPlaybackThumbnailsParam) == 48, "thumbnail request");
static_assert(__builtin_offsetof(KvNetPlaybackThumbnailsParam, value) == 40, "thumbnail picture type");
static_assert(sizeof(ThumbnailsDecode) == 32, "thumbnail record");
static_assert(__builtin_offsetof(ThumbnailsDecode, path) == 24, "thumbnail path");
#endif
