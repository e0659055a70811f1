// Video encoder configurations and options over Media (trt) and Media2 (tr2).
// Setters read the device's element and send it back with only the record's
// fields changed (onvif_dom.h).
#include "onvif_attr_lists.h"
#include "onvif_dom.h"

#include <algorithm>
#include <cstring>

using namespace nvc::dom;

namespace {

const char *const kTrt = "http://www.onvif.org/ver10/media/wsdl";
const char *const kTr2 = "http://www.onvif.org/ver20/media/wsdl";

constexpr uint16_t kOtherEncoding1 = 0xFFFF;
constexpr uint32_t kOtherEncoding2 = 0xFFFFFFFFu;
constexpr int kJpegKept = 32, kMpeg4Kept = 8, kH264Kept = 12;

// A text of a configuration into its field: whole or not at all (empty,
// logged). Tokens, names, encodings and profiles go back to the camera,
// where a cut one names another; an empty profile keeps the camera's.
template <size_t N>
void copyField(char (&dst)[N], const char *src)
{
    memset(dst, 0, N);
    nvc::copyWhole(dst, N, src, "text of a video encoder configuration");
}

uint16_t encoding1(const char *text)
{
    if (!text)
        return kOtherEncoding1;
    if (strcmp(text, "JPEG") == 0)
        return 0;
    if (strcmp(text, "MPEG4") == 0)
        return 1;
    if (strcmp(text, "H264") == 0)
        return 2;
    // Outside Media 1's enumeration, yet written by many H.265 cameras: read
    // as 0xFFFF, it would go back as "H264" at the next set, and a Save of
    // any other field would switch the camera's stream to H.264.
    if (strcmp(text, "H265") == 0)
        return 3;
    return kOtherEncoding1;
}

uint32_t encoding2(const char *text)
{
    static const char *const names[] = {"JPEG", "MPEG4", "H264", "H265"};
    for (uint32_t i = 0; text && i < 4; ++i)
        if (strcmp(text, names[i]) == 0)
            return i;
    return kOtherEncoding2;
}

uint8_t h264Profile(const char *text)
{
    if (!text)
        return 0;
    if (strcmp(text, "Main") == 0 || strcmp(text, "Extended") == 0)
        return 1;
    if (strcmp(text, "High") == 0)
        return 2;
    return 0;
}

bool multicastHasAddress(const soap_dom_element *config)
{
    const soap_dom_element *address = child(child(config, "Multicast"), "Address");
    const char *v4 = childText(address, "IPv4Address");
    const char *v6 = childText(address, "IPv6Address");
    return (v4 && *v4) || (v6 && *v6);
}

// The Media configuration's Multicast and SessionTimeout are required: the
// camera's own are sent back as read, with the members a camera left out
// completed (no address: IPv4 0.0.0.0, port 0, TTL 1, no auto start; no
// session time-out: PT0S), so the request keeps to the schema.
void completeMulticast(soap_dom_element *config)
{
    soap_dom_element *m = ensureChild(config, "Multicast");
    if (!child(m, "Address")) {
        soap_dom_element *a = ensureChild(m, "Address");
        nvc::dom::setText(ensureChild(a, "Type"), "IPv4");
        nvc::dom::setText(ensureChild(a, "IPv4Address"), "0.0.0.0");
    } else if (!child(child(m, "Address"), "Type")) {
        soap_dom_element *a = child(m, "Address");
        nvc::dom::setText(ensureChild(a, "Type"),
                child(a, "IPv6Address") ? "IPv6" : "IPv4");
    }
    if (!child(m, "Port"))
        nvc::dom::setInt(ensureChild(m, "Port"), 0);
    if (!child(m, "TTL"))
        nvc::dom::setInt(ensureChild(m, "TTL"), 1);
    if (!child(m, "AutoStart"))
        nvc::dom::setText(ensureChild(m, "AutoStart"), "false");
    if (!child(config, "SessionTimeout"))
        nvc::dom::setText(ensureChild(config, "SessionTimeout"), "PT0S");
}

void setResolution(soap_dom_element *config, long width, long height)
{
    soap_dom_element *res = ensureChild(config, "Resolution");
    setInt(ensureChild(res, "Width"), width);
    setInt(ensureChild(res, "Height"), height);
}

// One GetVideoEncoderConfiguration for token; *config lives in s.
int getConfig1(soap *s, const char *url, char *tok, soap_dom_element **config)
{
    _trt__GetVideoEncoderConfiguration req{};
    req.ConfigurationToken = tok;
    _trt__GetVideoEncoderConfigurationResponse resp{};
    const int e = soap_call___trt__GetVideoEncoderConfiguration(s, url, nullptr, &req, &resp);
    *config = e == SOAP_OK ? resp.Configuration : nullptr;
    return e;
}

// One GetVideoEncoderConfigurations for the profile; the reply lives in s.
int getConfigs2(soap *s, const char *url, const NVC_Profile_s &p, _tr2__GetVideoEncoderConfigurationsResponse *resp)
{
    _tr2__GetVideoEncoderConfigurations req{};
    req.ConfigurationToken = const_cast<char *>(p.vecToken[0] ? p.vecToken : nullptr);
    req.ProfileToken = const_cast<char *>(p.token2[0] ? p.token2 : nullptr);
    *resp = _tr2__GetVideoEncoderConfigurationsResponse{};
    return soap_call___tr2__GetVideoEncoderConfigurations(s, url, nullptr, &req, resp);
}

// Reads the Media configuration of token, lets change() edit it and sends it
// back; change returns the ForcePersistence value.
template <class Change>
int modifyConfig1(NVC_Dev_s *dev, const char *token, const char *fn, int line, Change change)
{
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, nvc::dom::mediaAddress(dev), url, fn, line))
        return -1;
    char tok[kNvcTokenBytes];
    nvc::copyWhole(tok, sizeof(tok), token, "video encoder configuration token");
    char persist[8] = "false";
    return readModifyWrite(
        dev, fn, line, "tt:VideoEncoderConfiguration",
        [&](soap *s, soap_dom_element **out) { return getConfig1(s, url, tok, out); },
        [&](soap_dom_element *config) {
            strcpy(persist, change(config) ? "true" : "false");
            rename(config, kTrt, "Configuration");
        },
        [&](soap *s, soap_dom_element *config) {
            _trt__SetVideoEncoderConfiguration req{};
            req.Configuration = config;
            req.ForcePersistence = persist;
            _trt__SetVideoEncoderConfigurationResponse resp{};
            return soap_call___trt__SetVideoEncoderConfiguration(s, url, nullptr, &req, &resp);
        });
}

void readEnc(const soap_dom_element *c, Video_Enc_s *out)
{
    if (const char *e = childText(c, "Encoding"))
        out->encoding = encoding1(e);
    long v = 0;
    double d = 0;
    if (const soap_dom_element *res = child(c, "Resolution")) {
        if (childInt(res, "Width", &v))
            out->width = uint16_t(v);
        if (childInt(res, "Height", &v))
            out->height = uint16_t(v);
    }
    if (childDouble(c, "Quality", &d))
        out->quality = float(d);
    if (const soap_dom_element *rc = child(c, "RateControl")) {
        if (childInt(rc, "FrameRateLimit", &v))
            out->frameRateLimit = uint16_t(v);
        if (childInt(rc, "BitrateLimit", &v))
            out->bitrateLimit = uint16_t(v);
    }
    if (const soap_dom_element *h = child(c, "H264")) {
        if (childInt(h, "GovLength", &v))
            out->govLength = uint8_t(v);
        if (const char *p = childText(h, "H264Profile"))
            out->h264Profile = h264Profile(p);
    }
}

void readConfig2Item(const soap_dom_element *c, KvNet_VideoEncConfigItem_s &it)
{
    copyField(it.name, childText(c, "Name"));
    copyField(it.token, attr(c, "token"));
    copyField(it.encoding, childText(c, "Encoding"));
    copyField(it.profile, attr(c, "Profile"));
    long v = 0;
    double d = 0;
    if (const soap_dom_element *res = child(c, "Resolution")) {
        if (childInt(res, "Width", &v))
            it.width = int32_t(v);
        if (childInt(res, "Height", &v))
            it.height = int32_t(v);
    }
    if (const soap_dom_element *rc = child(c, "RateControl")) {
        if (childDouble(rc, "FrameRateLimit", &d))
            it.frameRateLimit = float(d);
        if (childInt(rc, "BitrateLimit", &v))
            it.bitrateLimit = int32_t(v);
        it.constantBitRate = nvc::isTrue(attr(rc, "ConstantBitRate")) ? 1 : 0;
    }
    if (nvc::dom::toInt(attr(c, "GovLength"), &v))
        it.govLength = int32_t(v);
    it.quality = childDouble(c, "Quality", &d) ? float(d) : 0.0f;
}

void readIntRange(const soap_dom_element *e, KvNet_Range_s &r)
{
    long v = 0;
    if (childInt(e, "Min", &v))
        r.min = int32_t(v);
    if (childInt(e, "Max", &v))
        r.max = int32_t(v);
}

// Counts every ResolutionsAvailable child and keeps the first `kept`.
int readResolutions(const soap_dom_element *e, KvNet_Resolution_s *out, int kept)
{
    int count = 0;
    for (const soap_dom_element *c = e ? e->elts : nullptr; c; c = c->next) {
        if (!named(c, "ResolutionsAvailable"))
            continue;
        if (count < kept) {
            long v = 0;
            if (childInt(c, "Width", &v))
                out[count].width = int32_t(v);
            if (childInt(c, "Height", &v))
                out[count].height = int32_t(v);
        }
        ++count;
    }
    return count;
}

void readBlock(const soap_dom_element *e, KvNet_VideoEncOptsBlock_s &b, int kept, bool gov)
{
    b.resolutionCount = readResolutions(e, b.resolution, kept);
    if (gov)
        readIntRange(child(e, "GovLengthRange"), b.govLengthRange);
    readIntRange(child(e, "FrameRateRange"), b.frameRateRange);
    readIntRange(child(e, "EncodingIntervalRange"), b.encodingIntervalRange);
}

void readOptions2Item(const soap_dom_element *o, KvNet_VideoEnc2OptsItem_s &it, const char *fn)
{
    if (const soap_dom_element *q = child(o, "QualityRange")) {
        double d = 0;
        if (childDouble(q, "Min", &d))
            it.qualityRange.min = float(d);
        if (childDouble(q, "Max", &d))
            it.qualityRange.max = float(d);
    }
    copyField(it.encoding, childText(o, "Encoding"));
    it.resolutionCount = readResolutions(o, it.resolution, kNvcResolutions);
    readIntRange(child(o, "BitrateRange"), it.bitrateRange);
    it.constantBitRateSupported = nvc::isTrue(attr(o, "ConstantBitRateSupported")) ? 1 : 0;
    memset(it.profiles, 0, sizeof(it.profiles));
    it.profileCount = uint8_t(nvc::parseProfiles(attr(o, "ProfilesSupported"), &it.profiles[0][0],
                                                 sizeof(it.profiles[0]), kNvcEnc2Profiles));
    if (const char *gov = attr(o, "GovLengthRange"))
        if (!nvc::parseIntRange(gov, &it.govLengthRange.min, &it.govLengthRange.max))
            printf("<%s>:(%d) GovLengthRange \"%.32s\" is not two numbers\n", fn, __LINE__, gov);
    nvc::parseFrameRates(attr(o, "FrameRatesSupported"), it.frameRates);
}

} // namespace

int NVC_Get_Video_info(NVC_Dev_s *dev, Video_Enc_s *enc)
{
    if (!dev || !enc) {
        NVC_LOG("no suche dev");
        return -1;
    }
    const NVC_Profile_s *p = profileAt(dev, enc->streamIndex, __func__, __LINE__);
    if (!p || !p->vecToken[0])
        return -1;
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, nvc::dom::mediaAddress(dev), url, __func__, __LINE__))
        return -1;
    char tok[kNvcTokenBytes];
    nvc::copyWhole(tok, sizeof(tok), p->vecToken, "video encoder configuration token");
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        soap_dom_element *config = nullptr;
        const int e = getConfig1(s, url, tok, &config);
        if (config)
            readEnc(config, enc);
        return e;
    });
}

int NVC_Set_Video_info(NVC_Dev_s *dev, Video_Enc_s *enc)
{
    if (!dev || !enc) {
        NVC_LOG("no suche dev");
        return -1;
    }
    const NVC_Profile_s *p = profileAt(dev, enc->streamIndex, __func__, __LINE__);
    if (!p || !dev->profiles[0].vecToken[0])
        return -1;
    const Video_Enc_s in = *enc;
    return modifyConfig1(dev, p->vecToken, __func__, __LINE__, [&](soap_dom_element *c) {
        const char *name = childText(c, "Name");
        if (!name || !*name)
            setText(ensureChild(c, "Name"), p->vecName);
        setAttr(c, "token", p->vecToken);
        // Fault change: an encoding and an H.264 profile the caller left as
        // they were read go back in the camera's own words. The record's
        // codes are fewer than the texts ("Extended" reads as Main, a text
        // outside the enumeration as 0xFFFF): written from the code, a Save
        // of the camera's other settings would change its stream.
        const char *encoding = childText(c, "Encoding");
        if (!encoding || encoding1(encoding) != in.encoding)
            setText(ensureChild(c, "Encoding"),
                    in.encoding == 0   ? "JPEG"
                    : in.encoding == 1 ? "MPEG4"
                    // H.265 goes back as it was read (see encoding1): a Save
                    // does not switch an H.265 camera to H.264.
                    : in.encoding == 3 ? "H265"
                                       : "H264");
        setResolution(c, in.width, in.height);
        setFloat(ensureChild(c, "Quality"), in.quality);
        if (soap_dom_element *rc = child(c, "RateControl")) {
            setInt(ensureChild(rc, "FrameRateLimit"),
                   in.frameRateLimit);
            setInt(ensureChild(rc, "BitrateLimit"),
                   in.bitrateLimit);
        }
        // The H.264 part goes to a configuration that had one or is now H.264:
        // a JPEG or H.265 one read without it gets none.
        const char *sent = childText(c, "Encoding");
        soap_dom_element *h = child(c, "H264");
        if (!h && sent && strcmp(sent, "H264") == 0)
            h = ensureChild(c, "H264");
        if (h) {
            setInt(ensureChild(h, "GovLength"), in.govLength);
            const char *profile = childText(h, "H264Profile");
            if (!profile || h264Profile(profile) != in.h264Profile)
                setText(ensureChild(h, "H264Profile"),
                        in.h264Profile == 2 ? "High" : in.h264Profile == 1 ? "Main" : "Baseline");
        }
        completeMulticast(c);
        return true;
    });
}

int NVC_Get_VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev || !stream || stream->streamIndex > 0xFF) { // Video_Enc_s holds an 8-bit index
        NVC_LOG("no suche dev or stream index");
        return -1;
    }
    Video_Enc_s enc{};
    enc.streamIndex = uint8_t(stream->streamIndex);
    const int r = NVC_Get_Video_info(dev, &enc);
    if (r != 0) {
        NVC_LOG("NVC_Get_Video_info failed: %d", r);
        return r;
    }
    stream->height = enc.height;
    stream->width = enc.width;
    stream->frameRate = enc.frameRateLimit;
    stream->bitrate = enc.bitrateLimit;
    stream->encodingType = enc.encoding;
    stream->quality = enc.quality;
    stream->govLength = enc.govLength;
    return 0;
}

int NVC_Set_VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev || !stream) {
        NVC_LOG("no suche dev");
        return -1;
    }
    const NVC_Profile_s *p = profileAt(dev, stream->streamIndex, __func__, __LINE__);
    if (!p)
        return -1;
    const KvNet_VideoStream_s in = *stream;
    return modifyConfig1(dev, p->vecToken, __func__, __LINE__, [&](soap_dom_element *c) {
        const char *name = childText(c, "Name");
        if (!name || !*name)
            setText(ensureChild(c, "Name"), p->vecToken);
        setResolution(c, long(in.width), long(in.height));
        setFloat(ensureChild(c, "Quality"), in.quality);
        if (soap_dom_element *rc = child(c, "RateControl")) {
            setInt(ensureChild(rc, "FrameRateLimit"),
                   long(in.frameRate));
            setInt(ensureChild(rc, "BitrateLimit"),
                   long(in.bitrate));
        }
        const bool persist = multicastHasAddress(c); // the camera's own address, before any completion
        completeMulticast(c);
        return persist;
    });
}

int NVC_Get_VideoEncoderConfigs(void *handle, KvNet_VideoEncConfig_t *configs)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p = checked(dev, configs, configs ? configs->item[0].streamIndex : 0,
                                     dev ? nvc::dom::media2Address(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tr2__GetVideoEncoderConfigurationsResponse resp{};
        const int e = getConfigs2(s, url, *p, &resp);
        if (e != SOAP_OK || resp.__sizeConfigurations <= 0 || !resp.Configurations)
            return e;
        configs->count = resp.__sizeConfigurations;
        const int kept = std::min(resp.__sizeConfigurations, kNvcEncConfigs);
        for (int i = 0; i < kept; ++i)
            readConfig2Item(&resp.Configurations[i], configs->item[i]);
        return e;
    });
}

int NVC_Get_H265VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream)
{
    if (!handle || !stream) {
        NVC_LOG("no suche dev");
        return -1;
    }
    KvNet_VideoEncConfig_t list{};
    list.item[0].streamIndex = stream->streamIndex;
    const int r = NVC_Get_VideoEncoderConfigs(handle, &list);
    if (r != 0) {
        NVC_LOG("NVC_Get_VideoEncoderConfigs failed: %d", r);
        return r;
    }
    if (list.count <= 0) {
        NVC_LOG("the device listed no configuration");
        return -1;
    }
    const KvNet_VideoEncConfigItem_s &it = list.item[0];
    stream->height = uint32_t(it.height);
    stream->width = uint32_t(it.width);
    stream->frameRate = it.frameRateLimit > 0 ? uint32_t(it.frameRateLimit) : 0;
    stream->bitrate = uint32_t(it.bitrateLimit);
    stream->encodingType = encoding2(it.encoding);
    stream->constantBitRate = it.constantBitRate;
    stream->quality = it.quality;
    copyField(stream->profile, it.profile);
    stream->govLength = uint32_t(it.govLength);
    return 0;
}

int NVC_Set_H265VideoStreamInfo(void *handle, KvNet_VideoStream_s *stream)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p = checked(dev, stream, stream ? stream->streamIndex : 0,
                                     dev ? nvc::dom::media2Address(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    const KvNet_VideoStream_s in = *stream;
    char profile[sizeof(in.profile) + 1] = {};
    memcpy(profile, in.profile, sizeof(in.profile));
    return readModifyWrite(
        dev, __func__, __LINE__, "tt:VideoEncoder2Configuration",
        [&](soap *s, soap_dom_element **out) {
            _tr2__GetVideoEncoderConfigurationsResponse resp{};
            const int e = getConfigs2(s, url, *p, &resp);
            *out = e == SOAP_OK && resp.__sizeConfigurations > 0 ? resp.Configurations : nullptr;
            return e;
        },
        [&](soap_dom_element *c) {
            static const char *const kNames[] = {"JPEG", "MPEG4", "H264", "H265"};
            if (in.encodingType < 4) // another value keeps the device's encoding
                setText(ensureChild(c, "Encoding"), kNames[in.encodingType]);
            if (profile[0])
                setAttr(c, "Profile", profile);
            setFloat(ensureChild(c, "Quality"), in.quality);
            if (attr(c, "GovLength") && in.govLength != 0) {
                char gov[16];
                snprintf(gov, sizeof(gov), "%u", in.govLength);
                setAttr(c, "GovLength", gov);
            }
            setResolution(c, long(in.width), long(in.height));
            // A configuration without rate control (it is optional) gets none
            // unless the record names a rate: zeros are what reading it leaves.
            soap_dom_element *rc = child(c, "RateControl");
            if (!rc && (in.frameRate != 0 || in.bitrate != 0 || in.constantBitRate))
                rc = ensureChild(c, "RateControl");
            if (rc) {
                setFloat(ensureChild(rc, "FrameRateLimit"), double(in.frameRate));
                setInt(ensureChild(rc, "BitrateLimit"), long(in.bitrate));
                if (attr(rc, "ConstantBitRate") || in.constantBitRate)
                    setAttr(rc, "ConstantBitRate", in.constantBitRate ? "true" : "false");
            }
            rename(c, kTr2, "Configuration");
        },
        [&](soap *s, soap_dom_element *c) {
            _tr2__SetVideoEncoderConfiguration req{};
            req.Configuration = c;
            _tr2__SetVideoEncoderConfigurationResponse out{};
            return soap_call___tr2__SetVideoEncoderConfiguration(s, url, nullptr, &req, &out);
        });
}

int NVC_Get_VideoEncoderConfigOptions(void *handle, KvNet_VideoEncOpts_t *opts)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev || !opts) {
        NVC_LOG("no suche dev");
        return -1;
    }
    const NVC_Profile_s *p = profileAt(dev, opts->streamIndex, __func__, __LINE__);
    if (!p)
        return -1;
    char configToken[kNvcTokenBytes], profileToken[kNvcTokenBytes];
    nvc::copyWhole(configToken, sizeof(configToken), p->vecToken, "video encoder configuration token");
    nvc::copyWhole(profileToken, sizeof(profileToken), p->token, "profile token");
    return nvc::callService(dev, nvc::dom::mediaAddress(dev), __func__, __LINE__, [&](soap *s, const char *url) {
        _trt__GetVideoEncoderConfigurationOptions req{};
        req.ConfigurationToken = configToken[0] ? configToken : nullptr;
        req.ProfileToken = profileToken[0] ? profileToken : nullptr;
        _trt__GetVideoEncoderConfigurationOptionsResponse resp{};
        const int e = soap_call___trt__GetVideoEncoderConfigurationOptions(s, url, nullptr, &req, &resp);
        const soap_dom_element *o = e == SOAP_OK ? resp.Options : nullptr;
        if (!o)
            return e;
        if (const soap_dom_element *q = child(o, "QualityRange")) {
            long v = 0;
            if (childInt(q, "Min", &v))
                opts->qualityMin = int32_t(v);
            if (childInt(q, "Max", &v))
                opts->qualityMax = int32_t(v);
        }
        if (const soap_dom_element *j = child(o, "JPEG"))
            readBlock(j, opts->jpeg, kJpegKept, false);
        if (const soap_dom_element *m = child(o, "MPEG4"))
            readBlock(m, opts->mpeg4, kMpeg4Kept, true);
        if (const soap_dom_element *h = child(o, "H264")) {
            readBlock(h, opts->h264, kH264Kept, true);
            readIntRange(child(child(child(o, "Extension"), "H264"), "BitrateRange"), opts->h264.bitrateRange);
        }
        return e;
    });
}

int NVC_Get_VideoEncoder2ConfigOptions(void *handle, KvNet_VideoEnc2Opts_t *opts)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev || !opts) {
        NVC_LOG("no suche dev");
        return -1;
    }
    const NVC_Profile_s *p = profileAt(dev, opts->item[0].streamIndex, __func__, __LINE__);
    if (!p)
        return -1;
    char configToken[kNvcTokenBytes], profileToken[kNvcTokenBytes];
    nvc::copyWhole(configToken, sizeof(configToken), p->vecToken, "video encoder configuration token");
    nvc::copyWhole(profileToken, sizeof(profileToken), p->token2, "profile token");
    return nvc::callService(dev, nvc::dom::media2Address(dev), __func__, __LINE__, [&](soap *s, const char *url) {
        _tr2__GetVideoEncoderConfigurationOptions req{};
        req.ConfigurationToken = configToken[0] ? configToken : nullptr;
        req.ProfileToken = profileToken[0] ? profileToken : nullptr;
        _tr2__GetVideoEncoderConfigurationOptionsResponse resp{};
        const int e = soap_call___tr2__GetVideoEncoderConfigurationOptions(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK || resp.__sizeOptions < 0 || (resp.__sizeOptions > 0 && !resp.Options))
            return e;
        opts->count = resp.__sizeOptions;
        const int kept = std::min(resp.__sizeOptions, kNvcEnc2OptionSets);
        for (int i = 0; i < kept; ++i)
            readOptions2Item(&resp.Options[i], opts->item[i], "NVC_Get_VideoEncoder2ConfigOptions");
        return e;
    });
}
