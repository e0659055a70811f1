// Fuzz entries of the ONVIF client: camera replies through the generated
// deserializers and the code that copies them into the client's records
// (served from memory, no network), WS-Discovery ProbeMatches datagrams, and
// the text scanners.
#include "onvif_fuzz_entries.h"

#include "kv_fuzz_check.h"
#include "onvif/onvif_client.h"
#include "onvif/onvif_memory_replies.h"
#include "onvif/onvif_text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A camera with every service the calls need: the first exchange of a run.
const char kCapabilities[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nConnection: close\r\n\r\n"
    "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\"><e:Body>"
    "<tds:GetCapabilitiesResponse><tds:Capabilities>"
    "<tt:Device><tt:XAddr>http://10.0.0.5/onvif/device_service</tt:XAddr>"
    "<tt:IO><tt:InputConnectors>1</tt:InputConnectors></tt:IO></tt:Device>"
    "<tt:Media><tt:XAddr>http://10.0.0.5/onvif/Media</tt:XAddr></tt:Media>"
    "<tt:Extension><tt:DeviceIO><tt:XAddr>x</tt:XAddr><tt:VideoSources>4</tt:VideoSources>"
    "<tt:VideoOutputs>0</tt:VideoOutputs><tt:AudioSources>0</tt:AudioSources><tt:AudioOutputs>0</tt:AudioOutputs>"
    "<tt:RelayOutputs>1</tt:RelayOutputs></tt:DeviceIO></tt:Extension>"
    "</tds:Capabilities></tds:GetCapabilitiesResponse></e:Body></e:Envelope>";

template <size_t N>
void requireText(const char (&field)[N], const char *what)
{
    kvfuzz::require(strnlen(field, N) < N, what);
}

void checkGrouping(const NVC_Dev_s *dev)
{
    const NVC_Device_Capa_s *d = dev->services->device;
    kvfuzz::require(dev->profileCount >= 0 && dev->profileCount <= 1023, "profile count within bounds");
    for (int i = 0; i < dev->profileCount; ++i) {
        requireText(dev->profiles[i].token, "profile token ends in its field");
        requireText(dev->profiles[i].vecEncodingName, "encoding name ends in its field");
    }
    for (const NVC_Channel_s *table : {d->channelProfiles, d->channelTokens}) {
        for (int c = 0; table && c < d->channelCount; ++c) {
            kvfuzz::require(table[c].entryCount >= 0 && table[c].entryCount <= 2 * 1023, "channel entries bounded");
            for (int e = 0; e < table[c].entryCount; ++e)
                requireText(table[c].entries[e].uri, "stream URI ends in its field");
        }
    }
}

void dropProfiles(NVC_Dev_s *dev)
{
    free(dev->profiles);
    dev->profiles = nullptr;
    dev->profileCount = 0;
}

struct Found {
    int count = 0;
};

void takeItem(nvc_probe_item_s *item, void *user)
{
    requireText(item->ipv4Address, "address ends in its field");
    requireText(item->name, "name ends in its field");
    requireText(item->mac, "mac ends in its field");
    requireText(item->servicePath, "path ends in its field");
    kvfuzz::require(item->port > 0 && item->port <= 65535, "port is a port");
    ++static_cast<Found *>(user)->count;
}

std::vector<std::string> split(const std::uint8_t *data, std::size_t size, size_t parts)
{
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if ((data[i] == '\n' || data[i] == 0) && out.size() < parts)
            out.emplace_back();
        else
            out.back().push_back(char(data[i]));
    }
    out.resize(parts);
    return out;
}

} // namespace

NVC_Dev_s *kvfuzz_open_from_memory(const char *capabilities, const std::string &reply)
{
    nvc::setMemoryReplies({capabilities, reply});
    KvNet_Onvif_t req{};
    strcpy(req.address, "127.0.0.1");
    req.httpPort = 80;
    req.timeoutSeconds = 1;
    strcpy(req.userName, "admin");
    strcpy(req.password, "secret");
    KvNet_RetVal_t ret{};
    NVC_Dev_s *dev = nvc_dev_open(&req, &ret);
    kvfuzz::require(dev != nullptr, "a camera with a valid capability reply opens");
    return dev;
}

int kvfuzz_onvif_reply(const std::uint8_t *data, std::size_t size)
{
    const std::string reply(reinterpret_cast<const char *>(data), size);
    NVC_Dev_s *dev = kvfuzz_open_from_memory(kCapabilities, reply);
    strcpy(dev->services->media2->address, "http://10.0.0.5/onvif/Media2");

    NVC_Get_Service(dev);
    requireText(dev->services->media2->address, "media2 address ends in its field");
    Service_capa_s capa{};
    NVC_Get_ServiceCapbility(dev, &capa);
    Media2Service_capa_s capa2{};
    NVC_Get_Media2ServiceCapbility(dev, &capa2);
    KvNet_SysTemDateAndTime_s clock{};
    NVC_Get_SystemDateAndTime(dev, &clock);
    requireText(clock.timeZone, "time zone ends in its field");
    NVC_Get_profiles(dev);
    checkGrouping(dev);
    NVC_GetStreamUriNew(dev);
    checkGrouping(dev);
    dropProfiles(dev);
    NVC_Get_Profiles2(dev);
    checkGrouping(dev);
    NVC_Get_tr2_StreamUriNew(dev);
    checkGrouping(dev);
    if (!dev->profiles)
        dev->profiles = static_cast<NVC_Profile_s *>(calloc(1, sizeof(NVC_Profile_s)));

    KvNet_DevInfo_s info{};
    NVC_Get_DeviceInfo(dev, &info);
    requireText(info.model, "model ends in its field");
    KvNet_NetworkInfo_s net{};
    NVC_Get_NetworkInterfacesInfo(dev, &net);
    requireText(net.ipAddress, "address ends in its field");
    requireText(net.dns, "dns ends in its field");
    requireText(net.gateway, "gateway ends in its field");
    strcpy(net.ipAddress, "10.0.0.9");
    NVC_Set_NetworkInterfacesInfo(dev, &net);
    KvNet_Protol_s proto{};
    NVC_Get_NetworkProtocolRequest(dev, &proto);
    NVC_GetNetworkProtocol(dev, &proto);
    std::list<KvNet_Users_s> users;
    NVC_Get_Users(dev, &users);
    for (const KvNet_Users_s &u : users)
        requireText(u.userName, "user name ends in its field");

    nvc_dev_close(dev);
    nvc::setMemoryReplies({});
    return 0;
}

int kvfuzz_onvif_probe_matches(const std::uint8_t *data, std::size_t size)
{
    nvc::setMemoryReplies({std::string(reinterpret_cast<const char *>(data), size)});
    Found found;
    NVC_Discovery_s req{};
    req.timeoutSeconds = 1;
    req.listenSeconds = 5;
    req.callback = takeItem;
    nvc_probe(&req, &found, "test");
    nvc::setMemoryReplies({});
    kvfuzz::require(found.count <= 1, "one datagram finds at most one camera");

    const std::vector<std::string> p = split(data, size, 3);
    MVC_Probe_s work;
    if (nvc::parseProbeMatch(p[0].c_str(), p[1].c_str(), p[2].c_str(), &work)) {
        requireText(work.ipv4Address, "address ends in its field");
        requireText(work.vendor, "vendor ends in its field");
        requireText(work.mac, "mac ends in its field");
        kvfuzz::require(work.ipv4Address[0] || work.ipv6Address[0], "a kept answer has an address");
    }
    return 0;
}

int kvfuzz_onvif_text(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::string> p = split(data, size, 4);
    std::vector<char> out(p[0].size() + 1, 'x');
    if (onvifFindNumStr(p[0].c_str(), p[1].c_str(), p[2].c_str(), out.data()) == 0)
        kvfuzz::require(strlen(out.data()) <= p[0].size(), "found text lies within the text");

    // Token grouping: each part of the input as a token, into growing channel tables.
    for (int channels = 1; channels <= 4; ++channels) {
        std::vector<NVC_Channel_s> table(static_cast<size_t>(channels));
        std::vector<std::vector<NVC_Channel_Stream_s>> store(static_cast<size_t>(channels));
        for (const std::string &t : p) {
            const int ch = nvc::groupChannel(t.c_str(), channels, table.data());
            kvfuzz::require(ch >= -1 && ch < channels, "channel within the device");
            if (ch < 0)
                continue;
            NVC_Channel_Stream_s e{};
            nvc::copyText(e.token, sizeof(e.token), t.c_str());
            store[size_t(ch)].push_back(e);
            table[size_t(ch)].entries = store[size_t(ch)].data();
            table[size_t(ch)].entryCount = int(store[size_t(ch)].size());
        }
    }

    NVC_Dev_s dev{};
    nvc::copyText(dev.address, sizeof(dev.address), p[3].c_str());
    dev.httpPort = 80;
    char url[256];
    GetEndPointStr(p[0].c_str(), url, &dev);
    kvfuzz::require(strnlen(url, sizeof(url)) < sizeof(url), "URL ends in its buffer");
    // Whatever the address, the runtime gets a URL with a scheme and the
    // device's host, or nothing; no '@' after the device's host.
    const bool plainHost = dev.address[0] && !strpbrk(dev.address, "/?#@[] \t\r\n");
    if (plainHost && url[0]) {
        kvfuzz::require(nvc::callableUrl(url), "a URL names a scheme and a host");
        kvfuzz::require(!strchr(strstr(url, "://") + 3, '@'), "no user part and no '@' in the URL");
    }
    char path[64];
    nvc::servicePath(p[1].c_str(), path, sizeof(path));
    char created[32];
    if (nvc::createdFromHttpDate(reinterpret_cast<const char *>(data), size, created))
        kvfuzz::require(strlen(created) == 20, "Created has the fixed form");
    nvc::faultNeedsWsse(p[0].c_str(), p[1].c_str());
    std::string address;
    if (nvc::addressInLiteral(p[2].c_str(), address))
        kvfuzz::require(address.compare(0, 4, "http") == 0 && address.size() <= p[2].size() &&
                            address.find('<') == std::string::npos,
                        "a literal's address is text that begins with http");
    return 0;
}
