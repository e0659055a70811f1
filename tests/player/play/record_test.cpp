// Local recording from a stream instance, checked by ffprobe/ffmpeg.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "play/NetStreamPlay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class LocalRecord : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { KvPlayInitPlayLib(4, 0, nullptr); }
};

TEST_P(LocalRecord, stream_frames_make_a_file_ffmpeg_decodes)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    const std::string path = rectest::tempPath(std::string("local_rec.") + GetParam());
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    ASSERT_EQ(KvPlayStartlocalrecordFileEx(play, &info), 0);
    for (auto &f : frames)
        ASSERT_EQ(KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size())), 0);
    uint64_t begin = 0, end = 0;
    ASSERT_EQ(KvPlayStoplocalrecord(play, &begin, &end), 0);
    EXPECT_EQ(begin, rectest::kStart);
    EXPECT_EQ(end, rectest::kStart + 19 * rectest::kStep);
    // Every stream frame is in the file; the first key frame may be stored twice.
    const size_t stored = rectest::frameMd5(path, "v").size();
    EXPECT_GE(stored, frames.size());
    EXPECT_LE(stored, frames.size() + 1);
    EXPECT_EQ(rectest::codecName(path, "v"), "h264");
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Formats, LocalRecord, ::testing::Values("mp4", "avi"));

TEST(LocalRecordSwitch, switch_happens_at_the_next_key_frame_and_only_one_may_be_pending)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u); // key frames at 0 and 10
    const std::string first = rectest::tempPath("switch_a.mp4");
    const std::string second = rectest::tempPath("switch_b.mp4");
    CNetStreamPlay play;
    KvFILE_INFO info{};
    info.path = first.c_str();
    ASSERT_EQ(play.StartlocalrecordFile(&info), 0);
    for (size_t i = 0; i < 6; ++i)
        play.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    _SwitchRecordFileParam_ sw{};
    sw.path = second.c_str();
    ASSERT_EQ(play.SwitchRecordFile(&sw), 0);
    EXPECT_EQ(play.SwitchRecordFile(&sw), -1);
    for (size_t i = 6; i < 10; ++i) // predicted frames: the switch waits
        play.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    EXPECT_FALSE(exists(second));
    for (size_t i = 10; i < frames.size(); ++i)
        play.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    EXPECT_TRUE(exists(second));
    uint64_t b = 0, e = 0;
    play.StopLocalRecord(b, e);
    EXPECT_EQ(b, rectest::kStart + 10 * rectest::kStep);
    const size_t inFirst = rectest::frameMd5(first, "v").size();
    const size_t inSecond = rectest::frameMd5(second, "v").size();
    EXPECT_GE(inFirst, 10u);
    EXPECT_LE(inFirst, 11u);
    EXPECT_GE(inSecond, 10u);
    EXPECT_LE(inSecond, 11u);
    // A new switch may be asked for once the last one happened.
    EXPECT_EQ(play.SwitchRecordFile(&sw), 0);
}

TEST(LocalRecordSwitch, path_without_dot_cannot_be_recorded)
{
    CNetStreamPlay play;
    KvFILE_INFO info{};
    info.path = "/tmp/no_extension_here";
    EXPECT_EQ(play.StartlocalrecordFile(&info), -1);
}

} // namespace
