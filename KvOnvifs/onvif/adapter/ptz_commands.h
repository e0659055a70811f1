#pragma once
// The line's PTZ command codes as commands of the client's PTZ dispatcher
// (NVC_Control_PTZ_Operation), and the preset-tour upkeep that follows a
// preset that is set or removed.
#include "KvOnvif.h"
#include "onvif/onvif_ptz.h"

#include <cstdint>

namespace kv_onvifs {

// Line PTZ command codes that are not passed through unchanged.
enum ptz_code : uint32_t {
    ptz_zoom_in = 11,
    ptz_zoom_out = 12,
    ptz_focus_near = 13,
    ptz_focus_far = 14,
    ptz_iris_open = 15,
    ptz_iris_close = 16,
    ptz_auto_scan = 21,
    ptz_cruise = 51,
    ptz_clear_all_presets = 90,
    ptz_set_preset = 91,
    ptz_clear_preset = 92,
    ptz_call_preset = 93,
    ptz_restore = 100,
    ptz_auto_focus = 105,
    ptz_refresh = 107,
};

// The first dispatcher command for a line code and request.
KvNet_Ptz_Ctl_s ptz_first_command(uint32_t code, const PTZControlReq_t &req);

// Runs the command on an open device record and, after a preset set or
// remove, the tour command that keeps the first preset tour in step. A
// preset set writes the camera's token number into req.value. True when
// every dispatcher call returned 0.
bool ptz_run(NVC_Dev_s *dev, uint32_t code, PTZControlReq_t &req);

} // namespace kv_onvifs
