#pragma once
// Element trees of configurations read from a device: a setter changes the
// device's own element in place and sends it back, so that what this client
// does not know (vendor elements, newer members, attributes) goes back
// unchanged, in the schema's order and where the schema takes it
// (onvif_schema_echo.h). Children are matched by namespace and local name.
#include "onvif_frame_internal.h"
#include "onvif_schema_echo.h"

namespace nvc::dom {

extern const char *const kTt; // the ONVIF schema namespace

// The first child named local in namespace ns, or null.
soap_dom_element *child(const soap_dom_element *e, const char *local, const char *ns = kTt);
// True when e is named local in namespace kTt.
bool named(const soap_dom_element *e, const char *local);
// The text of that child, or null.
const char *childText(const soap_dom_element *e, const char *local);
// The number at the start of a text; false when there is none.
bool toInt(const char *text, long *out);
bool toDouble(const char *text, double *out);
bool childInt(const soap_dom_element *e, const char *local, long *out);
bool childDouble(const soap_dom_element *e, const char *local, double *out);
// An unqualified attribute's text, or null.
const char *attr(const soap_dom_element *e, const char *name);

// The child named local (namespace kTt); made when missing, as the last
// child: the echo of the set (keepSchemaContent) puts every member in its
// place of the schema's order.
soap_dom_element *ensureChild(soap_dom_element *e, const char *local);
// Replaces the text of a present child; false when it is missing.
bool setChildText(soap_dom_element *e, const char *local, const char *text);
bool setChildInt(soap_dom_element *e, const char *local, long v);
bool setChildFloat(soap_dom_element *e, const char *local, double v);
void setText(soap_dom_element *e, const char *text);
void setInt(soap_dom_element *e, long v);
void setFloat(soap_dom_element *e, double v);
// Sets an unqualified attribute, adding it when missing.
void setAttr(soap_dom_element *e, const char *name, const char *text);
// Names the element itself (namespace URI and local name).
void rename(soap_dom_element *e, const char *ns, const char *local);

// Members in any namespace (Media2 masks keep theirs in the Media2 namespace):
// the child local in ns, made when missing as the last child.
soap_dom_element *ensureChildNs(soap_dom_element *e, const char *local, const char *ns);
// Unlinks every child local in ns.
void removeChildren(soap_dom_element *e, const char *local, const char *ns);
// Unlinks an unqualified attribute.
void removeAttr(soap_dom_element *e, const char *name);
// The first element in e's subtree (e included, document order) whose local
// name is local, in any namespace; null when none.
soap_dom_element *findElement(const soap_dom_element *e, const char *local);
// The first element in e's subtree carrying the unqualified attribute name.
soap_dom_element *findWithAttr(const soap_dom_element *e, const char *name);
// A float attribute; false when absent or not a number.
bool attrFloat(const soap_dom_element *e, const char *name, float *out);
void setAttrFloat(soap_dom_element *e, const char *name, double v);
void setAttrInt(soap_dom_element *e, const char *name, long v);
// A new element local in ns appended as e's last child.
soap_dom_element *appendChild(soap_dom_element *e, const char *local, const char *ns);
// The number of children local in ns.
int countChildren(const soap_dom_element *e, const char *local, const char *ns);
// The local name of an element (its prefix dropped).
const char *localOf(const soap_dom_element *e);

// The reference parameters of an endpoint reference (its ReferenceParameters
// element) as the header elements every request to the endpoint echoes
// (WS-Addressing 1.0 section 3.3): each child whole, marked
// wsa:IsReferenceParameter="true", declaring every namespace its names were
// read in, so that it stands alone outside the reply that declared them.
// out gets "" for none; false (out "") when a name has no namespace it could
// be declared with, the tree is deeper than kMaxEchoDepth, or the text does
// not fit in size bytes.
constexpr int kMaxEchoDepth = 32;
bool echoedReferenceParameters(const soap_dom_element *referenceParameters, char *out, size_t size);

// The profile entry for index, or null (logged) when it cannot be used.
const NVC_Profile_s *profileAt(const NVC_Dev_s *dev, uint32_t index, const char *fn, int line);
// The checks of a profile call: handle and record given, the profile entry
// usable, the service address present (its URL into url, kUrlBytes); the
// entry, or null (logged).
const NVC_Profile_s *checked(NVC_Dev_s *dev, const void *record, uint32_t index, const char *address, char *url,
                             const char *fn, int line);
const char *mediaAddress(const NVC_Dev_s *dev);
const char *media2Address(const NVC_Dev_s *dev);

// One request on a fresh context with the authentication ladder;
// send(s) issues it.
template <class Send>
int callOnce(NVC_Dev_s *dev, const char *fn, int line, Send send)
{
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    return nvc::ladder(dev, s, fn, line, [&] { return send(s); });
}

// Read, modify, write: read(s, &element) issues the read on one context,
// change(element) edits it, the element is trimmed to what its schema type
// (type, a name of the echo's table: onvif_schema_echo.h) takes where it
// stands, and send(s, element) issues the set on a second context while the
// first still holds the element. Each exchange climbs the authentication
// ladder. A failed read ends the call with its status; a read without an
// element ends it with -1; nothing is sent in either case.
template <class Read, class Change, class Send>
int readModifyWrite(NVC_Dev_s *dev, const char *fn, int line, const char *type, Read read, Change change, Send send)
{
    nvc::Soap readCtx(dev);
    if (!readCtx)
        return -1;
    soap_dom_element *element = nullptr;
    const int r = nvc::ladder(dev, readCtx.get(), fn, line, [&] { return read(readCtx.get(), &element); });
    if (r != 0)
        return r;
    if (!element) {
        printf("<%s>:(%d) the device returned no configuration: nothing sent\n", fn, line);
        return -1;
    }
    change(element);
    if (!keepSchemaContent(element, type)) {
        printf("<%s>:(%d) no schema type %s to send the configuration as: nothing sent\n", fn, line, type);
        return -1;
    }
    nvc::Soap ctx(dev);
    if (!ctx)
        return -1;
    return nvc::ladder(dev, ctx.get(), fn, line, [&] { return send(ctx.get(), element); });
}

} // namespace nvc::dom
