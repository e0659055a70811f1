#pragma once
// kv_* interface: wrapper frame, device object, login.
#include "kv_api_types.h"

// Named alarm and status messages of a logged-in device.
typedef void (*kv_alarm_json_callback)(const char *name, const char *json, void *user);

// Binary alarm and status records with their kind numbers.
typedef void (*kv_alarm_binary_callback)(int kind, const char *data, int length, void *user);

// Start-up record: the init JSON text (may be null), two values handed
// unchanged to the network SDK's P2P server information, a reserved area.
struct _wrapper_init_param_ {
    const char *json;
    uint64_t value1;
    uint64_t value2;
    uint8_t reserved[256];
};

struct device_login_param {
    void *device;
    const char *json;
    kv_status_callback status_callback;
    kv_alarm_json_callback alarm_json_callback;
    kv_alarm_binary_callback alarm_binary_callback;
    void *user;
    uint8_t reserved[64];
};

// The log JSON text and the receiver of the wrapper's log lines (line, 0).
struct init_log_ex_param {
    const char *json;
    void (*log_callback)(const char *line, int zero);
};

struct cms_register_callback_param {
    kv_remote_test_callback callback;
    void *user;
};

extern "C" {
int kv_sdk_wrapper_init(const char* json);
int kv_sdk_wrapper_init_v1(_wrapper_init_param_* param);
int kv_sdk_wrapper_uninit(const char* json);
int kv_init_log(const char* json);
int kv_init_log_ex(init_log_ex_param* param);
void* kv_create_device(void);
int kv_destroy_device(void* dev);
int kv_device_login(void* dev, const char* json, kv_status_callback status_callback,
                    kv_alarm_json_callback alarm_callback, void* user);
int kv_device_login_ex(device_login_param* param);
int kv_device_logout(void* dev);
int kv_get_login_rsp(void* dev, char* buf, int size);
int kv_get_device_type(void* dev);
int kv_get_channel_number(void* dev);
int kv_get_analogy_channel_number(void* dev);
int kv_get_sdk_version(char* buf, int size);
int kv_clear_resources_shortage(void);
int kv_play_dynamic_config(const char* json);
int kv_enable_tutk_many_connection(bool enable);
int kv_destroy_p2p_resource_enter_background(void);
int kv_reset_connection(void* dev);
int kv_cms_register_callback(void* dev, cms_register_callback_param* param);
}
