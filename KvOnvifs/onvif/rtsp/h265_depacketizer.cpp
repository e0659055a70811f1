// H.265 RTP payloads (RFC 7798) and the picture size of an H.265 SPS.
#include "bit_reader.h"
#include "nal_packet.h"

namespace rtsp {
namespace codec {
namespace h265 {

namespace {
constexpr int kLastNonIrapSlice = 9;  // TRAIL, TSA, STSA, RADL, RASL
constexpr int kFirstIrap = 16;         // BLA_W_LP
constexpr int kLastIrap = 21;          // CRA_NUT
constexpr int kNalVps = 32;
constexpr int kNalSps = 33;
constexpr int kNalPps = 34;
constexpr int kAggregation = 48;
constexpr int kFragment = 49;
constexpr std::size_t kMinSpsBytes = 20;

char slice_type(int t)
{
    if (t >= kFirstIrap && t <= kLastIrap)
        return 'I'; // every IRAP picture (BLA, IDR, CRA) starts a decodable run
    if (t <= kLastNonIrapSlice)
        return 'P';
    return 0;
}
} // namespace

nal_packet parse_payload(const uint8_t *p, std::size_t n)
{
    nal_packet r;
    r.header_len = 2;
    if (n < 2)
        return r;
    const unsigned v = (static_cast<unsigned>(p[0]) << 8) | p[1];
    if (v & 0x8000) {
        r.kind = nal_packet::skip;
        return r;
    }
    const int type = (v >> 9) & 0x3F;
    r.nal_header[0] = p[0];
    r.nal_header[1] = p[1];
    r.payload_skip = 2;
    if (type < kAggregation) {
        r.kind = nal_packet::whole;
        r.frame_type = slice_type(type);
        r.ends_picture = r.frame_type != 0;
        r.is_vps = type == kNalVps;
        r.is_sps = type == kNalSps;
        r.is_pps = type == kNalPps;
        return r;
    }
    if (type == kAggregation) {
        // Walked as STAP-A is: refused, it ended the stream of every camera
        // that sends its VPS, SPS and PPS in one aggregation packet.
        r.kind = nal_packet::aggregation;
        return r;
    }
    if (type == kFragment) {
        if (n < 3)
            return r;
        const uint8_t f = p[2];
        const int t = f & 0x3F;
        r.kind = nal_packet::fragment;
        r.frame_type = slice_type(t);
        r.first_fragment = (f & 0x80) != 0;
        r.last_fragment = (f & 0x40) != 0;
        r.ends_picture = r.last_fragment && r.frame_type != 0;
        const unsigned hdr = (v & ~(0x3Fu << 9)) | (static_cast<unsigned>(t) << 9);
        r.nal_header[0] = static_cast<uint8_t>(hdr >> 8);
        r.nal_header[1] = static_cast<uint8_t>(hdr & 0xFF);
        r.payload_skip = 3;
        return r;
    }
    return r; // PACI and reserved types
}

bool sps_size(const uint8_t *data, std::size_t size, uint16_t &width, uint16_t &height)
{
    if (data == nullptr || size < kMinSpsBytes)
        return false;
    const std::vector<uint8_t> rbsp = strip_emulation_prevention(data, size);
    bit_reader r(rbsp.data(), rbsp.size());
    r.skip(4); // sps_video_parameter_set_id
    const uint32_t sub_layers = r.bits(3);
    if (sub_layers > 6)
        return false;
    r.skip(1);
    r.skip(88); // general profile
    r.skip(8);  // general_level_idc
    bool profile_present[8] = {};
    bool level_present[8] = {};
    for (uint32_t i = 0; i < sub_layers; ++i) {
        profile_present[i] = r.bits(1) != 0;
        level_present[i] = r.bits(1) != 0;
    }
    if (sub_layers > 0)
        for (uint32_t i = sub_layers; i < 8; ++i)
            r.skip(2);
    for (uint32_t i = 0; i < sub_layers; ++i) {
        if (profile_present[i])
            r.skip(88);
        if (level_present[i])
            r.skip(8);
    }
    if (r.ue() > 15)
        return false;
    const uint32_t chroma = r.ue();
    if (chroma > 3)
        return false;
    if (chroma == 3)
        r.skip(1);
    int64_t w = r.ue();
    int64_t h = r.ue();
    if (r.bits(1)) {
        const uint32_t l = r.ue(), rt = r.ue(), t = r.ue(), b = r.ue();
        const int sw = (chroma == 1 || chroma == 2) ? 2 : 1;
        const int sh = chroma == 1 ? 2 : 1;
        w -= static_cast<int64_t>(sw) * (static_cast<int64_t>(l) + rt);
        h -= static_cast<int64_t>(sh) * (static_cast<int64_t>(t) + b);
    }
    const uint32_t luma = r.ue();
    const uint32_t chroma_depth = r.ue();
    if (!r.ok() || luma != chroma_depth || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return false;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    return true;
}

} // namespace h265
} // namespace codec
} // namespace rtsp
