// Parameter groups of an ONVIF camera in the line's records: device
// information (502), overlays (573), firmware upgrade start (331), presets
// (510), network (511), reboot (303) and factory default (521).
#include "param_ops.h"

#include "onvif/onvif_ptz.h"
#include "onvif/onvif_snapshot.h"
#include "onvif/onvif_text.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kv_onvifs::param_ops {
namespace param_impl {

constexpr float kGridHalfWidth = 352.0f;  // of the 704-wide overlay grid
constexpr float kGridHalfHeight = 288.0f; // of the 576-high overlay grid
constexpr int kFirstProfile = 0;
constexpr int kUsedOverlays = 2;
constexpr int kReplyTextBytes = 256;
constexpr char kSoftFactoryDefault = 1;
constexpr uint32_t kHighestPort = 65535;

const char *const kPlain = "Plain";
const char *const kDateAndTime = "DateAndTime";
const char *const kDateFormats[] = {"MM/dd/yyyy", "yyyy/MM/dd", "dd/MM/yyyy", "yyyy-MM-dd"};
constexpr int kDateFormatCount = int(sizeof(kDateFormats) / sizeof(kDateFormats[0]));

// A text shown in a record of the line (a name, a model): a longer one keeps
// the letters that fit whole.
template <size_t N> void copyTo(char (&dst)[N], const char *src)
{
    nvc::copyText(dst, N, src);
}

// A token, address or value that goes back to a device: whole or not at all.
template <size_t N> bool copyWholeTo(char (&dst)[N], const char *src, const char *what)
{
    return nvc::copyWhole(dst, N, src, what);
}

uint16_t toGrid(float v, float half, bool flip)
{
    if (std::isnan(v))
        return 0;
    const float g = flip ? half - v * half : v * half + half;
    return uint16_t(std::clamp(g, 0.0f, 2 * half));
}

int dateMode(const char *format, int previous)
{
    for (int i = 0; i < kDateFormatCount; ++i)
        if (strcmp(format, kDateFormats[i]) == 0)
            return i;
    return previous;
}

bool twelveHour(const char *format)
{
    return strcmp(format, "hh:mm:ss tt") == 0 || strcmp(format, "HH:mm:ss tt") == 0;
}

void ipv4Text(const uint8_t a[4], char *out, size_t size)
{
    snprintf(out, size, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
}

// A token for a new overlay: osdtoken_N, N = r1 mod 10000 + r2 mod 1000 + 300.
void newOverlayToken(char (&out)[kNvcTokenBytes])
{
    std::minstd_rand gen(uint32_t(time(nullptr)));
    const uint32_t r1 = gen();
    const uint32_t r2 = gen();
    snprintf(out, sizeof(out), "osdtoken_%u", r1 % 10000 + r2 % 1000 + 300);
}

// A camera's overlay text as the 573 record holds it: cut to the record's
// field (its last byte for the end), before a letter that does not fit whole.
std::string shownName(const char *text)
{
    char shown[sizeof(KvOnvifLiveParam_t::ChnName)];
    copyTo(shown, text);
    return shown;
}

// The first overlay of a text type, or null.
const KvNet_OSD_s *firstOfType(const std::list<KvNet_OSD_s> &list, const char *type)
{
    for (const KvNet_OSD_s &o : list)
        if (strcmp(o.textType, type) == 0)
            return &o;
    return nullptr;
}

// One overlay of the live record: deleted when hidden, changed when the
// camera has one of its kind, created otherwise. plainText selects the
// channel name (1) or the date and time (0).
int applyOverlay(NVC_Dev_s *dev, const KvOnvifLiveParam_t &live, const KvNet_OSD_s *existing, int plainText)
{
    const bool shown = plainText ? live.ShowChnNameFlag != 0 : live.ShowDateTimeFlag != 0;
    if (existing && !shown) {
        KvNet_OSD_s del = *existing;
        del.streamIndex = kFirstProfile;
        return NVC_Del_OSD(dev, &del, 0);
    }
    if (!shown)
        return 0;
    KvNet_OSD_s o{};
    if (existing) {
        copyWholeTo(o.token, existing->token, "OSD token");
        copyWholeTo(o.positionType, existing->positionType, "OSD position type");
    } else {
        copyWholeTo(o.positionType, "Custom", "OSD position type");
        newOverlayToken(o.token);
    }
    if (plainText) {
        o.positionX = onvif_x(live.ChnNamePosX);
        o.positionY = onvif_y(live.ChnNamePosY);
        copyWholeTo(o.textType, kPlain, "OSD text type");
        // The record's name need not be terminated within its field.
        char name[sizeof(live.ChnName) + 1] = {};
        memcpy(name, live.ChnName, sizeof(live.ChnName));
        // The record holds the camera's text cut to its field: a name the
        // operator left as it was shown goes back as the camera wrote it,
        // not cut.
        if (existing && shownName(existing->plainText) == name)
            copyWholeTo(o.plainText, existing->plainText, "OSD text");
        else
            copyWholeTo(o.plainText, name, "OSD text");
    } else {
        o.positionX = onvif_x(live.DateTimePosX);
        o.positionY = onvif_y(live.DateTimePosY);
        copyWholeTo(o.textType, kDateAndTime, "OSD text type");
        const int timeMode = live.DateTimeMode & 0x0F;
        const int date = live.DateTimeMode >> 4;
        copyWholeTo(o.timeFormat, timeMode != 0 ? "hh:mm:ss tt" : "HH:mm:ss", "OSD time format");
        if (date < kDateFormatCount)
            copyWholeTo(o.dateFormat, kDateFormats[date], "OSD date format");
    }
    return existing ? NVC_Set_OSD(dev, &o, plainText) : NVC_Cre_OSD(dev, &o, plainText);
}

std::string presetsJson(const preset_answer &a)
{
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("presets");
    w.StartArray();
    for (const preset_answer::preset &p : a.presets) {
        w.StartObject();
        w.Key("name");
        w.String(p.name.c_str(), rapidjson::SizeType(p.name.size()));
        w.Key("token");
        w.String(p.token.c_str(), rapidjson::SizeType(p.token.size()));
        w.EndObject();
    }
    w.EndArray();
    w.Key("max presets");
    w.Int(a.max_presets);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

bool readPresetList(NVC_Dev_s *dev, int32_t channel, std::unique_ptr<KvNet_Ptz_Preset_s> *out)
{
    *out = std::make_unique<KvNet_Ptz_Preset_s>();
    (*out)->channel = channel;
    return NVC_Get_PTZ_Presets_Operation(dev, out->get()) == 0;
}

} // namespace param_impl

using namespace param_impl;

uint16_t grid_x(float x)
{
    return toGrid(x, kGridHalfWidth, false);
}
uint16_t grid_y(float y)
{
    return toGrid(y, kGridHalfHeight, true);
}
float onvif_x(uint16_t gridX)
{
    return (2.0f * gridX - 2 * kGridHalfWidth) / (2 * kGridHalfWidth);
}
float onvif_y(uint16_t gridY)
{
    return (2.0f * gridY - 2 * kGridHalfHeight) / -(2 * kGridHalfHeight);
}

bool parse_ipv4(const char *text, uint8_t out[4])
{
    if (!text)
        return false;
    uint8_t parts[4];
    const char *p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.')
            return false;
        int digits = 0;
        unsigned v = 0;
        while (*p >= '0' && *p <= '9' && digits < 3) {
            v = v * 10 + unsigned(*p++ - '0');
            ++digits;
        }
        if (digits == 0 || v > 255 || (*p >= '0' && *p <= '9'))
            return false;
        parts[i] = uint8_t(v);
    }
    if (*p != '\0')
        return false;
    memcpy(out, parts, sizeof(parts));
    return true;
}

bool fill_system_info(NVC_Dev_s *dev, KvOnvifSysBaseInfo_t *out)
{
    KvNet_DevInfo_s info{};
    KvNet_NetworkInfo_s net{};
    const int r1 = NVC_Get_DeviceInfo(dev, &info);
    const int r2 = NVC_Get_NetworkInterfacesInfo(dev, &net);
    KvOnvifSysBaseInfo_t rec{};
    rec.size = sizeof(rec);
    copyTo(rec.DeviceName, info.manufacturer);
    copyTo(rec.SoftwareVer, info.firmwareVersion);
    copyTo(rec.HardwareVer, info.hardwareId);
    copyTo(rec.SerialNumberEX, info.serialNumber);
    copyTo(rec.MacAddr, net.macAddress);
    // An address cut to the field would be another address.
    copyWholeTo(rec.IpAddr, dev->address, "device address of the 502 record");
    rec.WebPort = dev->httpPort;
    *out = rec;
    return r1 == 0 && r2 == 0;
}

bool fill_live(NVC_Dev_s *dev, KvOnvifLiveParam_t *out)
{
    std::list<KvNet_OSD_s> list;
    bool ok = NVC_Get_OSDs(dev, &list, kFirstProfile) == 0;
    if (!ok) {
        list.clear();
        KvNet_OSD_s one{};
        ok = NVC_Get_OSD(dev, &one) == 0;
        list.push_back(one);
    }
    KvOnvifLiveParam_t rec{};
    rec.size = sizeof(rec);
    int used = 0;
    int date = 0;
    int timeMode = 0;
    for (const KvNet_OSD_s &o : list) {
        if (used == kUsedOverlays)
            break;
        if (strcmp(o.textType, kPlain) == 0) {
            copyTo(rec.ChnName, o.plainText);
            rec.ChnNamePosX = grid_x(o.positionX);
            rec.ChnNamePosY = grid_y(o.positionY);
            rec.ShowChnNameFlag = 1;
        } else if (strcmp(o.textType, kDateAndTime) == 0) {
            date = dateMode(o.dateFormat, date);
            timeMode = twelveHour(o.timeFormat) ? 1 : 0;
            rec.DateTimePosX = grid_x(o.positionX);
            rec.DateTimePosY = grid_y(o.positionY);
            rec.ShowDateTimeFlag = 1;
        } else {
            continue;
        }
        ++used;
    }
    rec.DateTimeMode = uint8_t((date << 4) | timeMode);
    *out = rec;
    return ok;
}

bool set_live(NVC_Dev_s *dev, const KvOnvifLiveParam_t &live)
{
    std::list<KvNet_OSD_s> list;
    NVC_Get_OSDs(dev, &list, kFirstProfile);
    const int dateResult = applyOverlay(dev, live, firstOfType(list, kDateAndTime), 0);
    const int nameResult = applyOverlay(dev, live, firstOfType(list, kPlain), 1);
    return dateResult == 0 && nameResult == 0;
}

bool fill_firmware_upgrade(NVC_Dev_s *dev, KvOnvifUpgradeInfo_t *out)
{
    Kv_FirmwareUpgrade_s fw{};
    const int r = NVC_StartFirmwareUpgrade_Operation(dev, &fw);
    KvOnvifUpgradeInfo_t rec{};
    rec.size = sizeof(rec);
    // Where the file goes with the device's credentials: the device's host
    // whatever form the camera wrote (a path alone, a host name, IPv6),
    // which the upload's own check takes. One that cannot be used is told
    // as written, and refused there; one that does not fit is no address
    // (never cut, which would name another path), and the answer is false.
    const bool whole = NVC_FirmwareUploadUrl(dev, fw.filePath.c_str(), rec.url, sizeof(rec.url)) ||
                       copyWholeTo(rec.url, fw.filePath.c_str(), "firmware upload address");
    rec.UploadDelay = uint32_t(fw.timeoutSeconds);
    if (!fw.reply.empty() && fw.reply[0] >= '0' && fw.reply[0] <= '9')
        rec.ExpectedDownTime = strtoull(fw.reply.c_str(), nullptr, 10);
    *out = rec;
    return r == 0 && whole;
}

bool read_presets(NVC_Dev_s *dev, int32_t channel, preset_answer *out)
{
    std::unique_ptr<KvNet_Ptz_Preset_s> list;
    if (!readPresetList(dev, channel, &list))
        return false;
    NVC_PTZ_AUX_ aux{};
    out->nodes_result = NVC_Get_PTZ_Nodes(dev, &aux);
    for (int i = 0; i < kNvcAuxCommands; ++i)
        free(aux.auxCommands[i]);
    out->max_presets = aux.maxPresets;
    const int count = std::clamp(list->count, 0, kNvcMaxPresets);
    out->presets.clear();
    for (int i = 0; i < count; ++i)
        out->presets.push_back({list->presets[i].name, list->presets[i].token});
    return true;
}

void deliver_presets(const preset_answer &a, const KvNetQueryParamParam &p)
{
    if (p.list_item_size == 0) {
        const std::string text = presetsJson(a);
        p.list_callback(text.c_str(), p.user);
    } else if (p.list_item_size == kPresetItemBytes) {
        for (const preset_answer::preset &preset : a.presets) {
            KvOnvifPresetItem_t item{};
            // The name is shown; the token names the preset to the camera.
            copyTo(item.name, preset.name.c_str());
            if (!copyWholeTo(item.token, preset.token.c_str(), "preset token of the 136-byte record"))
                continue;
            item.size = kPresetItemBytes;
            p.list_callback(&item, p.user);
        }
    }
    p.list_callback(nullptr, p.user);
}

bool check_presets(NVC_Dev_s *dev, int32_t channel)
{
    std::unique_ptr<KvNet_Ptz_Preset_s> list;
    return readPresetList(dev, channel, &list);
}

bool fill_network(NVC_Dev_s *dev, uint32_t rtspPort, KvOnvifNetworkParam_t *out)
{
    KvOnvifNetworkParam_t rec{};
    rec.size = sizeof(rec);
    KvNet_NetworkInfo_s net{};
    NVC_Get_NetworkInterfacesInfo(dev, &net);
    memcpy(rec.NetMask, net.netMask, sizeof(rec.NetMask));
    parse_ipv4(net.ipAddress, rec.IPAddr);
    parse_ipv4(net.gateway, rec.GateWay);
    parse_ipv4(net.dns, rec.dns1);
    rec.Port = rtspPort;
    rec.EnableDHCP = net.dhcp;
    rec.NetworkMode = net.dhcp == 0 ? 1 : 0;
    KvNet_Protol_s proto{};
    const int r = NVC_GetNetworkProtocol(dev, &proto);
    if (r == 0) {
        rec.WebPort = proto.port[kNvcProtoHttp];
        rec.RtspPort = uint16_t(proto.port[kNvcProtoRtsp]);
        rec.HttpsPort = proto.port[kNvcProtoHttps];
    }
    *out = rec;
    return r == 0;
}

namespace {

// An address inside the subnet of `base` with `mask`.
bool inSubnet(const uint8_t address[4], const uint8_t base[4], const uint8_t mask[4])
{
    for (int i = 0; i < 4; ++i)
        if ((address[i] & mask[i]) != (base[i] & mask[i]))
            return false;
    return true;
}

// One change of a set and how to take it back when a later one is refused.
struct NetworkStep {
    std::function<bool()> send;
    std::function<void()> putBack; // empty: nothing known to put back
};

} // namespace

bool set_network(NVC_Dev_s *dev, const KvOnvifNetworkParam_t &rec)
{
    static const uint8_t kNone[4] = {};
    // A port the camera cannot listen on, or a manual address of 0.0.0.0,
    // would leave the camera unreachable.
    if (rec.WebPort == 0 || rec.WebPort > kHighestPort)
        return false;
    const bool manual = rec.NetworkMode != 0;
    if (manual && memcmp(rec.IPAddr, kNone, sizeof(kNone)) == 0)
        return false;
    // A gateway goes only with a manual address, and only when there is one
    // (0.0.0.0 is none): sent as 0.0.0.0 it would leave the camera without a
    // route, and under DHCP the camera takes its gateway from the network.
    const bool gateway = manual && memcmp(rec.GateWay, kNone, sizeof(kNone)) != 0;
    KvNet_NetworkInfo_s net{};
    ipv4Text(rec.IPAddr, net.ipAddress, sizeof(net.ipAddress));
    memcpy(net.netMask, rec.NetMask, sizeof(net.netMask));
    net.dhcp = manual ? 0 : 1;
    char gatewayText[64];
    ipv4Text(rec.GateWay, gatewayText, sizeof(gatewayText));
    KvNet_Protol_s proto{};
    proto.port[kNvcProtoHttp] = rec.WebPort;
    proto.enabled[kNvcProtoHttp] = 1;
    // What the camera has now, read first (it changes nothing): the
    // interface, DNS server and gateway, and its HTTP port. A refused step
    // puts back what went before it, so the camera is never left half
    // changed (a new gateway with its old address).
    KvNet_NetworkInfo_s now{};
    NVC_Get_NetworkInterfacesInfo(dev, &now); // each field stays empty where its read failed
    KvNet_Protol_s protoNow{};
    const bool portKnown = NVC_GetNetworkProtocol(dev, &protoNow) == 0 && protoNow.port[kNvcProtoHttp] != 0;
    uint8_t addressNow[4] = {};
    const bool addressKnown = now.ipAddress[0] && parse_ipv4(now.ipAddress, addressNow);
    // Automatic addressing asked of a camera on a fixed address is a change
    // of its interface too: without it the camera would keep its fixed
    // address while the save is told done. One already on DHCP is left
    // alone (a new DHCP request could move it). A camera whose interface
    // does not read as on DHCP is sent the change: it says itself whether it
    // takes it.
    const bool toDhcp = !manual && now.dhcp != 1;
    // The DNS server goes with a fixed address, where the page lets the
    // operator edit it; 0.0.0.0 is none and leaves the camera's own. One
    // the camera already has is not sent again (its source stays as it is).
    char dnsText[64];
    ipv4Text(rec.dns1, dnsText, sizeof(dnsText));
    const bool dns = manual && memcmp(rec.dns1, kNone, sizeof(kNone)) != 0 && strcmp(now.dns, dnsText) != 0;
    // A camera checks the gateway against the subnet it is in when the
    // gateway comes: one that lies only in the new subnet follows the
    // interface; any other goes first, where its refusal leaves all as it was.
    const bool gatewayLast = gateway && addressKnown && !inSubnet(rec.GateWay, addressNow, now.netMask)
                             && inSubnet(rec.GateWay, rec.IPAddr, rec.NetMask);

    std::vector<NetworkStep> steps;
    const auto gatewayStep = [&] {
        NetworkStep step{[&] { return NVC_Set_NetworkDefaultGateway(dev, gatewayText) == 0; }, {}};
        if (now.gateway[0])
            step.putBack = [&] { NVC_Set_NetworkDefaultGateway(dev, now.gateway); };
        return step;
    };
    if (gateway && !gatewayLast)
        steps.push_back(gatewayStep());
    if (dns) {
        uint8_t dnsNow[4];
        NetworkStep step{[&] { return NVC_Set_DNS(dev, dnsText) == 0; }, {}};
        if (parse_ipv4(now.dns, dnsNow)) // the call sends an IPv4 server only
            step.putBack = [&] { NVC_Set_DNS(dev, now.dns); };
        steps.push_back(step);
    }
    {
        NetworkStep step{[&] { return NVC_SetNetworkProtocol(dev, &proto) == 0; }, {}};
        if (portKnown && protoNow.port[kNvcProtoHttp] != rec.WebPort)
            step.putBack = [&] {
                KvNet_Protol_s back{};
                back.port[kNvcProtoHttp] = protoNow.port[kNvcProtoHttp];
                back.enabled[kNvcProtoHttp] = 1;
                NVC_SetNetworkProtocol(dev, &back);
            };
        steps.push_back(step);
    }
    // The interface, which moves the camera, goes last but for a gateway of
    // the new subnet.
    if (manual || toDhcp) {
        NetworkStep step{[&] { return NVC_Set_NetworkInterfacesInfo(dev, &net) == 0; }, {}};
        if (addressKnown)
            step.putBack = [&] {
                KvNet_NetworkInfo_s back{};
                memcpy(back.ipAddress, now.ipAddress, sizeof(back.ipAddress));
                memcpy(back.netMask, now.netMask, sizeof(back.netMask));
                back.dhcp = now.dhcp;
                NVC_Set_NetworkInterfacesInfo(dev, &back);
            };
        steps.push_back(step);
    }
    if (gatewayLast)
        steps.push_back(gatewayStep());

    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].send())
            continue;
        for (size_t j = i; j-- > 0;)
            if (steps[j].putBack)
                steps[j].putBack();
        return false;
    }
    return true;
}

bool reboot(NVC_Dev_s *dev)
{
    char reply[kReplyTextBytes] = {};
    return NVC_RebootDev_Operation(dev, reply) == 0;
}

bool factory_default(NVC_Dev_s *dev)
{
    return NVC_SetFactoryDefault_Operation(dev, kSoftFactoryDefault) == 0;
}

} // namespace kv_onvifs::param_ops
