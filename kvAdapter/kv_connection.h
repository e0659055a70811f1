#pragma once
// The connection record of a device and the connection session: the static
// callbacks through which the network SDK reports the state of a device's
// connection.
#include "kv_sdk_wrapper.h"
#include "kv_connection_tables.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <json/value.h>

class CKvDevice;

struct connection_record {
    std::atomic<void *> handle{nullptr}; // KvNet connection, null when not connected
    std::string name;                // login identity; prefixes every log line
    std::string identity;            // "ip or id"
    std::string password;
    int32_t port = 0;
    bool noAutoCommands = false;     // "disable auto send msg"
    // The device information records. The SDK's callback thread writes them
    // (at login and when the device reports a change) under infoMutex while
    // the caller's threads read them: those read a copy taken under it
    // (CKvDevice::device_info_copy).
    mutable std::mutex infoMutex;
    uint8_t deviceInfo[1232] = {};   // KvNetGetDevInfo
    uint8_t httpDeviceInfo[1512] = {}; // KvNetGetHttpDevInfo
    connection_tables tables;        // alarm and status tables
    std::atomic<bool> open{false};
    kv_status_callback statusCallback = nullptr;
    kv_alarm_json_callback alarmCallback = nullptr;
    kv_alarm_binary_callback rawAlarmCallback = nullptr;
    void *user = nullptr;
    std::atomic<int32_t> loginState{0}; // 3 media port, 2 or 1 HTTP
    std::string connectionMode;      // "p2p mode", "relay mode", "lan mode" or empty
    uint16_t vid = 0, pid = 0, gid = 0;
    std::atomic<int32_t> channelCount{0};
    mutable std::mutex statusMutex;  // guards lastStatus
    Json::Value lastStatus;          // last connection-status message
    CKvDevice *device = nullptr;     // back pointer (user pointer of the SDK callbacks)
};

// The connection session: the network SDK's callbacks for one device
// connection. The user pointer of each is the device's connection record.
class connection {
public:
    // Media-port status (kind, detail: a text for most kinds, the P2P mode
    // record for 121, 122, 127, 156 and 157).
    static void KvNetConnectionCallbackFun(uint32_t kind, void *detail, void *user);
    // HTTP(S) login status with the device and channel descriptions.
    static void KvNetHttpConnectionCallbackFun(uint32_t kind, const char *deviceInfo, const char *channelInfo,
                                               void *user);
    // One alarm report: to the raw alarm callback and the message builder.
    static void KvNetAlarmRptCallbackFun(uint16_t kind, void *data, uint32_t length, void *user);

    // The status text of a kind ("" when the kind sends no message).
    static const char *status_text(uint32_t kind);
    // Protocol mode of the login texts: 7 for "auto", else media 1 + https 4 + http 2.
    static int protocol_mode(const std::string &text);
    static uint32_t p2p_type_number(const std::string &text);
    static uint8_t oem_type_number(const std::string &text);
};
