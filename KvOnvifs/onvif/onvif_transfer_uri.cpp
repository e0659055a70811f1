#include "onvif_transfer_uri.h"

#include "onvif_text.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace nvc {

namespace {

constexpr uint32_t kHttpPort = 80;
constexpr uint32_t kHttpsPort = 443;
constexpr uint32_t kMaxPort = 65535;
// Texts of this many bytes or more are refused whole, never cut.
constexpr size_t kMaxUriBytes = 256;

} // namespace

bool parseTransferUri(const char *uri, TransferUri *out)
{
    if (!out)
        return false;
    memset(out, 0, sizeof(*out));
    if (!uri || strnlen(uri, sizeof(out->path)) >= sizeof(out->path))
        return false;
    const char *p = nullptr;
    if (strncasecmp(uri, "http://", 7) == 0) {
        p = uri + 7;
    } else if (strncasecmp(uri, "https://", 8) == 0) {
        p = uri + 8;
        out->https = true;
    } else {
        return false;
    }
    const size_t hostLen = strcspn(p, ":/?#");
    if (hostLen == 0 || hostLen >= sizeof(out->host) || memchr(p, '@', strcspn(p, "/?#")))
        return false;
    memcpy(out->host, p, hostLen);
    in_addr a{};
    if (inet_pton(AF_INET, out->host, &a) != 1) {
        memset(out, 0, sizeof(*out));
        return false;
    }
    p += hostLen;
    out->port = out->https ? kHttpsPort : kHttpPort;
    if (*p == ':') {
        ++p;
        uint32_t port = 0;
        size_t digits = 0;
        while (p[digits] >= '0' && p[digits] <= '9' && digits < 6) {
            port = port * 10 + uint32_t(p[digits] - '0');
            ++digits;
        }
        p += digits;
        if (digits == 0 || port == 0 || port > kMaxPort || (*p && *p != '/' && *p != '?' && *p != '#')) {
            memset(out, 0, sizeof(*out));
            return false;
        }
        out->port = port;
    }
    if (*p == '/')
        snprintf(out->path, sizeof(out->path), "%s", p);
    else
        snprintf(out->path, sizeof(out->path), "/%s", p);
    return true;
}

bool transferUrl(const char *uri, const char *deviceAddress, bool deviceHttps, uint32_t devicePort, char *out,
                 size_t outSize)
{
    if (!out || outSize == 0)
        return false;
    out[0] = 0;
    AddressParts a;
    if (!deviceAddress || !*deviceAddress || !uri || strnlen(uri, kMaxUriBytes) >= kMaxUriBytes || !splitAddress(uri, a))
        return false;
    // Taken in every form the client takes a service address in: a path
    // alone, no scheme, a host name or an IPv6 host, a user part (never sent
    // on). Only HTTP moves these files; another scheme is no address here.
    bool https = deviceHttps;
    if (strcasecmp(a.scheme.c_str(), "https") == 0)
        https = true;
    else if (strcasecmp(a.scheme.c_str(), "http") == 0)
        https = false;
    else if (!a.scheme.empty())
        return false;
    if (a.portWritten && a.port == 0)
        return false;
    const std::string path = "/" + a.path; // a query straight after the host asks the root
    // The device's IPv6 address may come bare or in its brackets.
    std::string device = deviceAddress;
    if (device.size() > 2 && device.front() == '[' && device.back() == ']')
        device = device.substr(1, device.size() - 2);
    const std::string host = urlHost(device);
    int n = 0;
    if (!a.host.empty() && strcasecmp(a.host.c_str(), device.c_str()) == 0) {
        const uint32_t port = a.portWritten ? a.port : (https ? kHttpsPort : kHttpPort);
        n = snprintf(out, outSize, "%s://%s:%u%s", https ? "https" : "http", host.c_str(), port, path.c_str());
    } else {
        // Another host, or none: the device's credentials go to the device
        // alone, so the URI's path is asked of the device, in its session's
        // scheme and port.
        n = snprintf(out, outSize, "%s://%s:%u%s", deviceHttps ? "https" : "http", host.c_str(), devicePort,
                     path.c_str());
    }
    if (n < 0 || size_t(n) >= outSize) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace nvc
