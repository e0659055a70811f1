#pragma once
// LAN device search and change of a device's network settings, without a
// login: JSON requests become the network SDK's search and change records,
// and each search answer becomes a JSON report for the caller.
#include "api/kv_api_types.h"

#include "KvNetLan.h"

#include <cstdint>
#include <string>

#include <json/value.h>

class search_modify {
public:
    // Variant code of an "oem type" text (exact, case-sensitive; others 0).
    static uint8_t oem_code(const std::string &text);
    // The per-device report of one answer.
    static Json::Value device_report(const SearchDevRsp &rsp);
    // The change record of a modify request.
    static KvNetNewDevInfo modify_record(const Json::Value &request);
    // The range search record (each address text copied up to 64 bytes).
    static KvNetSearchDevPoint2PointParam point_to_point_record(const std::string &start, const std::string &stop,
                                                                uint8_t code, void *context);
    // Result function given to the network SDK; context is the search's own.
    static int KvNetSearchDevCallbackFun(const SearchDevRsp *rsp, void *context);

    static int search_device(const char *json, kv_status_callback cb, void *user);
    static int modify_device(const char *json);
};
