// Readers of the sample-table boxes and of "esds": well-formed tables, cut
// payloads and counts that claim more entries than the box holds.
#include "mp4/mp4_atoms.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
// Casting to char keeps the low eight bits, so anything above 16 bits is dropped: 0x12345 gives
// the bytes 0x23 0x45.
std::string be16(uint32_t v)
{
    return std::string{char(v >> 8), char(v)};
}
std::string be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// The high word goes first: 0x100000010 becomes 00 00 00 01 00 00 00 10.
std::string be64(uint64_t v)
{
    return be32(uint32_t(v >> 32)) + be32(uint32_t(v));
}
// Built from a count because a "\0\0\0\0" literal would end at its first NUL and give an empty
// string.
const std::string kVf(4, '\0'); // version and flags

// Every call rewrites the same path, so a payload lasts only until the next call. The stream is a
// temporary that closes at the end of its statement, which puts the bytes on disk before the path
// is returned.
std::string tempFile(const std::string &content)
{
    const std::string path = ::testing::TempDir() + "sample_table.bin";
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Reads `box` from a file holding `payload`; `claimed` is the size handed to
// the reader (the payload size unless a test lies about it).
void readFrom(mp4file &f, atom_basic &box, const std::string &payload, atom_trak *t, int64_t claimed = -1)
{
    const std::string path = tempFile(payload);
    // A failed ASSERT leaves this helper only; the calling test goes on and then fails on its own
    // expectations about the box.
    ASSERT_EQ(f.open(path.c_str(), true), 0);
    // The file starts right at the payload, with no size and type in front of it, so the size
    // given to read() leaves out the 8-byte box head. Any negative claim stands for the true
    // payload size.
    box.read(claimed < 0 ? int64_t(payload.size()) : claimed, t);
    f.close();
}

// The claim comes last and has a default, so a case names it only when it differs from the
// payload's own length.
struct Case {
    const char *name;
    std::string payload;
    bool ok;
    int64_t claimed = -1;
};
} // namespace

TEST(SttsReader, stores_pairs_and_counts_samples_and_duration)
{
    // A refused table must leave nothing behind, not even the entries that were whole. In the last
    // case the one entry is complete within the 16 bytes on disk, and the claim of 4096 bytes
    // alone makes the read fail.
    for (const Case &c : {
             Case{"two_runs", kVf + be32(2) + be32(3) + be32(3600) + be32(1) + be32(1800), true},
             Case{"empty_table", kVf + be32(0), true},
             Case{"cut_second_entry", kVf + be32(2) + be32(3) + be32(3600) + be32(1), false},
             Case{"hostile_count", kVf + be32(0xFFFFFFFF) + be32(3) + be32(3600), false},
             Case{"no_count", kVf, false},
             Case{"payload_longer_than_file", kVf + be32(1) + be32(3) + be32(3600), false, 4096},
         }) {
        mp4file f;
        atom_trak t(f, kTrakVideo, 0, 90000, 0, 0, nullptr);
        // A start value that no case would produce: finding 77 afterwards shows that a refused
        // table did not touch the track.
        t.sample_count = 77;
        atom_stts box(f, &t);
        readFrom(f, box, c.payload, &t, c.claimed);
        EXPECT_EQ(box.read_ok(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(box.counts().empty()) << c.name;
            EXPECT_EQ(t.sample_count, 77u) << c.name;
        }
    }
    mp4file f;
    atom_trak t(f, kTrakVideo, 0, 90000, 0, 0, nullptr);
    atom_stts box(f, &t);
    readFrom(f, box, kVf + be32(2) + be32(3) + be32(3600) + be32(1) + be32(1800), &t);
    EXPECT_EQ(box.counts(), (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(box.deltas(), (std::vector<uint32_t>{3600, 1800}));
    // The runs add up to 3 + 1 = 4 samples, and the duration to 3 * 3600 + 1 * 1800 = 12600 ticks.
    EXPECT_EQ(t.sample_count, 4u);
    EXPECT_EQ(t.duration, 3 * 3600 + 1800);
}

// Taken literally the deltas would add up to 200 * 3600 + 1000000 = 1720000. The track gets 201 *
// 3600 = 723600 instead, the last sample counting as one more 3600, while deltas() still returns
// the 1000000 that was in the box.
TEST(SttsReader, outlying_last_delta_counts_as_average_but_is_stored_as_read)
{
    mp4file f;
    atom_trak t(f, kTrakVideo, 0, 90000, 0, 0, nullptr);
    atom_stts box(f, &t);
    readFrom(f, box, kVf + be32(2) + be32(200) + be32(3600) + be32(1) + be32(1000000), &t);
    ASSERT_TRUE(box.read_ok());
    EXPECT_EQ(t.sample_count, 201u);
    EXPECT_EQ(t.duration, 201 * 3600);
    EXPECT_EQ(box.deltas()[1], 1000000u);
}

TEST(StssReader, sync_numbers_and_keyframe_count)
{
    // The hostile count is chosen for its product: 0x40000001 entries of 4 bytes are 0x100000004
    // bytes, which wraps to 4 in 32 bits, just what the payload holds. A size check has to
    // multiply in 64 bits or divide to refuse it.
    for (const Case &c : {
             Case{"three_numbers", kVf + be32(3) + be32(1) + be32(26) + be32(51), true},
             Case{"empty_list_keeps_count", kVf + be32(0), true},
             Case{"cut_list", kVf + be32(3) + be32(1) + be32(26), false},
             Case{"hostile_count", kVf + be32(0x40000001) + be32(1), false},
         }) {
        mp4file f;
        atom_trak t(f, kTrakVideo, 0, 90000, 0, 0, nullptr);
        // Differs from the three entries of the good list, so a count that was set can be told
        // from one that was left alone.
        t.has_keyframes = 5;
        atom_stss box(f, &t);
        readFrom(f, box, c.payload, &t);
        EXPECT_EQ(box.read_ok(), c.ok) << c.name;
        // An empty list is a valid read but does not reset the keyframe count; only a list with
        // entries replaces the 5 with its length.
        const bool listed = c.ok && !box.numbers().empty();
        EXPECT_EQ(t.has_keyframes, listed ? 3 : 5) << c.name;
        if (listed) {
            EXPECT_EQ(box.numbers(), (std::vector<uint32_t>{1, 26, 51})) << c.name;
        }
    }
}

TEST(StszReader, constant_or_per_sample_sizes)
{
    // The expected constant and count are those the box reports after the read, and stored is the
    // length of its size list. The three differ when the size is constant, since the count may
    // then be large with nothing stored.
    struct SzCase {
        Case c;
        uint32_t constant;
        uint32_t count;
        size_t stored;
    };
    // With a constant of 0 the sizes follow one by one and the count is held against the bytes
    // left. With 640 no list follows, so even 0xFFFFFFFF is accepted here; build_chunks_read is
    // where such a count meets the file size.
    for (const SzCase &s : {
             SzCase{{"per_sample", kVf + be32(0) + be32(2) + be32(500) + be32(700), true}, 0, 2, 2},
             // A constant size stores no list, whatever the count.
             SzCase{{"constant", kVf + be32(640) + be32(0xFFFFFFFF), true}, 640, 0xFFFFFFFF, 0},
             SzCase{{"cut_list", kVf + be32(0) + be32(3) + be32(500) + be32(700), false}, 0, 0, 0},
             SzCase{{"hostile_count", kVf + be32(0) + be32(0x7FFFFFFF) + be32(1), false}, 0, 0, 0},
             SzCase{{"no_count", kVf + be32(640), false}, 0, 0, 0},
         }) {
        mp4file f;
        atom_trak t(f, kTrakVideo, 0, 90000, 0, 0, nullptr);
        t.entry_count = 9;
        atom_stsz box(f, &t);
        readFrom(f, box, s.c.payload, &t);
        EXPECT_EQ(box.read_ok(), s.c.ok) << s.c.name;
        // A refused box reports zeros throughout. In "no_count" the 640 was there to be read, yet
        // sample_size() must still be 0.
        EXPECT_EQ(box.sample_size(), s.constant) << s.c.name;
        EXPECT_EQ(box.sample_count(), s.count) << s.c.name;
        EXPECT_EQ(box.sizes().size(), s.stored) << s.c.name;
        // The track's count follows the box only on success; otherwise the 9 set above stays.
        EXPECT_EQ(t.entry_count, s.c.ok ? s.count : 9u) << s.c.name;
    }
}

// Each entry is three words: first chunk, samples per chunk, description index. The good table
// says that chunks 1 and 2 hold four samples each and chunks from 3 on hold two. The third word is
// not checked here, but an entry that lacks it makes the whole table fail, its complete first
// entry included.
TEST(StscReader, first_chunk_and_samples_per_chunk)
{
    for (const Case &c : {
             Case{"two_entries", kVf + be32(2) + be32(1) + be32(4) + be32(1) + be32(3) + be32(2) + be32(1), true},
             Case{"cut_description_index", kVf + be32(2) + be32(1) + be32(4) + be32(1) + be32(3) + be32(2), false},
             Case{"hostile_count", kVf + be32(0x20000000) + be32(1) + be32(4) + be32(1), false},
         }) {
        mp4file f;
        // This reader is given no track, at construction or at the read, so its results can be
        // seen only through the box itself.
        atom_stsc box(f, nullptr);
        readFrom(f, box, c.payload, nullptr);
        EXPECT_EQ(box.read_ok(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(box.first_chunks(), (std::vector<uint32_t>{1, 3})) << c.name;
            EXPECT_EQ(box.per_chunk(), (std::vector<uint32_t>{4, 2})) << c.name;
        } else {
            EXPECT_TRUE(box.first_chunks().empty() && box.per_chunk().empty()) << c.name;
        }
    }
}

// The values sit at the edges of each width. 0xFFFFFFF0 must come back as a large positive offset
// and not be sign-extended, and 0x100000010 would shrink to 16 if its high word were lost.
TEST(StcoReader, offsets_are_32_bit_in_stco_and_64_bit_in_co64)
{
    struct CoCase {
        Case c;
        bool co64;
        std::vector<uint64_t> offsets;
    };
    for (const CoCase &s : {
             CoCase{{"stco", kVf + be32(2) + be32(40) + be32(0xFFFFFFF0), true}, false, {40, 0xFFFFFFF0}},
             CoCase{{"co64", kVf + be32(2) + be64(40) + be64(0x100000010ull), true}, true, {40, 0x100000010ull}},
             // Eight bytes of co64 are one offset, not two stco offsets.
             CoCase{{"co64_cut", kVf + be32(2) + be64(40), false}, true, {}},
             CoCase{{"stco_cut", kVf + be32(2) + be32(40), false}, false, {}},
             CoCase{{"hostile_count", kVf + be32(0xFFFFFFFF) + be32(40), false}, false, {}},
         }) {
        mp4file f;
        atom_stco box(f, nullptr, s.co64);
        readFrom(f, box, s.c.payload, nullptr);
        EXPECT_EQ(box.read_ok(), s.c.ok) << s.c.name;
        // Holds for the refused cases too: their expected list is empty, so an offset read before
        // the cut must not remain.
        EXPECT_EQ(box.offsets(), s.offsets) << s.c.name;
    }
}

TEST(SampleTables, tables_written_by_a_track_read_back_the_same)
{
    mp4file f;
    atom_trak w(f, kTrakVideo, 0, 90000, 0, 0, nullptr);
    // Two back-to-back samples, a gap (another track's sample), then one more.
    w.update_samle_info(100, 50, true, 0, 3600);
    // The first sample ends at 100 + 50 = 150, where this one begins, so the two share a chunk.
    // The next begins at 400 and not at 150 + 60 = 210, which opens a second chunk.
    w.update_samle_info(150, 60, false, 0, 3600);
    w.update_samle_info(400, 70, false, 0, 1800);
    // Groups the samples into chunks, so it runs after the last sample is added and before the
    // chunk tables are written.
    w.build_chunks_write();
    atom_stts stts(f, &w);
    atom_stss stss(f, &w);
    atom_stsz stsz(f, &w);
    atom_stsc stsc(f, &w);
    atom_stco stco(f, &w, false);
    // The order here is the order in the file. The readers below are listed the same way and
    // paired with these by index, so a box added to one list has to go to the same place in the
    // other.
    atom_basic *boxes[] = {&stts, &stss, &stsz, &stsc, &stco};
    const std::string path = ::testing::TempDir() + "tables.bin";
    ASSERT_EQ(f.open(path.c_str(), false), 0);
    for (atom_basic *b : boxes) {
        b->write();
        // The size is settled after the content is filled in and before the box goes to the file.
        // The read loop relies on get_size() to know where each payload ends.
        b->update_size();
        b->write_to_file();
    }
    f.close();

    mp4file r;
    ASSERT_EQ(r.open(path.c_str(), true), 0);
    atom_trak t(r, kTrakVideo, 0, 90000, 0, 0, nullptr);
    atom_stts rstts(r, &t);
    atom_stss rstss(r, &t);
    atom_stsz rstsz(r, &t);
    atom_stsc rstsc(r, &t);
    atom_stco rstco(r, &t, false);
    atom_basic *readers[] = {&rstts, &rstss, &rstsz, &rstsc, &rstco};
    for (size_t i = 0; i < 5; ++i) {
        uint8_t head[8];
        // The box heads are read by the test itself, straight from the file. Each reader must
        // therefore consume exactly its payload: one byte too few or too many and the next type
        // comparison fails.
        ASSERT_EQ(r.read(head, 8), 1);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(head) + 4, 4), std::string(boxes[i]->get_type()));
        // get_size() includes the 4-byte size and 4-byte type just read, hence the 8 taken off.
        readers[i]->read(int64_t(boxes[i]->get_size()) - 8, &t);
        EXPECT_TRUE(readers[i]->read_ok()) << boxes[i]->get_type();
    }
    // The two samples of 3600 were merged into one run, so three samples make two entries.
    EXPECT_EQ(rstts.counts(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(rstts.deltas(), (std::vector<uint32_t>{3600, 1800}));
    EXPECT_EQ(t.sample_count, 3u);
    EXPECT_EQ(t.duration, 2 * 3600 + 1800);
    EXPECT_EQ(rstss.numbers(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(rstsz.sizes(), (std::vector<uint32_t>{50, 60, 70}));
    EXPECT_EQ(t.entry_count, 3u);
    // Chunk 1 holds two samples and chunk 2 holds one. As the offsets below show, a chunk is
    // located by its first sample, so 150 does not appear.
    EXPECT_EQ(rstsc.first_chunks(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(rstsc.per_chunk(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(rstco.offsets(), (std::vector<uint64_t>{100, 400}));
}

namespace {
// The size is fixed at 86 bytes: 8 of head, 8 up to the data reference index, and 70 of video
// fields. The type must be four characters for that to hold, and whoever appends a child box must
// rewrite the size, as mp4vEntry does.
std::string videoEntry(const char *type, uint16_t w, uint16_t h)
{
    return be32(86) + type + std::string(6, '\0') + be16(1) + std::string(16, '\0') + be16(w) + be16(h)
           + be32(0x00480000) + be32(0x00480000) + be32(0) + be16(1) + std::string(32, '\0') + be16(24)
           + be16(0xFFFF);
}
std::string audioEntry(const char *type, uint16_t channels, uint16_t bits, uint16_t rate, const std::string &child = {})
{
    return be32(uint32_t(36 + child.size())) + type + std::string(6, '\0') + be16(1) + std::string(8, '\0')
           + be16(channels) + be16(bits) + be32(0) + be16(rate) + be16(0) + child;
}
// esds payload (after its header) for AAC with the given AudioSpecificConfig.
std::string esdsPayload(int object, const std::string &asc, uint32_t avgBitrate = 64000)
{
    // An empty configuration leaves out the whole descriptor, tag and length included, rather than
    // writing one of length 0.
    std::string dsi = asc.empty() ? std::string() : std::string{0x05, char(asc.size())} + asc;
    // The 13 counts the object type, the byte after it, a 3-byte buffer size and two 4-byte bit
    // rates, the maximum (0) and the average. Lengths are written as one byte, which works only
    // below 128.
    std::string dcd = std::string{0x04, char(13 + dsi.size()), char(object), 0x15} + std::string(3, '\0') + be32(0)
                      + be32(avgBitrate) + dsi;
    // The length covers the 3 bytes of id and flags, the nested descriptor and the 3 bytes that
    // close it. A 2-byte configuration gives 3 + 19 + 3 = 25, and a payload of 4 + 2 + 25 = 31
    // bytes in all.
    std::string es = std::string{0x03, char(3 + dcd.size() + 3)} + be16(1) + std::string(1, '\0') + dcd
                     + std::string{0x06, 0x01, 0x02};
    return kVf + es;
}
std::string esdsBox(const std::string &payload)
{
    return be32(uint32_t(8 + payload.size())) + "esds" + payload;
}
// An "mp4v" entry whose esds names the object type.
std::string mp4vEntry(int object)
{
    // Two zero bytes serve as the configuration, so that the descriptor is present and the object
    // type is what differs between cases.
    const std::string esds = esdsBox(esdsPayload(object, std::string(2, '\0')));
    std::string entry = videoEntry("mp4v", 352, 288) + esds;
    // The entry still claims 86 bytes at this point. With the 39-byte esds box it is 125 long, and
    // the size has to say so or the child would lie outside its entry.
    const uint32_t size = uint32_t(entry.size());
    entry.replace(0, 4, be32(size));
    return entry;
}
// The count is independent of the entries given, which lets a case claim more entries than it
// holds.
std::string stsd(uint32_t count, const std::string &entries)
{
    return kVf + be32(count) + entries;
}
} // namespace

TEST(StsdReader, sample_entries_give_codec_and_stream_facts)
{
    const std::string aacLc{0x12, 0x10}; // AAC LC, 44.1 kHz, 2 channels
    // The codec_kind values, as the cases use them: 0 for avc1, 1 for hvc1 and hev1, 2 for mp4v or
    // JPEG, 3 for AAC, 4 for fLaC, and -1 when no codec was recognised. The last field counts the
    // child boxes kept after the read.
    struct StsdCase {
        const char *name;
        std::string payload;
        int codec_kind, width, height, channels, bits, rate;
        size_t children;
    };
    // Codec and stream facts are separate results. An mp4v entry with object type 0x20 loses its
    // codec but keeps 352 x 288, and an mp4a entry whose esds is passed over has codec -1 yet
    // keeps the 1, 16 and 8000 of its own fields.
    for (const StsdCase &c : {
             StsdCase{"avc1", stsd(1, videoEntry("avc1", 1920, 1080)), 0, 1920, 1080, 0, 0, 0, 0},
             StsdCase{"upper_case_hvc1", stsd(1, videoEntry("HVC1", 640, 480)), 1, 640, 480, 0, 0, 0, 0},
             StsdCase{"hev1", stsd(1, videoEntry("hev1", 640, 480)), 1, 640, 480, 0, 0, 0, 0},
             StsdCase{"mp4v", stsd(1, videoEntry("mp4v", 352, 288)), 2, 352, 288, 0, 0, 0, 0},
             // JPEG named in its esds (as the muxer writes it); MPEG-4 Part 2
             // (object type 0x20) is no codec the reader hands on.
             StsdCase{"mp4v_jpeg", stsd(1, mp4vEntry(0x6C)), 2, 352, 288, 0, 0, 0, 0},
             StsdCase{"mp4v_mpeg4_part2", stsd(1, mp4vEntry(0x20)), -1, 352, 288, 0, 0, 0, 0},
             StsdCase{"fLaC", stsd(1, audioEntry("fLaC", 1, 16, 8000)), 4, 0, 0, 1, 16, 8000, 0},
             // The esds child overrides channels and rate with the AAC configuration.
             StsdCase{"mp4a_with_esds", stsd(1, audioEntry("mp4a", 1, 16, 8000, esdsBox(esdsPayload(0x40, aacLc)))), 3,
                      0, 0, 2, 16, 44100, 1},
             StsdCase{"alaw_has_no_facts", stsd(1, audioEntry("alaw", 1, 16, 8000)), -1, 0, 0, 0, 0, 0, 0},
             // Entries before a damaged one stay.
             StsdCase{"entry_below_8_ends", stsd(2, videoEntry("avc1", 320, 240) + be32(4) + "mp4v"), 0, 320, 240, 0,
                      0, 0, 0},
             StsdCase{"entry_past_box_ends", stsd(1, be32(500) + "avc1" + std::string(30, '\0')), -1, 0, 0, 0, 0, 0, 0},
             StsdCase{"hostile_count", stsd(0xFFFFFFFF, videoEntry("avc1", 320, 240)), 0, 320, 240, 0, 0, 0, 0},
             StsdCase{"cut_video_fields", stsd(1, videoEntry("avc1", 320, 240).substr(0, 30)), -1, 0, 0, 0, 0, 0, 0},
             // A child that claims more than its entry holds, or the 64-bit size form, is passed over.
             StsdCase{"esds_child_too_long",
                      stsd(1, audioEntry("mp4a", 1, 16, 8000, be32(400) + "esds" + esdsPayload(0x40, aacLc))), -1, 0, 0,
                      1, 16, 8000, 0},
             StsdCase{"esds_child_64_bit_size",
                      stsd(1, audioEntry("mp4a", 1, 16, 8000, be32(1) + "esds" + esdsPayload(0x40, aacLc))), -1, 0, 0,
                      1, 16, 8000, 0},
         }) {
        mp4file f;
        atom_trak t(f, -1, 0, 0, 0, 0, nullptr);
        t.read_width = 99; // reset by every stsd
        atom_stsd box(f);
        readFrom(f, box, c.payload, &t);
        // Damage inside the entries ends the walk but does not fail the box: this holds for every
        // case above, even with a count of 0xFFFFFFFF. The next test covers what does fail it.
        EXPECT_TRUE(box.read_ok()) << c.name;
        EXPECT_EQ(t.codec_kind, c.codec_kind) << c.name;
        EXPECT_EQ(t.read_width, c.width) << c.name;
        EXPECT_EQ(t.read_height, c.height) << c.name;
        EXPECT_EQ(t.read_channels, c.channels) << c.name;
        EXPECT_EQ(t.read_sample_size, c.bits) << c.name;
        EXPECT_EQ(t.read_sample_rate, c.rate) << c.name;
        EXPECT_EQ(box.children().size(), c.children) << c.name;
        // Releases the children that the read created, so it comes after they are counted.
        box.delete_child_atom();
    }
}

TEST(StsdReader, truncated_or_missing_payload_is_refused)
{
    mp4file f;
    atom_trak t(f, -1, 0, 0, 0, 0, nullptr);
    atom_stsd box(f);
    // The count is missing while the claim of 4096 bytes says there is more. The second read, on
    // the same box, has only 2 bytes, too few even for version and flags.
    readFrom(f, box, kVf, &t, 4096);
    EXPECT_FALSE(box.read_ok());
    readFrom(f, box, std::string(2, '\0'), &t);
    EXPECT_FALSE(box.read_ok());
}

TEST(EsdsReader, audio_facts_from_the_decoder_configuration)
{
    // A 7 in the last five fields means the reader left the track's start value alone, and a
    // codec_kind of -1 means no codec was set. The bit rate is the average one, and 0 when the
    // payload ends before it.
    struct EsdsCase {
        const char *name;
        std::string payload;
        int codec_kind, bit_rate, channels, rate, profile, freq_index, chan_config;
    };
    // In bits: 00101 0110 0010 0011 00010, then padding. That is object 5, frequency index 6, 2
    // channels, extension index 3, core object 2. The rate reported is the extension's 48000,
    // while the frequency index stays the core's 6 and the profile is the core object less one, 1.
    const std::string heAac{0x2B, 0x11, char(0x88)}; // object 5, 24 kHz core, 48 kHz extension, core type 2
    // The cuts are placed by field. 24 bytes end right after the average bit rate, and the
    // descriptor added there claims 0x20 bytes with one present. 16 bytes end after the buffer
    // size, before both rates. In 0x12 0x40 the channel bits are 1000, so the configuration is 8:
    // the codec is still set, but the other facts are not.
    for (const EsdsCase &c : {
             EsdsCase{"aac_lc", esdsPayload(0x40, {0x12, 0x10}), 3, 64000, 2, 44100, 1, 4, 2},
             EsdsCase{"he_aac_explicit", esdsPayload(0x40, heAac), 3, 64000, 2, 48000, 1, 6, 2},
             // Only the bit rate is taken for object type 0x6B.
             EsdsCase{"mp3_object_type", esdsPayload(0x6B, {0x12, 0x10}), -1, 64000, 7, 7, 7, 7, 7},
             EsdsCase{"no_decoder_specific_info", esdsPayload(0x40, {}), -1, 64000, 7, 7, 7, 7, 7},
             EsdsCase{"long_length_form",
                      kVf + std::string{0x03, char(0x80), char(0x80), char(0x80), 0x16} + be16(1) + std::string(1, '\0')
                          + std::string{0x04, char(0x80), char(0x80), char(0x80), 0x0F, 0x40, 0x15}
                          + std::string(3, '\0') + be32(0) + be32(96000) + std::string{0x05, 0x02, 0x12, 0x10},
                      3, 96000, 2, 44100, 1, 4, 2},
             // Decoder-specific length beyond the payload: bit rate only, AAC facts unchanged.
             EsdsCase{"dsi_cut_short", esdsPayload(0x40, {0x12, 0x10}).substr(0, 24) + std::string{0x05, 0x20, 0x12},
                      -1, 64000, 7, 7, 7, 7, 7},
             EsdsCase{"cut_before_bit_rate", esdsPayload(0x40, {0x12, 0x10}).substr(0, 16), -1, 0, 7, 7, 7, 7, 7},
             EsdsCase{"channel_config_above_7", esdsPayload(0x40, {0x12, 0x40}), 3, 64000, 7, 7, 7, 7, 7},
         }) {
        mp4file f;
        atom_trak t(f, kTrakAudio, 10, 0, 0, 0, nullptr);
        t.read_channels = t.read_sample_rate = t.read_aac_profile = t.read_freq_index = t.read_chan_config = 7;
        atom_esds box(f, &t, true);
        // Both forms: from the file and from bytes already in memory.
        readFrom(f, box, c.payload, &t);
        // A second track with the same start values, so that both forms of read() are held to one
        // set of expectations.
        atom_trak m(f, kTrakAudio, 10, 0, 0, 0, nullptr);
        m.read_channels = m.read_sample_rate = m.read_aac_profile = m.read_freq_index = m.read_chan_config = 7;
        atom_esds mem(f, &m, true);
        // This form takes no track. The results go to the one given at construction, which is why
        // mem is built on m and not on t.
        mem.read(int64_t(c.payload.size()), reinterpret_cast<const uint8_t *>(c.payload.data()));
        for (const atom_trak *tr : {&t, &m}) {
            EXPECT_EQ(tr->codec_kind, c.codec_kind) << c.name;
            EXPECT_EQ(tr->read_bit_rate, c.bit_rate) << c.name;
            EXPECT_EQ(tr->read_channels, c.channels) << c.name;
            EXPECT_EQ(tr->read_sample_rate, c.rate) << c.name;
            EXPECT_EQ(tr->read_aac_profile, c.profile) << c.name;
            EXPECT_EQ(tr->read_freq_index, c.freq_index) << c.name;
            EXPECT_EQ(tr->read_chan_config, c.chan_config) << c.name;
        }
    }
}

TEST(EsdsReader, reads_back_what_the_muxer_writes)
{
    mp4file f;
    atom_trak w(f, kTrakAudio, 10, 44100, 2, 16, nullptr);
    // An ADTS header, from which the muxer has to derive the configuration. 0x50 is 01 0100 0 0 in
    // bits: profile 1, frequency index 4, top channel bit 0. The leading 10 of 0x80 completes the
    // channel configuration to 2.
    const uint8_t adts[] = {0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC};
    w.extradata.assign(adts, adts + sizeof adts);
    atom_esds out(f, &w, true);
    const std::string path = ::testing::TempDir() + "esds.bin";
    ASSERT_EQ(f.open(path.c_str(), false), 0);
    out.write();
    out.update_size();
    out.write_to_file();
    f.close();

    mp4file r;
    ASSERT_EQ(r.open(path.c_str(), true), 0);
    uint8_t head[8];
    ASSERT_EQ(r.read(head, 8), 1);
    // Rate, channels and sample size start at 0 here, so the values checked below can come only
    // from the box that was read.
    atom_trak t(r, kTrakAudio, 10, 0, 0, 0, nullptr);
    atom_esds in(r, &t, true);
    in.read(int64_t(out.get_size()) - 8, &t);
    EXPECT_EQ(t.codec_kind, 3);
    EXPECT_EQ(t.read_channels, 2);
    EXPECT_EQ(t.read_sample_rate, 44100);
    EXPECT_EQ(t.read_aac_profile, 1);
    EXPECT_EQ(t.read_freq_index, 4);
    EXPECT_EQ(t.read_chan_config, 2);
}

namespace {
// Each string is the payload of one table, and an empty one means that the box is left out. Only
// stsz is added in every case. The co64 flag tells how wide the entries in the stco string are.
struct IndexCase {
    const char *name;
    int kind;
    std::string stts, stss, stsz, stsc, stco;
    bool co64;
    uint64_t file_size;
    std::vector<sample_index_entry> want; // empty: refused
};
} // namespace

TEST(ReadIndex, samples_are_placed_by_chunks_and_typed_by_stss)
{
    // The shared tables place the samples like this: chunk 1 at 100 holds the 50-byte sample and,
    // at 150, the 60-byte one; chunk 2 at 400 holds the 70-byte one, which ends at 470. A file
    // size of 469 is therefore one byte short.
    const std::string stts = kVf + be32(2) + be32(2) + be32(3600) + be32(1) + be32(1800);
    const std::string sizes = kVf + be32(0) + be32(3) + be32(50) + be32(60) + be32(70);
    const std::string stsc = kVf + be32(2) + be32(1) + be32(2) + be32(1) + be32(2) + be32(1) + be32(1);
    const std::string stco = kVf + be32(2) + be32(100) + be32(400);
    const std::vector<sample_index_entry> typed{{'I', 50, 100, 3600}, {'P', 60, 150, 3600}, {'I', 70, 400, 1800}};
    // Letters depend on the stss box being there, not only on its content: without it even an
    // audio track gets 'I' throughout, and with an empty one a video track gets 'P' throughout.
    // The constant-size case ends at 18 + 10 = 28, exactly the file size, which is allowed. With
    // ten chunks over the same bytes every sample ends within the file, so only the comparison of
    // 1000 samples with 100 bytes can refuse it.
    for (const IndexCase &c : {
             IndexCase{"two_chunks_with_stss", kTrakVideo, stts, kVf + be32(2) + be32(1) + be32(3), sizes, stsc, stco,
                       false, 1000, typed},
             IndexCase{"stss_counting_from_zero", kTrakVideo, stts, kVf + be32(2) + be32(0) + be32(2), sizes, stsc,
                       stco, false, 1000, typed},
             IndexCase{"no_stss_makes_every_sample_sync", kTrakAudio, stts, {}, sizes, stsc, stco, false, 1000,
                       {{'I', 50, 100, 3600}, {'I', 60, 150, 3600}, {'I', 70, 400, 1800}}},
             IndexCase{"audio_samples_keep_their_letter", kTrakAudio, stts, kVf + be32(1) + be32(1), sizes, stsc,
                       stco, false, 1000, {{'A', 50, 100, 3600}, {'A', 60, 150, 3600}, {'A', 70, 400, 1800}}},
             IndexCase{"empty_stss_gives_the_ordinary_letter", kTrakVideo, stts, kVf + be32(0), sizes, stsc, stco,
                       false, 1000, {{'P', 50, 100, 3600}, {'P', 60, 150, 3600}, {'P', 70, 400, 1800}}},
             IndexCase{"co64_without_stco", kTrakVideo, stts, kVf + be32(2) + be32(1) + be32(3), sizes, stsc,
                       kVf + be32(2) + be64(100) + be64(400), true, 1000, typed},
             IndexCase{"constant_size_without_stts", kTrakVideo, {}, {}, kVf + be32(10) + be32(2),
                       kVf + be32(1) + be32(1) + be32(2) + be32(1), kVf + be32(1) + be32(8), false, 28,
                       {{'I', 10, 8, 0}, {'I', 10, 18, 0}}},
             // Refused: tables that disagree, a missing table, a sample past the file.
             IndexCase{"sample_ends_past_the_file", kTrakVideo, stts, {}, sizes, stsc, stco, false, 469, {}},
             IndexCase{"chunks_hold_fewer_than_stsz", kTrakVideo, stts, {}, sizes, stsc,
                       kVf + be32(1) + be32(100), false, 1000, {}},
             IndexCase{"missing_stsc", kTrakVideo, stts, {}, sizes, {}, stco, false, 1000, {}},
             IndexCase{"missing_chunk_offsets", kTrakVideo, stts, {}, sizes, stsc, {}, false, 1000, {}},
             IndexCase{"stsz_without_samples", kTrakVideo, stts, {}, kVf + be32(0) + be32(0), stsc, stco, false,
                       1000, {}},
             // A constant size lets a forged count stand without a list: the
             // file size stops it before it sizes anything.
             IndexCase{"forged_count_of_constant_size", kTrakVideo, {}, {}, kVf + be32(1) + be32(0xFFFFFFFF),
                       kVf + be32(1) + be32(1) + be32(0xFFFFFFFF) + be32(1), kVf + be32(1) + be32(0), false, 4096,
                       {}},
             // Ten chunks over the same 100 bytes place 1000 one-byte samples.
             IndexCase{"samples_outnumbering_the_file_bytes", kTrakVideo, {}, {}, kVf + be32(1) + be32(1000),
                       kVf + be32(1) + be32(1) + be32(100) + be32(1), kVf + be32(10) + std::string(40, '\0'), false,
                       100, {}},
         }) {
        mp4file f;
        atom_trak t(f, c.kind, 0, 0, 0, 0, nullptr);
        // Boxes are made with new because the track takes them as children and delete_child_atom
        // releases them at the end of the case. Each payload passes through the file in turn and
        // the file is closed again, so the index is built from the tables in memory.
        const auto add = [&](atom_basic *b, const std::string &payload) {
            t.add_child_atom(b);
            readFrom(f, *b, payload, &t);
        };
        if (!c.stts.empty())
            add(new atom_stts(f, &t), c.stts);
        if (!c.stss.empty())
            add(new atom_stss(f, &t), c.stss);
        add(new atom_stsz(f, &t), c.stsz);
        if (!c.stsc.empty())
            add(new atom_stsc(f, &t), c.stsc);
        if (!c.stco.empty())
            add(new atom_stco(f, &t, c.co64), c.stco);
        // The result must be true exactly when samples are expected. The size check that follows
        // also requires a refused track to have an empty index, and it keeps the loop within
        // bounds.
        EXPECT_EQ(t.build_chunks_read(c.file_size), !c.want.empty()) << c.name;
        ASSERT_EQ(t.read_index.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(t.read_index[i].type, c.want[i].type) << c.name << " " << i;
            EXPECT_EQ(t.read_index[i].size, c.want[i].size) << c.name << " " << i;
            EXPECT_EQ(t.read_index[i].offset, c.want[i].offset) << c.name << " " << i;
            EXPECT_EQ(t.read_index[i].duration, c.want[i].duration) << c.name << " " << i;
        }
        t.delete_child_atom();
    }
}
