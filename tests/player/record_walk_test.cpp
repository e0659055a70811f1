// Damaged lengths in record files, from saved fuzz inputs
// (tests/fuzz/player/corpus): a length near 4 GiB ends a reader's walk with an
// error (summed in 32 bits it wrapped, and the AVI walk read the same chunk
// forever), and every frame handed out has a head that counts only the bytes
// read. The ctest time-out stands for a walk that never ends.
#include "mp4/KvMP4RecordFile.h"
#include "record/KvAVIRecordFile.h"
#include "record/KvPrivateRecordFile.h"
#include "record/avilib.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string corpusFile(const std::string &name)
{
    const char *src = std::getenv("KV_TEST_SOURCE_DIR");
    return std::string(src ? src : ".") + "/fuzz/player/corpus/" + name;
}

} // namespace

TEST(RecordWalk, avi_chunk_length_near_4_gib_ends_the_walk_with_an_error)
{
    // A movi chunk of 0xFFFFFFF7 bytes when the index must be rebuilt, and a
    // header-list chunk of 0xFFFFFFF8 bytes.
    for (const char *name : {"avi/hang_movi_chunk_length", "avi/hang_hdrl_chunk_length"}) {
        SCOPED_TRACE(name);
        const std::string path = corpusFile(name);
        AVI_errno = 0;
        EXPECT_EQ(AVI_open_input_file(path.c_str(), 1), nullptr);
        EXPECT_EQ(AVI_errno, 12); // no video data
        CKvAVIRecordFile rf;
        EXPECT_NE(rf.Open(path.c_str(), true), 0);
    }
}

TEST(RecordWalk, private_time_block_past_the_file_end_refuses_the_file)
{
    CKvPrivateRecordFile intact;
    EXPECT_EQ(intact.Open(corpusFile("private/plain.rf").c_str(), true), 0);
    // Time block length 0xFFFFFFF0: 40 more bytes wrapped to 24 and the first
    // frame was looked for inside the head.
    CKvPrivateRecordFile damaged;
    EXPECT_NE(damaged.Open(corpusFile("private/time_block_length_wraps").c_str(), true), 0);
}

// A fragment run of 83 million samples without a byte behind them, refused by
// our reader, made FFmpeg's (the fallback for foreign files) take 2.8 GB.
TEST(RecordWalk, mp4_sample_count_without_bytes_does_not_take_gigabytes)
{
    ffmpeg_load::LoadDll(nullptr);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    CKvMP4RecordFile rf;
    if (rf.Open(corpusFile("mp4/found_17d7eab9f4f247bfabf35ea1159964676008783f").c_str(), true) == 0) {
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        int size = int(buf.size());
        rf.ReadFrame(buf.data(), size);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512L * 1024) << "peak grew by this many KiB";
}

struct HeadCase {
    const char *intact;
    const char *damaged; // the first video head claims 0x7FFFFFF0 payload bytes
    std::unique_ptr<CBaseRecordFile> (*make)();
};

class FrameHeads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(FrameHeads, count_the_payload_read_whatever_the_stored_head_claims)
{
    auto readAll = [&](const char *name) {
        std::unique_ptr<CBaseRecordFile> rf = GetParam().make();
        EXPECT_EQ(rf->Open(corpusFile(name).c_str(), true), 0) << name;
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        std::vector<int> sizes;
        int size = int(buf.size());
        while (rf->ReadFrame(buf.data(), size) == 0) {
            KvFrameHead head;
            std::memcpy(&head, buf.data(), sizeof head);
            EXPECT_EQ(uint64_t(head.FrameSize) + 40, uint64_t(size)) << name << " frame " << sizes.size();
            sizes.push_back(size);
            size = int(buf.size());
        }
        return sizes;
    };
    const std::vector<int> intact = readAll(GetParam().intact);
    ASSERT_FALSE(intact.empty());
    EXPECT_EQ(readAll(GetParam().damaged), intact);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, FrameHeads,
    ::testing::Values(HeadCase{"avi/own.avi", "avi/frame_size_beyond_chunk",
                               [] { return std::unique_ptr<CBaseRecordFile>(new CKvAVIRecordFile); }},
                      HeadCase{"mp4/own.mp4", "mp4/frame_size_beyond_sample",
                               [] { return std::unique_ptr<CBaseRecordFile>(new CKvMP4RecordFile); }}),
    [](const ::testing::TestParamInfo<HeadCase> &i) { return i.index == 0 ? std::string("avi") : std::string("mp4"); });
