#pragma once
// What the payload header of one H.264 or H.265 RTP packet says.
#include <cstddef>
#include <cstdint>

namespace rtsp {
namespace codec {

struct nal_packet {
    enum kind_t { fail, skip, whole, fragment, aggregation };
    kind_t kind = fail;
    bool first_fragment = false;
    bool last_fragment = false;
    bool ends_picture = false; // a slice: a whole one or the last fragment of one
    bool is_vps = false;
    bool is_sps = false;
    bool is_pps = false;
    char frame_type = 0;       // 'I', 'P' or 0
    uint8_t nal_header[2] = {0, 0};
    std::size_t header_len = 1;   // 1 for H.264, 2 for H.265
    std::size_t payload_skip = 0; // bytes of payload header before the NAL payload
};

// Calls unit(offset, size) for every NAL unit (header included) of an
// aggregation packet, up to the first unit that does not fit.
template <class F>
bool walk_aggregation(const uint8_t *p, std::size_t n, std::size_t header_len, F unit)
{
    std::size_t i = header_len;
    while (i + 2 <= n) {
        const std::size_t s = (static_cast<std::size_t>(p[i]) << 8) | p[i + 1];
        if (s == 0 || i + 2 + s > n)
            break; // the walk ends at a unit that cannot be whole
        unit(i + 2, s);
        i += 2 + s;
    }
    return true;
}

namespace h264 {
nal_packet parse_payload(const uint8_t *p, std::size_t n);
// Picture size from an SPS NAL payload (after the NAL header; emulation
// prevention is removed here).
bool sps_size(const uint8_t *p, std::size_t n, uint16_t &width, uint16_t &height);
} // namespace h264

namespace h265 {
nal_packet parse_payload(const uint8_t *p, std::size_t n);
bool sps_size(const uint8_t *p, std::size_t n, uint16_t &width, uint16_t &height);
} // namespace h265

} // namespace codec
} // namespace rtsp
