// The PTZ dispatcher: one command number drives moves, focus, presets, home
// and the camera's first preset tour.
//
//   0 16 17 21 23  nothing                 14 15  focus far, near
//   1..8           moves (3 and 22 alike)  18     stop; 19 zoom nudge and stop
//   9 10 11        set, goto, remove preset 20    home at the default speeds
//   12 13          zoom in, out            24     read the presets
//   25..28         operate, read, remove, create the first tour
//   29 30 31       add a point, clear, remove the points of a preset
//   32             stop focus; 33 and above are refused (-1)
#include "onvif_ptz.h"

#include "onvif_frame_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Tours = std::list<KvNet_Ptz_PresetTour_s>;

struct Direction {
    float pan, tilt, zoom;
};

// Unit directions of the move commands; zoom commands 12, 13 and the pan
// alias 22 included.
bool moveDirection(uint32_t cmd, Direction *d)
{
    switch (cmd) {
    case 1: *d = {0, 1, 0}; return true;
    case 2: *d = {0, -1, 0}; return true;
    case 3:
    case 22: *d = {-1, 0, 0}; return true;
    case 4: *d = {1, 0, 0}; return true;
    case 5: *d = {-1, 1, 0}; return true;
    case 6: *d = {1, 1, 0}; return true;
    case 7: *d = {-1, -1, 0}; return true;
    case 8: *d = {1, -1, 0}; return true;
    case 12: *d = {0, 0, 1}; return true;
    case 13: *d = {0, 0, -1}; return true;
    default: return false;
    }
}

int move(NVC_Dev_s *dev, const KvNet_Ptz_Ctl_s &c, float pan, float tilt, float zoom)
{
    KvNet_Ptz_Speed_s sp{pan, tilt, zoom, c.channel};
    return c.mode ? NVC_RelativeMove_PTZ_Operation(dev, &sp) : NVC_ContinusMove_PTZ_Operation(dev, &sp);
}

int stop(NVC_Dev_s *dev, const KvNet_Ptz_Ctl_s &c)
{
    KvNet_Ptz_Stop_s st{1, 1, c.channel};
    return NVC_Stop_PTZ_Preset_Operation(dev, &st);
}

// The presets of the command's channel (heap: the list is large).
int readPresets(NVC_Dev_s *dev, const KvNet_Ptz_Ctl_s &c, std::unique_ptr<KvNet_Ptz_Preset_s> *out)
{
    out->reset(new KvNet_Ptz_Preset_s{});
    (*out)->channel = c.channel;
    return NVC_Get_PTZ_Presets_Operation(dev, out->get());
}

// Fields of one width copied between the command and the preset records, and
// tokens kept or listed from fields of that width: each fits whole.
Ptz_Preset_s presetOf(const KvNet_Ptz_Ctl_s &c)
{
    Ptz_Preset_s p{};
    nvc::copyWhole(p.name, sizeof(p.name), c.name, "preset or tour name");
    nvc::copyWhole(p.token, sizeof(p.token), c.token, "preset or tour token");
    p.channel = c.channel;
    return p;
}

// The trailing decimal digits of a token ("Preset_12" gives "12"; none: empty).
std::string trailingNumber(const char *tok)
{
    const size_t n = strlen(tok);
    size_t start = n;
    while (start > 0 && tok[start - 1] >= '0' && tok[start - 1] <= '9')
        --start;
    while (start + 1 < n && tok[start] == '0')
        ++start;
    return std::string(tok + start, n - start);
}

void rememberPreset(NVC_Dev_s *dev, const std::string &number, const char *token)
{
    if (!dev->presetTokens || number.empty())
        return;
    std::lock_guard<std::mutex> lock(dev->presetTokens->mutex);
    if (token && *token)
        dev->presetTokens->byNumber[number] = token;
    else
        dev->presetTokens->byNumber.erase(number);
}

// The camera's token kept for a preset number; empty when none.
std::string keptPreset(NVC_Dev_s *dev, const std::string &number)
{
    if (!dev->presetTokens)
        return {};
    std::lock_guard<std::mutex> lock(dev->presetTokens->mutex);
    const auto it = dev->presetTokens->byNumber.find(number);
    return it == dev->presetTokens->byNumber.end() ? std::string() : it->second;
}

// The camera's token of the preset a command numbers: the one kept when it
// was set, else the number itself when the camera has a preset of that
// token, else the camera's one token whose trailing digits are the number
// ("Preset_2" for 2); the number itself when none of them is there.
std::string presetToken(NVC_Dev_s *dev, const KvNet_Ptz_Preset_s &list, const char *number)
{
    const int n = std::min<int>(list.count, kNvcMaxPresets);
    auto has = [&](const std::string &tok) {
        for (int i = 0; i < n; ++i)
            if (tok == list.presets[i].token)
                return true;
        return false;
    };
    const std::string kept = keptPreset(dev, number);
    if (!kept.empty() && has(kept))
        return kept;
    if (has(number))
        return number;
    const std::string wanted = trailingNumber(number);
    std::string found;
    int matches = 0;
    for (int i = 0; i < n && !wanted.empty(); ++i)
        if (trailingNumber(list.presets[i].token) == wanted) {
            found = list.presets[i].token;
            ++matches;
        }
    return matches == 1 ? found : std::string(number);
}

bool knownPreset(const KvNet_Ptz_Preset_s &list, const char *tok)
{
    const int n = std::min<int>(list.count, kNvcMaxPresets);
    for (int i = 0; i < n; ++i)
        if (strcmp(list.presets[i].token, tok) == 0)
            return true;
    return false;
}

KvNet_Ptz_PresetTour_s copyHead(const KvNet_Ptz_PresetTour_s &t)
{
    KvNet_Ptz_PresetTour_s out{};
    memcpy(out.name, t.name, sizeof(out.name));
    memcpy(out.token, t.token, sizeof(out.token));
    out.autoStart = t.autoStart;
    out.state = t.state;
    out.start = t.start;
    return out;
}

int addTourPoint(NVC_Dev_s *dev, const KvNet_Ptz_Ctl_s &c, float v)
{
    Tours tours;
    int r = NVC_GetPresetTours(dev, &tours, c.channel);
    if (r != 0)
        return r;
    if (tours.empty()) {
        Ptz_Preset_s created{};
        created.channel = c.channel;
        r = NVC_CreatePresetTour(dev, &created, c.channel);
        if (r != 0)
            return r;
        if (NVC_GetPresetTours(dev, &tours, c.channel) != 0 || tours.empty())
            return -2;
    }
    KvNet_Ptz_PresetTour_s changed = copyHead(tours.front());
    changed.steps = tours.front().steps;
    std::unique_ptr<KvNet_Ptz_Preset_s> presets;
    if (readPresets(dev, c, &presets) == 0 && presets->count != 0)
        changed.steps.remove_if([&](const Ptz_Preset_s &s) { return !knownPreset(*presets, s.token); });
    Ptz_Preset_s point{};
    nvc::copyWhole(point.name, sizeof(point.name), c.name, "preset or tour name");
    nvc::copyWhole(point.token, sizeof(point.token), c.token, "preset or tour token");
    point.stayTime = c.stayTime;
    point.panSpeed = point.tiltSpeed = v;
    point.channel = c.channel;
    changed.steps.push_back(point);
    return NVC_ModifyPresetTour(dev, &changed, c.channel);
}

int removeTourPoint(NVC_Dev_s *dev, const KvNet_Ptz_Ctl_s &c)
{
    Tours tours;
    int r = NVC_GetPresetTours(dev, &tours, c.channel);
    if (r != 0 || tours.empty())
        return r;
    std::unique_ptr<KvNet_Ptz_Preset_s> presets;
    r = readPresets(dev, c, &presets);
    if (r != 0)
        return r;
    KvNet_Ptz_PresetTour_s changed = copyHead(tours.front());
    changed.steps = tours.front().steps;
    changed.steps.remove_if([&](const Ptz_Preset_s &s) {
        return strcmp(s.token, c.token) == 0 || !knownPreset(*presets, s.token);
    });
    return NVC_ModifyPresetTour(dev, &changed, c.channel);
}

int tourCommand(NVC_Dev_s *dev, KvNet_Ptz_Ctl_s *c, float v)
{
    if (c->enPtzCmd == 29)
        return addTourPoint(dev, *c, v);
    if (c->enPtzCmd == 31)
        return removeTourPoint(dev, *c);
    Tours tours;
    const int r = NVC_GetPresetTours(dev, &tours, c->channel);
    if (r != 0 || c->enPtzCmd == 26)
        return r;
    switch (c->enPtzCmd) {
    case 25: {
        if (tours.empty())
            return -2;
        Ptz_Preset_s t{};
        nvc::copyWhole(t.token, sizeof(t.token), tours.front().token, "preset or tour token");
        return NVC_OperatePresetTour(dev, &t, c->mode);
    }
    case 27: {
        if (tours.empty())
            return 0;
        Ptz_Preset_s t = presetOf(*c);
        return NVC_RemovePresetTour(dev, &t);
    }
    case 28: {
        if (!tours.empty())
            return 0;
        Ptz_Preset_s t = presetOf(*c);
        const int e = NVC_CreatePresetTour(dev, &t, c->channel);
        if (e == 0)
            nvc::copyWhole(c->token, sizeof(c->token), t.token, "preset or tour token");
        return e;
    }
    case 30: {
        if (tours.empty())
            return 0;
        KvNet_Ptz_PresetTour_s cleared = copyHead(tours.front());
        return NVC_ModifyPresetTour(dev, &cleared, c->channel);
    }
    default: return -1;
    }
}

int dispatch(NVC_Dev_s *dev, KvNet_Ptz_Ctl_s *c)
{
    const int s = c->speed;
    const float v = float(s) / 100.0f;
    Direction d{};
    if (moveDirection(c->enPtzCmd, &d))
        return move(dev, *c, d.pan * v, d.tilt * v, d.zoom * v);
    switch (c->enPtzCmd) {
    case 0:
    case 16:
    case 17:
    case 21:
    case 23: return 0;
    case 9: {
        const std::string number = c->token;
        Ptz_Preset_s p = presetOf(*c);
        // A number set before goes to the camera's preset of that number
        // (the set itself checks that the camera still has it).
        const std::string kept = keptPreset(dev, number);
        if (!kept.empty())
            nvc::copyWhole(p.token, sizeof(p.token), kept.c_str(), "preset or tour token");
        p.panSpeed = p.tiltSpeed = p.zoomSpeed = v;
        p.stayTime = c->stayTime;
        const int e = NVC_Set_PTZ_Preset_Operation(dev, &p);
        if (e == 0) {
            rememberPreset(dev, number, p.token);
            nvc::copyWhole(c->token, sizeof(c->token), p.token, "preset or tour token");
        }
        return e;
    }
    case 10:
    case 11: {
        std::unique_ptr<KvNet_Ptz_Preset_s> presets;
        const int r = readPresets(dev, *c, &presets);
        if (r != 0)
            return r;
        Ptz_Preset_s p = presetOf(*c);
        nvc::copyWhole(p.token, sizeof(p.token), presetToken(dev, *presets, c->token).c_str(),
                       "preset or tour token");
        if (c->enPtzCmd == 10)
            return NVC_Goto_PTZ_Preset_Operation(dev, &p);
        const int e = NVC_Remove_PTZ_Preset_Operation(dev, &p);
        if (e == 0)
            rememberPreset(dev, c->token, nullptr);
        return e;
    }
    // Focus far moves the lens outwards (positive speed), near inwards.
    case 14: return NVC_Move_Focus(dev, float(s), c->channel);
    case 15: return NVC_Move_Focus(dev, -float(s), c->channel);
    case 18: return stop(dev, *c);
    case 19:
        move(dev, *c, 0, 0, -0.01f);
        return stop(dev, *c);
    case 20: {
        KvNet_Ptz_Config_t_s conf{};
        conf.channel = c->channel;
        const int r = NVC_Get_PTZConfiguration(dev, &conf);
        if (r != 0)
            return r;
        KvNet_Ptz_Speed_s sp{conf.defaultPanSpeed, conf.defaultTiltSpeed, conf.defaultZoomSpeed, c->channel};
        return NVC_GotoHomePosition(dev, &sp);
    }
    case 24: {
        std::unique_ptr<KvNet_Ptz_Preset_s> presets;
        return readPresets(dev, *c, &presets) == 0 ? 0 : -1;
    }
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31: return tourCommand(dev, c, v);
    case 32: return NVC_stopMove_Focus(dev, c->channel);
    default: NVC_LOG("invalid PTZ command %u", c->enPtzCmd); return -1;
    }
}

} // namespace

int32_t NVC_Control_PTZ_Operation(NVC_Dev_s *dev, KvNet_Ptz_Ctl_s *cmd)
{
    if (!dev || !cmd || !dev->profiles) {
        NVC_LOG("Invaild parameter! dev_handle");
        return -1;
    }
    if (cmd->speed > 100)
        cmd->speed = 50;
    const int r = dispatch(dev, cmd);
    if (r != 0)
        NVC_LOG("PTZ command %u failed: %d", cmd->enPtzCmd, r);
    return r;
}
