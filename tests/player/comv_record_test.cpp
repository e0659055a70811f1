// Private records inside a "COMV" container: each entry opens as its own
// record; a container that does not hold what it declares is refused.
#include "RecordTestUtil.h"

#include "record/KvPrivateRecordFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace rectest;

namespace {
// Four magic bytes and four 16-bit fields: 4 + 4 * 2 = 12. The extra bytes that the header
// announces come after these and are not part of the figure.
constexpr size_t kHeaderBytes = 12;
// Size 4, tag 4, a zero word 4, length 4 and offset 8 make 24. This holds for tags of exactly four
// characters, since container() writes the tag unpadded.
constexpr size_t kEntryBytes = 24;

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Lowest byte first: le(24, 4) yields 18 00 00 00 in hex. Bytes of v above the n-th are dropped,
// and n must not exceed 8, because a 64-bit value cannot be shifted by 64.
std::string le(uint64_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(char(v >> (8 * i)));
    return s;
}

// Returns the finished record as bytes, so that it can be embedded at a chosen offset. The file is
// read after Close(). The checks are EXPECT, since gtest's ASSERT macros need a function returning
// void.
std::string writeRecord(const std::string &name, const std::vector<Frame> &frames)
{
    const std::string path = tempPath(name);
    std::remove(path.c_str());
    CKvPrivateRecordFile rf;
    EXPECT_EQ(rf.Open(path.c_str(), false), 0);
    for (const Frame &f : frames) {
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        EXPECT_GE(rf.WriteFrame(copy.data(), size), 0);
    }
    EXPECT_EQ(rf.Close(), 0);
    return readFile(path);
}

struct Entry {
    std::string tag;
    uint32_t length; // 0: to the end of the file
    uint64_t offset;
};

// Header, the entries, some filler, then the records.
std::string container(uint16_t count, uint16_t extra, const std::vector<Entry> &entries)
{
    std::string out = "COMV" + le(count, 2) + le(0, 2) + le(extra, 2) + le(0, 2) + std::string(extra, 'x');
    for (const Entry &e : entries)
        out += le(kEntryBytes, 4) + e.tag + le(0, 4) + le(e.length, 4) + le(e.offset, 8);
    return out;
}

// Any non-zero answer of ReadFrame ends the loop, so the end of the record and a read error look
// alike here. Callers therefore compare the number of frames as well. size is set anew for each
// call.
std::vector<std::vector<uint8_t>> readFrames(CKvPrivateRecordFile &rf)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (;;) {
        int size = int(buf.size());
        if (rf.ReadFrame(buf.data(), size) != 0)
            break;
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        // Keeps the 40 bytes of head plus the FrameSize bytes behind it, and leaves out whatever
        // else the large buffer holds.
        out.emplace_back(buf.begin(), buf.begin() + 40 + h->FrameSize);
    }
    return out;
}

struct Fixture {
    std::vector<Frame> first;
    std::vector<Frame> second;
    std::string recA;
    std::string recB;
};

// Built once and shared by both tests. The start codes are normalised before the split, so the
// frames kept for comparison are the very bytes that were written.
const Fixture &records()
{
    static const Fixture f = [] {
        Fixture x;
        std::vector<Frame> all = videoFrames(fixture("h264"), 2, kStart, kStep);
        for (Frame &fr : all)
            normaliseStartCodes(fr);
        x.first.assign(all.begin(), all.begin() + 10);
        x.second.assign(all.begin() + 10, all.end());
        x.recA = writeRecord("comv_a.rec", x.first);
        x.recB = writeRecord("comv_b.rec", x.second);
        return x;
    }();
    return f;
}
} // namespace

TEST(ComvContainer, each_entry_reads_back_its_own_record)
{
    const Fixture &f = records();
    const uint16_t extra = 4;
    // 12 + 4 + 48 + 8 = 72. The last 8, and the 16 in offB, must match the zero and 'j' filler put
    // into bytes below, or the entries point beside their records.
    const uint64_t offA = kHeaderBytes + extra + 2 * kEntryBytes + 8;
    const uint64_t offB = offA + f.recA.size() + 16;
    // The second length of 0 means "to the end of the file", which is why recB must be the last
    // thing in the container.
    std::string bytes = container(2, extra, {{"LIST", uint32_t(f.recA.size()), offA}, {"LIST", 0, offB}});
    bytes += std::string(8, '\0') + f.recA + std::string(16, 'j') + f.recB;
    const std::string path = tempPath("two.comv");
    std::ofstream(path, std::ios::binary) << bytes;
    for (int entry = 0; entry < 2; ++entry) {
        const std::vector<Frame> &want = entry == 0 ? f.first : f.second;
        CKvPrivateRecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true, nullptr, true, nullptr, false, entry), 0) << entry;
        const auto got = readFrames(rf);
        ASSERT_EQ(got.size(), want.size()) << entry;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], want[i].bytes) << entry << "/" << i;
        uint64_t s = 0;
        uint64_t e = 0;
        ASSERT_EQ(rf.GetTimeRange(s, e), 0);
        EXPECT_EQ(s, want.front().head().time_stamp);
        uint64_t lastKey = 0;
        for (const Frame &fr : want)
            if (fr.head().frame_type == 'I')
                lastKey = fr.head().time_stamp;
        EXPECT_EQ(e, lastKey); // the record's range ends at its last key frame
        // Seeking stays inside the entry.
        ASSERT_EQ(rf.SeekByTime(want.back().head().time_stamp), 0);
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        // A lower bound, not equality: the seek may land before the requested time, but not before
        // the first frame of this entry.
        EXPECT_GE(reinterpret_cast<KvFrameHead *>(buf.data())->time_stamp, want.front().head().time_stamp);
    }
}

TEST(ComvContainer, containers_that_do_not_hold_what_they_declare_are_refused)
{
    const Fixture &f = records();
    const uint64_t off = kHeaderBytes + 2 * kEntryBytes;
    struct Case {
        const char *name;
        std::string bytes;
        int entry;
    };
    const std::string body = f.recA;
    // Both entries may name the same record, once with its length and once running to the end of
    // the file.
    const std::string good = container(2, 0, {{"LIST", uint32_t(body.size()), off}, {"LIST", 0, off}});
    // The first case opens entry 0, which is a proper LIST, and is still refused for the JUNK
    // beside it: the whole table is checked, not just the requested entry.
    for (const Case &c :
         {Case{"entry_not_a_list", container(2, 0, {{"LIST", 0, off}, {"JUNK", 0, off}}) + body, 0},
          Case{"fewer_entries_than_counted", container(3, 0, {{"LIST", 0, off}, {"LIST", 0, off}}) + body, 0},
          Case{"entry_index_beyond_count", good + body, 2}, Case{"negative_entry_index", good + body, -1},
          Case{"entries_cut_off", std::string("COMV") + le(2, 2) + le(0, 2) + le(0, 2) + le(0, 2) + "LIST", 0},
          Case{"entry_points_past_the_file", container(1, 0, {{"LIST", 0, 1u << 30}}), 0}}) {
        const std::string path = tempPath(std::string("bad_") + c.name + ".comv");
        std::ofstream(path, std::ios::binary) << c.bytes;
        CKvPrivateRecordFile rf;
        EXPECT_NE(rf.Open(path.c_str(), true, nullptr, true, nullptr, false, c.entry), 0) << c.name;
    }
    // The same record behind a well-formed header opens.
    const std::string path = tempPath("good.comv");
    std::ofstream(path, std::ios::binary) << good + body;
    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true, nullptr, true, nullptr, false, 1), 0);
    EXPECT_EQ(readFrames(rf).size(), f.first.size());
}
