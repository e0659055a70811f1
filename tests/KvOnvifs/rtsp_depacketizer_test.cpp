// The interleaved receive path and the H.264, H.265, JPEG and audio
// depacketizers, fed with streams built in memory.
#include "rtsp_test_util.h"

#include "jpeg_audio.h"
#include "nal_packet.h"
#include "stream_handler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include <unistd.h>
#include <pwd.h>

using rtsp::rtsp_client::session_description;
using rtsp::rtsp_client::stream_handler;
using namespace rtsptest;

namespace {

struct run_result {
    std::vector<frame> frames;
    int error = 0;
    bool facts_changed = false;
    std::size_t before_wait_end = 0; // frames handed over before the wait ended
};

// Feeds data in reads of the given sizes, the last one taking what is left.
// wait_ends: then nothing more comes, and the session's bound on a wait for
// the next video packet ends it.
run_result run_reads(stream_handler &h, const bytes &data, const std::vector<std::size_t> &reads, bool wait_ends)
{
    run_result out;
    bytes buffer(data.size() + 16);
    std::size_t filled = 0; // bytes of buffer that hold unparsed data
    std::size_t fed = 0;
    rtsp::frame_views views;
    bool taken = true;
    for (std::size_t read = 0; fed < data.size(); ++read) {
        const std::size_t n = read < reads.size() ? std::min(reads[read], data.size() - fed) : data.size() - fed;
        std::copy(data.begin() + static_cast<long>(fed), data.begin() + static_cast<long>(fed + n),
                  buffer.begin() + static_cast<long>(filled));
        fed += n;
        std::size_t view = filled + n;
        for (;;) {
            const int r = h.parse(buffer.data(), view, views, taken, out.facts_changed);
            if (r < 0) {
                out.error = r;
                return out;
            }
            if (!views.empty()) {
                out.frames.push_back(copy_frame(views));
                taken = true;
                continue;
            }
            taken = false;
            filled = static_cast<std::size_t>(r);
            break;
        }
    }
    out.before_wait_end = out.frames.size();
    if (wait_ends && h.video_waits()) {
        const int r = h.take_waiting_video(buffer.data(), filled, views, out.facts_changed);
        if (r < 0)
            out.error = r;
        else if (!views.empty())
            out.frames.push_back(copy_frame(views));
    }
    return out;
}

// Feeds data in chunks of chunk bytes (0: all at once), as reads would bring it.
run_result run(stream_handler &h, const bytes &data, std::size_t chunk = 0, bool wait_ends = false)
{
    std::vector<std::size_t> reads;
    if (chunk != 0)
        reads.assign((data.size() + chunk - 1) / chunk, chunk);
    return run_reads(h, data, reads, wait_ends);
}

rtsp::client::connect_param params(bool audio = true, int32_t flags = 0)
{
    rtsp::client::connect_param p;
    p.with_audio = audio;
    p.session_flags = flags;
    return p;
}

// MSB-first bit writer for parameter sets built by the tests.
struct bit_writer {
    bytes out;
    int used = 8;
    void bit(int b)
    {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        if (b)
            out.back() |= static_cast<uint8_t>(0x80 >> used);
        ++used;
    }
    void bits(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bit((v >> i) & 1);
    }
    void ue(uint64_t v)
    {
        const uint64_t k = v + 1;
        int len = 0;
        while ((k >> len) > 1)
            ++len;
        for (int i = 0; i < len; ++i)
            bit(0);
        for (int i = len; i >= 0; --i)
            bit(static_cast<int>((k >> i) & 1));
    }
    void se(int64_t v) { ue(v > 0 ? 2 * static_cast<uint64_t>(v) - 1 : 2 * static_cast<uint64_t>(-v)); }
    bytes rbsp()
    {
        bit(1);
        return out;
    }
};

bytes add_emulation_prevention(const bytes &rbsp)
{
    bytes out;
    int zeros = 0;
    for (uint8_t b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

// Ends an SPS after its picture-order fields: 320 x 240 progressive, no
// cropping, no VUI; returns the NAL unit with emulation prevention.
bytes end_sps_320x240(bit_writer &w)
{
    w.ue(1);          // max_num_ref_frames
    w.bit(0);
    w.ue(19);         // 20 macroblocks wide
    w.ue(14);         // 15 high
    w.bit(1);         // frame_mbs_only
    w.bit(1);
    w.bit(0);         // no cropping
    w.bit(0);         // no VUI
    bytes nal = {0x67};
    const bytes ep = add_emulation_prevention(w.rbsp());
    nal.insert(nal.end(), ep.begin(), ep.end());
    return nal;
}

// A baseline SPS of 320 x 240 whose picture-order fields hold a run of zero
// bytes, so that an emulation-prevention byte sits before the picture size.
bytes sps_320x240_with_epb()
{
    bit_writer w;
    w.bits(66, 8);
    w.bits(0, 8);
    w.bits(30, 8);
    w.ue(0);          // sps id
    w.ue(0);          // log2_max_frame_num_minus4
    w.ue(1);          // pic_order_cnt_type 1
    w.bit(0);         // delta_pic_order_always_zero_flag
    w.se(-16777215);  // offset_for_non_ref_pic: 24 zero bits in its code
    w.se(0);
    w.ue(0);          // cycle
    return end_sps_320x240(w);
}

TEST(H264Sps, size_is_read_after_emulation_prevention_is_removed)
{
    const bytes sps = sps_320x240_with_epb();
    bool has_epb = false;
    for (std::size_t i = 3; i < sps.size(); ++i)
        has_epb = has_epb || (sps[i - 2] == 0 && sps[i - 1] == 0 && sps[i] == 3);
    ASSERT_TRUE(has_epb) << "the fixture must carry an emulation-prevention byte";
    uint16_t w = 0;
    uint16_t h = 0;
    ASSERT_TRUE(rtsp::codec::h264::sps_size(sps.data() + 1, sps.size() - 1, w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

// A high-profile SPS of 320 x 240 with one 4 x 4 scaling list whose first
// delta_scale is <delta> and whose other deltas are zero.
bytes high_sps_with_scaling_delta(int64_t delta)
{
    bit_writer w;
    w.bits(100, 8);
    w.bits(0, 8);
    w.bits(30, 8);
    w.ue(0);    // sps id
    w.ue(1);    // chroma_format_idc 4:2:0
    w.ue(0);    // bit depths
    w.ue(0);
    w.bit(0);   // qpprime_y_zero_transform_bypass_flag
    w.bit(1);   // seq_scaling_matrix_present_flag
    w.bit(1);   // the first list is present
    w.se(delta);
    for (int j = 1; j < 16; ++j)
        w.se(0);
    for (int i = 1; i < 8; ++i)
        w.bit(0);
    w.ue(0);    // log2_max_frame_num_minus4
    w.ue(0);    // pic_order_cnt_type 0
    w.ue(0);    // log2_max_pic_order_cnt_lsb_minus4
    return end_sps_320x240(w);
}

TEST(H264Sps, scaling_list_deltas_outside_their_range_refuse_the_sps)
{
    const struct {
        int64_t delta;
        bool read;
    } cases[] = {
        {0, true}, {-128, true}, {127, true}, {128, false}, {-129, false}, {2147483605, false}, {-2147483647, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delta);
        const bytes sps = high_sps_with_scaling_delta(c.delta);
        uint16_t w = 0;
        uint16_t h = 0;
        EXPECT_EQ(rtsp::codec::h264::sps_size(sps.data() + 1, sps.size() - 1, w, h), c.read);
        if (c.read) {
            EXPECT_EQ(w, 320);
            EXPECT_EQ(h, 240);
        }
    }
}

stream_handler h264_handler(bool audio = false)
{
    stream_handler h(params(audio));
    session_description d;
    d.audio_codec = rtsp::rtsp_client::audio_pcmu;
    d.audio_clock_rate = 8000;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    return h;
}

stream_handler jpeg_handler()
{
    stream_handler h(params(false));
    h.configure(session_description(), "JPEG", 0, 1, 0, 2, 3, 0);
    return h;
}

bytes concat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes &p : parts)
        append(out, p);
    return out;
}

TEST(H264Stream, idr_in_three_fragments_after_stored_parameter_sets)
{
    stream_handler h = h264_handler();
    const bytes sps = sps_320x240_with_epb();
    const bytes pps = {0x68, 0xce, 0x3c, 0x80};
    bytes stream;
    append(stream, interleave({0, 96, 1, 3000, 1, false, sps}));
    append(stream, interleave({0, 96, 2, 3000, 1, false, pps}));
    append(stream, interleave({0, 96, 3, 3000, 1, false, {0x7C, 0x85, 0xA1, 0xA2}}));
    append(stream, interleave({0, 96, 4, 3000, 1, false, {0x7C, 0x05, 0xB1}}));
    append(stream, interleave({0, 96, 5, 3000, 1, true, {0x7C, 0x45, 0xC1, 0xC2}}));
    append(stream, interleave({0, 96, 6, 6000, 1, true, {0x41, 0xD1}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 2u);
    const frame &idr = r.frames[0];
    const bytes expected = concat({{0, 0, 0, 1}, sps, {0, 0, 0, 1}, pps, {0, 0, 0, 1, 0x65, 0xA1, 0xA2, 0xB1, 0xC1, 0xC2}});
    EXPECT_EQ(idr.payload, expected);
    EXPECT_EQ(idr.type(), 'I');
    EXPECT_EQ(idr.codec(), 2);
    EXPECT_EQ(idr.u32(12), expected.size());
    EXPECT_EQ(idr.u16(32), 320);
    EXPECT_EQ(idr.u16(34), 240);
    EXPECT_TRUE(r.facts_changed);
    EXPECT_EQ(r.frames[1].type(), 'P');
    EXPECT_EQ(r.frames[1].payload, (bytes{0, 0, 0, 1, 0x41, 0xD1}));
    EXPECT_EQ(r.frames[1].u32(8), 1u);
}

TEST(H264Stream, stap_a_slices_are_delivered_and_stap_b_mtap_are_dropped)
{
    stream_handler h = h264_handler();
    const bytes sps = sps_320x240_with_epb();
    bytes stap = {0x18};
    auto unit = [&stap](const bytes &u) {
        stap.push_back(static_cast<uint8_t>(u.size() >> 8));
        stap.push_back(static_cast<uint8_t>(u.size()));
        append(stap, u);
    };
    unit(sps);
    unit({0x68, 0xce, 0x3c, 0x80});
    unit({0x06, 0x05, 0x01});       // SEI
    unit({0x65, 0x88, 0x84});       // IDR slice
    bytes stream;
    uint16_t seq = 1;
    for (uint8_t type : {25, 26, 27})
        append(stream, interleave({0, 96, seq++, 1000, 1, true, {type, 0, 0, 0, 2, 0x65, 0x11}}));
    append(stream, interleave({0, 96, seq++, 3000, 1, true, stap}));
    append(stream, interleave({0, 96, seq++, 6000, 1, true, {0x41, 0x9a}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0].type(), 'I');
    const bytes expected = concat({{0, 0, 0, 1}, sps, {0, 0, 0, 1, 0x68, 0xce, 0x3c, 0x80},
                                   {0, 0, 0, 1, 0x06, 0x05, 0x01}, {0, 0, 0, 1, 0x65, 0x88, 0x84}});
    EXPECT_EQ(r.frames[0].payload, expected);
}

// In an aggregation packet the first SPS and the first PPS are kept, and an
// SPS whose picture size cannot be read is passed over: it neither replaces
// the stored one nor ends the session.
TEST(H264Stream, stap_a_keeps_its_first_parameter_sets_and_passes_over_an_unreadable_sps)
{
    stream_handler h = h264_handler();
    const bytes sps = sps_320x240_with_epb();
    bytes sps_again = sps;
    sps_again.push_back(0x80); // readable too, but the second one
    const bytes pps = {0x68, 0xce, 0x3c, 0x80};
    bytes stap = {0x18};
    auto unit = [&stap](const bytes &u) {
        stap.push_back(static_cast<uint8_t>(u.size() >> 8));
        stap.push_back(static_cast<uint8_t>(u.size()));
        append(stap, u);
    };
    unit({0x67, 0x42});             // no picture size in it
    unit(sps);
    unit(sps_again);
    unit(pps);
    unit({0x68, 0xAA, 0xBB});       // a second PPS
    bytes stream;
    append(stream, interleave({0, 96, 1, 3000, 1, false, stap}));
    append(stream, interleave({0, 96, 2, 3000, 1, true, {0x65, 0x88, 0x84}}));
    append(stream, interleave({0, 96, 3, 6000, 1, true, {0x41, 0x9a}}));
    append(stream, interleave({0, 96, 4, 9000, 1, true, {0x41, 0x9b}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_GE(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0].type(), 'I');
    EXPECT_EQ(r.frames[0].payload, concat({{0, 0, 0, 1}, sps, {0, 0, 0, 1}, pps, {0, 0, 0, 1, 0x65, 0x88, 0x84}}));
    EXPECT_EQ(r.frames[0].u16(32), 320);
    EXPECT_EQ(r.frames[0].u16(34), 240);
    EXPECT_TRUE(r.facts_changed);
}

// Parameter sets and NAL units that already begin with a start code get
// none in front (00 00 00 01) or the one byte 00 (00 00 01); the head's
// payload length counts what was added.
TEST(H264Stream, start_codes_already_in_front_are_not_doubled)
{
    const bytes sps = sps_320x240_with_epb();
    const bytes pps = {0x68, 0xce, 0x3c, 0x80};
    stream_handler h(params(false));
    session_description d;
    const bytes sps3 = concat({{0, 0, 1}, sps});
    const bytes pps4 = concat({{0, 0, 0, 1}, pps});
    d.sps.assign(sps3.begin(), sps3.end());
    d.pps.assign(pps4.begin(), pps4.end());
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes stream;
    append(stream, interleave({0, 96, 1, 3000, 1, true, {0x65, 0x88, 0x84}}));
    append(stream, interleave({0, 96, 2, 6000, 1, true, {0x41, 0x00, 0x00, 0x01, 0x9a}}));
    append(stream, interleave({0, 96, 3, 9000, 1, true, {0x41, 0x9b}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_GE(r.frames.size(), 2u);
    const bytes key = concat({{0}, sps3, pps4, {0, 0, 0, 1, 0x65, 0x88, 0x84}});
    EXPECT_EQ(r.frames[0].type(), 'I');
    EXPECT_EQ(r.frames[0].payload, key);
    EXPECT_EQ(r.frames[0].u32(12), key.size());
    const bytes p = {0, 0x41, 0x00, 0x00, 0x01, 0x9a};
    EXPECT_EQ(r.frames[1].payload, p);
    EXPECT_EQ(r.frames[1].u32(12), p.size());
}

// ---- loss and reordering -------------------------------------------------------

struct loss_case {
    const char *name;
    std::vector<int> lost;               // packet indices not sent
    std::vector<int> swapped;            // packet i sent after packet i + 1
    std::vector<int> missing;            // pictures not delivered
    uint16_t first_seq = 0;
    int dropped = -1;                    // pictures counted as dropped; -1: all the missing ones
};

class LossAndReorder : public ::testing::TestWithParam<loss_case> {};

// 12 pictures of 3 fragments, key frames at 0 and 6, picture 2 not a
// reference. Only whole pictures are delivered, each byte-equal to what was
// sent; after a loss in a reference picture the next key frame resumes.
TEST_P(LossAndReorder, delivers_only_whole_pictures)
{
    const loss_case &c = GetParam();
    const fu_stream sent = make_fu_stream(12, 6, 3, c.first_seq, {2});
    std::vector<bytes> packets = sent.packets;
    for (int i : c.swapped)
        std::swap(packets[static_cast<std::size_t>(i)], packets[static_cast<std::size_t>(i) + 1]);
    bytes stream;
    for (std::size_t i = 0; i < packets.size(); ++i)
        if (std::find(c.lost.begin(), c.lost.end(), static_cast<int>(i)) == c.lost.end())
            append(stream, packets[i]);
    for (std::size_t chunk : {std::size_t(0), std::size_t(37)}) {
        stream_handler h = h264_handler();
        const run_result r = run(h, stream, chunk);
        ASSERT_EQ(r.error, 0);
        std::vector<int> delivered;
        for (const frame &f : r.frames) {
            int index = -1;
            for (std::size_t p = 0; p < sent.pictures.size(); ++p)
                if (sent.pictures[p].annexb == f.payload)
                    index = static_cast<int>(p);
            ASSERT_GE(index, 0) << "a delivered frame that was never sent, " << f.payload.size() << " bytes";
            EXPECT_EQ(f.type(), sent.pictures[static_cast<std::size_t>(index)].key ? 'I' : 'P');
            delivered.push_back(index);
        }
        std::vector<int> expected;
        for (int p = 0; p < 12; ++p)
            if (std::find(c.missing.begin(), c.missing.end(), p) == c.missing.end())
                expected.push_back(p);
        EXPECT_EQ(delivered, expected) << "chunk " << chunk;
        EXPECT_EQ(h.frames_dropped, c.dropped < 0 ? c.missing.size() : static_cast<std::size_t>(c.dropped)) << chunk;
        EXPECT_EQ(h.packets_lost, c.lost.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LossAndReorder,
    ::testing::Values(
        loss_case{"none", {}, {}, {}},
        loss_case{"reordered", {}, {4, 10, 20, 31}, {}},
        loss_case{"reordered_across_the_wrap", {}, {4, 5, 6}, {}, 65530},
        loss_case{"middle_fragment_of_a_reference", {10}, {}, {3, 4, 5}},
        loss_case{"fragment_end_with_the_marker", {11}, {}, {3, 4, 5}},
        loss_case{"fragment_start", {9}, {}, {3, 4, 5}},
        loss_case{"middle_fragment_of_a_non_reference", {7}, {}, {2}},
        // A lost picture end may hide whole pictures: the next key frame resumes.
        loss_case{"end_of_a_non_reference", {8}, {}, {2, 3, 4, 5}},
        // Picture 5 is lost whole: nothing of it arrives to be counted.
        loss_case{"burst", {13, 14, 15, 16, 17}, {}, {4, 5}, 0, 1},
        loss_case{"key_frame_fragment", {19}, {}, {6, 7, 8, 9, 10, 11}},
        loss_case{"lost_and_reordered", {10}, {12, 24}, {3, 4, 5}},
        loss_case{"loss_across_the_wrap", {7}, {}, {2}, 65533}),
    [](const ::testing::TestParamInfo<loss_case> &i) { return std::string(i.param.name); });

TEST(LossAndReorder, a_lone_fragment_is_never_a_frame)
{
    // A continuation fragment with the marker, whose start never came, then a key frame.
    stream_handler h = h264_handler();
    bytes stream = interleave({0, 96, 1, 3000, 1, true, {0x7C, 0x45, 0xA1, 0xA2, 0xA3}});
    append(stream, interleave({0, 96, 2, 6000, 1, true, {0x65, 0x88, 0x84}}));
    // The key picture ends when the next unit of its channel has another timestamp.
    append(stream, interleave({0, 96, 3, 9000, 1, false, {0x06, 0x05, 0x01}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x84}));
    EXPECT_EQ(h.frames_dropped, 1u);
}

TEST(LossAndReorder, h265_waits_for_the_next_random_access_picture)
{
    stream_handler h(params(false));
    session_description d;
    h.configure(d, "H265", 0, 1, 0, 2, 3, 0);
    bytes stream;
    append(stream, interleave({0, 96, 1, 3000, 1, true, {0x26, 0x01, 0xA7}}));        // IDR_W_RADL
    append(stream, interleave({0, 96, 2, 6000, 1, false, {0x62, 0x01, 0x81, 0xD5}})); // FU start, TRAIL_R
    // 3, the FU's end, is lost; 4 is a whole TRAIL_R of the next picture.
    append(stream, interleave({0, 96, 4, 9000, 1, true, {0x02, 0x01, 0xE6}}));
    append(stream, interleave({0, 96, 5, 12000, 1, true, {0x2a, 0x01, 0xAF}}));       // CRA
    append(stream, interleave({0, 96, 6, 15000, 1, true, {0x02, 0x01, 0xB7}}));
    for (uint16_t seq = 7; seq < 16; ++seq) // enough after the gap to pass the reorder window
        append(stream, interleave({0, 96, seq, 3000u * seq, 1, true, {0x02, 0x01, static_cast<uint8_t>(0x80 | seq)}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_GE(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0].payload, (bytes{0, 0, 0, 1, 0x26, 0x01, 0xA7}));
    EXPECT_EQ(r.frames[1].payload, (bytes{0, 0, 0, 1, 0x2a, 0x01, 0xAF})) << "resumes at the CRA";
    EXPECT_EQ(r.frames[2].payload, (bytes{0, 0, 0, 1, 0x02, 0x01, 0xB7}));
    EXPECT_EQ(h.frames_dropped, 2u);
    EXPECT_EQ(h.packets_lost, 1u);
}

TEST(H264Stream, byte_by_byte_reads_give_the_same_frames)
{
    bytes stream;
    for (uint16_t i = 0; i < 6; ++i) {
        append(stream, interleave({0, 96, static_cast<uint16_t>(2 * i), 3000u * i, 1, false, {0x7C, 0x81, 0x10}}));
        append(stream, interleave({0, 96, static_cast<uint16_t>(2 * i + 1), 3000u * i, 1, true, {0x7C, 0x41, 0x20}}));
    }
    stream_handler whole = h264_handler();
    stream_handler bytewise = h264_handler();
    const run_result a = run(whole, stream);
    const run_result b = run(bytewise, stream, 1);
    ASSERT_EQ(a.error, 0);
    ASSERT_EQ(b.error, 0);
    ASSERT_EQ(a.frames.size(), 6u);
    ASSERT_EQ(b.frames.size(), a.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i)
        EXPECT_EQ(a.frames[i].payload, b.frames[i].payload) << i;
}

// A camera that sets the marker on every slice: a key picture of two slices
// is held together by the look-ahead (the next video unit has the same
// timestamp and goes on with the picture), whether the reads bring it whole
// or byte by byte. Its marker never ends a key picture by itself, also not
// after P pictures have followed key pictures and after timestamp changes;
// nor a P picture: the last one waits for a packet after it.
TEST(H264Stream, a_key_picture_marked_on_every_slice_is_one_frame_whatever_the_reads)
{
    bytes stream;
    append(stream, interleave({0, 96, 1, 3000, 1, true, {0x65, 0x88, 0x01}}));
    append(stream, interleave({0, 96, 2, 3000, 1, true, {0x65, 0x08, 0x02}}));
    append(stream, interleave({0, 96, 3, 6000, 1, true, {0x41, 0x9a, 0x03}}));
    append(stream, interleave({0, 96, 4, 9000, 1, true, {0x41, 0x9a, 0x04}}));
    append(stream, interleave({0, 96, 5, 12000, 1, true, {0x65, 0x88, 0x05}}));
    append(stream, interleave({0, 96, 6, 12000, 1, true, {0x65, 0x08, 0x06}}));
    append(stream, interleave({0, 96, 7, 15000, 1, true, {0x41, 0x9a, 0x07}}));
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(17)}) {
        stream_handler h = h264_handler();
        const run_result r = run(h, stream, chunk, true);
        ASSERT_EQ(r.error, 0) << chunk;
        EXPECT_EQ(r.before_wait_end, 4u) << chunk;
        ASSERT_EQ(r.frames.size(), 5u) << chunk;
        EXPECT_EQ(r.frames[0].type(), 'I') << chunk;
        EXPECT_EQ(r.frames[0].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x01, 0, 0, 0, 1, 0x65, 0x08, 0x02})) << chunk;
        EXPECT_EQ(r.frames[1].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 0x03})) << chunk;
        EXPECT_EQ(r.frames[3].type(), 'I') << chunk;
        EXPECT_EQ(r.frames[3].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x05, 0, 0, 0, 1, 0x65, 0x08, 0x06})) << chunk;
        EXPECT_EQ(r.frames[4].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 0x07})) << chunk;
    }
}

// A key picture first in its stream, marked on its last packet: nothing has
// shown yet whether the camera marks its pictures' ends or every slice, so
// it waits for a packet after it; kept: the bytes the parse kept, where the
// next read puts its bytes.
class WaitingKeyPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bytes data = interleave({0, 96, 1, 3000, 1, true, {0x65, 0x88, 0x01}});
        buffer.assign(data.size() + 64, 0);
        std::copy(data.begin(), data.end(), buffer.begin());
        kept = h.parse(buffer.data(), data.size(), views, true, facts);
        ASSERT_GT(kept, 0);
        EXPECT_TRUE(views.empty()) << "the key picture waits for a packet after it";
        EXPECT_TRUE(h.video_waits());
    }
    // Puts next where the next read would and parses; the frames that come.
    std::vector<frame> parse_next(const bytes &next, bool taken)
    {
        std::copy(next.begin(), next.end(), buffer.begin() + kept);
        const std::size_t length = static_cast<std::size_t>(kept) + next.size();
        std::vector<frame> out;
        for (;;) {
            const int r = h.parse(buffer.data(), length, views, taken, facts);
            EXPECT_GE(r, 0);
            if (r < 0 || views.empty())
                return out;
            out.push_back(copy_frame(views));
            taken = true;
        }
    }
    stream_handler h = h264_handler();
    bytes buffer;
    rtsp::frame_views views;
    bool facts = false;
    int kept = 0;
};

// The next packet tells that the key picture ended: another timestamp, or
// the first slice of a picture of its own on the same timestamp (a server
// whose clock rounds gives two pictures one). Either way the key picture is
// handed over whole, and the next picture is a frame of its own.
TEST_F(WaitingKeyPicture, ends_at_the_next_video_packet)
{
    const std::vector<frame> f = parse_next(interleave({0, 96, 2, 9000, 1, true, {0x41, 0x9a, 0x02}}), false);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].type(), 'I');
    EXPECT_EQ(f[0].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x01}));
    EXPECT_EQ(f[1].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 0x02}));
}

TEST_F(WaitingKeyPicture, ends_at_a_key_picture_on_the_same_timestamp)
{
    bytes next = interleave({0, 96, 2, 3000, 1, true, {0x65, 0x88, 0x02}});
    append(next, interleave({0, 96, 3, 3000, 1, true, {0x65, 0x88, 0x03}}));
    const std::vector<frame> f = parse_next(next, false);
    ASSERT_EQ(f.size(), 3u) << "the marker now shows the pictures' ends: none waits";
    EXPECT_EQ(f[0].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x01}));
    EXPECT_EQ(f[1].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x02}));
    EXPECT_EQ(f[2].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x03}));
    EXPECT_FALSE(h.video_waits());
    EXPECT_EQ(h.frames_dropped + h.packets_late, 0u);
}

// The wait for a packet after a key picture ends (the session bounds it):
// the picture is one frame, and the bytes stay where they are, since the
// read pending meanwhile puts the next packet right after them. A later
// slice of that picture (first_mb_in_slice not 0) has nothing left to join;
// a picture's first slice on that timestamp is a picture of its own. The
// late slice shows a marker inside a picture: from then on a marked P
// picture waits for a packet after it too.
TEST_F(WaitingKeyPicture, is_taken_whole_when_the_wait_ends)
{
    const bytes before(buffer.begin(), buffer.begin() + kept);
    ASSERT_GE(h.take_waiting_video(buffer.data(), static_cast<std::size_t>(kept), views, facts), 0);
    ASSERT_FALSE(views.empty());
    const frame f = copy_frame(views);
    EXPECT_EQ(f.type(), 'I');
    EXPECT_EQ(f.payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x01}));
    EXPECT_FALSE(h.video_waits());
    EXPECT_EQ(bytes(buffer.begin(), buffer.begin() + kept), before);

    bytes next = interleave({0, 96, 2, 3000, 1, true, {0x65, 0x08, 0x02}});
    append(next, interleave({0, 96, 3, 3000, 1, true, {0x65, 0x88, 0x03}}));
    append(next, interleave({0, 96, 4, 9000, 1, true, {0x41, 0x9a, 0x04}}));
    const std::vector<frame> later = parse_next(next, true);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x03}));
    EXPECT_TRUE(h.video_waits()) << "the P picture waits for a packet after it";
    EXPECT_EQ(h.packets_late, 1u);
}

struct key_only_case {
    const char *name;
    const char *encoding;
    int fragments;
    bool pairs_share; // pictures 2k and 2k + 1 on one timestamp
};

class KeyOnly : public ::testing::TestWithParam<key_only_case> {};

// A camera that sends key pictures alone, each marked on its last packet,
// fed picture by picture as a camera at 25 pictures a second sends them:
// the first waits until the next packet shows that the marker ends
// pictures; from then on each picture is handed over as soon as its last
// packet is in, before any packet of the next one exists. None is merged,
// none is dropped, also where two share a timestamp.
TEST_P(KeyOnly, each_picture_is_handed_over_at_its_marker)
{
    const key_only_case &c = GetParam();
    constexpr int kPictures = 8;
    const fu_stream s = make_key_stream(std::string(c.encoding) == "H265", kPictures, c.fragments, c.pairs_share);
    stream_handler h(params(false));
    h.configure(session_description(), c.encoding, 0, 1, 0, 2, 3, 0);
    bytes buffer(8192);
    std::size_t filled = 0;
    rtsp::frame_views views;
    bool taken = true;
    bool facts = false;
    std::vector<frame> frames;
    std::size_t k = 0;
    for (int i = 0; i < kPictures; ++i) {
        for (; k < s.packets.size() && s.picture_of[k] == i; ++k) {
            std::copy(s.packets[k].begin(), s.packets[k].end(), buffer.begin() + static_cast<long>(filled));
            const std::size_t view = filled + s.packets[k].size();
            for (;;) {
                const int r = h.parse(buffer.data(), view, views, taken, facts);
                ASSERT_GE(r, 0) << i;
                if (views.empty()) {
                    taken = false;
                    filled = static_cast<std::size_t>(r);
                    break;
                }
                frames.push_back(copy_frame(views));
                taken = true;
            }
        }
        EXPECT_EQ(frames.size(), static_cast<std::size_t>(i == 0 ? 0 : i + 1)) << "after picture " << i;
    }
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kPictures));
    for (int i = 0; i < kPictures; ++i) {
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].payload, s.pictures[static_cast<std::size_t>(i)].annexb) << i;
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].type(), 'I') << i;
    }
    EXPECT_FALSE(h.video_waits());
    EXPECT_EQ(h.frames_dropped + h.packets_late + h.packets_lost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyOnly,
                         ::testing::Values(key_only_case{"h264_whole", "H264", 1, false},
                                           key_only_case{"h264_fragments", "H264", 3, false},
                                           key_only_case{"h265_whole", "H265", 1, false},
                                           key_only_case{"h265_fragments", "H265", 3, false},
                                           key_only_case{"h264_pairs_on_one_timestamp", "H264", 3, true},
                                           key_only_case{"h265_pairs_on_one_timestamp", "H265", 1, true}),
                         [](const ::testing::TestParamInfo<key_only_case> &i) { return std::string(i.param.name); });

bytes with_timestamp(bytes unit, uint32_t ts)
{
    for (int i = 0; i < 4; ++i)
        unit[8 + i] = static_cast<uint8_t>(ts >> (24 - 8 * i));
    return unit;
}

struct marked_end_case {
    const char *name;
    int gop;
    int on_first_timestamp; // a picture given the first one's timestamp, or -1
    const char *types;
};

class MarkedEnd : public ::testing::TestWithParam<marked_end_case> {};

// Three pictures in fragments, each marked on its last packet: each is one
// frame, and none waits for a packet after it.
// - A P slice sent in fragments after a key picture shows that the camera's
//   marker ends its key pictures: the next key picture is handed over at once.
// - Two pictures on one RTP timestamp, as a server that rounds its media
//   clock sends pictures one 90 kHz tick apart: the key picture is not merged
//   with the P picture after it.
TEST_P(MarkedEnd, each_picture_is_one_frame_at_its_marker)
{
    const marked_end_case &c = GetParam();
    const fu_stream s = make_fu_stream(3, c.gop, 3);
    bytes stream;
    for (std::size_t k = 0; k < s.packets.size(); ++k)
        append(stream, s.picture_of[k] == c.on_first_timestamp ? with_timestamp(s.packets[k], 0) : s.packets[k]);
    stream_handler h = h264_handler();
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.frames[i].payload, s.pictures[i].annexb) << i;
        EXPECT_EQ(r.frames[i].type(), c.types[i]) << i;
    }
    EXPECT_FALSE(h.video_waits());
}

INSTANTIATE_TEST_SUITE_P(Table, MarkedEnd,
                         ::testing::Values(marked_end_case{"key_after_a_fragmented_p_slice", 2, -1, "IPI"},
                                           marked_end_case{"two_pictures_on_one_timestamp", 50, 1, "IPP"}),
                         [](const ::testing::TestParamInfo<marked_end_case> &i) { return std::string(i.param.name); });

struct end_wait_case {
    const char *name;
    double described_rate;        // the description's a=framerate, 0 for none
    std::vector<uint32_t> stamps; // the timestamps of the pictures handed over before
    int64_t wait_us;
};

class PictureEndWait : public ::testing::TestWithParam<end_wait_case> {};

// A wait for the packet after a picture lasts half the stream's frame gap:
// its timestamps' steps between pictures (their median, so that one odd step
// does not move it), before them the description's frame rate, with neither
// the most it ever lasts (250 ms); never less than 5 ms. Half a gap ends a
// picture that only the next packet would end before the next one is due.
TEST_P(PictureEndWait, is_half_the_streams_frame_gap)
{
    const end_wait_case &c = GetParam();
    stream_handler h(params(false));
    session_description d;
    d.video_frame_rate = c.described_rate;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes stream;
    for (std::size_t i = 0; i < c.stamps.size(); ++i)
        append(stream, interleave({0, 96, static_cast<uint16_t>(i), c.stamps[i], 1, true,
                                   {0x41, 0x9a, static_cast<uint8_t>(i)}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), c.stamps.size());
    EXPECT_EQ(h.picture_end_wait_us(), c.wait_us);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureEndWait,
    ::testing::Values(end_wait_case{"nothing_known", 0, {}, 250000},
                      end_wait_case{"one_picture_shows_no_gap", 0, {3600}, 250000},
                      end_wait_case{"described_25", 25, {}, 20000},
                      end_wait_case{"described_30", 30, {}, 16666},
                      end_wait_case{"described_1_at_most_250_ms", 1, {}, 250000},
                      end_wait_case{"described_500_at_least_5_ms", 500, {}, 5000},
                      end_wait_case{"stamps_25", 0, {0, 3600, 7200, 10800}, 20000},
                      end_wait_case{"stamps_over_the_description", 25, {0, 9000, 18000}, 50000},
                      end_wait_case{"a_one_tick_step_is_outvoted", 0, {0, 3600, 7200, 7201, 10800, 14400}, 20000},
                      end_wait_case{"a_jump_is_no_gap", 0, {0, 3600, 3600 + 20 * 90000}, 20000},
                      end_wait_case{"a_step_back_is_no_gap", 0, {7200, 3600, 7200}, 20000},
                      end_wait_case{"stamps_of_4_pictures_a_second", 0, {0, 22500, 45000}, 125000}),
    [](const ::testing::TestParamInfo<end_wait_case> &i) { return std::string(i.param.name); });

// Reads brought one after the other, with the session's bound on a wait
// for the next video packet ending the wait between two of them.
struct read_feeder {
    explicit read_feeder(stream_handler &handler) : h(handler), buffer(1 << 16) {}
    // The frames the next read's bytes finish.
    std::vector<frame> read(const bytes &next)
    {
        std::copy(next.begin(), next.end(), buffer.begin() + static_cast<long>(filled));
        const std::size_t view = filled + next.size();
        std::vector<frame> out;
        for (;;) {
            const int r = h.parse(buffer.data(), view, views, taken, facts);
            EXPECT_GE(r, 0);
            if (r < 0)
                return out;
            if (views.empty()) {
                taken = false;
                filled = static_cast<std::size_t>(r);
                return out;
            }
            out.push_back(copy_frame(views));
            taken = true;
        }
    }
    // The frame the end of the wait hands over, if any.
    std::vector<frame> end_wait()
    {
        std::vector<frame> out;
        if (!h.video_waits())
            return out;
        EXPECT_GE(h.take_waiting_video(buffer.data(), filled, views, facts), 0);
        if (!views.empty()) {
            out.push_back(copy_frame(views));
            taken = true;
        }
        return out;
    }
    // The frames the end of the wait for packets missing from the sequence
    // hands over, as the session takes them.
    std::vector<frame> end_order_wait()
    {
        std::vector<frame> out;
        if (!h.order_waits())
            return out;
        for (;;) {
            const int r = h.take_past_gaps(buffer.data(), filled, views, facts, taken);
            EXPECT_GE(r, 0);
            if (r < 0 || views.empty())
                break;
            out.push_back(copy_frame(views));
            taken = true;
        }
        taken = false;
        return out;
    }
    stream_handler &h;
    bytes buffer;
    std::size_t filled = 0;
    bool taken = true;
    bool facts = false;
    rtsp::frame_views views;
};

// Appends the slices [first, slices) of picture i to stream, each in one
// packet or in three fragments, on timestamp ts; marked: the last packet of
// each slice carries the marker. The first slice begins the picture
// (first_mb_in_slice 0, or the first slice flag); the others do not.
// Returns the slices as the frame carries them.
bytes append_slices(bytes &stream, uint16_t &seq, bool h265, bool key, int i, int first, int slices, uint32_t ts,
                    bool marked, bool fragments)
{
    const bytes header = h265 ? bytes{static_cast<uint8_t>(key ? 0x26 : 0x02), 0x01}
                              : bytes{static_cast<uint8_t>(key ? 0x65 : 0x41)};
    bytes annexb;
    for (int slice = first; slice < slices; ++slice) {
        bytes body;
        for (int b = 0; b < 12; ++b)
            body.push_back(static_cast<uint8_t>((i * 29 + slice * 11 + b) | 1));
        body[0] = static_cast<uint8_t>(slice == 0 ? 0x80 | i : 0x40 | i);
        append(annexb, concat({{0, 0, 0, 1}, header, body}));
        if (!fragments) {
            append(stream, interleave({0, 96, seq++, ts, 1, marked, concat({header, body})}));
            continue;
        }
        for (int f = 0; f < 3; ++f) {
            const uint8_t type = h265 ? static_cast<uint8_t>(header[0] >> 1) : static_cast<uint8_t>(header[0] & 0x1F);
            const uint8_t fu = static_cast<uint8_t>((f == 0 ? 0x80 : 0) | (f == 2 ? 0x40 : 0) | type);
            const bytes part(body.begin() + 4 * f, body.begin() + 4 * (f + 1));
            const bytes lead = h265 ? bytes{0x62, 0x01, fu} : bytes{static_cast<uint8_t>((header[0] & 0xE0) | 28), fu};
            append(stream, interleave({0, 96, seq++, ts, 1, marked && f == 2, concat({lead, part})}));
        }
    }
    return annexb;
}

struct order_wait_case {
    const char *name;
    bool audio; // PCMU packets, else H.264 pictures of one packet (0 and 3 key pictures)
};

class OrderWait : public ::testing::TestWithParam<order_wait_case> {};

// Packets 0, 1, 3, 4 and 5, and then a pause: 2 is missing, and the packets
// after it wait in the reorder window for it to come out of its turn. Not
// for a window's worth of packets more, which a pause never brings: the
// session's bound on the wait ends it, and they are taken as though 2 were
// lost. 2, coming after that, is late. A packet that comes out of its turn
// before the wait ends fills its gap.
TEST_P(OrderWait, packets_after_a_gap_are_taken_when_the_wait_ends)
{
    const order_wait_case &c = GetParam();
    const auto packet = [&](uint16_t i) {
        if (c.audio)
            return interleave({2, 0, i, 160u * i, 7, false, bytes(160, static_cast<uint8_t>(i))});
        return interleave({0, 96, i, 3600u * i, 1, true,
                           {static_cast<uint8_t>(i % 3 == 0 ? 0x65 : 0x41), 0x88, static_cast<uint8_t>(i)}});
    };
    const auto index = [&](const frame &f) { return static_cast<int>(f.payload.back()); };
    for (bool fills : {false, true}) {
        stream_handler h(params(true));
        session_description d;
        d.audio_codec = rtsp::rtsp_client::audio_pcmu;
        d.audio_clock_rate = 8000;
        h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
        read_feeder feed(h);
        std::vector<int> got;
        for (const frame &f : feed.read(concat({packet(0), packet(1), packet(3), packet(4), packet(5)})))
            got.push_back(index(f));
        EXPECT_EQ(got, (std::vector<int>{0, 1})) << fills;
        ASSERT_TRUE(h.order_waits()) << fills;
        EXPECT_FALSE(h.video_waits()) << fills;
        if (fills) {
            for (const frame &f : feed.read(packet(2)))
                got.push_back(index(f));
            EXPECT_FALSE(h.order_waits());
            EXPECT_EQ(h.packets_lost + h.packets_late, 0u);
        } else {
            for (const frame &f : feed.end_order_wait())
                got.push_back(index(f));
            EXPECT_FALSE(h.order_waits());
            EXPECT_TRUE(feed.read(packet(2)).empty());
            EXPECT_EQ(h.packets_lost, 1u);
            EXPECT_EQ(h.packets_late, 1u);
        }
        const std::vector<int> expected = fills ? std::vector<int>{0, 1, 2, 3, 4, 5} : std::vector<int>{0, 1, 3, 4, 5};
        EXPECT_EQ(got, expected) << fills;
        EXPECT_EQ(h.frames_dropped, 0u) << fills;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OrderWait,
                         ::testing::Values(order_wait_case{"video", false}, order_wait_case{"audio", true}),
                         [](const ::testing::TestParamInfo<order_wait_case> &i) { return std::string(i.param.name); });

// In a session whose camera marks its pictures' ends, an unmarked end of a
// slice is a slice inside its picture but for a camera that leaves some
// pictures' ends unmarked: it waits for the next packet two frame gaps and
// at least 300 ms, longer than TCP takes to send a lost segment again (half
// a frame gap, 20 ms at 25 pictures a second, cut a picture whose link
// stalled that long between its slices and lost the rest of it). The
// picture's next slice, come within the bound, joins it; where nothing
// comes (a picture left unmarked before a pause), the wait's end hands the
// picture over whole instead of holding it until the camera sends again.
TEST(H264Stream, an_unmarked_slice_end_of_a_marking_camera_waits_longer_than_a_retransmission)
{
    stream_handler h = h264_handler();
    read_feeder feed(h);
    bytes first;
    for (uint16_t i = 0; i < 3; ++i)
        append(first, interleave({0, 96, i, 3600u * i, 1, true, {0x41, 0x9a, static_cast<uint8_t>(i)}}));
    // picture 3: the end of its first slice is unmarked, and nothing follows yet
    append(first, interleave({0, 96, 3, 10800, 1, false, {0x41, 0x9a, 0x03}}));
    EXPECT_EQ(feed.read(first).size(), 3u) << "marked: each handed over at once";
    ASSERT_TRUE(h.video_waits());
    EXPECT_EQ(h.picture_end_wait_us(), 300000) << "two frame gaps are 80 ms";
    // its second slice, then picture 4, whose end is unmarked before a pause
    bytes rest = interleave({0, 96, 4, 10800, 1, true, {0x41, 0x1a, 0x04}});
    append(rest, interleave({0, 96, 5, 14400, 1, false, {0x41, 0x9a, 0x05}}));
    const std::vector<frame> whole = feed.read(rest);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 0x03, 0, 0, 0, 1, 0x41, 0x1a, 0x04}));
    ASSERT_TRUE(h.video_waits()) << "the unmarked end before a pause";
    EXPECT_EQ(h.picture_end_wait_us(), 300000);
    const std::vector<frame> last = feed.end_wait();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 0x05}));
    EXPECT_EQ(h.frames_by_wait, 1u);
    EXPECT_EQ(h.frames_dropped + h.packets_late, 0u);
}

struct slice_wait_case {
    const char *name;
    double described_rate;  // the description's a=framerate, 0 for none
    uint32_t step;          // ticks between the marked pictures before, 0: one picture only
    int64_t wait_us;
};

class SliceWait : public ::testing::TestWithParam<slice_wait_case> {};

// The wait after an unmarked slice end of a camera that marks its pictures'
// ends: two frame gaps (of the timestamps, else of the description), at
// least 300 ms, at most 8 s.
TEST_P(SliceWait, is_two_frame_gaps_and_at_least_a_retransmission)
{
    const slice_wait_case &c = GetParam();
    stream_handler h(params(false));
    session_description d;
    d.video_frame_rate = c.described_rate;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    const uint16_t marked = c.step == 0 ? 1 : 3;
    bytes stream;
    for (uint16_t i = 0; i < marked; ++i)
        append(stream, interleave({0, 96, i, c.step * i, 1, true, {0x41, 0x9a, static_cast<uint8_t>(i)}}));
    append(stream, interleave({0, 96, marked, c.step * marked + 3600, 1, false, {0x41, 0x9a, 0x7f}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.frames.size(), marked);
    ASSERT_TRUE(h.video_waits());
    EXPECT_EQ(h.picture_end_wait_us(), c.wait_us);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SliceWait,
    ::testing::Values(slice_wait_case{"at_25_a_second_the_retransmission", 0, 3600, 300000},
                      slice_wait_case{"at_4_a_second_two_gaps", 0, 22500, 500000},
                      slice_wait_case{"at_2_a_second_two_gaps", 25, 45000, 1000000},
                      slice_wait_case{"one_picture_every_4_s_at_most_8_s", 0, 360000, 8000000},
                      slice_wait_case{"no_gap_known_yet", 0, 0, 300000},
                      slice_wait_case{"described_1_a_second", 1, 0, 2000000}),
    [](const ::testing::TestParamInfo<slice_wait_case> &i) { return std::string(i.param.name); });

struct late_slice_case {
    const char *name;
    const char *encoding;
    char marks;         // 'e' the pictures' ends, 's' every slice, 'n' none
    int64_t wait_us;    // the bound of the wait that ends before the picture's second slice
    int64_t doubled_us; // of a wait of the same kind after it
};

class LateSlice : public ::testing::TestWithParam<late_slice_case> {};

// Pictures of two slices, stamped 25 a second, from a camera that marks its
// pictures' ends, or every slice, or none. A wait that ends before a
// picture's second slice came (a link that stalled longer than the bound
// between the two) hands the first slice over as the picture; the second,
// too late to join it, is dropped. The pictures that refer to the picture
// handed over would be decoded against a broken one: they wait for the next
// key picture, as after a loss. The link stalls longer than the bound inside
// pictures: later waits last twice as long.
TEST_P(LateSlice, leaves_the_pictures_after_it_waiting_for_a_key_picture)
{
    const late_slice_case &c = GetParam();
    const bool h265 = std::string(c.encoding) == "H265";
    stream_handler h(params(false));
    h.configure(session_description(), c.encoding, 0, 1, 0, 2, 3, 0);
    read_feeder feed(h);
    uint16_t seq = 0;
    // Slice s of picture i (a key picture or not) as the frame carries it.
    const auto slice = [&](bytes &stream, int i, bool key, int s) {
        const bool marked = c.marks == 's' || (c.marks == 'e' && s == 1);
        return append_slices(stream, seq, h265, key, i, s, s + 1, 3600u * static_cast<uint32_t>(i), marked, false);
    };
    bytes first;
    std::vector<bytes> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(concat({slice(first, i, i == 0, 0), slice(first, i, i == 0, 1)}));
    const bytes cut = slice(first, 3, false, 0);
    const std::vector<frame> before = feed.read(first);
    ASSERT_EQ(before.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(before[i].payload, pictures[i]) << i;
    ASSERT_TRUE(h.video_waits());
    EXPECT_EQ(h.picture_end_wait_us(), c.wait_us);
    const std::vector<frame> split = feed.end_wait();
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].payload, cut);

    bytes rest;
    slice(rest, 3, false, 1); // too late
    slice(rest, 4, false, 0);
    slice(rest, 4, false, 1); // refers to picture 3
    const bytes key = concat({slice(rest, 5, true, 0), slice(rest, 5, true, 1)});
    slice(rest, 6, false, 0); // waits again
    const std::vector<frame> after = feed.read(rest);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].type(), 'I');
    EXPECT_EQ(after[0].payload, key);
    EXPECT_EQ(h.packets_late, 1u);
    EXPECT_EQ(h.frames_dropped, 1u) << "the picture that refers to the one cut";
    ASSERT_TRUE(h.video_waits());
    EXPECT_EQ(h.picture_end_wait_us(), c.doubled_us);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LateSlice,
    ::testing::Values(late_slice_case{"h264_marks_pictures_ends", "H264", 'e', 300000, 600000},
                      late_slice_case{"h265_marks_pictures_ends", "H265", 'e', 300000, 600000},
                      late_slice_case{"h264_marks_every_slice", "H264", 's', 20000, 40000},
                      late_slice_case{"h265_marks_every_slice", "H265", 's', 20000, 40000},
                      late_slice_case{"h264_never_marks", "H264", 'n', 20000, 40000}),
    [](const ::testing::TestParamInfo<late_slice_case> &i) { return std::string(i.param.name); });

struct wait_back_case {
    const char *name;
    const char *encoding;
    char marks;         // 'e' the pictures' ends, 's' every slice, 'n' none
    int64_t first_us;   // the bound of a wait before any late slice
    int64_t doubled_us; // after one late slice
    int64_t twice_us;   // after two
};

class WaitComesBack : public ::testing::TestWithParam<wait_back_case> {};

// Pictures of two slices, stamped 25 a second. Each late slice (a wait
// ended before the picture's second slice came) doubles the bound; ten
// seconds of pictures with no late slice after it, 250 at this rate,
// undo one doubling, until the bound is back at its first value. A late
// slice inside such a run starts it again. Left doubled, a camera that marks
// every slice had its pictures handed over a frame late for the rest of the
// session (80 ms against a 40 ms gap), and one that marks its pictures' ends
// a picture before each pause held for seconds.
TEST_P(WaitComesBack, after_ten_seconds_of_pictures_without_a_late_slice)
{
    const wait_back_case &c = GetParam();
    constexpr int kRun = 250;
    const bool h265 = std::string(c.encoding) == "H265";
    stream_handler h(params(false));
    h.configure(session_description(), c.encoding, 0, 1, 0, 2, 3, 0);
    read_feeder feed(h);
    uint16_t seq = 0;
    int next = 0; // the picture to begin next; the one before it waits after its first slice
    const auto slice = [&](bytes &stream, int i, bool key, int s) {
        const bool marked = c.marks == 's' || (c.marks == 'e' && s == 1);
        // first_mb_in_slice is taken from the first byte: the index stays below 64
        return append_slices(stream, seq, h265, key, i % 64, s, s + 1, 3600u * static_cast<uint32_t>(i), marked,
                             false);
    };
    // The waiting picture's second slice, n whole pictures, the first slice of the next.
    const auto clean = [&](int n) {
        bytes stream;
        if (next > 0)
            slice(stream, next - 1, false, 1);
        for (int i = next; i < next + n; ++i) {
            slice(stream, i, i == 0, 0);
            slice(stream, i, i == 0, 1);
        }
        slice(stream, next + n, false, 0);
        const std::vector<frame> f = feed.read(stream);
        EXPECT_EQ(f.size(), static_cast<std::size_t>(next > 0 ? n + 1 : n));
        next += n + 1;
        EXPECT_TRUE(h.video_waits());
        return h.picture_end_wait_us();
    };
    // The wait ends before the waiting picture's second slice, which comes
    // late, then a key picture and the first slice of the next.
    const auto late = [&]() {
        EXPECT_EQ(feed.end_wait().size(), 1u);
        bytes stream;
        slice(stream, next - 1, false, 1);
        slice(stream, next, true, 0);
        slice(stream, next, true, 1);
        slice(stream, next + 1, false, 0);
        const std::vector<frame> f = feed.read(stream);
        EXPECT_EQ(f.size(), 1u);
        next += 2;
        EXPECT_TRUE(h.video_waits());
        return h.picture_end_wait_us();
    };
    EXPECT_EQ(clean(3), c.first_us);
    EXPECT_EQ(late(), c.doubled_us);
    // the key picture after the late slice and kRun - 2 more: one short of the run
    EXPECT_EQ(clean(kRun - 3), c.doubled_us);
    EXPECT_EQ(late(), c.twice_us) << "the run was cut short: nothing undone";
    EXPECT_EQ(clean(kRun - 3), c.twice_us) << "the late slice started the run again";
    EXPECT_EQ(clean(0), c.doubled_us) << "the run's last picture";
    EXPECT_EQ(clean(kRun - 1), c.first_us);
    EXPECT_EQ(clean(kRun - 1), c.first_us) << "never below the first value";
    EXPECT_EQ(h.packets_late, 2u);
    EXPECT_EQ(h.frames_by_wait, 2u);
    EXPECT_EQ(h.frames_dropped, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitComesBack,
    ::testing::Values(wait_back_case{"h264_marks_pictures_ends", "H264", 'e', 300000, 600000, 1200000},
                      wait_back_case{"h265_marks_pictures_ends", "H265", 'e', 300000, 600000, 1200000},
                      wait_back_case{"h264_marks_every_slice", "H264", 's', 20000, 40000, 80000},
                      wait_back_case{"h265_marks_every_slice", "H265", 's', 20000, 40000, 80000},
                      wait_back_case{"h264_never_marks", "H264", 'n', 20000, 40000, 80000}),
    [](const ::testing::TestParamInfo<wait_back_case> &i) { return std::string(i.param.name); });

struct every_slice_case {
    const char *name;
    const char *encoding;
    bool fragments;   // each slice in three fragments, else one packet
    const char *pictures; // per picture: 'k' key of one slice, 'K' key of two, 'P' P of two
    bool joined;      // the stream begins with the last slice of a P picture
};

class MarksEverySlice : public ::testing::TestWithParam<every_slice_case> {};

// A camera that sets the marker on the last packet of every slice. Its
// marker ends the first pictures where they have one slice each (or where
// the stream was joined inside a picture), so it looks like a camera that
// marks its pictures' ends; a later picture of two slices still comes as one
// frame, a key or a P picture, and so does every picture after it, whether
// the reads bring the stream whole or picture by picture. The last picture
// waits for a packet after it until the wait ends.
TEST_P(MarksEverySlice, each_picture_is_one_whole_frame)
{
    const every_slice_case &c = GetParam();
    const bool h265 = std::string(c.encoding) == "H265";
    bytes stream;
    std::vector<std::size_t> reads; // one a picture
    std::vector<bytes> pictures;
    std::string types;
    uint16_t seq = 0;
    const std::string kinds = std::string(c.joined ? "p" : "") + c.pictures;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const bool key = kinds[i] == 'k' || kinds[i] == 'K';
        const std::size_t before = stream.size();
        // 'p': the part of a picture after the join
        pictures.push_back(append_slices(stream, seq, h265, key, static_cast<int>(i), kinds[i] == 'p' ? 1 : 0,
                                         kinds[i] == 'k' ? 1 : 2, 3600u * static_cast<uint32_t>(i + 1), true,
                                         c.fragments));
        reads.push_back(stream.size() - before);
        types += key ? 'I' : 'P';
    }
    for (bool by_picture : {false, true}) {
        stream_handler h(params(false));
        h.configure(session_description(), c.encoding, 0, 1, 0, 2, 3, 0);
        const run_result r = run_reads(h, stream, by_picture ? reads : std::vector<std::size_t>{}, true);
        ASSERT_EQ(r.error, 0) << by_picture;
        EXPECT_EQ(r.before_wait_end, pictures.size() - 1) << by_picture;
        ASSERT_EQ(r.frames.size(), pictures.size()) << by_picture;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(r.frames[i].payload, pictures[i]) << by_picture << " picture " << i;
            EXPECT_EQ(r.frames[i].type(), types[i]) << by_picture << " picture " << i;
        }
        EXPECT_EQ(h.frames_dropped + h.packets_late + h.packets_lost, 0u) << by_picture;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarksEverySlice,
    ::testing::Values(every_slice_case{"h264_one_slice_keys_first", "H264", false, "kkKPPKP", false},
                      every_slice_case{"h264_fragments_one_slice_keys_first", "H264", true, "kkKPPKP", false},
                      every_slice_case{"h265_one_slice_keys_first", "H265", false, "kkKPPKP", false},
                      every_slice_case{"h265_fragments_one_slice_keys_first", "H265", true, "kkKPPKP", false},
                      every_slice_case{"h264_one_slice_key_then_p_pictures", "H264", false, "kPPKP", false},
                      every_slice_case{"h264_joined_inside_a_picture", "H264", false, "KPPKP", true},
                      every_slice_case{"h264_fragments_joined_inside_a_picture", "H264", true, "KPPKP", true},
                      every_slice_case{"h265_joined_inside_a_picture", "H265", false, "KPPKP", true}),
    [](const ::testing::TestParamInfo<every_slice_case> &i) { return std::string(i.param.name); });

// The same camera, its marker taken to end pictures, where a read ends
// between the two slices of a key picture: nothing tells yet that the
// picture goes on, so its first slice is handed over at its marker; the
// second has no picture left to join and is dropped, not handed over as a
// picture of its own. The P pictures after it refer to a key picture that
// lacks a slice: they wait for the next key picture. From then on every
// marked end waits for the packet after it, and the pictures are whole again.
TEST(H264Stream, a_slice_after_a_key_picture_handed_over_at_its_marker_is_late)
{
    const std::vector<bytes> packets = {interleave({0, 96, 1, 3600, 1, true, {0x65, 0x88, 0x01}}),
                                        interleave({0, 96, 2, 7200, 1, true, {0x65, 0x88, 0x02}}),
                                        interleave({0, 96, 3, 10800, 1, true, {0x65, 0x88, 0x03}}),
                                        interleave({0, 96, 4, 10800, 1, true, {0x65, 0x48, 0x04}}),
                                        interleave({0, 96, 5, 14400, 1, true, {0x41, 0x9a, 0x05}}),
                                        interleave({0, 96, 6, 14400, 1, true, {0x41, 0x5a, 0x06}}),
                                        interleave({0, 96, 7, 18000, 1, true, {0x41, 0x9a, 0x07}}),
                                        interleave({0, 96, 8, 18000, 1, true, {0x41, 0x5a, 0x08}}),
                                        interleave({0, 96, 9, 21600, 1, true, {0x65, 0x88, 0x09}}),
                                        interleave({0, 96, 10, 21600, 1, true, {0x65, 0x48, 0x0a}}),
                                        interleave({0, 96, 11, 25200, 1, true, {0x41, 0x9a, 0x0b}}),
                                        interleave({0, 96, 12, 25200, 1, true, {0x41, 0x5a, 0x0c}})};
    bytes stream;
    for (const bytes &p : packets)
        append(stream, p);
    // reads: the first two pictures, the first slice, the rest
    const std::size_t split = 3 * packets[0].size();
    stream_handler h = h264_handler();
    const run_result r = run_reads(h, stream, {2 * packets[0].size(), split - 2 * packets[0].size()}, true);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 5u);
    EXPECT_EQ(r.frames[2].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x03}));
    EXPECT_EQ(r.frames[3].type(), 'I');
    EXPECT_EQ(r.frames[3].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x09, 0, 0, 0, 1, 0x65, 0x48, 0x0a}));
    EXPECT_EQ(r.frames[4].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 0x0b, 0, 0, 0, 1, 0x41, 0x5a, 0x0c}));
    EXPECT_EQ(r.before_wait_end, 4u) << "the last picture waits for a packet after it";
    EXPECT_EQ(h.packets_late, 1u);
    EXPECT_EQ(h.frames_dropped, 2u) << "the P pictures that refer to the key picture cut";
}

struct unmarked_case {
    const char *name;
    const char *encoding;
    bool fragments; // each slice in three fragments, else one packet
};

class UnmarkedVideo : public ::testing::TestWithParam<unmarked_case> {};

// A camera that never sets the marker bit (RFC 6184 5.1: a hint only): each
// picture, two slices of it, ends where the next video packet has another
// timestamp, and the last one when the wait for a packet after it ends.
TEST_P(UnmarkedVideo, each_picture_ends_at_the_next_timestamp)
{
    const unmarked_case &c = GetParam();
    const bool h265 = std::string(c.encoding) == "H265";
    constexpr int kPictures = 5;
    bytes stream;
    std::vector<bytes> pictures;
    uint16_t seq = 0;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(
            append_slices(stream, seq, h265, i % 3 == 0, i, 0, 2, 3000u * static_cast<uint32_t>(i), false, c.fragments));
    }
    stream_handler h(params(false));
    h.configure(session_description(), c.encoding, 0, 1, 0, 2, 3, 0);
    const run_result r = run(h, stream, 0, true);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.before_wait_end, static_cast<std::size_t>(kPictures - 1)) << "the last picture waits for a packet after it";
    ASSERT_EQ(r.frames.size(), static_cast<std::size_t>(kPictures));
    for (int i = 0; i < kPictures; ++i) {
        EXPECT_EQ(r.frames[static_cast<std::size_t>(i)].payload, pictures[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(r.frames[static_cast<std::size_t>(i)].type(), i % 3 == 0 ? 'I' : 'P') << i;
    }
    EXPECT_EQ(h.frames_dropped, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, UnmarkedVideo,
                         ::testing::Values(unmarked_case{"h264_whole", "H264", false},
                                           unmarked_case{"h264_fragments", "H264", true},
                                           unmarked_case{"h265_whole", "H265", false},
                                           unmarked_case{"h265_fragments", "H265", true}),
                         [](const ::testing::TestParamInfo<unmarked_case> &i) { return std::string(i.param.name); });

TEST(H264Stream, media_time_is_unwrapped_across_the_32_bit_timestamp)
{
    stream_handler h = h264_handler();
    bytes stream;
    const uint32_t ts[] = {0xFFFFF000u, 0xFFFFFF00u, 0x00000100u, 0x00001000u};
    for (uint16_t i = 0; i < 4; ++i)
        append(stream, interleave({0, 96, i, ts[i], 1, true, {0x41, 0x01}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.frames.size(), 4u);
    uint64_t extended = ts[0];
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0)
            extended += static_cast<uint32_t>(ts[i] - ts[i - 1]);
        EXPECT_EQ(r.frames[i].u64(24), extended * 1000000 / 90000) << i;
    }
    EXPECT_EQ(r.frames[0].u64(24), uint64_t(0xFFFFF000u) * 1000000 / 90000);
}

TEST(H265Stream, aggregation_is_walked_and_cra_pictures_are_key_frames)
{
    stream_handler h(params(false));
    session_description d;
    h.configure(d, "H265", 0, 1, 0, 2, 3, 0);
    bytes ap = {0x60, 0x01};
    auto unit = [&ap](const bytes &u) {
        ap.push_back(static_cast<uint8_t>(u.size() >> 8));
        ap.push_back(static_cast<uint8_t>(u.size()));
        append(ap, u);
    };
    unit({0x40, 0x01, 0x0c});                   // VPS
    unit({0x44, 0x01, 0xc1});                   // PPS
    unit({0x2a, 0x01, 0xaf, 0x10});             // CRA (21)
    bytes stream;
    append(stream, interleave({0, 96, 1, 3000, 1, true, ap}));
    append(stream, interleave({0, 96, 2, 6000, 1, false, {0x62, 0x01, 0x81, 0x55}})); // FU start, TRAIL_R
    append(stream, interleave({0, 96, 3, 6000, 1, true, {0x62, 0x01, 0x41, 0x66}}));  // FU end
    append(stream, interleave({0, 96, 4, 9000, 1, true, {0x26, 0x01, 0x77}}));        // IDR_W_RADL (19)
    // The key picture ends when the next unit of its channel has another timestamp.
    append(stream, interleave({0, 96, 5, 12000, 1, false, {0x4E, 0x01, 0x05}}));      // SEI
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0].type(), 'I');
    EXPECT_EQ(r.frames[0].codec(), 8);
    EXPECT_EQ(r.frames[0].payload,
              (bytes{0, 0, 0, 1, 0x40, 0x01, 0x0c, 0, 0, 0, 1, 0x44, 0x01, 0xc1, 0, 0, 0, 1, 0x2a, 0x01, 0xaf, 0x10}));
    EXPECT_EQ(r.frames[1].type(), 'P');
    EXPECT_EQ(r.frames[1].payload, (bytes{0, 0, 0, 1, 0x02, 0x01, 0x55, 0x66}));
    EXPECT_EQ(r.frames[2].type(), 'I');
}

TEST(JpegStream, header_from_q_and_size)
{
    uint8_t tables[128];
    ASSERT_TRUE(rtsp::codec::jpeg::make_tables(50, tables));
    EXPECT_EQ(tables[0], 16);
    EXPECT_EQ(tables[64], 17);
    ASSERT_TRUE(rtsp::codec::jpeg::make_tables(10, tables));
    EXPECT_EQ(tables[0], 80); // factor 500
    stream_handler h = jpeg_handler();
    bytes stream;
    append(stream, interleave({0, 26, 1, 3000, 1, false, {0, 0, 0, 0, 1, 50, 80, 60, 0x11, 0x22}}));
    append(stream, interleave({0, 26, 2, 3000, 1, true, {0, 0, 0, 2, 1, 50, 80, 60, 0x33}}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 1u);
    const frame &f = r.frames[0];
    ASSERT_EQ(f.payload.size(), 605u + 3);
    EXPECT_EQ(f.payload[0], 0xFF);
    EXPECT_EQ(f.payload[1], 0xD8);
    EXPECT_EQ(f.u32(12), 608u);
    EXPECT_EQ(f.type(), 'I');
    EXPECT_EQ(f.codec(), 5);
    EXPECT_EQ(f.u16(32), 640);
    EXPECT_EQ(f.u16(34), 480);
}

TEST(AudioStream, g711_blocks_and_exact_media_time)
{
    stream_handler h(params(true));
    session_description d;
    d.audio_codec = rtsp::rtsp_client::audio_pcmu;
    d.audio_clock_rate = 8000;
    d.audio_bits_per_sample = 16;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes stream = interleave({2, 0, 1, 8000, 7, false, bytes(160, 0x55)});
    const run_result r = run(h, stream);
    ASSERT_EQ(r.frames.size(), 1u);
    const frame &f = r.frames[0];
    EXPECT_EQ(f.type(), 'A');
    EXPECT_EQ(f.codec(), 2);
    EXPECT_EQ(bytes(f.payload.begin(), f.payload.begin() + 4), (bytes{0x00, 0x01, 0x50, 0x00}));
    EXPECT_EQ(f.u32(12), 164u);
    EXPECT_EQ(f.u32(32), 8000u);
    EXPECT_EQ(f.head[37], 16);
    EXPECT_EQ(f.u16(38), 164);
    EXPECT_EQ(f.u64(24), 1000000u);
}

struct audio_loss_case {
    const char *name;
    std::vector<int> lost;    // packet indices not sent
    std::vector<int> swapped; // packet i sent after packet i + 1
    std::vector<int> again;   // packet indices sent once more at the end (late repeats)
    uint16_t first_seq = 0;
};

class AudioLossAndReorder : public ::testing::TestWithParam<audio_loss_case> {};

// 20 packets of 20 ms PCMU, each payload byte its index: audio takes the
// reorder window of video, so frames come in sequence order, each once, and
// what never came is counted lost, what came too late counted late.
TEST_P(AudioLossAndReorder, frames_come_in_sequence_order)
{
    const audio_loss_case &c = GetParam();
    constexpr int kPackets = 20;
    constexpr std::size_t kPayloadAt = 4 + 12; // after the interleave and RTP headers
    std::vector<bytes> packets;
    for (int i = 0; i < kPackets; ++i)
        packets.push_back(interleave({2, 0, static_cast<uint16_t>(c.first_seq + i), 160u * static_cast<uint32_t>(i), 7,
                                      false, bytes(160, static_cast<uint8_t>(i))}));
    std::vector<bytes> order = packets;
    for (int i : c.swapped)
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i) + 1]);
    bytes stream;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (std::find(c.lost.begin(), c.lost.end(), order[i][kPayloadAt]) == c.lost.end())
            append(stream, order[i]);
    for (int i : c.again)
        append(stream, packets[static_cast<std::size_t>(i)]);
    for (std::size_t chunk : {std::size_t(0), std::size_t(37)}) {
        stream_handler h(params(true));
        session_description d;
        d.audio_codec = rtsp::rtsp_client::audio_pcmu;
        d.audio_clock_rate = 8000;
        h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
        const run_result r = run(h, stream, chunk);
        ASSERT_EQ(r.error, 0);
        std::vector<int> delivered;
        for (const frame &f : r.frames)
            delivered.push_back(f.payload.at(4));
        std::vector<int> expected;
        for (int i = 0; i < kPackets; ++i)
            if (std::find(c.lost.begin(), c.lost.end(), i) == c.lost.end())
                expected.push_back(i);
        EXPECT_EQ(delivered, expected) << "chunk " << chunk;
        EXPECT_EQ(h.packets_lost, c.lost.size()) << "chunk " << chunk;
        EXPECT_EQ(h.packets_late, c.again.size()) << "chunk " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AudioLossAndReorder,
                         ::testing::Values(audio_loss_case{"none", {}, {}, {}},
                                           audio_loss_case{"reordered", {}, {2, 7, 12}, {}},
                                           audio_loss_case{"reordered_across_the_wrap", {}, {3, 4, 5}, {}, 65530},
                                           audio_loss_case{"lost", {4, 9}, {}, {}},
                                           audio_loss_case{"lost_across_the_wrap", {5}, {}, {}, 65533},
                                           audio_loss_case{"lost_and_reordered", {3}, {6, 9}, {}},
                                           audio_loss_case{"repeated_late", {}, {}, {5, 6}}),
                         [](const ::testing::TestParamInfo<audio_loss_case> &i) { return std::string(i.param.name); });

TEST(AudioStream, aac_gets_an_adts_header_and_44100_hz_time)
{
    stream_handler h(params(true));
    session_description d;
    d.audio_codec = rtsp::rtsp_client::audio_aac;
    d.audio_clock_rate = 44100;
    d.audio_channels = 2;
    d.audio_fmtp = "a=fmtp:97 streamtype=5;config=1210";
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes au(300, 0x21);
    bytes payload = {0x00, 0x10, static_cast<uint8_t>(300 >> 5), static_cast<uint8_t>((300 & 0x1F) << 3)};
    append(payload, au);
    bytes stream;
    append(stream, interleave({2, 97, 1, 0, 7, true, payload}));
    append(stream, interleave({2, 97, 2, 1024, 7, true, payload}));
    append(stream, interleave({2, 97, 3, 44100, 7, true, payload}));
    const run_result r = run(h, stream);
    ASSERT_EQ(r.frames.size(), 3u);
    const frame &f = r.frames[0];
    ASSERT_EQ(f.payload.size(), 307u);
    EXPECT_EQ(f.payload[0], 0xFF);
    EXPECT_EQ(f.payload[1], 0xF1);
    // AAC LC, 44.1 kHz (index 4), two channels
    EXPECT_EQ(f.payload[2], (1 << 6) | (4 << 2));
    EXPECT_EQ(f.payload[3] >> 6, 2);
    const unsigned frame_length = ((f.payload[3] & 3u) << 11) | (f.payload[4] << 3) | (f.payload[5] >> 5);
    EXPECT_EQ(frame_length, 307u);
    EXPECT_EQ(f.u32(12), 307u);
    EXPECT_EQ(f.u32(32), 44100u);
    EXPECT_EQ(r.frames[1].u64(24), 1024u * 1000000 / 44100); // 23219, not 1024 * 1000 / 44
    EXPECT_EQ(r.frames[2].u64(24), 1000000u);
}

// The ADTS header fields (ISO/IEC 14496-3 1.A.2.2), decoded by hand.
struct adts_fields {
    unsigned syncword = 0;
    unsigned id = 0;
    unsigned layer = 0;
    unsigned protection_absent = 0;
    unsigned profile = 0;
    unsigned rate_index = 0;
    unsigned private_bit = 0;
    unsigned channel_config = 0;
    unsigned copy_bits = 0; // original, home, copyright id bit and start
    unsigned frame_length = 0;
    unsigned fullness = 0;
    unsigned raw_blocks = 0;
};

adts_fields decode_adts(const bytes &b)
{
    adts_fields f;
    f.syncword = (static_cast<unsigned>(b[0]) << 4) | (b[1] >> 4);
    f.id = (b[1] >> 3) & 1u;
    f.layer = (b[1] >> 1) & 3u;
    f.protection_absent = b[1] & 1u;
    f.profile = b[2] >> 6;
    f.rate_index = (b[2] >> 2) & 0xFu;
    f.private_bit = (b[2] >> 1) & 1u;
    f.channel_config = ((b[2] & 1u) << 2) | (b[3] >> 6);
    f.copy_bits = (b[3] >> 2) & 0xFu;
    f.frame_length = ((b[3] & 3u) << 11) | (static_cast<unsigned>(b[4]) << 3) | (b[5] >> 5);
    f.fullness = ((b[5] & 0x1Fu) << 6) | (b[6] >> 2);
    f.raw_blocks = b[6] & 3u;
    return f;
}

const uint32_t kAdtsRateTable[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};

// The one AAC frame that an SDP audio section and one packet of au_size bytes give,
// through the description parser and the stream handler as a session wires them.
frame aac_frame(const std::string &audio_section, std::size_t au_size)
{
    session_description d;
    std::string url = "rtsp://H:554/live";
    rtsp::rtsp_client::parse_session_description(d, url, {}, "v=0\r\n" + audio_section + "a=control:trackID=2\r\n", "H",
                                                 "554", false);
    EXPECT_EQ(d.audio_codec, rtsp::rtsp_client::audio_aac) << audio_section;
    stream_handler h(params(true));
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes payload = {0x00, 0x10, static_cast<uint8_t>(au_size >> 5), static_cast<uint8_t>((au_size & 0x1F) << 3)};
    for (std::size_t i = 0; i < au_size; ++i)
        payload.push_back(static_cast<uint8_t>(0x21 + i % 7)); // never an ADTS syncword
    const run_result r = run(h, interleave({2, 97, 1, 0, 7, true, payload}));
    EXPECT_EQ(r.error, 0);
    return r.frames.empty() ? frame{} : r.frames[0];
}

struct adts_case {
    unsigned rate_index;
    unsigned channel_config;
    bool with_config; // the fmtp names config=, else the rtpmap rate and channels count
};

class AdtsHeader : public ::testing::TestWithParam<adts_case> {};

// Channel configurations 1 to 6 are that many channels, 7 is eight (7.1).
unsigned channel_count(unsigned config) { return config == 7 ? 8 : config; }

TEST_P(AdtsHeader, carries_the_rate_index_and_channel_configuration_of_the_stream)
{
    const adts_case &c = GetParam();
    const uint32_t rate = kAdtsRateTable[c.rate_index];
    char section[256];
    if (c.with_config) {
        const unsigned config = (2u << 11) | (c.rate_index << 7) | (c.channel_config << 3); // AAC LC
        std::snprintf(section, sizeof section,
                      "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/%u/%u\r\n"
                      "a=fmtp:97 streamtype=5;profile-level-id=1;mode=AAC-hbr;config=%04x;sizelength=13\r\n",
                      rate, channel_count(c.channel_config), config);
    } else {
        std::snprintf(section, sizeof section,
                      "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/%u/%u\r\n"
                      "a=fmtp:97 streamtype=5;mode=AAC-hbr;sizelength=13\r\n",
                      rate, channel_count(c.channel_config));
    }
    const frame f = aac_frame(section, 300);
    ASSERT_EQ(f.payload.size(), 307u);
    const adts_fields a = decode_adts(f.payload);
    EXPECT_EQ(a.syncword, 0xFFFu);
    EXPECT_EQ(a.id, 0u);
    EXPECT_EQ(a.layer, 0u);
    EXPECT_EQ(a.protection_absent, 1u);
    EXPECT_EQ(a.profile, 1u); // AAC LC
    EXPECT_EQ(a.rate_index, c.rate_index);
    EXPECT_EQ(a.private_bit, 0u);
    EXPECT_EQ(a.channel_config, c.channel_config);
    EXPECT_EQ(a.copy_bits, 0u);
    EXPECT_EQ(a.frame_length, 307u);
    EXPECT_EQ(a.fullness, 0x7FFu); // variable rate
    EXPECT_EQ(a.raw_blocks, 0u);
    EXPECT_EQ(f.u32(32), rate);
}

std::vector<adts_case> all_adts_cases()
{
    std::vector<adts_case> out;
    for (const bool with_config : {true, false})
        for (unsigned ch = 1; ch <= 7; ++ch)
            for (unsigned idx = 0; idx < 13; ++idx)
                out.push_back({idx, ch, with_config});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, AdtsHeader, ::testing::ValuesIn(all_adts_cases()),
                         [](const ::testing::TestParamInfo<adts_case> &i) {
                             return std::string(i.param.with_config ? "config_" : "rtpmap_") +
                                    std::to_string(kAdtsRateTable[i.param.rate_index]) + "_hz_config_" +
                                    std::to_string(i.param.channel_config);
                         });

TEST(AdtsHeader, profile_follows_the_object_type_and_the_length_uses_all_13_bits)
{
    struct row {
        unsigned object_type;
        unsigned profile;
    } rows[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 1}, {29, 1}}; // SBR and PS keep their LC core
    for (const row &r : rows) {
        const unsigned config = (r.object_type << 11) | (3u << 7) | (6u << 3); // 48 kHz, 5.1
        char section[200];
        std::snprintf(section, sizeof section,
                      "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/48000/6\r\na=fmtp:97 mode=AAC-hbr;config=%04x\r\n",
                      config);
        const adts_fields a = decode_adts(aac_frame(section, 20).payload);
        EXPECT_EQ(a.profile, r.profile) << "object type " << r.object_type;
        EXPECT_EQ(a.rate_index, 3u) << "object type " << r.object_type;
        EXPECT_EQ(a.channel_config, 6u) << "object type " << r.object_type;
    }
    // Frame lengths across the byte boundaries of the 13-bit field, up to its
    // highest value (an AU of 8184 bytes and the 7 header bytes).
    for (const std::size_t au : {std::size_t{1}, std::size_t{248}, std::size_t{249}, std::size_t{2041}, std::size_t{8184}}) {
        const frame f = aac_frame("m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/16000/1\r\n"
                                  "a=fmtp:97 mode=AAC-hbr;config=1408\r\n",
                                  au);
        ASSERT_EQ(f.payload.size(), au + 7);
        EXPECT_EQ(decode_adts(f.payload).frame_length, au + 7) << au;
        EXPECT_EQ(f.u32(12), au + 7) << au;
    }
}

// ---- header fields at their highest values --------------------------------

struct rtp_form_case {
    const char *name;
    int csrc_count;        // 0 to 15
    int extension_words;   // -1: no extension
    int padding;           // 0: no padding bit; else the bytes removed (count byte included)
    uint16_t seq;
    uint32_t ts;
    uint32_t ssrc;
    int pt;
};

// An RTP packet as RFC 3550 5.1 lays it out, big-endian, on interleaved channel ch.
bytes rtp_form(const rtp_form_case &c, int ch, const bytes &payload)
{
    bytes rtp = {static_cast<uint8_t>(0x80 | (c.padding ? 0x20 : 0) | (c.extension_words >= 0 ? 0x10 : 0) |
                                      c.csrc_count),
                 static_cast<uint8_t>(0x80 | c.pt), static_cast<uint8_t>(c.seq >> 8), static_cast<uint8_t>(c.seq),
                 static_cast<uint8_t>(c.ts >> 24), static_cast<uint8_t>(c.ts >> 16), static_cast<uint8_t>(c.ts >> 8),
                 static_cast<uint8_t>(c.ts), static_cast<uint8_t>(c.ssrc >> 24), static_cast<uint8_t>(c.ssrc >> 16),
                 static_cast<uint8_t>(c.ssrc >> 8), static_cast<uint8_t>(c.ssrc)};
    for (int i = 0; i < c.csrc_count; ++i)
        append(rtp, {0xC0, 0xC1, 0xC2, static_cast<uint8_t>(i)});
    if (c.extension_words >= 0) {
        append(rtp, {0xBE, 0xDE, static_cast<uint8_t>(c.extension_words >> 8), static_cast<uint8_t>(c.extension_words)});
        append(rtp, bytes(4 * static_cast<std::size_t>(c.extension_words), 0xEE));
    }
    append(rtp, payload);
    if (c.padding) {
        append(rtp, bytes(static_cast<std::size_t>(c.padding - 1), 0));
        rtp.push_back(static_cast<uint8_t>(c.padding));
    }
    bytes out = {0x24, static_cast<uint8_t>(ch), static_cast<uint8_t>(rtp.size() >> 8), static_cast<uint8_t>(rtp.size())};
    append(out, rtp);
    return out;
}

class RtpHeaderForms : public ::testing::TestWithParam<rtp_form_case> {};

// The payload that reaches the depacketizer is exactly what the sender put
// behind the CSRC list and the extension and before the padding, whatever
// the header's fields hold; the report carries the packet's SSRC and number.
TEST_P(RtpHeaderForms, payload_and_report_fields_survive_every_header_form)
{
    const rtp_form_case &c = GetParam();
    stream_handler h(params(true));
    session_description d;
    d.audio_codec = rtsp::rtsp_client::audio_pcmu;
    d.audio_clock_rate = 8000;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes payload(320);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + 1);
    const run_result r = run(h, rtp_form(c, 2, payload));
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 1u);
    const frame &f = r.frames[0];
    ASSERT_EQ(f.payload.size(), 4 + payload.size());
    EXPECT_EQ(bytes(f.payload.begin() + 4, f.payload.end()), payload);
    // The block prefix and the head's block length are little-endian: 160 = 0x00A0, 324 = 0x0144.
    EXPECT_EQ(bytes(f.payload.begin(), f.payload.begin() + 4), (bytes{0x00, 0x01, 0xA0, 0x00}));
    EXPECT_EQ(f.head[38], 0x44);
    EXPECT_EQ(f.head[39], 0x01);
    EXPECT_EQ(bytes(f.head.begin() + 12, f.head.begin() + 16), (bytes{0x44, 0x01, 0, 0}));
    std::vector<uint8_t> rr;
    h.build_rtcp_rr_pack(rr, false);
    EXPECT_EQ(bytes(rr.begin() + 12, rr.begin() + 16),
              (bytes{static_cast<uint8_t>(c.ssrc >> 24), static_cast<uint8_t>(c.ssrc >> 16),
                     static_cast<uint8_t>(c.ssrc >> 8), static_cast<uint8_t>(c.ssrc)}));
    EXPECT_EQ(bytes(rr.begin() + 20, rr.begin() + 24),
              (bytes{0, 0, static_cast<uint8_t>(c.seq >> 8), static_cast<uint8_t>(c.seq)})); // no wrap yet
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtpHeaderForms,
    ::testing::Values(rtp_form_case{"fixed_header_only", 0, -1, 0, 1, 8000, 0x11223344, 0},
                      rtp_form_case{"fifteen_csrcs", 15, -1, 0, 2, 8000, 0x11223344, 0},
                      rtp_form_case{"empty_extension", 0, 0, 0, 3, 8000, 0x11223344, 0},
                      rtp_form_case{"extension_of_100_words", 0, 100, 0, 4, 8000, 0x11223344, 0},
                      rtp_form_case{"padding_of_one", 0, -1, 1, 5, 8000, 0x11223344, 0},
                      rtp_form_case{"padding_of_255", 0, -1, 255, 6, 8000, 0x11223344, 0},
                      rtp_form_case{"highest_values_everywhere", 15, 255, 255, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 127},
                      rtp_form_case{"high_bits_of_every_byte", 8, 1, 128, 0x8080, 0x80808080, 0x80808080, 64}),
    [](const ::testing::TestParamInfo<rtp_form_case> &i) { return std::string(i.param.name); });

struct fu_case {
    const char *name;
    bool h265;
    uint8_t b0, b1, b2; // payload header (and FU header)
    rtsp::codec::nal_packet::kind_t kind;
    bool first, last, ends;
    char frame_type;
    uint8_t nal0, nal1; // the NAL header rebuilt for the frame
};

class FuHeaders : public ::testing::TestWithParam<fu_case> {};

TEST_P(FuHeaders, start_end_type_and_the_rebuilt_nal_header)
{
    const fu_case &c = GetParam();
    const uint8_t p[] = {c.b0, c.b1, c.b2, 0x55};
    const rtsp::codec::nal_packet r =
        c.h265 ? rtsp::codec::h265::parse_payload(p, sizeof p) : rtsp::codec::h264::parse_payload(p, sizeof p);
    ASSERT_EQ(r.kind, c.kind);
    if (c.kind != rtsp::codec::nal_packet::fragment && c.kind != rtsp::codec::nal_packet::whole)
        return;
    EXPECT_EQ(r.first_fragment, c.first);
    EXPECT_EQ(r.last_fragment, c.last);
    EXPECT_EQ(r.ends_picture, c.ends);
    EXPECT_EQ(r.frame_type, c.frame_type);
    EXPECT_EQ(r.nal_header[0], c.nal0);
    if (c.h265)
        EXPECT_EQ(r.nal_header[1], c.nal1);
}

using nk = rtsp::codec::nal_packet;
INSTANTIATE_TEST_SUITE_P(
    Table, FuHeaders,
    ::testing::Values(
        // H.264 FU-A: indicator F|NRI|28, header S|E|R|type; NAL header = NRI of the indicator, type of the header.
        fu_case{"h264_idr_start_nri3", false, 0x7C, 0x85, 0, nk::fragment, true, false, false, 'I', 0x65, 0},
        fu_case{"h264_idr_end_nri2", false, 0x5C, 0x45, 0, nk::fragment, false, true, true, 'I', 0x45, 0},
        fu_case{"h264_slice_middle_nri1", false, 0x3C, 0x01, 0, nk::fragment, false, false, false, 'P', 0x21, 0},
        fu_case{"h264_slice_end_nri0", false, 0x1C, 0x41, 0, nk::fragment, false, true, true, 'P', 0x01, 0},
        fu_case{"h264_start_and_end_at_once", false, 0x7C, 0xC1, 0, nk::fragment, true, true, true, 'P', 0x61, 0},
        fu_case{"h264_fragmented_sei_ends_nothing", false, 0x7C, 0xC6, 0, nk::fragment, true, true, false, 0, 0x66, 0},
        fu_case{"h264_reserved_bit_fails", false, 0x7C, 0xA5, 0, nk::fail, false, false, false, 0, 0, 0},
        fu_case{"h264_forbidden_bit_skips", false, 0xFC, 0x85, 0, nk::skip, false, false, false, 0, 0, 0},
        fu_case{"h264_single_nal_type_23", false, 0x77, 0x00, 0, nk::whole, false, false, false, 0, 0x77, 0},
        // H.265 FU: payload header F|49|layer|TID, FU header S|E|type; the NAL
        // header keeps F, layer id and TID and takes the FU's type.
        fu_case{"h265_idr_start_layer0_tid1", true, 0x62, 0x01, 0x93, nk::fragment, true, false, false, 'I', 0x26, 0x01},
        fu_case{"h265_cra_end_layer63_tid7", true, 0x63, 0xFF, 0x55, nk::fragment, false, true, true, 'I', 0x2B, 0xFF},
        fu_case{"h265_trail_middle_layer32_tid4", true, 0x63, 0x04, 0x01, nk::fragment, false, false, false, 'P', 0x03, 0x04},
        fu_case{"h265_rasl_end_layer1_tid2", true, 0x62, 0x0A, 0x49, nk::fragment, false, true, true, 'P', 0x12, 0x0A},
        fu_case{"h265_bla_start_and_end", true, 0x62, 0x01, 0xD0, nk::fragment, true, true, true, 'I', 0x20, 0x01},
        fu_case{"h265_fragmented_sei_ends_nothing", true, 0x62, 0x01, 0xE7, nk::fragment, true, true, false, 0, 0x4E, 0x01},
        fu_case{"h265_forbidden_bit_skips", true, 0xE2, 0x01, 0x93, nk::skip, false, false, false, 0, 0, 0},
        fu_case{"h265_single_nal_type_47", true, 0x5F, 0xFF, 0x00, nk::whole, false, false, false, 0, 0x5F, 0xFF}),
    [](const ::testing::TestParamInfo<fu_case> &i) { return std::string(i.param.name); });

struct jpeg_header_case {
    const char *name;
    uint8_t type;
    uint8_t q;
    uint8_t width8, height8;
    uint16_t restart; // used when type >= 64
    int inband_tables; // tables in the packet when q >= 128
    uint8_t sampling;
    std::size_t header_length;
    int inband_extra = 0; // table bytes beyond the whole tables: L need not be a multiple of 64
};

class JpegHeaders : public ::testing::TestWithParam<jpeg_header_case> {};

// The rebuilt header, read back marker by marker: its length (467 + 69 per
// table, 6 more with a restart interval), the tables, DRI and SOF0.
TEST_P(JpegHeaders, header_is_rebuilt_from_the_main_header_fields)
{
    const jpeg_header_case &c = GetParam();
    stream_handler h = jpeg_handler();
    bytes payload = {0, 0, 0, 0, c.type, c.q, c.width8, c.height8};
    if (c.type >= 64)
        append(payload, {static_cast<uint8_t>(c.restart >> 8), static_cast<uint8_t>(c.restart), 0xFF, 0xFF});
    bytes tables;
    if (c.q >= 128) {
        for (int i = 0; i < 64 * c.inband_tables + c.inband_extra; ++i)
            tables.push_back(static_cast<uint8_t>(i + 1));
        append(payload, {0, 0, 0, static_cast<uint8_t>(tables.size())});
        append(payload, tables);
    }
    append(payload, {0x12, 0x34});
    const run_result r = run(h, interleave({0, 26, 1, 3000, 1, true, payload}));
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 1u);
    const bytes &j = r.frames[0].payload;
    ASSERT_EQ(j.size(), c.header_length + 2);
    EXPECT_EQ(r.frames[0].u32(12), c.header_length + 2);
    EXPECT_EQ(bytes(j.end() - 2, j.end()), (bytes{0x12, 0x34}));
    const int n = c.q >= 128 ? c.inband_tables : 2;
    std::size_t at = 2;
    for (int t = 0; t < n; ++t) {
        ASSERT_EQ(bytes(j.begin() + at, j.begin() + at + 5), (bytes{0xFF, 0xDB, 0x00, 0x43, static_cast<uint8_t>(t)}));
        if (c.q >= 128)
            EXPECT_EQ(bytes(j.begin() + at + 5, j.begin() + at + 69), bytes(tables.begin() + 64 * t, tables.begin() + 64 * (t + 1)));
        else
            for (std::size_t k = at + 5; k < at + 69; ++k)
                ASSERT_TRUE(j[k] >= 1) << "tables are clamped to 1 to 255";
        at += 69;
    }
    if (c.type >= 64 && c.restart != 0) {
        EXPECT_EQ(bytes(j.begin() + at, j.begin() + at + 6),
                  (bytes{0xFF, 0xDD, 0x00, 0x04, static_cast<uint8_t>(c.restart >> 8), static_cast<uint8_t>(c.restart)}));
        at += 6;
    }
    const uint16_t w = static_cast<uint16_t>(c.width8 * 8);
    const uint16_t hgt = static_cast<uint16_t>(c.height8 * 8);
    const uint8_t q_chroma = n == 2 ? 1 : 0;
    EXPECT_EQ(bytes(j.begin() + at, j.begin() + at + 19),
              (bytes{0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<uint8_t>(hgt >> 8), static_cast<uint8_t>(hgt),
                     static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 0x03, 0x01, c.sampling, 0x00, 0x02, 0x11,
                     q_chroma, 0x03, 0x11, q_chroma}));
    EXPECT_EQ(r.frames[0].u16(32), w);
    EXPECT_EQ(r.frames[0].u16(34), hgt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegHeaders,
    ::testing::Values(jpeg_header_case{"type0_422_q1", 0, 1, 80, 60, 0, 0, 0x21, 605},
                      jpeg_header_case{"type1_420_q99", 1, 99, 80, 60, 0, 0, 0x22, 605},
                      jpeg_header_case{"largest_picture", 1, 50, 255, 255, 0, 0, 0x22, 605},
                      jpeg_header_case{"type64_restart_1", 64, 50, 40, 30, 1, 0, 0x21, 611},
                      jpeg_header_case{"type65_restart_65535", 65, 50, 40, 30, 0xFFFF, 0, 0x22, 611},
                      jpeg_header_case{"type64_restart_0", 64, 50, 40, 30, 0, 0, 0x21, 605},
                      jpeg_header_case{"inband_two_tables", 1, 255, 40, 30, 0, 2, 0x22, 605},
                      jpeg_header_case{"inband_one_table", 1, 128, 40, 30, 0, 1, 0x22, 536},
                      // L = 100: L / 64 tables, and the stream goes on.
                      jpeg_header_case{"inband_length_100", 1, 200, 40, 30, 0, 1, 0x22, 536, 36},
                      jpeg_header_case{"type127_restart", 127, 50, 40, 30, 0x1234, 0, 0x22, 611}),
    [](const ::testing::TestParamInfo<jpeg_header_case> &i) { return std::string(i.param.name); });

TEST(JpegTables, q_gives_the_factor_and_the_clamp)
{
    struct row {
        int q;
        uint8_t luma0, chroma0, luma63;
    } rows[] = {
        {1, 255, 255, 255},   // factor 5000: every entry clamped to 255
        {10, 80, 85, 255},    // factor 500
        {49, 16, 17, 101},    // factor 5000 / 49 = 102
        {50, 16, 17, 99},     // factor 100: the base tables
        {51, 16, 17, 97},     // factor 98
        {99, 1, 1, 2},        // factor 2
    };
    for (const row &r : rows) {
        uint8_t t[128];
        ASSERT_TRUE(rtsp::codec::jpeg::make_tables(r.q, t)) << r.q;
        EXPECT_EQ(t[0], r.luma0) << r.q;
        EXPECT_EQ(t[64], r.chroma0) << r.q;
        EXPECT_EQ(t[63], r.luma63) << r.q;
    }
    uint8_t t[128];
    EXPECT_FALSE(rtsp::codec::jpeg::make_tables(0, t));
    EXPECT_FALSE(rtsp::codec::jpeg::make_tables(100, t));
}

struct broken_case {
    const char *name;
    bytes stream;
    int error;
};

class BrokenStream : public ::testing::TestWithParam<broken_case> {};

TEST_P(BrokenStream, ends_with_the_error_of_its_kind)
{
    stream_handler h = h264_handler(true);
    EXPECT_EQ(run(h, GetParam().stream).error, GetParam().error);
}

bytes with_version(bytes unit, uint8_t first)
{
    unit[4] = first;
    return unit;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenStream,
    ::testing::Values(
        broken_case{"letter_x", bytes{'x', 0, 0, 0, 0}, stream_handler::err_framing},
        broken_case{"rtp_version_1", with_version(interleave({0, 96, 1, 0, 1, true, {0x41, 1}}), 0x40),
                    stream_handler::err_rtp_header},
        broken_case{"padding_eats_payload", with_version(interleave({0, 96, 1, 0, 1, true, {0x41, 9}}), 0xA0),
                    stream_handler::err_rtp_header},
        broken_case{"fu_a_reserved_bit", interleave({0, 96, 1, 0, 1, true, {0x7C, 0x25, 1}}), stream_handler::err_payload},
        broken_case{"fu_b", interleave({0, 96, 1, 0, 1, true, {0x1D, 0x85, 1}}), stream_handler::err_payload},
        broken_case{"unknown_channel", interleave({9, 96, 1, 0, 1, true, {0x41, 1}}), stream_handler::err_channel}),
    [](const ::testing::TestParamInfo<broken_case> &i) { return std::string(i.param.name); });

TEST(InterleavedStream, replies_rtcp_and_filtered_packets_are_skipped)
{
    stream_handler h(params(true, rtsp::kFlagPayloadTypeFilter));
    session_description d;
    d.video_payload_type = 96;
    d.audio_payload_type = 8;
    d.audio_codec = rtsp::rtsp_client::audio_pcma;
    d.audio_clock_rate = 8000;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0);
    bytes stream;
    const std::string reply = "RTSP/1.0 200 OK\r\nCSeq: 5\r\ncontent-length: 4\r\n\r\nbody";
    stream.insert(stream.end(), reply.begin(), reply.end());
    append(stream, interleave({1, 72, 1, 0, 1, false, bytes(20, 0)}));   // RTCP
    append(stream, interleave({2, 0, 1, 0, 1, false, bytes(20, 0)}));    // payload type 0: filtered out
    append(stream, interleave({0, 96, 1, 0, 1, true, {0x41, 0x01}}));
    // Byte by byte: the reply's body arrives in a later read.
    const run_result r = run(h, stream, 1);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].type(), 'P');
}

// ---- a camera that changes its source -------------------------------------

// One H.264 picture in one packet of a source: an IDR or a P slice.
struct source_packet {
    uint32_t ssrc;
    uint16_t seq;
    uint32_t ts;
    bool key;
};

struct source_case {
    const char *name;
    std::vector<source_packet> packets;
    std::vector<int> delivered;   // the packets whose pictures are handed on, in order
    uint64_t skipped;             // packets no filter let in
};

class SourceChange : public ::testing::TestWithParam<source_case> {};

// The track was set up with SSRC 1234: another source is followed once
// two of its packets came in sequence with none of the old one between
// them; what the filter skipped is no sign of life.
TEST_P(SourceChange, a_new_source_is_followed_after_its_probation)
{
    const source_case &c = GetParam();
    stream_handler h(params(false));
    session_description d;
    h.configure(d, "H264", 0, 1, 0x1234, 2, 3, 0);
    bytes stream;
    std::vector<bytes> payloads;
    for (std::size_t i = 0; i < c.packets.size(); ++i) {
        const source_packet &p = c.packets[i];
        const bytes payload = p.key ? bytes{0x65, 0x88, static_cast<uint8_t>(0x80 | i)}
                                    : bytes{0x41, 0x9a, static_cast<uint8_t>(i)};
        payloads.push_back(bytes{0, 0, 0, 1});
        append(payloads.back(), payload);
        append(stream, interleave({0, 96, p.seq, p.ts, p.ssrc, true, payload}));
    }
    const run_result r = run(h, stream);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.frames.size(), c.delivered.size());
    uint64_t last_time = 0;
    for (std::size_t i = 0; i < c.delivered.size(); ++i) {
        EXPECT_EQ(r.frames[i].payload, payloads[static_cast<std::size_t>(c.delivered[i])]) << i;
        // Media time goes on across the change of source, one picture a step.
        if (i > 0) {
            EXPECT_NEAR(static_cast<double>(r.frames[i].u64(24) - last_time), 1e6 * 3000 / 90000, 1.0) << i;
        }
        last_time = r.frames[i].u64(24);
    }
    EXPECT_EQ(h.units_accepted, c.packets.size() - c.skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceChange,
    ::testing::Values(
        // The encoder restarts: a new SSRC, numbering and timestamp base. Its
        // first packet waits out the probation, its second is followed, and
        // the picture goes on from the first one, kept meanwhile.
        source_case{"encoder_restart",
                    {{0x1234, 10, 0, true}, {0x1234, 11, 3000, false}, {0x1234, 12, 6000, false},
                     {0x5678, 900, 700000, true}, {0x5678, 901, 703000, false}, {0x5678, 902, 706000, true},
                     {0x5678, 903, 709000, false}},
                    {0, 1, 2, 3, 4, 5, 6}, 0},
        // A stray source between the track's own packets is never followed.
        source_case{"stray_source_between",
                    {{0x1234, 10, 0, true}, {0x9999, 50, 1, true}, {0x1234, 11, 3000, false}, {0x9999, 51, 2, true},
                     {0x1234, 12, 6000, false}, {0x9999, 52, 3, true}, {0x1234, 13, 9000, false}},
                    {0, 2, 4, 6}, 3},
        // Packets of another source out of sequence stay on probation.
        source_case{"foreign_source_out_of_sequence",
                    {{0x1234, 10, 0, true}, {0x5678, 100, 5, true}, {0x5678, 300, 6, true}, {0x5678, 200, 7, true},
                     {0x1234, 11, 3000, false}},
                    {0, 4}, 3}),
    [](const ::testing::TestParamInfo<source_case> &i) { return std::string(i.param.name); });

// A packet of another source on the audio channel, and then no audio at
// all: its probation keeps it only so long, and the bytes of the pictures
// after it go as each is handed over instead of piling up behind it.
TEST(SourceChange, a_source_that_sends_once_keeps_no_bytes_for_ever)
{
    stream_handler h(params(true));
    session_description d;
    d.audio_codec = rtsp::rtsp_client::audio_pcma;
    d.audio_clock_rate = 8000;
    h.configure(d, "H264", 0, 1, 0, 2, 3, 0x55);
    bytes stream = interleave({2, 8, 7, 160, 0x99, true, bytes(160, 0xD5)});
    constexpr int kPictures = 400;
    for (int i = 0; i < kPictures; ++i) {
        bytes nal = {0x41, 0x9a};
        nal.resize(1000, static_cast<uint8_t>(0x11 + i % 200));
        append(stream, interleave({0, 96, static_cast<uint16_t>(i), 3000u * static_cast<uint32_t>(i), 1, true, nal}));
    }
    bytes buffer = stream;
    rtsp::frame_views views;
    bool facts = false;
    bool taken = true;
    int frames = 0;
    int kept = 0;
    for (;;) {
        const int r = h.parse(buffer.data(), buffer.size(), views, taken, facts);
        ASSERT_GE(r, 0);
        if (views.empty()) {
            kept = r;
            break;
        }
        ++frames;
        taken = true;
    }
    EXPECT_EQ(frames, kPictures);
    EXPECT_LT(kept, 300 * 1000) << "bytes kept behind the lone packet";
}

// The report block as RFC 3550 counts it: the extended highest sequence
// number with its real wraps (A.1), the packets lost (A.3) and LSR/DLSR from
// the last sender report (A.8). Fixed loss fields and a sequence always in
// cycle 1 told a camera of losses that never happened and hid the real ones.
TEST(RtcpReport, wraps_losses_and_the_last_sender_report)
{
    stream_handler h = h264_handler();
    bytes stream;
    // 65534, 65535, then 1 to 12 after the wrap: 0 is lost.
    for (int i = 65534; i <= 65536 + 12; ++i)
        if (i != 65536)
            append(stream, interleave({0, 96, static_cast<uint16_t>(i), 3000u * static_cast<uint32_t>(i), 0x0BADCAFE,
                                       true, {0x41, 1}}));
    // A sender report with NTP time 0x11223344.55667788 on the video RTCP channel.
    const bytes sr = {0x80, 200, 0, 6, 0x0B, 0xAD, 0xCA, 0xFE, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes rtcp = {0x24, 1, 0, static_cast<uint8_t>(sr.size())};
    append(rtcp, sr);
    append(stream, rtcp);
    run(h, stream);
    std::vector<uint8_t> rr;
    h.build_rtcp_rr_pack(rr, true);
    EXPECT_EQ(bytes(rr.begin() + 20, rr.begin() + 24), (bytes{0, 1, 0, 12})); // one real wrap
    EXPECT_EQ(bytes(rr.begin() + 17, rr.begin() + 20), (bytes{0, 0, 1}));    // one packet lost
    EXPECT_EQ(rr[16], 256 / 15);                                             // 1 in 15 this interval
    EXPECT_EQ(bytes(rr.begin() + 24, rr.begin() + 28), bytes(4, 0));          // no jitter claimed
    EXPECT_EQ(bytes(rr.begin() + 28, rr.begin() + 32), (bytes{0x33, 0x44, 0x55, 0x66})); // LSR
    const uint32_t dlsr = static_cast<uint32_t>(rr[32] << 24 | rr[33] << 16 | rr[34] << 8 | rr[35]);
    EXPECT_LT(dlsr, 65536u * 5); // 1/65536 s since the report arrived
    h.build_rtcp_rr_pack(rr, true);
    EXPECT_EQ(rr[16], 0); // nothing new lost since the last report
    EXPECT_EQ(bytes(rr.begin() + 17, rr.begin() + 20), (bytes{0, 0, 1})); // the total stays
    EXPECT_EQ(h.packets_lost, 1u);
}

// Below the wrap the cycle count stays 0: the sequence number is reported as
// it came, and a stream with no sender report leaves LSR and DLSR at 0.
TEST(RtcpReport, no_wrap_no_loss_and_no_sender_report_leave_their_fields_zero)
{
    stream_handler h = h264_handler();
    bytes stream;
    for (uint16_t i = 100; i <= 110; ++i)
        append(stream, interleave({0, 96, i, 3000u * i, 0x0BADCAFE, true, {0x41, 1}}));
    run(h, stream);
    std::vector<uint8_t> rr;
    h.build_rtcp_rr_pack(rr, true);
    EXPECT_EQ(bytes(rr.begin() + 16, rr.begin() + 20), bytes(4, 0));
    EXPECT_EQ(bytes(rr.begin() + 20, rr.begin() + 24), (bytes{0, 0, 0, 110}));
    EXPECT_EQ(bytes(rr.begin() + 24, rr.begin() + 36), bytes(12, 0));
}

// The CNAME is 96 random bits (RFC 7022), new for each session: the login
// name told every camera who runs the client, and two clients of one user
// sent the same CNAME, which a server takes as one participant.
TEST(RtcpReport, random_cname_no_loss_no_jitter_and_the_last_source)
{
    stream_handler h = h264_handler();
    bytes stream = interleave({0, 96, 4660, 0, 0x0BADCAFE, true, {0x41, 1}});
    ASSERT_EQ(run(h, stream).frames.size(), 1u);
    std::vector<uint8_t> rr;
    h.build_rtcp_rr_pack(rr, true);
    const std::string cname = h.cname();
    ASSERT_EQ(cname.size(), 16u); // 12 bytes in Base64, no padding
    for (const char c : cname)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/') << cname;
    const passwd *pw = getpwuid(getuid());
    if (pw && pw->pw_name && *pw->pw_name) {
        EXPECT_EQ(cname.find(pw->pw_name), std::string::npos);
    }
    EXPECT_NE(h264_handler().cname(), cname);
    const std::size_t n = cname.size();
    const std::size_t pad = 4 - (10 + n) % 4; // null octets up to a 32-bit boundary, at least one
    ASSERT_EQ(rr.size(), 64u);
    EXPECT_EQ(rr[0], 0x24);
    EXPECT_EQ(rr[1], 1);
    EXPECT_EQ(std::size_t((rr[2] << 8) | rr[3]), 42 + n + pad); // 60
    EXPECT_EQ(rr[5], 201);
    EXPECT_EQ(bytes(rr.begin() + 12, rr.begin() + 16), (bytes{0x0B, 0xAD, 0xCA, 0xFE}));
    EXPECT_EQ(bytes(rr.begin() + 16, rr.begin() + 20), (bytes{0, 0, 0, 0})); // nothing lost
    EXPECT_EQ(bytes(rr.begin() + 20, rr.begin() + 24), (bytes{0, 0, 0x12, 0x34})); // no wrap yet
    EXPECT_EQ(bytes(rr.begin() + 24, rr.begin() + 28), (bytes{0, 0, 0, 0})); // no jitter claimed
    EXPECT_EQ(rr[37], 202);
    EXPECT_EQ(std::size_t((rr[38] << 8) | rr[39]), (10 + n + pad) / 4 - 1);
    EXPECT_EQ(rr[44], 1);
    EXPECT_EQ(rr[45], n);
    EXPECT_EQ(std::string(rr.begin() + 46, rr.begin() + 46 + std::ptrdiff_t(n)), cname);
    for (std::size_t i = 46 + n; i < rr.size(); ++i)
        EXPECT_EQ(rr[i], 0) << i;
    std::vector<uint8_t> audio;
    h.build_rtcp_rr_pack(audio, false);
    EXPECT_EQ(audio[1], 3);
    EXPECT_EQ(bytes(audio.begin() + 12, audio.begin() + 16), (bytes{0, 0, 0, 0})); // nothing received yet
    EXPECT_EQ(bytes(audio.begin() + 20, audio.begin() + 24), (bytes{0, 0, 0, 0}));
}

} // namespace
