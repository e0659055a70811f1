// More edits of a device's element trees (see onvif_dom_edit.h).
#include "onvif_dom_edit.h"

#include <cstring>

namespace {

bool sameNamespace(const char *a, const char *b) { return a && b ? strcmp(a, b) == 0 : a == b; }

int positionIn(const char *local, std::initializer_list<const char *> order)
{
    int i = 0;
    for (const char *name : order) {
        if (strcmp(name, local) == 0)
            return i;
        ++i;
    }
    return -1;
}

} // namespace

namespace nvc::dom {

const char *localOf(const soap_dom_element *e)
{
    if (!e || !e->name)
        return "";
    const char *colon = strrchr(e->name, ':');
    return colon ? colon + 1 : e->name;
}

soap_dom_element *ensureChildNs(soap_dom_element *e, const char *local, const char *ns,
                                std::initializer_list<const char *> order)
{
    if (!e)
        return nullptr;
    if (soap_dom_element *c = child(e, local, ns))
        return c;
    soap_dom_element *made = soap_elt_new(e->soap, ns, local);
    if (!made)
        return nullptr;
    made->prnt = e;
    const int mine = positionIn(local, order);
    soap_dom_element **link = &e->elts;
    for (; *link; link = &(*link)->next) {
        const int at = sameNamespace((*link)->nstr, ns) ? positionIn(localOf(*link), order) : -1;
        if (at < 0 || at > mine)
            break;
    }
    made->next = *link;
    *link = made;
    return made;
}

void removeChildren(soap_dom_element *e, const char *local, const char *ns)
{
    for (soap_dom_element **link = e ? &e->elts : nullptr; link && *link;) {
        if (sameNamespace((*link)->nstr, ns) && strcmp(localOf(*link), local) == 0)
            *link = (*link)->next;
        else
            link = &(*link)->next;
    }
}

void removeAttr(soap_dom_element *e, const char *name)
{
    for (soap_dom_attribute **link = e ? &e->atts : nullptr; link && *link;) {
        const soap_dom_attribute *a = *link;
        const char *colon = a->name ? strrchr(a->name, ':') : nullptr;
        const char *aLocal = colon ? colon + 1 : (a->name ? a->name : "");
        if (!a->nstr && strcmp(aLocal, name) == 0)
            *link = a->next;
        else
            link = &(*link)->next;
    }
}

soap_dom_element *findElement(const soap_dom_element *e, const char *local)
{
    if (!e)
        return nullptr;
    if (strcmp(localOf(e), local) == 0)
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
    char buf[48];
    snprintf(buf, sizeof(buf), "%g", v);
    setAttr(e, name, buf);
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
        if (sameNamespace(c->nstr, ns) && strcmp(localOf(c), local) == 0)
            ++n;
    return n;
}

} // namespace nvc::dom
