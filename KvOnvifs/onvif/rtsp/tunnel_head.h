#pragma once
// The opening exchange of the RTSP-over-HTTP tunnel: the two request heads and
// the check of the GET reply head. Bytes in, verdict out; no sockets.
#include <cstddef>
#include <string>

namespace rtsp {
namespace rtsp_client {

// The GET reply head must fit here; a full buffer without its blank line fails.
constexpr std::size_t kTunnelReplyMax = 4095;

std::string tunnel_get_head(const std::string &path, const std::string &cookie);
std::string tunnel_post_head(const std::string &path, const std::string &cookie);

enum class tunnel_reply {
    incomplete = 1, // no blank line yet, room left
    accepted = 2,   // HTTP/1.x 200 status line; head_size bytes belong to the head
    refused = 3,    // a whole head with another status, or no HTTP/1.x status line
    overlong = 4,   // kTunnelReplyMax bytes without a blank line
};

// A request head with an Authorization line added before its blank line.
std::string with_authorization(const std::string &head, const std::string &authorization);
// For a whole reply head: its status code (0 when there is none), and its
// WWW-Authenticate values joined by ';'.
int tunnel_status(const char *data, std::size_t size);
std::string tunnel_challenge(const char *data, std::size_t size);

// Judges the bytes received so far on the GET connection. On accepted,
// head_size is the length of the head including its blank line; whatever
// follows is already RTSP data of the session.
tunnel_reply check_tunnel_reply(const char *data, std::size_t size, std::size_t &head_size);

} // namespace rtsp_client
} // namespace rtsp
