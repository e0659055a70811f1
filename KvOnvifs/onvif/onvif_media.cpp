// Media and Media2 profiles, their grouping by channel, and stream URIs.
#include "onvif_frame_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTokenChars = 99; // a ProfileToken sent in GetStreamUri

enum VideoEncoding : uint8_t { kVideoJpeg = 0, kVideoMpeg4 = 1, kVideoH264 = 2, kVideoH265 = 3, kVideoOther = 255 };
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
    if (strcmp(e, "H265") == 0) // not in Media 1's enumeration, yet written by many H.265 cameras
        return kVideoH265;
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

// A token or name of the reply into its field when the reply has one: whole
// or not at all (what names it in the log); both go back to the camera in
// later requests, where a cut one names another item.
template <size_t N>
void setWhole(char (&dst)[N], const char *src, const char *what)
{
    if (src)
        nvc::copyWhole(dst, N, src, what);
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
    // Taken by storeProfiles only when it fits its field.
    nvc::copyWhole(e.token, sizeof(e.token), token, "profile token");
    if (vsc) {
        setWhole(e.vscToken, vsc->token, "video source configuration token");
        setWhole(e.vscName, vsc->Name, "video source configuration name");
        setWhole(e.vscSourceToken, vsc->SourceToken, "video source token");
    }
    slot.entryCount = n + 1;
    return true;
}

const char *mediaAddress(const NVC_Dev_s *dev);
bool present(const char *address);

// The video source a configuration names, or null.
const char *sourceToken(const tt__VideoSourceConfiguration *vsc)
{
    return vsc && vsc->SourceToken && *vsc->SourceToken ? vsc->SourceToken : nullptr;
}

// The video sources of the camera in the order of its GetVideoSources reply
// (asked once per profile read, and only when a token needs it), followed
// by those the profiles name in the order they name them: a source's place
// is its channel.
class SourceOrder {
public:
    explicit SourceOrder(NVC_Dev_s *dev) : m_dev(dev) {}
    int channelOf(const tt__VideoSourceConfiguration *vsc)
    {
        if (!sourceToken(vsc))
            return -1;
        if (!m_asked) {
            m_asked = true;
            ask();
        }
        for (size_t i = 0; i < m_tokens.size(); ++i)
            if (m_tokens[i] == vsc->SourceToken)
                return int(i);
        m_tokens.emplace_back(vsc->SourceToken);
        return int(m_tokens.size()) - 1;
    }

private:
    void ask()
    {
        if (!present(mediaAddress(m_dev)))
            return;
        nvc::callService(m_dev, mediaAddress(m_dev), "NVC_Get_profiles", __LINE__, [&](soap *s, const char *url) {
            _trt__GetVideoSources req{};
            _trt__GetVideoSourcesResponse resp{};
            const int e = soap_call___trt__GetVideoSources(s, url, nullptr, &req, &resp);
            for (int i = 0; e == SOAP_OK && resp.VideoSources && i < resp.__sizeVideoSources && i < nvc::kMaxListed; ++i)
                if (resp.VideoSources[i].token)
                    m_tokens.emplace_back(resp.VideoSources[i].token);
            return e;
        });
    }

    NVC_Dev_s *m_dev;
    bool m_asked = false;
    std::vector<std::string> m_tokens;
};

// Profiles that all name their video source, each source being a channel
// (its place in GetVideoSources, then in the order the profiles name
// sources), are grouped by it: the numbers in the tokens may count streams
// rather than channels (Profile_1 ... Profile_12 over two sources). False,
// nothing grouped, when a profile names none or a source has no channel.
bool groupEachBySource(NVC_Dev_s *dev, const std::vector<const char *> &tokens,
                       const std::vector<const tt__VideoSourceConfiguration *> &configs, bool firstRead,
                       SourceOrder &sources)
{
    NVC_Device_Capa_s *d = dev->services->device;
    NVC_Channel_s *target = firstRead ? d->channelProfiles : d->channelTokens;
    if (!target || d->channelCount < 2)
        return false;
    std::vector<int> places(tokens.size(), -1);
    bool any = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i])
            continue;
        if (!sourceToken(configs[i]))
            return false;
        places[i] = sources.channelOf(configs[i]);
        if (places[i] < 0 || places[i] >= d->channelCount)
            return false;
        any = true;
    }
    if (!any)
        return false;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i])
            putIntoChannel(target[places[i]], tokens[i], configs[i]);
    return true;
}

void group(NVC_Dev_s *dev, const char *token, const tt__VideoSourceConfiguration *vsc, bool firstRead,
           SourceOrder &sources)
{
    NVC_Device_Capa_s *d = dev->services->device;
    NVC_Channel_s *target = firstRead ? d->channelProfiles : d->channelTokens;
    if (!target)
        return;
    // The sources are asked only for a token of no known form.
    const int source = d->channelCount > 1 && !nvc::namedProfileForm(token) ? sources.channelOf(vsc) : -1;
    const int ch = nvc::groupChannel(token, d->channelCount, d->channelProfiles, source);
    if (ch >= 0)
        putIntoChannel(target[ch], token, vsc);
}

// A camera whose capabilities give no channel count still names the video
// source of each profile: every distinct source is a channel, in the order
// of GetVideoSources and then of the profiles, and a profile without a
// source goes with the first; one channel at least when there are profiles.
void groupBySource(NVC_Dev_s *dev, const std::vector<const char *> &tokens,
                   const std::vector<const tt__VideoSourceConfiguration *> &configs, SourceOrder &sources)
{
    std::vector<int> places(tokens.size(), -1);
    std::vector<int> named;
    for (size_t i = 0; i < tokens.size(); ++i) {
        places[i] = tokens[i] ? sources.channelOf(configs[i]) : -1;
        if (places[i] >= 0 && std::find(named.begin(), named.end(), places[i]) == named.end())
            named.push_back(places[i]);
    }
    std::sort(named.begin(), named.end());
    NVC_Device_Capa_s *d = dev->services->device;
    nvc_size_channel_tables(d, std::max<int>(1, int(std::min<size_t>(named.size(), nvc::kMaxListed))));
    if (!d->channelProfiles)
        return;
    NVC_LOG("no channel count given: %d channels from the profiles' video sources", d->channelCount);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i])
            continue;
        const auto at = std::find(named.begin(), named.end(), places[i]);
        const int ch = at == named.end() ? 0 : int(at - named.begin());
        if (ch < d->channelCount)
            putIntoChannel(d->channelProfiles[ch], tokens[i], configs[i]);
    }
}

void copyVideoSource(NVC_Dev_s *dev, NVC_Profile_s &p, const tt__VideoSourceConfiguration *c)
{
    clear(p.vscToken);
    clear(p.vscName);
    clear(p.vscSourceToken);
    setWhole(p.vscToken, c->token, "video source configuration token");
    setWhole(p.vscName, c->Name, "video source configuration name");
    setWhole(p.vscSourceToken, c->SourceToken, "video source token");
    dev->useCount = uint16_t(c->UseCount);
}

void copyAudioSource(NVC_Profile_s &p, const tt__AudioSourceConfiguration *c)
{
    clear(p.ascToken);
    clear(p.ascName);
    clear(p.ascSourceToken);
    setWhole(p.ascToken, c->token, "audio source configuration token");
    setWhole(p.ascName, c->Name, "audio source configuration name");
    setWhole(p.ascSourceToken, c->SourceToken, "audio source token");
}

template <class C>
void copyTokenName(char (&token)[kNvcTokenBytes], char (&name)[kNvcNameBytes], const C *c, const char *what)
{
    clear(token);
    clear(name);
    setWhole(token, c->token, what);
    setWhole(name, c->Name, what);
}

void copyProfile(NVC_Dev_s *dev, NVC_Profile_s &p, const tt__Profile &src)
{
    if (src.VideoSourceConfiguration)
        copyVideoSource(dev, p, src.VideoSourceConfiguration);
    if (src.AudioSourceConfiguration)
        copyAudioSource(p, src.AudioSourceConfiguration);
    if (const tt__VideoEncoderConfiguration *v = src.VideoEncoderConfiguration) {
        copyTokenName(p.vecToken, p.vecName, v, "video encoder configuration token or name");
        p.videoEncoding = videoEncoding(v->Encoding);
        p.width = v->Resolution ? dimension(v->Resolution->Width) : 0;
        p.height = v->Resolution ? dimension(v->Resolution->Height) : 0;
        if (v->RateControl)
            p.frameRateLimit = float(v->RateControl->FrameRateLimit);
    }
    if (const tt__AudioEncoderConfiguration *a = src.AudioEncoderConfiguration) {
        copyTokenName(p.aecToken, p.aecName, a, "audio encoder configuration token or name");
        p.audioEncoding = audioEncoding(a->Encoding);
    }
    if (src.VideoAnalyticsConfiguration)
        copyTokenName(p.vacToken, p.vacName, src.VideoAnalyticsConfiguration, "analytics configuration token or name");
    if (const tt__PTZConfiguration *z = src.PTZConfiguration) {
        clear(p.ptzToken);
        clear(p.ptzNodeToken);
        setWhole(p.ptzToken, z->token, "PTZ configuration token");
        setWhole(p.ptzNodeToken, z->NodeToken, "PTZ node token");
    }
    if (src.MetadataConfiguration)
        copyTokenName(p.metadataToken, p.metadataName, src.MetadataConfiguration, "metadata configuration token or name");
    if (src.Extension) {
        if (const tt__AudioOutputConfiguration *o = src.Extension->AudioOutputConfiguration) {
            copyTokenName(p.aocToken, p.aocName, o, "audio output configuration token or name");
            clear(p.aocOutputToken);
            setWhole(p.aocOutputToken, o->OutputToken, "audio output token");
        }
        if (src.Extension->AudioDecoderConfiguration)
            copyTokenName(p.adcToken, p.adcName, src.Extension->AudioDecoderConfiguration, "audio decoder configuration token or name");
    }
}

void copyProfile2(NVC_Dev_s *dev, NVC_Profile_s &p, const tr2__MediaProfile &src)
{
    setWhole(p.name, src.Name, "profile name");
    const tr2__ConfigurationSet *c = src.Configurations;
    if (!c)
        return;
    if (c->VideoSource)
        copyVideoSource(dev, p, c->VideoSource);
    if (c->AudioSource)
        copyAudioSource(p, c->AudioSource);
    if (const tt__VideoEncoder2Configuration *v = c->VideoEncoder) {
        copyTokenName(p.vecToken, p.vecName, v, "video encoder configuration token or name");
        clear(p.vecEncodingName);
        setWhole(p.vecEncodingName, v->Encoding, "video encoding name");
        if (v->RateControl) {
            p.frameRateLimit = v->RateControl->FrameRateLimit;
            p.bitrateLimit = v->RateControl->BitrateLimit;
        }
        p.width = v->Resolution ? dimension(v->Resolution->Width) : 0;
        p.height = v->Resolution ? dimension(v->Resolution->Height) : 0;
    }
    if (const tt__AudioEncoder2Configuration *a = c->AudioEncoder) {
        copyTokenName(p.aecToken, p.aecName, a, "audio encoder configuration token or name");
        clear(p.aecEncodingName);
        setWhole(p.aecEncodingName, a->Encoding, "audio encoding name");
    }
    if (c->Analytics)
        copyTokenName(p.vacToken, p.vacName, c->Analytics, "analytics configuration token or name");
    if (const tt__PTZConfiguration *z = c->PTZ) {
        clear(p.ptzToken);
        clear(p.ptzNodeToken);
        setWhole(p.ptzToken, z->token, "PTZ configuration token");
        setWhole(p.ptzNodeToken, z->NodeToken, "PTZ node token");
    }
    if (c->Metadata)
        copyTokenName(p.metadataToken, p.metadataName, c->Metadata, "metadata configuration token or name");
    if (const tt__AudioOutputConfiguration *o = c->AudioOutput) {
        copyTokenName(p.aocToken, p.aocName, o, "audio output configuration token or name");
        clear(p.aocOutputToken);
        setWhole(p.aocOutputToken, o->OutputToken, "audio output token");
    }
    if (c->AudioDecoder)
        copyTokenName(p.adcToken, p.adcName, c->AudioDecoder, "audio decoder configuration token or name");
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

// Status of a URI fetch whose reply had no Uri (internal: never returned).
constexpr int kNoUri = -2;
// Status of a URI fetch whose Uri does not fit its field (internal: never returned).
constexpr int kUriTooLong = -3;

const char *mediaAddress(const NVC_Dev_s *dev) { return dev->services->media ? dev->services->media->address : nullptr; }
const char *media2Address(const NVC_Dev_s *dev)
{
    return dev->services->media2 ? dev->services->media2->address : nullptr;
}
bool present(const char *address) { return address && strnlen(address, 2) >= 2; }

// Copies a fetched Uri into a stream entry's field (kNvcUriBytes): a URI
// that does not fit is none (a cut one would ask for another stream).
int storeUri(const char *got, char *uri)
{
    if (!got)
        return kNoUri;
    memset(uri, 0, kNvcUriBytes);
    return nvc::copyWhole(uri, kNvcUriBytes, got, "stream URI") ? 0 : kUriTooLong;
}

// True when the fault of a GetStreamUri says the profile has no stream to
// give (ONVIF's NoProfile, IncompleteConfiguration and InvalidStreamSetup
// subcodes), not that the exchange failed.
bool streamRefused(const soap *s)
{
    if (!s || !s->fault)
        return false;
    auto names = [](const char *qname) {
        if (!qname)
            return false;
        const char *colon = strrchr(qname, ':');
        const char *local = colon ? colon + 1 : qname;
        return strcmp(local, "NoProfile") == 0 || strcmp(local, "IncompleteConfiguration") == 0 ||
               strcmp(local, "InvalidStreamSetup") == 0;
    };
    for (const SOAP_ENV__Code *c = s->fault->SOAP_ENV__Code; c; c = c->SOAP_ENV__Subcode)
        if (names(c->SOAP_ENV__Value))
            return true;
    return names(s->fault->faultcode); // SOAP 1.1
}

// One GetStreamUri over Media into uri: 0, kNoUri, or the status; refused
// (when given) tells whether the device refused the profile (streamRefused).
int mediaStreamUri(NVC_Dev_s *dev, const char *stream, const char *protocol, const char *token, char *uri,
                   bool *refused = nullptr)
{
    char tok[kTokenChars + 1];
    nvc::copyText(tok, sizeof(tok), token);
    int stored = kNoUri;
    const int r = nvc::callService(dev, mediaAddress(dev), "NVC_GetStreamUri", __LINE__, [&](soap *s, const char *url) {
        _trt__GetStreamUriResponse resp{};
        tt__Transport transport{};
        transport.Protocol = const_cast<char *>(protocol);
        tt__StreamSetup setup{};
        setup.Stream = const_cast<char *>(stream);
        setup.Transport = &transport;
        _trt__GetStreamUri req{};
        req.StreamSetup = &setup;
        req.ProfileToken = tok;
        const int e = soap_call___trt__GetStreamUri(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK) // the reply lives in the context: copy it now
            stored = storeUri(resp.MediaUri ? resp.MediaUri->Uri : nullptr, uri);
        if (refused)
            *refused = e != SOAP_OK && streamRefused(s);
        return e;
    });
    return r == 0 ? stored : r;
}

// The same over Media2.
int media2StreamUri(NVC_Dev_s *dev, const char *protocol, const char *token, char *uri, bool *refused = nullptr)
{
    char tok[kTokenChars + 1];
    nvc::copyText(tok, sizeof(tok), token);
    int stored = kNoUri;
    const int r =
        nvc::callService(dev, media2Address(dev), "NVC_Get_tr2_StreamUri", __LINE__, [&](soap *s, const char *url) {
            _tr2__GetStreamUri req{};
            req.Protocol = const_cast<char *>(protocol);
            req.ProfileToken = tok;
            _tr2__GetStreamUriResponse resp{};
            const int e = soap_call___tr2__GetStreamUri(s, url, nullptr, &req, &resp);
            if (e == SOAP_OK)
                stored = storeUri(resp.Uri, uri);
            if (refused)
                *refused = e != SOAP_OK && streamRefused(s);
            return e;
        });
    return r == 0 ? stored : r;
}

// Takes entry e out of its channel; a channel left without streams is no
// longer in use.
void removeEntry(NVC_Channel_s &slot, int e)
{
    std::memmove(slot.entries + e, slot.entries + e + 1, size_t(slot.entryCount - e - 1) * sizeof(*slot.entries));
    --slot.entryCount;
    std::memset(slot.entries + slot.entryCount, 0, sizeof(*slot.entries));
    if (slot.entryCount == 0)
        slot.used = 0;
}

// Fetches the URI of every grouped stream with fetch(entry, &refused); a
// reply without Uri counts as a failure (-1) only when noUriFails. A profile
// whose stream address the device refuses (a profile it cannot stream, such
// as one of metadata only) is no stream: it leaves the grouping and fails
// nothing. An exchange that fails otherwise (an error of the device, no
// answer, credentials) is a failure, and the entry stays.
template <class Fetch>
int fetchGrouped(NVC_Dev_s *dev, const char *(*address)(const NVC_Dev_s *), bool noUriFails, Fetch fetch)
{
    NVC_Device_Capa_s *d = dev->services->device;
    int result = 0;
    for (int c = 0; c < d->channelCount; ++c) {
        NVC_Channel_s &slot = d->channelProfiles[c];
        if (slot.used != 1 || !slot.entries)
            continue;
        for (int e = 0; e < slot.entryCount; ++e) {
            if (!present(address(dev))) {
                NVC_LOG("Invaild parameter! dev");
                return -1;
            }
            bool refused = false;
            const int r = fetch(slot.entries[e], &refused);
            if (r != 0 && refused) {
                NVC_LOG("the stream address of profile %s is refused: not a stream", slot.entries[e].token);
                removeEntry(slot, e--);
            } else if (r == kUriTooLong) {
                // The camera answered: the stream stays with no address, so
                // that its live view says it cannot open, and the login goes on.
                NVC_LOG("the stream address of profile %s does not fit its field: the stream has none",
                        slot.entries[e].token);
            } else if (r == kNoUri) {
                if (noUriFails)
                    result = -1;
            } else if (r != 0) {
                result = r;
            }
        }
    }
    return result;
}

// Checks a single-profile request: -1 (logged) when it cannot be sent.
bool singleRequestValid(const NVC_Dev_s *dev, const NVC_Stream_Uri_s *req, bool media2, const char *fn)
{
    if (!dev || !req) {
        printf("<%s>:(%d) no suche dev\n", fn, __LINE__);
        return false;
    }
    if (!dev->profiles || dev->profileCount + dev->profilesRefused < 1) {
        printf("<%s>:(%d) Invaild parameter! dev\n", fn, __LINE__);
        return false;
    }
    if (req->streamIndex >= uint32_t(dev->profileCount)) {
        // Past the profiles kept: the camera's others were refused for their tokens.
        if (dev->profilesRefused > 0)
            printf("<%s>:(%d) profile %u has no token: the camera's is longer than %d characters or none (refused, "
                   "not cut)\n",
                   fn, __LINE__, req->streamIndex, kNvcTokenBytes - 1);
        else
            printf("<%s>:(%d), stream type error\n", fn, __LINE__);
        return false;
    }
    // The profile asked must have a token: one whose token did not fit its
    // field has none (the others still stream).
    const NVC_Profile_s &p = dev->profiles[req->streamIndex];
    if (!(media2 ? p.token2[0] : p.token[0])) {
        printf("<%s>:(%d) profile %u has no token: the camera's is longer than %d characters or none (refused, not "
               "cut)\n",
               fn, __LINE__, req->streamIndex, kNvcTokenBytes - 1);
        return false;
    }
    return true;
}

} // namespace

namespace {

// Makes the flat table of n profiles (n checked by the caller) and groups
// them; take(entry, profile, vsc) copies one profile, sets vsc to its video
// source configuration and returns its token, or null when the token does not
// fit: that profile is left out of the table, as out of the streams, since no
// request could name it (and a PTZ or setting request picking it would go out
// with no token). A profile without a video
// source (audio only) has no picture to stream: it stays in the flat table
// but is not grouped, unless no profile names a video source at all. A
// profile without a video encoder is kept: Media 1 has no H.265 encoding, so
// cameras list their H.265 streams so.
template <class Profile, class Take>
void storeProfiles(NVC_Dev_s *dev, int n, const Profile *list, Take take)
{
    const bool firstRead = dev->services->device->channelsSorted == 0;
    auto *table = static_cast<NVC_Profile_s *>(calloc(size_t(n > 0 ? n : 1), sizeof(NVC_Profile_s)));
    // A read again (Media2 after Media, a new session) replaces the table.
    free(dev->profiles);
    dev->profiles = table;
    if (!table) {
        dev->profileCount = 0;
        dev->profileCount2 = 0;
        return;
    }
    SourceOrder sources(dev);
    std::vector<const char *> tokens(size_t(n), nullptr);
    std::vector<const tt__VideoSourceConfiguration *> configs(size_t(n), nullptr);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        NVC_Profile_s &entry = table[kept];
        tokens[size_t(kept)] = take(entry, list[i], configs[size_t(kept)]);
        if (tokens[size_t(kept)]) {
            ++kept;
        } else {
            std::memset(&entry, 0, sizeof entry);
            configs[size_t(kept)] = nullptr;
        }
    }
    dev->profilesRefused = n - kept;
    n = kept;
    tokens.resize(size_t(n));
    configs.resize(size_t(n));
    dev->profileCount = n;
    dev->profileCount2 = n;
    if (std::find_if(configs.begin(), configs.end(), [](const auto *c) { return c != nullptr; }) != configs.end()) {
        for (int i = 0; i < n; ++i) {
            if (!configs[size_t(i)] && tokens[size_t(i)]) {
                NVC_LOG("profile %s has no video source: not a stream", tokens[size_t(i)]);
                tokens[size_t(i)] = nullptr;
            }
        }
    }
    NVC_Device_Capa_s *d = dev->services->device;
    if (firstRead && d->channelCount <= 0 && n > 0) {
        groupBySource(dev, tokens, configs, sources);
    } else if (!groupEachBySource(dev, tokens, configs, firstRead, sources)) {
        for (int i = 0; i < n; ++i)
            if (tokens[size_t(i)])
                group(dev, tokens[size_t(i)], configs[size_t(i)], firstRead, sources);
    }
    if (firstRead)
        d->channelsSorted = 1;
}

} // namespace

int NVC_Get_profiles(NVC_Dev_s *dev)
{
    if (!dev || !dev->services || !present(mediaAddress(dev))) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    const int r = nvc::callService(dev, mediaAddress(dev), __func__, __LINE__, [&](soap *s, const char *url) {
        _trt__GetProfiles req{};
        _trt__GetProfilesResponse resp{};
        const int e = soap_call___trt__GetProfiles(s, url, nullptr, &req, &resp);
        dev->useCount = 0;
        const int n = resp.__sizeProfiles;
        if (e != SOAP_OK || n <= 0 || n > nvc::kMaxListed || !resp.Profiles)
            return e;
        // The reply lives in the context: copy it before the context goes.
        storeProfiles(dev, n, resp.Profiles,
                      [&](NVC_Profile_s &p, const tt__Profile &src, const tt__VideoSourceConfiguration *&vsc) {
                          // A profile whose token does not fit whole is no
                          // stream: no request could name it.
                          const bool whole = nvc::copyWhole(p.token, sizeof(p.token), src.token, "profile token");
                          copyProfile(dev, p, src);
                          vsc = src.VideoSourceConfiguration;
                          return whole ? src.token : nullptr;
                      });
        return e;
    });
    if (r != 0)
        dev->useCount = 0;
    return r;
}

int NVC_Get_Profiles2(NVC_Dev_s *dev)
{
    if (!dev || !dev->services || !present(media2Address(dev))) {
        NVC_LOG("Invaild parameter! dev_handle");
        return -1;
    }
    const int r = nvc::callService(dev, media2Address(dev), __func__, __LINE__, [&](soap *s, const char *url) {
        const char *all = "All";
        _tr2__GetProfiles req{};
        req.__sizeType = 1;
        req.Type = const_cast<char **>(&all);
        _tr2__GetProfilesResponse resp{};
        const int e = soap_call___tr2__GetProfiles(s, url, nullptr, &req, &resp);
        dev->useCount = 0;
        const int n = resp.__sizeProfiles;
        if (e != SOAP_OK || n < 0 || n > nvc::kMaxListed || (n > 0 && !resp.Profiles))
            return e;
        storeProfiles(dev, n, resp.Profiles,
                      [&](NVC_Profile_s &p, const tr2__MediaProfile &src, const tt__VideoSourceConfiguration *&vsc) {
                          const bool whole = nvc::copyWhole(p.token2, sizeof(p.token2), src.token, "profile token");
                          copyProfile2(dev, p, src);
                          vsc = src.Configurations ? src.Configurations->VideoSource : nullptr;
                          return whole ? src.token : nullptr;
                      });
        return e;
    });
    if (r != 0)
        dev->useCount = 0;
    return r;
}

namespace {

// Why no profile of the camera became a stream of its first channel: how
// many it lists, how many of them carry a token longer than a token field
// holds (refused, never cut: a cut token names another profile), and how
// many of the others name no video source.
void logNoStream(const NVC_Dev_s *dev, bool media2, const char *fn)
{
    const int refused = dev->profiles ? dev->profilesRefused : 0;
    const int listed = (dev->profiles ? dev->profileCount : 0) + refused;
    if (listed < 1) {
        printf("<%s> the camera lists no %s profile: no stream to open\n", fn, media2 ? "Media2" : "Media");
        fflush(stdout);
        return;
    }
    printf("<%s> none of the camera's %d %s profiles is a stream: %d with a token longer than %d characters or "
           "none (refused, not cut), %d without a video source\n",
           fn, listed, media2 ? "Media2" : "Media", refused, kNvcTokenBytes - 1, listed - refused);
    fflush(stdout);
}

} // namespace

int NVC_GetStreamUriNew(NVC_Dev_s *dev)
{
    if (dev && dev->services && dev->services->device && dev->services->device->channelCount <= 0)
        return 0;
    if (!dev || !hasGrouping(dev)) {
        NVC_LOG("no suche dev");
        return -1;
    }
    if (!dev->profiles || dev->services->device->channelProfiles[0].entryCount < 1) {
        logNoStream(dev, false, __func__);
        return -1;
    }
    return fetchGrouped(dev, mediaAddress, true, [&](NVC_Channel_Stream_s &e, bool *refused) {
        return mediaStreamUri(dev, kStreamTypes[0], kTransports[2], e.token, e.uri, refused);
    });
}

int NVC_Get_tr2_StreamUriNew(NVC_Dev_s *dev)
{
    if (dev && dev->services && dev->services->device && dev->services->device->channelCount <= 0)
        return 0;
    if (!dev || !hasGrouping(dev)) {
        NVC_LOG("no suche dev");
        return -1;
    }
    // The grouped profiles are those whose tokens fit (a first profile whose
    // token did not fit leaves the others).
    if (!dev->profiles || dev->profileCount < 1 || dev->services->device->channelProfiles[0].entryCount < 1) {
        logNoStream(dev, true, __func__);
        return -1;
    }
    return fetchGrouped(dev, media2Address, false, [&](NVC_Channel_Stream_s &e, bool *refused) {
        return media2StreamUri(dev, "RTSP", e.token, e.uri, refused);
    });
}

int NVC_GetStreamUri(NVC_Dev_s *dev, NVC_Stream_Uri_s *req)
{
    if (!singleRequestValid(dev, req, false, __func__))
        return -1;
    const char *stream = req->streamType < 2 ? kStreamTypes[req->streamType] : "";
    const char *protocol = req->protocol < 4 ? kTransports[req->protocol] : "";
    const int r = mediaStreamUri(dev, stream, protocol, dev->profiles[req->streamIndex].token, req->uri);
    return r == kNoUri || r == kUriTooLong ? -1 : r;
}

int NVC_Get_tr2_StreamUri(NVC_Dev_s *dev, NVC_Stream_Uri_s *req)
{
    if (!singleRequestValid(dev, req, true, __func__))
        return -1;
    const int r = media2StreamUri(dev, tr2Protocol(req->protocol), dev->profiles[req->streamIndex].token2, req->uri);
    return r == kNoUri || r == kUriTooLong ? -1 : r;
}
