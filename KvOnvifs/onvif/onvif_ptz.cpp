// PTZ service calls (PTZ 2.0) and the focus move of the imaging service.
#include "onvif_ptz.h"

#include "onvif_dom.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <cstring>

namespace {

// Continuous moves name the velocity spaces; moves to a preset or home and the steps of a tour
// name the speed spaces below.
const char *const kPanTiltVelocity = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
const char *const kZoomVelocity = "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace";
const char *const kPanTiltTour = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace";
const char *const kZoomTour = "http://www.onvif.org/ver10/tptz/ZoomSpaces/ZoomGenericSpeedSpace";

// The position in this table is the state number in the tour record, for reading and for writing:
// "Paused" is 2. Reordering it would change the meaning of stored records.
const char *const kTourStates[] = {"Idle", "Touring", "Paused", "Extended"};
// Indexed directly by the operation argument of NVC_OperatePresetTour, whose range check must
// follow the size of this table.
const char *const kTourOperations[] = {"Start", "Stop", "Pause", "Extended"};

bool present(const char *t) { return t && *t; }

// Null when the services, the PTZ entry or its address is missing. It reads dev without a test, so
// callers check the handle first, as PTZ_READY does.
const char *ptzAddress(const NVC_Dev_s *dev)
{
    return dev->services && dev->services->ptz ? dev->services->ptz->address : nullptr;
}

// Focus belongs to the imaging service, so the focus calls can be unavailable on a camera whose
// PTZ calls work, and the other way round.
const char *focusServiceAddress(const NVC_Dev_s *dev)
{
    return dev->services && dev->services->imaging ? dev->services->imaging->address : nullptr;
}

const NVC_Device_Capa_s *deviceEntry(const NVC_Dev_s *dev)
{
    return dev->services ? dev->services->device : nullptr;
}

// The first entry of a channel's profile list, or null when the index is
// outside the channels or the list has none.
const NVC_Channel_Stream_s *channelProfile(const NVC_Dev_s *dev, int32_t channel)
{
    const NVC_Device_Capa_s *d = deviceEntry(dev);
    if (!d || channel < 0 || channel >= d->channelCount || !d->channelProfiles)
        return nullptr;
    const NVC_Channel_s &c = d->channelProfiles[channel];
    return c.entries && c.entryCount > 0 ? &c.entries[0] : nullptr;
}

// Tests the index alone. A channel can be inside the range and still have no profile list; the
// token rules treat that case differently from an index outside the range.
bool insideChannels(const NVC_Dev_s *dev, int32_t channel)
{
    const NVC_Device_Capa_s *d = deviceEntry(dev);
    return d && channel >= 0 && channel < d->channelCount;
}

// Counts a missing table as empty, which lets the rules loop over it or test for more than 0
// before they read entry 0.
int profileCount(const NVC_Dev_s *dev) { return dev->profiles ? dev->profileCount2 : 0; }

// The two helpers differ only in which token wins when a profile has both. The rules depend on
// that choice, so they are not interchangeable.
std::string mediaOrMedia2(const NVC_Profile_s &p) { return present(p.token) ? p.token : p.token2; }
std::string media2OrMedia(const NVC_Profile_s &p) { return present(p.token2) ? p.token2 : p.token; }

// The last resort of most other rules: the first profile, whether or not it has a PTZ
// configuration.
std::string ruleG(const NVC_Dev_s *dev) { return profileCount(dev) > 0 ? mediaOrMedia2(dev->profiles[0]) : ""; }

// Takes the first profile that has a PTZ configuration and prefers its Media2 token. If none has
// one, the result comes from ruleG, which prefers the Media token.
std::string ruleB(const NVC_Dev_s *dev)
{
    for (int i = 0; i < profileCount(dev); ++i)
        if (present(dev->profiles[i].ptzToken))
            return media2OrMedia(dev->profiles[i]);
    return ruleG(dev);
}

// With 4 channels, channel 2 gives the token of the first entry in its own list, while channel -1
// or 4 searches the profile table for the first profile with a token. A valid channel without
// entries never borrows from that search: it gets the first profile with fallback and an empty
// text without.
std::string ruleA(const NVC_Dev_s *dev, int32_t channel, bool fallback)
{
    if (insideChannels(dev, channel)) {
        if (const NVC_Channel_Stream_s *e = channelProfile(dev, channel))
            return e->token;
        return fallback ? ruleG(dev) : "";
    }
    for (int i = 0; i < profileCount(dev); ++i)
        if (present(dev->profiles[i].token2) || present(dev->profiles[i].token))
            return media2OrMedia(dev->profiles[i]);
    return fallback ? ruleG(dev) : "";
}

// Gives a video source token for the imaging calls, not a profile token, as long as one is known.
// Only when no source is found does it fall back to the profile token of ruleG.
std::string ruleD(const NVC_Dev_s *dev, int32_t channel)
{
    if (insideChannels(dev, channel)) {
        if (const NVC_Channel_Stream_s *e = channelProfile(dev, channel))
            return present(e->vscSourceToken) ? e->vscSourceToken : e->vscToken;
        return ruleG(dev);
    }
    // Two passes, not one: a vscSourceToken in any profile wins over a vscToken in an earlier
    // profile.
    for (int i = 0; i < profileCount(dev); ++i)
        if (present(dev->profiles[i].vscSourceToken))
            return dev->profiles[i].vscSourceToken;
    for (int i = 0; i < profileCount(dev); ++i)
        if (present(dev->profiles[i].vscToken))
            return dev->profiles[i].vscToken;
    return ruleG(dev);
}

std::string ruleE(const NVC_Dev_s *dev)
{
    for (int i = 0; i < profileCount(dev); ++i) {
        const NVC_Profile_s &p = dev->profiles[i];
        if (present(p.ptzToken))
            // A configuration token, Media or Media2 alike: a node token names
            // no configuration, a camera refuses it, and home (command 20)
            // could never read its speeds on a Media-only camera.
            return p.ptzToken;
    }
    // Entry 0 is read below, so an empty table has to leave here.
    if (profileCount(dev) == 0)
        return "";
    const NVC_Profile_s &p0 = dev->profiles[0];
    return present(p0.token) ? p0.ptzNodeToken : p0.ptzToken;
}

// The checks every call makes: handle, record, profile table and the PTZ
// address (its URL into url).
bool ready(NVC_Dev_s *dev, const void *record, char *url, const char *address, const char *fn, int line)
{
    if (!dev || !record || !dev->profiles) {
        printf("<%s>:(%d) Invaild parameter! dev_handle\n", fn, line);
        return false;
    }
    return nvc::serviceUrl(dev, address, url, fn, line);
}


// The vector belongs to the context and is released with it, so nothing here is freed by hand. A
// null space leaves the attribute out of the request, and the camera then applies its default
// space.
tt__Vector2D *vec2(soap *s, float x, float y, const char *space)
{
    auto *v = soap_new_tt__Vector2D(s);
    v->x = x;
    v->y = y;
    v->space = const_cast<char *>(space);
    return v;
}

tt__Vector1D *vec1(soap *s, float x, const char *space)
{
    auto *v = soap_new_tt__Vector1D(s);
    v->x = x;
    v->space = const_cast<char *>(space);
    return v;
}

// A speed in the generic speed spaces for a move to a preset or home: the
// parts the caller gives (pan-tilt when either is not 0, zoom above 0);
// null when it gives none, so the camera moves at its own default speed.
// The degrees and millimetre spaces are optional ones a camera may refuse,
// and a pan-tilt speed of 0 would hold it still: the goto would not move.
tt__PTZSpeed *gotoSpeed(soap *s, float pan, float tilt, float zoom)
{
    // Pan and tilt count at any value but 0, zoom only above 0.01. Pan 0, tilt 0.5, zoom 0 gives a
    // speed with PanTilt alone; a negative zoom counts as not given.
    const bool panTilt = pan != 0.0f || tilt != 0.0f;
    const bool withZoom = zoom > 0.01f;
    if (!panTilt && !withZoom)
        return nullptr;
    tt__PTZSpeed *speed = soap_new_tt__PTZSpeed(s);
    if (panTilt)
        speed->PanTilt = vec2(s, pan, tilt, kPanTiltTour);
    if (withZoom)
        speed->Zoom = vec1(s, zoom, kZoomTour);
    return speed;
}

// Writes only what the reply contains and appends the steps, so out must be a fresh, zeroed
// record; otherwise values of an earlier tour would remain.
void copyTour(const tt__PresetTour &in, KvNet_Ptz_PresetTour_s *out)
{
    nvc::copyWholeIf(out->name, sizeof(out->name), in.Name, "tour name");
    nvc::copyWholeIf(out->token, sizeof(out->token), in.token, "tour token");
    out->autoStart = nvc::isTrue(in.AutoStart) ? 1 : 0;
    if (const tt__PTZPresetTourStartingCondition *c = in.StartingCondition) {
        KvNet_Ptz_PresetTour_s::StartingCondition &start = out->start;
        // The has flags keep "absent" apart from "false" or 0. NVC_ModifyPresetTour relies on them
        // to send back only the conditions the camera had.
        if (c->RandomPresetOrder) {
            start.hasRandomOrder = 1;
            start.randomOrder = nvc::isTrue(c->RandomPresetOrder) ? 1 : 0;
        }
        if (c->RecurringTime) {
            start.hasRecurringTime = 1;
            start.recurringTime = *c->RecurringTime;
        }
        nvc::copyWholeIf(start.recurringDuration, sizeof(start.recurringDuration), c->RecurringDuration,
                         "tour duration");
        nvc::copyWholeIf(start.direction, sizeof(start.direction), c->Direction, "tour direction");
    }
    // A state text outside the table leaves out->state as it was, which is 0 ("Idle") in a zeroed
    // record.
    if (in.Status && in.Status->State)
        for (uint8_t i = 0; i < 4; ++i)
            if (strcmp(in.Status->State, kTourStates[i]) == 0)
                out->state = i;
    // Steps beyond kNvcMaxPresets are dropped. A tour that is read and then written back holds
    // only the steps kept here.
    for (int i = 0; in.TourSpot && i < in.__sizeTourSpot && i < kNvcMaxPresets; ++i) {
        const tt__PTZPresetTourSpot &spot = in.TourSpot[i];
        Ptz_Preset_s step{};
        if (spot.PresetDetail && spot.PresetDetail->PresetToken)
            nvc::copyWhole(step.token, sizeof(step.token), spot.PresetDetail->PresetToken, "tour preset token");
        if (spot.Speed && spot.Speed->PanTilt) {
            step.panSpeed = spot.Speed->PanTilt->x;
            step.tiltSpeed = spot.Speed->PanTilt->y;
        }
        if (spot.Speed && spot.Speed->Zoom)
            step.zoomSpeed = spot.Speed->Zoom->x;
        // Milliseconds are cut to whole seconds, so 90500 is kept as 90, and a result of 0 or
        // below becomes 0. NVC_ModifyPresetTour writes the value back in seconds.
        const int64_t ms = nvc::durationMs(spot.StayTime);
        step.stayTime = ms > 0 ? ms / 1000 : 0;
        out->steps.push_back(step);
    }
}

} // namespace

namespace nvc::ptz {

// Picks the token a request carries. Only A, APresets, C and D look at the channel; the others
// ignore it. The result is a string of its own, which callers keep in a local variable because the
// request structures take a writable pointer into it.
std::string token(const NVC_Dev_s *dev, Rule rule, int32_t channel)
{
    if (!dev || !dev->profiles)
        return "";
    switch (rule) {
    case Rule::A: return ruleA(dev, channel, true);
    case Rule::APresets: return ruleA(dev, channel, false);
    case Rule::B: return ruleB(dev);
    // For a channel in range this is rule A. Outside the range it wants a profile with a PTZ
    // configuration, where rule A would take the first profile with any token.
    case Rule::C: return insideChannels(dev, channel) ? ruleA(dev, channel, true) : ruleB(dev);
    case Rule::D: return ruleD(dev, channel);
    case Rule::E: return ruleE(dev);
    // The PTZ configuration token of the first profile only, with no search through the others as
    // in rule E.
    case Rule::F: return profileCount(dev) > 0 ? dev->profiles[0].ptzToken : "";
    case Rule::G: return ruleG(dev);
    }
    return "";
}

} // namespace nvc::ptz

using nvc::ptz::Rule;
using nvc::ptz::token;

// Declares url in the calling function and leaves that function with -1 when a check fails. It
// needs a parameter called dev and can stand only once in a scope. The test of dev inside it comes
// before the address function, which would otherwise read through a null handle.
#define PTZ_READY(record, address)                                                                                 \
    char url[nvc::kUrlBytes];                                                                                      \
    if (!ready(dev, record, url, (dev ? address(dev) : nullptr), __func__, __LINE__))                             \
    return -1

// Starts a move that has no end of its own in the request: no time-out is sent, so the camera's
// default applies unless NVC_Stop_PTZ_Preset_Operation comes first.
int32_t NVC_ContinusMove_PTZ_Operation(NVC_Dev_s *dev, KvNet_Ptz_Speed_s *speed)
{
    PTZ_READY(speed, ptzAddress);
    std::string tok = token(dev, Rule::A, speed->channel);
    const KvNet_Ptz_Speed_s v = *speed;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__ContinuousMove req{};
        req.ProfileToken = &tok[0];
        req.Velocity = soap_new_tt__PTZSpeed(s);
        // An axis group within 0.001 of 0 is left out. Pan 0, tilt 0, zoom 0.5 sends Zoom alone,
        // so a pure zoom carries no pan-tilt velocity.
        if (std::fabs(v.pan) > 0.001f || std::fabs(v.tilt) > 0.001f)
            req.Velocity->PanTilt = vec2(s, v.pan, v.tilt, kPanTiltVelocity);
        if (std::fabs(v.zoom) > 0.001f)
            req.Velocity->Zoom = vec1(s, v.zoom, kZoomVelocity);
        _tptz__ContinuousMoveResponse resp{};
        return soap_call___tptz__ContinuousMove(s, url, nullptr, &req, &resp);
    });
}

// Here v.pan, v.tilt and v.zoom are distances, not speeds. Both parts are sent even when they are
// 0, and without a space, so the camera reads them in its default translation space.
int32_t NVC_RelativeMove_PTZ_Operation(NVC_Dev_s *dev, KvNet_Ptz_Speed_s *speed)
{
    PTZ_READY(speed, ptzAddress);
    std::string tok = token(dev, Rule::A, speed->channel);
    const KvNet_Ptz_Speed_s v = *speed;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__RelativeMove req{};
        req.ProfileToken = &tok[0];
        req.Translation = soap_new_tt__PTZVector(s);
        req.Translation->PanTilt = vec2(s, v.pan, v.tilt, nullptr);
        req.Translation->Zoom = vec1(s, v.zoom, nullptr);
        _tptz__RelativeMoveResponse resp{};
        return soap_call___tptz__RelativeMove(s, url, nullptr, &req, &resp);
    });
}

// Both flags are written out in full. Leaving them out would ask the camera to stop everything,
// whereas "false" lets that part of the move go on.
int32_t NVC_Stop_PTZ_Preset_Operation(NVC_Dev_s *dev, KvNet_Ptz_Stop_s *stop)
{
    PTZ_READY(stop, ptzAddress);
    std::string tok = token(dev, Rule::A, stop->channel);
    const bool panTilt = stop->stopPanTilt != 0, zoom = stop->stopZoom != 0;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__Stop req{};
        req.ProfileToken = &tok[0];
        req.PanTilt = const_cast<char *>(panTilt ? "true" : "false");
        req.Zoom = const_cast<char *>(zoom ? "true" : "false");
        _tptz__StopResponse resp{};
        return soap_call___tptz__Stop(s, url, nullptr, &req, &resp);
    });
}

// Uses rule B, so speed->channel has no effect here. With all speeds at 0, gotoSpeed gives null
// and the request has no Speed element.
int32_t NVC_GotoHomePosition(NVC_Dev_s *dev, KvNet_Ptz_Speed_s *speed)
{
    PTZ_READY(speed, ptzAddress);
    std::string tok = token(dev, Rule::B, 0);
    const KvNet_Ptz_Speed_s v = *speed;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__GotoHomePosition req{};
        req.ProfileToken = &tok[0];
        req.Speed = gotoSpeed(s, v.pan, v.tilt, v.zoom);
        _tptz__GotoHomePositionResponse resp{};
        return soap_call___tptz__GotoHomePosition(s, url, nullptr, &req, &resp);
    });
}

// There is no record to check, so the handle stands in for it in the macro. The position stored is
// the one the camera has when the call arrives.
int32_t NVC_SetHomePosition(NVC_Dev_s *dev)
{
    PTZ_READY(dev, ptzAddress);
    std::string tok = token(dev, Rule::G, 0);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__SetHomePosition req{};
        req.ProfileToken = &tok[0];
        _tptz__SetHomePositionResponse resp{};
        return soap_call___tptz__SetHomePosition(s, url, nullptr, &req, &resp);
    });
}

namespace {

// GetPresets with tok; fill(preset, index) for each of the first
// kNvcMaxPresets presets of the reply, count = the reply's number.
template <class Fill>
int getPresets(NVC_Dev_s *dev, const char *url, std::string &tok, int32_t *count, const char *fn, int line, Fill fill)
{
    // Runs fill while the reply is still in the context's memory, so fill must copy what it needs.
    // On an error count and the caller's record stay as they were.
    return nvc::dom::callOnce(dev, fn, line, [&](soap *s) {
        _tptz__GetPresets req{};
        req.ProfileToken = &tok[0];
        _tptz__GetPresetsResponse resp{};
        const int e = soap_call___tptz__GetPresets(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK)
            return e;
        *count = resp.Preset ? resp.__sizePreset : 0;
        // count can be larger than the number of calls to fill: with more than kNvcMaxPresets
        // presets it still tells the full number. Whoever loops over the record must limit it, as
        // AddOrRemove_PTZTokenName_Suffix does.
        for (int i = 0; i < *count && i < kNvcMaxPresets; ++i)
            fill(resp.Preset[i], i);
        return e;
    });
}

} // namespace

// list->channel is an input and has to be set before the call. Rule APresets has no fallback, so a
// valid channel without a profile sends an empty token and does not list the presets of another
// channel.
int32_t NVC_Get_PTZ_Presets_Operation(NVC_Dev_s *dev, KvNet_Ptz_Preset_s *list)
{
    PTZ_READY(list, ptzAddress);
    std::string tok = token(dev, Rule::APresets, list->channel);
    return getPresets(dev, url, tok, &list->count, __func__, __LINE__, [&](const tt__PTZPreset &p, int i) {
        // Slot i belongs to preset i of the reply. A preset without a name or token leaves its
        // slot untouched, so gaps are possible and the record should be zeroed before the call.
        if (p.Name && p.token) {
            nvc::copyWhole(list->presets[i].name, sizeof(list->presets[i].name), p.Name, "preset name");
            nvc::copyWhole(list->presets[i].token, sizeof(list->presets[i].token), p.token, "preset token");
        }
    });
}

// Reads the first profile only, whatever channel is meant, and also takes positions. These are
// stored even for a preset whose name or token is missing.
int32_t Get_PTZ_Presets_Operation(NVC_Dev_s *dev, NVC_PTZ_Preset_s *list)
{
    PTZ_READY(list, ptzAddress);
    std::string tok = token(dev, Rule::G, 0);
    return getPresets(dev, url, tok, &list->count, __func__, __LINE__, [&](const tt__PTZPreset &p, int i) {
        NVC_PTZ_Preset_s::Entry &out = list->presets[i];
        if (p.Name && p.token) {
            nvc::copyWhole(out.name, sizeof(out.name), p.Name, "preset name");
            nvc::copyWhole(out.token, sizeof(out.token), p.token, "preset token");
        }
        if (p.PTZPosition && p.PTZPosition->PanTilt) {
            out.panPosition = p.PTZPosition->PanTilt->x;
            out.tiltPosition = p.PTZPosition->PanTilt->y;
        }
        if (p.PTZPosition && p.PTZPosition->Zoom)
            out.zoomPosition = p.PTZPosition->Zoom->x;
    });
}

// Neither adds nor removes anything: it looks up the first preset whose name contains cmd->name,
// in any letter case, and copies its token to preset. "gate" finds "North Gate 2". When the list
// cannot be read or nothing matches, preset stays unchanged and the caller gets no other sign of
// it.
void AddOrRemove_PTZTokenName_Suffix(NVC_Dev_s *dev, KvNet_Ptz_Ctl_s *cmd, Ptz_Preset_s *preset)
{
    if (!cmd || !preset)
        return;
    // The record is value-initialised, and no channel is taken from cmd or preset before the list
    // is read.
    auto list = std::make_unique<KvNet_Ptz_Preset_s>();
    if (NVC_Get_PTZ_Presets_Operation(dev, list.get()) != 0)
        return;
    const int n = std::min<int>(list->count, kNvcMaxPresets);
    for (int i = 0; i < n; ++i)
        if (strcasestr(list->presets[i].name, cmd->name)) {
            nvc::copyWhole(preset->token, sizeof(preset->token), list->presets[i].token, "preset token");
            return;
        }
}

// Makes up to two calls: one to learn whether the camera knows the token, one to store the current
// position. An empty token skips the first and asks for a new preset.
int32_t NVC_Set_PTZ_Preset_Operation(NVC_Dev_s *dev, Ptz_Preset_s *preset)
{
    PTZ_READY(preset, ptzAddress);
    std::string tok = token(dev, Rule::A, preset->channel);
    std::string name = preset->name, presetToken = preset->token;
    if (!presetToken.empty()) {
        // A token names a preset the camera has; for a new preset the camera
        // makes the token (and the one it returns is kept).
        bool seen = false;
        int32_t count = 0;
        const int r = getPresets(dev, url, tok, &count, __func__, __LINE__, [&](const tt__PTZPreset &p, int) {
            seen = seen || (p.token && presetToken == p.token);
        });
        // The token is dropped only when the list was read and does not contain it. If reading
        // failed, the token is sent as given and the camera decides.
        if (r == 0 && !seen)
            presetToken.clear();
    }
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__SetPreset req{};
        req.ProfileToken = &tok[0];
        // Null leaves the element out of the request, which is not the same as sending it empty:
        // without PresetToken the camera creates a preset, with it the camera overwrites one.
        req.PresetName = name.empty() ? nullptr : &name[0];
        req.PresetToken = presetToken.empty() ? nullptr : &presetToken[0];
        _tptz__SetPresetResponse resp{};
        const int e = soap_call___tptz__SetPreset(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK)
            nvc::copyWholeIf(preset->token, sizeof(preset->token), resp.PresetToken, "token the camera made");
        return e;
    });
}

// Chooses the profile by rule A, as setting and going to a preset do, so the same channel leads to
// the same profile in all three.
int32_t NVC_Remove_PTZ_Preset_Operation(NVC_Dev_s *dev, Ptz_Preset_s *preset)
{
    PTZ_READY(preset, ptzAddress);
    std::string tok = token(dev, Rule::A, preset->channel);
    std::string presetToken = preset->token;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__RemovePreset req{};
        req.ProfileToken = &tok[0];
        req.PresetToken = &presetToken[0];
        _tptz__RemovePresetResponse resp{};
        return soap_call___tptz__RemovePreset(s, url, nullptr, &req, &resp);
    });
}

// The speeds in the record are optional. When all are 0 no Speed is sent and the camera uses its
// own default, so 0 does not mean standing still.
int32_t NVC_Goto_PTZ_Preset_Operation(NVC_Dev_s *dev, Ptz_Preset_s *preset)
{
    PTZ_READY(preset, ptzAddress);
    std::string tok = token(dev, Rule::A, preset->channel);
    std::string presetToken = preset->token;
    const Ptz_Preset_s v = *preset;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__GotoPreset req{};
        req.ProfileToken = &tok[0];
        req.PresetToken = &presetToken[0];
        req.Speed = gotoSpeed(s, v.panSpeed, v.tiltSpeed, v.zoomSpeed);
        _tptz__GotoPresetResponse resp{};
        return soap_call___tptz__GotoPreset(s, url, nullptr, &req, &resp);
    });
}

// Does its checks without PTZ_READY because it needs no profile: it works on a handle whose
// profile table is not loaded yet.
int32_t NVC_Get_PTZ_Nodes(NVC_Dev_s *dev, NVC_PTZ_AUX_ *aux)
{
    char url[nvc::kUrlBytes];
    if (!dev || !aux) {
        NVC_LOG("Invaild parameter! dev_handle");
        return -1;
    }
    if (!nvc::serviceUrl(dev, ptzAddress(dev), url, __func__, __LINE__))
        return -1;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__GetNodes req{};
        _tptz__GetNodesResponse resp{};
        const int e = soap_call___tptz__GetNodes(s, url, nullptr, &req, &resp);
        // A reply without nodes is no error: the result is success and aux stays as it was.
        // Otherwise only the first node is read.
        if (e != SOAP_OK || !resp.PTZNode || resp.__sizePTZNode < 1)
            return e;
        const tt__PTZNode &node = resp.PTZNode[0];
        aux->maxPresets = node.MaximumNumberOfPresets;
        if (!node.AuxiliaryCommands || node.__sizeAuxiliaryCommands < 1)
            return e;
        if (node.__sizeAuxiliaryCommands > kNvcAuxCommands)
            NVC_LOG("%d auxiliary commands: the first %d kept", node.__sizeAuxiliaryCommands, kNvcAuxCommands);
        // The texts come from calloc and pass to the owner of aux, who releases them with free.
        // Pointers already in aux are overwritten without being released, so it should come in
        // empty.
        int n = 0;
        for (int i = 0; i < node.__sizeAuxiliaryCommands && n < kNvcAuxCommands; ++i) {
            char *text = static_cast<char *>(calloc(64, 1));
            if (!text)
                break;
            nvc::copyIf(text, 64, node.AuxiliaryCommands[i]);
            aux->auxCommands[n++] = text;
        }
        // Counts the texts really stored, so entries 0 to n - 1 are never null, even when memory
        // ran out halfway.
        aux->auxCommandCount = n;
        return e;
    });
}

// Cameras spell their auxiliary commands differently, so the number is not turned into a fixed
// text. The call searches the handle's list for an entry that contains both words and sends that
// entry unchanged: command 3 looks for "lamp" and "off" and finds "tt:IRLamp|Off".
int32_t NVC_SEND_AUXCMD(NVC_Dev_s *dev, AUX_CMD_ cmd)
{
    PTZ_READY(dev, ptzAddress);
    if (dev->auxCommandCount == 0 || !dev->auxCommands[0]) {
        NVC_LOG("auxiliary commands not supported");
        return -1;
    }
    static const char *const kWords[][2] = {{"wiper", "on"}, {"wiper", "off"},     {"lamp", "on"},
                                            {"lamp", "off"}, {"Diaphragm", "large"}, {"Diaphragm", "small"}};
    // The conversion to unsigned also catches negative numbers: -1 becomes a huge value. The limit
    // of 5 is the last row of kWords and must grow with it.
    if (unsigned(cmd) > 5) {
        NVC_LOG("unsupported auxiliary command %d", int(cmd));
        return -1;
    }
    const int n = std::min<int>(dev->auxCommandCount, kNvcAuxCommands);
    const char *found = nullptr;
    for (int i = 0; i < n && !found; ++i) {
        const char *t = dev->auxCommands[i];
        if (t && strcasestr(t, kWords[cmd][0]) && strcasestr(t, kWords[cmd][1]))
            found = t;
    }
    if (!found) {
        NVC_LOG("auxiliary command %d not supported", int(cmd));
        return -1;
    }
    std::string tok = token(dev, Rule::G, 0);
    std::string data = found;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__SendAuxiliaryCommand req{};
        req.ProfileToken = &tok[0];
        req.AuxiliaryData = &data[0];
        _tptz__SendAuxiliaryCommandResponse resp{};
        return soap_call___tptz__SendAuxiliaryCommand(s, url, nullptr, &req, &resp);
    });
}

namespace {

// The element handed out lives in the context's memory, so it can be used only while s is. It is
// null after a failed call, and callers test it before reading.
int getConfiguration(soap *s, const char *url, std::string &tok, soap_dom_element **out)
{
    _tptz__GetConfiguration req{};
    req.PTZConfigurationToken = &tok[0];
    _tptz__GetConfigurationResponse resp{};
    const int e = soap_call___tptz__GetConfiguration(s, url, nullptr, &req, &resp);
    *out = e == SOAP_OK ? resp.PTZConfiguration : nullptr;
    return e;
}

// The x (and y) attributes of a speed member of the configuration.
void readSpeed(const soap_dom_element *speed, const char *local, float *x, float *y)
{
    using namespace nvc::dom;
    // A missing element, a missing attribute or one that is no number leaves the target unchanged.
    // For zoom, which has one axis, y is null.
    const soap_dom_element *e = child(speed, local);
    double d = 0;
    if (e && toDouble(attr(e, "x"), &d))
        *x = float(d);
    if (e && y && toDouble(attr(e, "y"), &d))
        *y = float(d);
}

} // namespace

// Uses the configuration token of rule E, not a profile token. Fields the camera does not send
// keep the values the record had on entry, so a zeroed record shows what was absent.
int32_t NVC_Get_PTZConfiguration(NVC_Dev_s *dev, KvNet_Ptz_Config_t_s *config)
{
    PTZ_READY(config, ptzAddress);
    std::string tok = token(dev, Rule::E, 0);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        using namespace nvc::dom;
        soap_dom_element *c = nullptr;
        const int e = getConfiguration(s, url, tok, &c);
        if (!c)
            return e;
        nvc::copyWholeIf(config->name, sizeof(config->name), childText(c, "Name"), "PTZ configuration name");
        nvc::copyWholeIf(config->token, sizeof(config->token), attr(c, "token"), "PTZ configuration token");
        nvc::copyWholeIf(config->nodeToken, sizeof(config->nodeToken), childText(c, "NodeToken"), "PTZ node token");
        const soap_dom_element *speed = child(c, "DefaultPTZSpeed");
        readSpeed(speed, "PanTilt", &config->defaultPanSpeed, &config->defaultTiltSpeed);
        readSpeed(speed, "Zoom", &config->defaultZoomSpeed, nullptr);
        // The record keeps milliseconds. A negative result leaves defaultTimeout alone, while 0 is
        // stored.
        const int64_t ms = nvc::durationMs(childText(c, "DefaultPTZTimeout"));
        if (ms >= 0)
            config->defaultTimeout = ms;
        return e;
    });
}

// Reads the configuration, changes the fields the record knows and writes the same element back,
// so settings the record has no field for survive. The order matters: a configuration built from
// the record alone would lose them.
int32_t NVC_Set_PTZConfiguration(NVC_Dev_s *dev, KvNet_Ptz_Config_t_s *config)
{
    PTZ_READY(config, ptzAddress);
    std::string tok = token(dev, Rule::F, 0);
    const KvNet_Ptz_Config_t_s in = *config;
    return nvc::dom::readModifyWrite(
        dev, __func__, __LINE__, "tt:PTZConfiguration",
        [&](soap *s, soap_dom_element **out) { return getConfiguration(s, url, tok, out); },
        [&](soap_dom_element *c) {
            using namespace nvc::dom;
            setText(ensureChild(c, "Name"), in.name);
            // The token comes from rule F, the same one the configuration was read with.
            // config->token is not used, so the record cannot redirect the write to another
            // configuration.
            setAttr(c, "token", tok.c_str());
            setText(ensureChild(c, "NodeToken"), in.nodeToken);
            // A default speed or time-out the camera's configuration does not
            // have is added only when the record names one: zeros are what
            // reading a configuration without them leaves, and a default
            // speed of 0 would stop every move that names none.
            const bool panTilt = in.defaultPanSpeed != 0 || in.defaultTiltSpeed != 0;
            const bool zoomed = in.defaultZoomSpeed != 0;
            soap_dom_element *speed = child(c, "DefaultPTZSpeed");
            if (!speed && (panTilt || zoomed))
                speed = ensureChild(c, "DefaultPTZSpeed");
            // A part the camera already has is rewritten from the record, zeros included. Fill the
            // record with NVC_Get_PTZConfiguration first, or existing default speeds are
            // overwritten with 0.
            if (speed && (panTilt || child(speed, "PanTilt"))) {
                soap_dom_element *pt = ensureChild(speed, "PanTilt");
                setAttrFloat(pt, "x", double(in.defaultPanSpeed));
                setAttrFloat(pt, "y", double(in.defaultTiltSpeed));
            }
            if (speed && (zoomed || child(speed, "Zoom")))
                setAttrFloat(ensureChild(speed, "Zoom"), "x", double(in.defaultZoomSpeed));
            if (in.defaultTimeout != 0 || child(c, "DefaultPTZTimeout")) {
                char timeout[48];
                // 5005 ms becomes PT5.005S. The padding to three digits is needed: without it the
                // 5 ms would read as half a second.
                snprintf(timeout, sizeof(timeout), "PT%lld.%03lldS", (long long)(in.defaultTimeout / 1000),
                         (long long)(in.defaultTimeout % 1000));
                setText(ensureChild(c, "DefaultPTZTimeout"), timeout);
            }
        },
        [&](soap *s, soap_dom_element *c) {
            _tptz__SetConfiguration req{};
            req.PTZConfiguration = c;
            // Asks the camera to keep the configuration over a restart.
            req.ForcePersistence = const_cast<char *>("true");
            _tptz__SetConfigurationResponse resp{};
            return soap_call___tptz__SetConfiguration(s, url, nullptr, &req, &resp);
        });
}

// The options in the reply are not passed on; the caller learns only whether the camera answered
// the request.
int32_t NVC_Get_PTZConfigurationOptions(NVC_Dev_s *dev)
{
    PTZ_READY(dev, ptzAddress);
    std::string tok = token(dev, Rule::F, 0);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__GetConfigurationOptions req{};
        req.ConfigurationToken = &tok[0];
        _tptz__GetConfigurationOptionsResponse resp{};
        return soap_call___tptz__GetConfigurationOptions(s, url, nullptr, &req, &resp);
    });
}

// Appends to tours and does not clear it, so a second call with the same list adds the tours
// again. At most kNvcMaxPresets tours are taken.
int32_t NVC_GetPresetTours(NVC_Dev_s *dev, std::list<KvNet_Ptz_PresetTour_s> *tours, int32_t channel)
{
    PTZ_READY(tours, ptzAddress);
    std::string tok = token(dev, Rule::A, channel);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__GetPresetTours req{};
        req.ProfileToken = &tok[0];
        _tptz__GetPresetToursResponse resp{};
        const int e = soap_call___tptz__GetPresetTours(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK)
            return e;
        for (int i = 0; resp.PresetTour && i < resp.__sizePresetTour && i < kNvcMaxPresets; ++i) {
            // A new zeroed record for each tour, as copyTour leaves absent fields untouched.
            KvNet_Ptz_PresetTour_s t{};
            copyTour(resp.PresetTour[i], &t);
            tours->push_back(std::move(t));
        }
        return e;
    });
}

// Sends the whole tour, not a difference: steps missing from the record are missing from the tour
// afterwards. Start from a record read by NVC_GetPresetTours and change that. All parts are
// allocated in the context and released with it.
int32_t NVC_ModifyPresetTour(NVC_Dev_s *dev, KvNet_Ptz_PresetTour_s *tour, int32_t channel)
{
    PTZ_READY(tour, ptzAddress);
    std::string tok = token(dev, Rule::C, channel);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        auto *t = soap_new_tt__PresetTour(s);
        t->token = soap_strdup(s, tour->token);
        t->Name = present(tour->name) ? soap_strdup(s, tour->name) : nullptr;
        t->AutoStart = const_cast<char *>(tour->autoStart ? "true" : "false");
        // Status and StartingCondition are part of a tour: both as read.
        t->Status = soap_new_tt__PTZPresetTourStatus(s);
        // A state number beyond the table is sent as "Idle", which also keeps the index inside the
        // table.
        t->Status->State = const_cast<char *>(kTourStates[tour->state < 4 ? tour->state : 0]);
        t->StartingCondition = soap_new_tt__PTZPresetTourStartingCondition(s);
        const KvNet_Ptz_PresetTour_s::StartingCondition &start = tour->start;
        if (start.hasRandomOrder)
            t->StartingCondition->RandomPresetOrder = const_cast<char *>(start.randomOrder ? "true" : "false");
        if (start.hasRecurringTime) {
            // An optional number is a pointer in the request structure, and null means absent. If
            // the allocation fails, the element is left out.
            t->StartingCondition->RecurringTime = static_cast<int *>(soap_malloc(s, sizeof(int)));
            if (t->StartingCondition->RecurringTime)
                *t->StartingCondition->RecurringTime = start.recurringTime;
        }
        if (present(start.recurringDuration))
            t->StartingCondition->RecurringDuration = soap_strdup(s, start.recurringDuration);
        if (present(start.direction))
            t->StartingCondition->Direction = soap_strdup(s, start.direction);
        // The array has exactly one spot for each step, so the index in the loop below stays
        // inside it. A tour without steps sends no array.
        t->__sizeTourSpot = int(tour->steps.size());
        t->TourSpot = t->__sizeTourSpot ? soap_new_tt__PTZPresetTourSpot(s, t->__sizeTourSpot) : nullptr;
        int i = 0;
        for (const Ptz_Preset_s &step : tour->steps) {
            tt__PTZPresetTourSpot &spot = t->TourSpot[i++];
            spot.PresetDetail = soap_new_tt__PTZPresetTourPresetDetail(s);
            spot.PresetDetail->PresetToken = soap_strdup(s, step.token);
            spot.Speed = soap_new_tt__PTZSpeed(s);
            // Unlike in gotoSpeed, both speeds are sent for every step even when they are 0, so
            // the record must hold the speeds the tour is to use.
            spot.Speed->PanTilt = vec2(s, step.panSpeed, step.tiltSpeed, kPanTiltTour);
            spot.Speed->Zoom = vec1(s, step.zoomSpeed, kZoomTour);
            char stay[48];
            snprintf(stay, sizeof(stay), "PT%lldS", (long long)step.stayTime);
            spot.StayTime = soap_strdup(s, stay);
        }
        _tptz__ModifyPresetTour req{};
        req.ProfileToken = &tok[0];
        req.PresetTour = t;
        _tptz__ModifyPresetTourResponse resp{};
        return soap_call___tptz__ModifyPresetTour(s, url, nullptr, &req, &resp);
    });
}

// The camera creates the tour itself and takes nothing from the record; tour only receives the new
// token. NVC_ModifyPresetTour then gives the tour its name and steps under that token. The last
// parameter is ignored, since rule B chooses the profile.
int32_t NVC_CreatePresetTour(NVC_Dev_s *dev, Ptz_Preset_s *tour, int32_t)
{
    PTZ_READY(tour, ptzAddress);
    std::string tok = token(dev, Rule::B, 0);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__CreatePresetTour req{};
        req.ProfileToken = &tok[0];
        _tptz__CreatePresetTourResponse resp{};
        const int e = soap_call___tptz__CreatePresetTour(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK)
            nvc::copyWholeIf(tour->token, sizeof(tour->token), resp.PresetTourToken, "token the camera made");
        return e;
    });
}

// tour->token must hold a tour token, not a preset token, although the record type is the one used
// for presets. Operation 0 starts the tour and 1 stops it.
int32_t NVC_OperatePresetTour(NVC_Dev_s *dev, Ptz_Preset_s *tour, uint8_t operation)
{
    PTZ_READY(tour, ptzAddress);
    // Must come before the table is read: operation is its index, and the table ends at 3.
    if (operation > 3) {
        NVC_LOG("unknown tour operation %u", unsigned(operation));
        return -1;
    }
    std::string tok = token(dev, Rule::B, 0);
    std::string tourToken = tour->token;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__OperatePresetTour req{};
        req.ProfileToken = &tok[0];
        req.PresetTourToken = &tourToken[0];
        req.Operation = const_cast<char *>(kTourOperations[operation]);
        _tptz__OperatePresetTourResponse resp{};
        return soap_call___tptz__OperatePresetTour(s, url, nullptr, &req, &resp);
    });
}

// Takes the tour token from the preset record, as NVC_OperatePresetTour does, and picks the
// profile by rule B as well.
int32_t NVC_RemovePresetTour(NVC_Dev_s *dev, Ptz_Preset_s *tour)
{
    PTZ_READY(tour, ptzAddress);
    std::string tok = token(dev, Rule::B, 0);
    std::string tourToken = tour->token;
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tptz__RemovePresetTour req{};
        req.ProfileToken = &tok[0];
        req.PresetTourToken = &tourToken[0];
        _tptz__RemovePresetTourResponse resp{};
        return soap_call___tptz__RemovePresetTour(s, url, nullptr, &req, &resp);
    });
}

// speed is a percentage whose sign gives the direction: 50 is sent as 0.5 and -100 as -1. The lens
// keeps moving until NVC_stopMove_Focus or its end position.
int32_t NVC_Move_Focus(NVC_Dev_s *dev, float speed, int32_t channel)
{
    PTZ_READY(dev, focusServiceAddress);
    // The imaging service addresses a video source, hence rule D and not one of the profile rules.
    std::string tok = token(dev, Rule::D, channel);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _timg__Move req{};
        req.VideoSourceToken = &tok[0];
        req.Focus = soap_new_tt__FocusMove(s);
        req.Focus->Continuous = soap_new_tt__ContinuousFocus(s);
        req.Focus->Continuous->Speed = speed / 100.0f;
        _timg__MoveResponse resp{};
        return soap_call___timg__Move(s, url, nullptr, &req, &resp);
    });
}

// Pass the channel given to NVC_Move_Focus: both calls find the source by rule D, and another
// channel could stop a different lens.
int32_t NVC_stopMove_Focus(NVC_Dev_s *dev, int32_t channel)
{
    PTZ_READY(dev, focusServiceAddress);
    std::string tok = token(dev, Rule::D, channel);
    return nvc::dom::callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _timg__Stop req{};
        req.VideoSourceToken = &tok[0];
        _timg__StopResponse resp{};
        return soap_call___timg__Stop(s, url, nullptr, &req, &resp);
    });
}
