#pragma once
// The head of one RTSP message (start line and header lines) as a map from
// lower-case header names to values, fed byte by byte; and the framing test
// that decides when a reply in a receive buffer is whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace rtsp {
namespace helper {

class header_parser {
public:
    enum parse_result { bad = 0, good = 1, indeterminate = 2 };
    static constexpr std::size_t kMaxHeadBytes = 4095;

    header_parser() { m_line.reserve(128); }
    // Feeds bytes; stops at the end of the head. consumed: bytes taken.
    parse_result parse(const char *data, std::size_t length, bool is_response, std::size_t &consumed);

    // The value of a header (lower-case name), or an empty text.
    std::string header(const std::string &name) const;
    std::map<std::string, std::string> headers;
    std::map<std::string, std::string> query_params;

private:
    enum state { start_line, after_start_cr, line_start, header_line, after_header_cr, end_cr, finished };
    parse_result consume(unsigned char c, bool is_response);
    bool on_start_line(bool is_response);
    bool on_header_line();
    parse_result finish_head();

    state m_state = start_line;
    std::string m_line;
    uint32_t m_count = 0;
    bool m_bare_cr = false; // a line of this head ended with a CR alone
};

// "%XX" decoded; any other '%' and '+' stay.
std::string percent_decode(const std::string &in);
// key=value pairs split on '&'; stops at the first piece without '='.
void parse_query(const std::string &query, std::map<std::string, std::string> &out);
// True when the status text is a 2xx code of exactly three digits.
bool status_is_success(const std::string &status);

// Whether a reply collected in a buffer of capacity bytes is whole.
enum class reply_framing { need_more, complete, too_large, not_rtsp };
reply_framing frame_reply(const char *data, std::size_t total, std::size_t capacity);

// Bytes of the head (its closing empty line included; lines end at CR LF, LF
// or CR) plus the Content-Length body, or 0 when
// the head is not complete. The header name is matched in any letter case.
// content_length is capped at cap so that a huge number cannot overflow.
std::size_t head_length(const char *data, std::size_t total);
std::size_t content_length(const char *data, std::size_t head_len, std::size_t cap);

// The bytes of the whole interleaved units ('$', channel, 16-bit length,
// data) at the start of a buffer: a server may send media or RTCP at any
// time (RFC 2326 10.12), also ahead of a reply. partial: the bytes end
// inside a unit.
std::size_t leading_units(const uint8_t *data, std::size_t total, bool &partial);

// The answer to one request among the bytes read after it: interleaved
// units, stray bytes and the replies to earlier requests in front of it are
// passed over.
class awaited_reply {
public:
    enum result { need_more, found, broken };
    // Forgets what was collected; the answer is the reply carrying this CSeq.
    void expect(const std::string &cseq);
    // Adds bytes read; found once the answer's head is whole (its status and
    // challenge then readable), broken when a head cannot be read.
    result add(const char *data, std::size_t length);
    std::string status() const { return m_reply.header("status_code"); }
    std::string www_authenticate() const { return m_reply.header("www-authenticate"); }

private:
    std::string m_cseq;
    std::string m_bytes; // from the first reply on
    header_parser m_reply;
};

} // namespace helper
} // namespace rtsp
