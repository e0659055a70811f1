#pragma once
// Flat interface of the network SDK: starting, resetting and stopping the
// connection to one device, and the status codes reported about it.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KvNetAlarmRptCallbackFun)(uint16_t type, void *data, uint32_t length, void *user);
typedef void (*KvNetSimpleConnectionCallbackFun)(uint32_t code, void *user);
typedef void (*KvNetHttpConnectionCallbackFun)(uint32_t code, const char *dev_info_json, const char *channel_info_json,
                                               void *user);
typedef void (*KvNetConnectionCallbackFun)(uint32_t code, void *data, void *user);

// The caller's start block (392 bytes; zero-fill it and set what you use).
typedef struct KvNetConnectionParamV1 {
    const char *ip_or_id;
    uint32_t port;
    const char *user;
    const char *password;
    uint64_t spare_u64;
    uint32_t spare_u32;
    void *user_data;
    uint8_t auto_reconnect;
    KvNetAlarmRptCallbackFun alarm_callback;
    uint8_t spare_flag;
    KvNetSimpleConnectionCallbackFun simple_status_callback;
    uint32_t login_type;
    const char *ddns_id_server_addr;
    uint8_t client_kind;
    uint8_t auto_protocol;
    uint8_t oem_type;
    uint8_t protocol_mask;
    KvNetHttpConnectionCallbackFun http_status_callback;
    KvNetConnectionCallbackFun status_callback;
    const char *remote_terminal_info;
    uint8_t enable_http_api_version_check;
    uint8_t has_real_protocol;
    uint8_t disable_media_in_auto_mode;
    uint8_t enable_new_cgi_check;
    const char *register_uid;
    const char *event_check_ext_data;
    uint8_t support_new_schedule;
    uint8_t reserved[231];
} KvNetConnectionParamV1;

// The older start blocks: the leading fields of KvNetConnectionParamV1.
typedef struct KvNetConnectionParam {
    const char *ip_or_id;
    uint32_t port;
    const char *user;
    const char *password;
    uint64_t spare_u64;
    uint32_t spare_u32;
    void *user_data;
    uint8_t auto_reconnect;
    KvNetAlarmRptCallbackFun alarm_callback;
    uint8_t spare_flag;
    KvNetSimpleConnectionCallbackFun simple_status_callback;
} KvNetConnectionParam;

typedef struct KvNetConnectionParamEx {
    KvNetConnectionParam base;
    uint32_t login_type;
    const char *ddns_id_server_addr;
    uint8_t client_kind;
    uint8_t oem_type;
} KvNetConnectionParamEx;

// Record passed with the codes 121, 122 and 127.
typedef struct KvNetP2PModeInfo {
    uint32_t size;
    uint32_t port;
    uint16_t vid;
    uint16_t pid;
    uint16_t gid;
    const char *regions_list;
    const char *current_region;
    uint8_t reserved[112];
} KvNetP2PModeInfo;

// Device information of an HTTP(S) connection (KvNetGetHttpDevInfo); texts
// are cut to their field size minus one, before a letter that does not fit
// whole; the default user name goes in whole or not at all. The caller
// passes 1512 zeroed bytes.
typedef struct KvNetHttpDevInfo {
    char id_or_address[64];
    char ip[32];
    uint32_t port;
    uint8_t is_https;
    uint8_t password_enc;
    uint8_t support_recover_password;
    uint8_t use_recover_password;
    char token[128];
    char cookie[256];
    char default_username[32];
    uint32_t login_port;
    char protocol[16];
    uint32_t channel_num;
    uint32_t analog_channel_num;
    uint8_t activation_pwd;
    uint8_t syn_activation_pwd_enable;
    uint8_t bHas_default_connect_pwd;
    uint8_t bHas_system_default_pwd;
    uint8_t recover_password_need_authentication;
    uint8_t set_recover_password_flag;
    uint8_t set_recover_password_enable;
    char ip2[64];
    uint8_t reserved[893];
} KvNetHttpDevInfo;

// Connection status codes.
enum {
    KvNetConnecting = 0,
    KvNetConnected = 1,
    KvNetConnectFailed = 2,
    KvNetConnectionClosed = 3,
    KvNetConnectionReset = 4,
    KvNetLoginSent = 100,
    KvNetLoginSuccess = 101,
    KvNetLoginAlreadyLoggedIn = 102,
    KvNetLoginUserRejected = 103,
    KvNetLoginPasswordRejected = 104,
    KvNetLoginRefused = 105,
    KvNetLoginNoRight = 106,
    KvNetLoginAddressFiltered = 107,
    KvNetLoginMaxUsers = 108,
    KvNetLoginUserDisabled = 110,
    KvNetLoginChangePassword = 111,
    KvNetLoginMustClose = 112,
    KvNetModeP2P = 121,
    KvNetModeRelay = 122,
    KvNetModeLan = 127,
    KvNetLoginDeviceRefused = 150,
    KvNetHttpLoginSuccess = 151,
    KvNetHttpsLoginSuccess = 152,
    KvNetHttpLoginBlocked = 153,
    KvNetHttpFirstLogin = 154,
    KvNetHttpIllegalParam = 155,
    KvNetRouteWithoutP2P = 156,
    KvNetModeUnknown = 157,
    KvNetHttpApiVersionMissing = 158,
    KvNetHttpHaveLogin = 159,
    KvNetMediaExcluded = 160,
    KvNetHttpNotFound = 161,
    KvNetHttpBlackIp = 162,
    KvNetHttpDeviceReboot = 163,
    // The device's TLS certificate differs from the one pinned at its first
    // successful login: refused, the user must confirm the new certificate.
    KvNetCertificateChanged = 164,
    // The device asked for the unencrypted legacy login after it had logged
    // in with SRP before: refused.
    KvNetLegacyLoginRefused = 165,
    // The device's host name is not known to the name server (told before
    // the close of the attempt).
    KvNetHostNotFound = 166,
    // The name server did not answer the look-up of the device's host name
    // (told before the close of the attempt).
    KvNetNameServerSilent = 167,
};

void *KvNetConnectionStartV1(const KvNetConnectionParamV1 *param);
void *KvNetConnectionStart(const KvNetConnectionParam *param);
void *KvNetConnectionStartEx(const KvNetConnectionParamEx *param);
void KvNetConnectionStop(void **handle);
void KvNetResetConnection(void *handle);
int KvNetGetDevInfo(void *handle, void *buffer, uint32_t size);
int KvNetGetDevInfoEx(void *handle, void *buffer, uint32_t size);
int KvNetGetHttpDevInfo(void *handle, void *buffer, uint32_t size);

#ifdef __cplusplus
}
#endif
