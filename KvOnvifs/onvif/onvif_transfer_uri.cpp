#include "onvif_transfer_uri.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace nvc {

namespace {

constexpr uint32_t kHttpPort = 80;
constexpr uint32_t kHttpsPort = 443;
constexpr uint32_t kMaxPort = 65535;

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
    TransferUri t;
    if (!out || outSize == 0 || !parseTransferUri(uri, &t))
        return false;
    int n = 0;
    if (deviceAddress && strcmp(t.host, deviceAddress) == 0) {
        n = snprintf(out, outSize, "%s://%s:%u%s", t.https ? "https" : "http", t.host, t.port, t.path);
    } else {
        // Another host never sees the device's credentials: the device is asked instead.
        const bool v6 = deviceAddress && strchr(deviceAddress, ':');
        n = snprintf(out, outSize, v6 ? "%s://[%s]:%u%s" : "%s://%s:%u%s", deviceHttps ? "https" : "http",
                     deviceAddress ? deviceAddress : "", devicePort, t.path);
    }
    if (n < 0 || size_t(n) >= outSize || !deviceAddress || !*deviceAddress) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace nvc
