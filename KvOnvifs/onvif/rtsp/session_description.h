#pragma once
// What a DESCRIBE reply says: the track URLs, the video encoding and its
// parameter sets, and the receive audio codec. A line- and substring-based
// reader of SDP (RFC 4566) that looks only at what the session needs.
#include <cstdint>
#include <string>
#include <vector>

namespace rtsp {
namespace rtsp_client {

struct backchannel_codec {
    int32_t payload_type = 0;
    std::string encoding;
    uint32_t clock_rate = 0;
};

struct session_description {
    std::string video_encoding;
    std::string video_url;
    int32_t video_payload_type = 0;
    // The video section's a=framerate (RFC 4566 6), pictures a second; 0 when
    // it names none or a rate that cannot be one.
    double video_frame_rate = 0;
    bool audio_present = false;
    uint32_t audio_clock_rate = 0; // the rtpmap rate (samples per second per channel)
    uint32_t audio_channels = 1;
    int32_t audio_bits_per_sample = 0;
    int32_t audio_codec = 0;
    std::string audio_fmtp;
    std::string audio_url;
    int32_t audio_payload_type = 0;
    std::string sps;
    std::string pps;
    std::string vps;
    std::string backchannel_url;
    std::vector<backchannel_codec> backchannel_codecs;
    // The same URLs as RFC 2326 C.1.1 with RFC 3986 5.2.3 resolve them
    // against a base (Content-Base, else the request URL) without its
    // trailing '/' (its last segment replaced), for a server that refuses
    // the container reading above. other_session_url is the aggregate URL.
    std::string other_video_url;
    std::string other_audio_url;
    std::string other_backchannel_url;
    std::string other_session_url;
};

// Audio codec numbers of the frame head.
enum audio_codec_id {
    audio_l16 = 0,
    audio_pcma = 1,
    audio_pcmu = 2,
    audio_g726_16 = 4,
    audio_g726_24 = 5,
    audio_g726_32 = 6,
    audio_g726_40 = 7,
    audio_aac = 10,
};

// Reads a DESCRIBE reply's Content-Base and body into d; session_url may be
// replaced by the Content-Base. host and port build a relative Content-Base.
void parse_session_description(session_description &d, std::string &session_url, const std::string &content_base,
                               const std::string &body, const std::string &host, const std::string &port,
                               bool backchannel_wanted);
bool session_description_usable(const session_description &d, bool backchannel_wanted);
// Base64 (RFC 4648) decoded in place; false (text left without its '=') on a
// character outside the alphabet or an impossible length.
bool base64_decode_in_place(std::string &s);

} // namespace rtsp_client
} // namespace rtsp
