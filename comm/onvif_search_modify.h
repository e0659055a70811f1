#pragma once
// LAN search for ONVIF cameras on behalf of the GUI: every camera found
// reaches the GUI's callback as a JSON text, then a null text marks the end.
// The callbacks run on the adapter's probe threads.
#include "KvOnvif.h"
#include "kv_sdk_wrapper.h"

#include <string>

class onvif_search_modify {
public:
    // 0 started; -1 for a null callback or user pointer, or when the adapter
    // could not start. A running search is stopped first (its end mark
    // still reaches its own callback).
    static int search_device_start(const char *json, kv_status_callback cb, void *user);
    // Waits for the running search to end and frees it. 0.
    static int search_device_stop();

    // The adapter's result callback (context = the GUI's callback and user).
    static int search_device_callback_process(const SearchDevRsp *rsp, void *context);
    // The GUI's JSON text of one result.
    static std::string result_json(const SearchDevRsp &rsp);
};
