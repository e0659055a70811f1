// Private record files: round trips, seeking, recovery of a killed writer,
// password protection and damaged files.
#include "RecordTestUtil.h"

#include "record/FrameCipher.h"
#include "mp4/KvMP4RecordFile.h"
#include "record/KvAVIRecordFile.h"
#include "record/KvPrivateRecordFile.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace rectest;

namespace {
std::vector<Frame> sourceFrames()
{
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> f = videoFrames(fixture("h264"), 2, kStart, kStep);
        for (Frame &x : f)
            normaliseStartCodes(x);
        return f;
    }();
    return frames;
}

void writeFile(const std::string &path, const std::vector<Frame> &frames, const char *password, bool close = true)
{
    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), false, password), 0);
    for (const Frame &f : frames) {
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        ASSERT_GE(rf.WriteFrame(copy.data(), size), 0);
    }
    if (close) {
        ASSERT_EQ(rf.Close(), 0);
    }
}

// Reads until the end; returns the frames (head + clear payload, unpadded).
std::vector<std::vector<uint8_t>> readAll(CKvPrivateRecordFile &rf, int *lastRc = nullptr)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (;;) {
        int size = int(buf.size());
        const int rc = rf.ReadFrame(buf.data(), size);
        if (rc != 0) {
            if (lastRc) {
                *lastRc = rc;
            }
            break;
        }
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        out.emplace_back(buf.begin(), buf.begin() + 40 + h->FrameSize);
    }
    return out;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Mode {
    const char *name;
    const char *password;
};
class PrivateRoundTrip : public ::testing::TestWithParam<Mode> {};
} // namespace

TEST_P(PrivateRoundTrip, frames_come_back_identical_and_every_key_frame_can_be_sought)
{
    const std::vector<Frame> frames = sourceFrames();
    const std::string path = tempPath(std::string("rt_") + GetParam().name + ".rf");
    writeFile(path, frames, GetParam().password);

    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true, GetParam().password), 0);
    const auto got = readAll(rf);
    ASSERT_EQ(got.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(got[i], frames[i].bytes) << i;

    uint64_t s = 0, e = 0;
    ASSERT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    std::vector<size_t> keys;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].head().frame_type == 'I')
            keys.push_back(i);
    EXPECT_EQ(e, frames[keys.back()].head().time_stamp); // end = last key frame
    ASSERT_EQ(rf.GetKeyFrameCount(), int(keys.size()));
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(rf.SeekByTime(frames[keys[k]].head().time_stamp), 0);
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        EXPECT_EQ(0, std::memcmp(buf.data(), frames[keys[k]].bytes.data(), frames[keys[k]].bytes.size())) << k;
        size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0); // the chain goes on after a seek
    }
    EXPECT_EQ(rf.SeekByKeyFrameIndex(0), 0);
    EXPECT_EQ(rf.SeekByKeyFrameIndex(int(keys.size()) - 1), -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, PrivateRoundTrip,
                         ::testing::Values(Mode{"plain", nullptr}, Mode{"protected", "s3cret"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PrivateRecord, writer_without_key_frame_leaves_a_56_byte_file)
{
    std::vector<Frame> frames = sourceFrames();
    const std::string path = tempPath("nokey.rf");
    writeFile(path, {frames[1], frames[2]}, nullptr);
    const std::string bytes = slurp(path);
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes.substr(12, 4), "Data");
}

TEST(PrivateRecord, killed_writer_file_reads_up_to_the_last_complete_frame)
{
    const std::vector<Frame> frames = sourceFrames();
    const std::string path = tempPath("killed.rf");
    {
        CKvPrivateRecordFile writer;
        ASSERT_TRUE(writeInKilledProcess(writer, path, frames));
    }
    std::string bytes = slurp(path);
    ASSERT_GT(bytes.size(), 56u);
    // Also cut the last frame in half.
    bytes.resize(bytes.size() - 100);
    spit(path, bytes);

    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    const auto got = readAll(rf);
    ASSERT_GT(got.size(), 0u);
    ASSERT_LT(got.size(), frames.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], frames[i].bytes) << i;
    uint64_t s = 0, e = 0;
    ASSERT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(rf.SeekByTime(s), 0);
}

// A killed writer's file with a frame head damaged in the middle: its walk
// goes on past the damage to the next frame head, as the play does, and the
// range runs to its last key frame. Stopped at the damage, the range ended
// there and a seek past it played from the start.
TEST(PrivateRecord, killed_writer_file_with_a_damaged_head_is_walked_past_it)
{
    const std::vector<Frame> frames = sourceFrames();
    constexpr size_t kDamaged = 5;
    std::vector<size_t> keys;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].head().frame_type == 'I')
            keys.push_back(i);
    ASSERT_GE(keys.size(), 2u);
    ASSERT_EQ(keys[0], 0u);
    ASSERT_GT(keys.back(), kDamaged);
    ASSERT_NE(frames[kDamaged].head().frame_type, 'I');
    const std::string path = tempPath("killed_damaged.rf");
    {
        CKvPrivateRecordFile writer;
        ASSERT_TRUE(writeInKilledProcess(writer, path, frames));
    }
    std::string bytes = slurp(path);
    ASSERT_EQ(bytes.substr(12, 4), "Data");
    uint64_t at = 56;
    for (size_t i = 0; i < kDamaged; ++i)
        at += (frames[i].bytes.size() + 7) & ~uint64_t(7);
    ASSERT_LT(at + 4, bytes.size());
    std::memcpy(&bytes[size_t(at)], "\xde\xad\xbe\xef", 4);
    spit(path, bytes);

    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    const auto got = readAll(rf);
    ASSERT_EQ(got.size(), frames.size() - 1);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], frames[i < kDamaged ? i : i + 1].bytes) << i;
    uint64_t s = 0, e = 0;
    ASSERT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(e, frames[keys.back()].head().time_stamp);
    ASSERT_EQ(rf.GetKeyFrameCount(), int(keys.size()));
    const Frame &last = frames[keys.back()];
    ASSERT_EQ(rf.SeekByTime(last.head().time_stamp), 0);
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    int size = int(buf.size());
    ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
    EXPECT_EQ(0, std::memcmp(buf.data(), last.bytes.data(), last.bytes.size()));
}

// What happens to a finished file's end.
struct TailDamage {
    const char *name;
    int cutPercent;      // the file cut to this share of its bytes; 0: not cut
    bool randomIndex;    // the index block and what follows overwritten with random bytes
    bool indexPastEnd;   // the head names an index offset past the file
    // The head of this frame overwritten too (a bad sector): -1 none; else
    // the first P frame (false) or key frame (true) from the middle on.
    int damagedHead = -1;
};

class FinishedFileDamagedAtItsEnd : public ::testing::TestWithParam<TailDamage> {};

// A finished file ("Full") whose index does not read (cut at 10, 50 or 99 %,
// the index overwritten, its offset beyond the file) opens as an unfinished
// one does: its frames are walked. Every whole frame comes back, the time
// range runs from the first key frame to the last whole one, and each of
// those key frames can be sought. Refused, it played nothing. A frame head
// damaged on the way is walked past to the next one, as the play does:
// stopped there, the range ended at the damage.
TEST_P(FinishedFileDamagedAtItsEnd, opens_by_walking_its_frames)
{
    const TailDamage &d = GetParam();
    // Five passes of the clip: a tenth of the file holds more than one key frame.
    size_t passBytes = 0;
    for (const Frame &f : sourceFrames())
        passBytes += f.bytes.size();
    const std::vector<Frame> frames = repeated(sourceFrames(), 4 * passBytes);
    const std::string path = tempPath(std::string("tail_") + d.name + ".rf");
    writeFile(path, frames, nullptr);
    std::string bytes = slurp(path);
    ASSERT_EQ(bytes.substr(12, 4), "Full");
    uint64_t indexAt = 0;
    std::memcpy(&indexAt, bytes.data() + 16, 8);
    ASSERT_GT(indexAt, 56u);
    ASSERT_LT(indexAt, bytes.size());
    if (d.randomIndex) {
        uint32_t seed = 7;
        for (size_t i = size_t(indexAt); i < bytes.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = char(seed >> 16);
        }
    }
    if (d.indexPastEnd) {
        const uint64_t beyond = bytes.size() + 4096;
        std::memcpy(&bytes[16], &beyond, 8);
    }
    if (d.cutPercent)
        bytes.resize(bytes.size() * size_t(d.cutPercent) / 100);
    // The frames still whole in the file, as its writer laid them out.
    std::vector<size_t> whole;
    std::vector<uint64_t> offsets;
    uint64_t at = 56;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint64_t size = frames[i].bytes.size();
        if (at + size > std::min<uint64_t>(bytes.size(), indexAt))
            break;
        whole.push_back(i);
        offsets.push_back(at);
        at += (size + 7) & ~uint64_t(7);
    }
    if (d.damagedHead >= 0) {
        const bool key = d.damagedHead == 1;
        size_t hit = whole.size() / 2;
        while (hit < whole.size() && (frames[whole[hit]].head().frame_type == 'I') != key)
            ++hit;
        ASSERT_LT(hit + 2, whole.size());
        std::memcpy(&bytes[size_t(offsets[hit])], "\xde\xad\xbe\xef", 4);
        whole.erase(whole.begin() + long(hit));
    }
    spit(path, bytes);
    ASSERT_FALSE(whole.empty());
    std::vector<size_t> keys;
    for (size_t i : whole)
        if (frames[i].head().frame_type == 'I')
            keys.push_back(i);

    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    const auto got = readAll(rf);
    ASSERT_EQ(got.size(), whole.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], frames[whole[i]].bytes) << i;
    uint64_t s = 0, e = 0;
    ASSERT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    // The end is the last key frame's time, or with a single key frame the
    // last frame's after it.
    EXPECT_EQ(e, keys.size() > 1 ? frames[keys.back()].head().time_stamp : frames[whole.back()].head().time_stamp);
    ASSERT_EQ(rf.GetKeyFrameCount(), int(keys.size()));
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (size_t k : keys) {
        ASSERT_EQ(rf.SeekByTime(frames[k].head().time_stamp), 0);
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        EXPECT_EQ(0, std::memcmp(buf.data(), frames[k].bytes.data(), frames[k].bytes.size())) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, FinishedFileDamagedAtItsEnd,
                         ::testing::Values(TailDamage{"cut_at_10_percent", 10, false, false},
                                           TailDamage{"cut_at_50_percent", 50, false, false},
                                           TailDamage{"cut_at_99_percent", 99, false, false},
                                           TailDamage{"index_overwritten", 0, true, false},
                                           TailDamage{"index_offset_past_the_file", 0, false, true},
                                           // A head damaged before the end: the walk goes on past it.
                                           TailDamage{"cut_at_99_percent_and_a_head_damaged", 99, false, false, 0},
                                           TailDamage{"index_overwritten_and_a_key_frame_head_damaged", 0, true,
                                                      false, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PrivateRecord, wrong_or_missing_password_is_refused)
{
    const std::string path = tempPath("pw.rf");
    writeFile(path, sourceFrames(), "right");
    CKvPrivateRecordFile rf;
    EXPECT_EQ(rf.Open(path.c_str(), true, nullptr), -4);
    EXPECT_EQ(rf.Open(path.c_str(), true, "wrong"), -7);
    EXPECT_EQ(rf.Open(path.c_str(), true, "right"), 0);
}

TEST(PrivateRecord, flipped_payload_byte_fails_its_check_and_the_rest_of_the_group)
{
    const std::vector<Frame> frames = sourceFrames();
    const std::string path = tempPath("flip.rf");
    writeFile(path, frames, "pw");
    std::string bytes = slurp(path);
    // Frame 2 is a 'P' frame: find its head and flip a byte far from the tail.
    size_t pos = 56;
    for (int i = 0; i < 2; ++i) {
        uint32_t fs;
        std::memcpy(&fs, bytes.data() + pos + 12, 4);
        pos += (fs + 40 + 7) & ~7u;
    }
    ASSERT_EQ(bytes[pos + 4], 'P');
    bytes[pos + 40 + 5] ^= 0x01;
    spit(path, bytes);
    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true, "pw"), 0);
    int rc = 0;
    const auto got = readAll(rf, &rc);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(rc, -9);
}

TEST(PrivateRecord, altered_index_fails_the_integrity_check)
{
    const std::string path = tempPath("idx.rf");
    writeFile(path, sourceFrames(), "pw");
    std::string bytes = slurp(path);
    bytes[bytes.size() - 16 - 16] ^= 0x40; // time of the last index item
    spit(path, bytes);
    CKvPrivateRecordFile rf;
    EXPECT_EQ(rf.Open(path.c_str(), true, "pw"), -7);
}

TEST(PrivateRecord, unfinished_protected_file_is_refused)
{
    const std::string path = tempPath("unfinished.rf");
    {
        CKvPrivateRecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), false, "pw"), 0);
        for (const Frame &f : sourceFrames()) {
            std::vector<uint8_t> copy = f.bytes;
            int size = int(copy.size());
            rf.WriteFrame(copy.data(), size);
        }
        std::string keep = slurp(path);
        rf.Close();
        // Put the file back as it was before finalising.
    }
    std::string bytes = slurp(path);
    std::memcpy(&bytes[12], "Data", 4);
    std::memset(&bytes[16], 0, 8);
    std::memset(&bytes[40], 0, 16);
    bytes.resize(bytes.size() - 16);
    spit(path, bytes);
    CKvPrivateRecordFile rf;
    EXPECT_EQ(rf.Open(path.c_str(), true, "pw"), -7);
}

TEST(PrivateRecord, full_disk_is_reported)
{
    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open("/dev/full", false), 0);
    EXPECT_TRUE(writeThenCloseFails(rf, sourceFrames()));
}

TEST(PrivateRecord, padded_frame_sizes_and_capacity)
{
    const std::string path = tempPath("small.rf");
    std::vector<uint8_t> f(41, 0);
    auto *h = reinterpret_cast<KvFrameHead *>(f.data());
    std::memcpy(h->magic, "KvFm", 4);
    h->frame_type = 'I';
    h->FrameSize = 1;
    h->time_stamp = kStart;
    CKvPrivateRecordFile w;
    ASSERT_EQ(w.Open(path.c_str(), false), 0);
    int size = 41;
    ASSERT_EQ(w.WriteFrame(f.data(), size), 0);
    EXPECT_EQ(size, 48);
    ASSERT_EQ(w.Close(), 0);
    CKvPrivateRecordFile r;
    ASSERT_EQ(r.Open(path.c_str(), true), 0);
    std::vector<uint8_t> buf(64);
    size = 47;
    EXPECT_EQ(r.ReadFrame(buf.data(), size), -1);
}

TEST(PrivateRecord, headless_frame_file_opens_but_a_protected_one_does_not)
{
    const std::vector<Frame> frames = sourceFrames();
    const std::string full = tempPath("for_headless.rf");
    writeFile(full, frames, nullptr);
    std::string bytes = slurp(full);
    uint64_t indexOffset;
    std::memcpy(&indexOffset, bytes.data() + 16, 8);
    const std::string path = tempPath("headless.rf");
    spit(path, bytes.substr(56, indexOffset - 56));
    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    EXPECT_EQ(readAll(rf).size(), frames.size());

    writeFile(full, frames, "pw");
    bytes = slurp(full);
    std::memcpy(&indexOffset, bytes.data() + 16, 8);
    spit(path, bytes.substr(56, indexOffset - 56));
    EXPECT_NE(rf.Open(path.c_str(), true, "pw"), 0);
}

TEST(PrivateRecord, record_behind_a_program_is_found)
{
    const std::string prog = tempPath("player_program");
    spit(prog, "MZ" + std::string(5000, 'x'));
    const std::string path = tempPath("selfplay.exe");
    const std::vector<Frame> frames = sourceFrames();
    {
        CKvPrivateRecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), false, nullptr, true, nullptr, false, 0, prog.c_str()), 0);
        for (const Frame &f : frames) {
            std::vector<uint8_t> copy = f.bytes;
            int size = int(copy.size());
            ASSERT_GE(rf.WriteFrame(copy.data(), size), 0);
        }
    }
    CKvPrivateRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    EXPECT_EQ(readAll(rf).size(), frames.size());
    ASSERT_EQ(rf.Open(path.c_str(), true, nullptr, true, nullptr, false, 0, nullptr, 5002), 0);
    EXPECT_EQ(readAll(rf).size(), frames.size());
}

TEST(PrivateRecord, damaged_files_never_crash_the_reader)
{
    const std::string full = tempPath("damage_src.rf");
    writeFile(full, sourceFrames(), nullptr);
    const std::string bytes = slurp(full);
    const std::string path = tempPath("damaged.rf");
    uint32_t seed = 1;
    for (int round = 0; round < 60; ++round) {
        std::string b = bytes;
        if (round % 2)
            b.resize(b.size() * size_t(round) / 61);
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1103515245u + 12345u;
            if (!b.empty())
                b[seed % b.size()] = char(seed >> 16);
        }
        spit(path, b);
        CKvPrivateRecordFile rf;
        if (rf.Open(path.c_str(), true) == 0) {
            readAll(rf);
            rf.SeekByTime(kStart + 200000);
            readAll(rf);
        }
    }
}

TEST(PrivateRecord, seeking_to_a_v_frame_delivers_its_i_frame_first)
{
    // I P P V P P: the 'V' frame needs the 'I' frame before it.
    const std::vector<Frame> all = sourceFrames();
    std::vector<Frame> frames(all.begin(), all.begin() + 6);
    frames[3].head().frame_type = 'V';
    for (const char *pw : {static_cast<const char *>(nullptr), "pw"}) {
        SCOPED_TRACE(pw ? "protected" : "plain");
        const std::string path = tempPath("vframe.rf");
        writeFile(path, frames, pw);
        CKvPrivateRecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true, pw), 0);
        ASSERT_EQ(rf.SeekByTime(frames[3].head().time_stamp), 0);
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        EXPECT_EQ(h->frame_type, 'I');
        EXPECT_EQ(h->flags & kvframe::kReferenceOnlyFlag, kvframe::kReferenceOnlyFlag);
        size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        EXPECT_EQ(h->frame_type, 'V');
        EXPECT_EQ(h->FrameNo, frames[3].head().FrameNo);
        EXPECT_EQ(0, std::memcmp(buf.data() + 40, frames[3].payload(), frames[3].payloadSize()));
    }
}

TEST(FrameCipher, crc_and_cipher_rules)
{
    // CRC-32 without inversions: the check value of "123456789" from 0.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(GenerateCrc(0xFFFFFFFFu, digits, 9) ^ 0xFFFFFFFFu, 0xCBF43926u);
    uint8_t material[40] = {};
    sl::crypto::frame::aes_cbc::aes_cbc_obj obj(material, 40, 32, true);
    uint8_t buf[32] = {};
    EXPECT_FALSE(obj.crypto(buf, 15, buf, 1));
    EXPECT_FALSE(obj.crypto(buf, 16, buf, 0));
    EXPECT_TRUE(obj.crypto(buf, 32, buf, 1));
    sl::crypto::frame::aes_cbc::aes_cbc_obj shortKey(material, 39, 32, true);
    EXPECT_FALSE(shortKey.usable());
}

TEST(RecordFileKind, the_extension_behind_the_last_dot_chooses_the_format)
{
    enum Kind { None, Private, Avi, Mp4 };
    struct Case {
        const char *path;
        Kind kind;
    };
    for (const Case &c : {Case{"/tmp/a.avi", Avi}, Case{"/tmp/a.mp4", Mp4}, Case{"/tmp/a.rec", Private},
                          Case{"/tmp/a.exe", Private}, Case{"/tmp/a.mp4.avi", Avi}, Case{"/tmp/a.avi.rec", Private},
                          // In any letter case: cameras and phones name their files CLIP.AVI.
                          Case{"/tmp/a.AVI", Avi}, Case{"/tmp/a.MP4", Mp4}, Case{"/tmp/a.Avi", Avi},
                          // No dot in the file name: no record file, also behind a dotted folder.
                          Case{"/tmp/noextension", None}, Case{"/tmp/dir.avi/file", None}}) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(c.path);
        const Kind got = !rf                                                ? None
                         : dynamic_cast<CKvAVIRecordFile *>(rf.get())      ? Avi
                         : dynamic_cast<CKvMP4RecordFile *>(rf.get())      ? Mp4
                         : dynamic_cast<CKvPrivateRecordFile *>(rf.get()) ? Private
                                                                           : None;
        EXPECT_EQ(got, c.kind);
    }
}
