"""Checks the table by which the client's setters trim what they send back of
a camera's element (its text on standard input, one type a line, as
nvc::dom::schemaEchoTable writes it) against the published ONVIF
definitions the strict camera validates against (onvif_sim_strict.py).

For every type of the table: its particles in the schema's order, each
member's type (a simple type "-"; a type without a name of its own
"type/element"), how many of each may stand, the namespaces of each element
wildcard, the attributes the type names and whether it takes any other. A row
marked "narrowed" may take less than the schema: its members in order, no
wildcard and no attribute beyond the schema's. Every member type the table
names has a row of its own.

Prints the differences, one a line; the exit status is 1 when there is any.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onvif_sim_strict as strict  # noqa: E402

PREFIXES = {"tt": "http://www.onvif.org/ver10/schema", "tr2": "http://www.onvif.org/ver20/media/wsdl"}


def short(qname):
    for prefix, ns in PREFIXES.items():
        if qname.startswith("{%s}" % ns):
            return "%s:%s" % (prefix, qname[len(ns) + 2:])
    return qname


def schema_type(xsd, name):
    """The schema's type of a table name: "tt:X", or "tt:X/Element" for the
    type of no name of an element of tt:X."""
    base, _, element = name.partition("/")
    prefix, _, local = base.partition(":")
    t = xsd.maps.types.get("{%s}%s" % (PREFIXES.get(prefix, prefix), local))
    if t is None or not element:
        return t
    for particle in particles(t):
        if not is_wildcard(particle) and particle.local_name == element:
            return particle.type
    return None


def is_wildcard(particle):
    return type(particle).__name__.endswith("AnyElement")


def particles(t):
    out = []
    if t.is_simple() or t.has_simple_content():
        return out

    def walk(group):
        for item in group:
            if type(item).__name__.endswith("Group"):
                if item.model != "sequence":
                    raise ValueError("a %s group in %s" % (item.model, t.name))
                walk(item)
            else:
                out.append(item)
    walk(t.content)
    return out


def wildcard_text(particle, target):
    ns = particle.namespace
    names = list(ns) if isinstance(ns, (list, tuple)) else [ns]
    if names == ["##any"] or names == ["##other"]:
        return names[0]
    if names == [target]:
        return "##targetNamespace"
    return "namespaces %r" % (names,)


def expected_row(xsd, name, t):
    """The row the schema gives the type: (particles, attributes, any attribute)."""
    items = []
    for p in particles(t):
        many = "*" if p.max_occurs != 1 else ""
        if is_wildcard(p):
            items.append(wildcard_text(p, t.target_namespace or PREFIXES["tt"]) + many)
            continue
        sub = p.type
        if sub.is_simple() or (sub.name or "").startswith("{http://www.w3.org/2001/XMLSchema}"):
            type_text = "-"
        elif sub.name:
            type_text = short(sub.name)
        else:
            type_text = "%s/%s" % (name, p.local_name)
        items.append("%s:%s%s" % (p.local_name, type_text, many))
    attributes = [k for k in t.attributes if k is not None]
    return items, attributes, t.attributes.get(None) is not None


def check(text):
    xsd = strict.schema()
    faults = []
    rows = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        fields = line.split("|")
        name, ns, content, attrs, any_attr = fields[:5]
        narrowed = len(fields) > 5 and fields[5] == "narrowed"
        rows[name] = (ns, content.split(), attrs.split(), any_attr == "anyAttribute", narrowed)
    for name, (ns, content, attrs, any_attr, narrowed) in rows.items():
        t = schema_type(xsd, name)
        if t is None:
            faults.append("%s: no such type in the definitions" % name)
            continue
        want_ns = t.target_namespace or (schema_type(xsd, name.partition("/")[0]).target_namespace)
        if ns != want_ns:
            faults.append("%s: members in %s, the definitions put them in %s" % (name, ns, want_ns))
        items, want_attrs, want_any = expected_row(xsd, name, t)
        if narrowed:
            members = [i for i in items if not i.startswith("##")]
            kept = iter(members)
            if any(c.startswith("##") for c in content) or not all(c in kept for c in content):
                faults.append("%s: narrowed to %s, not the definitions' members %s in order" % (name, content, members))
            if not set(attrs) <= set(want_attrs) or (any_attr and not want_any):
                faults.append("%s: narrowed attributes %s beyond the definitions' %s" % (name, attrs, want_attrs))
        else:
            if content != items:
                faults.append("%s: particles %s, the definitions have %s" % (name, content, items))
            if sorted(attrs) != sorted(want_attrs):
                faults.append("%s: attributes %s, the definitions have %s" % (name, attrs, want_attrs))
            if any_attr != want_any:
                faults.append("%s: attribute wildcard %s, the definitions %s" % (name, any_attr, want_any))
        for c in content:
            member_type = c.rstrip("*").split(":", 1)[1] if ":" in c and not c.startswith("##") else "-"
            if member_type != "-" and member_type not in rows:
                faults.append("%s: member type %s has no row" % (name, member_type))
    return faults


def main():
    faults = check(sys.stdin.read())
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
