// The HEVC configuration record: ffmpeg's own mp4 muxer is the referee for
// x265 streams; hand-made parameter sets cover the VUI and PPS fields that
// x265 leaves at their defaults.
#include "RecordTestUtil.h"

#include "mp4/kv_extra_data.h"
#include "mp4/mp4_muxer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace rectest;

namespace {
// Checks the HEVC decoder configuration record in three parameterised suites. The first encodes a
// clip with x265, muxes the stream through both mp4_muxer and ffmpeg, and compares the two hvcC
// payloads cut out of the MP4 files. The other two assemble parameter sets bit by bit with
// BitWriter, join them with start codes into an Annex B stream, pass that to kv_extra_data_h265
// and compare the bytes it returns with the values in the case table. arraysOf turns a record into
// a map by NAL unit type; the last suite walks the bytes itself, because the order of the arrays
// matters there.
std::string readHvccFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Payload of the first "hvcC" box of an MP4 file.
std::string hvccOf(const std::string &path)
{
    // The box is found by searching for its four-character type, not by walking the box tree. The
    // four bytes before the type are the big-endian box size, hence the check that at is at least
    // 4.
    const std::string d = readHvccFile(path);
    const size_t at = d.find("hvcC");
    if (at == std::string::npos || at < 4)
        return {};
    const uint32_t size = uint32_t(uint8_t(d[at - 4])) << 24 | uint32_t(uint8_t(d[at - 3])) << 16
                          | uint32_t(uint8_t(d[at - 2])) << 8 | uint8_t(d[at - 1]);
    // The box size counts its own four bytes and the four of the type, so the payload is size - 8
    // bytes and starts right after the type.
    return d.substr(at + 4, size - 8);
}

// NAL unit type -> (completeness, NAL units) of a record.
std::map<int, std::pair<int, std::vector<std::string>>> arraysOf(const std::string &rec)
{
    std::map<int, std::pair<int, std::vector<std::string>>> out;
    // The fixed part of the record is 23 bytes, the last of which (index 22) is the array count.
    // Anything shorter gives an empty map, which callers see as missing types.
    if (rec.size() < 23)
        return out;
    size_t p = 23;
    for (int a = 0; a < uint8_t(rec[22]) && p + 3 <= rec.size(); ++a) {
        // An array header is three bytes: completeness in the top bit and the type in the low six,
        // then a 16-bit count. 0xA1 0x00 0x01 reads as complete, type 33, one NAL unit.
        const int type = rec[p] & 0x3F;
        const int complete = (uint8_t(rec[p]) >> 7) & 1;
        const int n = uint8_t(rec[p + 1]) << 8 | uint8_t(rec[p + 2]);
        p += 3;
        // Two arrays of one type would merge into a single entry here, with the completeness of
        // the later one. The map also sorts by type, so neither a repeated array nor the array
        // order can be checked through this function.
        auto &arr = out[type];
        arr.first = complete;
        for (int i = 0; i < n && p + 2 <= rec.size(); ++i) {
            // Each NAL unit follows a 16-bit big-endian length that doesn't count itself, so p
            // moves on by 2 + len.
            const size_t len = size_t(uint8_t(rec[p]) << 8 | uint8_t(rec[p + 1]));
            arr.second.push_back(rec.substr(p + 2, len));
            p += 2 + len;
        }
    }
    return out;
}

// params is appended directly to the -x265-params value, so a non-empty one has to begin with a
// colon. name becomes part of the temporary file names and of the test name, which gtest limits to
// letters, digits and underscores.
struct X265Case {
    const char *name;
    const char *params;
};
class HvccAgainstFfmpeg : public ::testing::TestWithParam<X265Case> {};
} // namespace

TEST_P(HvccAgainstFfmpeg, record_fields_and_parameter_sets_match_ffmpeg)
{
    const X265Case c = GetParam();
    const std::string raw = tempPath(std::string("x265_") + c.name + ".hevc");
    const std::string ref = tempPath(std::string("x265_") + c.name + "_ff.mp4");
    const std::string own = tempPath(std::string("x265_") + c.name + "_own.mp4");
    int status = 0;
    // Both commands are joined by &&, so the single status covers the encode and the remux. Both
    // muxers therefore start from the same raw stream, and any difference between the records
    // comes from the muxing.
    run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=192x128:rate=25 -frames:v 12 -c:v libx265 "
        "-preset ultrafast -x265-params keyint=10:min-keyint=10:bframes=0:log-level=error"
        + std::string(c.params) + " -pix_fmt yuv420p -f hevc " + raw
        + " && ffmpeg -nostdin -loglevel error -y -i " + raw + " -c copy -tag:v hvc1 " + ref,
        &status);
    ASSERT_EQ(status, 0);
    std::vector<Frame> frames = videoFrames(raw, 8, 1700000000000000ull, 40000);
    ASSERT_FALSE(frames.empty());
    {
        // The muxer is closed within this scope, before hvccOf reads the file back.
        mp4_muxer mux;
        ASSERT_EQ(mux.open(own.c_str()), 0);
        for (Frame &f : frames) {
            normaliseStartCodes(f);
            int size = int(f.bytes.size());
            ASSERT_EQ(mux.WriteFrame(f.bytes.data(), size), 0);
        }
        ASSERT_EQ(mux.close(), 0);
    }
    const std::string a = hvccOf(own);
    const std::string b = hvccOf(ref);
    ASSERT_GE(a.size(), 23u);
    ASSERT_GE(b.size(), 23u);
    // Everything up to the array count, min_spatial_segmentation_idc and
    // parallelismType included.
    EXPECT_EQ(a.substr(0, 22), b.substr(0, 22));
    // The array count in byte 22 is left out of the comparison above, and only the VPS, SPS and
    // PPS arrays (32, 33, 34) are compared below. An additional array of another type on either
    // side doesn't fail the test.
    const auto arrA = arraysOf(a);
    const auto arrB = arraysOf(b);
    for (int type : {32, 33, 34}) {
        ASSERT_TRUE(arrA.count(type)) << type;
        ASSERT_TRUE(arrB.count(type)) << type;
        // Compares the completeness flag as well as the number, order and bytes of the NAL units.
        EXPECT_EQ(arrA.at(type), arrB.at(type)) << type;
    }
}

INSTANTIATE_TEST_SUITE_P(X265, HvccAgainstFfmpeg,
                         ::testing::Values(X265Case{"defaults", ""}, X265Case{"no_wpp", ":wpp=0"},
                                           X265Case{"hrd", ":hrd=1:vbv-bufsize=800:vbv-maxrate=400"},
                                           X265Case{"no_info_sei", ":info=0"}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {
// Collects syntax elements as single bits, most significant first, and keeps only the payload. The
// NAL unit header, trailing bits and emulation prevention are added by nal().
class BitWriter {
public:
    void put(uint64_t v, int n)
    {
        // Writes the low n bits of v; higher bits are dropped without notice, so the caller must
        // pick a width that fits.
        for (int i = n - 1; i >= 0; --i)
            bits_.push_back(int((v >> i) & 1));
    }
    void ue(uint32_t v)
    {
        // Unsigned Exp-Golomb: v + 1 in binary, preceded by one zero for each bit after its
        // leading one. For v = 3, x is 4 and len is 2, giving 00 100. The 64-bit type keeps the +
        // 1 from wrapping at the largest v.
        const uint64_t x = uint64_t(v) + 1;
        int len = 0;
        while ((x >> len) > 1)
            ++len;
        put(0, len);
        put(x, len + 1);
    }
    // rbsp trailing bits, then emulation prevention as an encoder adds it.
    std::string nal(int type) const
    {
        // Works on a copy, so the writer's own bits stay free of trailing bits.
        std::vector<int> b = bits_;
        // The stop bit is added even when the payload is already byte aligned, which then costs a
        // whole byte 0x80. It also means that the last byte is never zero, so the NAL unit can't
        // run into the start code that follows.
        b.push_back(1);
        while (b.size() % 8)
            b.push_back(0);
        // Two-byte NAL unit header: the type sits one bit up, and the second byte means layer 0
        // and temporal id 0. Type 33 gives 0x42 0x01.
        std::string rbsp{char(type << 1), 1};
        for (size_t i = 0; i < b.size(); i += 8) {
            int v = 0;
            for (int k = 0; k < 8; ++k)
                v = (v << 1) | b[i + size_t(k)];
            rbsp.push_back(char(v));
        }
        std::string out;
        int zeros = 0;
        for (char c : rbsp) {
            // After two zero bytes, a byte of 3 or less gets a 3 in front: 00 00 01 becomes 00 00
            // 03 01. The count restarts at the inserted byte, and the current byte is then counted
            // itself, so 00 00 00 00 becomes 00 00 03 00 00.
            if (zeros >= 2 && uint8_t(c) <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(c);
            zeros = c == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    std::vector<int> bits_;
};

// Writes 96 bits in all and no sub-layer flags, so it only suits parameter sets that declare a
// single temporal layer.
void ptl(BitWriter &w)
{
    w.put(0, 2);
    w.put(0, 1);
    w.put(1, 5);           // Main
    w.put(0x60000000, 32); // compatibility
    w.put(0x900000000000ull, 48);
    w.put(123, 8); // level 4.1
}

// One combination of SPS and PPS switches with the two record fields expected from it. A
// minSpatial of -1 means that the parser must refuse the stream, and parallelism is then not
// looked at.
struct VuiCase {
    const char *name;
    bool vui;
    bool hrd;
    int restriction; // -1: no bitstream restriction
    bool tiles;
    bool sync;
    unsigned shortTermSets;
    int minSpatial; // -1: no record
    int parallelism;
};
class HvccVuiAndPps : public ::testing::TestWithParam<VuiCase> {};
} // namespace

TEST_P(HvccVuiAndPps, spatial_segmentation_and_parallelism_follow_vui_and_pps)
{
    const VuiCase c = GetParam();
    BitWriter vps;
    vps.put(0, 4);
    vps.put(3, 2);
    vps.put(0, 6);
    vps.put(0, 3); // max sub layers minus1
    vps.put(1, 1);
    vps.put(0xFFFF, 16);
    ptl(vps);
    vps.put(0, 8);

    BitWriter sps;
    sps.put(0, 4);
    sps.put(0, 3);
    sps.put(1, 1);
    ptl(sps);
    sps.ue(0);   // id
    sps.ue(1);   // 4:2:0
    sps.ue(192);
    sps.ue(128);
    sps.put(0, 1);
    sps.ue(0);
    sps.ue(0);
    sps.ue(4); // log2_max_pic_order_cnt_lsb_minus4
    sps.put(1, 1);
    // One triple of buffering values is enough, as the stream has a single temporal layer.
    sps.ue(1);
    sps.ue(0);
    sps.ue(0);
    // Block sizes as logarithms: coding blocks from 8 up to 8 << 2 = 32, transform blocks from 4
    // up to 4 << 3 = 32, then both transform hierarchy depths at 0.
    for (uint32_t v : {0u, 2u, 0u, 3u, 0u, 0u})
        sps.ue(v);
    sps.put(0, 1); // no scaling list
    sps.put(3, 2);
    sps.put(0, 1); // no pcm
    sps.ue(c.shortTermSets);
    for (unsigned i = 0; i < c.shortTermSets; ++i) {
        // The prediction flag exists only from the second set on; writing it for the first would
        // shift every later bit. The case with two sets covers this branch.
        if (i > 0)
            sps.put(0, 1); // no inter prediction
        sps.ue(1);
        sps.ue(0);
        sps.ue(0);
        sps.put(1, 1);
    }
    sps.put(0, 1); // no long-term
    sps.put(3, 2);
    sps.put(c.vui ? 1 : 0, 1);
    if (c.vui) {
        // The optional VUI parts are switched on so that the parser has to step over each of them
        // to reach the bitstream restriction. One bit misread here would show up as a wrong
        // segmentation value.
        sps.put(1, 1);   // aspect ratio
        sps.put(255, 8); // extended SAR
        sps.put(0x00010001, 32);
        sps.put(0, 1);
        sps.put(1, 1); // video signal type
        sps.put(5, 4);
        sps.put(1, 1);
        sps.put(0x010101, 24);
        sps.put(0, 1);
        sps.put(0, 3);
        sps.put(0, 1);
        sps.put(c.hrd ? 1 : 0, 1); // timing
        if (c.hrd) {
            sps.put(1, 32);
            sps.put(25, 32);
            sps.put(0, 1);
            sps.put(1, 1); // hrd present
            sps.put(1, 1); // nal
            sps.put(0, 1); // vcl
            sps.put(0, 1); // no sub-picture parameters
            sps.put(0, 8);
            sps.put(0, 15);
            sps.put(0, 1); // not fixed rate
            sps.put(0, 1);
            sps.put(0, 1); // not low delay
            // The count is coded minus one, so 1 announces the two entries written by the loop.
            // Only the NAL set of HRD parameters is flagged as present, so the loop runs once and
            // not again for VCL.
            sps.ue(1);     // two cpb
            for (int k = 0; k < 2; ++k) {
                sps.ue(1000);
                sps.ue(2000);
                sps.put(0, 1);
            }
        }
        sps.put(c.restriction >= 0 ? 1 : 0, 1);
        if (c.restriction >= 0) {
            sps.put(0, 3);
            // This is the value expected in the record's 12-bit segmentation field; the elements
            // around it only fill out the restriction syntax.
            sps.ue(uint32_t(c.restriction));
            sps.ue(2);
            sps.ue(1);
            sps.ue(15);
            sps.ue(15);
        }
    }
    sps.put(0, 1); // no extensions

    BitWriter pps;
    pps.ue(0);
    pps.ue(0);
    pps.put(0, 7);
    pps.ue(0);
    pps.ue(0);
    pps.ue(0);
    pps.put(0, 2);
    pps.put(1, 1); // cu qp delta
    // Present only because the cu qp delta flag before it is 1. ppsWith clears that flag and so
    // leaves this element out.
    pps.ue(1);
    pps.ue(0);
    pps.ue(0);
    pps.put(0, 4);
    pps.put(c.tiles ? 1 : 0, 1);
    pps.put(c.sync ? 1 : 0, 1);
    pps.put(0, 8);

    // The explicit length is required: the literal begins with a NUL, and without the length the
    // string would be empty.
    const std::string sc("\0\0\0\1", 4);
    const std::string vpsNal = vps.nal(32);
    const std::string spsNal = sps.nal(33);
    const std::string ppsNal = pps.nal(34);
    // The stream ends with a short slice NAL unit, 0x26 being type 19 shifted up by one.
    const std::string annexB = sc + vpsNal + sc + spsNal + sc + ppsNal + sc + std::string{0x26, 0x01, char(0xAF), 0x11};
    uint8_t rec[1024];
    // len goes in as the capacity of rec and comes back as the record size, with 0 meaning that no
    // record was made.
    int len = int(sizeof rec);
    kv_extra_data_h265(reinterpret_cast<const uint8_t *>(annexB.data()), int(annexB.size()), rec, len);
    if (c.minSpatial < 0) {
        EXPECT_EQ(len, 0);
        return;
    }
    ASSERT_GT(len, 23);
    const std::string r(reinterpret_cast<char *>(rec), size_t(len));
    EXPECT_EQ(uint8_t(r[1]), 0x01);
    EXPECT_EQ(uint8_t(r[12]), 123);
    // The upper four bits are reserved ones above the 12-bit value, so 256 reads as 0xF100. That
    // case puts a bit in the high byte, which the small values don't.
    EXPECT_EQ((uint8_t(r[13]) << 8 | uint8_t(r[14])), 0xF000 | c.minSpatial);
    EXPECT_EQ(uint8_t(r[15]), 0xFC | c.parallelism);
    const auto arrays = arraysOf(r);
    ASSERT_EQ(arrays.size(), 3u);
    // The record keeps the emulation prevention bytes.
    EXPECT_EQ(arrays.at(33).second.at(0), spsNal);
    EXPECT_EQ(arrays.at(34).second.at(0), ppsNal);
}

// The expected parallelism is 1 for neither tool, 2 for tiles, 3 for wavefront and 0 for both
// together. It is also 0 whenever the segmentation value is 0, even with wavefront on. The last
// case has 65 short-term sets, one above the HEVC limit of 64, and expects no record.
INSTANTIATE_TEST_SUITE_P(
    Cases, HvccVuiAndPps,
    ::testing::Values(VuiCase{"no_vui", false, false, -1, false, true, 1, 0, 0},
                      VuiCase{"vui_without_restriction", true, false, -1, false, true, 1, 0, 0},
                      VuiCase{"slices", true, false, 4, false, false, 1, 4, 1},
                      VuiCase{"tiles", true, false, 4, true, false, 1, 4, 2},
                      VuiCase{"wavefront", true, false, 4, false, true, 1, 4, 3},
                      VuiCase{"tiles_and_wavefront", true, false, 4, true, true, 1, 4, 0},
                      VuiCase{"restriction_zero", true, false, 0, false, true, 1, 0, 0},
                      VuiCase{"hrd_before_restriction", true, true, 256, false, true, 2, 256, 3},
                      VuiCase{"too_many_short_term_sets", true, false, 4, false, true, 65, -1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {
// A profile_tier_level() with the general part given and `subLayers`
// sub-layers, each with its profile and level present.
void ptlWith(BitWriter &w, unsigned tier, unsigned level, uint32_t compat, unsigned subLayers)
{
    w.put(0, 2);
    w.put(tier, 1);
    w.put(1, 5); // Main
    w.put(compat, 32);
    w.put(0x900000000000ull, 48);
    w.put(level, 8);
    // The flag pairs of all sub-layers come first and their data only afterwards, hence two
    // separate loops.
    for (unsigned i = 0; i < subLayers; ++i) {
        w.put(1, 1); // sub_layer_profile_present_flag
        w.put(1, 1); // sub_layer_level_present_flag
    }
    // With at least one sub-layer, the flag pairs are padded to eight: two sub-layers are followed
    // by six empty pairs, 16 bits in total. With none, nothing at all is written.
    if (subLayers > 0)
        for (unsigned i = subLayers; i < 8; ++i)
            w.put(0, 2);
    for (unsigned i = 0; i < subLayers; ++i) {
        w.put(0xABCDEF01, 32); // 88 bits of sub-layer profile
        w.put(0x23456789, 32);
        w.put(0xABCDEF, 24);
        w.put(0x5A, 8); // sub-layer level
    }
}

std::string vpsWith(unsigned tier, unsigned level, uint32_t compat, unsigned subLayers)
{
    BitWriter w;
    w.put(0, 4);
    w.put(3, 2);
    w.put(0, 6);
    // The field is coded minus one, so subLayers = 2 declares three temporal layers, the number
    // the record must show.
    w.put(subLayers, 3);
    w.put(1, 1);
    w.put(0xFFFF, 16);
    ptlWith(w, tier, level, compat, subLayers);
    w.put(0, 8);
    return w.nal(32);
}

// An SPS of 4:2:0 at 10 bits luma and 9 bits chroma, without VUI.
std::string spsWith(unsigned tier, unsigned level, uint32_t compat, unsigned subLayers)
{
    BitWriter w;
    w.put(0, 4);
    w.put(subLayers, 3);
    w.put(1, 1);
    ptlWith(w, tier, level, compat, subLayers);
    w.ue(0);
    w.ue(1);
    w.ue(192);
    w.ue(128);
    w.put(0, 1);
    // Luma and chroma depths differ so that a swap of the two would be noticed in bytes 17 and 18
    // of the record.
    w.ue(2); // bit_depth_luma_minus8
    w.ue(1); // bit_depth_chroma_minus8
    w.ue(4);
    w.put(1, 1); // ordering info for every sub-layer
    // Runs to subLayers inclusive, because the count is coded minus one: a value of 2 needs three
    // triples.
    for (unsigned i = 0; i <= subLayers; ++i) {
        w.ue(1);
        w.ue(0);
        w.ue(0);
    }
    for (uint32_t v : {0u, 2u, 0u, 3u, 0u, 0u})
        w.ue(v);
    w.put(0, 1);
    w.put(3, 2);
    w.put(0, 1);
    w.ue(0); // no short-term sets
    w.put(0, 1);
    w.put(3, 2);
    w.put(0, 1); // no VUI
    w.put(0, 1);
    return w.nal(33);
}

std::string ppsWith(unsigned id)
{
    BitWriter w;
    // Different ids give different bytes, which lets a test tell two PPS units apart and check
    // their order.
    w.ue(id);
    w.ue(0);
    w.put(0, 7);
    w.ue(0);
    w.ue(0);
    w.ue(0);
    w.put(0, 2);
    w.put(0, 1);
    w.ue(0);
    w.ue(0);
    w.put(0, 4);
    w.put(0, 1);
    w.put(1, 1); // entropy coding sync
    w.put(0, 8);
    return w.nal(34);
}

// After the two header bytes come the payload type, the payload size, that many payload bytes and
// the trailing bits. There is no run of zeros in either SEI unit, so they can be written out
// without emulation prevention.
const std::string kPrefixSei = std::string{char(39 << 1), 1, 0x05, 0x02, 0x55, 0x66, char(0x80)};
const std::string kSuffixSei = std::string{char(40 << 1), 1, char(0x81), 0x01, 0x77, char(0x80)};
const std::string kSlice = std::string{0x26, 0x01, char(0xAF), 0x11, 0x22};

// When arrayTypes is empty, the test only expects a length of 0 and ignores the fields after it.
// Otherwise units needs an entry for each listed type, since at() throws for a missing one.
struct ArrayCase {
    const char *name;
    std::vector<std::string> nals;          // in stream order, a slice ends every stream
    std::vector<int> arrayTypes;            // in record order; empty: no record
    std::map<int, std::vector<std::string>> units; // NAL units of each array
    int temporalLayers;
    int tier;
    int level;
    uint32_t compat;
};
class HvccArrays : public ::testing::TestWithParam<ArrayCase> {};
} // namespace

// Arrays in the order their type first occurs, each NAL unit of a type in
// its one array; SEI arrays marked incomplete; the general profile, tier and
// level merged from every parameter set, sub-layers read past exactly.
TEST_P(HvccArrays, arrays_follow_the_stream_and_the_general_fields_merge)
{
    const ArrayCase c = GetParam();
    const std::string sc("\0\0\0\1", 4);
    std::string annexB;
    for (const std::string &n : c.nals)
        annexB += sc + n;
    annexB += sc + kSlice;
    uint8_t rec[1024];
    int len = int(sizeof rec);
    kv_extra_data_h265(reinterpret_cast<const uint8_t *>(annexB.data()), int(annexB.size()), rec, len);
    if (c.arrayTypes.empty()) {
        EXPECT_EQ(len, 0);
        return;
    }
    ASSERT_GT(len, 23);
    const std::string r(reinterpret_cast<char *>(rec), size_t(len));
    EXPECT_EQ(uint8_t(r[0]), 1);
    EXPECT_EQ(uint8_t(r[1]), uint8_t(c.tier << 5 | 1));
    // The flags are stored big-endian. In the high tier case 0x60000000 and 0x40000001 have only
    // 0x40000000 in common, so the expected bytes are 40 00 00 00.
    EXPECT_EQ(r.substr(2, 4), std::string({char(c.compat >> 24), char(c.compat >> 16), char(c.compat >> 8), char(c.compat)}));
    EXPECT_EQ(r.substr(6, 6), std::string({char(0x90), 0, 0, 0, 0, 0}));
    EXPECT_EQ(uint8_t(r[12]), c.level);
    // Fields after the profile_tier_level: only right when the sub-layer
    // part was read past bit for bit.
    EXPECT_EQ(uint8_t(r[16]), 0xFC | 1);
    EXPECT_EQ(uint8_t(r[17]), 0xF8 | 2);
    EXPECT_EQ(uint8_t(r[18]), 0xF8 | 1);
    // Temporal layer count, the nesting flag, and 3 for NAL unit lengths of four bytes. One layer
    // gives 0x0F, three give 0x1F.
    EXPECT_EQ(uint8_t(r[21]), uint8_t(c.temporalLayers << 3 | 1 << 2 | 3));
    ASSERT_EQ(uint8_t(r[22]), c.arrayTypes.size());
    // Walks the raw record in step with arrayTypes, so a wrong array order or a second array of
    // one type fails here.
    size_t p = 23;
    for (int type : c.arrayTypes) {
        SCOPED_TRACE(type);
        ASSERT_LE(p + 3, r.size());
        EXPECT_EQ(uint8_t(r[p]) & 0x3F, type);
        EXPECT_EQ(uint8_t(r[p]) >> 7, type == 39 || type == 40 ? 0 : 1);
        const std::vector<std::string> &want = c.units.at(type);
        ASSERT_EQ(uint8_t(r[p + 1]) << 8 | uint8_t(r[p + 2]), int(want.size()));
        p += 3;
        for (const std::string &unit : want) {
            ASSERT_LE(p + 2, r.size());
            const size_t n = size_t(uint8_t(r[p]) << 8 | uint8_t(r[p + 1]));
            EXPECT_EQ(r.substr(p + 2, n), unit);
            p += 2 + n;
        }
    }
    // The last array must end exactly at the end of the record, with no bytes left over.
    EXPECT_EQ(p, r.size());
}

// In the case with two PPS units, the second arrives after the suffix SEI but still belongs in
// array 34, ahead of array 40. The last two cases leave out the VPS or the PPS and expect no
// record.
INSTANTIATE_TEST_SUITE_P(
    Streams, HvccArrays,
    ::testing::Values(
        ArrayCase{"one_of_each", {vpsWith(0, 93, 0x60000000, 0), spsWith(0, 93, 0x60000000, 0), ppsWith(0)},
                  {32, 33, 34},
                  {{32, {vpsWith(0, 93, 0x60000000, 0)}}, {33, {spsWith(0, 93, 0x60000000, 0)}}, {34, {ppsWith(0)}}},
                  1, 0, 93, 0x60000000},
        ArrayCase{"prefix_sei_first",
                  {kPrefixSei, vpsWith(0, 93, 0x60000000, 0), spsWith(0, 93, 0x60000000, 0), ppsWith(0)},
                  {39, 32, 33, 34},
                  {{39, {kPrefixSei}},
                   {32, {vpsWith(0, 93, 0x60000000, 0)}},
                   {33, {spsWith(0, 93, 0x60000000, 0)}},
                   {34, {ppsWith(0)}}},
                  1, 0, 93, 0x60000000},
        ArrayCase{"two_pps_and_a_suffix_sei_between",
                  {vpsWith(0, 93, 0x60000000, 0), spsWith(0, 93, 0x60000000, 0), ppsWith(0), kSuffixSei, ppsWith(1)},
                  {32, 33, 34, 40},
                  {{32, {vpsWith(0, 93, 0x60000000, 0)}},
                   {33, {spsWith(0, 93, 0x60000000, 0)}},
                   {34, {ppsWith(0), ppsWith(1)}},
                   {40, {kSuffixSei}}},
                  1, 0, 93, 0x60000000},
        ArrayCase{"three_sub_layers",
                  {vpsWith(0, 120, 0x60000000, 2), spsWith(0, 120, 0x60000000, 2), ppsWith(0)},
                  {32, 33, 34},
                  {{32, {vpsWith(0, 120, 0x60000000, 2)}}, {33, {spsWith(0, 120, 0x60000000, 2)}}, {34, {ppsWith(0)}}},
                  3, 0, 120, 0x60000000},
        // A higher tier takes its own level; the flags are the AND of both.
        ArrayCase{"high_tier_sps_after_main_tier_vps",
                  {vpsWith(0, 150, 0x60000000, 0), spsWith(1, 90, 0x40000001, 0), ppsWith(0)},
                  {32, 33, 34},
                  {{32, {vpsWith(0, 150, 0x60000000, 0)}}, {33, {spsWith(1, 90, 0x40000001, 0)}}, {34, {ppsWith(0)}}},
                  1, 1, 90, 0x40000000},
        // Within one tier the larger level wins.
        ArrayCase{"same_tier_larger_level",
                  {vpsWith(0, 150, 0x60000000, 0), spsWith(0, 90, 0x60000000, 0), ppsWith(0)},
                  {32, 33, 34},
                  {{32, {vpsWith(0, 150, 0x60000000, 0)}}, {33, {spsWith(0, 90, 0x60000000, 0)}}, {34, {ppsWith(0)}}},
                  1, 0, 150, 0x60000000},
        ArrayCase{"no_vps", {spsWith(0, 93, 0x60000000, 0), ppsWith(0)}, {}, {}, 0, 0, 0, 0},
        ArrayCase{"no_pps", {vpsWith(0, 93, 0x60000000, 0), spsWith(0, 93, 0x60000000, 0)}, {}, {}, 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });
