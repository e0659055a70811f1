#pragma once
// PTZ requests (JSON) turned into the network SDK's PTZ commands, and the
// record of a picture taken by the device. The planning is free of I/O: the
// device methods send what it plans.
#include "KvNetApi.h"
#include "KvNetMediaTools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvptz {

constexpr int kBadJson = -3;
constexpr int kBadPtzRequest = -12;
constexpr int kNeedLoginFirst = -13;
constexpr int kSdkRefused = -18;
// A picture path longer than the snapshot record holds whole.
constexpr int kPathTooLong = -22;

// Offset of the device's PTZ version flag in its 1232-byte information record.
constexpr size_t kPtzVersionOffset = 452;

struct ptz_command {
    int32_t code = 0;
    KvNetPtzCommandParam param{};
};

struct ptz_plan {
    int result = 0;                      // 0, or -3 / -12 before anything is sent
    std::vector<ptz_command> commands;   // sent in order, stopping at the first failure
    std::string operation;               // log name: "normal", "preset", "cruise"
};

// kv_ptz_control: the full command set; newVersion is the device's PTZ version flag != 0.
ptz_plan plan_ptz(const char *json, bool newVersion);
// kv_new_ptz_control: lens commands with the new zoom and focus codes.
ptz_plan plan_new_ptz(const char *json);
// The SDK's PTZ result as a wrapper result: 1 -> 0, 2 -> -18, anything else -1.
int map_sdk_result(int sdkResult);
// Runs the plan's commands through send(code, param) in order; a failure ends
// the run. The mapped result of the last command sent.
template <class Send> int run_plan(ptz_plan &plan, Send &&send)
{
    int result = -1;
    for (ptz_command &c : plan.commands) {
        result = map_sdk_result(send(c.code, &c.param));
        if (result != 0)
            break;
    }
    return result;
}

// kv_capture_picture_from_device: -3 for a bad request, -22 for a picture
// name longer than the record's 259 bytes; else 0 with the record filled.
int plan_capture(const char *json, KvNetDevCaptureParam &out);

} // namespace kvptz
