// The MP4 box tree and its byte buffer: sizes, walks, fixed layouts and the
// readers of the boxes that take facts from a file.
#include "mp4/mp4_atoms.h"
#include "mp4/mp4_muxer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Checks the box classes by comparing real file bytes with strings assembled by hand. For writing,
// a test opens an mp4file in the temp directory, lets the boxes serialize themselves, closes the
// file and reads it back whole. For reading it goes the other way: a hand-built payload is put on
// disk, and the box's read() leaves what it found in the atom_trak or in the box's own entries.
// The file has to be closed before it is read back, since buffered bytes may not be on disk until
// then. The buffer, language, rescale and duration tests work purely in memory.
std::vector<uint8_t> bytesOf(const uint8_t *p, int n)
{
    return std::vector<uint8_t>(p, p + n);
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // The `{}` is a default-constructed iterator, which marks the end of the stream. A file that
    // cannot be opened therefore comes back as an empty string, and the size checks of the callers
    // catch it.
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string tempFile(const char *name, const std::string &content)
{
    const std::string path = ::testing::TempDir() + name;
    // The stream is a temporary, destroyed at the end of this statement, so the content is flushed
    // and the file closed before the path is handed out.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Each cast keeps the low eight bits, so be32(88) is 0, 0, 0, 0x58. The braces build the string
// from a list of chars, which keeps the zero bytes that a C string would end at.
std::string be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
} // namespace

TEST(Fixbuffer, writers_lay_out_big_endian_fields_and_the_unity_matrix)
{
    fixbuffer<64> b;
    b.avio_wb24(1);
    b.ffio_wfourcc("ftyp");
    EXPECT_EQ(bytesOf(b.data(), b.length()), (std::vector<uint8_t>{0, 0, 1, 0x66, 0x74, 0x79, 0x70}));
    b.reset();
    b.write_matrix(1, 0, 0, 1, 0, 0);
    // Nine 32-bit words. The two ones on the diagonal are 16.16 fixed point (0x00010000), while
    // the last word is 2.30, so its one is 0x40000000.
    const std::vector<uint8_t> unity = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_EQ(bytesOf(b.data(), b.length()), unity);
    // Patches the first four bytes in place. The write position must stay where it was, or the
    // length of 36 would change and later fields would land in the wrong place.
    b.update_size(0x01020304);
    EXPECT_EQ(b.data()[0], 1);
    EXPECT_EQ(b.data()[3], 4);
    EXPECT_EQ(b.length(), 36);
}

TEST(Fixbuffer, growing_keeps_content_and_cursor_and_append_never_overflows)
{
    fixbuffer<8> b;
    b.avio_wb32(0xAABBCCDD);
    EXPECT_FALSE(b.is_dynamic());
    ASSERT_TRUE(b.set_dynamic(4)); // smaller than held: nothing changes
    EXPECT_FALSE(b.is_dynamic());
    EXPECT_EQ(b.capacity(), 8);
    // Four bytes are held, so growing to 100 leaves 96 free. The 97 bytes below are one too many
    // and are refused whole rather than cut, and exactly 96 then fill the buffer.
    ASSERT_TRUE(b.set_dynamic(100));
    EXPECT_TRUE(b.is_dynamic());
    EXPECT_EQ(b.length(), 4);
    EXPECT_EQ(b.avail(), 96);
    EXPECT_EQ(bytesOf(b.data(), 4), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}));
    const std::vector<uint8_t> big(97, 7);
    b.append(big.data(), int(big.size()));
    EXPECT_EQ(b.length(), 4); // did not fit: unchanged
    b.append(big.data(), 96);
    EXPECT_EQ(b.length(), 100);
}

TEST(Fixbuffer, reads_stop_at_the_loaded_bytes)
{
    fixbuffer<4> b;
    const uint8_t src[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    // Six bytes go into a buffer declared for four, so load has to make room. The reads of four
    // and two bytes then use up exactly what was loaded, which is not yet an overrun.
    ASSERT_TRUE(b.load(src, 6));
    EXPECT_EQ(b.avio_rb32(), 0x12345678u);
    EXPECT_EQ(b.avio_rl16(), 0xBC9Au);
    EXPECT_FALSE(b.overrun());
    // With nothing left the read yields 0, which could also be a real value; overrun() is what
    // tells the two apart.
    EXPECT_EQ(b.avio_rb32(), 0u);
    EXPECT_TRUE(b.overrun());
    b.avio_seek_set(1);
    EXPECT_EQ(b.avio_r8(), 0x34);
    // A skip past the end stops at the loaded length, 6, instead of moving the cursor to 1002.
    b.avio_skip(1000);
    EXPECT_EQ(b.avio_tell(), 6u);
}

TEST(AtomTree, sizes_walks_and_single_write)
{
    const std::string path = ::testing::TempDir() + "tree.bin";
    mp4file f;
    ASSERT_EQ(f.open(path.c_str(), false), 0);
    auto *root = new atom_basic(f, nullptr);
    auto *moov = new atom_moov(f);
    auto *mdia = new atom_mdia(f);
    auto *minf = new atom_minf(f);
    auto *stbl = new atom_stbl(f);
    auto *vmhd = new atom_vmhd(f);
    auto *dinf = new atom_dinf(f);
    auto *dref = new atom_dref(f);
    root->add_child_atom(moov);
    moov->add_child_atom(mdia);
    mdia->add_child_atom(minf);
    minf->add_child_atom(vmhd);
    minf->add_child_atom(dinf);
    dinf->add_child_atom(dref);
    // stbl was created before vmhd and dinf but is added to minf after them. The order of adding
    // decides the place in the file, which puts stbl last, at 88 - 8 = 80.
    minf->add_child_atom(stbl);
    EXPECT_EQ(root->find_child_atom("stbl"), stbl);
    EXPECT_EQ(moov->find_child_atom("dref"), dref);
    EXPECT_EQ(root->find_child_atom("mdat"), nullptr);
    std::vector<atom_basic *> all;
    root->find_all_child_atom("minf", all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(dref->get_parent_atom(), dinf);
    root->write();
    // The terms are moov, mdia, minf, vmhd, dinf, dref and stbl in file order. The root adds
    // nothing: it has no header of its own, so the file begins directly with moov.
    EXPECT_EQ(root->update_size(), 8u + 8 + 8 + 20 + 8 + 28 + 8);
    root->write_to_file();
    root->write_to_file(); // marked boxes are not written again
    EXPECT_EQ(f.ftell(), 88);
    EXPECT_EQ(stbl->get_file_offset(), 80u);
    root->delete_child_atom();
    delete root;
    f.close();
    const std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 88u);
    EXPECT_EQ(bytes.substr(0, 8), be32(88) + "moov");
    EXPECT_EQ(bytes.substr(24, 12), be32(20) + "vmhd" + be32(1));
    EXPECT_EQ(bytes.substr(44, 8), be32(36) + "dinf");
    // After version and flags come one entry and that entry's own size of 12, which makes dref 8 +
    // 4 + 4 + 12 = 28 bytes and dinf around it 36.
    EXPECT_EQ(bytes.substr(52, 20), be32(28) + "dref" + be32(0) + be32(1) + be32(12));
}

TEST(AtomTrak, language_and_millisecond_rescale)
{
    // Each letter is packed into five bits as its code minus 0x60: u = 21, n = 14, d = 4, so 21 *
    // 1024 + 14 * 32 + 4 = 0x55C4. Capitals fall outside that range and give -1.
    EXPECT_EQ(atom_trak::ff_mov_iso639_to_lang("und"), 0x55C4);
    EXPECT_EQ(atom_trak::ff_mov_iso639_to_lang("UND"), -1);
    struct Case {
        uint64_t duration;
        uint32_t timescale;
        uint64_t ms;
    };
    // The result is duration * 1000 / timescale rounded up: 8001 * 1000 / 8000 = 1000.125 becomes
    // 1001, and a single 90 kHz tick still counts as 1 ms. A timescale of 0 gives 0 instead of a
    // division by zero.
    for (const Case &c : {Case{900000, 90000, 10000}, Case{1, 90000, 1}, Case{0, 90000, 0}, Case{8000, 8000, 1000},
                          Case{8001, 8000, 1001}, Case{5, 0, 0}, Case{0xFFFFFFFFFFull, 1, 0xFFFFFFFFFFull * 1000}})
        EXPECT_EQ(kv_rescale_ms_up(c.duration, c.timescale), c.ms) << c.duration << "/" << c.timescale;
}

TEST(AtomMdat, size_patch_is_32_bit_under_4_gib_and_64_bit_above)
{
    struct Case {
        uint64_t total;
        std::string head;
    };
    // A size field of 1 says that the real size follows the type as 64 bits. That size counts its
    // 16-byte header: 0x100000000 + 16 ends in 0x10.
    const std::string big = std::string{0, 0, 0, 1} + "mdat" + std::string{0, 0, 0, 1, 0, 0, 0, 0x10};
    // One byte more than the 32-bit field holds moves to the 64-bit header.
    const std::string justOver = std::string{0, 0, 0, 1} + "mdat" + std::string{0, 0, 0, 1, 0, 0, 0, 0x08};
    // The small form is an empty 8-byte free box followed by an 8-byte mdat header. The large form
    // takes over the same 16 bytes, so sample data already written stays where it is. 0xFFFFFFF7 +
    // 8 is exactly 0xFFFFFFFF, the last size that fits 32 bits.
    for (const Case &c : {Case{100, be32(8) + "free" + be32(108) + "mdat"}, Case{0xFFFFFFF7ull, be32(8) + "free" + be32(0xFFFFFFFF) + "mdat"},
                          Case{0xFFFFFFF8ull, justOver}, Case{0x100000000ull, big}}) {
        const std::string path = ::testing::TempDir() + "mdat.bin";
        mp4file f;
        ASSERT_EQ(f.open(path.c_str(), false), 0);
        // Four bytes ahead of the box put it at a non-zero offset, so a patch written to the start
        // of the file would show.
        f.write("abcd", 4);
        auto *mdat = new atom_mdat(f);
        mdat->write_to_file();
        f.write("xyz", 3);
        // The total is just a number here; three bytes of data are enough to test sizes above 4
        // GiB. Afterwards the position must be back at the end, 4 + 16 + 3 = 23, so that writing
        // can go on from there.
        ASSERT_TRUE(mdat->update_file_size(c.total));
        EXPECT_EQ(f.ftell(), 23);
        delete mdat;
        f.close();
        const std::string bytes = readAll(path);
        EXPECT_EQ(bytes.substr(4, 16), c.head) << c.total;
        EXPECT_EQ(bytes.substr(20), "xyz");
    }
}

TEST(AtomRead, header_boxes_give_their_track_facts)
{
    // Payloads (after the 8-byte header) of tkhd v0/v1, mdhd v1 and hdlr.
    struct Case {
        const char *name;
        std::string payload;
    };
    const std::string tkhd0 = std::string{0, 0, 0, 3} + be32(0) + be32(0) + be32(7) + std::string(72, '\0');
    // Version 1 stores the two times ahead of the track ID as 64 bits each, so the ID sits 20
    // bytes into the payload instead of 12. A reader that ignored the version would pick up zeros
    // here.
    const std::string tkhd1 = std::string{1, 0, 0, 3} + std::string(16, '\0') + be32(9) + std::string(72, '\0');
    const std::string mdhd1 = std::string{1, 0, 0, 0} + std::string(16, '\0') + be32(48000) + std::string(12, '\0');
    const std::string hdlr = be32(0) + be32(0) + "soun" + std::string(12, '\0') + "SoundHandler" + std::string(1, '\0');
    const std::string hdlrOther = be32(0) + be32(0) + "text" + std::string(12, '\0');
    mp4file f;
    // The type starts as -1, so the "text" handler further down can be seen to leave it alone
    // before "soun" sets it.
    atom_trak t(f, -1, 0, 0, 0, 0, nullptr);
    // The payload is stored without its box header, so read() starts at offset 0 and gets the
    // payload's length as its size. The ASSERT inside leaves just this lambda, not the whole test.
    auto readBox = [&](atom_basic &box, const std::string &payload) {
        const std::string path = tempFile("box.bin", payload);
        ASSERT_EQ(f.open(path.c_str(), true), 0);
        box.read(int64_t(payload.size()), &t);
        f.close();
    };
    atom_tkhd a(f, &t, nullptr);
    readBox(a, tkhd0);
    EXPECT_EQ(t.track_id, 7u);
    readBox(a, tkhd1);
    EXPECT_EQ(t.track_id, 9u);
    atom_mdhd m(f, &t, nullptr);
    readBox(m, mdhd1);
    EXPECT_EQ(t.read_timescale, 48000u);
    atom_hdlr h(f, &t);
    readBox(h, hdlrOther);
    EXPECT_EQ(t.trak_type, -1);
    readBox(h, hdlr);
    EXPECT_EQ(t.trak_type, int(kTrakAudio));
    // A truncated tkhd leaves the track ID as it was.
    readBox(a, std::string{0, 0, 0, 3, 0, 0});
    EXPECT_EQ(t.track_id, 9u);
}

TEST(AtomRead, free_tag_keeps_whole_entries_only)
{
    // `len` is the data length the entry claims, `have` the number of bytes that really follow its
    // 24-byte head. Setting them apart builds an entry that claims more than the box holds.
    auto entry = [](uint32_t id, uint32_t len, size_t have) {
        return be32(id) + be32(1) + be32(len) + be32(0) + std::string(8, '\0') + std::string(have, 'r');
    };
    struct Case {
        const char *name;
        std::string payload;
        size_t entries;
    };
    // An entry of 40 bytes is dropped while one of 48 is kept. A bad second entry does not cost
    // the first one, and a count of 1000 ends at the one entry that is there.
    for (const Case &c :
         {Case{"two_entries", be32(2) + be32(0) + entry(1, 48, 48) + entry(2, 96, 96), 2},
          Case{"too_short", be32(1) + be32(0) + entry(1, 40, 40), 0},
          Case{"second_claims_too_much", be32(2) + be32(0) + entry(1, 48, 48) + entry(2, 0x7FFFFFF0, 48), 1},
          Case{"count_beyond_box", be32(1000) + be32(0) + entry(1, 48, 48), 1}}) {
        mp4file f;
        const std::string path = tempFile("free.bin", c.payload);
        ASSERT_EQ(f.open(path.c_str(), true), 0);
        atom_free box(f);
        box.read(int64_t(c.payload.size()), nullptr);
        EXPECT_EQ(box.entries().size(), c.entries) << c.name;
        if (!box.entries().empty()) {
            EXPECT_EQ(box.entries()[0].track_id, 1u);
            EXPECT_EQ(box.entries()[0].data, std::vector<uint8_t>(48, 'r'));
        }
    }
}

TEST(SttsRead, outlying_single_last_delta_counts_as_the_average)
{
    struct Case {
        const char *name;
        std::vector<uint32_t> counts;
        std::vector<uint32_t> deltas;
        uint64_t samples;
        uint64_t duration;
    };
    // The average comes from the entries before the last. The limit behaves like an integer
    // division by ten: 36009 / 10 is 3600, not above the average of 3600, while 36010 / 10 is 3601
    // and makes the delta an outlier. It is then counted as 3600, giving 201 * 3600. A last entry
    // of two samples is taken as it stands.
    for (const Case &c : {
             Case{"outlier_after_200", {200, 1}, {3600, 1000000}, 201, 201 * 3600ull},
             Case{"outlier_after_only_100", {100, 1}, {3600, 1000000}, 101, 100 * 3600ull + 1000000},
             Case{"not_ten_times_the_average", {200, 1}, {3600, 36009}, 201, 200 * 3600ull + 36009},
             Case{"just_above_ten_times", {200, 1}, {3600, 36010}, 201, 201 * 3600ull},
             Case{"last_entry_of_two_samples", {200, 2}, {3600, 1000000}, 202, 200 * 3600ull + 2000000},
             Case{"single_entry", {1}, {1000000}, 1, 1000000},
             Case{"outlier_not_last", {200, 1, 5}, {3600, 1000000, 3600}, 206, 205 * 3600ull + 1000000},
             Case{"empty", {}, {}, 0, 0},
         }) {
        // Starts at a value no case expects, so the empty table shows that the count is set to 0
        // and not merely left untouched.
        uint64_t samples = 99;
        EXPECT_EQ(atom_stts::count_duration(c.counts, c.deltas, samples), c.duration) << c.name;
        EXPECT_EQ(samples, c.samples) << c.name;
    }
}

namespace {
// Writes one box to a file of its own and gives back its bytes.
std::string writtenBox(atom_basic &box, const char *name, mp4file &f, const std::string &path)
{
    // The order matters: the fields are laid out first, then the sizes are filled in, and then the
    // bytes go to the file. The caller must have opened `f` at `path`; it is closed here so that
    // the read sees everything.
    box.write();
    box.update_size();
    box.write_to_file();
    f.close();
    (void)name;
    return readAll(path);
}

std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }
} // namespace

// Header boxes move to version 1 (64-bit times and duration) exactly at
// their limits: mdhd and tkhd from 0x7FFFFFFF on; below it they stay 32-bit.
TEST(HeaderBoxes, durations_at_their_limits_choose_the_version)
{
    struct Case {
        const char *name;
        uint32_t timescale;
        int64_t duration;
        int mdhdVersion;
        int tkhdVersion;
    };
    // The mdhd limit applies to the duration in track units, the tkhd limit to the same duration
    // in milliseconds. At 90000 units a second 0x7FFFFFFF is about 23.9 million ms, so only mdhd
    // changes version; at 1000 both numbers are equal and both boxes change together.
    const Case cases[] = {
        {"short", 90000, 900000, 0, 0},
        {"mdhd_last_32_bit", 90000, 0x7FFFFFFE, 0, 0},
        {"mdhd_first_64_bit", 90000, 0x7FFFFFFF, 1, 0},
        {"above_4_gi_units", 90000, 0x100000005ll, 1, 0},
        {"tkhd_last_32_bit", 1000, 0x7FFFFFFE, 0, 0},
        {"tkhd_first_64_bit", 1000, 0x7FFFFFFF, 1, 1},
        {"tkhd_above_32_bits", 1000, 0x123456789ll, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mp4file file;
        atom_trak trak(file, kTrakVideo, 1, c.timescale, 640, 360, nullptr);
        trak.track_id = 1;
        trak.update_samle_info(48, 100, true, 0, c.duration);
        trak.duration = c.duration; // the muxer sums the durations at close
        const uint64_t ms = kv_rescale_ms_up(uint64_t(c.duration), c.timescale);

        const std::string mdhdPath = ::testing::TempDir() + "mdhd.bin";
        ASSERT_EQ(file.open(mdhdPath.c_str(), false), 0);
        atom_mdhd mdhd(file, &trak, nullptr);
        const std::string m = writtenBox(mdhd, "mdhd", file, mdhdPath);
        // Version 1 widens the creation time, modification time and duration by four bytes each,
        // hence 32 + 12 = 44 here and 92 + 12 = 104 for tkhd. Fields behind the two times move by
        // 8, those behind the duration by 12.
        ASSERT_EQ(m.size(), c.mdhdVersion ? 44u : 32u);
        EXPECT_EQ(m.substr(0, 8), be32(uint32_t(m.size())) + "mdhd");
        EXPECT_EQ(int(uint8_t(m[8])), c.mdhdVersion);
        if (c.mdhdVersion) {
            EXPECT_EQ(m.substr(28, 4), be32(c.timescale));
            EXPECT_EQ(m.substr(32, 8), be64(uint64_t(c.duration)));
            EXPECT_EQ(m.substr(40, 2), std::string("\x55\xC4", 2));
        } else {
            EXPECT_EQ(m.substr(20, 4), be32(c.timescale));
            EXPECT_EQ(m.substr(24, 4), be32(uint32_t(c.duration)));
        }

        const std::string tkhdPath = ::testing::TempDir() + "tkhd.bin";
        ASSERT_EQ(file.open(tkhdPath.c_str(), false), 0);
        atom_tkhd tkhd(file, &trak, nullptr);
        const std::string t = writtenBox(tkhd, "tkhd", file, tkhdPath);
        ASSERT_EQ(t.size(), c.tkhdVersion ? 104u : 92u);
        EXPECT_EQ(int(uint8_t(t[8])), c.tkhdVersion);
        EXPECT_EQ(t.substr(9, 3), std::string("\0\0\3", 3));
        if (c.tkhdVersion) {
            EXPECT_EQ(t.substr(28, 4), be32(1));
            EXPECT_EQ(t.substr(36, 8), be64(ms));
            // Width and height are 16.16 fixed point, so the pixel count goes into the upper half
            // of each word.
            EXPECT_EQ(t.substr(96, 8), be32(640u << 16) + be32(360u << 16));
        } else {
            EXPECT_EQ(t.substr(20, 4), be32(1));
            EXPECT_EQ(t.substr(28, 4), be32(uint32_t(ms)));
            EXPECT_EQ(t.substr(84, 8), be32(640u << 16) + be32(360u << 16));
        }
    }
}

// The FLAC box carries the metadata blocks it is given behind its version
// and flags; without them it is the 12-byte box.
TEST(DflaBox, carries_the_metadata_blocks_it_is_given)
{
    // A last-block STREAMINFO header (type 0, length 34) and its body.
    std::string blocks = std::string{char(0x80), 0, 0, 34};
    // Counting from 1 makes each body byte different and non-zero, so a shifted, shortened or
    // zero-filled copy fails the comparison.
    for (int i = 0; i < 34; ++i)
        blocks += char(i + 1);
    struct Case {
        const char *name;
        const std::string *metadata;
        size_t size;
    };
    const Case cases[] = {{"none", nullptr, 12}, {"streaminfo", &blocks, 12 + 38}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "dfla.bin";
        mp4file file;
        ASSERT_EQ(file.open(path.c_str(), false), 0);
        atom_trak trak(file, kTrakAudio, 200, 44100, 2, 16, nullptr);
        atom_dfLa box(file, &trak);
        if (c.metadata)
            box.set_metadata(reinterpret_cast<const uint8_t *>(c.metadata->data()), int(c.metadata->size()));
        const std::string bytes = writtenBox(box, "dfLa", file, path);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.substr(0, 12), be32(uint32_t(c.size)) + "dfLa" + be32(0));
        if (c.metadata)
            EXPECT_EQ(bytes.substr(12), *c.metadata);
    }
    // Null or empty metadata leaves the box without blocks.
    const std::string path = ::testing::TempDir() + "dfla_cleared.bin";
    mp4file file;
    ASSERT_EQ(file.open(path.c_str(), false), 0);
    atom_trak trak(file, kTrakAudio, 200, 44100, 2, 16, nullptr);
    atom_dfLa box(file, &trak);
    // Real blocks are set first, so the call after it has something to drop; the 12 bytes at the
    // end show that it replaces the earlier metadata.
    box.set_metadata(reinterpret_cast<const uint8_t *>(blocks.data()), int(blocks.size()));
    box.set_metadata(nullptr, 0);
    EXPECT_EQ(writtenBox(box, "dfLa", file, path).size(), 12u);
}

// A configuration box whose track has no usable parameter sets leaves no
// bytes behind, so its sample entry is written without it.
TEST(ConfigBoxes, no_usable_parameter_sets_leave_the_box_out)
{
    // The explicit length is needed: the literal begins with a zero byte, and without it the
    // string would be empty.
    const std::string sc("\0\0\0\1", 4);
    // The low five bits of the first byte after the start code give the H.264 NAL type: 0x65 is 5,
    // an IDR slice, and 0x67 is 7, an SPS. H.265 keeps its type one bit higher, so 0x26 is 19,
    // also an IDR slice.
    const std::string slice264 = sc + std::string{0x65, char(0x88), 0x04, 0x00};
    const std::string sps264 = sc + std::string{0x67, 0x42, char(0xC0), 0x1E, char(0xD9), 0x00};
    const std::string slice265 = sc + std::string{0x26, 0x01, char(0xAF), 0x11};
    struct Case {
        const char *name;
        bool h265;
        std::string extradata;
    };
    const Case cases[] = {{"h264_nothing", false, ""},
                          {"h264_slice_only", false, slice264},
                          {"h264_sps_without_pps", false, sps264 + slice264},
                          {"h265_nothing", true, ""},
                          {"h265_slice_only", true, slice265}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "config_box.bin";
        mp4file file;
        ASSERT_EQ(file.open(path.c_str(), false), 0);
        atom_trak trak(file, kTrakVideo, c.h265 ? 8 : 2, 90000, 640, 360, nullptr);
        trak.extradata.assign(c.extradata.begin(), c.extradata.end());
        atom_stbl parent(file);
        if (c.h265)
            parent.add_child_atom(new atom_hvcC(file, &trak));
        else
            parent.add_child_atom(new atom_avcC(file, &trak));
        // The parent's size covers its children, so a bare 8-byte stbl proves both that the
        // configuration box wrote nothing and that it was not counted.
        EXPECT_EQ(writtenBox(parent, "stbl", file, path), be32(8) + "stbl");
        parent.delete_child_atom();
    }
}
