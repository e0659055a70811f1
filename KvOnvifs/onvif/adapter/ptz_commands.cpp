// Line PTZ codes to dispatcher commands (onvif_ptz_control.cpp):
//
//   13, 14 focus near, far (stop focus when "stop")
//   51     cruise: operate the first tour (start, stop), or remove a tour
//   90     clear all presets: empty the first tour
//   91 92 93  set, remove, goto preset (set and remove also update the tour)
//   11 12 15 16 21 100 105 107  zoom, iris, auto scan, home, auto focus, refresh
//   other  the same number; with "stop" every move code becomes a stop
#include "ptz_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv_onvifs {
namespace ptz_impl {

// Dispatcher commands used here (onvif_ptz_control.cpp).
enum : uint32_t {
    cmd_set_preset = 9,
    cmd_goto_preset = 10,
    cmd_remove_preset = 11,
    cmd_zoom_in = 12,
    cmd_zoom_out = 13,
    cmd_focus_far = 14,
    cmd_focus_near = 15,
    cmd_iris_open = 16,
    cmd_iris_close = 17,
    cmd_stop = 18,
    cmd_zoom_nudge = 19,
    cmd_home = 20,
    cmd_refresh = 21,
    cmd_pan_left = 22,
    cmd_operate_tour = 25,
    cmd_remove_tour = 27,
    cmd_add_tour_point = 29,
    cmd_clear_tour = 30,
    cmd_remove_tour_points = 31,
    cmd_stop_focus = 32,
};

// Bytes of the request's detail read here.
enum : int { detail_move_speed = 0, detail_preset_time = 1, detail_preset_speed = 2 };

// Largest token number sent as a token; above it the camera picks one.
constexpr uint32_t kMaxPresetToken = 9999;

template <size_t N> void decimal(char (&out)[N], uint32_t value)
{
    snprintf(out, sizeof(out), "%u", value);
}

// The request's name need not be terminated within its field: the command's
// field is larger, so the whole field goes in, never cut.
void presetName(char (&out)[kNvcNameBytes], const PTZControlReq_t &req)
{
    static_assert(sizeof(out) > sizeof(req.presetName), "the whole name field fits");
    memcpy(out, req.presetName, sizeof(req.presetName));
    out[sizeof(req.presetName)] = '\0';
}

// A token text read as a signed decimal number (0 when no digit comes first).
uint32_t tokenNumber(const char *token)
{
    const long long v = strtoll(token, nullptr, 10);
    return uint32_t(int32_t(v));
}

uint32_t plainCode(uint32_t code)
{
    switch (code) {
    case ptz_zoom_in: return cmd_zoom_in;
    case ptz_zoom_out: return cmd_zoom_out;
    case ptz_iris_open: return cmd_iris_open;
    case ptz_iris_close: return cmd_iris_close;
    case ptz_auto_scan: return cmd_pan_left;
    case ptz_restore: return cmd_home;
    case ptz_auto_focus: return cmd_zoom_nudge;
    case ptz_refresh: return cmd_refresh;
    default: return code;
    }
}

} // namespace ptz_impl

using namespace ptz_impl;

KvNet_Ptz_Ctl_s ptz_first_command(uint32_t code, const PTZControlReq_t &req)
{
    KvNet_Ptz_Ctl_s c{};
    c.speed = req.detail[detail_move_speed];
    c.channel = int32_t(req.channel);
    const uint32_t v = req.value;
    switch (code) {
    case ptz_focus_near:
    case ptz_focus_far:
        c.enPtzCmd = v != 0 ? cmd_stop_focus : (code == ptz_focus_near ? cmd_focus_near : cmd_focus_far);
        return c;
    case ptz_cruise:
        if (v <= 1) {
            c.enPtzCmd = cmd_operate_tour;
            c.mode = uint8_t(v);
        } else {
            c.enPtzCmd = cmd_remove_tour;
            presetName(c.name, req);
            decimal(c.token, v);
        }
        return c;
    case ptz_clear_all_presets:
        c.enPtzCmd = cmd_clear_tour;
        decimal(c.name, v);
        decimal(c.token, v);
        return c;
    case ptz_set_preset:
        c.enPtzCmd = cmd_set_preset;
        presetName(c.name, req);
        c.speed = req.detail[detail_preset_speed];
        c.stayTime = req.detail[detail_preset_time];
        if (v <= kMaxPresetToken)
            decimal(c.token, v);
        return c;
    case ptz_clear_preset:
    case ptz_call_preset:
        c.enPtzCmd = code == ptz_clear_preset ? cmd_remove_preset : cmd_goto_preset;
        presetName(c.name, req);
        decimal(c.token, v);
        return c;
    default:
        c.enPtzCmd = v != 0 ? cmd_stop : plainCode(code);
        return c;
    }
}

bool ptz_run(NVC_Dev_s *dev, uint32_t code, PTZControlReq_t &req)
{
    KvNet_Ptz_Ctl_s first = ptz_first_command(code, req);
    if (NVC_Control_PTZ_Operation(dev, &first) != 0)
        return false;
    if (first.enPtzCmd == cmd_set_preset) {
        KvNet_Ptz_Ctl_s point{};
        point.enPtzCmd = cmd_add_tour_point;
        memcpy(point.name, first.name, sizeof(point.name));
        // The camera's new token, written whole by the set (or left empty).
        memcpy(point.token, first.token, sizeof(point.token));
        point.token[sizeof(point.token) - 1] = '\0';
        point.speed = req.detail[detail_preset_speed];
        point.stayTime = req.detail[detail_preset_time];
        point.channel = int32_t(req.channel);
        req.value = tokenNumber(point.token);
        return NVC_Control_PTZ_Operation(dev, &point) == 0;
    }
    if (first.enPtzCmd == cmd_remove_preset) {
        KvNet_Ptz_Ctl_s points{};
        points.enPtzCmd = cmd_remove_tour_points;
        memcpy(points.name, first.name, sizeof(points.name));
        memcpy(points.token, first.token, sizeof(points.token));
        points.channel = int32_t(req.channel);
        return NVC_Control_PTZ_Operation(dev, &points) == 0;
    }
    return true;
}

} // namespace kv_onvifs
