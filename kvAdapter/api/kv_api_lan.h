#pragma once
// kv_* interface: LAN search and modification, remote network tests.
#include "kv_api_types.h"

extern "C" {
// Starts a LAN search: {"oem type", "start ip", "stop ip"}; both addresses
// given: the range is probed, else a broadcast. The callback gets one JSON
// report per device found, then a null text. 0, or -3 for a request that is
// not a JSON object.
int kv_search_device(const char* json, kv_status_callback cb, void* user);
// Changes a device's network settings; 0 when a device confirmed the change,
// -1 when none did, -3 for a request that is not a JSON object.
int kv_modify_device(const char* json);
// Runs remote test `type` on the device with the request's keys; answers go
// to the callback as (type, JSON text, user). 0 when the request was sent,
// -1 when not, -3 for a request that is not a JSON object, -4 for a null
// device, -5 when a text is longer than its field of the device's request
// (nothing is sent: the device would test the text cut).
int kv_remote_test(void* dev, unsigned int type, const char* json, kv_remote_test_callback cb, void* user);
}
