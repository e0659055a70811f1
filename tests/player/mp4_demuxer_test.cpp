// The MP4 demuxer on small hand-built files: a recording with its free tag of
// frame heads and a fragmented file, each whole and with one damage at a time
// (hostile box trees, tables that disagree, samples outside the file).
#include "mp4/mp4_demuxer.h"
#include "record/KvFrameHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
std::string be16(uint32_t v)
{
    return std::string{char(v >> 8), char(v)};
}
std::string be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string be64(uint64_t v)
{
    return be32(uint32_t(v >> 32)) + be32(uint32_t(v));
}
const std::string kVf(4, '\0'); // version and flags

// An empty payload leaves the box out (the reader skips empty boxes anyway).
std::string box(const char *type, const std::string &payload)
{
    return payload.empty() ? std::string() : be32(uint32_t(8 + payload.size())) + type + payload;
}

constexpr int kSamples = 3;
constexpr uint32_t kSampleSize = 12;
constexpr uint64_t kStart = 1700000000000000ull;
constexpr uint64_t kStep = 40000;
constexpr uint32_t kFirstSample = 28 + 8 + 8; // ftyp, empty free box, mdat header

// One length-prefixed NAL unit of 8 bytes.
std::string sample(int i)
{
    return be32(8) + std::string{0x65, char(i), 2, 3, 4, 5, 6, 7};
}

std::string ftyp()
{
    return box("ftyp", std::string("isom") + be32(512) + "isomiso2mp41");
}

std::string videoEntry(uint16_t w, uint16_t h)
{
    return be32(86) + "avc1" + std::string(6, '\0') + be16(1) + std::string(16, '\0') + be16(w) + be16(h)
           + be32(0x00480000) + be32(0x00480000) + be32(0) + be16(1) + std::string(32, '\0') + be16(24) + be16(0xFFFF);
}

std::string tkhd(uint32_t id)
{
    return kVf + be32(0) + be32(0) + be32(id) + std::string(68, '\0');
}
std::string mdhd(uint32_t timescale)
{
    return kVf + be32(0) + be32(0) + be32(timescale) + be32(0) + be16(0x55C4) + be16(0);
}
std::string hdlr(const char *kind)
{
    return kVf + be32(0) + kind + std::string(12, '\0') + "VideoHandler" + std::string(1, '\0');
}

std::string headRecord(int i, char type = 0)
{
    KvFrameHead h{};
    std::memcpy(h.magic, "KvFm", 4);
    h.frame_type = type ? type : i == 0 ? 'I' : 'P';
    h.encode_type = 2;
    h.FrameNo = uint32_t(i);
    h.FrameSize = kSampleSize;
    h.time_stamp = h.time_stamp2 = kStart + kStep * uint64_t(i);
    h.video.width = 320;
    h.video.height = 240;
    return std::string(reinterpret_cast<const char *>(&h), sizeof h) + sample(i).substr(0, 8);
}

// A recording as mp4_muxer lays it out, box by box; each test case damages one box.
struct Recording {
    std::string mdatType = "mdat";
    std::string tkhd = ::tkhd(1);
    std::string mdhd = ::mdhd(90000);
    std::string hdlr = ::hdlr("vide");
    std::string stsd = kVf + be32(1) + videoEntry(320, 240);
    std::string stts = kVf + be32(1) + be32(kSamples) + be32(3600);
    std::string stss = kVf + be32(1) + be32(1);
    std::string stsz = kVf + be32(kSampleSize) + be32(kSamples);
    std::string stsc = kVf + be32(1) + be32(1) + be32(kSamples) + be32(1);
    std::string stco = kVf + be32(1) + be32(kFirstSample);
    std::string beforeMoov;    // top-level boxes between mdat and moov
    std::string insideStbl;    // extra boxes at the end of stbl
    int nest = 0;              // containers wrapped around the trak inside moov
    int records = kSamples;    // frame-head records in the free tag
    bool freeTag = true;
    std::string types = "IPP"; // the frame type each head record names

    std::string bytes() const
    {
        std::string samples;
        for (int i = 0; i < kSamples; ++i)
            samples += sample(i);
        std::string out = ftyp() + be32(8) + "free" + be32(uint32_t(8 + samples.size())) + mdatType + samples;
        const std::string stbl = box("stsd", stsd) + box("stts", stts) + box("stss", stss) + box("stsz", stsz)
                                 + box("stsc", stsc) + box("stco", stco) + insideStbl;
        std::string trak = box("trak", box("tkhd", tkhd)
                                           + box("mdia", box("mdhd", mdhd) + box("hdlr", hdlr)
                                                             + box("minf", box("stbl", stbl))));
        for (int i = 0; i < nest; ++i)
            trak = box("dinf", trak);
        out += beforeMoov + box("moov", box("mvhd", kVf + std::string(96, '\0')) + trak);
        if (freeTag) {
            std::string heads;
            for (int i = 0; i < records; ++i)
                heads += headRecord(i, types[size_t(i)]);
            out += box("free", be32(1) + be32(0) + be32(1) + be32(kSamples) + be32(uint32_t(heads.size())) + be32(0)
                                   + be64(out.size() + 16) + heads);
        }
        return out;
    }
};

std::string writeTemp(const std::string &name, const std::string &bytes)
{
    const std::string path = ::testing::TempDir() + "demuxer_" + name + ".mp4";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct RecordingCase {
    const char *name;
    std::function<void(Recording &)> damage;
    int open; // result of open
};

void PrintTo(const RecordingCase &c, std::ostream *os)
{
    *os << c.name;
}

class DemuxRecording : public ::testing::TestWithParam<RecordingCase> {};
} // namespace

TEST_P(DemuxRecording, opens_only_files_whose_tables_and_heads_agree)
{
    Recording r;
    GetParam().damage(r);
    const std::string path = writeTemp(GetParam().name, r.bytes());
    mp4_demuxer d;
    ASSERT_EQ(d.open(path.c_str()), GetParam().open);
    if (GetParam().open != 0)
        return;
    // An accepted file hands out every sample once, with its stored head and
    // the length prefix turned into a start code.
    std::vector<uint8_t> buf(1024);
    for (int i = 0; i < kSamples; ++i) {
        int size = int(buf.size());
        ASSERT_EQ(d.ReadFrame(buf.data(), size), 0) << i;
        ASSERT_EQ(size, 40 + int(kSampleSize)) << i;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()), 40), headRecord(i).substr(0, 40)) << i;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()) + 40, 12),
                  std::string("\0\0\0\1", 4) + sample(i).substr(4)) << i;
    }
    int size = int(buf.size());
    EXPECT_EQ(d.ReadFrame(buf.data(), size), -1);
    EXPECT_EQ(d.GetKeyFrameCount(), 1);
    uint64_t s = 0, e = 0;
    ASSERT_EQ(d.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(e, kStart + 2 * kStep);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemuxRecording,
    ::testing::Values(
        RecordingCase{"whole", [](Recording &) {}, 0},
        RecordingCase{"per_sample_sizes_and_no_stss",
                      [](Recording &r) {
                          r.stsz = kVf + be32(0) + be32(kSamples) + be32(12) + be32(12) + be32(12);
                          r.stss.clear();
                      },
                      0},
        // Chunks that offer more samples than stsz counts stop at stsz's count.
        RecordingCase{"chunk_holds_more_than_stsz",
                      [](Recording &r) { r.stsc = kVf + be32(1) + be32(1) + be32(10) + be32(1); }, 0},
        // Tables outside a track are never used, however damaged.
        RecordingCase{"hostile_tables_outside_track",
                      [](Recording &r) {
                          r.beforeMoov = box("stsz", kVf + be32(0) + be32(0x7FFFFFFF)) + box("stts", kVf + be32(0xFFFFFFFF))
                                         + box("stsd", kVf + be32(0xFFFFFFFF));
                      },
                      0},
        RecordingCase{"nesting_at_the_limit", [](Recording &r) { r.nest = 11; }, 0},
        RecordingCase{"nesting_past_the_limit", [](Recording &r) { r.nest = 12; }, -1},
        // Tables that disagree.
        RecordingCase{"stsz_counts_more_than_the_chunks_hold",
                      [](Recording &r) { r.stsz = kVf + be32(kSampleSize) + be32(kSamples + 1); }, -1},
        RecordingCase{"stsc_gives_chunks_no_samples",
                      [](Recording &r) { r.stsc = kVf + be32(1) + be32(1) + be32(0) + be32(1); }, -1},
        RecordingCase{"stco_without_chunks", [](Recording &r) { r.stco = kVf + be32(0); }, -1},
        // Forged counts: a constant size with a huge count, per-sample lists
        // and run tables longer than their box.
        RecordingCase{"constant_size_with_forged_count",
                      [](Recording &r) {
                          r.stsz = kVf + be32(1) + be32(0xFFFFFFFF);
                          r.stsc = kVf + be32(1) + be32(1) + be32(0xFFFFFFFF) + be32(1);
                      },
                      -1},
        RecordingCase{"stsz_list_shorter_than_count",
                      [](Recording &r) { r.stsz = kVf + be32(0) + be32(kSamples) + be32(12) + be32(12); }, -1},
        RecordingCase{"stts_count_beyond_box", [](Recording &r) { r.stts = kVf + be32(0x10000000) + be32(3); }, -1},
        RecordingCase{"stco_count_beyond_box", [](Recording &r) { r.stco = kVf + be32(2) + be32(kFirstSample); }, -1},
        RecordingCase{"sample_outside_file", [](Recording &r) { r.stco = kVf + be32(1) + be32(0xFFFFFF00); }, -1},
        RecordingCase{"missing_stsz", [](Recording &r) { r.stsz.clear(); }, -1},
        // Frame heads.
        RecordingCase{"fewer_head_records_than_samples", [](Recording &r) { r.records = kSamples - 1; }, -1},
        RecordingCase{"free_tag_without_entries", [](Recording &r) { r.records = 0; }, -1},
        RecordingCase{"tag_for_another_track", [](Recording &r) { r.tkhd = tkhd(7); }, -1},
        // What the file as a whole lacks.
        RecordingCase{"no_free_tag", [](Recording &r) { r.freeTag = false; }, -2},
        RecordingCase{"no_mdat", [](Recording &r) { r.mdatType = "junk"; }, -1},
        RecordingCase{"no_video_track", [](Recording &r) { r.hdlr = hdlr("soun"); }, -1},
        RecordingCase{"box_smaller_than_its_header", [](Recording &r) { r.beforeMoov = be32(4) + "junk"; }, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// A recording with one sample whose NAL length the bytes after it cannot
// hold (a damaged block): that sample is passed over, its neighbours are
// handed out, and the file ends after the last one, not at the damage.
TEST(DemuxRecordingDamage, a_sample_whose_nal_lengths_do_not_hold_is_passed_over)
{
    std::string bytes = Recording().bytes();
    bytes.replace(kFirstSample + kSampleSize, 4, be32(0xffffffffu));
    const std::string path = writeTemp("damaged_sample", bytes);
    mp4_demuxer d;
    ASSERT_EQ(d.open(path.c_str()), 0);
    std::vector<uint8_t> buf(1024);
    for (int i : {0, 2}) {
        int size = int(buf.size());
        ASSERT_EQ(d.ReadFrame(buf.data(), size), 0) << i;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()), 40), headRecord(i).substr(0, 40)) << i;
    }
    int size = int(buf.size());
    EXPECT_EQ(d.ReadFrame(buf.data(), size), -1);
}

namespace {
// A fragmented file: moov with empty tables and a trex, then one moof with
// a traf of two samples and the mdat they point into.
struct Fragmented {
    uint32_t tfhdTrack = 1;
    bool trex = true;
    uint32_t samples = 2;
    uint32_t defaultSize = kSampleSize; // trex default sample size
    uint32_t audioEntryRate = 0; // non-zero: add an AAC-less audio track ("alaw")
    int fragments = 1;           // of two samples each, a key frame first
    // Non-empty: which samples are sync samples ('k'), one letter a sample,
    // given in the runs sample by sample.
    std::string keys;
    // Where each fragment's moof and its mdat begin in bytes().
    mutable std::vector<size_t> moofAt, mdatAt;

    std::string bytes() const
    {
        const std::string emptyTables = box("stts", kVf + be32(0)) + box("stsc", kVf + be32(0))
                                        + box("stsz", kVf + be32(0) + be32(0)) + box("stco", kVf + be32(0));
        const std::string stbl = box("stsd", kVf + be32(1) + videoEntry(320, 240)) + emptyTables;
        std::string moov = box("mvhd", kVf + std::string(96, '\0'))
                           + box("trak", box("tkhd", tkhd(1))
                                             + box("mdia", box("mdhd", mdhd(90000)) + box("hdlr", hdlr("vide"))
                                                               + box("minf", box("stbl", stbl))));
        if (audioEntryRate) {
            const std::string entry = be32(36) + "alaw" + std::string(6, '\0') + be16(1) + std::string(8, '\0')
                                      + be16(1) + be16(16) + be32(0) + be16(uint16_t(audioEntryRate)) + be16(0);
            moov += box("trak", box("tkhd", tkhd(2))
                                    + box("mdia", box("mdhd", mdhd(8000)) + box("hdlr", hdlr("soun"))
                                                      + box("minf", box("stbl", box("stsd", kVf + be32(1) + entry)
                                                                                    + emptyTables))));
        }
        if (trex)
            moov += box("mvex", box("trex", kVf + be32(1) + be32(1) + be32(3600) + be32(defaultSize) + be32(0x01010000)));
        std::string out = ftyp() + box("moov", moov);
        // trun: data offset and first-sample flags present; the rest from trex.
        const std::string tfhd = be32(0x020000) + be32(tfhdTrack);
        moofAt.clear();
        mdatAt.clear();
        for (int n = 0; n < fragments; ++n) {
            const std::string tfdt = be32(0x01000000) + be64(uint64_t(n) * 2 * 3600);
            const auto moofWith = [&](uint32_t dataOffset) {
                std::string trun = be32(0x000005) + be32(samples) + be32(dataOffset) + be32(0x02000000);
                if (!keys.empty()) {
                    trun = be32(0x000401) + be32(samples) + be32(dataOffset);
                    for (uint32_t i = 0; i < samples; ++i)
                        trun += be32(keys.at(size_t(2 * n) + i) == 'k' ? 0x02000000 : 0x01010000);
                }
                return box("moof", box("mfhd", kVf + be32(uint32_t(n + 1)))
                                       + box("traf", box("tfhd", tfhd) + box("tfdt", tfdt) + box("trun", trun)));
            };
            const std::string moof = moofWith(uint32_t(moofWith(0).size() + 8));
            std::string data;
            for (int i = 0; i < 2; ++i)
                data += sample(2 * n + i);
            moofAt.push_back(out.size());
            mdatAt.push_back(out.size() + moof.size());
            out += moof + box("mdat", data);
        }
        return out;
    }
};

struct FragmentCase {
    const char *name;
    std::function<void(Fragmented &)> damage;
    int open;
};
void PrintTo(const FragmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class DemuxFragments : public ::testing::TestWithParam<FragmentCase> {};
} // namespace

TEST_P(DemuxFragments, reads_fragments_through_trex_tfhd_tfdt_and_trun)
{
    Fragmented f;
    GetParam().damage(f);
    const std::string path = writeTemp(std::string("frag_") + GetParam().name, f.bytes());
    mp4_demuxer d;
    ASSERT_EQ(d.open(path.c_str()), GetParam().open);
    if (GetParam().open != 0)
        return;
    std::vector<uint8_t> buf(1024);
    for (int i = 0; i < 2; ++i) {
        int size = int(buf.size());
        ASSERT_EQ(d.ReadFrame(buf.data(), size), 0) << i;
        KvFrameHead h;
        std::memcpy(&h, buf.data(), sizeof h);
        EXPECT_EQ(h.frame_type, i == 0 ? 'I' : 'P') << i;
        EXPECT_EQ(h.encode_type, 2) << i;
        EXPECT_EQ(h.time_stamp, uint64_t(i) * kStep) << i;
        EXPECT_EQ(h.video.width, 320) << i;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()) + 40, 12),
                  std::string("\0\0\0\1", 4) + sample(i).substr(4)) << i;
    }
    int size = int(buf.size());
    EXPECT_EQ(d.ReadFrame(buf.data(), size), -1);
    EXPECT_EQ(d.GetKeyFrameCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemuxFragments,
    ::testing::Values(FragmentCase{"whole", [](Fragmented &) {}, 0},
                      // A run that lists a sample past the file's end (a file cut in its
                      // last fragment) keeps the samples on disk.
                      FragmentCase{"trun_past_end_of_file", [](Fragmented &f) { f.samples = 3; }, 0},
                      // Samples of no size would never run past the file: their count is capped by it.
                      FragmentCase{"more_samples_than_file_bytes",
                                   [](Fragmented &f) {
                                       f.defaultSize = 0;
                                       f.samples = 100000;
                                   },
                                   -1},
                      FragmentCase{"tfhd_of_unknown_track", [](Fragmented &f) { f.tfhdTrack = 9; }, -1},
                      // Without a trex for the video track the file is neither kind: no free box, -2.
                      FragmentCase{"no_trex", [](Fragmented &f) { f.trex = false; }, -2},
                      // An audio track whose entry gives no codec makes the file unusable.
                      FragmentCase{"audio_without_codec", [](Fragmented &f) { f.audioEntryRate = 8000; }, -1}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {
// Three fragments with one damage; what a read from the start hands out.
struct FragmentDamage {
    const char *name;
    std::function<void(std::string &bytes, const Fragmented &f)> damage;
    std::vector<int> samples; // the samples read, in order (0 to 5)
};
void PrintTo(const FragmentDamage &c, std::ostream *os)
{
    *os << c.name;
}
void overwrite(std::string &bytes, size_t at, const std::string &with)
{
    bytes.replace(at, with.size(), with);
}
class DemuxDamagedFragments : public ::testing::TestWithParam<FragmentDamage> {};
} // namespace

// A damaged block in a fragmented file (a bad sector) loses what it holds and
// no more: a sample whose NAL lengths do not hold is passed over, a fragment
// whose head or tables are damaged is left out, and the samples after them
// are read, each with its own number and time (the gap shows in the numbers).
TEST_P(DemuxDamagedFragments, the_samples_around_the_damage_are_read)
{
    Fragmented f;
    f.fragments = 3;
    std::string bytes = f.bytes();
    GetParam().damage(bytes, f);
    const std::string path = writeTemp(std::string("frag_damaged_") + GetParam().name, bytes);
    mp4_demuxer d;
    ASSERT_EQ(d.open(path.c_str()), 0);
    std::vector<int> read;
    std::vector<uint8_t> buf(1024);
    uint32_t lastNo = 0;
    for (int i = 0; i < 10; ++i) {
        int size = int(buf.size());
        if (d.ReadFrame(buf.data(), size) != 0)
            break;
        KvFrameHead h;
        std::memcpy(&h, buf.data(), sizeof h);
        const int n = int(h.time_stamp / kStep);
        // A gap in the numbers where samples are missing, and only there.
        if (!read.empty()) {
            EXPECT_GT(h.FrameNo, lastNo) << "sample " << n;
            EXPECT_EQ(h.FrameNo == lastNo + 1, n == read.back() + 1) << "the number of sample " << n;
        }
        lastNo = h.FrameNo;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()) + 40, 12),
                  std::string("\0\0\0\1", 4) + sample(n).substr(4))
            << "sample " << n;
        EXPECT_EQ(h.frame_type, n % 2 == 0 ? 'I' : 'P') << "sample " << n;
        read.push_back(n);
    }
    EXPECT_EQ(read, GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemuxDamagedFragments,
    ::testing::Values(
        FragmentDamage{"whole", [](std::string &, const Fragmented &) {}, {0, 1, 2, 3, 4, 5}},
        FragmentDamage{"nal_length_of_a_sample",
                       [](std::string &b, const Fragmented &f) { overwrite(b, f.mdatAt[1] + 8 + 12, be32(0xffffffffu)); },
                       {0, 1, 2, 4, 5}},
        FragmentDamage{"head_of_the_middle_fragment",
                       [](std::string &b, const Fragmented &f) { overwrite(b, f.moofAt[1], std::string(8, '\xff')); },
                       {0, 1, 4, 5}},
        FragmentDamage{"head_of_the_first_fragment",
                       [](std::string &b, const Fragmented &f) { overwrite(b, f.moofAt[0], std::string(8, '\xff')); },
                       {2, 3, 4, 5}},
        // The run's sample count (after its head, flags and count fields).
        FragmentDamage{"run_of_the_middle_fragment",
                       [](std::string &b, const Fragmented &f) {
                           const size_t trun = b.find("trun", f.moofAt[1]);
                           overwrite(b, trun + 8, be32(0x7fffffffu));
                       },
                       {0, 1, 4, 5}},
        FragmentDamage{"size_of_the_middle_data_past_the_file_end",
                       [](std::string &b, const Fragmented &f) { overwrite(b, f.mdatAt[1], be32(0xfffffff0u)); },
                       {0, 1, 2, 3, 4, 5}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {
// A move by time in a recording of three samples (frame types as its heads
// name them, kStep apart from kStart) or a fragmented file of six (sync
// samples as marked, kStep apart from 0).
struct SeekCase {
    const char *name;
    bool fragmented;
    const char *keys;  // plain: the heads' types; fragmented: 'k' for a sync sample
    int64_t atUs;      // from the file's first time
    int lands;         // the sample read next; -1: refused, the reader left where it was
};
void PrintTo(const SeekCase &c, std::ostream *os)
{
    *os << c.name;
}
class DemuxSeek : public ::testing::TestWithParam<SeekCase> {};
constexpr int64_t kHourUs = 3600ll * 1000000;
} // namespace

// The reader lands on the key frame at or before the time, the picture at
// the time decoding from it; past the last key frame on the last one;
// before the first key frame on the first. Past the picture shown last an
// other writer's fragmented file has nothing to show and refuses, as the
// general readers do; the own recordings land on their last key frame. A file
// with no key frame has nowhere to land: the move is refused and the reader
// reads on from where it was, so the play shows no jump the operator did
// not ask for.
TEST_P(DemuxSeek, lands_on_a_key_frame_or_refuses_and_stays)
{
    const SeekCase &c = GetParam();
    std::string bytes;
    uint64_t first = 0;
    int samples = 0;
    if (c.fragmented) {
        Fragmented f;
        f.fragments = 3;
        f.keys = c.keys;
        bytes = f.bytes();
        samples = 6;
    } else {
        Recording r;
        r.types = c.keys;
        bytes = r.bytes();
        first = kStart;
        samples = kSamples;
    }
    const std::string path = writeTemp(std::string("seek_") + c.name, bytes);
    mp4_demuxer d;
    ASSERT_EQ(d.open(path.c_str()), 0);
    const std::string keys = c.keys;
    const int keyCount = c.fragmented ? int(std::count(keys.begin(), keys.end(), 'k'))
                                      : int(std::count_if(keys.begin(), keys.end(), [](char t) { return t != 'P'; }));
    EXPECT_EQ(d.GetKeyFrameCount(), keyCount);
    std::vector<uint8_t> buf(1024);
    const auto nextSample = [&] {
        int size = int(buf.size());
        if (d.ReadFrame(buf.data(), size) != 0)
            return -1;
        KvFrameHead h;
        std::memcpy(&h, buf.data(), sizeof h);
        return int((h.time_stamp - first) / kStep);
    };
    ASSERT_EQ(nextSample(), 0);
    const uint64_t at = c.atUs < 0 && uint64_t(-c.atUs) > first ? 0 : uint64_t(int64_t(first) + c.atUs);
    EXPECT_EQ(d.SeekByTime(at), c.lands < 0 ? -1 : 0);
    EXPECT_EQ(nextSample(), c.lands < 0 ? 1 : c.lands);
    EXPECT_LT(c.lands, samples);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemuxSeek,
    ::testing::Values(
        SeekCase{"plain_inside_the_last_group", false, "IPP", int64_t(kStep), 0},
        SeekCase{"plain_before_the_file", false, "PIP", -kHourUs, 1},
        SeekCase{"plain_before_the_first_key_frame", false, "PIP", 0, 1},
        SeekCase{"plain_between_key_frames", false, "IPI", int64_t(kStep), 0},
        SeekCase{"plain_at_a_key_frame", false, "IPI", 2 * int64_t(kStep), 2},
        SeekCase{"plain_past_the_end", false, "IPI", kHourUs, 2},
        SeekCase{"plain_without_a_key_frame", false, "PPP", 0, -1},
        SeekCase{"plain_without_a_key_frame_past_the_end", false, "PPP", kHourUs, -1},
        SeekCase{"fragmented_between_key_frames", true, "k-k-k-", int64_t(kStep) + 10000, 0},
        SeekCase{"fragmented_just_before_a_key_frame", true, "k-k-k-", 2 * int64_t(kStep) - 1, 0},
        SeekCase{"fragmented_at_a_key_frame", true, "k-k-k-", 2 * int64_t(kStep), 2},
        SeekCase{"fragmented_before_the_first_key_frame", true, "--k-k-", 0, 2},
        SeekCase{"fragmented_past_the_end", true, "k-k-k-", kHourUs, -1},
        SeekCase{"fragmented_inside_the_last_group", true, "k-----", int64_t(kStep), 0},
        SeekCase{"fragmented_without_a_key_frame", true, "------", 0, -1},
        SeekCase{"fragmented_without_a_key_frame_past_the_end", true, "------", kHourUs, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Demuxer, reopening_and_closing_release_the_box_tree)
{
    const std::string path = writeTemp("reopen", Recording().bytes());
    mp4_demuxer d;
    ASSERT_EQ(d.open(path.c_str()), 0);
    ASSERT_NE(d.root_atom(), nullptr);
    EXPECT_NE(const_cast<atom_basic *>(d.root_atom())->find_child_atom("stsz"), nullptr);
    ASSERT_EQ(d.open(path.c_str()), 0);
    EXPECT_EQ(d.close(), 0);
    EXPECT_EQ(d.root_atom(), nullptr);
    EXPECT_EQ(d.video_track(), nullptr);
    std::vector<uint8_t> buf(1024);
    int size = int(buf.size());
    EXPECT_EQ(d.ReadFrame(buf.data(), size), -1);
}
