#pragma once
// An XML text read as the ONVIF client reads a reply: through the SOAP
// runtime's XML reader into an element tree (no namespace table, the names'
// namespaces as the text declares them).
#include "onvif/onvif_dom.h"

#include <sstream>
#include <string>

namespace onviftest {

class ParsedXml {
public:
    explicit ParsedXml(const std::string &xml) : m_in(xml)
    {
        static const Namespace kNoTable[] = {{nullptr, nullptr, nullptr, nullptr}};
        m_soap = soap_new1(SOAP_C_UTFSTRING | SOAP_DOM_TREE);
        soap_set_namespaces(m_soap, kNoTable);
        m_soap->is = &m_in;
        soap_default_xsd__anyType(m_soap, &m_root);
        m_ok = soap_begin_recv(m_soap) == SOAP_OK && soap_in_xsd__anyType(m_soap, nullptr, &m_root, nullptr) &&
               soap_end_recv(m_soap) == SOAP_OK;
    }
    ~ParsedXml()
    {
        soap_destroy(m_soap);
        soap_end(m_soap);
        soap_free(m_soap);
    }
    ParsedXml(const ParsedXml &) = delete;
    ParsedXml &operator=(const ParsedXml &) = delete;

    bool ok() const { return m_ok; }
    soap_dom_element *root() { return &m_root; }
    // The root's first child element (text between elements has no name).
    soap_dom_element *firstChild() const
    {
        for (soap_dom_element *c = m_root.elts; c; c = c->next)
            if (c->name)
                return c;
        return nullptr;
    }

private:
    std::istringstream m_in;
    soap *m_soap = nullptr;
    soap_dom_element m_root;
    bool m_ok = false;
};

} // namespace onviftest
