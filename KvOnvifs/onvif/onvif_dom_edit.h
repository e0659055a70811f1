#pragma once
// More edits of a device's element trees (onvif_dom.h) for members in any
// namespace: Media2 masks keep their members in the Media2 namespace, OSD,
// analytics and relay members in the schema namespace.
#include "onvif_dom.h"

#include <initializer_list>

namespace nvc::dom {

// The child local in ns, made when missing before the first member that comes
// later in order (same namespace) or that order does not name.
soap_dom_element *ensureChildNs(soap_dom_element *e, const char *local, const char *ns,
                                std::initializer_list<const char *> order);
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

} // namespace nvc::dom
