#include "ptz_control.h"

#include "KvTextCut.h"
#include "kv_wrapper_json.h"

#include <cstring>
#include <limits>

namespace kvptz {
namespace {

constexpr int32_t kCmdScanLine = 51;
constexpr int32_t kCmdSetCruisePresets = 53;
constexpr int32_t kCmdRunCruise = 54;
constexpr int32_t kCmdSetPreset = 91;
constexpr int32_t kCmdClearPreset = 92;
constexpr int32_t kCmdCallPreset = 93;
constexpr int32_t kCmdNewZoom = 103;
constexpr int32_t kCmdNewFocus = 104;
constexpr uint8_t kCruiseSpeed = 50;
constexpr size_t kCruisePresets = 32;

constexpr uint32_t kActionStartOld = 0;
constexpr uint32_t kActionStopOld = 1;
constexpr uint32_t kActionStopNew = 2;

// A 32-bit number as the device reads it; missing reads as 0. False for a
// member of another kind or outside the 32-bit range (signed or unsigned).
bool read_u32(const Json::Value &v, const char *key, uint32_t &out)
{
    const Json::Value &m = v[key];
    out = 0;
    if (m.isNull())
        return true;
    if (!m.isIntegral())
        return false;
    if (m.isInt64()) {
        const int64_t n = m.asInt64();
        if (n < std::numeric_limits<int32_t>::min() || n > int64_t(std::numeric_limits<uint32_t>::max()))
            return false;
        out = uint32_t(n);
        return true;
    }
    return false;  // above the signed 64-bit range
}

bool read_text(const Json::Value &v, const char *key, std::string &out)
{
    const Json::Value &m = v[key];
    out.clear();
    if (m.isNull())
        return true;
    if (!m.isString())
        return false;
    out = m.asString();
    return true;
}

void put_u32(KvNetPtzCommandParam &p, size_t offset, uint32_t value)
{
    std::memcpy(p.param + offset, &value, sizeof value);
}

ptz_command command(int32_t code, uint32_t channel)
{
    ptz_command c;
    c.code = code;
    std::memset(&c.param, 0, sizeof c.param);
    c.param.channel = channel;
    return c;
}

ptz_plan refused(int result)
{
    ptz_plan p;
    p.result = result;
    return p;
}

struct Operation {
    const char *name;
    int32_t oldCode;
    int32_t newCode;
};

const Operation kNormalOperations[] = {
    {"up", 1, 1},
    {"down", 2, 2},
    {"left", 3, 3},
    {"right", 4, 4},
    {"up left", 5, 5},
    {"up right", 6, 6},
    {"down left", 7, 7},
    {"down right", 8, 8},
    {"zoom in", 11, 103},
    {"zoom out", 12, 103},
    {"focus near", 13, 104},
    {"focus far", 14, 104},
    {"iris open", 15, 15},
    {"iris close", 16, 16},
    {"auto scan", 21, 105},
    {"scan line", 51, 51},
    {"restore", 100, 100},
    {"zoom position", 101, 101},
    {"focus position", 102, 102},
    {"auto focus", 105, 105},
    {"refresh", 107, 107},
};

struct LensOperation {
    const char *name;
    int32_t code;
    uint32_t direction;
};

const LensOperation kLensOperations[] = {
    {"zoom out", kCmdNewZoom, 0},  {"zoom in", kCmdNewZoom, 1},  {"focus near", kCmdNewFocus, 0},
    {"focus far", kCmdNewFocus, 1}, {"zoom position", 101, 0},    {"focus position", 102, 0},
    {"auto focus", 105, 0},         {"restore", 100, 0},          {"refresh", 107, 0},
};

// "normal" keys shared by both command sets.
struct NormalKeys {
    uint32_t channel = 0;
    uint32_t speed = 0;
    std::string operation;
    std::string flag;
};

bool read_normal(const Json::Value &req, NormalKeys &k)
{
    return read_u32(req, "channel", k.channel) && read_u32(req, "speed", k.speed) &&
           read_text(req, "operation", k.operation) && read_text(req, "flag", k.flag);
}

ptz_command normal_command(int32_t code, const NormalKeys &k, uint32_t action)
{
    ptz_command c = command(code, k.channel);
    put_u32(c.param, 0, action);
    put_u32(c.param, 4, k.speed);
    return c;
}

bool negative(uint32_t channel) { return int32_t(channel) < 0; }

ptz_plan plan_normal(const Json::Value &req, bool newVersion)
{
    NormalKeys k;
    if (!read_normal(req, k))
        return refused(kBadPtzRequest);
    int32_t code = 0;
    for (const Operation &op : kNormalOperations)
        if (k.operation == op.name)
            code = newVersion ? op.newCode : op.oldCode;
    if (code == 0 || negative(k.channel))
        return refused(kBadPtzRequest);
    uint32_t action = 0;
    if (k.flag == "start")
        action = newVersion && (k.operation == "zoom in" || k.operation == "focus far") ? 1 : kActionStartOld;
    else
        action = newVersion ? kActionStopNew : kActionStopOld;
    ptz_plan plan;
    plan.operation = "normal";
    plan.commands.push_back(normal_command(code, k, action));
    return plan;
}

ptz_plan plan_preset(const Json::Value &req)
{
    uint32_t channel = 0;
    uint32_t index = 0;
    uint32_t time = 0;
    std::string operation;
    if (!read_u32(req, "channel", channel) || !read_u32(req, "index", index) || !read_u32(req, "time", time) ||
        !read_text(req, "operation", operation))
        return refused(kBadPtzRequest);
    int32_t code = 0;
    if (operation == "call")
        code = kCmdCallPreset;
    else if (operation == "set")
        code = kCmdSetPreset;
    else if (operation == "clear")
        code = kCmdClearPreset;
    if (code == 0 || negative(channel))
        return refused(kBadPtzRequest);
    ptz_command c = command(code, channel);
    put_u32(c.param, 0, index + 1);
    put_u32(c.param, 4, time);
    ptz_plan plan;
    plan.operation = "preset";
    plan.commands.push_back(c);
    return plan;
}

ptz_plan plan_cruise(const Json::Value &req)
{
    uint32_t channel = 0;
    uint32_t speed = 0;
    uint32_t time = 0;
    std::string flag;
    if (!read_u32(req, "channel", channel) || !read_u32(req, "speed", speed) || !read_u32(req, "time", time) ||
        !read_text(req, "flag", flag))
        return refused(kBadPtzRequest);
    if (negative(channel))
        return refused(kBadPtzRequest);
    ptz_command c = command(kCmdScanLine, channel);
    put_u32(c.param, 0, flag == "stop" ? 1 : 0);
    put_u32(c.param, 4, 1);
    put_u32(c.param, 8, time);
    put_u32(c.param, 12, speed);
    ptz_plan plan;
    plan.operation = "cruise";
    plan.commands.push_back(c);
    return plan;
}

ptz_plan plan_ptzcruise(const Json::Value &req)
{
    uint32_t channel = 0;
    uint32_t time = 0;
    uint32_t count = 0;
    std::string flag;
    if (!read_u32(req, "channel", channel) || !read_u32(req, "time", time) || !read_u32(req, "PpCount", count) ||
        !read_text(req, "flag", flag))
        return refused(kBadPtzRequest);
    const Json::Value &presets = req["Ppsarray"];
    if (!presets.isNull() && !presets.isArray())
        return refused(kBadPtzRequest);
    if (negative(channel))
        return refused(kBadPtzRequest);
    ptz_plan plan;
    plan.operation = "cruise";
    if (flag != "stop") {
        ptz_command list = command(kCmdSetCruisePresets, channel);
        put_u32(list.param, 0, 1);
        list.param.param[4] = uint8_t(count);
        list.param.param[5] = uint8_t(time);
        list.param.param[6] = kCruiseSpeed;
        const Json::ArrayIndex n = presets.isArray() ? presets.size() : 0;
        for (Json::ArrayIndex i = 0; i < n && i < kCruisePresets; ++i) {
            uint32_t preset = 0;
            const Json::Value entry(presets[i]);
            Json::Value holder(Json::objectValue);
            holder["p"] = entry;
            if (!read_u32(holder, "p", preset))
                return refused(kBadPtzRequest);
            list.param.param[8 + i] = uint8_t(preset);
        }
        plan.commands.push_back(list);
    }
    if (flag == "start") {
        ptz_command run = command(kCmdRunCruise, channel);
        put_u32(run.param, 0, 1);
        plan.commands.push_back(run);
    } else {
        ptz_command halt = command(kCmdScanLine, channel);
        put_u32(halt.param, 0, flag == "stop" ? 1 : 0);
        put_u32(halt.param, 4, 1);
        plan.commands.push_back(halt);
    }
    return plan;
}

} // namespace

int map_sdk_result(int sdkResult)
{
    const int8_t r = int8_t(sdkResult);
    if (r == 1)
        return 0;
    if (r == 2)
        return kSdkRefused;
    return -1;
}

ptz_plan plan_ptz(const char *json, bool newVersion)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return refused(kBadJson);
    std::string type;
    if (!read_text(req, "ptz type", type))
        return refused(kBadPtzRequest);
    if (type == "normal")
        return plan_normal(req, newVersion);
    if (type == "preset" && !newVersion)
        return plan_preset(req);
    if (type == "cruise" && !newVersion)
        return plan_cruise(req);
    if (type == "ptzcruise")
        return plan_ptzcruise(req);
    return refused(kBadPtzRequest);
}

ptz_plan plan_new_ptz(const char *json)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return refused(kBadJson);
    std::string type;
    if (!read_text(req, "ptz type", type) || type != "normal")
        return refused(kBadPtzRequest);
    NormalKeys k;
    if (!read_normal(req, k))
        return refused(kBadPtzRequest);
    const LensOperation *op = nullptr;
    for (const LensOperation &o : kLensOperations)
        if (k.operation == o.name)
            op = &o;
    if (!op || negative(k.channel))
        return refused(kBadPtzRequest);
    uint32_t action = 0;
    if (k.flag == "start")
        action = op->direction;
    else if (k.flag == "stop")
        action = kActionStopNew;
    ptz_plan plan;
    plan.operation = "normal";
    plan.commands.push_back(normal_command(op->code, k, action));
    return plan;
}

int plan_capture(const char *json, KvNetDevCaptureParam &out)
{
    std::memset(&out, 0, sizeof out);
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return kBadJson;
    uint32_t channel = 0;
    std::string path;
    if (!read_u32(req, "channel", channel) || !read_text(req, "picture name", path))
        return kBadJson;
    out.channel = channel;
    out.reserved1 = 0;
    // Cut, the path would name another file.
    if (!kvtext::copy_whole(out.path, path))
        return kPathTooLong;
    out.request_value = 8;
    return 0;
}

} // namespace kvptz
