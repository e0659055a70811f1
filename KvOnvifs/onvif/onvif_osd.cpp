// On-screen display items (Media) and privacy masks (Media2). Items and masks
// are read as element trees; the setters send the camera's own item or mask
// back with only the record's fields changed (onvif_dom.h).
#include "onvif_dom.h"

#include <cstring>
#include <string>
#include <vector>

using namespace nvc::dom;

namespace {

const char *const kOsdTrt = "http://www.onvif.org/ver10/media/wsdl";
const char *const kOsdTr2 = "http://www.onvif.org/ver20/media/wsdl";

constexpr int kOsdOptPositions = 10;
constexpr int kOsdOptTextTypes = 8;
constexpr int kOsdOptFormats = 10;
constexpr int kMaskPoints = 4;
constexpr int kMaskListMax = 99; // larger mask lists are not taken
constexpr int kMaskOptTypes = 3;
constexpr int kMaskOptColors = 16;

const char *const kOsdTypes[] = {"Text", "Image", "Extended"};

// The text of the child local of e into its field when the child is there.
// Kinds, formats and texts of an item go back to the camera when it is set:
// one that does not fit its field is left empty (logged), never cut into
// another value.
template <size_t N>
void copyChildText(char (&dst)[N], const soap_dom_element *e, const char *local, const char *ns = kTt)
{
    const soap_dom_element *c = child(e, local, ns);
    if (c)
        nvc::copyWhole(dst, N, c->text ? c->text : "", local);
}

// Texts of the children local (in tt) of e: the number listed, the first
// max copied into rows of N bytes (a row that does not fit whole is empty:
// a choice offered cut would be a value the camera does not take).
template <size_t N>
int copyList(char (*rows)[N], int max, const soap_dom_element *e, const char *local, const char *ns = kTt)
{
    int n = 0;
    for (const soap_dom_element *c = e ? e->elts : nullptr; c; c = c->next) {
        if (!c->nstr || strcmp(c->nstr, ns) != 0 || strcmp(localOf(c), local) != 0)
            continue;
        if (n < max)
            nvc::copyWhole(rows[n], N, c->text ? c->text : "", local);
        ++n;
    }
    return n;
}

bool readInt(const soap_dom_element *e, int32_t *out)
{
    long v = 0;
    if (!e || !toInt(e->text, &v))
        return false;
    *out = int32_t(v);
    return true;
}

bool readFloatText(const soap_dom_element *e, float *out)
{
    double v = 0;
    if (!e || !toDouble(e->text, &v))
        return false;
    *out = float(v);
    return true;
}

void readColor(const soap_dom_element *color, float *x, float *y, float *z)
{
    attrFloat(color, "X", x);
    attrFloat(color, "Y", y);
    attrFloat(color, "Z", z);
}

// OSDColor (FontColor, BackgroundColor) into a colour and a transparency.
void readOsdColor(const soap_dom_element *osdColor, float *x, float *y, float *z, int32_t *transparent)
{
    if (!osdColor)
        return;
    if (const soap_dom_element *color = child(osdColor, "Color"))
        readColor(color, x, y, z);
    long t = 0;
    if (toInt(attr(osdColor, "Transparent"), &t))
        *transparent = int32_t(t);
}

// An OSD item of a reply into the record. list: a record appended by
// NVC_Get_OSDs (token taken, each Pos coordinate on its own); otherwise the
// caller's record of NVC_Get_OSD (token kept, Pos only with both, TextString
// only with its Type). False when the item's token does not fit whole: an
// item no request could name is left out of the list.
bool readOsd(const soap_dom_element *osd, KvNet_OSD_s *r, bool list)
{
    if (list && !nvc::copyWhole(r->token, sizeof(r->token), attr(osd, "token"), "OSD token"))
        return false;
    if (const char *type = childText(osd, "Type"))
        for (uint32_t i = 0; i < 3; ++i)
            if (strcmp(type, kOsdTypes[i]) == 0)
                r->osdType = i;
    if (const soap_dom_element *pos = child(osd, "Position")) {
        copyChildText(r->positionType, pos, "Type");
        const soap_dom_element *p = child(pos, "Pos");
        float x = 0, y = 0;
        const bool hasX = attrFloat(p, "x", &x);
        const bool hasY = attrFloat(p, "y", &y);
        if (list || (hasX && hasY)) {
            if (hasX)
                r->positionX = x;
            if (hasY)
                r->positionY = y;
        }
    }
    const soap_dom_element *text = child(osd, "TextString");
    if (!text || (!list && !child(text, "Type")))
        return true;
    copyChildText(r->textType, text, "Type");
    copyChildText(r->dateFormat, text, "DateFormat");
    copyChildText(r->timeFormat, text, "TimeFormat");
    copyChildText(r->plainText, text, "PlainText");
    readInt(child(text, "FontSize"), &r->fontSize);
    readOsdColor(child(text, "FontColor"), &r->fontColorX, &r->fontColorY, &r->fontColorZ, &r->fontTransparent);
    readOsdColor(child(text, "BackgroundColor"), &r->backgroundColorX, &r->backgroundColorY, &r->backgroundColorZ,
                 &r->backgroundTransparent);
    return true;
}

// The first colour-space range of a ColorOptions element into min/max pairs.
void readColorRange(const soap_dom_element *colorOptions, float *xMin, float *xMax, float *yMin, float *yMax,
                    float *zMin, float *zMax)
{
    const soap_dom_element *range = child(colorOptions, "ColorspaceRange");
    if (!range)
        return;
    const struct {
        const char *axis;
        float *min, *max;
    } axes[] = {{"X", xMin, xMax}, {"Y", yMin, yMax}, {"Z", zMin, zMax}};
    for (const auto &a : axes)
        if (const soap_dom_element *r = child(range, a.axis)) {
            readFloatText(child(r, "Min"), a.min);
            readFloatText(child(r, "Max"), a.max);
        }
}

void readIntRange(const soap_dom_element *range, int32_t *min, int32_t *max)
{
    if (!range)
        return;
    readInt(child(range, "Min"), min);
    readInt(child(range, "Max"), max);
}

void readOsdOptions(const soap_dom_element *o, KvNet_OSDOpt_s *r)
{
    long total = 0;
    if (toInt(attr(child(o, "MaximumNumberOfOSDs"), "Total"), &total))
        r->maxOsdTotal = int32_t(total);
    r->positionOptionCount = copyList(r->positionOptions, kOsdOptPositions, o, "PositionOption");
    const soap_dom_element *text = child(o, "TextOption");
    if (!text || !child(text, "Type"))
        return;
    r->textTypeCount = copyList(r->textTypes, kOsdOptTextTypes, text, "Type");
    r->dateFormatCount = copyList(r->dateFormats, kOsdOptFormats, text, "DateFormat");
    r->timeFormatCount = copyList(r->timeFormats, kOsdOptFormats, text, "TimeFormat");
    readIntRange(child(text, "FontSizeRange"), &r->fontSizeMin, &r->fontSizeMax);
    if (const soap_dom_element *font = child(text, "FontColor")) {
        readColorRange(child(font, "Color"), &r->fontColorXMin, &r->fontColorXMax, &r->fontColorYMin,
                       &r->fontColorYMax, &r->fontColorZMin, &r->fontColorZMax);
        readIntRange(child(font, "Transparent"), &r->fontTransparentMin, &r->fontTransparentMax);
    }
    if (const soap_dom_element *back = child(text, "BackgroundColor")) {
        readColorRange(child(back, "Color"), &r->backgroundColorXMin, &r->backgroundColorXMax,
                       &r->backgroundColorYMin, &r->backgroundColorYMax, &r->backgroundColorZMin,
                       &r->backgroundColorZMax);
        readIntRange(child(back, "Transparent"), &r->backgroundTransparentMin, &r->backgroundTransparentMax);
    }
}

// FontColor or BackgroundColor of the item from a colour and a transparency
// (0: none); the camera's colour space stays. A camera's item without that
// colour gets none unless the record names one: all zeros is what reading
// such an item leaves, and a colour the camera's OSD did not have may be one
// it cannot show (or refuses).
void writeOsdColor(soap_dom_element *text, const char *local, float x, float y, float z, int32_t transparent,
                   bool create)
{
    if (!create && !child(text, local, kTt) && x == 0 && y == 0 && z == 0 && transparent == 0)
        return;
    soap_dom_element *osdColor = ensureChildNs(text, local, kTt);
    soap_dom_element *color = ensureChildNs(osdColor, "Color", kTt);
    if (!color)
        return;
    setAttrFloat(color, "X", double(x));
    setAttrFloat(color, "Y", double(y));
    setAttrFloat(color, "Z", double(z));
    if (transparent != 0)
        setAttrInt(osdColor, "Transparent", transparent);
    else
        removeAttr(osdColor, "Transparent");
}

void setMember(soap_dom_element *parent, const char *local, const char *text)
{
    setText(ensureChild(parent, local), text);
}

// The record's fields into an item: the camera's own (set) or a new one
// (create); token is the record's, checked whole by sendItem. A text field
// the caller left without its end within the field is sent empty, never
// read past the field.
void writeOsd(soap_dom_element *osd, const KvNet_OSD_s &r, const char *token, const char *sourceToken,
              bool plainText, bool create)
{
    // Fault change: a new item takes the record's token whole (up to the 64
    // characters of a ReferenceToken), where 63 of them named another.
    if (create || token[0])
        setAttr(osd, "token", token);
    setMember(osd, "VideoSourceConfigurationToken", sourceToken);
    if (create)
        setMember(osd, "Type", kOsdTypes[0]);
    else if (r.osdType < 3)
        setMember(osd, "Type", kOsdTypes[r.osdType]);
    soap_dom_element *pos = ensureChildNs(osd, "Position", kTt);
    char field[sizeof(r.plainText)];
    nvc::copyWhole(field, sizeof(r.positionType), r.positionType, "OSD position type");
    if (create || field[0])
        setMember(pos, "Type", field);
    if (soap_dom_element *p = ensureChildNs(pos, "Pos", kTt)) {
        setAttrFloat(p, "x", double(r.positionX));
        setAttrFloat(p, "y", double(r.positionY));
    }
    soap_dom_element *text = ensureChildNs(osd, "TextString", kTt);
    nvc::copyWhole(field, sizeof(r.textType), r.textType, "OSD text type");
    if (create || field[0])
        setMember(text, "Type", field);
    if (plainText) {
        nvc::copyWhole(field, sizeof(r.plainText), r.plainText, "OSD text");
        setMember(text, "PlainText", field);
        removeChildren(text, "DateFormat", kTt);
        removeChildren(text, "TimeFormat", kTt);
    } else {
        nvc::copyWhole(field, sizeof(r.dateFormat), r.dateFormat, "OSD date format");
        setMember(text, "DateFormat", field);
        nvc::copyWhole(field, sizeof(r.timeFormat), r.timeFormat, "OSD time format");
        setMember(text, "TimeFormat", field);
        removeChildren(text, "PlainText", kTt);
    }
    if (r.fontSize != 0)
        setInt(ensureChildNs(text, "FontSize", kTt), r.fontSize);
    else
        removeChildren(text, "FontSize", kTt);
    writeOsdColor(text, "FontColor", r.fontColorX, r.fontColorY, r.fontColorZ, r.fontTransparent, create);
    writeOsdColor(text, "BackgroundColor", r.backgroundColorX, r.backgroundColorY, r.backgroundColorZ,
                  r.backgroundTransparent, create);
}

// ---- masks ---------------------------------------------------------------------

// False when the mask's token does not fit whole: such a mask is left out.
bool readMask(const soap_dom_element *m, KvNet_Masks_s *r)
{
    if (!nvc::copyWhole(r->token, sizeof(r->token), attr(m, "token"), "mask token"))
        return false;
    copyChildText(r->maskType, m, "Type", kOsdTr2);
    const soap_dom_element *polygon = child(m, "Polygon", kOsdTr2);
    if (countChildren(polygon, "Point", kTt) >= kMaskPoints) {
        int i = 0;
        for (const soap_dom_element *p = polygon->elts; p && i < kMaskPoints; p = p->next)
            if (named(p, "Point")) {
                attrFloat(p, "x", &r->points[i][0]);
                attrFloat(p, "y", &r->points[i][1]);
                ++i;
            }
    }
    if (const soap_dom_element *color = child(m, "Color", kOsdTr2))
        readColor(color, &r->colorX, &r->colorY, &r->colorZ);
    if (const soap_dom_element *enabled = child(m, "Enabled", kOsdTr2))
        r->enabled = nvc::isTrue(enabled->text) ? 1 : 0;
    return true;
}

// The mask token slots brought in line with the camera's tokens (in order).
void alignMaskTokens(std::list<std::string> *slots, std::vector<std::string> fresh)
{
    for (std::string &slot : *slots) {
        bool kept = false;
        for (auto it = fresh.begin(); it != fresh.end(); ++it)
            if (!slot.empty() && *it == slot) {
                fresh.erase(it);
                kept = true;
                break;
            }
        if (!kept)
            slot.clear();
    }
    for (const std::string &t : fresh)
        for (std::string &slot : *slots)
            if (slot.empty()) {
                slot = t;
                break;
            }
}

void readMaskOptions(const soap_dom_element *o, KvNet_MaskOpt_s *r)
{
    if (const char *v = attr(o, "RectangleOnly"))
        r->rectangleOnly = nvc::isTrue(v) ? 1 : 0;
    if (const char *v = attr(o, "SingleColorOnly"))
        r->singleColorOnly = nvc::isTrue(v) ? 1 : 0;
    readInt(child(o, "MaxMasks", kOsdTr2), &r->maxMasks);
    readInt(child(o, "MaxPoints", kOsdTr2), &r->maxPoints);
    const int types = countChildren(o, "Types", kOsdTr2);
    if (types >= 1 && types <= kMaskOptTypes)
        copyList(r->types, kMaskOptTypes, o, "Types", kOsdTr2);
    const soap_dom_element *color = child(o, "Color", kOsdTr2);
    readColorRange(color, &r->colorXMin, &r->colorXMax, &r->colorYMin, &r->colorYMax, &r->colorZMin,
                   &r->colorZMax);
    int n = 0;
    for (const soap_dom_element *c = color ? color->elts : nullptr; c && n < kMaskOptColors; c = c->next)
        if (named(c, "ColorList")) {
            readColor(c, &r->colors[n][0], &r->colors[n][1], &r->colors[n][2]);
            ++n;
        }
}

// The record's fields into a mask: the camera's own (set) or a new one
// (create); token is the record's, checked whole by sendItem.
void writeMask(soap_dom_element *m, const KvNet_Masks_s &r, const char *token, const char *sourceToken, bool create)
{
    if (create || token[0])
        setAttr(m, "token", token);
    setText(ensureChildNs(m, "ConfigurationToken", kOsdTr2), sourceToken);
    soap_dom_element *polygon = ensureChildNs(m, "Polygon", kOsdTr2);
    // Exactly the record's four corners: the camera's points changed in place,
    // further points dropped, missing ones added.
    int i = 0;
    for (soap_dom_element **link = polygon ? &polygon->elts : nullptr; link && *link;) {
        soap_dom_element *p = *link;
        if (!named(p, "Point")) {
            link = &p->next;
            continue;
        }
        if (i >= kMaskPoints) {
            *link = p->next;
            continue;
        }
        setAttrFloat(p, "x", double(r.points[i][0]));
        setAttrFloat(p, "y", double(r.points[i][1]));
        ++i;
        link = &p->next;
    }
    for (; polygon && i < kMaskPoints; ++i)
        if (soap_dom_element *p = appendChild(polygon, "Point", kTt)) {
            setAttrFloat(p, "x", double(r.points[i][0]));
            setAttrFloat(p, "y", double(r.points[i][1]));
        }
    char text[sizeof(r.maskType)];
    nvc::copyWhole(text, sizeof(text), r.maskType, "mask type");
    if (create || text[0])
        setText(ensureChildNs(m, "Type", kOsdTr2), text);
    // A camera's mask without a colour (one that blurs or pixelates) gets
    // none unless the record names one: all zeros is what reading it leaves.
    const bool colour = create || child(m, "Color", kOsdTr2) || r.colorX != 0 || r.colorY != 0 || r.colorZ != 0;
    if (soap_dom_element *color = colour ? ensureChildNs(m, "Color", kOsdTr2) : nullptr) {
        setAttrFloat(color, "X", double(r.colorX));
        setAttrFloat(color, "Y", double(r.colorY));
        setAttrFloat(color, "Z", double(r.colorZ));
    }
    setText(ensureChildNs(m, "Enabled", kOsdTr2), r.enabled ? "true" : "false");
}


// The checks of a call on the video source configuration of profile index
// (-1, logged, nothing sent), then call(s, url, source) on a fresh context.
template <class Call>
int onSource(NVC_Dev_s *dev, const void *record, uint32_t index, const char *(*address)(const NVC_Dev_s *),
             const char *fn, int line, Call call)
{
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p = checked(dev, record, index, dev ? address(dev) : nullptr, url, fn, line);
    if (!p)
        return -1;
    char source[kNvcTokenBytes];
    nvc::copyWhole(source, sizeof(source), p->vscToken, "video source configuration token");
    return callOnce(dev, fn, line, [&](soap *s) { return call(s, url, source); });
}

// The checks of a call by token (record given, profiles and the address
// present), then call(s, url, token) on a fresh context.
template <class Call>
int byToken(NVC_Dev_s *dev, const void *record, const char *token, const char *(*address)(const NVC_Dev_s *),
            const char *fn, int line, Call call)
{
    char url[nvc::kUrlBytes];
    if (!dev || !record || !dev->profiles) {
        printf("<%s>:(%d) no suche dev, record or profiles\n", fn, line);
        return -1;
    }
    if (!nvc::serviceUrl(dev, address(dev), url, fn, line))
        return -1;
    // A record's token without its end in the field names no item: nothing is sent.
    char tok[kNvcTokenBytes];
    if (!nvc::copyWhole(tok, sizeof(tok), token, "token of the record"))
        return -1;
    return callOnce(dev, fn, line, [&](soap *s) { return call(s, url, tok); });
}

// Set and create of an item or a mask (element ns:name of the schema type
// type). Create builds a new element with write(element, token, source,
// true) and sends it, its members in the schema's order, with
// create(s, url, element, &reply token); the camera's token goes to token.
// Set reads the camera's own with read(s, url, token, &element), changes it
// with write(element, token, source, false) and sends it back, trimmed to
// what its type takes, with set(s, url, element). A record's token without
// its end in the field sends nothing (-1).
template <class Write, class Create, class Read, class Set>
int sendItem(NVC_Dev_s *dev, const void *record, uint32_t index, const char *(*address)(const NVC_Dev_s *),
             char (&token)[kNvcTokenBytes], bool create, const char *ns, const char *name, const char *type,
             const char *fn, int line, Write write, Create createCall, Read read, Set set)
{
    char url[nvc::kUrlBytes];
    const NVC_Profile_s *p = checked(dev, record, index, dev ? address(dev) : nullptr, url, fn, line);
    if (!p)
        return -1;
    char tok[kNvcTokenBytes];
    if (!nvc::copyWhole(tok, sizeof(tok), token, "token of the record"))
        return -1;
    char source[kNvcTokenBytes];
    nvc::copyWhole(source, sizeof(source), p->vscToken, "video source configuration token");
    if (create) {
        char made[kNvcTokenBytes] = "";
        bool madeWhole = true;
        const int r = callOnce(dev, fn, line, [&](soap *s) {
            soap_dom_element *e = soap_elt_new(s, ns, name);
            if (!e)
                return int(SOAP_EOM);
            write(e, tok, source, true);
            keepSchemaContent(e, type);
            const char *got = nullptr;
            const int err = createCall(s, url, e, &got);
            if (err == SOAP_OK)
                madeWhole = nvc::copyWhole(made, sizeof(made), got, "token the camera made");
            return err;
        });
        // A token of the camera's that does not fit names the new item to
        // nobody: the caller learns that it cannot be reached (-1, logged),
        // its record keeps the token it had.
        if (r == 0 && !madeWhole)
            return -1;
        if (r == 0 && made[0])
            memcpy(token, made, sizeof(made));
        return r;
    }
    return readModifyWrite(
        dev, fn, line, type, [&](soap *s, soap_dom_element **out) { return read(s, url, tok, out); },
        [&](soap_dom_element *e) {
            write(e, tok, source, false);
            rename(e, ns, name);
        },
        [&](soap *s, soap_dom_element *e) { return set(s, url, e); });
}

int sendOsd(NVC_Dev_s *dev, KvNet_OSD_s *osd, int plainText, bool create, const char *fn, int line)
{
    if (!osd)
        return -1;
    const KvNet_OSD_s in = *osd;
    const bool plain = plainText == 1;
    return sendItem(
        dev, osd, osd->streamIndex, mediaAddress, osd->token, create, kOsdTrt, "OSD", "tt:OSDConfiguration", fn, line,
        [&](soap_dom_element *e, const char *tok, const char *source, bool isNew) {
            writeOsd(e, in, tok, source, plain, isNew);
        },
        [](soap *s, const char *url, soap_dom_element *e, const char **token) {
            _trt__CreateOSD req{};
            req.OSD = e;
            _trt__CreateOSDResponse resp{};
            const int err = soap_call___trt__CreateOSD(s, url, nullptr, &req, &resp);
            *token = resp.OSDToken;
            return err;
        },
        [](soap *s, const char *url, char *tok, soap_dom_element **out) {
            _trt__GetOSD req{};
            req.OSDToken = tok;
            _trt__GetOSDResponse resp{};
            const int err = soap_call___trt__GetOSD(s, url, nullptr, &req, &resp);
            *out = err == SOAP_OK ? resp.OSD : nullptr;
            return err;
        },
        [](soap *s, const char *url, soap_dom_element *e) {
            _trt__SetOSD req{};
            req.OSD = e;
            _trt__SetOSDResponse resp{};
            return soap_call___trt__SetOSD(s, url, nullptr, &req, &resp);
        });
}

int sendMask(NVC_Dev_s *dev, KvNet_Masks_s *mask, bool create, const char *fn, int line)
{
    if (!mask)
        return -1;
    const KvNet_Masks_s in = *mask;
    return sendItem(
        dev, mask, mask->streamIndex, media2Address, mask->token, create, kOsdTr2, "Mask", "tr2:Mask", fn, line,
        [&](soap_dom_element *e, const char *tok, const char *source, bool isNew) {
            writeMask(e, in, tok, source, isNew);
        },
        [](soap *s, const char *url, soap_dom_element *e, const char **token) {
            _tr2__CreateMask req{};
            req.Mask = e;
            _tr2__CreateMaskResponse resp{};
            const int err = soap_call___tr2__CreateMask(s, url, nullptr, &req, &resp);
            *token = resp.Token;
            return err;
        },
        [](soap *s, const char *url, char *tok, soap_dom_element **out) {
            _tr2__GetMasks req{};
            req.Token = tok;
            _tr2__GetMasksResponse resp{};
            const int err = soap_call___tr2__GetMasks(s, url, nullptr, &req, &resp);
            *out = nullptr;
            for (int i = 0; err == SOAP_OK && i < resp.__sizeMasks && !*out; ++i) {
                const char *t = attr(&resp.Masks[i], "token");
                if (t && strcmp(t, tok) == 0)
                    *out = &resp.Masks[i];
            }
            return err;
        },
        [](soap *s, const char *url, soap_dom_element *e) {
            _tr2__SetMask req{};
            req.Mask = e;
            _tr2__SetMaskResponse resp{};
            return soap_call___tr2__SetMask(s, url, nullptr, &req, &resp);
        });
}

} // namespace

int NVC_Get_OSDOptions(NVC_Dev_s *dev, KvNet_OSDOpt_s *options)
{
    return onSource(dev, options, options ? options->streamIndex : 0, mediaAddress, __func__, __LINE__,
                    [&](soap *s, const char *url, char *source) {
                        _trt__GetOSDOptions req{};
                        req.ConfigurationToken = source;
                        _trt__GetOSDOptionsResponse resp{};
                        const int e = soap_call___trt__GetOSDOptions(s, url, nullptr, &req, &resp);
                        if (e == SOAP_OK && resp.OSDOptions)
                            readOsdOptions(resp.OSDOptions, options);
                        return e;
                    });
}

int NVC_Get_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd)
{
    return byToken(dev, osd, osd ? osd->token : "", mediaAddress, __func__, __LINE__,
                   [&](soap *s, const char *url, char *tok) {
                       _trt__GetOSD req{};
                       req.OSDToken = tok;
                       _trt__GetOSDResponse resp{};
                       const int e = soap_call___trt__GetOSD(s, url, nullptr, &req, &resp);
                       if (e == SOAP_OK && resp.OSD)
                           readOsd(resp.OSD, osd, false);
                       return e;
                   });
}

int NVC_Get_OSDs(NVC_Dev_s *dev, std::list<KvNet_OSD_s> *list, uint32_t streamIndex)
{
    return onSource(dev, list, streamIndex, mediaAddress, __func__, __LINE__,
                    [&](soap *s, const char *url, char *source) {
                        _trt__GetOSDs req{};
                        req.ConfigurationToken = source;
                        _trt__GetOSDsResponse resp{};
                        const int e = soap_call___trt__GetOSDs(s, url, nullptr, &req, &resp);
                        for (int i = 0; e == SOAP_OK && i < resp.__sizeOSDs && i < kNvcOsdListMax; ++i) {
                            KvNet_OSD_s r{};
                            if (readOsd(&resp.OSDs[i], &r, true))
                                list->push_back(r);
                        }
                        return e;
                    });
}

int NVC_Set_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd, int plainText)
{
    return sendOsd(dev, osd, plainText, false, __func__, __LINE__);
}

int NVC_Cre_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd, int plainText)
{
    return sendOsd(dev, osd, plainText, true, __func__, __LINE__);
}

int NVC_Del_OSD(NVC_Dev_s *dev, KvNet_OSD_s *osd, int /*unused*/)
{
    // A record's token without its end in the field names no item: nothing is deleted.
    char tok[kNvcTokenBytes] = "";
    if (osd && !nvc::copyWhole(tok, sizeof(tok), osd->token, "OSD token of the record"))
        return -1;
    // The profile index is checked as for set and create.
    return onSource(dev, osd, osd ? osd->streamIndex : 0, mediaAddress, __func__, __LINE__,
                    [&](soap *s, const char *url, char *) {
                        _trt__DeleteOSD req{};
                        req.OSDToken = tok;
                        _trt__DeleteOSDResponse resp{};
                        return soap_call___trt__DeleteOSD(s, url, nullptr, &req, &resp);
                    });
}

int NVC_Get_MaskOptions(NVC_Dev_s *dev, KvNet_MaskOpt_s *options)
{
    return onSource(dev, options, options ? options->streamIndex : 0, media2Address, __func__, __LINE__,
                    [&](soap *s, const char *url, char *source) {
                        _tr2__GetMaskOptions req{};
                        req.ConfigurationToken = source;
                        _tr2__GetMaskOptionsResponse resp{};
                        const int e = soap_call___tr2__GetMaskOptions(s, url, nullptr, &req, &resp);
                        if (e == SOAP_OK && resp.Options)
                            readMaskOptions(resp.Options, options);
                        return e;
                    });
}

int NVC_Get_Masks(NVC_Dev_s *dev, std::list<KvNet_Masks_s> *list)
{
    if (dev && !dev->maskTokens)
        return -1;
    return onSource(dev, list, 0, media2Address, __func__, __LINE__, [&](soap *s, const char *url, char *source) {
        _tr2__GetMasks req{};
        req.ConfigurationToken = source;
        _tr2__GetMasksResponse resp{};
        const int e = soap_call___tr2__GetMasks(s, url, nullptr, &req, &resp);
        if (e != SOAP_OK || resp.__sizeMasks < 1 || resp.__sizeMasks > kMaskListMax)
            return e;
        std::vector<std::string> tokens;
        for (int i = 0; i < resp.__sizeMasks; ++i) {
            KvNet_Masks_s r{};
            if (!readMask(&resp.Masks[i], &r))
                continue;
            list->push_back(r);
            if (attr(&resp.Masks[i], "token"))
                tokens.emplace_back(r.token);
        }
        alignMaskTokens(dev->maskTokens, tokens);
        return e;
    });
}

int NVC_Cre_Mask(NVC_Dev_s *dev, KvNet_Masks_s *mask) { return sendMask(dev, mask, true, __func__, __LINE__); }

int NVC_Set_Mask(NVC_Dev_s *dev, KvNet_Masks_s *mask) { return sendMask(dev, mask, false, __func__, __LINE__); }

int NVC_Del_Mask(NVC_Dev_s *dev, KvNet_Masks_s *mask)
{
    return byToken(dev, mask, mask ? mask->token : "", media2Address, __func__, __LINE__,
                   [&](soap *s, const char *url, char *tok) {
                       _tr2__DeleteMask req{};
                       req.Token = tok;
                       _tr2__DeleteMaskResponse resp{};
                       return soap_call___tr2__DeleteMask(s, url, nullptr, &req, &resp);
                   });
}
