// H.264 RTP payloads (RFC 6184) and the picture size of an H.264 SPS.
#include "bit_reader.h"
#include "nal_packet.h"

namespace rtsp {
namespace codec {

std::vector<uint8_t> strip_emulation_prevention(const uint8_t *data, std::size_t size)
{
    std::vector<uint8_t> out;
    out.reserve(size);
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out.push_back(data[i]);
    }
    return out;
}

namespace h264 {

namespace {
constexpr int kNalSlice = 1;
constexpr int kNalIdr = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr int kStapA = 24;
constexpr int kMtap24 = 27;
constexpr int kFuA = 28;

// A delta_scale lies in -128..127 (H.264 7.4.2.1.1.1); one outside it marks
// the SPS as damaged, and is never added to the running scale, where a
// camera's 32-bit value would overflow.
bool skip_scaling_list(bit_reader &r, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) {
            const int32_t delta = r.se();
            if (!r.ok() || delta < -128 || delta > 127)
                return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}
} // namespace

nal_packet parse_payload(const uint8_t *p, std::size_t n)
{
    nal_packet r;
    r.header_len = 1;
    if (n < 1)
        return r;
    const uint8_t h = p[0];
    if (h & 0x80) {
        r.kind = nal_packet::skip;
        return r;
    }
    const int type = h & 0x1F;
    r.nal_header[0] = h;
    r.payload_skip = 1;
    if (type >= 1 && type <= 23) {
        r.kind = nal_packet::whole;
        r.frame_type = type == kNalIdr ? 'I' : type == kNalSlice ? 'P' : 0;
        r.ends_picture = type == kNalIdr || type == kNalSlice;
        r.is_sps = type == kNalSps;
        r.is_pps = type == kNalPps;
        return r;
    }
    if (type == kStapA) {
        r.kind = nal_packet::aggregation;
        return r;
    }
    if (type > kStapA && type <= kMtap24) {
        // STAP-B and MTAPs carry a decoding order number this client does not
        // reorder by: the packet is dropped, the session goes on.
        r.kind = nal_packet::skip;
        return r;
    }
    if (type == kFuA) {
        if (n < 2)
            return r;
        const uint8_t f = p[1];
        if (f & 0x20)
            return r;
        const int t = f & 0x1F;
        r.kind = nal_packet::fragment;
        r.frame_type = t == kNalIdr ? 'I' : 'P';
        r.first_fragment = (f & 0x80) != 0;
        r.last_fragment = (f & 0x40) != 0;
        r.ends_picture = r.last_fragment && (t == kNalIdr || t == kNalSlice);
        if (t != kNalIdr && t != kNalSlice)
            r.frame_type = 0;
        r.is_sps = t == kNalSps;
        r.is_pps = t == kNalPps;
        r.nal_header[0] = static_cast<uint8_t>((h & 0xE0) | t);
        r.payload_skip = 2;
        return r;
    }
    return r; // 0, FU-B, 30, 31
}

bool sps_size(const uint8_t *data, std::size_t size, uint16_t &width, uint16_t &height)
{
    if (data == nullptr || size == 0)
        return false;
    const std::vector<uint8_t> rbsp = strip_emulation_prevention(data, size);
    bit_reader r(rbsp.data(), rbsp.size());
    const uint32_t profile = r.bits(8);
    r.skip(16); // constraint flags, level
    r.ue();     // seq_parameter_set_id
    uint32_t chroma_format = 1;
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
        profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134 ||
        profile == 135 || profile == 144) {
        chroma_format = r.ue();
        if (chroma_format == 3)
            r.skip(1);
        r.ue();
        r.ue();
        r.skip(1);
        if (r.bits(1)) {
            const int lists = chroma_format != 3 ? 8 : 12;
            for (int i = 0; i < lists && r.ok(); ++i)
                if (r.bits(1) && !skip_scaling_list(r, i < 6 ? 16 : 64))
                    return false;
        }
    }
    r.ue(); // log2_max_frame_num_minus4
    const uint32_t poc_type = r.ue();
    if (poc_type == 0) {
        r.ue();
    } else if (poc_type == 1) {
        r.skip(1);
        r.se();
        r.se();
        const uint32_t cycle = r.ue();
        if (cycle > 255)
            return false;
        for (uint32_t i = 0; i < cycle && r.ok(); ++i)
            r.se();
    }
    r.ue();     // max_num_ref_frames
    r.skip(1);  // gaps_in_frame_num_value_allowed_flag
    const uint32_t w_mbs = r.ue() + 1;
    const uint32_t h_units = r.ue() + 1;
    const uint32_t frame_mbs_only = r.bits(1);
    if (!frame_mbs_only)
        r.skip(1);
    r.skip(1); // direct_8x8_inference_flag
    uint32_t cl = 0, cr = 0, ct = 0, cb = 0;
    if (r.bits(1)) {
        cl = r.ue();
        cr = r.ue();
        ct = r.ue();
        cb = r.ue();
    }
    if (!r.ok() || w_mbs > 1024 || h_units > 1024)
        return false;
    const uint32_t crop_x = chroma_format == 3 || chroma_format == 0 ? 1 : 2;
    const uint32_t crop_y = (chroma_format == 1 ? 2 : 1) * (2 - frame_mbs_only);
    const int64_t w = 16 * static_cast<int64_t>(w_mbs) - crop_x * static_cast<int64_t>(cl + cr);
    const int64_t hgt = 16 * static_cast<int64_t>(h_units) * (2 - frame_mbs_only) - crop_y * static_cast<int64_t>(ct + cb);
    if (w <= 0 || hgt <= 0 || w > 0xFFFF || hgt > 0xFFFF)
        return false;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(hgt);
    return true;
}

} // namespace h264
} // namespace codec
} // namespace rtsp
