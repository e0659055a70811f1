// Local recording from a stream instance, checked by ffprobe/ffmpeg.
#include "PlayTestUtil.h"

#include "KvDecimalText.h"
#include "KvPlayer.h"
#include "play/NetStreamPlay.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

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
    // Every stream frame is in the file once, at its own time.
    EXPECT_EQ(rectest::frameMd5(path, "v").size(), frames.size());
    const std::vector<double> times = rectest::packetTimes(path, "v");
    ASSERT_EQ(times.size(), frames.size());
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], double(rectest::kStep) / 1e6, 1e-3) << "packet " << i;
    EXPECT_EQ(rectest::codecName(path, "v"), "h264");
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Formats, LocalRecord, ::testing::Values("mp4", "avi"));

struct RateCase {
    const char *name;
    rectest::FrameClock clock;
    uint64_t stepUs;     // between the frames' times, where the clock runs
    size_t frames;
    int headRate;        // what the frame heads name (0: nothing)
    const char *rate;    // the rate ffprobe reads from the file, "num/den"
    // The rate ffprobe guesses from it (r_frame_rate) where that is not the same.
    const char *guessed = nullptr;
};

void PrintTo(const RateCase &c, std::ostream *os) { *os << c.name; }

// ffprobe writes its numbers with a '.', whatever the locale.
double decimalOf(const std::string &text)
{
    return kvtext::read_decimal(text.c_str()).value;
}

double rateOf(const std::string &fraction)
{
    const size_t slash = fraction.find('/');
    return decimalOf(fraction.substr(0, slash)) / decimalOf(fraction.substr(slash + 1));
}

class LocalRecordRate : public ::testing::TestWithParam<RateCase> {
protected:
    void SetUp() override { KvPlayInitPlayLib(4, 0, nullptr); }
};

// An AVI recorded from a stream declares the rate its frames' own times
// keep, whatever the frame heads name: a channel of 10 pictures a second
// whose heads say 25 (or nothing, which players take for 25) was written as
// 25 a second and played 2.5 times too fast by every other player. The rate
// is the one most of the frames keep, whatever the device's clock did in
// between: set back, restarted or jumping over a hole, the span from the
// earliest to the latest time counted frames that were not in it (a rate of
// three frames a minute, or thirty for a 25 fps stream). Stamped in whole
// milliseconds, a 30 fps stream is still 30 a second (its middle gap, 33 ms,
// gave 30.30, and the picture drifted from the sound); stamped in whole
// seconds, a 25 fps stream is 25 a second, not one (its three seconds played
// as 75). A clock that never
// moves gives no rate: the heads' stays, and where they name none either
// the file states 25 a second (a rate of 0 is a broken file to ffmpeg).
TEST_P(LocalRecordRate, the_avi_declares_the_rate_of_the_frames_own_times)
{
    const RateCase &c = GetParam();
    const auto pass = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, c.stepUs);
    ASSERT_EQ(pass.size(), 20u);
    auto frames = rectest::clocked(pass, c.frames, c.clock, rectest::kStart, c.stepUs);
    const std::string path = rectest::tempPath(std::string("rate_") + c.name + ".avi");
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    ASSERT_EQ(KvPlayStartlocalrecordFileEx(play, &info), 0);
    for (auto &f : frames) {
        f.head().video.frame_rate = uint8_t(c.headRate);
        ASSERT_EQ(KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size())), 0);
    }
    uint64_t begin = 0, end = 0;
    ASSERT_EQ(KvPlayStoplocalrecord(play, &begin, &end), 0);
    KvPlayDestroyPlayInstance(play);
    EXPECT_EQ(rectest::run("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate,avg_frame_rate "
                           "-of csv=p=0 '" + path + "'"),
              std::string(c.guessed ? c.guessed : c.rate) + "," + c.rate + "\n");
    EXPECT_EQ(rectest::run("ffprobe -v warning '" + path + "' 2>&1 >/dev/null"), "");
    // Every frame is in the file, each lasting one frame gap of that rate.
    EXPECT_EQ(rectest::frameMd5(path, "v").size(), c.frames);
    const std::string duration =
        rectest::run("ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 '" + path + "'");
    EXPECT_NEAR(decimalOf(duration), double(c.frames) / rateOf(c.rate), 0.01) << duration;
}

using Clock = rectest::FrameClock;
INSTANTIATE_TEST_SUITE_P(
    Rates, LocalRecordRate,
    ::testing::Values(RateCase{"10_fps_named_25", Clock::Even, 100000, 20, 25, "10/1"},
                      RateCase{"10_fps_named_nothing", Clock::Even, 100000, 20, 0, "10/1"},
                      RateCase{"1_fps_named_25", Clock::Even, 1000000, 20, 25, "1/1"},
                      RateCase{"12_5_fps_named_12", Clock::Even, 80000, 20, 12, "25/2"},
                      RateCase{"25_fps_named_25", Clock::Even, 40000, 20, 25, "25/1"},
                      RateCase{"10_fps_clock_set_back", Clock::SetBack, 100000, 20, 25, "10/1"},
                      RateCase{"25_fps_clock_restarting_every_2_s", Clock::Restarts, 40000, 60, 25, "25/1"},
                      RateCase{"10_fps_with_a_minute_missing", Clock::Hole, 100000, 20, 25, "10/1"},
                      // Two seconds of whole-millisecond stamps.
                      RateCase{"30_fps_in_whole_ms", Clock::WholeMs, 33334, 61, 25, "1000000/33333", "30/1"},
                      RateCase{"15_fps_in_whole_ms", Clock::WholeMs, 66667, 31, 25, "1000000/66667", "15/1"},
                      // Three seconds of pictures, 25 to each time.
                      RateCase{"25_fps_in_whole_seconds", Clock::WholeSeconds, 40000, 75, 25, "25/1"},
                      RateCase{"a_still_clock_keeps_the_heads_10", Clock::Still, 0, 20, 10, "10/1"},
                      RateCase{"a_still_clock_named_nothing", Clock::Still, 0, 20, 0, "25/1"},
                      RateCase{"one_frame_named_nothing", Clock::Even, 100000, 1, 0, "25/1"}),
    [](const auto &info) { return std::string(info.param.name); });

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
    EXPECT_EQ(inFirst, 10u);
    EXPECT_EQ(inSecond, 10u);
    const std::vector<double> times = rectest::packetTimes(second, "v");
    ASSERT_EQ(times.size(), 10u);
    EXPECT_GT(times[1], times[0]);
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

namespace {

// The stream as recorders send it, and one with B-frames, whose decoder
// holds a key frame's picture back until more frames come.
class LocalRecordPicture : public ::testing::TestWithParam<const char *> {};

TEST_P(LocalRecordPicture, first_key_frame_is_pictured_next_to_the_file)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture(GetParam()), 2, rectest::kStart, rectest::kStep);
    ASSERT_FALSE(frames.empty());
    const std::string path = rectest::tempPath(std::string("pictured_") + GetParam() + ".mp4");
    const std::string picture = rectest::tempPath(std::string("pictured_") + GetParam() + ".png");
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    info.picture_path = picture.c_str();
    ASSERT_EQ(KvPlayStartlocalrecordFileEx(play, &info), 0);
    for (auto &f : frames)
        KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size()));
    uint64_t begin = 0, end = 0;
    KvPlayStoplocalrecord(play, &begin, &end);
    KvPlayDestroyPlayInstance(play);
    const std::string probe =
        rectest::run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + picture + "'");
    EXPECT_EQ(probe, "png," + std::to_string(frames[0].head().video.width) + "," +
                         std::to_string(frames[0].head().video.height) + "\n");
    // It is the first key frame's picture (the colour conversions both ways
    // through the PNG cost a little precision).
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture(GetParam()), &w, &h);
    ASSERT_FALSE(ref.empty());
    const std::string gray = picture + ".gray";
    rectest::run("ffmpeg -v error -y -i '" + picture + "' -f rawvideo -pix_fmt gray '" + gray + "'");
    std::ifstream in(gray, std::ios::binary);
    const std::vector<uint8_t> y((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GE(playtest::psnr(y, std::vector<uint8_t>(ref[0].begin(), ref[0].begin() + long(w) * h)), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Streams, LocalRecordPicture, ::testing::Values("h264", "h264bframes"),
                         [](const auto &info) { return std::string(info.param); });

// A second start while a file is open keeps that file but takes back what the
// first start asked for beyond it: no picture of its first key frame.
TEST(LocalRecordPictureRestart, a_second_start_while_recording_keeps_the_file_and_drops_the_picture)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    const std::string path = rectest::tempPath("restarted.mp4");
    const std::string picture = rectest::tempPath("restarted.png");
    const std::string other = rectest::tempPath("restarted_other.mp4");
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    info.picture_path = picture.c_str();
    ASSERT_EQ(KvPlayStartlocalrecordFileEx(play, &info), 0);
    KvFILE_INFO_EX again{};
    again.path = other.c_str();
    EXPECT_EQ(KvPlayStartlocalrecordFileEx(play, &again), 0);
    for (auto &f : frames)
        KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size()));
    uint64_t begin = 0, end = 0;
    KvPlayStoplocalrecord(play, &begin, &end);
    KvPlayDestroyPlayInstance(play);
    EXPECT_EQ(rectest::frameMd5(path, "v").size(), frames.size());
    EXPECT_FALSE(exists(picture));
    EXPECT_FALSE(exists(other));
}

TEST(LocalRecordSplit, files_split_at_key_frames_after_the_size_with_time_names)
{
    const std::string path = rectest::tempPath("split.avi");
    const std::string picture = rectest::tempPath("split.png");
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    info.picture_path = picture.c_str();
    info.max_file_mib = 1;
    ASSERT_EQ(KvPlayStartlocalrecordFileEx(play, &info), 0);
    // 300 kB key frames one second apart: a file passes 1 MiB (1,048,576 bytes) with
    // its fourth.
    std::vector<uint8_t> payload(300000, 0x5a);
    payload[0] = payload[1] = payload[2] = 0;
    payload[3] = 1;
    for (uint32_t i = 0; i < 7; ++i) {
        auto f = playtest::makeFrame('I', 2, i + 1, payload, rectest::kStart + i * 1000000ull,
                                     rectest::kStart + i * 1000000ull);
        KvPlayInputNetFrame(play, playtest::asFrame(f), int(f.size()));
    }
    uint64_t begin = 0, end = 0;
    KvPlayStoplocalrecord(play, &begin, &end);
    KvPlayDestroyPlayInstance(play);
    // kStart is 2023-11-14 22:13:20 UTC; splits happen at the 4th and 7th frame.
    const std::string base = path.substr(0, path.size() - 4);
    EXPECT_TRUE(exists(path));
    EXPECT_TRUE(exists(base + "_2023-11-14-22-13-23.avi"));
    EXPECT_TRUE(exists(base + "_2023-11-14-22-13-26.avi"));
    EXPECT_FALSE(exists(base + "_2023-11-14-22-13-22.avi"));
    EXPECT_FALSE(exists(base + "_2023-11-14-22-13-24.avi"));
    // Each later file starts with the key frame that split it: frames 4 to 7.
    // (the payload is not decodable, so packets are counted, not decoded)
    EXPECT_EQ(rectest::run("ffprobe -v error -select_streams v -count_packets -show_entries "
                           "stream=nb_read_packets -of csv=p=0 '" + base + "_2023-11-14-22-13-23.avi'"),
              "4\n");
}

} // namespace

namespace {

// What the player's split callback told, with the ended file as ffmpeg
// decoded it at that moment.
std::vector<rectest::SplitSeen> g_splits;

void onSplit(const char *recording, const char *ended, const char *next, uint64_t startUs, uint64_t endUs, void *)
{
    g_splits.push_back({recording, ended, next, startUs, endUs, rectest::frameMd5(ended, "v").size()});
}

// "_yyyy-mm-dd-hh-mm-ss" of a frame time, rounded to the second (UTC).
std::string splitStamp(uint64_t us)
{
    const std::time_t t = std::time_t((us + 500000) / 1000000);
    std::tm tmv{};
    gmtime_r(&t, &tmv);
    char text[32];
    std::strftime(text, sizeof text, "_%Y-%m-%d-%H-%M-%S", &tmv);
    return text;
}

// A split is told once the file that ends is finished: the path recording
// began with, the ended file with the span it kept, and the file it goes on
// in, whose name carries the time of the key frame that split it.
TEST(LocalRecordSplit, each_split_is_told_with_the_finished_file_its_span_and_the_next_file)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    const auto pass = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(pass.size(), 20u);
    // Enough for two files of 1 MiB and part of a third.
    const std::vector<rectest::Frame> frames = rectest::repeated(pass, 2 * 1048576 + 300000);
    const std::string path = rectest::tempPath("told_split.mp4");
    const std::string base = path.substr(0, path.size() - 4);
    g_splits.clear();
    KvPlaySetRecordSplitCallback(&onSplit, nullptr);
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    info.max_file_mib = 1;
    ASSERT_EQ(KvPlayStartlocalrecordFileEx(play, &info), 0);
    for (rectest::Frame f : frames)
        ASSERT_EQ(KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size())), 0);
    uint64_t begin = 0;
    uint64_t end = 0;
    ASSERT_EQ(KvPlayStoplocalrecord(play, &begin, &end), 0);
    KvPlayDestroyPlayInstance(play);
    KvPlaySetRecordSplitCallback(nullptr, nullptr);

    ASSERT_GE(g_splits.size(), 2u);
    size_t framesInFiles = 0;
    uint64_t fileStart = rectest::kStart;
    for (size_t i = 0; i < g_splits.size(); ++i) {
        const rectest::SplitSeen &s = g_splits[i];
        SCOPED_TRACE(s.ended);
        EXPECT_EQ(s.recording, path);
        EXPECT_EQ(s.ended, i == 0 ? path : g_splits[i - 1].next);
        EXPECT_EQ(s.next, base + splitStamp(s.endedEndUs) + ".mp4");
        // Finished when told: it decodes whole, as it does afterwards.
        const size_t decoded = rectest::frameMd5(s.ended, "v").size();
        EXPECT_GT(decoded, 0u);
        EXPECT_EQ(s.endedVideoFrames, decoded);
        EXPECT_EQ(s.endedStartUs, fileStart);
        EXPECT_GT(s.endedEndUs, s.endedStartUs);
        framesInFiles += decoded;
        // The key frame that split it also opens the next file.
        fileStart = s.endedEndUs;
    }
    // The last file runs from the last split to the stop.
    EXPECT_EQ(begin, fileStart);
    EXPECT_EQ(end, frames.back().head().time_stamp);
    framesInFiles += rectest::frameMd5(g_splits.back().next, "v").size();
    EXPECT_EQ(framesInFiles, frames.size() + g_splits.size());
}

} // namespace
