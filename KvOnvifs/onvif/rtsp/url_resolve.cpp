#include "url_resolve.h"

#include <algorithm>
#include <cctype>

namespace rtsp {
namespace rtsp_client {

namespace {

struct ref_parts {
    bool has_scheme = false;
    bool has_authority = false;
    bool has_query = false;
    bool has_fragment = false;
    std::string scheme;
    std::string authority;
    std::string path;
    std::string query;
    std::string fragment;
};

// RFC 3986 appendix B, without the regular expression.
ref_parts parse_ref(const std::string &s)
{
    ref_parts r;
    std::size_t i = 0;
    const std::size_t colon = s.find(':');
    const std::size_t stop = s.find_first_of("/?#");
    if (colon != std::string::npos && colon > 0 && (stop == std::string::npos || colon < stop) &&
        std::isalpha(static_cast<unsigned char>(s[0]))) {
        const bool scheme_chars = std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        if (scheme_chars) {
            r.has_scheme = true;
            r.scheme = s.substr(0, colon);
            i = colon + 1;
        }
    }
    if (s.compare(i, 2, "//") == 0) {
        const std::size_t end = s.find_first_of("/?#", i + 2);
        r.has_authority = true;
        r.authority = s.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        i = end == std::string::npos ? s.size() : end;
    }
    const std::size_t path_end = std::min(s.find_first_of("?#", i), s.size());
    r.path = s.substr(i, path_end - i);
    i = path_end;
    if (i < s.size() && s[i] == '?') {
        const std::size_t q_end = std::min(s.find('#', i), s.size());
        r.has_query = true;
        r.query = s.substr(i + 1, q_end - i - 1);
        i = q_end;
    }
    if (i < s.size() && s[i] == '#') {
        r.has_fragment = true;
        r.fragment = s.substr(i + 1);
    }
    return r;
}

// RFC 3986 5.2.4.
std::string remove_dot_segments(std::string in)
{
    std::string out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) {
            in.erase(0, 3);
        } else if (in.compare(0, 2, "./") == 0) {
            in.erase(0, 2);
        } else if (in.compare(0, 3, "/./") == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            const std::size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            const std::size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

bool has_dot_segment(const std::string &path)
{
    std::size_t i = 0;
    while (i <= path.size()) {
        const std::size_t e = std::min(path.find('/', i), path.size());
        const std::string seg = path.substr(i, e - i);
        if (seg == "." || seg == "..")
            return true;
        i = e + 1;
    }
    return false;
}

std::string recompose(const ref_parts &r)
{
    std::string s;
    if (r.has_scheme)
        s += r.scheme + ":";
    if (r.has_authority)
        s += "//" + r.authority;
    s += r.path;
    if (r.has_query)
        s += "?" + r.query;
    if (r.has_fragment)
        s += "#" + r.fragment;
    return s;
}

} // namespace

std::string resolve_url(const std::string &base, const std::string &ref, bool container)
{
    if (ref == "*" || ref.empty())
        return base;
    const ref_parts b = parse_ref(base);
    const ref_parts r = parse_ref(ref);
    ref_parts t;
    if (r.has_scheme) {
        t = r;
        t.path = remove_dot_segments(r.path);
    } else {
        t.has_scheme = b.has_scheme;
        t.scheme = b.scheme;
        if (r.has_authority) {
            t.has_authority = true;
            t.authority = r.authority;
            t.path = remove_dot_segments(r.path);
            t.has_query = r.has_query;
            t.query = r.query;
        } else {
            t.has_authority = b.has_authority;
            t.authority = b.authority;
            if (r.path.empty()) {
                t.path = b.path;
                t.has_query = r.has_query || b.has_query;
                t.query = r.has_query ? r.query : b.query;
            } else {
                if (r.path[0] == '/') {
                    t.path = remove_dot_segments(r.path);
                } else if (container && !has_dot_segment(r.path)) {
                    // An RTSP base names a container: its tracks lie below it,
                    // also where the base lacks the trailing '/' or ends in a
                    // query ("...?channel=1/"), as servers and other clients
                    // read it. RFC 3986's merge would drop that last segment.
                    std::string out = base.substr(0, base.find('#'));
                    if (out.empty() || out.back() != '/')
                        out += '/';
                    ref_parts tail = r;
                    tail.has_fragment = false;
                    return out + recompose(tail) + (r.has_fragment ? "#" + r.fragment : std::string());
                } else {
                    // RFC 3986 5.2.3 merge; a container base keeps its last segment.
                    std::string dir = b.path;
                    if (!container)
                        dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/') + 1);
                    else if (dir.empty() || dir.back() != '/')
                        dir += '/';
                    if (dir.empty() && b.has_authority)
                        dir = "/";
                    t.path = remove_dot_segments(dir + r.path);
                }
                t.has_query = r.has_query;
                t.query = r.query;
            }
        }
    }
    t.has_fragment = r.has_fragment;
    t.fragment = r.fragment;
    return recompose(t);
}

bool split_url(const std::string &url, url_parts &out)
{
    const ref_parts r = parse_ref(url);
    if (!r.has_scheme || !r.has_authority)
        return false;
    out = url_parts();
    out.scheme = r.scheme;
    std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string host_port = r.authority;
    const std::size_t at = host_port.rfind('@');
    if (at != std::string::npos) {
        const std::string info = host_port.substr(0, at);
        const std::size_t c = info.find(':');
        out.user = info.substr(0, c);
        if (c != std::string::npos)
            out.password = info.substr(c + 1);
        host_port.erase(0, at + 1);
    }
    if (!host_port.empty() && host_port[0] == '[') {
        const std::size_t close = host_port.find(']');
        if (close == std::string::npos)
            return false;
        out.host = host_port.substr(1, close - 1);
        if (close + 1 < host_port.size()) {
            if (host_port[close + 1] != ':')
                return false;
            out.port = host_port.substr(close + 2);
        }
    } else {
        const std::size_t c = host_port.rfind(':');
        out.host = host_port.substr(0, c);
        if (c != std::string::npos)
            out.port = host_port.substr(c + 1);
    }
    if (out.host.empty() || out.port.find_first_not_of("0123456789") != std::string::npos || out.port.size() > 5)
        return false;
    out.path = r.path.empty() ? std::string("/") : r.path;
    if (r.has_query)
        out.path += "?" + r.query;
    return true;
}

} // namespace rtsp_client
} // namespace rtsp
