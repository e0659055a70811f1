#pragma once
// kv_* interface: HTTP client, async JSON, simple commands, import/export, P2P, parameter routing.
#include "kv_api_types.h"

// Simple commands and temporary-parameter queries: passed to the device as
// they are. The list is used only when its size is above 0 and its pointer
// is set.
struct simple_command_param {
    uint32_t command;       // main message type
    uint32_t param;         // sub type
    void *data;
    int32_t data_length;
    void *list;
    int32_t list_length;
    uint8_t reserved[64];
};

// Answer of an asynchronous JSON request: the text, its length, the user pointer.
typedef void (*kv_async_json_callback)(const char *text, int length, void *user);

struct async_query_json_param {
    uint32_t message;       // message type
    const char *json;
    uint32_t json_length;
    kv_async_json_callback callback;
    void *user;
    uint8_t flag;
};

struct async_set_json_param {
    uint32_t message;
    const char *json;
    uint32_t json_length;
    kv_async_json_callback callback;
    void *user;
    uint8_t flag;
};

// One HTTP(S) request: {"url", "http_method" ("get" for GET, else POST), "post_data"}.
struct http_client_param {
    const char *json;
    kv_status_callback callback;
    void *user;
};

// Parameter block for kv_remote_import (at most 393216 bytes).
struct remote_import_param {
    void *device;
    const void *data;
    int32_t length;
};

// Chunks of the parameter backup: data, length, user pointer.
typedef void (*kv_export_chunk_callback)(const void *data, uint32_t length, void *user);

struct remote_export_param {
    void *device;
    kv_export_chunk_callback callback;
    void *user;
};

extern "C" {
int kv_query_param(void* dev, const char* json, char* buf, int size);
int kv_set_param(void* dev, const char* json, const char* param);
int kv_send_simple_command(void* dev, simple_command_param* param);
int kv_query_simple_command(void* dev, simple_command_param* param);
// request: the request number of the start, passed as a pointer-sized value.
int kv_stop_async_json(void* dev, void* request);
int kv_stop_p2p_tunnel(void* ses);
int kv_stop_http_client(void* ses);
int kv_start_async_query_json(void* dev, async_query_json_param* param);
int kv_start_async_set_json(void* dev, async_set_json_param* param);
void* kv_start_p2p_tunnel(const char* json, kv_status_callback cb, void* user);
void* kv_start_http_client(http_client_param* param);
int kv_check_p2p_status(const char* json, kv_status_callback cb, void* user);
int kv_register_p2p_process_callback(void* cb, void* user);
int kv_init_p2p_resource_manual(const char* json);
int kv_remote_import(remote_import_param* param);
int kv_remote_export(remote_export_param* param);
}
