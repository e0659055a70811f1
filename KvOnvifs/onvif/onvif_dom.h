#pragma once
// Element trees of configurations read from a device: a setter changes the
// device's own element in place and sends it back, so that what this client
// does not know (vendor elements, newer members, attributes) goes back
// unchanged and in order. Children are matched by namespace and local name.
#include "onvif_frame_internal.h"

#include <initializer_list>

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

// The child named local (namespace kTt); made when missing, in its place of
// order (the element names of the type's sequence), before any member that
// comes later in order or that order does not name (extensions, vendor data).
soap_dom_element *ensureChild(soap_dom_element *e, const char *local, std::initializer_list<const char *> order);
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

} // namespace nvc::dom
