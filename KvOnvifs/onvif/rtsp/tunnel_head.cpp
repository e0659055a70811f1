#include "tunnel_head.h"

#include <cctype>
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

std::string with_authorization(const std::string &head, const std::string &authorization)
{
    if (authorization.empty() || head.size() < kBlankLineSize)
        return head;
    return head.substr(0, head.size() - 2) + "Authorization: " + authorization + "\r\n\r\n";
}

int tunnel_status(const char *data, std::size_t size)
{
    if (size < kVersionPrefixSize + 6 || std::memcmp(data, kVersionPrefix, kVersionPrefixSize) != 0)
        return 0;
    const char *p = data + kVersionPrefixSize + 2;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        code = code * 10 + (p[i] - '0');
    }
    return code;
}

std::string tunnel_challenge(const char *data, std::size_t size)
{
    static const char kName[] = "www-authenticate:";
    const std::string_view text(data, size);
    std::string out;
    std::size_t line = text.find("\r\n");
    while (line != std::string_view::npos && line + 2 < text.size()) {
        const std::size_t start = line + 2;
        const std::size_t end = text.find("\r\n", start);
        const std::string_view l = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (l.empty())
            break; // the blank line ends the head
        if (l.size() > sizeof kName - 1) {
            bool match = true;
            for (std::size_t i = 0; i + 1 < sizeof kName && match; ++i)
                match = std::tolower(static_cast<unsigned char>(l[i])) == kName[i];
            if (match) {
                std::string_view v = l.substr(sizeof kName - 1);
                while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
                    v.remove_prefix(1);
                out += (out.empty() ? "" : ";") + std::string(v);
            }
        }
        line = end;
    }
    return out;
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
