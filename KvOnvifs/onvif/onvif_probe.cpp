// WS-Discovery (2005/04) probe for network video transmitters.
#include "onvif_frame_internal.h"

#include "wsaapi.h"

#include <arpa/inet.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kProbeDefaultTimeoutSeconds = 5;
constexpr int kMessageIdChars = 99;

// The runtime walks this table up to the null entry, so that entry must stay last. The dn prefix
// must stay too: the probe's Types value is a qualified name written with it.
const Namespace kDiscoveryNamespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/", nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://schemas.xmlsoap.org/soap/encoding/", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"wsa", "http://schemas.xmlsoap.org/ws/2004/08/addressing", nullptr, nullptr},
    {"dndl", "http://www.onvif.org/ver10/network/wsdl/DiscoveryLookupBinding", nullptr, nullptr},
    {"dnrd", "http://www.onvif.org/ver10/network/wsdl/RemoteDiscoveryBinding", nullptr, nullptr},
    {"wsdd", "http://schemas.xmlsoap.org/ws/2005/04/discovery", nullptr, nullptr},
    {"dn", "http://www.onvif.org/ver10/network/wsdl", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// Each size is that of the destination field, so the fields of MVC_Probe_s must be at least as
// long as their counterparts in the item.
void toItem(const MVC_Probe_s &w, const char *tag, nvc_probe_item_s &item)
{
    memset(&item, 0, sizeof(item));
    memcpy(item.ipv4Address, w.ipv4Address, sizeof(item.ipv4Address));
    item.port = w.port;
    memcpy(item.mac, w.mac, sizeof(item.mac));
    memcpy(item.hardware, w.hardware, sizeof(item.hardware));
    memcpy(item.manufacturer, w.manufacturer, sizeof(item.manufacturer));
    memcpy(item.vendor, w.vendor, sizeof(item.vendor));
    memcpy(item.name, w.name, sizeof(item.name));
    memcpy(item.servicePath, w.servicePath, sizeof(item.servicePath));
    memcpy(item.ipv6Address, w.ipv6Address, sizeof(item.ipv6Address));
    nvc::copyText(item.tag, sizeof(item.tag), tag);
    item.https = w.https;
}

// The receive ended for want of answers (its time-out after the last one, a
// closed or failing socket, no memory); any other error is one unreadable answer.
bool listeningEnds(int error)
{
    return error == SOAP_EOF || error == SOAP_EOM || soap_tcp_error_check(error) || soap_udp_error_check(error);
}

} // namespace

// Sends one multicast probe, collects the answers, then hands them to the callback one by one.
// Gives -1 for a missing argument or a failed set-up, otherwise the runtime's code. Work is
// scratch space that each parsed answer overwrites, so it holds no result afterwards.
int NVC_discovery(MVC_Probe_s *work, NVC_Discovery_s *req, void *user, const char *tag)
{
    if (!work || !req || !req->callback || !user || !tag)
        return -1;
    // Texts as UTF-8, as every other ONVIF call keeps them: without it the
    // runtime kept one byte of each letter beyond ASCII of a camera's scopes.
    soap *s = soap_new1(SOAP_C_UTFSTRING);
    if (!s) {
        NVC_LOG("soap = NULL");
        return -1;
    }
    if (!nvc::refuseDocumentTypes(s)) {
        soap_free(s);
        return -1;
    }
    soap_set_namespaces(s, kDiscoveryNamespaces);
    nvc::useMemoryReplies(s, true);
    // One byte longer than the field, which leaves room for a terminator when the text fills it.
    char local[sizeof(req->localAddress) + 1];
    nvc::copyText(local, sizeof(local), req->localAddress);
    const bool v6 = strstr(local, "::") != nullptr;
    in_addr ifAddr{};
    if (v6) {
        s->ipv6_multicast_if = 0;
    } else if (local[0] && inet_pton(AF_INET, local, &ifAddr) == 1) {
        // The context keeps a pointer to ifAddr, which therefore has to live until the probe is
        // sent. A text that is no IPv4 address leaves the choice of interface to the system.
        s->ipv4_multicast_if = reinterpret_cast<char *>(&ifAddr);
    }
    const int timeout = req->timeoutSeconds ? req->timeoutSeconds : kProbeDefaultTimeoutSeconds;
    s->recv_timeout = timeout;
    s->send_timeout = timeout;
    s->connect_timeout = timeout;

    // A copy in this function's own buffer, so the header does not depend on memory that soap_end
    // releases in the loop.
    char messageId[kMessageIdChars + 1];
    nvc::copyText(messageId, sizeof(messageId), soap_wsa_rand_uuid(s));
    SOAP_ENV__Header header;
    soap_default_SOAP_ENV__Header(s, &header);
    header.wsa__MessageID = messageId;
    header.wsa__To = const_cast<char *>("urn:schemas-xmlsoap-org:ws:2005:04:discovery");
    header.wsa__Action = const_cast<char *>("http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
    s->header = &header;

    wsdd__ScopesType scopes;
    soap_default_wsdd__ScopesType(s, &scopes);
    scopes.__item = const_cast<char *>("");
    wsdd__ProbeType probe;
    soap_default_wsdd__ProbeType(s, &probe);
    probe.Types = const_cast<char *>("dn:NetworkVideoTransmitter");
    probe.Scopes = &scopes;

    const char *to = v6 ? "soap.udp://[ff02::c]:3702/" : "soap.udp://239.255.255.250:3702/";
    int result = soap_send___wsdd__Probe(s, to, nullptr, &probe);
    std::vector<MVC_Probe_s> found;
    if (result == SOAP_OK) {
        const time_t sent = time(nullptr);
        // The clock is read only between receives. With 3 listening seconds and a time-out of 5, a
        // receive begun at second 2 can last until second 7; a silence as long as the time-out
        // ends the loop early.
        while (time(nullptr) - sent < req->listenSeconds) {
            __wsdd__ProbeMatches matches;
            soap_default___wsdd__ProbeMatches(s, &matches);
            const int received = soap_recv___wsdd__ProbeMatches(s, &matches);
            if (received != SOAP_OK && !listeningEnds(received)) {
                // One answer that cannot be read (broken, hostile, another
                // protocol on the port) is dropped; later cameras still count.
                soap_destroy(s);
                soap_end(s);
                continue;
            }
            if (received != SOAP_OK) {
                // Running out of answers is the normal end once a camera was found, and result
                // stays SOAP_OK. It is an error only when nothing was found.
                if (found.empty()) {
                    result = s->error;
                    nvc::logFault(s, "No Device discovery or soap error", __LINE__);
                } else {
                    NVC_LOG("The end! Has Search %d devices!", int(found.size()));
                }
                break;
            }
            const wsdd__ProbeMatchesType *m = matches.wsdd__ProbeMatches;
            // Only the first match of an answer is used, and one without service addresses is
            // dropped.
            if (!m || m->__sizeProbeMatch < 1 || !m->ProbeMatch || !m->ProbeMatch[0].XAddrs)
                continue;
            const wsdd__ProbeMatchType &pm = m->ProbeMatch[0];
            const char *scopeText = pm.Scopes ? pm.Scopes->__item : nullptr;
            if (nvc::parseProbeMatch(pm.XAddrs, scopeText, pm.wsa__EndpointReference.Address, work))
                found.push_back(*work);
            // Cleared so that no field of this camera shows up in the next one.
            memset(work, 0, sizeof(*work));
            soap_destroy(s);
            soap_end(s);
        }
    }
    // The header is a local variable, so it is detached before the context is cleaned up.
    s->header = nullptr;
    // Callbacks run after listening has ended, so a slow one cannot cost answers. Entries with the
    // local address are left out, and two answers of one camera are not merged here.
    for (const MVC_Probe_s &w : found) {
        if (local[0] && strcmp(w.ipv4Address, local) == 0)
            continue;
        nvc_probe_item_s item;
        toItem(w, tag, item);
        // The item lives on this loop's stack: the callback must copy what it wants to keep.
        req->callback(&item, user);
    }
    soap_destroy(s);
    soap_end(s);
    soap_free(s);
    return result;
}

// Supplies the zeroed scratch record and turns every failure into -1. A result of 0 does not
// promise that the callback ran: the listening time may pass with no usable answer.
int nvc_probe(NVC_Discovery_s *req, void *user, const char *tag)
{
    MVC_Probe_s work;
    memset(&work, 0, sizeof(work));
    const int r = NVC_discovery(&work, req, user, tag);
    if (r != 0) {
        NVC_LOG("NVC_discovery return error! ret: %d", r);
        return -1;
    }
    return 0;
}
