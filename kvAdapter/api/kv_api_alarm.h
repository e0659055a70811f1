#pragma once
// kv_* interface: alarm and status messages, abilities, face sessions.
#include "kv_api_types.h"

// Face alarm report data: bytes, their length, a description JSON and the user pointer.
typedef void (*kv_face_data_callback)(const char *data, int length, const char *json, void *user);

// Face parameter data: bytes and their length.
typedef void (*kv_face_op_data_callback)(const char *data, int length, void *user);

struct human_face_alarm_report_param {
    void *device;
    kv_face_data_callback data_callback;
    kv_status_callback status_callback;
    void *user;
};

struct human_face_param {
    void *device;
    kv_face_op_data_callback data_callback;
    kv_status_callback status_callback;
    void *user;
};

extern "C" {
int kv_stop_human_face_alarm_report(void* ses);
int kv_send_human_face_param(void* ses, const char* data, int length);
int kv_stop_human_face_param(void* ses);
int kv_has_authority(void* dev, const char* json);
int kv_has_ability(void* dev, const char* json);
void* kv_start_human_face_alarm_report(human_face_alarm_report_param* param);
void* kv_start_human_face_param(human_face_param* param);
}
