#include "kv_extra_data.h"

#include "../record/KvFrameHead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
struct Nal {
    const uint8_t *p;
    int len;
};

// NAL units separated by four-byte start codes only.
std::vector<Nal> splitNals(const uint8_t *data, int size)
{
    std::vector<Nal> out;
    const uint8_t *end = data + size;
    // Three- and four-byte start codes both split units (a unit never holds
    // 00 00 01 inside: the encoder's emulation prevention forbids it).
    const uint8_t *sc = ff_avc_find_startcode(data, end);
    while (sc < end) {
        const uint8_t *p = sc;
        while (p < end && *p == 0)
            ++p;
        if (p < end)
            ++p; // the 01
        if (p >= end)
            break;
        const uint8_t *next = ff_avc_find_startcode(p, end);
        out.push_back({p, int(next - p)});
        sc = next;
    }
    return out;
}

// Big-endian bit reader over an RBSP copy; reads past the end give zeros.
struct BitReader {
    const uint8_t *d;
    size_t bits;
    size_t pos = 0;
    BitReader(const uint8_t *data, size_t n) : d(data), bits(n * 8) {}
    unsigned bit()
    {
        if (pos >= bits) {
            if (pos < bits + 8)
                ++pos;
            return 0;
        }
        const unsigned b = (d[pos >> 3] >> (7 - (pos & 7))) & 1;
        ++pos;
        return b;
    }
    uint64_t get(int n)
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | bit();
        return v;
    }
    void skip(size_t n)
    {
        pos += n;
        if (pos > bits + 8)
            pos = bits + 8;
    }
    uint32_t ue()
    {
        int zeros = 0;
        while (bit() == 0 && zeros < 32)
            ++zeros;
        if (zeros >= 32)
            return 0;
        return uint32_t((1ull << zeros) - 1 + get(zeros));
    }
    size_t left() const { return pos < bits ? bits - pos : 0; }
};

std::vector<uint8_t> rbsp(const uint8_t *p, int len)
{
    // Emulation prevention bytes (00 00 03) are dropped for parsing only.
    std::vector<uint8_t> out;
    out.reserve(size_t(len) + 32);
    int zeros = 0;
    for (int i = 0; i < len; ++i) {
        if (zeros >= 2 && p[i] == 3) {
            zeros = 0;
            continue;
        }
        out.push_back(p[i]);
        zeros = p[i] == 0 ? zeros + 1 : 0;
    }
    out.insert(out.end(), 32, 0);
    return out;
}

struct Ptl {
    unsigned profile_space = 0, tier = 0, profile_idc = 0;
    uint32_t compat = 0xFFFFFFFF;
    uint64_t constraint = 0xFFFFFFFFFFFFull;
    unsigned level = 0;
};

void parsePtl(BitReader &br, Ptl &rec, unsigned maxSubLayersMinus1)
{
    Ptl p;
    p.profile_space = unsigned(br.get(2));
    p.tier = unsigned(br.get(1));
    p.profile_idc = unsigned(br.get(5));
    p.compat = uint32_t(br.get(32));
    p.constraint = br.get(48);
    p.level = unsigned(br.get(8));
    rec.profile_space = p.profile_space;
    if (rec.tier < p.tier)
        rec.level = p.level;
    else if (p.level > rec.level)
        rec.level = p.level;
    if (p.tier > rec.tier)
        rec.tier = p.tier;
    if (p.profile_idc > rec.profile_idc)
        rec.profile_idc = p.profile_idc;
    rec.compat &= p.compat;
    rec.constraint &= p.constraint;
    unsigned profilePresent[8] = {};
    unsigned levelPresent[8] = {};
    for (unsigned i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = br.bit();
        levelPresent[i] = br.bit();
    }
    if (maxSubLayersMinus1 > 0)
        for (unsigned i = maxSubLayersMinus1; i < 8; ++i)
            br.skip(2);
    for (unsigned i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i])
            br.skip(88);
        if (levelPresent[i])
            br.skip(8);
    }
}

// Records are built from an Annex B access unit (four-byte start code first)
// into a buffer with room.
bool annexBInput(const uint8_t *data, int size, const uint8_t *buffer, int capacity)
{
    if (!data || size < 4 || !buffer || capacity <= 0)
        return false;
    return data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}
} // namespace

void kv_extra_data_h264(const uint8_t *data, int size, uint8_t *buffer, int &buffer_size)
{
    const int capacity = buffer_size;
    buffer_size = 0;
    if (!annexBInput(data, size, buffer, capacity))
        return;
    Nal sps{nullptr, 0};
    Nal pps{nullptr, 0};
    for (const Nal &n : splitNals(data, size)) {
        const int type = n.p[0] & 0x1F;
        if (type == 7)
            sps = n;
        else if (type == 8)
            pps = n;
    }
    if (!sps.p || !pps.p || sps.len < 4 || sps.len > 65535 || pps.len > 65535)
        return;
    const int need = 11 + sps.len + pps.len;
    if (need > capacity)
        return;
    uint8_t *o = buffer;
    *o++ = 1;
    *o++ = sps.p[1];
    *o++ = sps.p[2];
    *o++ = sps.p[3];
    *o++ = 0xFF;
    *o++ = 0xE1;
    *o++ = uint8_t(sps.len >> 8);
    *o++ = uint8_t(sps.len);
    std::memcpy(o, sps.p, size_t(sps.len));
    o += sps.len;
    *o++ = 1;
    *o++ = uint8_t(pps.len >> 8);
    *o++ = uint8_t(pps.len);
    std::memcpy(o, pps.p, size_t(pps.len));
    buffer_size = need;
}

namespace {
constexpr unsigned kMinSpatialSegmentationUnset = 4097;
constexpr unsigned kMaxShortTermRefPicSets = 64;
constexpr unsigned kMaxLongTermRefPics = 31;
constexpr unsigned kMaxCpbCountMinus1 = 31;

void skip_sub_layer_hrd_parameters(BitReader &br, unsigned cpbCountMinus1, bool subPic)
{
    for (unsigned i = 0; i <= cpbCountMinus1; ++i) {
        br.ue(); // bit_rate_value_minus1
        br.ue(); // cpb_size_value_minus1
        if (subPic) {
            br.ue();
            br.ue();
        }
        br.skip(1); // cbr_flag
    }
}

bool skip_hrd_parameters(BitReader &br, bool commonInfo, unsigned maxSubLayersMinus1)
{
    bool nal = false;
    bool vcl = false;
    bool subPic = false;
    if (commonInfo) {
        nal = br.bit();
        vcl = br.bit();
        if (nal || vcl) {
            subPic = br.bit();
            if (subPic)
                br.skip(19);
            br.skip(8);
            if (subPic)
                br.skip(4);
            br.skip(15);
        }
    }
    for (unsigned i = 0; i <= maxSubLayersMinus1; ++i) {
        unsigned cpbCountMinus1 = 0;
        bool lowDelay = false;
        const bool fixedGeneral = br.bit();
        const bool fixedWithinCvs = fixedGeneral ? true : br.bit() != 0;
        if (fixedWithinCvs)
            br.ue(); // elemental_duration_in_tc_minus1
        else
            lowDelay = br.bit();
        if (!lowDelay) {
            cpbCountMinus1 = br.ue();
            if (cpbCountMinus1 > kMaxCpbCountMinus1)
                return false;
        }
        if (nal)
            skip_sub_layer_hrd_parameters(br, cpbCountMinus1, subPic);
        if (vcl)
            skip_sub_layer_hrd_parameters(br, cpbCountMinus1, subPic);
    }
    return true;
}

void skip_timing_info(BitReader &br)
{
    br.skip(32); // num_units_in_tick
    br.skip(32); // time_scale
    if (br.bit())
        br.ue(); // num_ticks_poc_diff_one_minus1
}

void hvcc_parse_vui(BitReader &br, unsigned maxSubLayersMinus1, unsigned &minSpatialSegmentation)
{
    if (br.bit() && br.get(8) == 255)
        br.skip(32); // sar_width, sar_height
    if (br.bit())
        br.skip(1); // overscan_appropriate_flag
    if (br.bit()) {
        br.skip(4); // video_format, video_full_range_flag
        if (br.bit())
            br.skip(24); // colour description
    }
    if (br.bit()) {
        br.ue();
        br.ue();
    }
    br.skip(3); // neutral_chroma_indication, field_seq, frame_field_info_present
    if (br.bit()) {
        br.ue(); br.ue(); br.ue(); br.ue(); // default display window
    }
    if (br.bit()) {
        skip_timing_info(br);
        if (br.bit())
            skip_hrd_parameters(br, true, maxSubLayersMinus1);
    }
    if (br.bit()) {
        br.skip(3); // tiles_fixed_structure, motion_vectors_over_pic_boundaries, restricted_ref_pic_lists
        const unsigned idc = br.ue();
        if (idc < minSpatialSegmentation)
            minSpatialSegmentation = idc;
        br.ue(); br.ue(); br.ue(); br.ue(); // max bytes/bits, log2 max mv lengths
    }
}

void skip_scaling_list_data(BitReader &br)
{
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        for (int matrix = 0; matrix < (sizeId == 3 ? 2 : 6); ++matrix) {
            if (!br.bit()) {
                br.ue(); // scaling_list_pred_matrix_id_delta
            } else {
                const int coeffs = std::min(64, 1 << (4 + 2 * sizeId));
                if (sizeId > 1)
                    br.ue(); // scaling_list_dc_coef_minus8 (se: same bits)
                for (int k = 0; k < coeffs; ++k)
                    br.ue(); // scaling_list_delta_coef (se)
            }
        }
    }
}

bool parse_rps(BitReader &br, unsigned idx, unsigned count, unsigned deltaPocs[kMaxShortTermRefPicSets])
{
    if (idx && br.bit()) { // inter_ref_pic_set_prediction_flag
        if (idx >= count)
            return false;
        br.skip(1); // delta_rps_sign
        br.ue();    // abs_delta_rps_minus1
        deltaPocs[idx] = 0;
        for (unsigned i = 0; i <= deltaPocs[idx - 1]; ++i) {
            const bool used = br.bit();
            const bool useDelta = used ? false : br.bit() != 0;
            if (used || useDelta)
                ++deltaPocs[idx];
        }
        return true;
    }
    const unsigned negative = br.ue();
    const unsigned positive = br.ue();
    if ((uint64_t(negative) + positive) * 2 > br.left())
        return false;
    deltaPocs[idx] = negative + positive;
    for (unsigned i = 0; i < negative + positive; ++i) {
        br.ue();    // delta_poc_sX_minus1
        br.skip(1); // used_by_curr_pic_sX_flag
    }
    return true;
}

// The SPS from log2_max_pic_order_cnt_lsb_minus4 to the VUI; false on a broken limit.
bool hvcc_parse_sps_tail(BitReader &br, unsigned maxSubLayersMinus1, unsigned &minSpatialSegmentation)
{
    const unsigned log2MaxPocLsbMinus4 = br.ue();
    for (unsigned i = br.bit() ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        br.ue(); br.ue(); br.ue(); // sub-layer ordering info
    }
    for (int i = 0; i < 6; ++i)
        br.ue(); // block and transform sizes and depths
    if (br.bit() && br.bit())
        skip_scaling_list_data(br);
    br.skip(2); // amp, sample_adaptive_offset
    if (br.bit()) { // pcm
        br.skip(4);
        br.skip(4);
        br.ue();
        br.ue();
        br.skip(1);
    }
    const unsigned sets = br.ue();
    if (sets > kMaxShortTermRefPicSets)
        return false;
    unsigned deltaPocs[kMaxShortTermRefPicSets] = {};
    for (unsigned i = 0; i < sets; ++i)
        if (!parse_rps(br, i, sets, deltaPocs))
            return false;
    if (br.bit()) { // long_term_ref_pics_present
        const unsigned n = br.ue();
        if (n > kMaxLongTermRefPics)
            return false;
        for (unsigned i = 0; i < n; ++i) {
            br.skip(std::min(log2MaxPocLsbMinus4 + 4, 16u));
            br.skip(1);
        }
    }
    br.skip(2); // temporal mvp, strong intra smoothing
    if (br.bit())
        hvcc_parse_vui(br, maxSubLayersMinus1, minSpatialSegmentation);
    return true;
}

void hvcc_parse_pps(BitReader &br, unsigned &parallelismType)
{
    br.ue(); // pps_pic_parameter_set_id
    br.ue(); // pps_seq_parameter_set_id
    br.skip(7);
    br.ue(); // num_ref_idx_l0_default_active_minus1
    br.ue(); // num_ref_idx_l1_default_active_minus1
    br.ue(); // init_qp_minus26 (se)
    br.skip(2);
    if (br.bit())
        br.ue(); // diff_cu_qp_delta_depth
    br.ue(); // pps_cb_qp_offset (se)
    br.ue(); // pps_cr_qp_offset (se)
    br.skip(4);
    const bool tiles = br.bit();
    const bool entropySync = br.bit();
    if (tiles && entropySync)
        parallelismType = 0; // mixed
    else if (entropySync)
        parallelismType = 3; // wavefront
    else if (tiles)
        parallelismType = 2;
    else
        parallelismType = 1; // slices
}
} // namespace

namespace {
void extraDataH265(const uint8_t *data, int size, uint8_t *buffer, int &buffer_size, bool withSei);
}

void kv_extra_data_h265(const uint8_t *data, int size, uint8_t *buffer, int &buffer_size)
{
    // SEI messages are optional in the record; when they would not fit (an
    // encoder's long version SEI), the record is built without them.
    const int capacity = buffer_size;
    extraDataH265(data, size, buffer, buffer_size, true);
    if (buffer_size == 0) {
        buffer_size = capacity;
        extraDataH265(data, size, buffer, buffer_size, false);
    }
}

namespace {
void extraDataH265(const uint8_t *data, int size, uint8_t *buffer, int &buffer_size, bool withSei)
{
    const int capacity = buffer_size;
    buffer_size = 0;
    if (!annexBInput(data, size, buffer, capacity))
        return;
    struct Array {
        int type;
        int completeness;
        std::vector<Nal> nals;
    };
    std::vector<Array> arrays;
    Ptl rec;
    unsigned numTemporalLayers = 0;
    unsigned temporalIdNested = 0;
    unsigned chromaFormat = 0;
    unsigned bitDepthLuma = 0;
    unsigned bitDepthChroma = 0;
    unsigned minSpatialSegmentation = kMinSpatialSegmentationUnset;
    unsigned parallelismType = 0;
    int counts[64] = {};
    for (const Nal &n : splitNals(data, size)) {
        if (n.len < 2)
            continue;
        const int type = (n.p[0] >> 1) & 0x3F;
        if (type != 32 && type != 33 && type != 34 && type != 39 && type != 40)
            continue;
        // An SEI cut off by the end of the kept bytes would be copied corrupt.
        if ((type == 39 || type == 40) && (!withSei || n.p + n.len >= data + size))
            continue;
        if (n.len > 65535)
            return;
        Array *arr = nullptr;
        for (auto &a : arrays)
            if (a.type == type)
                arr = &a;
        if (!arr) {
            arrays.push_back({type, 0, {}});
            arr = &arrays.back();
        }
        arr->nals.push_back(n);
        if (type >= 32 && type <= 34)
            arr->completeness = 1;
        ++counts[type];
        std::vector<uint8_t> r = rbsp(n.p, n.len);
        BitReader br(r.data(), r.size() - 32);
        br.skip(16); // NAL header
        if (type == 32) {
            br.skip(12);
            const unsigned m = unsigned(br.get(3));
            if (m + 1 > numTemporalLayers)
                numTemporalLayers = m + 1;
            br.skip(17);
            parsePtl(br, rec, m);
        } else if (type == 33) {
            br.skip(4);
            const unsigned m = unsigned(br.get(3));
            if (m + 1 > numTemporalLayers)
                numTemporalLayers = m + 1;
            temporalIdNested = br.bit();
            parsePtl(br, rec, m);
            br.ue();
            chromaFormat = br.ue();
            if (chromaFormat == 3)
                br.skip(1);
            br.ue();
            br.ue();
            if (br.bit()) {
                br.ue(); br.ue(); br.ue(); br.ue();
            }
            bitDepthLuma = br.ue();
            bitDepthChroma = br.ue();
            if (!hvcc_parse_sps_tail(br, m, minSpatialSegmentation))
                return;
        } else if (type == 34) {
            hvcc_parse_pps(br, parallelismType);
        }
    }
    // Above 4096 means "not given"; without it no parallelism can be claimed.
    if (minSpatialSegmentation > 4096)
        minSpatialSegmentation = 0;
    if (minSpatialSegmentation == 0)
        parallelismType = 0;
    if (counts[32] < 1 || counts[32] > 16 || counts[33] < 1 || counts[33] > 32 || counts[34] < 1 || counts[34] > 256)
        return;
    std::vector<uint8_t> o;
    o.push_back(1);
    o.push_back(uint8_t((rec.profile_space << 6) | (rec.tier << 5) | rec.profile_idc));
    for (int s = 24; s >= 0; s -= 8)
        o.push_back(uint8_t(rec.compat >> s));
    for (int s = 40; s >= 0; s -= 8)
        o.push_back(uint8_t(rec.constraint >> s));
    o.push_back(uint8_t(rec.level));
    o.push_back(uint8_t(0xF0 | (minSpatialSegmentation >> 8)));
    o.push_back(uint8_t(minSpatialSegmentation));
    o.push_back(uint8_t(0xFC | (parallelismType & 3)));
    o.push_back(uint8_t(0xFC | (chromaFormat & 3)));
    o.push_back(uint8_t(0xF8 | (bitDepthLuma & 7)));
    o.push_back(uint8_t(0xF8 | (bitDepthChroma & 7)));
    o.push_back(0);
    o.push_back(0);
    o.push_back(uint8_t(((numTemporalLayers & 7) << 3) | ((temporalIdNested & 1) << 2) | 3));
    o.push_back(uint8_t(arrays.size()));
    for (const auto &a : arrays) {
        o.push_back(uint8_t((a.completeness << 7) | (a.type & 0x3F)));
        o.push_back(uint8_t(a.nals.size() >> 8));
        o.push_back(uint8_t(a.nals.size()));
        for (const Nal &n : a.nals) {
            o.push_back(uint8_t(n.len >> 8));
            o.push_back(uint8_t(n.len));
            o.insert(o.end(), n.p, n.p + n.len);
        }
    }
    if (int(o.size()) > capacity)
        return;
    std::memcpy(buffer, o.data(), o.size());
    buffer_size = int(o.size());
}
} // namespace

namespace {
const int kAacRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
}

int aac_sampling_frequency_index(int rate)
{
    for (int i = 0; i < 13; ++i)
        if (kAacRates[i] == rate)
            return i;
    return 15;
}

int convert_adts_to_raw(const uint8_t *data, int length, uint8_t out[2])
{
    if (!data || length < 7 || data[0] != 0xFF || (data[1] & 0xF0) != 0xF0)
        return 0;
    BitReader br(data, 8);
    br.skip(12 + 1 + 2 + 1);
    const unsigned profile = unsigned(br.get(2));
    const unsigned index = unsigned(br.get(4));
    br.skip(1);
    const unsigned chan = unsigned(br.get(3));
    br.skip(4);
    const unsigned frameLen = unsigned(br.get(13));
    if (index >= 13 || frameLen < 7)
        return 0;
    out[0] = uint8_t(((profile + 1) << 3) | (index >> 1));
    out[1] = uint8_t(((index & 1) << 7) | (chan << 3));
    return 2;
}

bool kv_put_adts_header(uint8_t out[7], int profile, int freq_index, int chan_config, int frame_length)
{
    if (profile < 0 || profile > 3 || freq_index < 0 || freq_index > 15 || chan_config < 0 || chan_config > 7
        || frame_length < 7 || frame_length > 8191)
        return false;
    uint64_t v = 0;
    auto put = [&v](uint64_t val, int bits) { v = (v << bits) | (val & ((1ull << bits) - 1)); };
    put(0xFFF, 12);
    put(0, 1);
    put(0, 2);
    put(1, 1);
    put(uint64_t(profile), 2);
    put(uint64_t(freq_index), 4);
    put(0, 1);
    put(uint64_t(chan_config), 3);
    put(0, 4);
    put(uint64_t(frame_length), 13);
    put(0x7FF, 11);
    put(0, 2);
    for (int i = 0; i < 7; ++i)
        out[i] = uint8_t(v >> (8 * (6 - i)));
    return true;
}

namespace {
constexpr int kAotSbr = 5;
constexpr int kAotErBsac = 22;
constexpr int kAotPs = 29;
constexpr int kAotAls = 36;
constexpr int kAotEscape = 31;
constexpr uint32_t kSyncExtension = 0x2B7;
const int kAacRateTable[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                               16000, 12000, 11025, 8000,  7350,  0,     0,     0};

uint64_t peekBits(const BitReader &br, int n)
{
    BitReader copy = br;
    return copy.get(n);
}

int readObjectType(BitReader &br)
{
    int t = int(br.get(5));
    if (t == kAotEscape)
        t = 32 + int(br.get(6));
    return t;
}

int readSampleRate(BitReader &br, int &index)
{
    index = int(br.get(4));
    if (index == 15)
        return int(br.get(24));
    return kAacRateTable[index];
}
} // namespace

int parse_audio_specific_config(const uint8_t *data, int size, KvAudioSpecificConfig &c)
{
    c = KvAudioSpecificConfig{};
    if (!data || size <= 0)
        return -1;
    BitReader br(data, size_t(size));
    c.object_type = readObjectType(br);
    c.sample_rate = readSampleRate(br, c.sampling_index);
    c.chan_config = int(br.get(4));
    static const int kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};
    if (c.chan_config > 7)
        return -1;
    c.channels = kChannels[c.chan_config];
    const bool explicitSbr = c.object_type == kAotSbr
                             || (c.object_type == kAotPs && !((peekBits(br, 3) & 3) && !(peekBits(br, 9) & 0x3F)));
    if (explicitSbr) {
        c.ext_object_type = kAotSbr;
        c.sbr = 1;
        c.ext_sample_rate = readSampleRate(br, c.ext_sampling_index);
        c.object_type = readObjectType(br);
        if (c.object_type == kAotErBsac)
            br.skip(4); // extension channel configuration
    }
    if (c.object_type == kAotAls) {
        br.skip(5);
        if (peekBits(br, 24) != 0x414C53)
            br.skip(24);
        if (br.left() < 112 || br.get(32) != 0x414C5300)
            return -1;
        c.sample_rate = int(br.get(32));
        if (c.sample_rate <= 0)
            return -1;
        br.skip(32);
        c.channels = int(br.get(16)) + 1;
        c.chan_config = 0;
    }
    if (!explicitSbr) {
        // Backward-compatible signalling hides SBR behind a sync word.
        while (br.left() > 15) {
            if (peekBits(br, 11) == kSyncExtension) {
                br.skip(11);
                c.ext_object_type = readObjectType(br);
                if (c.ext_object_type == kAotSbr) {
                    c.sbr = int(br.bit());
                    if (c.sbr == 1)
                        c.ext_sample_rate = readSampleRate(br, c.ext_sampling_index);
                }
                break;
            }
            br.skip(1);
        }
    }
    return 0;
}

namespace {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

// Appends the units of `count` entries of a two-byte length and a unit each,
// read from `p` up to `end`; false when an entry runs past the end.
bool appendUnits(const uint8_t *&p, const uint8_t *end, unsigned count, std::vector<uint8_t> &out)
{
    for (unsigned i = 0; i < count; ++i) {
        if (end - p < 2)
            return false;
        const size_t len = (size_t(p[0]) << 8) | p[1];
        p += 2;
        if (size_t(end - p) < len)
            return false;
        out.insert(out.end(), kStartCode, kStartCode + 4);
        out.insert(out.end(), p, p + len);
        p += len;
    }
    return true;
}

} // namespace

std::vector<uint8_t> kv_annexb_parameter_sets(const uint8_t *config, size_t size, bool hevc)
{
    std::vector<uint8_t> out;
    const uint8_t *p = config;
    if (!p || size < 4)
        return out;
    const uint8_t *end = p + size;
    if ((p[0] == 0 && p[1] == 0 && p[2] == 1) || (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1))
        return std::vector<uint8_t>(p, end);
    if (p[0] != 1)
        return out;
    bool ok = false;
    if (!hevc && size >= 7) {
        p += 5;
        const unsigned sps = *p++ & 0x1f;
        ok = appendUnits(p, end, sps, out) && p < end;
        if (ok) {
            const unsigned pps = *p++;
            ok = appendUnits(p, end, pps, out);
        }
    } else if (hevc && size >= 23) {
        p += 22;
        const unsigned arrays = *p++;
        ok = true;
        for (unsigned a = 0; ok && a < arrays; ++a) {
            if (end - p < 3) {
                ok = false;
                break;
            }
            const unsigned count = (unsigned(p[1]) << 8) | p[2];
            p += 3;
            ok = appendUnits(p, end, count, out);
        }
    }
    if (!ok)
        out.clear();
    return out;
}

bool kv_carries_sequence_parameters(const uint8_t *data, size_t size, bool hevc)
{
    for (size_t i = 0; data && i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t head = data[i + 3];
        if (hevc ? ((head >> 1) & 0x3f) == 33 : (head & 0x1f) == 7)
            return true;
    }
    return false;
}
