// Imaging service (Imaging 2.0): option ranges, image settings (read, modify,
// write on the camera's own element) and focus move options.
#include "onvif_dom.h"

#include <cstring>

using namespace nvc::dom;

namespace {

// Namespace that asEcho gives the settings element before a set sends it.
const char *const kTimg = "http://www.onvif.org/ver20/imaging/wsdl";

// A member path below the settings or options element (one or two names).
struct Path {
    const char *outer;
    const char *inner; // null: outer itself
};

// Takes a const element but returns a writable one, so the read paths and applyRecord share the
// same lookup. Callers take null to mean that the camera sent no such member.
soap_dom_element *at(const soap_dom_element *e, Path p)
{
    soap_dom_element *o = child(e, p.outer);
    return p.inner ? child(o, p.inner) : o;
}

// On a missing element or a text that is no number, returns false and leaves *out as it was. The
// readers below rely on this: a member the camera does not send keeps the value the caller's
// record already had.
bool readFloat(const soap_dom_element *e, float *out)
{
    double d = 0;
    if (!e || !toDouble(e->text, &d))
        return false;
    *out = float(d);
    return true;
}

// Float members of the settings; writable ones are sent from the record.
struct FloatField {
    Path path;
    // A pointer to member lets one table drive both directions: readSettingsInto stores through
    // it, applyRecord reads through it.
    float KvNet_ImagingColor_s::*member;
    // When false, the value is read into the record, but a set sends back the camera's own value
    // whatever the record says.
    bool writable;
};

// A row ties an element path to a record field: {"Exposure", "MinGain"} is the MinGain child of
// Exposure, held in minGain. A new float setting needs just a row here, unless its path has more
// than two names.
const FloatField kFloats[] = {
    {{"Brightness", nullptr}, &KvNet_ImagingColor_s::brightness, true},
    {{"ColorSaturation", nullptr}, &KvNet_ImagingColor_s::colorSaturation, true},
    {{"Contrast", nullptr}, &KvNet_ImagingColor_s::contrast, true},
    {{"Sharpness", nullptr}, &KvNet_ImagingColor_s::sharpness, true},
    {{"BacklightCompensation", "Level"}, &KvNet_ImagingColor_s::backlightLevel, true},
    {{"WideDynamicRange", "Level"}, &KvNet_ImagingColor_s::wdrLevel, true},
    {{"Focus", "DefaultSpeed"}, &KvNet_ImagingColor_s::focusDefaultSpeed, false},
    {{"Focus", "NearLimit"}, &KvNet_ImagingColor_s::focusNearLimit, false},
    {{"Focus", "FarLimit"}, &KvNet_ImagingColor_s::focusFarLimit, false},
    {{"Exposure", "ExposureTime"}, &KvNet_ImagingColor_s::exposureTime, true},
    {{"Exposure", "MinExposureTime"}, &KvNet_ImagingColor_s::minExposureTime, true},
    {{"Exposure", "MaxExposureTime"}, &KvNet_ImagingColor_s::maxExposureTime, true},
    {{"Exposure", "MinGain"}, &KvNet_ImagingColor_s::minGain, true},
    {{"Exposure", "MaxGain"}, &KvNet_ImagingColor_s::maxGain, true},
    {{"WhiteBalance", "CbGain"}, &KvNet_ImagingColor_s::cbGain, true},
    {{"WhiteBalance", "CrGain"}, &KvNet_ImagingColor_s::crGain, true},
    {{"Exposure", "MinIris"}, &KvNet_ImagingColor_s::minIris, true},
    {{"Exposure", "MaxIris"}, &KvNet_ImagingColor_s::maxIris, true},
    {{"Exposure", "Iris"}, &KvNet_ImagingColor_s::iris, true},
};

// Mode members: the value is the index of the text in names.
struct ModeField {
    Path path;
    uint8_t KvNet_ImagingColor_s::*member;
    // The position is the stored value, so reordering the names changes what saved records mean.
    // The order differs between rows: ON is 0 for IrCutFilter but 1 for the BacklightCompensation
    // mode. Null fills the slot of a mode with two values.
    const char *names[3];
};

// The Focus row must stay first: NVC_Get_ImagingParamRange takes kModes[0].names to decode the
// focus modes the camera offers.
const ModeField kModes[] = {
    {{"Focus", "AutoFocusMode"}, &KvNet_ImagingColor_s::autoFocusMode, {"AUTO", "MANUAL", nullptr}},
    {{"IrCutFilter", nullptr}, &KvNet_ImagingColor_s::irCutFilter, {"ON", "OFF", "AUTO"}},
    {{"BacklightCompensation", "Mode"}, &KvNet_ImagingColor_s::backlightMode, {"OFF", "ON", nullptr}},
    {{"WideDynamicRange", "Mode"}, &KvNet_ImagingColor_s::wdrMode, {"OFF", "ON", nullptr}},
    {{"WhiteBalance", "Mode"}, &KvNet_ImagingColor_s::whiteBalanceMode, {"AUTO", "MANUAL", nullptr}},
    {{"Exposure", "Mode"}, &KvNet_ImagingColor_s::exposureMode, {"AUTO", "MANUAL", nullptr}},
};

// The match is exact and case-sensitive; a null or unknown text gives -1. "AUTO" gives 0 with the
// Focus names but 2 with those of IrCutFilter.
int modeIndex(const char *const (&names)[3], const char *text)
{
    for (int i = 0; text && i < 3; ++i)
        if (names[i] && strcmp(names[i], text) == 0)
            return i;
    return -1;
}

// The path leads to an element of the options whose Min and Max children hold the two limits.
struct RangeField {
    Path path;
    float KvNet_ImagingParamRange_s::*min;
    float KvNet_ImagingParamRange_s::*max;
};

const RangeField kRanges[] = {
    {{"BacklightCompensation", "Level"}, &KvNet_ImagingParamRange_s::backlightLevelMin,
     &KvNet_ImagingParamRange_s::backlightLevelMax},
    {{"Brightness", nullptr}, &KvNet_ImagingParamRange_s::brightnessMin, &KvNet_ImagingParamRange_s::brightnessMax},
    {{"ColorSaturation", nullptr}, &KvNet_ImagingParamRange_s::colorSaturationMin,
     &KvNet_ImagingParamRange_s::colorSaturationMax},
    {{"Contrast", nullptr}, &KvNet_ImagingParamRange_s::contrastMin, &KvNet_ImagingParamRange_s::contrastMax},
    {{"Sharpness", nullptr}, &KvNet_ImagingParamRange_s::sharpnessMin, &KvNet_ImagingParamRange_s::sharpnessMax},
    {{"Exposure", "Gain"}, &KvNet_ImagingParamRange_s::gainMin, &KvNet_ImagingParamRange_s::gainMax},
    {{"Exposure", "Iris"}, &KvNet_ImagingParamRange_s::irisMin, &KvNet_ImagingParamRange_s::irisMax},
    {{"WideDynamicRange", "Level"}, &KvNet_ImagingParamRange_s::wdrLevelMin, &KvNet_ImagingParamRange_s::wdrLevelMax},
    {{"WhiteBalance", "YrGain"}, &KvNet_ImagingParamRange_s::yrGainMin, &KvNet_ImagingParamRange_s::yrGainMax},
    {{"WhiteBalance", "YbGain"}, &KvNet_ImagingParamRange_s::ybGainMin, &KvNet_ImagingParamRange_s::ybGainMax},
};

// The noise reduction level: the third extension level of the settings.
soap_dom_element *noiseReduction(const soap_dom_element *settings)
{
    return child(child(child(child(settings, "Extension"), "Extension"), "Extension"), "NoiseReduction");
}

// Null when the service table or its imaging entry is missing; serviceUrl then refuses the call
// and logs it.
const char *imagingAddress(const NVC_Dev_s *dev)
{
    return dev->services && dev->services->imaging ? dev->services->imaging->address : nullptr;
}

// An address counts from two characters on; strnlen looks at no more than two bytes of it.
bool imagingPresent(const char *address) { return address && strnlen(address, 2) >= 2; }

// The video source token of the first profile into tok; null without one
// (profiles not read): the request then goes without a source and the
// camera answers for itself.
char *sourceToken(const NVC_Dev_s *dev, char (&tok)[kNvcTokenBytes], const char *fn)
{
    tok[0] = '\0';
    if (dev->profiles && dev->profileCount > 0)
        nvc::copyWhole(tok, sizeof(tok), dev->profiles[0].vscSourceToken, "video source token");
    if (!tok[0])
        printf("<%s> no video source token (profiles not read)\n", fn);
    // The result points into the caller's tok, which must therefore outlive every attempt that
    // sends it.
    return tok[0] ? tok : nullptr;
}

// The element handed back belongs to the reply on s and is valid only as long as that context. It
// is set on each attempt, so a refused try of the ladder leaves null, not an old pointer.
int getSettings(soap *s, const char *url, char *tok, soap_dom_element **settings)
{
    _timg__GetImagingSettings req{};
    req.VideoSourceToken = tok;
    _timg__GetImagingSettingsResponse resp{};
    const int e = soap_call___timg__GetImagingSettings(s, url, nullptr, &req, &resp);
    *settings = e == SOAP_OK ? resp.ImagingSettings : nullptr;
    return e;
}

// Overwrites the camera's own element with the record's values. A float is written only where its
// element already exists, so a camera is not sent a setting it did not report; a nested mode needs
// just its outer element.
void applyRecord(soap_dom_element *settings, const KvNet_ImagingColor_s &in)
{
    for (const FloatField &f : kFloats)
        if (f.writable)
            if (soap_dom_element *e = at(settings, f.path))
                setFloat(e, double(in.*f.member));
    for (const ModeField &m : kModes) {
        // The range test has to come before the lookup, as names has three slots. With a value of
        // 2, irCutFilter sends "AUTO", while backlightMode finds null there and leaves the
        // camera's mode alone.
        const uint8_t v = in.*m.member;
        if (v >= 3 || !m.names[v]) // not a value of this mode: the camera's stays
            continue;
        // IrCutFilter is the one mode that sits directly below the settings; the others are a
        // child of their group element.
        if (!m.path.inner) {
            setChildText(settings, m.path.outer, m.names[v]);
            continue;
        }
        if (soap_dom_element *parent = child(settings, m.path.outer))
            setText(ensureChild(parent, m.path.inner), m.names[v]);
    }
    if (soap_dom_element *nr = noiseReduction(settings))
        setChildFloat(nr, "Level", double(in.noiseReductionLevel));
}

// Declared ahead because NVC_Get_ImagingColorInfo calls it before its body. The unnamed namespace
// further down is the same one, so both name one function.
void readSettingsInto(const soap_dom_element *cur, KvNet_ImagingColor_s *settings);

// The camera's settings as the echo of a set sends them. Fault change: a set
// that left out what the record does not carry (Exposure Priority, Window,
// Gain, the extensions) would reset those on the camera; the camera's own
// element goes back with only the record's fields changed, holding nothing
// the schema refuses where it stands (a camera that keeps to the schema
// refuses the whole set for one element or attribute). Noise reduction goes
// back with its level alone.
void asEcho(soap_dom_element *settings)
{
    keepSchemaContent(settings, "tt:ImagingSettings20");
    rename(settings, kTimg, "ImagingSettings");
}

} // namespace

// Fills in the limits the camera reports and returns the status of the exchange. Fields it does
// not report keep the caller's values, and a successful reply without options returns success with
// ranges untouched, so callers should set defaults first.
int NVC_Get_ImagingParamRange(NVC_Dev_s *dev, KvNet_ImagingParamRange_s *ranges)
{
    if (!dev || !ranges || !dev->services || !dev->services->device || !imagingPresent(dev->services->device->address)) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    char tok[kNvcTokenBytes];
    // Taken once, outside the lambda: the ladder may run the lambda several times, and each
    // attempt sends the same token.
    char *token = sourceToken(dev, tok, __func__);
    return nvc::callService(dev, imagingAddress(dev), __func__, __LINE__, [&](soap *s, const char *url) {
        _timg__GetOptions req{};
        req.VideoSourceToken = token;
        _timg__GetOptionsResponse resp{};
        const int e = soap_call___timg__GetOptions(s, url, nullptr, &req, &resp);
        const soap_dom_element *o = e == SOAP_OK ? resp.ImagingOptions : nullptr;
        if (!o)
            return e;
        for (const RangeField &r : kRanges)
            if (const soap_dom_element *range = at(o, r.path)) {
                // The two limits are read independently: a camera that sends just Max changes the
                // maximum alone.
                readFloat(child(range, "Min"), &(ranges->*r.min));
                readFloat(child(range, "Max"), &(ranges->*r.max));
            }
        // AutoFocusModes repeats once per mode, so the children are walked by hand. "AUTO" then
        // "MANUAL" gives a count of 2 and modes 0 and 1. Counting goes on past two so that a
        // longer list is recognised and ignored whole, as the array is filled for two at most.
        if (const soap_dom_element *focus = child(o, "Focus")) {
            int modes[2] = {-1, -1};
            int count = 0;
            for (const soap_dom_element *c = focus->elts; c; c = c->next)
                if (named(c, "AutoFocusModes")) {
                    if (count < 2)
                        modes[count] = modeIndex(kModes[0].names, c->text);
                    ++count;
                }
            if (count <= 2) {
                ranges->autoFocusModeCount = int8_t(count);
                for (int i = 0; i < count; ++i)
                    if (modes[i] >= 0)
                        ranges->autoFocusModes[i] = uint8_t(modes[i]);
            }
        }
        return e;
    });
}

// Reads the current settings into the caller's record. Members that are missing or unreadable keep
// their former values, also when the call succeeds.
int NVC_Get_ImagingColorInfo(NVC_Dev_s *dev, KvNet_ImagingColor_s *settings)
{
    if (!dev || !settings) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, imagingAddress(dev), url, __func__, __LINE__))
        return -1;
    char tok[kNvcTokenBytes];
    char *token = sourceToken(dev, tok, __func__);
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        soap_dom_element *cur = nullptr;
        const int e = getSettings(s, url, token, &cur);
        // Copied inside the callback, while the context that holds cur is still there.
        if (cur)
            readSettingsInto(cur, settings);
        return e;
    });
}

// Sends the record's writable fields on top of what the camera holds now. The two exchanges are
// separate, so a change another client makes between them is overwritten by the values just read.
int NVC_Set_ImagingColorInfo(NVC_Dev_s *dev, KvNet_ImagingColor_s *settings)
{
    if (!dev || !settings) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    char url[nvc::kUrlBytes];
    if (!nvc::serviceUrl(dev, imagingAddress(dev), url, __func__, __LINE__))
        return -1;
    char tok[kNvcTokenBytes];
    char *token = sourceToken(dev, tok, __func__);
    // Read, modify, write on two contexts (the first holds the settings while
    // the second sends them). A reply without settings still gets the set,
    // naming the video source alone.
    nvc::Soap readCtx(dev);
    if (!readCtx)
        return -1;
    soap_dom_element *cur = nullptr;
    // The ladder is run directly on readCtx rather than through callService, whose context would
    // be destroyed on return and take cur with it.
    const int r = nvc::ladder(dev, readCtx.get(), __func__, __LINE__,
                              [&] { return getSettings(readCtx.get(), url, token, &cur); });
    // Without a successful read nothing is sent, and the caller gets the status of the read.
    if (r != 0)
        return r;
    // The element is changed once, before the second ladder, so each of its attempts sends the
    // same content.
    if (cur) {
        applyRecord(cur, *settings);
        asEcho(cur);
    }
    // Declared after readCtx and therefore destroyed before it: cur stays valid for as long as
    // this context may send it.
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    return nvc::ladder(dev, s, __func__, __LINE__, [&] {
        _timg__SetImagingSettings req{};
        req.VideoSourceToken = token;
        req.ImagingSettings = cur;
        _timg__SetImagingSettingsResponse resp{};
        return soap_call___timg__SetImagingSettings(s, url, nullptr, &req, &resp);
    });
}

namespace {

// Reads the fields a set does not write as well, such as the focus limits.
void readSettingsInto(const soap_dom_element *cur, KvNet_ImagingColor_s *settings)
{
    for (const FloatField &f : kFloats)
        readFloat(at(cur, f.path), &(settings->*f.member));
    for (const ModeField &m : kModes) {
        const soap_dom_element *e = at(cur, m.path);
        const int v = e ? modeIndex(m.names, e->text) : -1;
        // Reached only for a known text; any other leaves the record's mode as it was.
        if (v >= 0)
            settings->*m.member = uint8_t(v);
    }
    // Handled apart from the table because its path is deeper than the two names a Path holds. A
    // negative level is not taken: -1 leaves the record's value.
    float level = 0;
    if (readFloat(child(noiseReduction(cur), "Level"), &level) && level >= 0)
        settings->noiseReductionLevel = level;
}

} // namespace

// Reads the speed range of continuous focus moves; the other kinds of move in the reply are not
// looked at. Unlike the two settings calls, it requires the profiles to have been read.
int NVC_GetMoveOptions(NVC_Dev_s *dev, KvNet_MoveOptions_s *options)
{
    if (!dev || !options || !dev->profiles) {
        NVC_LOG("Invaild parameter! dev");
        return -1;
    }
    char tok[kNvcTokenBytes];
    char *token = sourceToken(dev, tok, __func__);
    return nvc::callService(dev, imagingAddress(dev), __func__, __LINE__, [&](soap *s, const char *url) {
        _timg__GetMoveOptions req{};
        req.VideoSourceToken = token;
        _timg__GetMoveOptionsResponse resp{};
        const int e = soap_call___timg__GetMoveOptions(s, url, nullptr, &req, &resp);
        const soap_dom_element *speed =
            e == SOAP_OK ? child(child(resp.MoveOptions, "Continuous"), "Speed") : nullptr;
        // Both limits must be readable before either is stored, so the record never mixes a new
        // minimum with an old maximum.
        float min = 0, max = 0;
        if (speed && readFloat(child(speed, "Min"), &min) && readFloat(child(speed, "Max"), &max)) {
            options->continuousSpeedMin = min;
            options->continuousSpeedMax = max;
        }
        return e;
    });
}
