#pragma once
// LAN device search (broadcast and address range), change of a device's
// network settings by datagram, and the remote tests of a connection.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Destination port of every LAN datagram.
#define KvNetLanPort 9333

// One answer of a LAN search (452 bytes). Texts are zero-terminated within
// their field unless they fill it. Four-byte packing keeps the 64-bit type
// word at offset 156 as the device sends it.
#pragma pack(push, 4)
typedef struct SearchDevRsp {
    char ip[16];
    char host_name[36];
    char netmask[16];
    char gateway[16];
    char dns1[16];
    char dns2[16];
    uint32_t media_port;
    uint32_t web_port;
    uint32_t net_mode;              // 0 DHCP, 1 PPPoE, 2 static
    char device_type[28];
    uint64_t device_type_ull;
    char device_version[36];
    uint32_t device_id;
    char device_name[36];
    char mac_addr[36];              // key of the de-duplication
    uint32_t channel_num;
    uint8_t version;
    int8_t net_interface;
    char p2p_id[38];
    char manufacturer[32];
    uint16_t rtsp_port;
    int8_t analog_channel_num;
    uint8_t reserved1;
    uint16_t sys_year;
    uint8_t sys_month;
    uint8_t sys_day;
    uint8_t sys_hour;
    uint8_t sys_minute;
    uint8_t sys_second;
    uint8_t reserved2;
    int8_t first_login;
    uint8_t alarm_in_num;
    uint8_t alarm_out_num;
    int8_t dualtalk;
    uint8_t reserved3[24];
    uint32_t sys_channel_num;
    uint8_t reserved4[56];
} SearchDevRsp;
#pragma pack(pop)

// Receives each device found, and a null record once at the end of the search.
// The record lives only during the call. The result is not read.
typedef int (*KvNetSearchDevCallbackFun)(const SearchDevRsp *rsp, void *user);

// Broadcast search (KvNetSearchDev).
typedef struct KvNetSearchDevParam {
    KvNetSearchDevCallbackFun callback;
    void *user;
    uint8_t kind;                   // search variant (selects the message number)
    uint8_t reserved;
    uint16_t wait_ms;               // receive time-out; 0 means 250, above 60000 means 60000
    uint8_t reserved2[4];
} KvNetSearchDevParam;

// Search of an address range (KvNetSearchDevPoint2Point), 408 bytes.
typedef struct KvNetSearchDevPoint2PointParam {
    KvNetSearchDevCallbackFun callback;
    void *user;
    uint8_t kind;
    uint8_t reserved[3];
    char start_ip[64];              // dotted IPv4 texts, zero-terminated
    char stop_ip[64];
    uint16_t wait_ms;
    uint8_t reserved2[258];
} KvNetSearchDevPoint2PointParam;

// Asynchronous search (KvNetStartSearchDevice): broadcast from every local
// address, or the range start..end when both texts are given.
typedef struct KvNetSearchDeviceParam {
    KvNetSearchDevCallbackFun callback;
    void *user;
    int8_t oem_type;
    const char *start_ip;
    const char *end_ip;
    uint32_t wait_ms;               // idle limit, taken within 1000..60000
} KvNetSearchDeviceParam;

typedef void (*KvNetBoardCastToolCallbackFun)(const char *json, void *user);
typedef struct KvNetBoardCastToolParam {
    const char *json;
    KvNetBoardCastToolCallbackFun callback;
    void *user;
} KvNetBoardCastToolParam;

// A device's answer to the broadcast tool (at most 96 bytes are read).
#pragma pack(push, 4)
typedef struct BoardCastToolRsp {
    int32_t length;                 // the record's length as sent
    uint8_t ip[4];                  // first octet first
    char mac_addr[16];
    char device_type[36];
    char device_version[36];
} BoardCastToolRsp;
#pragma pack(pop)

// Change of a device's network settings (message 13), the 744-byte body as
// it is sent.
typedef struct KvNetNewDevInfo {
    char head[16];                  // an answer counts only when its body begins with this text
    char user[64];
    char password[64];
    uint32_t original_ip;           // network byte order; bytes 144-147
    uint32_t new_ip;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
    char mac_addr[40];
    uint64_t device_type_ull;
    int32_t media_port;
    int32_t web_port;
    uint8_t net_mode;
    uint8_t fixed1;
    uint8_t fixed2;
    uint8_t point_to_point;         // non-zero: sent to original_ip instead of broadcast
    uint8_t reserved[516];
} KvNetNewDevInfo;

// The older layout of the same change (120 bytes; its first 116 bytes are the
// body of message 12).
typedef struct KvNetOldDevInfo {
    char head[16];
    char user[10];
    char password[14];
    uint32_t original_ip;
    uint32_t new_ip;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
    uint16_t media_port;
    uint16_t web_port;
    uint8_t net_mode;
    uint8_t fixed1;
    uint8_t fixed2;
    uint8_t reserved;
    uint64_t device_type_ull;
    char mac_addr[32];
    uint64_t mac_tail;              // bytes 32-39 of the MAC text
} KvNetOldDevInfo;

// Remote test of a logged-in connection (48 bytes). The answer arrives on the
// SDK's I/O thread with the answer's message type.
typedef void (*KvNetRemoteTestCallbackFun)(uint16_t type, const char *data, uint32_t length, void *user);
typedef struct KvNetRemoteTestParam {
    uint16_t type;                  // 723 goes to the device as message 211
    const void *data;
    uint32_t length;
    void *user;
    KvNetRemoteTestCallbackFun callback;
    uint32_t timeout_ms;
} KvNetRemoteTestParam;

// Broadcast search; results through the callback from a task-pool thread.
void KvNetSearchDev(const KvNetSearchDevParam *param);
// Search of an address range, one task per ten addresses.
void KvNetSearchDevPoint2Point(const KvNetSearchDevPoint2PointParam *param);
// 1 when at least one device confirmed the change, else 0.
int KvNetSetNewDevInfoEx(const KvNetNewDevInfo *info);
int KvNetSetNewDevInfo(const KvNetOldDevInfo *info);

// Asynchronous search on the SDK's I/O thread; null when it cannot start.
void *KvNetStartSearchDevice(const KvNetSearchDeviceParam *param);
void KvNetStopSearchDevice(void **handle);
// Broadcast tool: repeats the JSON text's "ssid" and "ssid_password" from
// every local address every "send_interval_millisecond" until stopped; each
// device answer reaches the callback as a JSON text on the SDK's I/O thread.
// Null when it cannot start (no text, no callback, no local address).
void *KvNetStartBoardCastTool(const KvNetBoardCastToolParam *param);
void KvNetStopBoardCastTool(void **handle);

// 1 when the connection took the request, else 0.
int KvNetRemoteTest(void *connection, const KvNetRemoteTestParam *param);
// The request's id (kept for KvNetRemoteTestStopEx), 0 on failure.
uint32_t KvNetRemoteTestEx(void *connection, const KvNetRemoteTestParam *param);
// Ends the request of that id; with a record also tells the device to stop.
void KvNetRemoteTestStopEx(void *connection, const KvNetRemoteTestParam *param, uint32_t id);

#ifdef __cplusplus
}

static_assert(sizeof(SearchDevRsp) == 452, "search answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, device_type_ull) == 156, "search answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, mac_addr) == 240, "search answer layout");
static_assert(sizeof(BoardCastToolRsp) == 96, "tool answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, p2p_id) == 282, "search answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, rtsp_port) == 352, "search answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, sys_year) == 356, "search answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, first_login) == 364, "search answer layout");
static_assert(__builtin_offsetof(SearchDevRsp, sys_channel_num) == 392, "search answer layout");
static_assert(__builtin_offsetof(KvNetSearchDevParam, wait_ms) == 18, "search record layout");
static_assert(sizeof(KvNetSearchDevPoint2PointParam) == 408, "range search record layout");
static_assert(__builtin_offsetof(KvNetSearchDevPoint2PointParam, start_ip) == 20, "range search record layout");
static_assert(__builtin_offsetof(KvNetSearchDevPoint2PointParam, wait_ms) == 148, "range search record layout");
static_assert(sizeof(KvNetNewDevInfo) == 744, "change record layout");
static_assert(__builtin_offsetof(KvNetNewDevInfo, original_ip) == 144, "change record layout");
static_assert(__builtin_offsetof(KvNetNewDevInfo, mac_addr) == 168, "change record layout");
static_assert(__builtin_offsetof(KvNetNewDevInfo, device_type_ull) == 208, "change record layout");
static_assert(__builtin_offsetof(KvNetNewDevInfo, point_to_point) == 227, "change record layout");
static_assert(sizeof(KvNetOldDevInfo) == 120, "older change record layout");
static_assert(__builtin_offsetof(KvNetOldDevInfo, media_port) == 64, "older change record layout");
static_assert(__builtin_offsetof(KvNetOldDevInfo, device_type_ull) == 72, "older change record layout");
static_assert(__builtin_offsetof(KvNetOldDevInfo, mac_tail) == 112, "older change record layout");
static_assert(sizeof(KvNetRemoteTestParam) == 48, "remote test record layout");
static_assert(__builtin_offsetof(KvNetRemoteTestParam, user) == 24, "remote test record layout");
static_assert(__builtin_offsetof(KvNetRemoteTestParam, callback) == 32, "remote test record layout");
static_assert(__builtin_offsetof(KvNetRemoteTestParam, timeout_ms) == 40, "remote test record layout");
#endif
