#include "session_description.h"

#include "url_resolve.h"
#include "KvDecimalText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace rtsp {
namespace rtsp_client {

namespace {

struct media_section {
    std::string m_line;
    std::string control_line;
    std::vector<std::string> rtpmap_lines;
    std::string fmtp_line; // the section's last a=fmtp line
    std::string framerate_line;
    bool sendonly = false;
};

bool contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A whole piece that is a decimal integer with an optional sign.
bool sd_whole_int(const std::string &s, int &out)
{
    if (s.empty())
        return false;
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size())
        return false;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(s[k])))
            return false;
        v = v * 10 + (s[k] - '0');
        if (v > INT_MAX)
            return false;
    }
    out = static_cast<int>(s[0] == '-' ? -v : v);
    return true;
}

// Like strtol on a prefix: leading blanks and a sign, trailing text ignored.
bool sd_leading_int(const std::string &s, int &out)
{
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN)
        return false;
    out = static_cast<int>(v);
    return true;
}

std::vector<std::string> split_spaces(const std::string &s)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t sp = s.find(' ', i);
        out.push_back(s.substr(i, sp == std::string::npos ? std::string::npos : sp - i));
        if (sp == std::string::npos)
            return out;
        i = sp + 1;
    }
}

// The value after key up to the next ';' or the end of the line.
bool fmtp_value(const std::string &line, const char *key, std::string &out)
{
    const std::size_t p = line.find(key);
    if (p == std::string::npos)
        return false;
    const std::size_t b = p + std::strlen(key);
    const std::size_t e = line.find(';', b);
    out = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    return true;
}

std::vector<std::string> cut_lines(const std::string &body)
{
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\n') {
            if (!cur.empty())
                lines.push_back(cur);
            cur.clear();
        } else if (c == '\r') {
            if (i + 1 < body.size() && body[i + 1] == '\n') {
                if (!cur.empty())
                    lines.push_back(cur);
                cur.clear();
                ++i;
            } else {
                return lines; // a lone CR ends the description
            }
        } else {
            cur += c;
        }
    }
    return lines; // a last line without its end is dropped
}

// The value of an a=control line, blanks trimmed; empty when it has none.
std::string control_value(const std::string &line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {};
    const std::string value = line.substr(colon + 1);
    const std::size_t b = value.find_first_not_of(" \t");
    const std::size_t e = value.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
}

// An a=control value resolved against the base (RFC 2326 C.1.1): "*" is the
// base itself, as written. container: the base names the presentation as a
// container (a relative value lies below it); else RFC 3986 exactly.
std::string control_target(const std::string &value, const std::string &base, bool container)
{
    return value == "*" ? base : resolve_url(base, value, container);
}

// The track's URL as most servers and players read it, below the base
// (Content-Base or the request URL), and RFC 3986's reading into other.
bool control_url(const media_section &s, const std::string &base, std::string &url, std::string &other)
{
    const std::string value = control_value(s.control_line);
    if (value.empty())
        return false;
    url = control_target(value, base, true);
    other = control_target(value, base, false);
    return true;
}

struct rtpmap_entry {
    int payload_type = 0;
    std::string name;
    uint32_t rate = 8000;
    uint32_t channels = 1;
};

bool read_rtpmap(const std::string &line, rtpmap_entry &e)
{
    static const std::regex re(R"(a=rtpmap:(\d+) (\w+[-\w+]*)/(\d+)(/(\d+))*)", std::regex::ECMAScript);
    std::smatch m;
    if (!std::regex_search(line, m, re))
        return false;
    int v = 0;
    e.payload_type = sd_whole_int(m[1].str(), v) ? v : 0;
    e.name = m[2].str();
    if (sd_whole_int(m[3].str(), v))
        e.rate = static_cast<uint32_t>(v);
    if (m[5].matched && sd_whole_int(m[5].str(), v) && v > 0)
        e.channels = static_cast<uint32_t>(v);
    return true;
}

// Codec of an audio section from its first payload format and rtpmap name.
bool decide_codec(int f, const std::string &name, int &codec, int &bits, bool &aac)
{
    bits = 16;
    aac = false;
    if (f > 95) {
        const std::string n = lower(name);
        if (contains(n, "g726-16"))
            codec = audio_g726_16;
        else if (contains(n, "pcmu"))
            codec = audio_pcmu;
        else if (contains(n, "pcma"))
            codec = audio_pcma;
        else if (n == "g726-24") {
            codec = audio_g726_24;
            bits = 24;
        } else if (n == "g726-32") {
            codec = audio_g726_32;
            bits = 32;
        } else if (n == "g726-40") {
            codec = audio_g726_40;
            bits = 40;
        } else if (contains(n, "mpeg4-generic")) {
            codec = audio_aac;
            aac = true;
        } else
            return false;
        return true;
    }
    switch (f) {
    case 0: codec = audio_pcmu; return true;
    case 1: codec = 25; return true;
    case 2: codec = 26; return true;
    case 3: codec = 27; return true;
    case 7: codec = 28; return true;
    case 8: codec = audio_pcma; return true;
    case 9: codec = 30; return true;
    case 15: codec = 31; return true;
    case 11: codec = audio_l16; return true;
    default: return false;
    }
}

// What one video section offers; the has_ flags say which it writes.
struct video_section {
    bool has_url = false;
    std::string url;
    std::string other_url;
    bool has_payload_type = false;
    int payload_type = 0;
    bool has_encoding = false;
    std::string encoding;
    std::string fmtp_line;
    double frame_rate = 0;
};

// The rate of an a=framerate line ("a=framerate:25", "a=framerate:29.97");
// 0 for anything that is no rate a camera sends at.
double read_frame_rate(const std::string &line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return 0;
    const std::string value = line.substr(colon + 1);
    const kvtext::decimal_read r = kvtext::read_decimal(value.c_str());
    const double v = r.value;
    if (r.stop == value.c_str() || !r.in_range || !(v >= 0.01 && v <= 1000))
        return 0;
    for (const char *end = r.stop; *end; ++end)
        if (*end != ' ' && *end != '\t')
            return 0;
    return v;
}

video_section read_video_section(const media_section &s, const std::string &base)
{
    video_section v;
    v.has_url = control_url(s, base, v.url, v.other_url);
    v.fmtp_line = s.fmtp_line;
    v.frame_rate = read_frame_rate(s.framerate_line);
    if (!s.rtpmap_lines.empty()) {
        const std::string &l = s.rtpmap_lines.front();
        const std::size_t c = l.find(':');
        const std::size_t sp = c == std::string::npos ? std::string::npos : l.find(' ', c);
        const std::size_t sl = sp == std::string::npos ? std::string::npos : l.find('/', sp);
        if (c != std::string::npos && c > 0 && sp != std::string::npos && c < sp)
            v.has_payload_type = sd_leading_int(l.substr(c + 1, sp - c - 1), v.payload_type);
        if (sp != std::string::npos && sp > 0 && sl != std::string::npos && sp < sl) {
            v.has_encoding = true;
            v.encoding = l.substr(sp + 1, sl - sp - 1);
        }
    } else {
        // A static JPEG offer needs no rtpmap; a format that is no number offers nothing.
        const std::vector<std::string> pieces = split_spaces(s.m_line);
        int f = 0;
        if (pieces.size() >= 4 && sd_whole_int(pieces[3], f) && f == 26) {
            v.has_encoding = true;
            v.encoding = "JPEG";
        }
    }
    return v;
}

void write_video_section(session_description &d, const video_section &v)
{
    if (v.has_url) {
        d.video_url = v.url;
        d.other_video_url = v.other_url;
    }
    if (v.has_payload_type)
        d.video_payload_type = v.payload_type;
    if (v.has_encoding)
        d.video_encoding = v.encoding;
    if (v.frame_rate > 0)
        d.video_frame_rate = v.frame_rate;
}

// The H.264 (RFC 6184) or H.265 (RFC 7798) parameter sets of a video fmtp line.
void read_parameter_sets(session_description &d, const std::string &fmtp)
{
    std::string v;
    if (fmtp_value(fmtp, "sprop-parameter-sets=", v)) {
        const std::size_t comma = v.find(',');
        if (comma != std::string::npos) {
            d.sps = v.substr(0, comma);
            d.pps = v.substr(comma + 1);
        } else {
            d.sps = v;
        }
        if (!d.sps.empty())
            base64_decode_in_place(d.sps);
        if (comma != std::string::npos && !d.pps.empty())
            base64_decode_in_place(d.pps);
    } else if (fmtp_value(fmtp, "sprop-sps=", v)) {
        d.sps = v;
        if (fmtp_value(fmtp, "sprop-vps=", v))
            d.vps = v;
        if (fmtp_value(fmtp, "sprop-pps=", v))
            d.pps = v;
        for (std::string *p : {&d.sps, &d.pps, &d.vps})
            if (!p->empty())
                base64_decode_in_place(*p);
    }
}

// The codec candidates of the back-channel section, in rtpmap order, one
// per payload format at most.
void read_backchannel_codecs(session_description &d, const media_section &s, const std::vector<int> &formats, int first)
{
    for (std::size_t index = 0; index < s.rtpmap_lines.size(); ++index) {
        rtpmap_entry e;
        if (!read_rtpmap(s.rtpmap_lines[index], e))
            return;
        backchannel_codec bc;
        bc.payload_type = e.payload_type;
        bc.encoding = first > 95 ? lower(e.name) : e.name;
        bc.clock_rate = e.rate;
        d.backchannel_codecs.push_back(bc);
        if (index + 1 >= formats.size())
            return;
    }
}

} // namespace

void parse_session_description(session_description &d, std::string &session_url, const std::string &content_base,
                               const std::string &body, const std::string &host, const std::string &port,
                               bool backchannel_wanted)
{
    (void)host;
    (void)port;
    // Track URLs resolve against Content-Base, else the request URL, both
    // taken as a container first. The aggregate URL that PLAY, the keep-alives
    // and TEARDOWN name is the session-level a=control resolved the same way,
    // else the base exactly as written: a server may match URLs to the byte.
    const std::string base = content_base.empty() ? session_url : resolve_url(session_url, content_base);
    std::string session_control;

    const std::vector<std::string> lines = cut_lines(body);
    d.audio_present = false;

    std::vector<media_section> sections;
    std::string video_fmtp; // the description's last video fmtp line
    for (const std::string &line : lines) {
        if (sections.empty() && contains(line, "a=control"))
            session_control = control_value(line);
        if (line[0] == 'm') {
            sections.push_back(media_section());
            sections.back().m_line = line;
            continue;
        }
        const bool open = !sections.empty();
        if (open && contains(line, "a=control")) {
            sections.back().control_line = line;
        } else if (contains(line, "a=fmtp")) {
            if (open && contains(sections.back().m_line, "m=video")) {
                video_fmtp = line;
                sections.back().fmtp_line = line;
            } else if (open && contains(sections.back().m_line, "m=audio")) {
                sections.back().fmtp_line = line;
            }
        } else if (open && contains(line, "a=rtpmap")) {
            sections.back().rtpmap_lines.push_back(line);
        } else if (open && line.compare(0, 12, "a=framerate:") == 0) {
            sections.back().framerate_line = line;
        } else if (open && contains(line, "a=sendonly")) {
            sections.back().sendonly = true;
        }
    }

    session_url = session_control.empty() ? base : control_target(session_control, base, true);
    d.other_session_url = session_control.empty() ? base : control_target(session_control, base, false);

    // The video track is the first video section that can be played, read
    // as one: a camera that lists its main stream before a JPEG, a second
    // H.264 or a metadata section would otherwise be set up on the last
    // section's URL, or decoded with another section's encoding and
    // parameter sets. Without such a section each one overwrites the last.
    std::vector<video_section> videos;
    for (const media_section &s : sections)
        if (contains(s.m_line, "video"))
            videos.push_back(read_video_section(s, base));
    const auto chosen = std::find_if(videos.begin(), videos.end(), [](const video_section &v) {
        return v.has_url && (v.encoding == "JPEG" || v.encoding == "H264" || v.encoding == "H265");
    });
    if (chosen != videos.end()) {
        write_video_section(d, *chosen);
        read_parameter_sets(d, chosen->fmtp_line);
    } else {
        for (const video_section &v : videos)
            write_video_section(d, v);
        read_parameter_sets(d, video_fmtp);
    }

    // The receive audio track is the first receive audio section with a URL;
    // its payload type, codec, rate and configuration come from that section
    // alone, so that A-law set up from one section is never labelled as the
    // mu-law of a later one.
    for (const media_section &s : sections) {
        if (contains(s.m_line, "video") || !contains(s.m_line, "audio"))
            continue;
        std::string url;
        std::string other;
        const bool backchannel = backchannel_wanted && s.sendonly;
        bool this_one = false;
        if (control_url(s, base, url, other)) {
            if (backchannel) {
                d.backchannel_url = url;
                d.other_backchannel_url = other;
            } else if (d.audio_url.empty()) {
                d.audio_url = url;
                d.other_audio_url = other;
                d.audio_present = true;
                this_one = true;
            }
        }
        if (!backchannel && !this_one)
            continue;
        std::vector<int> formats;
        const std::vector<std::string> pieces = split_spaces(s.m_line);
        for (std::size_t i = 3; i < pieces.size(); ++i) {
            int f = 0;
            if (!sd_whole_int(pieces[i], f))
                break;
            formats.push_back(f);
        }
        const int first = formats.empty() ? 96 : formats.front();
        if (backchannel) {
            read_backchannel_codecs(d, s, formats, first);
            continue;
        }
        d.audio_payload_type = first;
        if (s.rtpmap_lines.empty())
            continue;
        rtpmap_entry e;
        if (!read_rtpmap(s.rtpmap_lines.front(), e))
            continue;
        int codec = 0;
        int bits = 16;
        bool aac = false;
        if (!decide_codec(first, e.name, codec, bits, aac)) {
            d.audio_present = false;
            continue;
        }
        if (aac)
            d.audio_fmtp = s.fmtp_line;
        d.audio_codec = codec;
        // The sample rate of the stream is the rtpmap rate; the channel
        // count is a figure of its own, never a divisor of the rate.
        d.audio_clock_rate = e.rate;
        d.audio_channels = e.channels;
        d.audio_bits_per_sample = bits;
    }
}

bool session_description_usable(const session_description &d, bool backchannel_wanted)
{
    if (d.video_url.empty())
        return false;
    if (d.video_encoding != "JPEG" && d.video_encoding != "H264" && d.video_encoding != "H265")
        return false;
    return !backchannel_wanted || !d.backchannel_url.empty();
}

bool base64_decode_in_place(std::string &s)
{
    for (int k = 0; k < 2 && !s.empty() && s.back() == '='; ++k)
        s.pop_back();
    std::string out;
    out.reserve(s.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            v = 0;
        else {
            std::printf("Base64 decode error!!!!\n");
            return false;
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    if (s.size() % 4 == 1)
        return false;
    s = out;
    return !s.empty();
}

} // namespace rtsp_client
} // namespace rtsp
