#pragma once
// PTZ calls of the ONVIF client: moves, stop, home, presets, configuration,
// preset tours, the focus move of the imaging service, and the dispatcher
// NVC_Control_PTZ_Operation that drives them by command number.
//
// Every call addresses one media profile; which token it sends follows the
// token rules in onvif_ptz.cpp. Results follow the layer's status rule:
// 0 success, -1 missing argument, profile table or service address, 401
// credentials refused, else the SOAP runtime's code.
#include "onvif_client.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

constexpr int kNvcMaxPresets = 301; // presets and tours copied from one reply

// The camera's token of each preset number ("2" -> "Preset_2"): cameras name
// presets their own way, the line's commands number them.
struct NVC_Preset_Tokens {
    std::mutex mutex;
    std::map<std::string, std::string> byNumber;
};

// A command of the dispatcher (table in onvif_ptz_control.cpp).
struct KvNet_Ptz_Ctl_s {
    uint32_t enPtzCmd;
    uint8_t speed;  // 0..100; above 100 becomes 50 in the record itself
    uint8_t mode;   // moves: non-zero RelativeMove; command 25: tour operation
    uint8_t stayTime; // seconds a preset or tour point holds, 0..255
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes]; // commands 9 and 28 write the camera's new token here
    int32_t channel;
};

struct KvNet_Ptz_Speed_s {
    float pan, tilt, zoom;
    int32_t channel;
};

struct KvNet_Ptz_Stop_s {
    int32_t stopPanTilt;
    int32_t stopZoom;
    int32_t channel;
};

struct KvNet_Ptz_Config_t_s {
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes];
    char nodeToken[kNvcTokenBytes];
    float defaultPanSpeed;
    float defaultTiltSpeed;
    float defaultZoomSpeed;
    int64_t defaultTimeout; // milliseconds
    int32_t channel;
};

// One preset or one tour point.
struct Ptz_Preset_s {
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes];
    float panSpeed, tiltSpeed, zoomSpeed;
    int64_t stayTime; // seconds
    int32_t channel;
};

struct KvNet_Ptz_Preset_s {
    int32_t count; // presets in the reply, not capped
    Ptz_Preset_s presets[kNvcMaxPresets];
    int32_t channel;
};

// The preset list with positions.
struct NVC_PTZ_Preset_s {
    int32_t count; // presets in the reply, not capped
    struct Entry {
        char name[kNvcNameBytes];
        char token[kNvcTokenBytes];
        float panPosition, tiltPosition, zoomPosition;
    } presets[kNvcMaxPresets];
};

// What the first PTZ node tells. The command texts (up to kNvcAuxCommands,
// each cut to 63 bytes) are allocated by NVC_Get_PTZ_Nodes with malloc and
// belong to the caller (free()).
struct NVC_PTZ_AUX_ {
    int32_t auxCommandCount;
    int32_t maxPresets;
    char *auxCommands[kNvcAuxCommands];
};

// Auxiliary commands of NVC_SEND_AUXCMD.
enum AUX_CMD_ { AUX_WIPER_ON, AUX_WIPER_OFF, AUX_LAMP_ON, AUX_LAMP_OFF, AUX_IRIS_OPEN, AUX_IRIS_CLOSE };

struct KvNet_Ptz_PresetTour_s {
    char name[kNvcNameBytes];
    char token[kNvcTokenBytes];
    std::list<Ptz_Preset_s> steps;
    uint8_t autoStart;
    uint8_t state; // 0 Idle, 1 Touring, 2 Paused, 3 Extended
    // The tour's starting condition as the camera gave it (each part kept
    // only when present), sent back unchanged when the tour is changed.
    struct StartingCondition {
        uint8_t hasRandomOrder, randomOrder;
        uint8_t hasRecurringTime;
        int32_t recurringTime;
        char recurringDuration[32]; // xsd:duration; empty when absent
        char direction[16];         // Forward, Backward, Extended; empty when absent
    } start;
};

int32_t NVC_ContinusMove_PTZ_Operation(NVC_Dev_s *dev, KvNet_Ptz_Speed_s *speed);
int32_t NVC_RelativeMove_PTZ_Operation(NVC_Dev_s *dev, KvNet_Ptz_Speed_s *speed);
int32_t NVC_Stop_PTZ_Preset_Operation(NVC_Dev_s *dev, KvNet_Ptz_Stop_s *stop);
int32_t NVC_GotoHomePosition(NVC_Dev_s *dev, KvNet_Ptz_Speed_s *speed);
int32_t NVC_SetHomePosition(NVC_Dev_s *dev);
int32_t NVC_Get_PTZ_Presets_Operation(NVC_Dev_s *dev, KvNet_Ptz_Preset_s *list);
int32_t Get_PTZ_Presets_Operation(NVC_Dev_s *dev, NVC_PTZ_Preset_s *list);
// The token of the first preset of channel 0 whose name contains the
// command's name (case-insensitive) into preset->token; nothing found,
// nothing changes.
void AddOrRemove_PTZTokenName_Suffix(NVC_Dev_s *dev, KvNet_Ptz_Ctl_s *cmd, Ptz_Preset_s *preset);
int32_t NVC_Set_PTZ_Preset_Operation(NVC_Dev_s *dev, Ptz_Preset_s *preset);
int32_t NVC_Remove_PTZ_Preset_Operation(NVC_Dev_s *dev, Ptz_Preset_s *preset);
int32_t NVC_Goto_PTZ_Preset_Operation(NVC_Dev_s *dev, Ptz_Preset_s *preset);
int32_t NVC_Get_PTZ_Nodes(NVC_Dev_s *dev, NVC_PTZ_AUX_ *aux);
// Sends the device record's auxiliary command text that names the command
// (e.g. one holding "wiper" and "on"); -1 when the record has none.
int32_t NVC_SEND_AUXCMD(NVC_Dev_s *dev, AUX_CMD_ cmd);
int32_t NVC_Get_PTZConfiguration(NVC_Dev_s *dev, KvNet_Ptz_Config_t_s *config);
int32_t NVC_Set_PTZConfiguration(NVC_Dev_s *dev, KvNet_Ptz_Config_t_s *config);
// Asks for the options of the device's PTZ configuration; only the status is kept.
int32_t NVC_Get_PTZConfigurationOptions(NVC_Dev_s *dev);
int32_t NVC_GetPresetTours(NVC_Dev_s *dev, std::list<KvNet_Ptz_PresetTour_s> *tours, int32_t channel);
int32_t NVC_ModifyPresetTour(NVC_Dev_s *dev, KvNet_Ptz_PresetTour_s *tour, int32_t channel);
int32_t NVC_CreatePresetTour(NVC_Dev_s *dev, Ptz_Preset_s *tour, int32_t channel);
int32_t NVC_OperatePresetTour(NVC_Dev_s *dev, Ptz_Preset_s *tour, uint8_t operation);
int32_t NVC_RemovePresetTour(NVC_Dev_s *dev, Ptz_Preset_s *tour);
int32_t NVC_Move_Focus(NVC_Dev_s *dev, float speed, int32_t channel);
int32_t NVC_stopMove_Focus(NVC_Dev_s *dev, int32_t channel);
int32_t NVC_Control_PTZ_Operation(NVC_Dev_s *dev, KvNet_Ptz_Ctl_s *cmd);

namespace nvc::ptz {
// The profile token a call sends (empty text when the rule finds none).
enum class Rule { A, APresets, B, C, D, E, F, G };
std::string token(const NVC_Dev_s *dev, Rule rule, int32_t channel);
} // namespace nvc::ptz
