#include "onvif_ptz_control_impl.h"

#include "onvif_gui_calls.h"

#include "KvTextCut.h"
#include "kv_wrapper_json.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kCodeTour = 51;
constexpr uint32_t kCodePresetClearAll = 90;
constexpr uint32_t kCodePresetSet = 91;
constexpr uint32_t kCodePresetClear = 92;
constexpr uint32_t kCodePresetCall = 93;
constexpr uint32_t kTokenNone = 10000;
constexpr uint32_t kTourNumber = 1;
// The whole name field: the adapter reads all 64 bytes, terminated or not,
// so a camera's own 64-byte name goes back as it came.
constexpr std::size_t kPresetNameBytes = sizeof(PTZControlReq_t::presetName);
// Preset detail: flag, time, speed, 32 bytes of stored name, trailing byte.
constexpr std::size_t kDetailFlag = 0;
constexpr std::size_t kDetailTime = 1;
constexpr std::size_t kDetailSpeed = 2;
constexpr std::size_t kDetailStoredName = 3;
constexpr std::size_t kStoredNameBytes = 32;
constexpr std::size_t kDetailTrailing = kDetailStoredName + kStoredNameBytes;

struct move_code {
    const char *operation;
    uint32_t code;
};

constexpr move_code kMoves[] = {
    {"up", 1},          {"down", 2},        {"left", 3},       {"right", 4},      {"up left", 5},
    {"up right", 6},    {"down left", 7},   {"down right", 8}, {"zoom in", 11},   {"zoom out", 12},
    {"focus near", 13}, {"focus far", 14},  {"iris open", 15}, {"iris close", 16}, {"auto scan", 21},
    {"scan line", 51},  {"restore", 100},   {"auto focus", 105}, {"refresh", 107},
};

int move_code_of(const std::string &operation)
{
    for (const move_code &m : kMoves) {
        if (operation == m.operation)
            return int(m.code);
    }
    return -1;
}

int preset_code_of(const std::string &operation)
{
    if (operation == "call")
        return kCodePresetCall;
    if (operation == "set")
        return kCodePresetSet;
    if (operation == "clear")
        return kCodePresetClear;
    if (operation == "clear all")
        return kCodePresetClearAll;
    return -1;
}

void put_u32(uint8_t *at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// A preset's time and speed travel as one byte each: a longer dwell (the
// panel offers up to an hour for ONVIF cameras) holds as long as a byte can
// say, instead of wrapping to a few seconds.
uint8_t byte_of(int64_t value) { return uint8_t(std::clamp<int64_t>(value, 0, UINT8_MAX)); }

// The adapter answers 1 when the camera took the command, 0 when it refused
// it and -1 without a device: only a positive answer is a success.
bool accepted(int result) { return result > 0; }

bool negative_channel(const Json::Value &cmd) { return int32_t(kvwrap::get_int(cmd, "channel")) < 0; }

} // namespace

int onvif_ptz_control_impl::operator()(const char *json, void *handle)
{
    Json::Value cmd;
    if (!kvwrap::parse_object(json, cmd))
        return -3;
    const std::string type = kvwrap::get_text(cmd, "ptz type");
    onvif_gui_calls &calls = onvif_gui_calls::current();
    const uint32_t channel = uint32_t(kvwrap::get_int(cmd, "channel"));
    const uint32_t stop = kvwrap::get_text(cmd, "flag") == "stop" ? 1 : 0;

    if (type == "normal") {
        const int code = move_code_of(kvwrap::get_text(cmd, "operation"));
        if (code < 0 || negative_channel(cmd) || !handle)
            return -1;
        PTZControlReq_t req{};
        req.channel = channel;
        req.value = stop;
        put_u32(req.detail, uint32_t(int32_t(kvwrap::get_int(cmd, "speed"))));
        return accepted(calls.ptz_control(handle, uint32_t(code), &req)) ? 0 : -1;
    }
    if (type == "ptzcruise" || type == "cruise") {
        if (negative_channel(cmd) || !handle)
            return -1;
        PTZControlReq_t req{};
        req.channel = channel;
        req.value = stop;
        put_u32(req.detail, kTourNumber);
        put_u32(req.detail + sizeof(uint32_t), uint32_t(kvwrap::get_int(cmd, "time")));
        put_u32(req.detail + 2 * sizeof(uint32_t), uint32_t(kvwrap::get_int(cmd, "speed")));
        return accepted(calls.ptz_control(handle, kCodeTour, &req)) ? 0 : -1;
    }
    if (type == "preset") {
        if (negative_channel(cmd) || !handle)
            return -1;
        return preset(channel, kvwrap::get_int(cmd, "index"), kvwrap::get_int(cmd, "token"),
                      kvwrap::get_int(cmd, "time"), kvwrap::get_int(cmd, "speed"), kvwrap::get_text(cmd, "name"),
                      kvwrap::get_text(cmd, "operation"), handle);
    }
    return -1;
}

int onvif_ptz_control_impl::preset(uint32_t channel, int64_t index, int64_t token, int64_t time, int64_t speed,
                                   const std::string &name, const std::string &operation, void *handle)
{
    const int code = preset_code_of(operation);
    if (code < 0)
        return -1;
    onvif_gui_calls &calls = onvif_gui_calls::current();
    uint32_t value = (token == 0 || token == -1) ? kTokenNone : uint32_t(token);
    const preset_key key{channel, uint32_t(index)};

    // What a request on an index with an entry keeps from that entry.
    preset_entry kept{};
    bool hasEntry = false;
    if (code != int(kCodePresetClearAll)) {
        auto it = presets_.find(key);
        if (it != presets_.end()) {
            kept = it->second;
            hasEntry = true;
        }
    }
    auto fill_kept = [&kept](PTZControlReq_t &req) {
        req.detail[kDetailFlag] = kept.detail[kDetailFlag];
        std::memcpy(req.detail + kDetailStoredName, kept.detail + kDetailStoredName, kStoredNameBytes);
        req.detail[kDetailTrailing] = kept.detail[kDetailTrailing];
    };
    // A camera's own name longer than the field keeps the letters that fit
    // whole (the panel refuses a longer new name).
    auto set_name = [&name](PTZControlReq_t &req) {
        std::memcpy(req.presetName, name.data(), kvtext::utf8_cut(name, kPresetNameBytes));
    };

    if (hasEntry && code == int(kCodePresetSet)) {
        // A repeated set first clears the preset set on this index before.
        PTZControlReq_t clear{};
        clear.channel = channel;
        clear.value = kept.value;
        std::memcpy(clear.detail, kept.detail, sizeof clear.detail);
        set_name(clear);
        if (calls.ptz_control(handle, kCodePresetClear, &clear) == -1)
            return -1;
        presets_.erase(key);
    }
    if (hasEntry && value == kTokenNone)
        value = kept.value;

    PTZControlReq_t req{};
    req.channel = channel;
    if (code == int(kCodePresetSet))
        set_name(req);
    req.value = value;
    req.detail[kDetailTime] = byte_of(time);
    req.detail[kDetailSpeed] = byte_of(speed);
    if (hasEntry)
        fill_kept(req);
    if (!accepted(calls.ptz_control(handle, uint32_t(code), &req)))
        return -1;

    if (code == int(kCodePresetSet)) {
        preset_entry entry;
        entry.value = req.value;
        std::memcpy(entry.detail, req.detail, sizeof entry.detail);
        presets_[key] = entry;
    } else if (code == int(kCodePresetClear)) {
        presets_.erase(key);
    } else if (code == int(kCodePresetClearAll)) {
        // Clearing all presets of a channel leaves the other channels' entries.
        for (auto it = presets_.begin(); it != presets_.end();)
            it = it->first.first == channel ? presets_.erase(it) : std::next(it);
    }
    return 0;
}
