// Element trees of configurations read from a device (see onvif_dom.h).
#include "onvif_dom.h"

#include "KvDecimalText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *localName(const char *name)
{
    if (!name)
        return "";
    const char *colon = strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool sameNs(const char *a, const char *b) { return a && b ? strcmp(a, b) == 0 : a == b; }

soap_dom_attribute *findAttr(const soap_dom_element *e, const char *name)
{
    for (soap_dom_attribute *a = e ? e->atts : nullptr; a; a = a->next)
        if (!a->nstr && strcmp(localName(a->name), name) == 0)
            return a;
    return nullptr;
}

// An xs:float or xs:double value as the schema writes it: a camera's "INF"
// or "NaN" goes back so, never as the C library's "inf" and "nan", which a
// camera that checks the schema refuses with the whole set.
std::string xsdFloatText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    return kvtext::general_text(v);
}

} // namespace

namespace nvc::dom {

const char *const kTt = "http://www.onvif.org/ver10/schema";

soap_dom_element *child(const soap_dom_element *e, const char *local, const char *ns)
{
    for (soap_dom_element *c = e ? e->elts : nullptr; c; c = c->next)
        if (sameNs(c->nstr, ns) && strcmp(localName(c->name), local) == 0)
            return c;
    return nullptr;
}

bool named(const soap_dom_element *e, const char *local)
{
    return e && sameNs(e->nstr, kTt) && strcmp(localName(e->name), local) == 0;
}

const char *childText(const soap_dom_element *e, const char *local)
{
    const soap_dom_element *c = child(e, local);
    return c ? c->text : nullptr;
}

bool toInt(const char *text, long *out)
{
    if (!text)
        return false;
    errno = 0;
    char *end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    *out = v;
    return true;
}

// Values are xs:float and xs:double, written with a '.' whatever the
// operator's locale. A value is the whole text (blanks around it aside): a
// number followed by more ("0,75" of a peer writing its locale's comma) is
// no value, where its first digits would count as read and go back on the
// next set.
bool toDouble(const char *text, double *out)
{
    const kvtext::decimal_read r = kvtext::read_decimal(text);
    if (!text || r.stop == text || !r.in_range)
        return false;
    for (const char *p = r.stop; *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    }
    *out = r.value;
    return true;
}

bool childInt(const soap_dom_element *e, const char *local, long *out) { return toInt(childText(e, local), out); }
bool childDouble(const soap_dom_element *e, const char *local, double *out)
{
    return toDouble(childText(e, local), out);
}

const char *attr(const soap_dom_element *e, const char *name)
{
    const soap_dom_attribute *a = findAttr(e, name);
    return a ? a->text : nullptr;
}

soap_dom_element *ensureChild(soap_dom_element *e, const char *local) { return ensureChildNs(e, local, kTt); }

void setText(soap_dom_element *e, const char *text)
{
    if (e)
        soap_elt_text(e, text);
}

void setInt(soap_dom_element *e, long v)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%ld", v);
    setText(e, buf);
}

void setFloat(soap_dom_element *e, double v) { setText(e, xsdFloatText(v).c_str()); }

bool setChildText(soap_dom_element *e, const char *local, const char *text)
{
    soap_dom_element *c = child(e, local);
    setText(c, text);
    return c != nullptr;
}

bool setChildInt(soap_dom_element *e, const char *local, long v)
{
    soap_dom_element *c = child(e, local);
    setInt(c, v);
    return c != nullptr;
}

bool setChildFloat(soap_dom_element *e, const char *local, double v)
{
    soap_dom_element *c = child(e, local);
    setFloat(c, v);
    return c != nullptr;
}

void setAttr(soap_dom_element *e, const char *name, const char *text)
{
    soap_dom_attribute *a = findAttr(e, name);
    if (!a) {
        a = soap_att_new(e->soap, nullptr, name);
        if (!a)
            return;
        a->next = e->atts;
        e->atts = a;
    }
    soap_att_text(a, text);
}

void rename(soap_dom_element *e, const char *ns, const char *local) { soap_elt_set(e, ns, local); }

const char *localOf(const soap_dom_element *e) { return localName(e ? e->name : nullptr); }

soap_dom_element *ensureChildNs(soap_dom_element *e, const char *local, const char *ns)
{
    if (!e)
        return nullptr;
    if (soap_dom_element *c = child(e, local, ns))
        return c;
    return appendChild(e, local, ns);
}

void removeChildren(soap_dom_element *e, const char *local, const char *ns)
{
    for (soap_dom_element **link = e ? &e->elts : nullptr; link && *link;) {
        if (sameNs((*link)->nstr, ns) && strcmp(localName((*link)->name), local) == 0)
            *link = (*link)->next;
        else
            link = &(*link)->next;
    }
}

void removeAttr(soap_dom_element *e, const char *name)
{
    for (soap_dom_attribute **link = e ? &e->atts : nullptr; link && *link;) {
        const soap_dom_attribute *a = *link;
        if (!a->nstr && strcmp(localName(a->name), name) == 0)
            *link = a->next;
        else
            link = &(*link)->next;
    }
}

soap_dom_element *findElement(const soap_dom_element *e, const char *local)
{
    if (!e)
        return nullptr;
    if (strcmp(localName(e->name), local) == 0)
        return const_cast<soap_dom_element *>(e);
    for (soap_dom_element *c = e->elts; c; c = c->next)
        if (soap_dom_element *found = findElement(c, local))
            return found;
    return nullptr;
}

soap_dom_element *findWithAttr(const soap_dom_element *e, const char *name)
{
    if (!e)
        return nullptr;
    if (attr(e, name))
        return const_cast<soap_dom_element *>(e);
    for (soap_dom_element *c = e->elts; c; c = c->next)
        if (soap_dom_element *found = findWithAttr(c, name))
            return found;
    return nullptr;
}

bool attrFloat(const soap_dom_element *e, const char *name, float *out)
{
    double v = 0;
    if (!toDouble(attr(e, name), &v))
        return false;
    *out = float(v);
    return true;
}

void setAttrFloat(soap_dom_element *e, const char *name, double v)
{
    setAttr(e, name, xsdFloatText(v).c_str());
}

void setAttrInt(soap_dom_element *e, const char *name, long v)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%ld", v);
    setAttr(e, name, buf);
}

soap_dom_element *appendChild(soap_dom_element *e, const char *local, const char *ns)
{
    soap_dom_element *made = soap_elt_new(e->soap, ns, local);
    if (!made)
        return nullptr;
    made->prnt = e;
    soap_dom_element **link = &e->elts;
    while (*link)
        link = &(*link)->next;
    *link = made;
    return made;
}

int countChildren(const soap_dom_element *e, const char *local, const char *ns)
{
    int n = 0;
    for (const soap_dom_element *c = e ? e->elts : nullptr; c; c = c->next)
        if (sameNs(c->nstr, ns) && strcmp(localName(c->name), local) == 0)
            ++n;
    return n;
}

const NVC_Profile_s *profileAt(const NVC_Dev_s *dev, uint32_t index, const char *fn, int line)
{
    if (!dev->profiles || dev->profileCount <= 0 || index >= uint32_t(dev->profileCount)) {
        printf("<%s>:(%d) profile index %u out of range (%d profiles)\n", fn, line, index, dev->profileCount);
        return nullptr;
    }
    return &dev->profiles[index];
}

const NVC_Profile_s *checked(NVC_Dev_s *dev, const void *record, uint32_t index, const char *address, char *url,
                             const char *fn, int line)
{
    if (!dev || !record) {
        printf("<%s>:(%d) no suche dev\n", fn, line);
        return nullptr;
    }
    const NVC_Profile_s *p = profileAt(dev, index, fn, line);
    if (!p || !nvc::serviceUrl(dev, address, url, fn, line))
        return nullptr;
    return p;
}

namespace {

const char *const kAddressing = "http://www.w3.org/2005/08/addressing";
// The prefix of the mark on each echoed element, declared on it.
const char *const kMarkPrefix = "wsarp";

void escapeInto(std::string &out, const char *text, bool attribute)
{
    for (const char *p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;
        default: out += *p;
        }
    }
}

std::string prefixOf(const char *name)
{
    const char *colon = name ? strchr(name, ':') : nullptr;
    return colon ? std::string(name, size_t(colon - name)) : std::string();
}

// Writes elements with the namespace declarations they need where they are
// written: a binding is declared on the element that first needs it, and again
// below wherever a name binds the prefix to another namespace.
class EchoWriter {
public:
    explicit EchoWriter(size_t limit) : m_limit(limit) {}
    bool element(const soap_dom_element *e, bool top, int depth);
    const std::string &text() const { return m_out; }

private:
    using Binding = std::pair<std::string, std::string>; // prefix, namespace ("" prefix: the default)
    const std::string *bound(const std::string &prefix) const
    {
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it)
            if (it->first == prefix)
                return &it->second;
        return nullptr;
    }
    // Binds prefix to ns for the element being written; false on a clash
    // within the element or a prefixed name without a namespace.
    bool need(const std::string &prefix, const char *ns, std::vector<Binding> &mine)
    {
        if (prefix == "xml")
            return true;
        const std::string uri = ns ? ns : "";
        if (!prefix.empty() && uri.empty())
            return false;
        for (const Binding &b : mine)
            if (b.first == prefix)
                return b.second == uri;
        const std::string *now = bound(prefix);
        if ((now && *now == uri) || (!now && prefix.empty() && uri.empty()))
            return true;
        mine.emplace_back(prefix, uri);
        return true;
    }

    std::string m_out;
    std::vector<Binding> m_scope;
    size_t m_limit;
};

bool EchoWriter::element(const soap_dom_element *e, bool top, int depth)
{
    if (!e->name) { // a text node of mixed content
        escapeInto(m_out, e->text, false);
        return m_out.size() < m_limit;
    }
    if (depth > nvc::dom::kMaxEchoDepth || e->node || !*e->name)
        return false;
    std::vector<Binding> mine;
    if (!need(prefixOf(e->name), e->nstr, mine))
        return false;
    for (const soap_dom_attribute *a = e->atts; a; a = a->next) {
        const std::string p = prefixOf(a->name);
        if (!a->name || p == "xmlns" || strcmp(a->name, "xmlns") == 0)
            continue;
        if (!p.empty() && !need(p, a->nstr, mine))
            return false;
    }
    if (top && !need(kMarkPrefix, kAddressing, mine))
        return false;
    m_out += '<';
    m_out += e->name;
    for (const Binding &b : mine) {
        m_out += b.first.empty() ? " xmlns=\"" : " xmlns:" + b.first + "=\"";
        escapeInto(m_out, b.second.c_str(), true);
        m_out += '"';
    }
    for (const soap_dom_attribute *a = e->atts; a; a = a->next) {
        const std::string p = prefixOf(a->name);
        if (!a->name || p == "xmlns" || strcmp(a->name, "xmlns") == 0)
            continue;
        // The camera's own mark gives way to the one written here.
        if (top && a->nstr && strcmp(a->nstr, kAddressing) == 0 && strcmp(localName(a->name), "IsReferenceParameter") == 0)
            continue;
        m_out += ' ';
        m_out += a->name;
        m_out += "=\"";
        escapeInto(m_out, a->text, true);
        m_out += '"';
    }
    if (top)
        m_out += std::string(" ") + kMarkPrefix + ":IsReferenceParameter=\"true\"";
    m_out += '>';
    m_scope.insert(m_scope.end(), mine.begin(), mine.end());
    bool ok = true;
    if (e->elts) {
        for (const soap_dom_element *c = e->elts; c && ok; c = c->next)
            ok = element(c, false, depth + 1);
    } else {
        escapeInto(m_out, e->text, false);
    }
    m_scope.resize(m_scope.size() - mine.size());
    m_out += "</";
    m_out += e->name;
    m_out += '>';
    return ok && m_out.size() < m_limit;
}

} // namespace

bool echoedReferenceParameters(const soap_dom_element *referenceParameters, char *out, size_t size)
{
    if (!out || size == 0)
        return false;
    out[0] = 0;
    if (!referenceParameters)
        return true;
    EchoWriter w(size);
    for (const soap_dom_element *c = referenceParameters->elts; c; c = c->next) {
        if (!c->name)
            continue; // blanks between the parameters
        if (!w.element(c, true, 1))
            return false;
    }
    memcpy(out, w.text().c_str(), w.text().size() + 1);
    return true;
}

const char *mediaAddress(const NVC_Dev_s *dev)
{
    return dev->services && dev->services->media ? dev->services->media->address : nullptr;
}

const char *media2Address(const NVC_Dev_s *dev)
{
    return dev->services && dev->services->media2 ? dev->services->media2->address : nullptr;
}

} // namespace nvc::dom
