#pragma once
// PTZ commands of the live view's PTZ panel for an ONVIF device: the JSON
// command becomes one of the line's PTZ command codes and a PTZControlReq_t
// for the adapter. Presets set through it are remembered per channel and
// index, so that a later call or clear by index reaches the same preset.
// One object per device; its commands must not overlap (no lock).
#include "KvOnvif.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class onvif_ptz_control_impl {
public:
    // 0 accepted; -1 refused, negative channel, unknown command or no handle;
    // -3 the text is not a JSON object.
    int operator()(const char *json, void *handle);

    struct preset_entry {
        uint32_t value = 0;   // the preset token number
        uint8_t detail[36] = {};
    };
    // Keyed by (channel, preset index).
    using preset_key = std::pair<uint32_t, uint32_t>;
    const std::map<preset_key, preset_entry> &presets() const { return presets_; }

private:
    int preset(uint32_t channel, int64_t index, int64_t token, int64_t time, int64_t speed, const std::string &name,
               const std::string &operation, void *handle);

    std::map<preset_key, preset_entry> presets_;
};
