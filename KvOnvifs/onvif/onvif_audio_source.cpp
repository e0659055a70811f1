// Audio encoder configurations and options (Media and Media2) and the video
// source configuration of a profile with its options (Media). Setters send
// the device's own element back with only the record's fields changed.
#include "onvif_dom.h"

#include <algorithm>
#include <cstring>

using namespace nvc::dom;

namespace {

// Target namespace of the Media requests. Both Media setters, audio encoder and video source, pass
// it to rename so that the element they read can go out as the request's Configuration.
const char *const kAudioTrt = "http://www.onvif.org/ver10/media/wsdl";
const char *const kAudioTr2 = "http://www.onvif.org/ver20/media/wsdl";
// The position is the Media code in Audio_Enc_s::encoding and in the first byte of an option's
// encoding, so the order is part of the interface: "AAC" is 2. The Media2 calls carry the text
// itself and do not use this table.
const char *const kAudioEncodings[] = {"G711", "G726", "AAC"};
// The position is the rotateMode code in both directions: the readers store the index, the setter
// sends the string at that index.
const char *const kRotateModes[] = {"OFF", "ON", "AUTO"};
// Matched byte for byte against the camera's text and sent as they stand, so changing a letter
// would stop a camera's value from being recognised.
const char *const kOrientations[] = {"LensFilp", "AngleFlip", "LensAngle"}; // codes 1, 2, 3

// Exact, case-sensitive lookup. A null text, such as that of an absent element, gives -1 like an
// unknown one; orientationCode relies on that -1 to arrive at 0.
int indexOf(const char *const *names, int n, const char *text)
{
    for (int i = 0; text && i < n; ++i)
        if (strcmp(names[i], text) == 0)
            return i;
    return -1;
}

// N comes from the array itself, so the bound cannot drift from the record's declaration. It also
// means that only real arrays can be passed, not pointers.
template <size_t N>
void setField(char (&dst)[N], const char *src)
{
    // Clearing first means that an absent or refused text leaves an empty field rather than the
    // token or name of an earlier read.
    memset(dst, 0, N);
    // Tokens and names go back to the camera: whole or not at all.
    nvc::copyWholeIf(dst, N, src, "text of an audio or video source configuration");
}

// The items of a list element (BitrateList, SampleRateList) named Items.
void readItems(const soap_dom_element *list, int32_t *out, int32_t *count, bool writeEmpty)
{
    // An absent list leaves the count alone whatever writeEmpty says; that flag matters only for a
    // list that is there but yields no number.
    if (!list)
        return;
    // Counts the stored values, unlike optionCount: of ten numeric items the first eight are kept
    // and the count becomes 8, so it can bound a loop over the array. Items that are not numbers
    // take no slot.
    int n = 0;
    for (const soap_dom_element *c = list->elts; c; c = c->next) {
        long v = 0;
        if (named(c, "Items") && toInt(c->text, &v) && n < kNvcAudioListItems)
            out[n++] = int32_t(v);
    }
    // A Media list without usable items keeps the caller's count, while a Media2 list sets it to
    // 0.
    if (n > 0 || writeEmpty)
        *count = n;
}

// The meaning of out.encoding depends on the service: text for Media2, one code byte for Media.
// With Media, "G711" stores a 0 byte, which must not be taken for an empty string.
void readAudioOption(const soap_dom_element *o, KvNet_AudioEncOption_s &out, bool media2)
{
    const char *encoding = childText(o, "Encoding");
    if (media2) {
        setField(out.encoding, encoding);
    } else {
        const int e = indexOf(kAudioEncodings, 3, encoding);
        // An encoding outside the table leaves the byte as the caller had it, so a record that is
        // not zeroed beforehand can show an older code here.
        if (e >= 0)
            out.encoding[0] = char(e);
    }
    readItems(child(o, "BitrateList"), out.bitrates, &out.bitrateCount, media2);
    readItems(child(o, "SampleRateList"), out.sampleRates, &out.sampleRateCount, media2);
}

// Fills opts from a list of option sets (count as the device gave it).
void storeAudioOptions(KvNet_AudioEncOpts_t *opts, const soap_dom_element *const *sets, int count, bool media2)
{
    // This is the device's number, not the number of filled entries. With 10 sets, optionCount is
    // 10 while only option[0] to option[7] are written, so readers must stop at kNvcAudioOptions.
    opts->optionCount = count;
    // The bound protects both ends: option has kNvcAudioOptions entries, and the Media2 caller
    // passes no more than that many pointers although count may be larger.
    for (int i = 0; i < std::min(count, kNvcAudioOptions); ++i)
        readAudioOption(sets[i], opts->option[i], media2);
}

// Builds the request shared by the Media2 audio calls, whose request types differ but have the
// same two token members. Req appears in no parameter and must be named by the caller; Resp and
// Call are deduced. The response struct is the caller's, so its pointers can still be read after
// the return.
template <class Req, class Resp, class Call>
int getConfig2(soap *s, const char *url, const NVC_Profile_s &p, Resp *resp, Call call)
{
    Req req{};
    // An empty token becomes a null pointer, which leaves the element out of the request; an empty
    // string would send an empty token. The const_cast is needed because the generated structs
    // hold plain char pointers.
    req.ConfigurationToken = const_cast<char *>(p.aecToken[0] ? p.aecToken : nullptr);
    req.ProfileToken = const_cast<char *>(p.token2[0] ? p.token2 : nullptr);
    return call(s, url, nullptr, &req, resp);
}

void setInts(soap_dom_element *c, uint32_t bitrate, uint32_t sampleRate)
{
    setChildInt(c, "Bitrate", long(bitrate));
    setChildInt(c, "SampleRate", long(sampleRate));
}

} // namespace

// Media variant of the options query. Nothing in opts is cleared beforehand, so after a failure,
// or a reply without options, it still holds what the caller put there.
int NVC_Get_Audio_infoOptions(void *handle, KvNet_AudioEncOpts_t *opts)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    // The arguments are evaluated before checked can reject a null pointer, hence the tests on
    // opts and dev here. On success url holds the address to call and p the profile chosen by
    // streamIndex.
    const NVC_Profile_s *p =
        checked(dev, opts, opts ? opts->streamIndex : 0, dev ? mediaAddress(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    // The reply's elements belong to the soap context, so everything wanted from them is copied
    // into opts inside the lambda.
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _trt__GetAudioEncoderConfigurationOptions req{};
        req.ConfigurationToken = const_cast<char *>(p->aecToken[0] ? p->aecToken : nullptr);
        req.ProfileToken = const_cast<char *>(p->token[0] ? p->token : nullptr);
        _trt__GetAudioEncoderConfigurationOptionsResponse resp{};
        const int e = soap_call___trt__GetAudioEncoderConfigurationOptions(s, url, nullptr, &req, &resp);
        // A reply without Options returns SOAP_OK here, so a successful result does not prove that
        // opts was filled.
        if (e != SOAP_OK || !resp.Options)
            return e;
        // The Media reply wraps its sets: an outer Options element holds one inner Options per
        // set. Pointers to the inner ones are gathered without a limit so that their number can be
        // reported in full.
        std::vector<const soap_dom_element *> sets;
        for (const soap_dom_element *c = resp.Options->elts; c; c = c->next)
            if (named(c, "Options"))
                sets.push_back(c);
        if (!sets.empty())
            storeAudioOptions(opts, sets.data(), int(sets.size()), false);
        return e;
    });
}

int NVC_Get_Audio_info(void *handle, Audio_Enc_s *enc)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p =
        checked(dev, enc, enc ? enc->streamIndex : 0, dev ? mediaAddress(dev) : nullptr, url, __func__, __LINE__);
    if (!p || !dev->profiles[0].aecToken[0])
        return -1;
    // Records whether a configuration arrived, since the error code alone cannot tell an empty
    // reply from a filled one. Such an empty success is turned into -1 at the end.
    bool got = false;
    const int r = callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _trt__GetAudioEncoderConfiguration req{};
        req.ConfigurationToken = const_cast<char *>(p->aecToken);
        _trt__GetAudioEncoderConfigurationResponse resp{};
        const int e = soap_call___trt__GetAudioEncoderConfiguration(s, url, nullptr, &req, &resp);
        const soap_dom_element *c = e == SOAP_OK ? resp.Configuration : nullptr;
        got = c != nullptr;
        if (c) {
            const int encoding = indexOf(kAudioEncodings, 3, childText(c, "Encoding"));
            if (encoding >= 0)
                enc->encoding = uint16_t(encoding);
            // One variable serves both numbers. The result of childInt decides whether it is
            // stored, so a missing SampleRate cannot pick up the bitrate.
            long v = 0;
            if (childInt(c, "Bitrate", &v))
                enc->bitrate = uint32_t(v);
            if (childInt(c, "SampleRate", &v))
                enc->sampleRate = uint32_t(v);
        }
        return e;
    });
    return r == 0 && !got ? -1 : r;
}

// Works in three steps handed to readModifyWrite: fetch the camera's configuration, change it in
// place, send it. Elements the record has no field for therefore survive the set.
int NVC_Set_Audio_info(void *handle, Audio_Enc_s *enc)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p =
        checked(dev, enc, enc ? enc->streamIndex : 0, dev ? mediaAddress(dev) : nullptr, url, __func__, __LINE__);
    if (!p || !dev->profiles[0].aecToken[0])
        return -1;
    // The edit step uses this copy, so a change to *enc while the exchanges block cannot mix into
    // the request.
    const Audio_Enc_s in = *enc;
    return readModifyWrite(
        dev, __func__, __LINE__, "tt:AudioEncoderConfiguration",
        [&](soap *s, soap_dom_element **out) {
            _trt__GetAudioEncoderConfiguration req{};
            req.ConfigurationToken = const_cast<char *>(p->aecToken);
            // Only the struct is local to the lambda. The configuration it points to lives in the
            // soap context, which is why the pointer can be handed out and edited in the next
            // step.
            _trt__GetAudioEncoderConfigurationResponse resp{};
            const int e = soap_call___trt__GetAudioEncoderConfiguration(s, url, nullptr, &req, &resp);
            *out = e == SOAP_OK ? resp.Configuration : nullptr;
            return e;
        },
        [&](soap_dom_element *c) {
            // The name the profile gives the configuration, not the reply's
            // (none when it did not fit the profile: the reply's then stays).
            if (p->aecName[0])
                setChildText(c, "Name", p->aecName);
            // Codes outside the table fall back to the first entry: 2 sends "AAC", 7 sends "G711".
            setChildText(c, "Encoding", kAudioEncodings[in.encoding < 3 ? in.encoding : 0]);
            setInts(c, in.bitrate, in.sampleRate);
            rename(c, kAudioTrt, "Configuration");
        },
        [&](soap *s, soap_dom_element *c) {
            // ForcePersistence is carried as text in a plain char pointer, hence a writable array.
            // The audio set asks for persistence; the video source set sends "false".
            char persist[] = "true";
            _trt__SetAudioEncoderConfiguration req{};
            req.Configuration = c;
            req.ForcePersistence = persist;
            _trt__SetAudioEncoderConfigurationResponse resp{};
            return soap_call___trt__SetAudioEncoderConfiguration(s, url, nullptr, &req, &resp);
        });
}

// Media2 variant of the options query: encodings are stored as text, and a list without numbers
// sets its count to 0.
int NVC_Get_AudioEncoderConfigOptions(void *handle, KvNet_AudioEncOpts_t *opts)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    // Cleared before the argument checks, so every failure, even one found before sending, leaves
    // a count of 0. The Media variant does not do this.
    if (opts)
        opts->optionCount = 0;
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p =
        checked(dev, opts, opts ? opts->streamIndex : 0, dev ? media2Address(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tr2__GetAudioEncoderConfigurationOptionsResponse resp{};
        const int e = getConfig2<_tr2__GetAudioEncoderConfigurationOptions>(
            s, url, *p, &resp, soap_call___tr2__GetAudioEncoderConfigurationOptions);
        if (e != SOAP_OK || resp.__sizeOptions <= 0 || !resp.Options)
            return e;
        std::vector<const soap_dom_element *> sets;
        // Only as many pointers as can be stored are gathered, yet the full number is passed on
        // below. storeAudioOptions applies the same limit when it reads them.
        for (int i = 0; i < std::min(resp.__sizeOptions, kNvcAudioOptions); ++i)
            sets.push_back(&resp.Options[i]);
        storeAudioOptions(opts, sets.data(), resp.__sizeOptions, true);
        return e;
    });
}

int NVC_Get_AudioEncoderConfigs(void *handle, KvNet_AudioEncConfig_t *configs)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    // The list record has no index of its own: the profile is chosen by item[0].streamIndex. The
    // loop below never writes streamIndex, so the same record can be used for another call.
    const NVC_Profile_s *p = checked(dev, configs, configs ? configs->item[0].streamIndex : 0,
                                     dev ? media2Address(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tr2__GetAudioEncoderConfigurationsResponse resp{};
        const int e = getConfig2<_tr2__GetAudioEncoderConfigurations>(s, url, *p, &resp,
                                                                      soap_call___tr2__GetAudioEncoderConfigurations);
        if (e != SOAP_OK || resp.__sizeConfigurations <= 0 || !resp.Configurations)
            return e;
        // The device's number, which may exceed the array: for 12 configurations count is 12 and
        // item[0] to item[7] are filled.
        configs->count = resp.__sizeConfigurations;
        for (int i = 0; i < std::min(resp.__sizeConfigurations, 8); ++i) {
            const soap_dom_element *c = &resp.Configurations[i];
            Kv_AudioEncConfig_t &it = configs->item[i];
            // The three texts are emptied when the reply lacks them, whereas the two numbers below
            // keep their earlier values.
            setField(it.name, childText(c, "Name"));
            setField(it.token, attr(c, "token"));
            setField(it.encoding, childText(c, "Encoding"));
            long v = 0;
            if (childInt(c, "Bitrate", &v))
                it.bitrate = uint32_t(v);
            if (childInt(c, "SampleRate", &v))
                it.sampleRate = uint32_t(v);
        }
        return e;
    });
}

int NVC_Set_AudioEncoderConfig(void *handle, Kv_AudioEncConfig_t *config)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p = checked(dev, config, config ? config->streamIndex : 0,
                                     dev ? media2Address(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    // One byte longer than the field and zeroed, so an encoding that fills all 16 bytes without a
    // terminator still ends properly.
    char encoding[sizeof(config->encoding) + 1] = {};
    memcpy(encoding, config->encoding, sizeof(config->encoding));
    const Kv_AudioEncConfig_t in = *config;
    return readModifyWrite(
        dev, __func__, __LINE__, "tt:AudioEncoder2Configuration",
        [&](soap *s, soap_dom_element **out) {
            // The request names the tokens of the profile, and the first configuration in the
            // answer is the one edited. The record's own name and token are not consulted.
            _tr2__GetAudioEncoderConfigurationsResponse resp{};
            const int e = getConfig2<_tr2__GetAudioEncoderConfigurations>(
                s, url, *p, &resp, soap_call___tr2__GetAudioEncoderConfigurations);
            // A configuration listed without a token goes back without one:
            // the device's answer to the set decides.
            *out = e == SOAP_OK && resp.__sizeConfigurations > 0 ? resp.Configurations : nullptr;
            return e;
        },
        [&](soap_dom_element *c) {
            // Sent as the caller wrote it, with no check against kAudioEncodings; the Media setter
            // maps a code instead.
            setChildText(c, "Encoding", encoding);
            setInts(c, in.bitrate, in.sampleRate);
            rename(c, kAudioTr2, "Configuration");
        },
        [&](soap *s, soap_dom_element *c) {
            _tr2__SetAudioEncoderConfiguration req{};
            req.Configuration = c;
            _tr2__SetAudioEncoderConfigurationResponse resp{};
            return soap_call___tr2__SetAudioEncoderConfiguration(s, url, nullptr, &req, &resp);
        });
}

// Each part of the reply is optional and handled on its own: a missing range, rotation or token
// list leaves its fields as the caller had them.
int NVC_Get_VideoSourceConfigOptions(void *handle, KvNet_VideoSourceOpts_t *opts)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p =
        checked(dev, opts, opts ? opts->streamIndex : 0, dev ? mediaAddress(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _trt__GetVideoSourceConfigurationOptions req{};
        req.ConfigurationToken = const_cast<char *>(p->vscToken[0] ? p->vscToken : nullptr);
        req.ProfileToken = const_cast<char *>(p->token[0] ? p->token : nullptr);
        _trt__GetVideoSourceConfigurationOptionsResponse resp{};
        const int e = soap_call___trt__GetVideoSourceConfigurationOptions(s, url, nullptr, &req, &resp);
        const soap_dom_element *o = e == SOAP_OK ? resp.Options : nullptr;
        if (!o)
            return e;
        if (const soap_dom_element *b = child(o, "BoundsRange")) {
            const char *names[] = {"XRange", "YRange", "WidthRange", "HeightRange"};
            // Parallel to names above: entry i of one belongs to entry i of the other, so both
            // must be changed together.
            KvNet_Range_s *ranges[] = {&opts->xRange, &opts->yRange, &opts->widthRange, &opts->heightRange};
            for (int i = 0; i < 4; ++i) {
                long v = 0;
                const soap_dom_element *r = child(b, names[i]);
                if (childInt(r, "Min", &v))
                    ranges[i]->min = int32_t(v);
                if (childInt(r, "Max", &v))
                    ranges[i]->max = int32_t(v);
            }
        }
        if (const soap_dom_element *rot = child(child(o, "Extension"), "Rotate")) {
            int modes = 0;
            for (const soap_dom_element *c = rot->elts; c; c = c->next)
                if (named(c, "Mode")) {
                    const int m = indexOf(kRotateModes, 3, c->text);
                    // An unknown mode is stored as 0, the code of OFF, and still takes its slot.
                    // "OFF", "AUTO" and an unknown text give 0, 2, 0 with a count of 3.
                    if (modes < 3)
                        opts->rotateModes[modes] = m < 0 ? 0 : m;
                    ++modes;
                }
            // Counts all Mode elements, also those beyond the three kept, so readers must limit
            // their loop to the array size.
            opts->rotateModeCount = modes;
            if (const soap_dom_element *list = child(rot, "DegreeList")) {
                int n = 0;
                for (const soap_dom_element *c = list->elts; c; c = c->next) {
                    long v = 0;
                    if (named(c, "Items") && toInt(c->text, &v)) {
                        // The count goes on past the array here, unlike in readItems: eight
                        // numeric items give rotateDegreeCount 8 with the first six stored.
                        if (n < 6)
                            opts->rotateDegrees[n] = int32_t(v);
                        ++n;
                    }
                }
                opts->rotateDegreeCount = n;
            }
        }
        int tokens = 0;
        for (const soap_dom_element *c = o->elts; c; c = c->next)
            if (named(c, "VideoSourceTokensAvailable")) {
                // A token too long for its field leaves an empty slot but is still counted, so an
                // entry below the count can be empty.
                if (tokens < 5)
                    setField(opts->sourceTokens[tokens], c->text);
                ++tokens;
            }
        if (tokens > 0)
            opts->sourceTokenCount = tokens;
        return e;
    });
}

namespace {

// Read step shared by the getter and the setter. *out is null after any failure. The token is sent
// even when empty, not left out as in the options query.
int readSource(soap *s, const char *url, const NVC_Profile_s &p, soap_dom_element **out)
{
    _trt__GetVideoSourceConfiguration req{};
    req.ConfigurationToken = const_cast<char *>(p.vscToken);
    _trt__GetVideoSourceConfigurationResponse resp{};
    const int e = soap_call___trt__GetVideoSourceConfiguration(s, url, nullptr, &req, &resp);
    *out = e == SOAP_OK ? resp.Configuration : nullptr;
    return e;
}

// The order matches the x, y, width, height arrays in both the getter and the setter, which pair
// them by index.
const char *const kBoundNames[] = {"x", "y", "width", "height"};

// The record's codes of a scene orientation's texts: 1 for AUTO, else 0;
// 1..3 for the vendor orientations, else 0.
int32_t modeCode(const char *mode) { return mode && strcmp(mode, "AUTO") == 0 ? 1 : 0; }
// Adding 1 turns the "not found" result -1 into 0 and the positions 0 to 2 into 1 to 3:
// "AngleFlip" is at 1 and gives 2.
int32_t orientationCode(const char *orientation) { return indexOf(kOrientations, 3, orientation) + 1; }

} // namespace

int NVC_Get_VideoSourceInfo(void *handle, Kv_VideoSourceInfo *info)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p =
        checked(dev, info, info ? info->streamIndex : 0, dev ? mediaAddress(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        soap_dom_element *c = nullptr;
        const int e = readSource(s, url, *p, &c);
        // A reply without a configuration returns the call's own code with info unchanged;
        // NVC_Get_Audio_info reports -1 in that case.
        if (!c)
            return e;
        // setField empties its target when given null, so the test is what keeps the caller's name
        // when the reply has none. The same holds for the two tokens below.
        if (const char *t = childText(c, "Name"))
            setField(info->name, t);
        if (const char *t = attr(c, "token"))
            setField(info->token, t);
        if (const char *t = childText(c, "SourceToken"))
            setField(info->sourceToken, t);
        long v = 0;
        if (childInt(c, "UseCount", &v))
            info->useCount = int32_t(v);
        if (const soap_dom_element *b = child(c, "Bounds")) {
            int32_t *fields[] = {&info->bounds.x, &info->bounds.y, &info->bounds.width, &info->bounds.height};
            for (int i = 0; i < 4; ++i)
                if (toInt(attr(b, kBoundNames[i]), &v))
                    *fields[i] = int32_t(v);
        }
        const soap_dom_element *ext = child(c, "Extension");
        if (const soap_dom_element *rot = child(ext, "Rotate")) {
            const int m = indexOf(kRotateModes, 3, childText(rot, "Mode"));
            if (m >= 0)
                info->rotateMode = m;
            if (childInt(rot, "Degree", &v))
                info->rotateDegree = int32_t(v);
            // Scene orientation sits in an Extension inside the Extension, beside Rotate's parent
            // level, but it is read only when Rotate is present. Without a Rotate both orientation
            // fields keep the caller's values.
            if (const soap_dom_element *so = child(child(ext, "Extension"), "SceneOrientation")) {
                const char *mode = childText(so, "Mode");
                if (mode)
                    info->sceneOrientationMode = modeCode(mode);
                if (const char *o = childText(so, "Orientation"))
                    info->lensFlip = orientationCode(o);
            }
        }
        return e;
    });
}

int NVC_Set_VideoSourceInfo(void *handle, Kv_VideoSourceInfo *info)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p =
        checked(dev, info, info ? info->streamIndex : 0, dev ? mediaAddress(dev) : nullptr, url, __func__, __LINE__);
    if (!p)
        return -1;
    // A private copy, because the texts are terminated in it below and the caller's record must
    // stay untouched. It also holds the values steady while the exchanges block.
    Kv_VideoSourceInfo in = *info;
    in.name[sizeof(in.name) - 1] = in.sourceToken[sizeof(in.sourceToken) - 1] = '\0';
    return readModifyWrite(
        dev, __func__, __LINE__, "tt:VideoSourceConfiguration",
        [&](soap *s, soap_dom_element **out) { return readSource(s, url, *p, out); },
        [&](soap_dom_element *c) {
            // An empty name or source token means "keep the camera's", so a caller can leave them
            // blank.
            if (in.name[0])
                setChildText(c, "Name", in.name);
            if (in.sourceToken[0])
                setChildText(c, "SourceToken", in.sourceToken);
            // Bounds are changed only where the camera has them and are not created. All four
            // values come from the record, so one not filled by a read first would send its zeros.
            if (soap_dom_element *b = child(c, "Bounds")) {
                const int32_t values[] = {in.bounds.x, in.bounds.y, in.bounds.width, in.bounds.height};
                for (int i = 0; i < 4; ++i) {
                    // Room enough for any 32-bit value: "-2147483648" takes 11 characters and the
                    // terminator.
                    char text[16];
                    snprintf(text, sizeof(text), "%d", values[i]);
                    setAttr(b, kBoundNames[i], text);
                }
            }
            // Rotate and SceneOrientation come from the record also where
            // the camera's element has none of them yet (the echo puts them
            // in their places). The camera's own configuration is the base,
            // not the record alone: the set replaces the whole configuration,
            // and what the record cannot hold (vendor modes such as a
            // corridor view, lens descriptions, a scene orientation without a
            // rotation) would otherwise be wiped on the camera.
            soap_dom_element *ext = ensureChild(c, "Extension");
            soap_dom_element *rot = ensureChild(ext, "Rotate");
            // A code outside 0 to 2 keeps the camera's mode if there is one. If there is none the
            // element still needs a text, and "OFF" is written.
            const bool known = in.rotateMode >= 0 && in.rotateMode < 3;
            if (known || !child(rot, "Mode"))
                setText(ensureChild(rot, "Mode"), kRotateModes[known ? in.rotateMode : 0]);
            // Written in every case, even when the camera's own mode was kept above.
            setInt(ensureChild(rot, "Degree"), in.rotateDegree);
            soap_dom_element *so = ensureChild(ensureChild(ext, "Extension"), "SceneOrientation");
            // Fault change: a value the caller left as it was read goes back
            // in the camera's own words. The record's codes name only AUTO
            // and three vendor orientations, everything else reads as 0 and
            // would go back as "Close": a camera that gave "Horizon" would
            // be turned, or refuse the whole set.
            const char *mode = childText(so, "Mode");
            if (!mode || modeCode(mode) != in.sceneOrientationMode)
                setText(ensureChild(so, "Mode"), in.sceneOrientationMode == 1 ? "AUTO" : "MANUAL");
            // With "Horizon" on the camera, which codes as 0, lensFlip 0 changes nothing and
            // lensFlip 2 sends "AngleFlip". With "LensAngle", code 3, lensFlip 0 differs and sends
            // "Close".
            const char *orientation = childText(so, "Orientation");
            if (!orientation || orientationCode(orientation) != in.lensFlip)
                setText(ensureChild(so, "Orientation"),
                        in.lensFlip >= 1 && in.lensFlip <= 3 ? kOrientations[in.lensFlip - 1] : "Close");
            rename(c, kAudioTrt, "Configuration");
        },
        [&](soap *s, soap_dom_element *c) {
            char persist[] = "false";
            _trt__SetVideoSourceConfiguration req{};
            req.Configuration = c;
            req.ForcePersistence = persist;
            _trt__SetVideoSourceConfigurationResponse resp{};
            return soap_call___trt__SetVideoSourceConfiguration(s, url, nullptr, &req, &resp);
        });
}
