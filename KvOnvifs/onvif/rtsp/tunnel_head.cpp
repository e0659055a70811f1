#include "tunnel_head.h"

#include <cstring>
#include <string_view>

namespace rtsp {
namespace rtsp_client {

namespace {
constexpr char kBlankLine[] = "\r\n\r\n";
constexpr std::size_t kBlankLineSize = 4;
constexpr char kVersionPrefix[] = "HTTP/1.";
constexpr std::size_t kVersionPrefixSize = 7;

// "HTTP/1.<digit> 200" followed by a space or the line end.
bool status_is_200(const char *data, std::size_t size)
{
    if (size < kVersionPrefixSize + 5 || std::memcmp(data, kVersionPrefix, kVersionPrefixSize) != 0)
        return false;
    const char *p = data + kVersionPrefixSize;
    if (*p < '0' || *p > '9' || p[1] != ' ')
        return false;
    p += 2;
    const char *end = data + size;
    while (p < end && *p == ' ')
        ++p;
    if (end - p < 4 || std::memcmp(p, "200", 3) != 0)
        return false;
    return p[3] == ' ' || p[3] == '\r';
}
} // namespace

std::string tunnel_get_head(const std::string &path, const std::string &cookie)
{
    return "GET " + path + " HTTP/1.0\r\nCSeq: 1\r\nx-sessioncookie: " + cookie +
           "\r\nAccept: application/x-rtsp-tunnelled\r\nCache-Control: no-cache\r\nPragma: no-cache\r\n\r\n";
}

std::string tunnel_post_head(const std::string &path, const std::string &cookie)
{
    return "POST " + path + " HTTP/1.0\r\nCSeq: 1\r\nx-sessioncookie: " + cookie +
           "\r\nContent-Type: application/x-rtsp-tunnelled\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
           "Content-Length: 32767\r\nExpires: Sun, 9 Jan 1972 00:00:00 GMT\r\n\r\n";
}

tunnel_reply check_tunnel_reply(const char *data, std::size_t size, std::size_t &head_size)
{
    head_size = 0;
    const std::string_view text(data, size);
    const std::size_t blank = text.find(std::string_view(kBlankLine, kBlankLineSize));
    if (blank == std::string_view::npos || blank + kBlankLineSize > kTunnelReplyMax)
        return size >= kTunnelReplyMax ? tunnel_reply::overlong : tunnel_reply::incomplete;
    if (!status_is_200(data, blank + 2))
        return tunnel_reply::refused;
    head_size = blank + kBlankLineSize;
    return tunnel_reply::accepted;
}

} // namespace rtsp_client
} // namespace rtsp
