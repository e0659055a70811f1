#include "onvif_text.h"

#include "KvDecimalText.h"
#include "KvHostText.h"
#include "KvTextCut.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <ctime>

namespace {

constexpr int kMaxProfileNumber = 100;      // Profile_<n>: n above this is channel * 100 + stream
constexpr int kMediaProfileGroup = 100;     // MediaProfile<n>: n / 100 is the channel's group
constexpr size_t kProbeFieldChars = 35;     // scope texts, as the fields allow
constexpr size_t kMacDigits = 12;
constexpr int kMaxPort = 65535;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Scans t with a form of literals, %d (optional sign and digits) and a final
// %s (one or more non-blank characters). Numbers beyond int are clamped.
bool scanForm(const char *t, const char *form, int *nums, int maxNums)
{
    int n = 0;
    for (const char *f = form; *f; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            ++f;
            while (isBlank(*t))
                ++t;
            bool neg = false;
            if (*t == '+' || *t == '-')
                neg = *t++ == '-';
            if (!isdigit(static_cast<unsigned char>(*t)))
                return false;
            long long v = 0;
            while (isdigit(static_cast<unsigned char>(*t))) {
                if (v <= INT_MAX)
                    v = v * 10 + (*t - '0');
                ++t;
            }
            v = neg ? -v : v;
            if (v > INT_MAX)
                v = INT_MAX;
            if (v < INT_MIN)
                v = INT_MIN;
            if (n < maxNums)
                nums[n++] = static_cast<int>(v);
        } else if (f[0] == '%' && f[1] == 's') {
            ++f;
            while (isBlank(*t))
                ++t;
            if (!*t)
                return false;
            while (*t && !isBlank(*t))
                ++t;
        } else {
            if (*t != *f)
                return false;
            ++t;
        }
    }
    return true;
}

bool hasEntries(const NVC_Channel_s *table, int i) { return table && table[i].entries && table[i].entryCount > 0; }

// Reads an IPv4 run of digits and dots at p; returns the end or null.
const char *readIpv4(const char *p, char *out, size_t outSize)
{
    while (*p && !isdigit(static_cast<unsigned char>(*p)))
        ++p;
    if (!*p)
        return nullptr;
    const char *start = p;
    while (isdigit(static_cast<unsigned char>(*p)) || *p == '.')
        ++p;
    const size_t len = size_t(p - start);
    char tmp[INET_ADDRSTRLEN];
    if (len >= sizeof(tmp))
        return nullptr;
    memcpy(tmp, start, len);
    tmp[len] = 0;
    in_addr a;
    if (inet_pton(AF_INET, tmp, &a) != 1)
        return nullptr;
    nvc::copyText(out, outSize, tmp);
    return p;
}

// Reads "[v6]" at p (p points at '['); returns the text after ']' or null.
const char *readIpv6(const char *p, char *out, size_t outSize)
{
    const char *end = strchr(p, ']');
    if (!end)
        return nullptr;
    const size_t len = size_t(end - p - 1);
    char tmp[INET6_ADDRSTRLEN];
    if (len >= sizeof(tmp))
        return nullptr;
    memcpy(tmp, p + 1, len);
    tmp[len] = 0;
    in6_addr a;
    if (inet_pton(AF_INET6, tmp, &a) != 1)
        return nullptr;
    nvc::copyText(out, outSize, tmp);
    return end + 1;
}

// ":<digits>" at p into port; false for a port beyond 65535.
bool readPort(const char *p, int32_t &port)
{
    if (*p != ':' || !isdigit(static_cast<unsigned char>(p[1])))
        return true;
    long v = 0;
    for (++p; isdigit(static_cast<unsigned char>(*p)); ++p) {
        v = v * 10 + (*p - '0');
        if (v > kMaxPort)
            return false;
    }
    if (v == 0)
        return false;
    port = int32_t(v);
    return true;
}

void scopeField(const char *scopes, const char *key, size_t skip, char *out, size_t outSize)
{
    const char *k = nvc::findNoCase(scopes, strlen(scopes), key);
    if (!k)
        return;
    const size_t rest = strlen(k);
    if (rest <= skip)
        return;
    const char *v = k + skip;
    size_t n = 0;
    while (v[n] && v[n] != ' ')
        ++n;
    // A scope is a URI: a name of blanks or letters beyond ASCII comes
    // percent-encoded ("My%20Camera", "Caf%C3%A9"), and is shown decoded.
    // The text is cut after decoding, so never inside an escape, and before
    // the first letter that does not fit whole (a camera may write it
    // unescaped too).
    const std::string shown = nvc::percentDecoded(v, n);
    kvtext::copy_cut(out, std::min(kProbeFieldChars + 1, outSize), shown.data(), shown.size());
}


const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A POSIX TZ text (the TimeZone.TZ of ONVIF): "std offset[dst[offset][,start[/time],end[/time]]]".
// Offsets count west of UTC (CST-8 is 8 hours east); times are seconds.
struct ZoneRule {
    char kind = 'M'; // 'J': Julian day 1..365 without Feb 29; 'D': day 0..365; 'M': month.week.weekday
    int day = 0;     // J and D
    int month = 0, week = 0, weekday = 0;
    int seconds = 2 * 3600; // local time of the change
};

struct PosixZone {
    int64_t stdOffset = 0;
    bool hasDst = false;
    int64_t dstOffset = 0;
    ZoneRule start, end;
};

// Offsets of zones lie within a day; the time of a change within a week
// (the bounds glibc takes).
constexpr int kMaxOffsetHours = 24;
constexpr int kMaxRuleHours = 167;

bool zoneName(const char *&p)
{
    if (*p == '<') {
        const char *q = p + 1;
        while (*q && *q != '>' && (isalnum(static_cast<unsigned char>(*q)) || *q == '+' || *q == '-'))
            ++q;
        if (*q != '>' || q == p + 1)
            return false;
        p = q + 1;
        return true;
    }
    const char *q = p;
    while (isalpha(static_cast<unsigned char>(*q)))
        ++q;
    if (q - p < 3)
        return false;
    p = q;
    return true;
}

// [+|-]hh[:mm[:ss]] in seconds, hh at most maxHours.
bool zoneTime(const char *&p, int maxHours, int64_t &out)
{
    int sign = 1;
    if (*p == '+' || *p == '-')
        sign = *p++ == '-' ? -1 : 1;
    auto number = [&](int maxDigits, int &v) {
        int n = 0;
        v = 0;
        while (n < maxDigits && isdigit(static_cast<unsigned char>(*p))) {
            v = v * 10 + (*p++ - '0');
            ++n;
        }
        return n > 0;
    };
    int h = 0, m = 0, sec = 0;
    if (!number(3, h) || h > maxHours)
        return false;
    if (*p == ':') {
        ++p;
        if (!number(2, m) || m > 59)
            return false;
        if (*p == ':') {
            ++p;
            if (!number(2, sec) || sec > 59)
                return false;
        }
    }
    out = sign * (int64_t(h) * 3600 + m * 60 + sec);
    return true;
}

bool zoneRule(const char *&p, ZoneRule &r)
{
    auto number = [&](int &v) {
        if (!isdigit(static_cast<unsigned char>(*p)))
            return false;
        v = 0;
        for (int n = 0; n < 3 && isdigit(static_cast<unsigned char>(*p)); ++n)
            v = v * 10 + (*p++ - '0');
        return true;
    };
    if (*p == 'J') {
        ++p;
        r.kind = 'J';
        if (!number(r.day) || r.day < 1 || r.day > 365)
            return false;
    } else if (*p == 'M') {
        ++p;
        r.kind = 'M';
        if (!number(r.month) || r.month < 1 || r.month > 12 || *p++ != '.' || !number(r.week) || r.week < 1 ||
            r.week > 5 || *p++ != '.' || !number(r.weekday) || r.weekday > 6)
            return false;
    } else {
        r.kind = 'D';
        if (!number(r.day) || r.day > 365)
            return false;
    }
    if (*p == '/') {
        ++p;
        int64_t t = 0;
        if (!zoneTime(p, kMaxRuleHours, t))
            return false;
        r.seconds = int(t);
    }
    return true;
}

bool parsePosixZone(const char *text, PosixZone &z)
{
    const char *p = text;
    if (!p || !zoneName(p))
        return false;
    if (*p == 0) // a bare name: only the names of UTC itself
        return strcasecmp(text, "UTC") == 0 || strcasecmp(text, "GMT") == 0;
    if (!zoneTime(p, kMaxOffsetHours, z.stdOffset))
        return false;
    if (*p == 0)
        return true;
    if (!zoneName(p))
        return false;
    z.hasDst = true;
    z.dstOffset = z.stdOffset - 3600;
    if (*p && *p != ',' && !zoneTime(p, kMaxOffsetHours, z.dstOffset))
        return false;
    if (*p == 0) {
        // No rule: the changes of the United States, as C libraries take them.
        z.start.month = 3;
        z.start.week = 2;
        z.end.month = 11;
        z.end.week = 1;
        return true;
    }
    if (*p++ != ',' || !zoneRule(p, z.start) || *p++ != ',' || !zoneRule(p, z.end))
        return false;
    return *p == 0;
}

int64_t daysFromCivil(int year, int month, int day)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return int64_t(timegm(&t)) / 86400;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The local time (seconds since 1970 as if it were UTC) of a change in year.
int64_t changeAt(const ZoneRule &r, int year)
{
    int64_t day = 0;
    if (r.kind == 'J')
        day = daysFromCivil(year, 1, 1) + r.day - 1 + (leapYear(year) && r.day >= 60 ? 1 : 0);
    else if (r.kind == 'D')
        day = daysFromCivil(year, 1, 1) + r.day;
    else {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int inMonth = r.month == 2 && leapYear(year) ? 29 : kDays[r.month - 1];
        const int64_t first = daysFromCivil(year, r.month, 1);
        const int firstWeekday = int(((first + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
        int mday = 1 + (r.weekday - firstWeekday + 7) % 7 + (r.week - 1) * 7;
        while (mday > inMonth)
            mday -= 7;
        day = first + mday - 1;
    }
    return day * 86400 + r.seconds;
}

} // namespace

namespace nvc {

void copyText(char *dst, size_t dstSize, const char *src)
{
    if (!dst || dstSize == 0)
        return;
    kvtext::copy_cut(dst, dstSize, src, src ? strnlen(src, dstSize) : 0);
}

bool copyWhole(char *dst, size_t dstSize, const char *src, const char *what)
{
    if (!dst || dstSize == 0)
        return false;
    if (!src) {
        dst[0] = 0;
        return true;
    }
    if (kvtext::copy_whole(dst, dstSize, src, strnlen(src, dstSize)))
        return true;
    if (!what)
        return false;
    printf("<copyWhole> %s of %zu bytes is longer than its field of %zu: refused, not cut\n", what ? what : "a text",
           strlen(src), dstSize - 1);
    fflush(stdout);
    return false;
}

bool copyWholeIf(char *dst, size_t dstSize, const char *src, const char *what)
{
    return !src || copyWhole(dst, dstSize, src, what);
}

std::string percentDecoded(const char *text, size_t size)
{
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const bool escape = text[i] == '%' && i + 2 < size && isxdigit(static_cast<unsigned char>(text[i + 1]))
                            && isxdigit(static_cast<unsigned char>(text[i + 2]));
        if (escape) {
            const char digits[3] = {text[i + 1], text[i + 2], 0};
            out += char(strtol(digits, nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const char *findNoCase(const char *hay, size_t len, const char *needle)
{
    const size_t n = strlen(needle);
    if (!hay || n == 0 || len < n)
        return nullptr;
    for (size_t i = 0; i + n <= len; ++i) {
        if (hay[i] == 0)
            return nullptr;
        if (strncasecmp(hay + i, needle, n) == 0)
            return hay + i;
    }
    return nullptr;
}

bool servicePath(const char *address, char *out, size_t outSize)
{
    if (!address)
        return false;
    const char *scheme = findNoCase(address, strlen(address), "://");
    if (!scheme || strlen(scheme) <= 3)
        return false;
    const char *slash = strchr(scheme + 3, '/');
    if (!slash || strlen(slash) <= 1)
        return false;
    const char *path = slash + 1;
    size_t n = 0;
    while (path[n] && path[n] != ' ')
        ++n;
    // A cut path would name another service: one that does not fit is none.
    if (n + 1 > outSize) {
        if (outSize > 0)
            out[0] = 0;
        return false;
    }
    memcpy(out, path, n);
    out[n] = 0;
    return true;
}

std::string urlHost(const std::string &host) { return kvtext::url_host(host); }

bool buildUrl(const NVC_Dev_s *dev, const char *path, char *out, size_t outSize)
{
    return buildUrlAt(dev, dev->https == 1 ? dev->httpsPort : dev->httpPort, path, out, outSize);
}

bool buildUrlAt(const NVC_Dev_s *dev, unsigned port, const char *path, char *out, size_t outSize)
{
    if (!out || outSize == 0)
        return false;
    out[0] = 0;
    const std::string host(dev->address, strnlen(dev->address, sizeof(dev->address)));
    std::string url = dev->https == 1 ? "https://" : "http://";
    url += urlHost(host);
    url += ":" + std::to_string(port) + "/";
    // An '@' in the path would be taken by the SOAP runtime for the end of a
    // user part, and the host after it called with it; a blank or line break
    // would end the request line the path goes into. They and the other
    // bytes a URI does not hold as they are go out percent-encoded, which
    // names the same path.
    for (const char *c = path ? path : ""; *c; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        if (b == '@' || b <= 0x20 || b >= 0x7f || strchr("\"<>\\^`{|}", b)) {
            char escape[4];
            snprintf(escape, sizeof(escape), "%%%02X", b);
            url += escape;
        } else {
            url += char(b);
        }
    }
    if (url.size() + 1 > outSize) {
        printf("<buildUrlAt> a URL of %zu bytes is longer than its field of %zu: not called\n", url.size(),
               outSize - 1);
        fflush(stdout);
        return false;
    }
    memcpy(out, url.c_str(), url.size() + 1);
    return true;
}

namespace {

bool allDigits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A first segment of an address without a scheme that names a host, not a
// path: a bracketed IPv6 address, a host with a port, or an IPv4 address.
// A word alone ("onvif/Media") is a path.
bool namesHost(const std::string &segment)
{
    if (segment.empty())
        return false;
    if (segment[0] == '[')
        return segment.find(']') != std::string::npos;
    const size_t colon = segment.rfind(':');
    if (colon != std::string::npos)
        return colon > 0 && allDigits(segment.substr(colon + 1));
    in_addr a;
    return inet_pton(AF_INET, segment.c_str(), &a) == 1;
}

// The host and port of an authority ("user:pw@host:port", "[v6]:port").
void splitAuthority(std::string authority, AddressParts &out)
{
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    size_t portAt = std::string::npos;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return;
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            portAt = close + 1;
    } else {
        portAt = authority.find(':');
        out.host = authority.substr(0, portAt);
    }
    if (portAt == std::string::npos)
        return;
    out.portWritten = true;
    const std::string digits = authority.substr(portAt + 1);
    if (!allDigits(digits) || digits.size() > 5)
        return;
    const unsigned long port = strtoul(digits.c_str(), nullptr, 10);
    out.port = port <= unsigned(kMaxPort) ? unsigned(port) : 0;
}

} // namespace

bool splitAddress(const char *address, AddressParts &out)
{
    out = AddressParts{};
    if (!address)
        return false;
    while (isBlank(*address))
        ++address;
    size_t n = 0;
    while (address[n] && !isBlank(address[n]))
        ++n;
    std::string text(address, n); // the first address of a list
    if (text.empty())
        return false;
    std::string authority;
    bool hasAuthority = false;
    const char *sep = findNoCase(text.c_str(), text.size(), "://");
    if (sep) {
        out.scheme = text.substr(0, size_t(sep - text.c_str()));
        text.erase(0, out.scheme.size() + 3);
        hasAuthority = true;
    } else if (text.compare(0, 2, "//") == 0) {
        text.erase(0, 2);
        hasAuthority = true;
    } else {
        // "http:/path" or "http:path": a scheme without a host.
        for (const char *scheme : {"http:", "https:"})
            if (strncasecmp(text.c_str(), scheme, strlen(scheme)) == 0) {
                out.scheme = text.substr(0, strlen(scheme) - 1);
                text.erase(0, strlen(scheme));
                break;
            }
        if (out.scheme.empty() && text[0] != '/')
            hasAuthority = namesHost(text.substr(0, text.find('/')));
    }
    if (hasAuthority) {
        const size_t end = text.find_first_of("/?#");
        authority = text.substr(0, end);
        text.erase(0, end == std::string::npos ? text.size() : end);
        splitAuthority(authority, out);
    }
    out.path = text[0] == '/' ? text.substr(1) : text;
    return true;
}

bool callableUrl(const char *url)
{
    AddressParts a;
    if (!splitAddress(url, a) || a.host.empty())
        return false;
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

bool namedProfileForm(const char *t)
{
    if (!t)
        return false;
    int nums[5] = {};
    return scanForm(t, "token:%d/%d/%d/%d/%d/%s", nums, 5) || scanForm(t, "protoken_%d_%s", nums, 1)
           || scanForm(t, "Profile_%d", nums, 1) || scanForm(t, "ProfileToken%d", nums, 1)
           || scanForm(t, "MediaProfile%d", nums, 1);
}

int groupChannel(const char *t, int c, const NVC_Channel_s *channelProfiles, int sourceChannel)
{
    if (!t || c <= 0)
        return -1;
    if (c == 1)
        return 0;
    int nums[5] = {};
    const bool formToken = scanForm(t, "token:%d/%d/%d/%d/%d/%s", nums, 5);
    const int fifth = nums[4];
    int n = 0;
    const bool formProtoken = scanForm(t, "protoken_%d_%s", &n, 1);
    const int protoken = n;
    const bool formProfile = scanForm(t, "Profile_%d", &n, 1);
    const int profile = n;
    const bool formProfileToken = scanForm(t, "ProfileToken%d", &n, 1);
    const int profileToken = n;
    const bool formMedia = scanForm(t, "MediaProfile%d", &n, 1);
    const int media = n;
    const bool anyForm = formToken || formProtoken || formProfile || formProfileToken || formMedia;
    // Names such as "MainStream", "ch1_main" or hex strings say nothing of
    // the channel (their digits may count from 0 or from 1): the video
    // source does.
    if (!anyForm && sourceChannel >= 0 && sourceChannel < c)
        return sourceChannel;
    for (int i = 0; i < c; ++i) {
        if (formToken && fifth == i + 1)
            return i;
        if (formProtoken && protoken == i)
            return i;
        if (formProfile) {
            const long long ch = profile < kMaxProfileNumber + 1 ? profile
                                                                 : (unsigned(profile) / unsigned(kMaxProfileNumber));
            if (ch == i + 1LL)
                return i;
        }
        if (formProfileToken && (profileToken % c) - 1 == i)
            return i;
        if (formMedia) {
            if (!hasEntries(channelProfiles, i) || channelProfiles[i].entryCount == 1)
                return i;
            int m = 0;
            if (scanForm(channelProfiles[i].entries[0].token, "MediaProfile%d", &m, 1)
                && media / kMediaProfileGroup == m / kMediaProfileGroup)
                return i;
        }
        if (!anyForm) {
            char digits[16];
            snprintf(digits, sizeof(digits), "%d", i);
            if (strstr(t, digits))
                return i;
        }
    }
    return -1;
}

bool parseProbeMatch(const char *xaddrs, const char *scopes, const char *endpointAddress, MVC_Probe_s *out)
{
    memset(out, 0, sizeof(*out));
    if (!xaddrs)
        return false;
    // The whole list: an address cut at its end (an IPv6 one without its
    // bracket) would drop the camera.
    const std::string list(xaddrs);
    const char *addrs = list.c_str();
    servicePath(addrs, out->servicePath, sizeof(out->servicePath));
    const bool https = strstr(addrs, "https://") != nullptr;
    const char *scheme = https ? "https://" : "http://";
    out->https = https ? 1 : 0;
    out->port = https ? 443 : 80;
    const char *host = strstr(addrs, scheme);
    if (!host)
        return false;
    host += strlen(scheme);
    if (*host == '[') {
        const char *after = readIpv6(host, out->ipv6Address, sizeof(out->ipv6Address));
        if (!after || !readPort(after, out->port))
            return false;
        const char *next = strstr(after, scheme);
        if (next && !readIpv4(next + strlen(scheme), out->ipv4Address, sizeof(out->ipv4Address)))
            return false;
    } else {
        const char *after = readIpv4(host, out->ipv4Address, sizeof(out->ipv4Address));
        if (!after || !readPort(after, out->port))
            return false;
        const char *next = strstr(after, scheme);
        if (next && next[strlen(scheme)] == '['
            && !readIpv6(next + strlen(scheme), out->ipv6Address, sizeof(out->ipv6Address)))
            return false;
    }
    if (scopes) {
        scopeField(scopes, "vender", 7, out->vendor, sizeof(out->vendor));
        scopeField(scopes, "name", 5, out->name, sizeof(out->name));
        scopeField(scopes, "manufacture", 13, out->manufacturer, sizeof(out->manufacturer));
        scopeField(scopes, "hardware", 9, out->hardware, sizeof(out->hardware));
    }
    if (endpointAddress) {
        const char *dash = strrchr(endpointAddress, '-');
        if (dash && strlen(dash + 1) >= kMacDigits) {
            char *m = out->mac;
            for (size_t i = 0; i < kMacDigits; i += 2) {
                if (i)
                    *m++ = '-';
                *m++ = dash[1 + i];
                *m++ = dash[2 + i];
            }
            *m = 0;
        }
    }
    return true;
}

bool addressInLiteral(const char *xml, std::string &out)
{
    if (!xml)
        return false;
    const char *p = xml;
    while (*p) {
        if (*p == '<') {
            // Markup: a start or end tag with its attributes (quoted values may hold '>'), a comment.
            char quote = 0;
            for (++p; *p && (quote || *p != '>'); ++p)
                if (quote ? *p == quote : (*p == '"' || *p == '\''))
                    quote = quote ? 0 : *p;
            if (*p)
                ++p;
            continue;
        }
        const char *end = strchr(p, '<');
        const size_t n = end ? size_t(end - p) : strlen(p);
        const std::string text(p, n);
        const size_t at = text.find("http");
        if (at != std::string::npos) {
            out = text.substr(at);
            return true;
        }
        p += n;
    }
    return false;
}

bool createdFromHttpDate(const char *buf, size_t len, char *out)
{
    const char *d = findNoCase(buf, len, "Date: ");
    if (!d)
        return false;
    const size_t rest = len - size_t(d - buf);
    char line[64] = {};
    size_t n = 6;
    while (n < rest && n - 6 < sizeof(line) - 1 && d[n] && d[n] != '\r' && d[n] != '\n') {
        line[n - 6] = d[n];
        ++n;
    }
    // "Tue, 15 Dec 2026 10:04:05 GMT"
    char wday[8] = {};
    char mon[8] = {};
    char zone[8] = {};
    int day = 0;
    int year = 0;
    int hh = 0;
    int mm = 0;
    int ss = 0;
    if (sscanf(line, "%7[A-Za-z], %d %7s %d %d:%d:%d %7s", wday, &day, mon, &year, &hh, &mm, &ss, zone) != 8)
        return false;
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (strcasecmp(mon, kMonths[i]) == 0)
            month = i + 1;
    if (!month || day < 1 || day > 31 || year < 1970 || year > 9999 || hh < 0 || hh > 23 || mm < 0 || mm > 59
        || ss < 0 || ss > 60)
        return false;
    snprintf(out, 32, "%d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, hh, mm, ss);
    return true;
}

bool faultNeedsWsse(const char *subcode, const char *faultString)
{
    if (subcode && findNoCase(subcode, strlen(subcode), "NotAuthorized"))
        return true;
    return faultString && findNoCase(faultString, strlen(faultString), "Authorized");
}

// ISO 8601 duration ("PT5S", "PT1M30.5S", "P1DT2H") in milliseconds; -1
// when the text is not one.
bool localToUtc(const char *posixTz, int64_t localSeconds, int64_t *utcSeconds)
{
    PosixZone z;
    if (!utcSeconds || !parsePosixZone(posixTz, z))
        return false;
    if (!z.hasDst) {
        *utcSeconds = localSeconds + z.stdOffset;
        return true;
    }
    const time_t asUtc = time_t(localSeconds);
    tm t{};
    if (!gmtime_r(&asUtc, &t))
        return false;
    // A change happens at a local time: the start in standard time, the end
    // in summer time. Summer time holds between them (across the year's end
    // in the southern half of the world).
    const int year = t.tm_year + 1900;
    const int64_t start = changeAt(z.start, year) + z.stdOffset;
    const int64_t end = changeAt(z.end, year) + z.dstOffset;
    const int64_t asSummer = localSeconds + z.dstOffset;
    const bool summer = start < end ? asSummer >= start && asSummer < end : asSummer >= start || asSummer < end;
    *utcSeconds = summer ? asSummer : localSeconds + z.stdOffset;
    return true;
}

// xs:dateTime offsets lie within 14 hours of UTC.
constexpr int kMaxZoneMinutes = 14 * 60;

bool dateTimeSeconds(const char *text, int64_t *out, int *eastSeconds)
{
    if (!text)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    if (sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 || mo < 1 || mo > 12
        || d < 1 || d > 31 || h > 24 || mi > 59 || sec > 60)
        return false;
    const char *p = text + used;
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p) {
        }
    // The zone: none, "Z", or "+hh:mm" / "-hh:mm" up to 14:00, ending the text.
    int64_t offset = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (*p == '+' || *p == '-') {
        if (!digit(p[1]) || !digit(p[2]) || p[3] != ':' || !digit(p[4]) || !digit(p[5]) || p[6] != 0)
            return false;
        const int oh = (p[1] - '0') * 10 + (p[2] - '0');
        const int om = (p[4] - '0') * 10 + (p[5] - '0');
        if (om > 59 || oh * 60 + om > kMaxZoneMinutes)
            return false;
        offset = (*p == '-' ? -1 : 1) * (int64_t(oh) * 3600 + om * 60);
    } else if (!(*p == 'Z' && p[1] == 0) && *p != 0) {
        return false;
    }
    // Days from the civil date (proleptic Gregorian).
    const int yy = y - (mo <= 2 ? 1 : 0);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = int64_t(era) * 146097 + doe - 719468;
    *out = days * 86400 + h * 3600 + mi * 60 + sec - offset;
    if (eastSeconds)
        *eastSeconds = int(offset);
    return true;
}

int64_t durationMs(const char *t)
{
    if (!t || *t != 'P')
        return -1;
    ++t;
    bool inTime = false;
    double ms = 0;
    bool any = false;
    while (*t) {
        if (*t == 'T') {
            inTime = true;
            ++t;
            continue;
        }
        // xs:duration writes its fraction with a '.' whatever the locale.
        const kvtext::decimal_read r = kvtext::read_decimal(t);
        const char *end = r.stop;
        const double v = r.value;
        if (end == t || !r.in_range || !(v >= 0) || !*end)
            return -1;
        double unit = 0;
        switch (*end) {
        case 'D': unit = inTime ? 0 : 86400000.0; break;
        case 'H': unit = inTime ? 3600000.0 : 0; break;
        case 'M': unit = inTime ? 60000.0 : 0; break;
        case 'S': unit = inTime ? 1000.0 : 0; break;
        default: break;
        }
        if (unit == 0)
            return -1;
        ms += v * unit;
        any = true;
        t = end + 1;
    }
    if (!any || ms > 9.0e15)
        return -1;
    // Rounded: "PT1.001S" is 1001 ms, though 1.001 * 1000 lies just below it.
    return int64_t(std::llround(ms));
}

void durationText(int64_t ms, char *out, size_t outSize)
{
    if (ms < 0)
        ms = 0;
    if (ms % 1000 == 0)
        snprintf(out, outSize, "PT%lldS", static_cast<long long>(ms / 1000));
    else
        snprintf(out, outSize, "PT%lld.%03dS", static_cast<long long>(ms / 1000), int(ms % 1000));
}

} // namespace nvc

int onvifFindNumStr(const char *text, const char *key, const char *terminator, char *out)
{
    if (!text || !key || !terminator || !out || !*key || !*terminator)
        return -1;
    const char *k = nvc::findNoCase(text, strlen(text), key);
    if (!k)
        return -1;
    const char *value = k + strlen(key);
    if (!*value)
        return -1;
    const char *end = strstr(value, terminator);
    if (!end)
        return -1;
    memcpy(out, value, size_t(end - value));
    out[end - value] = 0;
    return 0;
}

void GetEndPointStr(const char *serviceAddress, char *out, NVC_Dev_s *dev)
{
    nvc::endPointText(serviceAddress, out, 256, dev);
}

void nvc::endPointText(const char *serviceAddress, char *out, size_t outSize, NVC_Dev_s *dev)
{
    if (!out || outSize == 0)
        return;
    nvc::AddressParts a;
    if (!dev || !nvc::splitAddress(serviceAddress, a)) {
        nvc::copyWhole(out, outSize, dev ? "" : serviceAddress, "service address");
        return;
    }
    // Fault change: an address the runtime cannot call (a path alone, an
    // address without a scheme) is no longer handed to it as it stands, where
    // it would write the request to its standard output and wait for an
    // answer on its standard input; it is put onto the device's host like
    // every other address.
    if (a.host.empty() && a.path.empty()) {
        out[0] = 0;
        return;
    }
    // Fault change: an address that names a host and no path
    // ("http://10.0.0.5", "http://10.0.0.5/") is not copied as it stands
    // either. It names the camera's own idea of its host, which behind
    // address translation is an inner address nobody outside reaches, and a
    // scheme of its own, which in a session over HTTPS would call the camera
    // in the clear; it is the device's root ("/") on the device's host.
    // The host is always the one the client was given: behind address
    // translation the camera names one nobody else reaches, and a user part
    // names credentials the session does not use. The port too, unless the
    // camera says the service listens on another port than its device
    // service (an event service of its own, say): that port is the
    // service's, and the device's port would answer with a 404. An address
    // that names no port keeps the device's: cameras leave it out of
    // addresses they serve on their device port too, and a path alone
    // names none. An address without a scheme is taken in the session's.
    const bool sessionHttps = dev->https == 1;
    const unsigned devicePort = sessionHttps ? dev->httpsPort : dev->httpPort;
    // The port an address names in the session's scheme (its scheme's own
    // when it writes none); false for another scheme or no host.
    auto portInSession = [sessionHttps](const nvc::AddressParts &p, unsigned &named) {
        bool https = sessionHttps;
        if (strcasecmp(p.scheme.c_str(), "https") == 0)
            https = true;
        else if (strcasecmp(p.scheme.c_str(), "http") == 0)
            https = false;
        else if (!p.scheme.empty())
            return false;
        if (https != sessionHttps || p.host.empty())
            return false;
        named = p.portWritten ? p.port : (https ? 443u : 80u);
        return named != 0;
    };
    unsigned port = devicePort;
    unsigned named = 0;
    if (a.portWritten && portInSession(a, named)) {
        // The camera's own idea of its device port is what a service port
        // is measured by; before it is known, the port the client was given.
        nvc::AddressParts device;
        unsigned reference = 0;
        const char *deviceAddress = dev->services && dev->services->device ? dev->services->device->address : nullptr;
        if (!nvc::splitAddress(deviceAddress, device) || !portInSession(device, reference))
            reference = devicePort;
        if (named != reference)
            port = named;
    }
    nvc::buildUrlAt(dev, port, a.path.c_str(), out, outSize);
}

void nvc_device_service_url(const NVC_Dev_s *dev, char *out)
{
    constexpr size_t kUrlBytes = 256;
    const bool defaultPath = strnlen(dev->deviceServicePath, 2) < 2;
    char path[sizeof(dev->deviceServicePath) + 1];
    nvc::copyText(path, sizeof(path), defaultPath ? "onvif/device_service" : dev->deviceServicePath);
    nvc::buildUrl(dev, path, out, kUrlBytes);
}

int PrefixLengthToNetMask(unsigned char *mask, int length)
{
    if (!mask)
        return -1;
    if (length > 32 || length < 0) {
        printf("The Prefixlength error!\n");
        return -1;
    }
    const int full = length / 8;
    for (int i = 0; i < full; ++i)
        mask[i] = 255;
    if (full < 4 && length % 8)
        mask[full] |= static_cast<unsigned char>(0xFF << (8 - length % 8));
    return 0;
}

int NetMaskToPrefixLength(unsigned char *mask, int *counter)
{
    if (!mask || !counter)
        return -1;
    for (int i = 0; i < 4 && mask[i]; ++i)
        *counter += __builtin_popcount(mask[i]);
    return 0;
}
