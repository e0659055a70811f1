/*
 * Turns the bytes of RTSP messages into parsed heads and decides where a head, a reply with its
 * body or a run of '$' units ends. header_parser takes bytes in pieces of any size and keeps its
 * place between calls; the start line and the header lines fill one map, and the path and query
 * are decoded when the empty line comes. head_length and content_length are stateless scans over a
 * buffer that starts at a message. frame_reply uses them to judge a receive buffer, and
 * awaited_reply uses them to cut out each reply, which it then parses and compares by CSeq.
 */
#include "header_parser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rtsp {
namespace helper {

namespace {

bool hp_is_digit(char c) { return c >= '0' && c <= '9'; }

// The digit's value, or -1 for any other character, so that callers can test and convert with the
// same function.
int hp_hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "RTSP/" digit any digit ' ' three digits, then at least one character (a
// blank alone will do: "RTSP/1.0 200 " has an empty reason phrase).
constexpr std::size_t kShortestStatusLine = 13;

bool match_status_line(const std::string &l, std::string &code)
{
    // The length test comes first: the fixed indexes up to 11 below rely on it.
    if (l.size() < kShortestStatusLine || l.compare(0, 5, "RTSP/") != 0)
        return false;
    if (!hp_is_digit(l[5]) || !hp_is_digit(l[7]) || l[8] != ' ')
        return false;
    if (!hp_is_digit(l[9]) || !hp_is_digit(l[10]) || !hp_is_digit(l[11]))
        return false;
    code = l.substr(9, 3);
    return true;
}

} // namespace

std::string percent_decode(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Both digits must be inside the text, so a "%4" at the end stays as it is. "%41" gives 4
        // * 16 + 1 = 65, an 'A'. Output is not scanned again: "%2541" becomes "%41", not "A".
        if (in[i] == '%' && i + 2 < in.size() && hp_hex(in[i + 1]) >= 0 && hp_hex(in[i + 2]) >= 0) {
            out += static_cast<char>(hp_hex(in[i + 1]) * 16 + hp_hex(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

void parse_query(const std::string &query, std::map<std::string, std::string> &out)
{
    std::size_t i = 0;
    while (i < query.size()) {
        std::size_t amp = query.find('&', i);
        if (amp == std::string::npos)
            amp = query.size();
        // The text is split before it is decoded, so a "%26" or "%3D" inside a value does not act
        // as a separator.
        const std::string piece = query.substr(i, amp - i);
        const std::size_t eq = piece.find('=');
        // An empty piece ends the parse too: "a=1&&b=2" stores a alone. Pairs stored before the
        // stop remain.
        if (eq == std::string::npos)
            return;
        // Only the first '=' splits, so "k=a=b" stores "a=b" under k. A repeated key keeps its
        // last value.
        out[percent_decode(piece.substr(0, eq))] = percent_decode(piece.substr(eq + 1));
        i = amp + 1;
    }
}

bool status_is_success(const std::string &s)
{
    return s.size() == 3 && s[0] == '2' && hp_is_digit(s[1]) && hp_is_digit(s[2]);
}

std::string header_parser::header(const std::string &name) const
{
    // find, because operator[] would insert an entry and cannot be used in a const method. A
    // missing header and an empty one look the same to the caller.
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

header_parser::parse_result header_parser::parse(const char *data, std::size_t length, bool is_response,
                                                 std::size_t &consumed)
{
    consumed = 0;
    // One parser reads one head. After good or bad it takes nothing more; the next message needs a
    // new object.
    if (m_state == finished)
        return bad;
    for (std::size_t i = 0; i < length; ++i) {
        if (m_state == end_cr && data[i] != '\n') {
            // The empty line ended with a CR alone: this byte follows the head.
            m_state = finished;
            consumed = i;
            return finish_head();
        }
        // The count runs on across calls, so the limit holds however the head is split: byte 4095
        // is still accepted, byte 4096 ends the parse as bad.
        if (++m_count > kMaxHeadBytes) {
            m_state = finished;
            consumed = i;
            return bad;
        }
        const parse_result r = consume(static_cast<unsigned char>(data[i]), is_response);
        if (r != indeterminate) {
            m_state = finished;
            consumed = i + 1;
            return r;
        }
    }
    consumed = length;
    if (m_state == end_cr && m_bare_cr) {
        // Lines ended by CR alone: no LF is coming after the empty line's CR.
        m_state = finished;
        return finish_head();
    }
    return indeterminate;
}

header_parser::parse_result header_parser::consume(unsigned char c, bool is_response)
{
    // A line ends at CR LF, and also at LF or CR alone (RFC 2326 section 4):
    // a server whose lines end in LF only was never read and never played.
    // High-bit bytes end no line: UTF-8 text in a value (a Server name, a
    // realm) passes unchanged.
    switch (m_state) {
    case start_line:
        if (c == '\r' || c == '\n') {
            if (!on_start_line(is_response))
                return bad;
            m_state = c == '\r' ? after_start_cr : line_start;
            return indeterminate;
        }
        m_line += static_cast<char>(c);
        return indeterminate;
    case after_start_cr:
    case after_header_cr:
        m_state = line_start;
        if (c == '\n')
            return indeterminate;
        // Only here is a CR known to stand alone. In "CSeq: 1" CR CR, the second CR sets the flag
        // and is then consumed again as an empty line, which leads to end_cr; parse needs both to
        // end the head without another byte.
        m_bare_cr = true;
        return consume(c, is_response); // the byte begins the next line
    case line_start:
        if (c == '\r') {
            m_state = end_cr;
            return indeterminate;
        }
        if (c == '\n')
            return finish_head();
        // The line buffer is emptied when the next line begins, not when a line ends.
        m_line.clear();
        m_state = header_line;
        [[fallthrough]]; // the byte begins a header line
    case header_line:
        if (c == '\r' || c == '\n') {
            if (!on_header_line())
                return bad;
            m_state = c == '\r' ? after_header_cr : line_start;
            return indeterminate;
        }
        m_line += static_cast<char>(c);
        return indeterminate;
    case end_cr:
        if (c != '\n')
            return bad; // never reached: parse ends the head before this byte
        return finish_head();
    case finished:
        break;
    }
    return bad;
}

bool header_parser::on_start_line(bool is_response)
{
    if (is_response) {
        std::string code;
        if (!match_status_line(m_line, code))
            return false;
        headers["status_code"] = code;
        return true;
    }
    // method SP path[?query][#fragment] SP RTSP/d.d
    const std::string &l = m_line;
    const std::size_t sp1 = l.find(' ');
    if (sp1 == std::string::npos || sp1 == 0)
        return false;
    const std::size_t sp2 = l.find(' ', sp1 + 1);
    if (sp2 == std::string::npos)
        return false;
    // Everything after the second space must be the version, exactly eight characters, so a target
    // with a space in it is refused.
    const std::string version = l.substr(sp2 + 1);
    if (version.size() != 8 || version.compare(0, 5, "RTSP/") != 0 || !hp_is_digit(version[5]) ||
        !hp_is_digit(version[7]))
        return false;
    const std::string target = l.substr(sp1 + 1, sp2 - sp1 - 1);
    // In "/live?ch=1#t" q is 5 and the '#' is at 10: the path is "/live" and the query is the 10 -
    // 5 - 1 = 4 characters "ch=1". When a '#' comes first there is no query, even if a '?' follows
    // it.
    std::size_t q = target.find_first_of("?#");
    std::string path = target.substr(0, q);
    std::string query;
    if (q != std::string::npos && target[q] == '?') {
        const std::size_t h = target.find('#', q);
        query = target.substr(q + 1, h == std::string::npos ? std::string::npos : h - q - 1);
    }
    headers["method"] = l.substr(0, sp1);
    headers["path"] = path;
    headers["query"] = query;
    headers["version_major"] = std::string(1, version[5]);
    headers["version_minor"] = std::string(1, version[7]);
    return true;
}

bool header_parser::on_header_line()
{
    // The first colon splits, so a value may hold colons itself, as a URL does. One line without a
    // colon makes the whole head bad.
    const std::size_t colon = m_line.find(':');
    if (colon == std::string::npos)
        return false;
    std::string name = m_line.substr(0, colon);
    std::size_t v = colon + 1;
    while (v < m_line.size() && (m_line[v] == ' ' || m_line[v] == '\t'))
        ++v;
    const std::string value = m_line.substr(v);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // A repeated header is joined to the earlier value: lines with "A" and "B" give "A;B".
    // operator[] creates the empty slot for a new name.
    std::string &slot = headers[name];
    if (!slot.empty())
        slot += ";" + value;
    else
        slot = value;
    return true;
}

header_parser::parse_result header_parser::finish_head()
{
    // A status line sets neither "path" nor "query"; operator[] then adds them empty, and there is
    // nothing to decode. The reference stays valid while "query" is inserted, as a std::map does
    // not move its entries.
    std::string &path = headers["path"];
    if (path.size() >= 2 && path.find("..") != std::string::npos)
        return bad;
    path = percent_decode(path);
    const std::string &query = headers["query"];
    if (!query.empty())
        parse_query(query, query_params);
    return good;
}

std::size_t head_length(const char *data, std::size_t total)
{
    // Lines end at CR LF, LF or CR (RFC 2326 section 4); the head ends with
    // its first empty line. A CR that is the last byte so far ends the head
    // only when the head's lines end in CR alone: after CR LF lines its LF
    // may still be on the way.
    bool at_line_start = false;
    bool bare_cr = false;
    std::size_t i = 0;
    while (i < total) {
        const char c = data[i];
        if (c != '\r' && c != '\n') {
            at_line_start = false;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        if (c == '\r') {
            if (end < total && data[end] == '\n')
                ++end;
            else if (end < total)
                bare_cr = true;
            else if (!bare_cr)
                return 0;
        }
        // A line end directly after another one is the empty line. For "A" CR LF CR LF the first
        // end sets i to 3 and the second returns 5. With the last LF still missing the result is
        // 0, while "A" CR CR returns 3.
        if (at_line_start)
            return end;
        at_line_start = true;
        i = end;
    }
    return 0;
}

std::size_t content_length(const char *data, std::size_t head_len, std::size_t cap)
{
    static const char kName[] = "\ncontent-length:";
    const std::size_t n = sizeof kName - 1;
    for (std::size_t i = 0; i + n <= head_len; ++i) {
        // After any line end: LF, or a CR alone.
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        // Matching starts at 1 because the name's leading LF stands for either line end. With CR
        // LF the try at the CR fails on the LF, and the next try succeeds.
        std::size_t k = 1;
        while (k < n && std::tolower(static_cast<unsigned char>(data[i + k])) == kName[k])
            ++k;
        if (k != n)
            continue;
        std::size_t p = i + n;
        while (p < head_len && (data[p] == ' ' || data[p] == '\t'))
            ++p;
        std::size_t value = 0;
        while (p < head_len && hp_is_digit(data[p])) {
            value = value * 10 + static_cast<std::size_t>(data[p] - '0');
            // Checked after every digit, so value never exceeds cap before it is multiplied. With
            // a cap of 100, "250" goes 2, 25, 250 and returns 100. A value without digits gives 0.
            if (value > cap)
                return cap;
            ++p;
        }
        return value;
    }
    return 0;
}

std::size_t leading_units(const uint8_t *p, std::size_t total, bool &partial)
{
    std::size_t at = 0;
    partial = false;
    while (at < total && p[at] == '$') {
        const std::size_t left = total - at;
        // The length bytes are read only when all four header bytes are there. A unit of length 2
        // takes 6 bytes; if only 4 bytes of a unit of length 8 follow, partial is set and 6 is
        // returned, the start of the cut unit.
        if (left < 4 || left < 4u + ((static_cast<std::size_t>(p[at + 2]) << 8) | p[at + 3])) {
            partial = true;
            break;
        }
        at += 4u + ((static_cast<std::size_t>(p[at + 2]) << 8) | p[at + 3]);
    }
    return at;
}

namespace {
constexpr char kReplyMark[] = "RTSP/1.";
}

// m_reply is left alone, so status() still tells of the previous reply until add has parsed
// another head.
void awaited_reply::expect(const std::string &cseq)
{
    m_cseq = cseq;
    m_bytes.clear();
}

awaited_reply::result awaited_reply::add(const char *data, std::size_t length)
{
    const char *end = data + length;
    if (m_bytes.empty()) {
        const char *mark = std::search(data, end, kReplyMark, kReplyMark + sizeof kReplyMark - 1);
        if (mark == end)
            return need_more;
        // From here on m_bytes is either empty or starts with the mark, which head_length and the
        // parser below depend on.
        m_bytes.assign(mark, end);
    } else {
        m_bytes.append(data, end);
    }
    // One read may bring several replies, so the loop goes on until one matches or the bytes run
    // out.
    for (;;) {
        const std::size_t head = head_length(m_bytes.data(), m_bytes.size());
        if (head == 0)
            return m_bytes.size() <= header_parser::kMaxHeadBytes ? need_more : broken;
        m_reply = header_parser();
        std::size_t consumed = 0;
        // The parser gets exactly the head, so indeterminate counts as broken as well.
        if (m_reply.parse(m_bytes.data(), head, true, consumed) != header_parser::good)
            return broken;
        // The bytes stay collected after a match: without a new expect, the next add would find
        // this same reply again.
        if (m_reply.header("cseq") == m_cseq)
            return found;
        // Another request's reply: passed over with its body.
        const std::size_t used =
            std::min(m_bytes.size(), head + content_length(m_bytes.data(), head, m_bytes.size()));
        // If the body has not fully arrived, used equals the size, nothing is found and all is
        // dropped; the rest of it is then searched for a mark like stray bytes.
        const std::size_t next = m_bytes.find(kReplyMark, used);
        if (next == std::string::npos) {
            m_bytes.clear();
            return need_more;
        }
        m_bytes.erase(0, next);
    }
}

reply_framing frame_reply(const char *data, std::size_t total, std::size_t capacity)
{
    if (total >= capacity)
        return reply_framing::too_large;
    // A reply is judged by its first four bytes only once they have all arrived.
    if (total < 4)
        return std::memcmp(data, "RTSP", total) == 0 ? reply_framing::need_more : reply_framing::not_rtsp;
    if (std::memcmp(data, "RTSP", 4) != 0)
        return reply_framing::not_rtsp;
    const std::size_t head = head_length(data, total);
    if (head == 0)
        return reply_framing::need_more;
    const std::size_t body = content_length(data, head, capacity);
    // Refused as soon as the head announces too much, without waiting for the body. The cap keeps
    // the sum from overflowing. A whole reply must leave a byte free: with a capacity of 4096 and
    // a head of 100, a body of 3995 passes and 3996 does not.
    if (head + body >= capacity)
        return reply_framing::too_large;
    return total - head < body ? reply_framing::need_more : reply_framing::complete;
}

} // namespace helper
} // namespace rtsp
