#pragma once
// The parameter groups that an ONVIF camera answers, each as one operation on
// an open device record (the caller keeps the record open for the call).
// Answer callbacks are called on the caller's thread before the return.
#include "KvNetApi.h"
#include "KvOnvifRecords.h"
#include "onvif/onvif_client.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv_onvifs::param_ops {

// Line parameter message numbers answered for ONVIF devices.
enum message : uint32_t {
    msg_reboot = 303,
    msg_firmware_upgrade = 331,
    msg_system_info = 502,
    msg_user = 505,
    msg_color = 508,
    msg_ptz = 510,
    msg_network = 511,
    msg_motion = 516,
    msg_default = 521,
    msg_general = 524,
    msg_main_stream = 570,
    msg_sub_stream = 571,
    msg_live = 573,
    msg_image_control = 587,
};

// Channel-level answer size that asks for preset records instead of JSON.
constexpr uint32_t kPresetItemBytes = sizeof(KvOnvifPresetItem_t);

// Each operation makes ONVIF calls on an open record and fills a record; it
// calls nobody back, so that the caller can hold the device mutex around it
// and answer its own caller afterwards.

// 502: true when both the device information and the interface were read
// (the record is filled from what was read either way).
bool fill_system_info(NVC_Dev_s *dev, KvOnvifSysBaseInfo_t *out);
// 573: the channel name and date/time overlays of the first profile.
bool fill_live(NVC_Dev_s *dev, KvOnvifLiveParam_t *out);
// 573: creates, changes or deletes those overlays.
bool set_live(NVC_Dev_s *dev, const KvOnvifLiveParam_t &live);
// 331: asks the camera where firmware would go; nothing is uploaded.
bool fill_firmware_upgrade(NVC_Dev_s *dev, KvOnvifUpgradeInfo_t *out);

// 510: the presets of a channel and the first node's preset limit.
struct preset_answer {
    struct preset {
        std::string name;
        std::string token;
    };
    int nodes_result = -1;
    int max_presets = 0;
    std::vector<preset> presets; // at most kNvcMaxPresets, names and tokens whole
};
// False when the presets could not be read.
bool read_presets(NVC_Dev_s *dev, int32_t channel, preset_answer *out);
// Hands the presets to the channel-level callback: one JSON text (answer
// size 0) or one record each (size 136), then a call with no answer. A
// preset whose token does not fit the record's 64 bytes with its end gets no
// record (logged): a cut token would name another preset.
void deliver_presets(const preset_answer &a, const KvNetQueryParamParam &p);
// Only reads the presets of a channel; nothing changes on the camera.
bool check_presets(NVC_Dev_s *dev, int32_t channel);

// 511: the network settings; true when the protocols were read.
bool fill_network(NVC_Dev_s *dev, uint32_t rtspPort, KvOnvifNetworkParam_t *out);
// 511: HTTP port, gateway and (manual mode) the interface address. A port
// outside 1..65535 or a manual address 0.0.0.0 is refused unsent.
bool set_network(NVC_Dev_s *dev, const KvOnvifNetworkParam_t &rec);
bool reboot(NVC_Dev_s *dev);
bool factory_default(NVC_Dev_s *dev);

// Four decimal numbers 0..255 separated by dots and nothing else; out is
// written only when the whole text is one.
bool parse_ipv4(const char *text, uint8_t out[4]);

// Overlay position conversions between ONVIF's normalised space (-1..1, y up)
// and the line's 704 x 576 grid (y down); grid values are clamped to the grid.
uint16_t grid_x(float x);
uint16_t grid_y(float y);
float onvif_x(uint16_t gridX);
float onvif_y(uint16_t gridY);

} // namespace kv_onvifs::param_ops
