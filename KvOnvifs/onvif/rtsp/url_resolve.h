#pragma once
// RTSP URLs: a reference resolved against a base as RFC 3986 section 5.2
// does, and the parts of an absolute rtsp or rtsps URL.
#include <string>

namespace rtsp {
namespace rtsp_client {

// The target URL of ref against base, as RFC 3986 section 5.2 resolves it,
// with the base taken as a container (RTSP's Content-Base or request URL):
// a relative path lies below the whole base, query included. An absolute ref
// (one with a scheme) is taken as it is; "*" names base itself.
// container false: RFC 3986 exactly, a relative path replacing the base's
// last segment (a request URL names a resource, not a container).
std::string resolve_url(const std::string &base, const std::string &ref, bool container = true);

struct url_parts {
    std::string scheme; // lower case
    std::string user;
    std::string password;
    std::string host;   // without brackets
    std::string port;   // empty when the URL names none
    std::string path;   // path and query, "/" at least
};

// False unless url is absolute and names a host.
bool split_url(const std::string &url, url_parts &out);

} // namespace rtsp_client
} // namespace rtsp
