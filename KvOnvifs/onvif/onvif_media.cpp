// Media and Media2 profiles, their grouping by channel, and stream URIs.
#include "onvif_frame_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTokenChars = 99; // a ProfileToken sent in GetStreamUri

enum VideoEncoding : uint8_t { kVideoJpeg = 0, kVideoMpeg4 = 1, kVideoH264 = 2, kVideoOther = 255 };
enum AudioEncoding : uint8_t { kAudioG711 = 0, kAudioG726 = 1, kAudioAac = 2 };

uint8_t videoEncoding(const char *e)
{
    if (!e)
        return kVideoOther;
    if (strcmp(e, "JPEG") == 0)
        return kVideoJpeg;
    if (strcmp(e, "MPEG4") == 0)
        return kVideoMpeg4;
    if (strcmp(e, "H264") == 0)
        return kVideoH264;
    return kVideoOther;
}

uint8_t audioEncoding(const char *e)
{
    if (e && strcmp(e, "G726") == 0)
        return kAudioG726;
    if (e && strcmp(e, "AAC") == 0)
        return kAudioAac;
    return kAudioG711;
}

uint16_t dimension(int v) { return v > 0 && v <= 0xFFFF ? uint16_t(v) : 0; }

template <size_t N>
void setText(char (&dst)[N], const char *src)
{
    nvc::copyIf(dst, N, src);
}

template <size_t N>
void clear(char (&dst)[N])
{
    memset(dst, 0, N);
}

// Appends a profile to channel ch of the table.
bool putIntoChannel(NVC_Channel_s &slot, const char *token, const tt__VideoSourceConfiguration *vsc)
{
    const int n = slot.entryCount;
    auto *entries = static_cast<NVC_Channel_Stream_s *>(calloc(size_t(n) + 1, sizeof(NVC_Channel_Stream_s)));
    if (!entries)
        return false;
    if (slot.entries && n > 0)
        memcpy(entries, slot.entries, size_t(n) * sizeof(NVC_Channel_Stream_s));
    free(slot.entries);
    slot.entries = entries;
    slot.used = 1;
    NVC_Channel_Stream_s &e = entries[n];
    nvc::copyText(e.token, sizeof(e.token), token);
    if (vsc) {
        setText(e.vscToken, vsc->token);
        setText(e.vscName, vsc->Name);
        setText(e.vscSourceToken, vsc->SourceToken);
    }
    slot.entryCount = n + 1;
    return true;
}

void group(NVC_Dev_s *dev, const char *token, const tt__VideoSourceConfiguration *vsc, bool firstRead)
{
    NVC_Device_Capa_s *d = dev->services->device;
    NVC_Channel_s *target = firstRead ? d->channelProfiles : d->channelTokens;
    if (!target)
        return;
    const int ch = nvc::groupChannel(token, d->channelCount, d->channelProfiles);
    if (ch >= 0)
        putIntoChannel(target[ch], token, vsc);
}

void copyVideoSource(NVC_Dev_s *dev, NVC_Profile_s &p, const tt__VideoSourceConfiguration *c)
{
    clear(p.vscToken);
    clear(p.vscName);
    clear(p.vscSourceToken);
    setText(p.vscToken, c->token);
    setText(p.vscName, c->Name);
    setText(p.vscSourceToken, c->SourceToken);
    dev->useCount = uint16_t(c->UseCount);
}

void copyAudioSource(NVC_Profile_s &p, const tt__AudioSourceConfiguration *c)
{
    clear(p.ascToken);
    clear(p.ascName);
    clear(p.ascSourceToken);
    setText(p.ascToken, c->token);
    setText(p.ascName, c->Name);
    setText(p.ascSourceToken, c->SourceToken);
}

template <class C>
void copyTokenName(char (&token)[64], char (&name)[64], const C *c)
{
    clear(token);
    clear(name);
    setText(token, c->token);
    setText(name, c->Name);
}

void copyProfile(NVC_Dev_s *dev, NVC_Profile_s &p, const tt__Profile &src)
{
    if (src.VideoSourceConfiguration)
        copyVideoSource(dev, p, src.VideoSourceConfiguration);
    if (src.AudioSourceConfiguration)
        copyAudioSource(p, src.AudioSourceConfiguration);
    if (const tt__VideoEncoderConfiguration *v = src.VideoEncoderConfiguration) {
        copyTokenName(p.vecToken, p.vecName, v);
        p.videoEncoding = videoEncoding(v->Encoding);
        p.width = v->Resolution ? dimension(v->Resolution->Width) : 0;
        p.height = v->Resolution ? dimension(v->Resolution->Height) : 0;
        if (v->RateControl)
            p.frameRateLimit = float(v->RateControl->FrameRateLimit);
    }
    if (const tt__AudioEncoderConfiguration *a = src.AudioEncoderConfiguration) {
        copyTokenName(p.aecToken, p.aecName, a);
        p.audioEncoding = audioEncoding(a->Encoding);
    }
    if (src.VideoAnalyticsConfiguration)
        copyTokenName(p.vacToken, p.vacName, src.VideoAnalyticsConfiguration);
    if (const tt__PTZConfiguration *z = src.PTZConfiguration) {
        clear(p.ptzToken);
        clear(p.ptzNodeToken);
        setText(p.ptzToken, z->token);
        setText(p.ptzNodeToken, z->NodeToken);
    }
    if (src.MetadataConfiguration)
        copyTokenName(p.metadataToken, p.metadataName, src.MetadataConfiguration);
    if (src.Extension) {
        if (const tt__AudioOutputConfiguration *o = src.Extension->AudioOutputConfiguration) {
            copyTokenName(p.aocToken, p.aocName, o);
            clear(p.aocOutputToken);
            setText(p.aocOutputToken, o->OutputToken);
        }
        if (src.Extension->AudioDecoderConfiguration)
            copyTokenName(p.adcToken, p.adcName, src.Extension->AudioDecoderConfiguration);
    }
}

void copyProfile2(NVC_Dev_s *dev, NVC_Profile_s &p, const tr2__MediaProfile &src)
{
    setText(p.name, src.Name);
    const tr2__ConfigurationSet *c = src.Configurations;
    if (!c)
        return;
    if (c->VideoSource)
        copyVideoSource(dev, p, c->VideoSource);
    if (c->AudioSource)
        copyAudioSource(p, c->AudioSource);
    if (const tt__VideoEncoder2Configuration *v = c->VideoEncoder) {
        copyTokenName(p.vecToken, p.vecName, v);
        clear(p.vecEncodingName);
        setText(p.vecEncodingName, v->Encoding);
        if (v->RateControl) {
            p.frameRateLimit = v->RateControl->FrameRateLimit;
            p.bitrateLimit = v->RateControl->BitrateLimit;
        }
        p.width = v->Resolution ? dimension(v->Resolution->Width) : 0;
        p.height = v->Resolution ? dimension(v->Resolution->Height) : 0;
    }
    if (const tt__AudioEncoder2Configuration *a = c->AudioEncoder) {
        copyTokenName(p.aecToken, p.aecName, a);
        clear(p.aecEncodingName);
        setText(p.aecEncodingName, a->Encoding);
    }
    if (c->Analytics)
        copyTokenName(p.vacToken, p.vacName, c->Analytics);
    if (const tt__PTZConfiguration *z = c->PTZ) {
        clear(p.ptzToken);
        clear(p.ptzNodeToken);
        setText(p.ptzToken, z->token);
        setText(p.ptzNodeToken, z->NodeToken);
    }
    if (c->Metadata)
        copyTokenName(p.metadataToken, p.metadataName, c->Metadata);
    if (const tt__AudioOutputConfiguration *o = c->AudioOutput) {
        copyTokenName(p.aocToken, p.aocName, o);
        clear(p.aocOutputToken);
        setText(p.aocOutputToken, o->OutputToken);
    }
    if (c->AudioDecoder)
        copyTokenName(p.adcToken, p.adcName, c->AudioDecoder);
}

const char *tr2Protocol(uint32_t protocol)
{
    switch (protocol) {
    case 0:
        return "RtspUnicast";
    case 1:
    case 2:
        return "RTSP";
    case 3:
        return "RtspOverHttp";
    default:
        return "";
    }
}

const char *const kStreamTypes[] = {"RTP-Unicast", "RTP-Multicast"};
const char *const kTransports[] = {"UDP", "TCP", "RTSP", "HTTP"};

bool hasGrouping(const NVC_Dev_s *dev)
{
    return dev->services && dev->services->device && dev->services->device->channelProfiles;
}

// One GetStreamUri over Media; the Uri into uri (256 bytes). 0, -1 without
// Uri, else the status.
int mediaStreamUri(NVC_Dev_s *dev, const char *stream, const char *protocol, const char *token, char *uri)
{
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, dev->services->media ? dev->services->media->address : nullptr, url, "NVC_GetStreamUri",
                         __LINE__))
        return -1;
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    char tok[kTokenChars + 1];
    nvc::copyText(tok, sizeof(tok), token);
    tt__Transport transport{};
    transport.Protocol = const_cast<char *>(protocol);
    tt__StreamSetup setup{};
    setup.Stream = const_cast<char *>(stream);
    setup.Transport = &transport;
    _trt__GetStreamUri req{};
    req.StreamSetup = &setup;
    req.ProfileToken = tok;
    _trt__GetStreamUriResponse resp{};
    const int r = nvc::ladder(dev, s, "NVC_GetStreamUri", __LINE__,
                              [&] { return soap_call___trt__GetStreamUri(s, url, nullptr, &req, &resp); });
    if (r != 0)
        return r;
    if (!resp.MediaUri || !resp.MediaUri->Uri)
        return -1;
    memset(uri, 0, 256);
    nvc::copyText(uri, 256, resp.MediaUri->Uri);
    return 0;
}

// The same over Media2; 1 when the reply had no Uri.
int media2StreamUri(NVC_Dev_s *dev, const char *protocol, const char *token, char *uri)
{
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, dev->services->media2 ? dev->services->media2->address : nullptr, url,
                         "NVC_Get_tr2_StreamUri", __LINE__))
        return -1;
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    char tok[kTokenChars + 1];
    nvc::copyText(tok, sizeof(tok), token);
    _tr2__GetStreamUri req{};
    req.Protocol = const_cast<char *>(protocol);
    req.ProfileToken = tok;
    _tr2__GetStreamUriResponse resp{};
    const int r = nvc::ladder(dev, s, "NVC_Get_tr2_StreamUri", __LINE__,
                              [&] { return soap_call___tr2__GetStreamUri(s, url, nullptr, &req, &resp); });
    if (r != 0)
        return r;
    if (!resp.Uri)
        return 1;
    memset(uri, 0, 256);
    nvc::copyText(uri, 256, resp.Uri);
    return 0;
}

} // namespace

int NVC_Get_profiles(NVC_Dev_s *dev)
{
    char url[nvc::kUrlBytes];
    if (!dev || !dev->services || !dev->services->media || strnlen(dev->services->media->address, 2) < 2) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    GetEndPointStr(dev->services->media->address, url, dev);
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    _trt__GetProfiles req{};
    _trt__GetProfilesResponse resp{};
    const int r = nvc::ladder(dev, s, __func__, __LINE__,
                              [&] { return soap_call___trt__GetProfiles(s, url, nullptr, &req, &resp); });
    dev->useCount = 0;
    if (r != 0)
        return r;
    const int n = resp.__sizeProfiles;
    if (n <= 0 || n > nvc::kMaxListed || !resp.Profiles)
        return 0;
    const bool firstRead = dev->services->device->channelsSorted == 0;
    auto *table = static_cast<NVC_Profile_s *>(calloc(size_t(n), sizeof(NVC_Profile_s)));
    dev->profiles = table;
    if (!table)
        return 0;
    dev->profileCount = n;
    dev->profileCount2 = n;
    for (int i = 0; i < n; ++i) {
        const tt__Profile &src = resp.Profiles[i];
        if (src.token) {
            nvc::copyText(table[i].token, sizeof(table[i].token), src.token);
            group(dev, src.token, src.VideoSourceConfiguration, firstRead);
        }
        copyProfile(dev, table[i], src);
    }
    if (firstRead)
        dev->services->device->channelsSorted = 1;
    return 0;
}

int NVC_Get_Profiles2(NVC_Dev_s *dev)
{
    char url[nvc::kUrlBytes];
    if (!dev || !dev->services || !dev->services->media2 || strnlen(dev->services->media2->address, 2) < 2) {
        NVC_LOG("Invaild parameter! dev_handle");
        return -1;
    }
    GetEndPointStr(dev->services->media2->address, url, dev);
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    const char *all = "All";
    _tr2__GetProfiles req{};
    req.__sizeType = 1;
    req.Type = const_cast<char **>(&all);
    _tr2__GetProfilesResponse resp{};
    const int r = nvc::ladder(dev, s, __func__, __LINE__,
                              [&] { return soap_call___tr2__GetProfiles(s, url, nullptr, &req, &resp); });
    dev->useCount = 0;
    if (r != 0)
        return r;
    const int n = resp.__sizeProfiles;
    if (n < 0 || n > nvc::kMaxListed || (n > 0 && !resp.Profiles))
        return 0;
    const bool firstRead = dev->services->device->channelsSorted == 0;
    auto *table = static_cast<NVC_Profile_s *>(calloc(size_t(n > 0 ? n : 1), sizeof(NVC_Profile_s)));
    dev->profiles = table;
    if (!table)
        return 0;
    dev->profileCount = n;
    dev->profileCount2 = n;
    for (int i = 0; i < n; ++i) {
        const tr2__MediaProfile &src = resp.Profiles[i];
        const tt__VideoSourceConfiguration *vsc = src.Configurations ? src.Configurations->VideoSource : nullptr;
        if (src.token) {
            nvc::copyText(table[i].token2, sizeof(table[i].token2), src.token);
            group(dev, src.token, vsc, firstRead);
        }
        copyProfile2(dev, table[i], src);
    }
    if (firstRead)
        dev->services->device->channelsSorted = 1;
    return 0;
}

int NVC_GetStreamUriNew(NVC_Dev_s *dev)
{
    if (dev && dev->services && dev->services->device && dev->services->device->channelCount <= 0)
        return 0;
    if (!dev || !hasGrouping(dev)) {
        NVC_LOG("no suche dev");
        return -1;
    }
    NVC_Device_Capa_s *d = dev->services->device;
    if (!dev->profiles || d->channelProfiles[0].entryCount < 1) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    int result = 0;
    for (int c = 0; c < d->channelCount; ++c) {
        NVC_Channel_s &slot = d->channelProfiles[c];
        if (slot.used != 1 || !slot.entries)
            continue;
        for (int e = 0; e < slot.entryCount; ++e) {
            if (!dev->services->media || strnlen(dev->services->media->address, 2) < 2) {
                NVC_LOG("Invaild parameter! dev");
                return -1;
            }
            const int r = mediaStreamUri(dev, kStreamTypes[0], kTransports[2], slot.entries[e].token,
                                         slot.entries[e].uri);
            if (r != 0)
                result = r;
        }
    }
    return result;
}

int NVC_Get_tr2_StreamUriNew(NVC_Dev_s *dev)
{
    if (dev && dev->services && dev->services->device && dev->services->device->channelCount <= 0)
        return 0;
    if (!dev || !hasGrouping(dev)) {
        NVC_LOG("no suche dev");
        return -1;
    }
    NVC_Device_Capa_s *d = dev->services->device;
    if (!dev->profiles || dev->profileCount < 1 || !dev->profiles[0].token2[0] || d->channelProfiles[0].entryCount < 1) {
        NVC_LOG("Invaild parameter! dev_handle");
        return -1;
    }
    int result = 0;
    for (int c = 0; c < d->channelCount; ++c) {
        NVC_Channel_s &slot = d->channelProfiles[c];
        if (slot.used != 1 || !slot.entries)
            continue;
        for (int e = 0; e < slot.entryCount; ++e) {
            const int r = media2StreamUri(dev, "RTSP", slot.entries[e].token, slot.entries[e].uri);
            if (r < 0 && !(dev->services->media2 && strnlen(dev->services->media2->address, 2) >= 2))
                return -1;
            if (r != 0 && r != 1)
                result = r;
        }
    }
    return result;
}

int NVC_GetStreamUri(NVC_Dev_s *dev, NVC_Stream_Uri_s *req)
{
    if (!dev || !req) {
        NVC_LOG("no suche dev");
        return -1;
    }
    if (!dev->profiles || dev->profileCount < 1 || !dev->profiles[0].token[0]) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    if (req->streamIndex >= uint32_t(dev->profileCount)) {
        printf("<%s>:(%d), stream type error\n", __func__, __LINE__);
        return -1;
    }
    const char *stream = req->streamType < 2 ? kStreamTypes[req->streamType] : "";
    const char *protocol = req->protocol < 4 ? kTransports[req->protocol] : "";
    return mediaStreamUri(dev, stream, protocol, dev->profiles[req->streamIndex].token, req->uri);
}

int NVC_Get_tr2_StreamUri(NVC_Dev_s *dev, NVC_Stream_Uri_s *req)
{
    if (!dev || !req) {
        NVC_LOG("no suche dev");
        return -1;
    }
    if (!dev->profiles || dev->profileCount < 1 || !dev->profiles[0].token2[0]) {
        NVC_LOG("Invaild parameter! dev_handle");
        return -1;
    }
    if (req->streamIndex >= uint32_t(dev->profileCount)) {
        printf("<%s>:(%d), stream type error\n", __func__, __LINE__);
        return -1;
    }
    const int r = media2StreamUri(dev, tr2Protocol(req->protocol), dev->profiles[req->streamIndex].token2, req->uri);
    return r == 1 ? -1 : r;
}
