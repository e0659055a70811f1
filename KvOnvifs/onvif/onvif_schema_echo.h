#pragma once
// What a setter sends back of a device's element. A device writes vendor
// elements and attributes wherever it likes in what it answers, but a device
// that keeps to the schema refuses a whole request for one element or
// attribute its type does not take where it stands. So the element a setter
// echoes keeps what it read only where the schema's type takes it: the
// type's members in the schema's order, below each member the same, and of
// anything else only what the type's wildcards take, in their place.
#include "onvif_frame_internal.h"

#include <string>

namespace nvc::dom {

// Trims e, a device's element of the schema type typeName (its table name,
// "tt:PTZConfiguration"), to what that type takes, in the schema's order:
// - children: the members of the type (a member named more than once where
//   the schema takes one: the first), then, in the wildcards' places, the
//   other elements their namespaces take (##other: a namespace that is neither
//   the type's nor none; ##targetNamespace: the type's own; ##any: any);
// - below a member of a type of the table the same; a member of a simple type
//   keeps its text alone;
// - what a wildcard took is kept whole, except that an element of the schema's
//   namespace it holds whose declaration the table knows (the schema checks
//   such an element by its declaration also below a wildcard) is trimmed by
//   that declaration's type;
// - attributes: those the type names (unqualified), and others only where the
//   type has an attribute wildcard; a default namespace declaration goes (the
//   serializer writes its own, a kept one would stand twice on the element),
//   a prefixed one stays for the names and QName values that use it, and
//   xsi:type goes with the rest of the schema-instance attributes (the element
//   is sent as the type it stands as).
// False, with nothing changed, for a type the table does not know.
bool keepSchemaContent(soap_dom_element *e, const char *typeName);

// The table as text, one type a line: "name|namespace|members|attributes|
// attribute wildcard", a member as "local:type" ("-" a simple type, a
// trailing "*" where more than one may stand) or a wildcard as "##other",
// "##targetNamespace", "##any" (with "*" likewise), the narrowed types marked
// "|narrowed". For the check against the published schema.
std::string schemaEchoTable();

} // namespace nvc::dom
