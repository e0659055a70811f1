// Device management operations (tds) and the media service probe.
#include "onvif_frame_internal.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kTextChars = 63; // texts sent in DNS, host name and gateway requests
constexpr int kMaxPort = 65535;
constexpr unsigned char kFallbackMask[4] = {255, 255, 0, 0};
const char *const kProtocolNames[kNvcProtoCount] = {"HTTP", "HTTPS", "RTSP"};
const char *const kUserLevels[] = {"Administrator", "Operator", "User", "Anonymous", "Extended"};
constexpr int kUserLevelCount = 5;

// Runs one device-service request on a fresh context.
template <class Send>
int deviceCall(NVC_Dev_s *dev, const char *fn, int line, bool needProfiles, Send send)
{
    if (needProfiles && !dev->profiles) {
        printf("<%s>:(%d) Invaild parameter! dev_handle\n", fn, line);
        return -1;
    }
    const char *address = dev->services && dev->services->device ? dev->services->device->address : nullptr;
    return nvc::callService(dev, address, fn, line, send);
}

// Runs one request at the device-service URL built from the record.
template <class Send>
int directCall(NVC_Dev_s *dev, const char *fn, int line, Send send)
{
    char url[nvc::kUrlBytes];
    if (!nvc::deviceServiceUrl(dev, url, fn, line))
        return -1;
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    return nvc::ladder(dev, s, fn, line, [&] { return send(s, url); });
}

int protocolIndex(const char *name)
{
    for (int i = 0; name && i < kNvcProtoCount; ++i)
        if (strcmp(name, kProtocolNames[i]) == 0)
            return i;
    return -1;
}

uint32_t userLevel(const char *text)
{
    for (int i = 0; text && i < kUserLevelCount; ++i)
        if (strcmp(text, kUserLevels[i]) == 0)
            return uint32_t(i);
    return 0;
}

// A credential must end within the record's field and within what a
// request carries: a longer one is refused, never cut.
bool credentialFits(const char *text, size_t width) { return strnlen(text, width) < width; }

int sendUser(NVC_Dev_s *dev, KvNet_Users_s *user, bool create, const char *fn, int line)
{
    if (!credentialFits(user->userName, sizeof(user->userName))
        || !credentialFits(user->password, sizeof(user->password))) {
        printf("<%s>:(%d) user name or password too long: refused\n", fn, line);
        return -1;
    }
    tt__User u{};
    u.Username = user->userName;
    u.Password = user->password;
    u.UserLevel = const_cast<char *>(kUserLevels[user->userLevel < kUserLevelCount ? user->userLevel : 2]);
    return deviceCall(dev, fn, line, false, [&](soap *s, const char *url) {
        if (create) {
            _tds__CreateUsers req{};
            req.__sizeUser = 1;
            req.User = &u;
            _tds__CreateUsersResponse resp{};
            return soap_call___tds__CreateUsers(s, url, nullptr, &req, &resp);
        }
        _tds__SetUser req{};
        req.__sizeUser = 1;
        req.User = &u;
        _tds__SetUserResponse resp{};
        return soap_call___tds__SetUser(s, url, nullptr, &req, &resp);
    });
}

} // namespace

#define NVC_DEV_OR_FAIL(handle, ...)                                                                               \
    auto *dev = static_cast<NVC_Dev_s *>(handle);                                                                  \
    if (!dev || __VA_ARGS__) {                                                                                     \
        NVC_LOG("no suche dev");                                                                                   \
        return -1;                                                                                                 \
    }

int NVC_Get_ZeroConfig(NVC_Dev_s *dev)
{
    if (!dev) {
        NVC_LOG("no suche dev");
        return -1;
    }
    return deviceCall(dev, __func__, __LINE__, true, [](soap *s, const char *url) {
        _tds__GetZeroConfiguration req{};
        _tds__GetZeroConfigurationResponse resp{};
        return soap_call___tds__GetZeroConfiguration(s, url, nullptr, &req, &resp);
    });
}

int NVC_Get_DeviceInfo(void *handle, KvNet_DevInfo_s *info)
{
    NVC_DEV_OR_FAIL(handle, !info)
    _tds__GetDeviceInformationResponse resp{};
    const int r = deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__GetDeviceInformation req{};
        const int e = soap_call___tds__GetDeviceInformation(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK) {
            nvc::copyIf(info->manufacturer, sizeof(info->manufacturer), resp.Manufacturer);
            nvc::copyIf(info->model, sizeof(info->model), resp.Model);
            nvc::copyIf(info->firmwareVersion, sizeof(info->firmwareVersion), resp.FirmwareVersion);
            nvc::copyIf(info->serialNumber, sizeof(info->serialNumber), resp.SerialNumber);
            nvc::copyIf(info->hardwareId, sizeof(info->hardwareId), resp.HardwareId);
        }
        return e;
    });
    if (r == 0) {
        const NVC_Device_Capa_s *d = dev->services->device;
        if (d->channelCount)
            info->channelCount = uint32_t(d->channelCount);
        if (d->relayOutputCount)
            info->relayOutputCount = uint32_t(d->relayOutputCount);
    }
    return r;
}

int NVC_Get_DNS(void *handle, char *out)
{
    NVC_DEV_OR_FAIL(handle, !out)
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__GetDNS req{};
        _tds__GetDNSResponse resp{};
        const int e = soap_call___tds__GetDNS(s, url, nullptr, &req, &resp);
        const tt__DNSInformation *d = e == SOAP_OK ? resp.DNSInformation : nullptr;
        if (!d)
            return e;
        const tt__IPAddress *entry = nullptr;
        if (nvc::isTrue(d->FromDHCP)) {
            entry = d->__sizeDNSFromDHCP > 0 ? d->DNSFromDHCP : nullptr;
        } else if (d->__sizeDNSManual > 0 && d->DNSManual) {
            entry = d->DNSManual;
        } else if (d->__sizeSearchDomain > 0 && d->SearchDomain && d->SearchDomain[0]) {
            nvc::copyWhole(out, kTextChars + 1, d->SearchDomain[0], "search domain");
        }
        // Addresses and names go whole or not at all: a cut one is another.
        if (entry && entry->Type && strcmp(entry->Type, "IPv4") == 0 && entry->IPv4Address)
            nvc::copyWhole(out, kTextChars + 1, entry->IPv4Address, "DNS address");
        else if (entry && entry->Type && strcmp(entry->Type, "IPv6") == 0 && entry->IPv6Address)
            nvc::copyWhole(out, kTextChars + 1, entry->IPv6Address, "DNS address");
        return e;
    });
}

int NVC_Set_DNS(void *handle, char *dns)
{
    NVC_DEV_OR_FAIL(handle, !dns)
    char addr[kTextChars + 1];
    if (!nvc::copyWhole(addr, sizeof(addr), dns, "DNS address to set"))
        return -1;
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        tt__IPAddress manual{};
        manual.Type = const_cast<char *>("IPv4");
        manual.IPv4Address = addr;
        _tds__SetDNS req{};
        req.FromDHCP = const_cast<char *>("false");
        req.__sizeDNSManual = 1;
        req.DNSManual = &manual;
        _tds__SetDNSResponse resp{};
        return soap_call___tds__SetDNS(s, url, nullptr, &req, &resp);
    });
}

int NVC_Get_HostName(void *handle, char *out)
{
    NVC_DEV_OR_FAIL(handle, !out)
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__GetHostname req{};
        _tds__GetHostnameResponse resp{};
        const int e = soap_call___tds__GetHostname(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.HostnameInformation)
            nvc::copyWhole(out, kTextChars + 1, resp.HostnameInformation->Name, "host name");
        return e;
    });
}

int NVC_Set_HostName(void *handle, char *name)
{
    NVC_DEV_OR_FAIL(handle, !name)
    char text[kTextChars + 1];
    if (!nvc::copyWhole(text, sizeof(text), name, "host name to set"))
        return -1;
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__SetHostname req{};
        req.Name = text;
        _tds__SetHostnameResponse resp{};
        return soap_call___tds__SetHostname(s, url, nullptr, &req, &resp);
    });
}

int NVC_Get_NetworkDefaultGateway(void *handle, char *out)
{
    NVC_DEV_OR_FAIL(handle, !out)
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__GetNetworkDefaultGateway req{};
        _tds__GetNetworkDefaultGatewayResponse resp{};
        const int e = soap_call___tds__GetNetworkDefaultGateway(s, url, nullptr, &req, &resp);
        const tt__NetworkGateway *g = e == SOAP_OK ? resp.NetworkGateway : nullptr;
        if (g && g->__sizeIPv4Address > 0 && g->IPv4Address)
            nvc::copyWhole(out, kTextChars + 1, g->IPv4Address[0], "gateway address");
        return e;
    });
}

int NVC_Set_NetworkDefaultGateway(void *handle, char *gateway)
{
    NVC_DEV_OR_FAIL(handle, !gateway)
    char text[kTextChars + 1];
    if (!nvc::copyWhole(text, sizeof(text), gateway, "gateway address to set"))
        return -1;
    char *list[1] = {text};
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__SetNetworkDefaultGateway req{};
        req.__sizeIPv4Address = 1;
        req.IPv4Address = list;
        _tds__SetNetworkDefaultGatewayResponse resp{};
        return soap_call___tds__SetNetworkDefaultGateway(s, url, nullptr, &req, &resp);
    });
}

int NVC_Get_NetworkInterfacesInfo(void *handle, KvNet_NetworkInfo_s *info)
{
    NVC_DEV_OR_FAIL(handle, !info)
    // The interface itself needs only the device service; the DNS, host
    // name and gateway reads after it need the profile list.
    const int first = deviceCall(dev, __func__, __LINE__, false, [&](soap *s, const char *url) {
        _tds__GetNetworkInterfaces req{};
        _tds__GetNetworkInterfacesResponse resp{};
        const int e = soap_call___tds__GetNetworkInterfaces(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK || resp.__sizeNetworkInterfaces < 1 || !resp.NetworkInterfaces)
            return e;
        const tt__NetworkInterface &nif = resp.NetworkInterfaces[0];
        if (!nvc::isTrue(nif.Enabled) || !nif.IPv4)
            return e;
        if (nif.Info && nif.Info->HwAddress)
            nvc::copyWhole(info->macAddress, sizeof(info->macAddress), nif.Info->HwAddress, "MAC address");
        const tt__IPv4Configuration *cfg = nif.IPv4->Config;
        if (!cfg)
            return e;
        int prefix = -1;
        if (cfg->__sizeManual > 0 && cfg->Manual && cfg->Manual[0].Address) {
            nvc::copyWhole(info->ipAddress, sizeof(info->ipAddress), cfg->Manual[0].Address, "interface address");
            info->dhcp = 0;
            prefix = cfg->Manual[0].PrefixLength;
        } else if (cfg->FromDHCP && cfg->FromDHCP->Address && nvc::isTrue(cfg->DHCP)) {
            nvc::copyWhole(info->ipAddress, sizeof(info->ipAddress), cfg->FromDHCP->Address, "interface address");
            info->dhcp = 1;
            prefix = cfg->FromDHCP->PrefixLength;
        } else {
            return e;
        }
        if (PrefixLengthToNetMask(info->netMask, prefix) != 0)
            memcpy(info->netMask, kFallbackMask, sizeof(info->netMask));
        return e;
    });
    int r = NVC_Get_DNS(dev, info->dns);
    if (r == 0)
        r = NVC_Get_HostName(dev, info->hostName);
    if (r == 0)
        r = NVC_Get_NetworkDefaultGateway(dev, info->gateway);
    return r != 0 ? r : first;
}

int NVC_Set_NetworkInterfacesInfo(void *handle, KvNet_NetworkInfo_s *info)
{
    NVC_DEV_OR_FAIL(handle, !info)
    if (info->dhcp != 1 && !info->ipAddress[0]) {
        // Neither DHCP nor an address: a manual entry needs its address.
        NVC_LOG("a manual address is empty: nothing sent");
        return -1;
    }
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, dev->services && dev->services->device ? dev->services->device->address : nullptr, url,
                         __func__, __LINE__))
        return -1;
    nvc::Soap reader(dev, kNvcNamespacesReduced);
    nvc::Soap writer(dev, kNvcNamespacesReduced);
    if (!reader || !writer)
        return -1;
    soap *rs = reader.get();
    _tds__GetNetworkInterfaces getReq{};
    _tds__GetNetworkInterfacesResponse cur{};
    int r = nvc::ladder(dev, rs, __func__, __LINE__,
                        [&] { return soap_call___tds__GetNetworkInterfaces(rs, url, nullptr, &getReq, &cur); });
    if (r != 0)
        return r;
    if (cur.__sizeNetworkInterfaces < 1 || !cur.NetworkInterfaces)
        return -1;
    const tt__NetworkInterface &nif = cur.NetworkInterfaces[0];

    tt__NetworkInterfaceSetConfiguration set{};
    set.Enabled = nif.Enabled;
    if (nif.Link && nif.Link->AdminSettings)
        set.Link = nif.Link->AdminSettings;
    if (nif.Info && nif.Info->MTU)
        set.MTU = nif.Info->MTU;
    tt__IPv4NetworkInterfaceSetConfiguration v4{};
    tt__PrefixedIPv4Address manual{};
    const tt__IPv4Configuration *cfg = nif.IPv4 ? nif.IPv4->Config : nullptr;
    if (cfg) {
        v4.Enabled = nif.IPv4->Enabled;
        if (info->dhcp != 1) {
            // The length in use: the manual one while the address is manual,
            // else the one the DHCP server gave.
            if (!nvc::isTrue(cfg->DHCP) && cfg->__sizeManual > 0 && cfg->Manual)
                manual.PrefixLength = cfg->Manual[0].PrefixLength;
            else if (cfg->FromDHCP)
                manual.PrefixLength = cfg->FromDHCP->PrefixLength;
            v4.__sizeManual = 1;
            v4.Manual = &manual;
        } else {
            v4.DHCP = const_cast<char *>("true");
        }
        if (info->dhcp != 1 && info->ipAddress[0]) {
            v4.DHCP = const_cast<char *>("false");
            manual.Address = info->ipAddress;
            if (info->netMask[0]) {
                int prefix = 0;
                NetMaskToPrefixLength(info->netMask, &prefix);
                manual.PrefixLength = prefix;
            }
        }
        set.IPv4 = &v4;
    }
    _tds__SetNetworkInterfaces req{};
    req.InterfaceToken = nif.token;
    req.NetworkInterface = &set;
    _tds__SetNetworkInterfacesResponse resp{};
    soap *ws = writer.get();
    r = nvc::ladder(dev, ws, __func__, __LINE__,
                    [&] { return soap_call___tds__SetNetworkInterfaces(ws, url, nullptr, &req, &resp); });
    if (r == 0 && nvc::isTrue(resp.RebootNeeded))
        NVC_LOG("the device needs a reboot for the new address");
    return r;
}

int NVC_RebootDev_Operation(void *handle, char *message)
{
    NVC_DEV_OR_FAIL(handle, !message)
    return deviceCall(dev, __func__, __LINE__, true, [](soap *s, const char *url) {
        _tds__SystemReboot req{};
        _tds__SystemRebootResponse resp{};
        return soap_call___tds__SystemReboot(s, url, nullptr, &req, &resp);
    });
}

int NVC_SetFactoryDefault_Operation(void *handle, char kind)
{
    NVC_DEV_OR_FAIL(handle, false)
    return deviceCall(dev, __func__, __LINE__, true, [&](soap *s, const char *url) {
        _tds__SetSystemFactoryDefault req{};
        req.FactoryDefault = const_cast<char *>(kind == 0 ? "Hard" : "Soft");
        _tds__SetSystemFactoryDefaultResponse resp{};
        return soap_call___tds__SetSystemFactoryDefault(s, url, nullptr, &req, &resp);
    });
}

int NVC_Get_NetworkProtocolRequest(void *handle, KvNet_Protol_s *proto)
{
    NVC_DEV_OR_FAIL(handle, !proto)
    return directCall(dev, __func__, __LINE__, [&](soap *s, const char *url) {
        _tds__GetNetworkProtocols req{};
        _tds__GetNetworkProtocolsResponse resp{};
        const int e = soap_call___tds__GetNetworkProtocols(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK || !resp.NetworkProtocols)
            return e;
        const int n = resp.__sizeNetworkProtocols < kNvcProtoCount ? resp.__sizeNetworkProtocols : kNvcProtoCount;
        for (int i = 0; i < n; ++i) {
            const tt__NetworkProtocol &p = resp.NetworkProtocols[i];
            const int k = protocolIndex(p.Name);
            if (k < 0)
                continue;
            proto->present[k] = 1;
            proto->enabled[k] = nvc::isTrue(p.Enabled) ? 1 : 0;
            if (p.__sizePort > 0 && p.Port)
                proto->port[k] = uint32_t(p.Port[0]);
        }
        return e;
    });
}

int NVC_Set_NetworkProtocolRequest(void *handle, KvNet_Protol_s *proto)
{
    NVC_DEV_OR_FAIL(handle, !proto)
    tt__NetworkProtocol entries[kNvcProtoCount] = {};
    int ports[kNvcProtoCount] = {};
    int n = 0;
    for (int k = 0; k < kNvcProtoCount; ++k) {
        if (proto->port[k] < 1 || proto->port[k] > uint32_t(kMaxPort))
            continue;
        ports[n] = int(proto->port[k]);
        entries[n].Name = const_cast<char *>(kProtocolNames[k]);
        entries[n].Enabled = const_cast<char *>(proto->enabled[k] ? "true" : "false");
        entries[n].__sizePort = 1;
        entries[n].Port = &ports[n];
        ++n;
    }
    if (n == 0) { // the request needs at least one protocol: an empty one is refused by the schema
        NVC_LOG("no protocol with a port between 1 and %d: nothing sent", kMaxPort);
        return -1;
    }
    return directCall(dev, __func__, __LINE__, [&](soap *s, const char *url) {
        _tds__SetNetworkProtocols req{};
        req.__sizeNetworkProtocols = n;
        req.NetworkProtocols = entries;
        _tds__SetNetworkProtocolsResponse resp{};
        return soap_call___tds__SetNetworkProtocols(s, url, nullptr, &req, &resp);
    });
}

int NVC_GetNetworkProtocol(void *handle, KvNet_Protol_s *proto)
{
    NVC_DEV_OR_FAIL(handle, !proto)
    return deviceCall(dev, __func__, __LINE__, false, [&](soap *s, const char *url) {
        _tds__GetNetworkProtocols req{};
        _tds__GetNetworkProtocolsResponse resp{};
        const int e = soap_call___tds__GetNetworkProtocols(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK || !resp.NetworkProtocols)
            return e;
        for (int i = 0; i < resp.__sizeNetworkProtocols; ++i) {
            const tt__NetworkProtocol &p = resp.NetworkProtocols[i];
            const int k = protocolIndex(p.Name);
            if (k < 0 || !p.Port)
                continue;
            for (int j = 0; j < p.__sizePort; ++j) {
                if (p.Port[j] >= 1 && p.Port[j] <= kMaxPort) {
                    proto->port[k] = uint32_t(p.Port[j]);
                    proto->enabled[k] = 1;
                    break;
                }
            }
        }
        return e;
    });
}

int NVC_SetNetworkProtocol(void *handle, KvNet_Protol_s *proto)
{
    NVC_DEV_OR_FAIL(handle, !proto)
    int port = int(proto->port[kNvcProtoHttp]);
    tt__NetworkProtocol entry{};
    entry.Name = const_cast<char *>(kProtocolNames[kNvcProtoHttp]);
    entry.Enabled = const_cast<char *>(proto->enabled[kNvcProtoHttp] ? "true" : "false");
    entry.__sizePort = 1;
    entry.Port = &port;
    return deviceCall(dev, __func__, __LINE__, false, [&](soap *s, const char *url) {
        _tds__SetNetworkProtocols req{};
        req.__sizeNetworkProtocols = 1;
        req.NetworkProtocols = &entry;
        _tds__SetNetworkProtocolsResponse resp{};
        return soap_call___tds__SetNetworkProtocols(s, url, nullptr, &req, &resp);
    });
}

int NVC_GetVideoSource(void *handle, KvNet_Protol_s *proto)
{
    NVC_DEV_OR_FAIL(handle, !proto)
    const char *address = dev->services && dev->services->media ? dev->services->media->address : nullptr;
    return nvc::callService(dev, address, __func__, __LINE__, [](soap *s, const char *url) {
        _trt__GetVideoSources req{};
        _trt__GetVideoSourcesResponse resp{};
        return soap_call___trt__GetVideoSources(s, url, nullptr, &req, &resp);
    });
}

int NVC_Set_SystemDateAndTime(void *handle, KvNet_SysTemDateAndTime_s *in)
{
    NVC_DEV_OR_FAIL(handle, !in)
    // A zone cut to its field would set another zone (its rules cut off).
    char tz[sizeof(in->timeZone)];
    if (!nvc::copyWhole(tz, sizeof(tz), in->timeZone, "time zone to set"))
        return -1;
    tt__TimeZone zone{};
    zone.TZ = tz;
    tt__Date date{};
    date.Year = in->year + 2000;
    date.Month = int(in->month);
    date.Day = int(in->day);
    tt__Time time{};
    time.Hour = int(in->hour);
    time.Minute = int(in->minute);
    time.Second = int(in->second);
    tt__DateTime utc{};
    utc.Date = &date;
    utc.Time = &time;
    return directCall(dev, __func__, __LINE__, [&](soap *s, const char *url) {
        _tds__SetSystemDateAndTime req{};
        req.DateTimeType = const_cast<char *>(in->dateTimeType == 1 ? "NTP" : "Manual");
        req.DaylightSavings = const_cast<char *>(in->daylightSavings ? "true" : "false");
        req.TimeZone = &zone;
        req.UTCDateTime = &utc;
        _tds__SetSystemDateAndTimeResponse resp{};
        return soap_call___tds__SetSystemDateAndTime(s, url, nullptr, &req, &resp);
    });
}

int NVC_Creat_Users(void *handle, KvNet_Users_s *user)
{
    NVC_DEV_OR_FAIL(handle, !user)
    return sendUser(dev, user, true, __func__, __LINE__);
}

int NVC_Set_Users(void *handle, KvNet_Users_s *user)
{
    NVC_DEV_OR_FAIL(handle, !user)
    return sendUser(dev, user, false, __func__, __LINE__);
}

int NVC_Get_Users(void *handle, std::list<KvNet_Users_s> *users)
{
    NVC_DEV_OR_FAIL(handle, !users)
    std::list<KvNet_Users_s> got;
    const int r = deviceCall(dev, __func__, __LINE__, false, [&](soap *s, const char *url) {
        _tds__GetUsers req{};
        _tds__GetUsersResponse resp{};
        const int e = soap_call___tds__GetUsers(s, url, nullptr, &req, &resp);
        got.clear();
        for (int i = 0; e == SOAP_OK && resp.User && i < resp.__sizeUser; ++i) {
            KvNet_Users_s u{};
            // A user whose name or password does not fit is left out: a cut
            // one set or deleted later would be another user's.
            if (!nvc::copyWhole(u.userName, sizeof(u.userName), resp.User[i].Username, nullptr)
                || !nvc::copyWhole(u.password, sizeof(u.password), resp.User[i].Password, nullptr)) {
                NVC_LOG("a user whose name or password is longer than its field is left out");
                continue;
            }
            u.userLevel = userLevel(resp.User[i].UserLevel);
            got.push_back(u);
        }
        return e;
    });
    if (r == 0)
        users->splice(users->end(), got);
    return r;
}

int NVC_Delete_Users(void *handle, std::list<std::string> *names)
{
    NVC_DEV_OR_FAIL(handle, !names || names->empty())
    std::vector<char *> list;
    for (std::string &n : *names)
        list.push_back(&n[0]);
    return deviceCall(dev, __func__, __LINE__, false, [&](soap *s, const char *url) {
        _tds__DeleteUsers req{};
        req.__sizeUsername = int(list.size());
        req.Username = list.data();
        _tds__DeleteUsersResponse resp{};
        return soap_call___tds__DeleteUsers(s, url, nullptr, &req, &resp);
    });
}
