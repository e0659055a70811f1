// What a setter sends back of a device's element (see onvif_schema_echo.h).
#include "onvif_schema_echo.h"

#include "onvif_dom.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Namespace of the members of tr2:Mask, the one row whose members are not in nvc::dom::kTt. A
// child is matched by comparing this string exactly with the namespace the parsed node carries, so
// the prefix a device chose plays no part.
const char *const kEchoTr2 = "http://www.onvif.org/ver20/media/wsdl";
const char *const kEchoXsi = "http://www.w3.org/2001/XMLSchema-instance";

// The namespaces an element wildcard takes (its namespace attribute).
enum class Wildcard : uint8_t {
    none,   // a member, no wildcard
    other,  // ##other: a namespace that is neither the type's nor none
    target, // ##targetNamespace: the type's own namespace
    any,    // ##any: any element, one without a namespace too
};

// One particle of a type's sequence: a member or an element wildcard.
struct Particle {
    // Null here is what tells a wildcard from a member: keepContent and schemaEchoTable both test
    // the name, not the wildcard field.
    const char *name = nullptr; // the member's local name; null: a wildcard
    // Has to match the name of a row in kTypes letter for letter. A name without a row is handled
    // like a null one: keepContent then treats the member as a simple type and cuts off its
    // children and attributes.
    const char *type = nullptr; // the member's type in the table; null: a simple type
    Wildcard wildcard = Wildcard::none;
    // When false, the first child this particle takes is kept and later ones are dropped. For a
    // wildcard that counts all the elements it takes together, whatever their names.
    bool many = false; // more than one may stand here
};

// Leaving out the type marks a simple type, whose element is later reduced by keepValue. The
// plural form below has no such default, so a repeatable member must name its type.
constexpr Particle member(const char *name, const char *type = nullptr) { return {name, type, Wildcard::none, false}; }
constexpr Particle members(const char *name, const char *type) { return {name, type, Wildcard::none, true}; }
constexpr Particle kAnyElements{nullptr, nullptr, Wildcard::any, true};
// The single form, used for tt:ItemList/ElementItem: of several child elements there, the first is
// kept and the others go.
constexpr Particle kAnyElement{nullptr, nullptr, Wildcard::any, false};
constexpr Particle kOtherElements{nullptr, nullptr, Wildcard::other, true};
constexpr Particle kOwnElements{nullptr, nullptr, Wildcard::target, true};

// One row of the table. The order of the rows among themselves does not matter to the lookup, but
// the order of the particles within a row is the order in which the children are sent.
struct SchemaType {
    // The lookup key. It is compared as plain text, so the "tt:" or "tr2:" in it is part of the
    // key and is not resolved to a namespace.
    const char *name;
    // Also the namespace against which the row's ##other and ##targetNamespace wildcards are
    // judged, so a wrong value would change what both members and wildcards accept.
    const char *ns; // the namespace of its members
    // The list refers to an array it does not own. The rows are aggregates initialised at
    // namespace scope, which gives those arrays the lifetime of the table. A constructor taking
    // the lists as parameters would end that, leaving the row pointing at arrays already gone.
    std::initializer_list<Particle> content;
    std::initializer_list<const char *> attributes; // unqualified
    // True lets through attributes not listed above, qualified or not. Default namespace
    // declarations and schema-instance attributes are removed before this is looked at.
    bool anyAttribute;
    // Read only by schemaEchoTable, which marks the row for the comparison with the schema. It has
    // no effect on the trimming.
    bool narrowed = false; // takes less than the schema: see its row
};

// The schema types of the elements the setters echo and of every member
// type below them, with their particles in the schema's order. Types of no
// name in the schema (an element's own type) are named "type/element".
const SchemaType kTypes[] = {
    // PTZ configuration (PTZ service SetConfiguration).
    {"tt:PTZConfiguration", nvc::dom::kTt,
     {member("Name"), member("UseCount"), member("NodeToken"), member("DefaultAbsolutePantTiltPositionSpace"),
      member("DefaultAbsoluteZoomPositionSpace"), member("DefaultRelativePanTiltTranslationSpace"),
      member("DefaultRelativeZoomTranslationSpace"), member("DefaultContinuousPanTiltVelocitySpace"),
      member("DefaultContinuousZoomVelocitySpace"), member("DefaultPTZSpeed", "tt:PTZSpeed"),
      member("DefaultPTZTimeout"), member("PanTiltLimits", "tt:PanTiltLimits"),
      member("ZoomLimits", "tt:ZoomLimits"), member("Extension", "tt:PTZConfigurationExtension")},
     {"MoveRamp", "PresetRamp", "PresetTourRamp", "token"}, true},
    {"tt:PTZSpeed", nvc::dom::kTt, {member("PanTilt", "tt:Vector2D"), member("Zoom", "tt:Vector1D")}, {}, false},
    {"tt:Vector2D", nvc::dom::kTt, {}, {"x", "y", "space"}, false},
    {"tt:Vector1D", nvc::dom::kTt, {}, {"x", "space"}, false},
    {"tt:PanTiltLimits", nvc::dom::kTt, {member("Range", "tt:Space2DDescription")}, {}, false},
    {"tt:ZoomLimits", nvc::dom::kTt, {member("Range", "tt:Space1DDescription")}, {}, false},
    {"tt:Space2DDescription", nvc::dom::kTt,
     {member("URI"), member("XRange", "tt:FloatRange"), member("YRange", "tt:FloatRange")}, {}, false},
    {"tt:Space1DDescription", nvc::dom::kTt, {member("URI"), member("XRange", "tt:FloatRange")}, {}, false},
    {"tt:FloatRange", nvc::dom::kTt, {member("Min"), member("Max")}, {}, false},
    {"tt:PTZConfigurationExtension", nvc::dom::kTt,
     {kOtherElements, member("PTControlDirection", "tt:PTControlDirection"),
      member("Extension", "tt:PTZConfigurationExtension2")},
     {}, false},
    {"tt:PTControlDirection", nvc::dom::kTt,
     {member("EFlip", "tt:EFlip"), member("Reverse", "tt:Reverse"),
      member("Extension", "tt:PTControlDirectionExtension")},
     {}, true},
    {"tt:EFlip", nvc::dom::kTt, {member("Mode"), kOwnElements}, {}, true},
    {"tt:Reverse", nvc::dom::kTt, {member("Mode"), kOwnElements}, {}, true},
    {"tt:PTControlDirectionExtension", nvc::dom::kTt, {kOwnElements}, {}, true},
    {"tt:PTZConfigurationExtension2", nvc::dom::kTt, {kOwnElements}, {}, false},

    // Media video encoder configuration (SetVideoEncoderConfiguration).
    {"tt:VideoEncoderConfiguration", nvc::dom::kTt,
     {member("Name"), member("UseCount"), member("Encoding"), member("Resolution", "tt:VideoResolution"),
      member("Quality"), member("RateControl", "tt:VideoRateControl"), member("MPEG4", "tt:Mpeg4Configuration"),
      member("H264", "tt:H264Configuration"), member("Multicast", "tt:MulticastConfiguration"),
      member("SessionTimeout"), kAnyElements},
     {"GuaranteedFrameRate", "token"}, true},
    {"tt:VideoResolution", nvc::dom::kTt, {member("Width"), member("Height")}, {}, false},
    {"tt:VideoRateControl", nvc::dom::kTt, {member("FrameRateLimit"), member("EncodingInterval"), member("BitrateLimit")},
     {}, false},
    {"tt:Mpeg4Configuration", nvc::dom::kTt, {member("GovLength"), member("Mpeg4Profile")}, {}, false},
    {"tt:H264Configuration", nvc::dom::kTt, {member("GovLength"), member("H264Profile")}, {}, false},
    {"tt:MulticastConfiguration", nvc::dom::kTt,
     {member("Address", "tt:IPAddress"), member("Port"), member("TTL"), member("AutoStart"), kAnyElements}, {}, true},
    {"tt:IPAddress", nvc::dom::kTt, {member("Type"), member("IPv4Address"), member("IPv6Address")}, {}, false},

    // Media2 video encoder configuration.
    {"tt:VideoEncoder2Configuration", nvc::dom::kTt,
     {member("Name"), member("UseCount"), member("Encoding"), member("Resolution", "tt:VideoResolution2"),
      member("RateControl", "tt:VideoRateControl2"), member("Multicast", "tt:MulticastConfiguration"),
      member("Quality"), kAnyElements},
     {"AnchorFrameDistance", "GovLength", "GuaranteedFrameRate", "Profile", "SecureStreamingProtocolAlgorithm",
      "Signed", "token"},
     true},
    {"tt:VideoResolution2", nvc::dom::kTt, {member("Width"), member("Height"), kAnyElements}, {}, true},
    {"tt:VideoRateControl2", nvc::dom::kTt,
     {member("FrameRateLimit"), member("BitrateLimit"), member("AverageBitRate"), kAnyElements},
     {"ConstantBitRate"}, true},

    // Media and Media2 audio encoder configurations.
    {"tt:AudioEncoderConfiguration", nvc::dom::kTt,
     {member("Name"), member("UseCount"), member("Encoding"), member("Bitrate"), member("SampleRate"),
      member("Multicast", "tt:MulticastConfiguration"), member("SessionTimeout"), kAnyElements},
     {"token"}, true},
    {"tt:AudioEncoder2Configuration", nvc::dom::kTt,
     {member("Name"), member("UseCount"), member("Encoding"), member("Multicast", "tt:MulticastConfiguration"),
      member("Bitrate"), member("SampleRate"), kAnyElements},
     {"SecureStreamingProtocolAlgorithm", "token"}, true},

    // Media video source configuration.
    {"tt:VideoSourceConfiguration", nvc::dom::kTt,
     {member("Name"), member("UseCount"), member("SourceToken"), member("Bounds", "tt:IntRectangle"), kOtherElements,
      member("Extension", "tt:VideoSourceConfigurationExtension")},
     {"ViewMode", "token"}, true},
    {"tt:IntRectangle", nvc::dom::kTt, {}, {"x", "y", "width", "height"}, false},
    {"tt:VideoSourceConfigurationExtension", nvc::dom::kTt,
     {member("Rotate", "tt:Rotate"), member("Extension", "tt:VideoSourceConfigurationExtension2")}, {}, false},
    {"tt:Rotate", nvc::dom::kTt, {member("Mode"), member("Degree"), member("Extension", "tt:RotateExtension")},
     {"Mirror"}, true},
    {"tt:RotateExtension", nvc::dom::kTt, {kOwnElements}, {}, false},
    {"tt:VideoSourceConfigurationExtension2", nvc::dom::kTt,
     {members("LensDescription", "tt:LensDescription"), member("SceneOrientation", "tt:SceneOrientation"),
      kOwnElements},
     {}, false},
    {"tt:LensDescription", nvc::dom::kTt,
     {member("Offset", "tt:LensOffset"), members("Projection", "tt:LensProjection"), member("XFactor"),
      kAnyElements},
     {"FocalLength"}, true},
    {"tt:LensOffset", nvc::dom::kTt, {}, {"x", "y"}, true},
    {"tt:LensProjection", nvc::dom::kTt, {member("Angle"), member("Radius"), member("Transmittance"), kAnyElements},
     {}, true},
    {"tt:SceneOrientation", nvc::dom::kTt, {member("Mode"), member("Orientation")}, {}, false},

    // Media OSD item.
    {"tt:OSDConfiguration", nvc::dom::kTt,
     {member("VideoSourceConfigurationToken", "tt:OSDReference"), member("Type"),
      member("Position", "tt:OSDPosConfiguration"), member("TextString", "tt:OSDTextConfiguration"),
      member("Image", "tt:OSDImgConfiguration"), member("Extension", "tt:OSDConfigurationExtension")},
     {"token"}, true},
    {"tt:OSDReference", nvc::dom::kTt, {}, {}, true}, // a token with attributes
    {"tt:OSDPosConfiguration", nvc::dom::kTt,
     {member("Type"), member("Pos", "tt:Vector"), member("Extension", "tt:OSDPosConfigurationExtension")}, {}, true},
    {"tt:Vector", nvc::dom::kTt, {}, {"x", "y"}, false},
    {"tt:OSDPosConfigurationExtension", nvc::dom::kTt, {kAnyElements}, {}, true},
    {"tt:OSDTextConfiguration", nvc::dom::kTt,
     {member("Type"), member("DateFormat"), member("TimeFormat"), member("FontSize"), member("FontColor", "tt:OSDColor"),
      member("BackgroundColor", "tt:OSDColor"), member("PlainText"),
      member("Extension", "tt:OSDTextConfigurationExtension")},
     {"IsPersistentText"}, true},
    {"tt:OSDColor", nvc::dom::kTt, {member("Color", "tt:Color")}, {"Transparent"}, true},
    {"tt:Color", nvc::dom::kTt, {}, {"Colorspace", "Likelihood", "X", "Y", "Z"}, true},
    {"tt:OSDTextConfigurationExtension", nvc::dom::kTt, {kAnyElements}, {}, true},
    {"tt:OSDImgConfiguration", nvc::dom::kTt, {member("ImgPath"), member("Extension", "tt:OSDImgConfigurationExtension")},
     {}, true},
    {"tt:OSDImgConfigurationExtension", nvc::dom::kTt, {kAnyElements}, {}, true},
    {"tt:OSDConfigurationExtension", nvc::dom::kTt, {kAnyElements}, {}, true},

    // Media2 privacy mask.
    {"tr2:Mask", kEchoTr2,
     {member("ConfigurationToken"), member("Polygon", "tt:Polygon"), member("Type"), member("Color", "tt:Color"),
      member("Enabled"), kAnyElements},
     {"token"}, true},
    {"tt:Polygon", nvc::dom::kTt, {members("Point", "tt:Vector")}, {}, false},

    // Analytics rule and analytics module.
    {"tt:Config", nvc::dom::kTt, {member("Parameters", "tt:ItemList")}, {"Name", "Type"}, false},
    {"tt:ItemList", nvc::dom::kTt,
     {members("SimpleItem", "tt:ItemList/SimpleItem"), members("ElementItem", "tt:ItemList/ElementItem"),
      member("Extension", "tt:ItemListExtension")},
     {}, true},
    {"tt:ItemList/SimpleItem", nvc::dom::kTt, {}, {"Name", "Value"}, false},
    {"tt:ItemList/ElementItem", nvc::dom::kTt, {kAnyElement}, {"Name"}, false},
    {"tt:ItemListExtension", nvc::dom::kTt, {kAnyElements}, {}, false},

    // Imaging settings.
    {"tt:ImagingSettings20", nvc::dom::kTt,
     {member("BacklightCompensation", "tt:BacklightCompensation20"), member("Brightness"),
      member("ColorSaturation"), member("Contrast"), member("Exposure", "tt:Exposure20"),
      member("Focus", "tt:FocusConfiguration20"), member("IrCutFilter"), member("Sharpness"),
      member("WideDynamicRange", "tt:WideDynamicRange20"), member("WhiteBalance", "tt:WhiteBalance20"),
      member("Extension", "tt:ImagingSettingsExtension20")},
     {}, true},
    {"tt:BacklightCompensation20", nvc::dom::kTt, {member("Mode"), member("Level")}, {}, false},
    {"tt:Exposure20", nvc::dom::kTt,
     {member("Mode"), member("Priority"), member("Window", "tt:Rectangle"), member("MinExposureTime"),
      member("MaxExposureTime"), member("MinGain"), member("MaxGain"), member("MinIris"), member("MaxIris"),
      member("ExposureTime"), member("Gain"), member("Iris")},
     {}, false},
    {"tt:Rectangle", nvc::dom::kTt, {}, {"bottom", "top", "right", "left"}, false},
    {"tt:FocusConfiguration20", nvc::dom::kTt,
     {member("AutoFocusMode"), member("DefaultSpeed"), member("NearLimit"), member("FarLimit"),
      member("Extension", "tt:FocusConfiguration20Extension")},
     {"AFMode"}, true},
    {"tt:FocusConfiguration20Extension", nvc::dom::kTt, {kAnyElements}, {}, false},
    {"tt:WideDynamicRange20", nvc::dom::kTt, {member("Mode"), member("Level")}, {}, false},
    {"tt:WhiteBalance20", nvc::dom::kTt,
     {member("Mode"), member("CrGain"), member("CbGain"), member("Extension", "tt:WhiteBalance20Extension")}, {},
     true},
    {"tt:WhiteBalance20Extension", nvc::dom::kTt, {kAnyElements}, {}, false},
    {"tt:ImagingSettingsExtension20", nvc::dom::kTt,
     {kOtherElements, member("ImageStabilization", "tt:ImageStabilization"),
      member("Extension", "tt:ImagingSettingsExtension202")},
     {}, false},
    {"tt:ImageStabilization", nvc::dom::kTt,
     {member("Mode"), member("Level"), member("Extension", "tt:ImageStabilizationExtension")}, {}, true},
    {"tt:ImageStabilizationExtension", nvc::dom::kTt, {kAnyElements}, {}, false},
    {"tt:ImagingSettingsExtension202", nvc::dom::kTt,
     {members("IrCutFilterAutoAdjustment", "tt:IrCutFilterAutoAdjustment"),
      member("Extension", "tt:ImagingSettingsExtension203")},
     {}, false},
    {"tt:IrCutFilterAutoAdjustment", nvc::dom::kTt,
     {member("BoundaryType"), member("BoundaryOffset"), member("ResponseTime"),
      member("Extension", "tt:IrCutFilterAutoAdjustmentExtension")},
     {}, true},
    {"tt:IrCutFilterAutoAdjustmentExtension", nvc::dom::kTt, {kOwnElements}, {}, false},
    {"tt:ImagingSettingsExtension203", nvc::dom::kTt,
     {member("ToneCompensation", "tt:ToneCompensation"), member("Defogging", "tt:Defogging"),
      member("NoiseReduction", "tt:NoiseReduction"), member("Extension", "tt:ImagingSettingsExtension204")},
     {}, false},
    {"tt:ToneCompensation", nvc::dom::kTt,
     {member("Mode"), member("Level"), member("Extension", "tt:ToneCompensationExtension")}, {}, true},
    {"tt:ToneCompensationExtension", nvc::dom::kTt, {kOwnElements}, {}, false},
    {"tt:Defogging", nvc::dom::kTt, {member("Mode"), member("Level"), member("Extension", "tt:DefoggingExtension")},
     {}, true},
    {"tt:DefoggingExtension", nvc::dom::kTt, {kAnyElements}, {}, false},
    // The imaging set sends noise reduction with its level alone, not the
    // elements the schema's wildcard after the level would take.
    {"tt:NoiseReduction", nvc::dom::kTt, {member("Level")}, {}, false, true},
    {"tt:ImagingSettingsExtension204", nvc::dom::kTt, {kOwnElements}, {}, false},
};

// Elements the schema declares at its top level, by the table's type: a lax
// wildcard checks such an element by its declaration wherever it stands.
// (The schema's other top-level elements are of types no setter echoes.)
const struct {
    // Without a prefix, as keepTaken compares it with the bare local name after checking the
    // namespace on its own.
    const char *local;
    // Must name a row of kTypes: keepTaken dereferences the result of the lookup without testing
    // it.
    const char *type;
} kDeclared[] = {
    {"PTZConfiguration", "tt:PTZConfiguration"},
    {"VideoEncoderConfiguration", "tt:VideoEncoderConfiguration"},
    {"AudioEncoderConfiguration", "tt:AudioEncoderConfiguration"},
    {"VideoSourceConfiguration", "tt:VideoSourceConfiguration"},
    {"FloatRange", "tt:FloatRange"},
    {"Polygon", "tt:Polygon"},
};

// Finds a row by a linear search with exact comparison. A null name gives null, and keepContent
// relies on that to recognise members of simple types.
const SchemaType *typeNamed(const char *name)
{
    for (const SchemaType &t : kTypes)
        if (name && strcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

// Cuts the prefix off a qualified name: "tt:Name" gives "Name", "Name" gives itself, and null
// gives an empty string, so callers can pass the result straight to strcmp. The result points into
// the argument and lives no longer than it does.
const char *echoLocalName(const char *name)
{
    const char *colon = name ? strrchr(name, ':') : nullptr;
    return colon ? colon + 1 : (name ? name : "");
}

// A null and an empty namespace string both count as no namespace, and the comparison below treats
// them as equal to each other.
bool echoNoNamespace(const char *ns) { return !ns || !*ns; }
bool echoSameNs(const char *a, const char *b) { return echoNoNamespace(a) ? echoNoNamespace(b) : (b && strcmp(a, b) == 0); }

// Decides by namespace alone whether a wildcard accepts an element. For a type of the tt
// namespace, a vendor's element passes ##other and fails ##targetNamespace, a tt element does the
// reverse, and an element without a namespace passes ##any alone.
bool takes(Wildcard w, const char *typeNs, const char *ns)
{
    switch (w) {
    case Wildcard::none: return false;
    // The first test is needed because an element without a namespace also differs from the type's
    // namespace, yet ##other does not take it.
    case Wildcard::other: return !echoNoNamespace(ns) && !echoSameNs(ns, typeNs);
    case Wildcard::target: return echoSameNs(ns, typeNs);
    case Wildcard::any: return true;
    }
    return false;
}

bool isDefaultDeclaration(const soap_dom_attribute *a) { return a->name && strcmp(a->name, "xmlns") == 0; }
// Compares six characters, colon included, so a plain "xmlns" is not matched here and the two
// kinds of declaration stay apart.
bool isPrefixDeclaration(const soap_dom_attribute *a) { return a->name && strncmp(a->name, "xmlns:", 6) == 0; }
bool isSchemaInstance(const soap_dom_attribute *a)
{
    // Two tests, since either can miss: the namespace finds the attribute under whatever prefix
    // the device bound, and the literal prefix finds it when the node carries no resolved
    // namespace.
    return (a->nstr && strcmp(a->nstr, kEchoXsi) == 0) || (a->name && strncmp(a->name, "xsi:", 4) == 0);
}

// Unlinks the attributes for which drop(a) holds.
template <class Drop>
void dropAttributes(soap_dom_element *e, Drop drop)
{
    // Walks the links rather than the nodes, so removing the first attribute needs no special
    // case. After a removal the link stays where it is and now leads to the following attribute,
    // so two unwanted ones in a row are both tested. Nodes are unlinked, not freed.
    for (soap_dom_attribute **link = &e->atts; *link;) {
        if (drop(*link))
            *link = (*link)->next;
        else
            link = &(*link)->next;
    }
}

// Declared ahead because it and keepTaken call each other: a type's content can hold wildcard
// elements, and those can hold elements of a type in the table.
void keepContent(soap_dom_element *e, const SchemaType &t);

// An element a wildcard took: kept whole, its declarations as above, and an
// element of the schema's namespace in it that the table knows a declaration
// of trimmed by its type.
void keepTaken(soap_dom_element *e)
{
    // The namespace is checked first, so a vendor's own element that happens to be called Polygon
    // is not trimmed as the schema's.
    if (echoSameNs(e->nstr, nvc::dom::kTt))
        for (const auto &d : kDeclared)
            if (strcmp(echoLocalName(e->name), d.local) == 0) {
                // Trims attributes and everything below, so nothing is left to do here afterwards.
                // For example, a tt:Polygon inside a vendor element keeps its tt:Point children,
                // while a vendor child or an unlisted attribute on it goes, as tt:Polygon has no
                // wildcard for either.
                keepContent(e, *typeNamed(d.type));
                return;
            }
    // Looser than keepAttributes: there is no type to check against, so all other attributes stay,
    // prefix declarations included. The loop below passes over nameless nodes without removing
    // them, so text between the elements stays too, unlike in keepContent.
    dropAttributes(e, [](const soap_dom_attribute *a) { return isDefaultDeclaration(a) || isSchemaInstance(a); });
    for (soap_dom_element *c = e->elts; c; c = c->next)
        if (c->name)
            keepTaken(c);
}

// A member of a simple type: its text alone.
void keepValue(soap_dom_element *e)
{
    // Prefix declarations survive even here because the text itself may be a qualified name that
    // needs them. The other attributes go, whatever their name.
    dropAttributes(e, [](const soap_dom_attribute *a) { return !isPrefixDeclaration(a); });
    e->elts = nullptr;
}

// Filters the attributes of an element whose type is known. The order of the tests matters:
// declarations and schema-instance attributes must be settled before anyAttribute, which would
// otherwise let the unwanted ones through.
void keepAttributes(soap_dom_element *e, const SchemaType &t)
{
    dropAttributes(e, [&](const soap_dom_attribute *a) {
        if (isPrefixDeclaration(a))
            return false;
        // An attribute without a name cannot be compared with the list, so it is dropped even
        // where the type has an attribute wildcard.
        if (!a->name || isDefaultDeclaration(a) || isSchemaInstance(a))
            return true;
        // A listed name counts only when unqualified. The colon test covers a prefixed name that
        // came without a resolved namespace: "v:x" on tt:Vector2D is not its "x" and falls through
        // to the wildcard decision, which drops it there.
        if (echoNoNamespace(a->nstr) && !strchr(a->name, ':'))
            for (const char *name : t.attributes)
                if (strcmp(a->name, name) == 0)
                    return false;
        // Reached by whatever the list did not name: an extra attribute stays on
        // tt:PTZConfiguration and goes from tt:Vector2D.
        return !t.anyAttribute;
    });
}

// Works in place in three steps: find the particle that takes each child and trim the child by it,
// sort the kept children by particle position, then relink them. The recursion goes as deep as the
// element is nested.
void keepContent(soap_dom_element *e, const SchemaType &t)
{
    keepAttributes(e, t);
    // Each kept child with the index of the particle that takes it.
    std::vector<std::pair<size_t, soap_dom_element *>> kept;
    // One flag for each particle by its position in the row, shared by members and wildcards. A
    // type without particles gives an empty vector, and all its children are dropped.
    std::vector<bool> filled(t.content.size(), false);
    // The trimming calls below change a child's attributes and children but not its next pointer,
    // so the walk can go on from it. Relinking has to wait until this loop is over, since it
    // overwrites those pointers.
    for (soap_dom_element *c = e->elts; c; c = c->next) {
        if (!c->name)
            continue; // text between the members of element content
        const char *local = echoLocalName(c->name);
        // Counts along with the loop, so at a match it holds the particle's position. That
        // position serves both as index into filled and as sort key.
        size_t index = 0;
        const Particle *taker = nullptr;
        for (const Particle &p : t.content) {
            // Name and namespace must both fit. A tt:Polygon directly under tr2:Mask is therefore
            // not its member Polygon, whose namespace is tr2, but is left to the wildcard at the
            // end of that row.
            if (p.name ? echoSameNs(c->nstr, t.ns) && strcmp(local, p.name) == 0 : false) {
                taker = &p;
                break;
            }
            ++index;
        }
        // Wildcards are tried only after the whole row was searched for a member, because ##any
        // and ##targetNamespace would also accept the type's own members.
        if (!taker) { // not a member: the first wildcard that takes it
            index = 0;
            for (const Particle &p : t.content) {
                if (!p.name && takes(p.wildcard, t.ns, c->nstr)) {
                    taker = &p;
                    break;
                }
                ++index;
            }
        }
        // The test for a taker must come first: without one, index equals the number of particles
        // and lies outside filled. A surplus member is dropped here and not offered to a wildcard,
        // so a second tt:Name in tt:VideoEncoderConfiguration goes although ##any would accept it.
        if (!taker || (filled[index] && !taker->many))
            continue;
        filled[index] = true;
        // The particle picks the trimming: a wildcard's element is kept nearly whole, a member
        // with a row is trimmed by that row, and a member without one keeps its text.
        if (!taker->name)
            keepTaken(c);
        else if (const SchemaType *sub = typeNamed(taker->type))
            keepContent(c, *sub);
        else
            keepValue(c);
        kept.emplace_back(index, c);
    }
    // The sort must be stable so that children of the same particle stay in the device's order, as
    // with the points of a polygon. In tt:VideoEncoderConfiguration the children Encoding, Name,
    // vendor A, UseCount, vendor B get 2, 0, 10, 1, 10 and come out as Name, UseCount, Encoding,
    // A, B.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Rebuilds the child list from the kept nodes alone, which is what removes the others. The
    // closing null cuts off whatever the last kept node still pointed to, and with nothing kept it
    // empties the list.
    soap_dom_element **link = &e->elts;
    for (const auto &k : kept) {
        *link = k.second;
        link = &k.second->next;
    }
    *link = nullptr;
}

// Spells a wildcard the way the schema's namespace attribute does. The empty text for none is not
// expected in the table, as schemaEchoTable asks only for particles without a name.
const char *wildcardText(Wildcard w)
{
    switch (w) {
    case Wildcard::other: return "##other";
    case Wildcard::target: return "##targetNamespace";
    case Wildcard::any: return "##any";
    case Wildcard::none: break;
    }
    return "";
}

} // namespace

namespace nvc::dom {

// The lookup comes before any change, so a false result leaves the element as it was; a null
// element gives false too. The element's own name is not compared with typeName, so the caller
// must pass the type that fits. Nodes are relinked in place and not copied, so the device's
// element itself is altered.
bool keepSchemaContent(soap_dom_element *e, const char *typeName)
{
    const SchemaType *t = typeNamed(typeName);
    if (!e || !t)
        return false;
    keepContent(e, *t);
    return true;
}

// Writes the rows in table order. The row for tt:FloatRange ends in "|Min:- Max:-||": two simple
// members, no attributes, no attribute wildcard. The row for tt:NoiseReduction ends in
// "|Level:-|||narrowed".
std::string schemaEchoTable()
{
    std::string out;
    for (const SchemaType &t : kTypes) {
        out += t.name;
        out += '|';
        out += t.ns;
        out += '|';
        // Empty before the first item and a space from then on, so an empty list gives an empty
        // field and no list ends in a space.
        const char *sep = "";
        for (const Particle &p : t.content) {
            out += sep;
            sep = " ";
            // A member's type has a colon of its own, as in "Point:tt:Vector*", so a reader has to
            // split at the first colon.
            out += p.name ? std::string(p.name) + ":" + (p.type ? p.type : "-") : wildcardText(p.wildcard);
            if (p.many)
                out += '*';
        }
        out += '|';
        sep = "";
        for (const char *a : t.attributes) {
            out += sep;
            sep = " ";
            out += a;
        }
        // Both branches write the bar, so the field is there even when empty and the narrowed mark
        // comes after it as a sixth field.
        out += t.anyAttribute ? "|anyAttribute" : "|";
        if (t.narrowed)
            out += "|narrowed";
        out += '\n';
    }
    return out;
}

} // namespace nvc::dom
