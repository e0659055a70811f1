// Decoding of network frames against ffmpeg's own decode of the same streams.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvVideoSink.h"
#include "KvTestSupport.h"
#include "play/NetStreamPlay.h"
#include "play/StandardFrame.h"
#include "play/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace {

// Decodes the encoded frames of ffmpeg-made streams and checks each picture by PSNR against
// ffmpeg's own decode of the same file. The same comparison runs at three depths:
// VideoDecodeWrapper called directly, a CDecodePlay whose render hook collects pictures, and the
// exported play calls drawing into a recording renderer. One more test drops a frame and checks
// the decoder's return codes alone. The library is initialised before any decoder or player is
// used, and the stream tests also install their renderer factory before creating a play.
class DecodeAgainstFfmpeg : public ::testing::TestWithParam<playtest::VideoFixture> {
protected:
    void SetUp() override { KvPlayInitPlayLib(4, 0, nullptr); }
};

TEST_P(DecodeAgainstFfmpeg, every_frame_gives_ffmpegs_picture)
{
    const auto &c = GetParam();
    const std::string path = playtest::videoFixture(c.name);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(path, &w, &h);
    auto frames = rectest::videoFrames(path, c.encodeType, rectest::kStart, rectest::kStep);
    // Equal counts also keep ref[pictures] below in range, since pictures grows by at most one per
    // frame.
    ASSERT_EQ(frames.size(), ref.size());
    VideoDecodeWrapper dec;
    size_t pictures = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames arrive as the network gives them and go through the standard-form copy.
        __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(playtest::asFrame(frames[i].bytes));
        ASSERT_NE(copy, nullptr);
        __Kv_DEC_FRAME_S__ out{};
        const int rc = dec.DecodeVideoFrame(copy, &out, true);
        if (rc == 0) {
            ASSERT_EQ(int(out.Width), w);
            ASSERT_EQ(int(out.Height), h);
            // Indexed by pictures, not i, so a frame that gives no picture does not shift the
            // later comparisons.
            const double p = playtest::psnr(playtest::packI420(out), ref[pictures]);
            EXPECT_GE(p, c.minPsnr) << c.name << " picture " << pictures;
            ++pictures;
        } else {
            // A -3 passes here but leaves pictures one short, so the count check after the loop
            // still fails the test.
            EXPECT_EQ(rc, -3) << "frame " << i;
        }
        kvplay::freeFrame(copy);
    }
    // One frame in, one picture out: nothing waits inside the decoder.
    EXPECT_EQ(pictures, frames.size());
}

// Through a play instance: 4:2:0 pictures share the decoder's frame, other
// formats are converted once into the instance's own picture blocks.
TEST_P(DecodeAgainstFfmpeg, instance_pictures_are_ffmpegs_pictures)
{
    const auto &c = GetParam();
    const std::string path = playtest::videoFixture(c.name);
    ASSERT_FALSE(path.empty());
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(path, &w, &h);
    auto frames = rectest::videoFrames(path, c.encodeType, rectest::kStart, rectest::kStep);
    // Collects the pictures handed to the render hook. The mutex lets the test poll count() while
    // render adds to the list. Pixels are packed into a vector of their own inside the hook, so
    // the later comparison does not depend on the player's frame. lastNo starts at 0, so the first
    // picture must carry another number or it would count as a repeat.
    struct Shown {
        std::mutex m;
        std::vector<std::vector<uint8_t>> pictures;
        uint32_t lastNo = 0;
        static int render(__Kv_PICTURE_S__ *pic, void *user, bool)
        {
            auto *self = static_cast<Shown *>(user);
            std::lock_guard<std::mutex> g(self->m);
            if (pic->head.FrameNo != self->lastNo) // a stalled stream draws its last picture again
                self->pictures.push_back(playtest::packI420(pic->dec));
            self->lastNo = pic->head.FrameNo;
            return 0;
        }
        size_t count()
        {
            std::lock_guard<std::mutex> g(m);
            return pictures.size();
        }
    } shown;
    // Declared after shown, so it is destroyed first and the hook's user pointer stays valid for
    // the player's whole life.
    CDecodePlay p;
    p.SetCushionRange(0, 0);
    _ManyCallbacksParam_ hooks{};
    hooks.user = &shown;
    hooks.video_render = &Shown::render;
    p.RegisterManyCallbacks(&hooks);
    p.StartPlay();
    for (auto &f : frames)
        p.InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size()));
    p.InputNetFrame(nullptr, 0);
    // Waits for at least the expected number; a surplus picture is caught by the exact check after
    // the stop.
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown.count() >= ref.size(); }, 10000)) << shown.count();
    p.StopPlay();
    ASSERT_EQ(shown.count(), ref.size());
    // Reads the pictures without the mutex, so this loop has to stay behind StopPlay.
    for (size_t i = 0; i < ref.size(); ++i)
        EXPECT_GE(playtest::psnr(shown.pictures[i], ref[i]), c.minPsnr) << c.name << " picture " << i;
}

// The last value is the lowest PSNR accepted: 99 for the 8-bit 4:2:0 streams, 40 for the 10-bit
// and 4:2:2 ones, which are compared only after conversion.
INSTANTIATE_TEST_SUITE_P(Codecs, DecodeAgainstFfmpeg,
                         ::testing::Values(playtest::VideoFixture{"h264", 2, 99},
                                           playtest::VideoFixture{"h265", 8, 99},
                                           playtest::VideoFixture{"h265main10", 10, 40},
                                           playtest::VideoFixture{"mjpeg422", 5, 40}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DecodeAfterLoss, skips_predicted_frames_until_the_next_key_frame)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 12u);
    VideoDecodeWrapper dec;
    std::vector<int> results;
    // Twelve frames are the fewest that reach key frame 10 and one successor. With frame 3 skipped
    // there are eleven results, so results[3] belongs to frame 4 and results[9] to frame 10.
    for (size_t i = 0; i < 12; ++i) {
        if (i == 3)
            continue; // lost on the way
        __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(playtest::asFrame(frames[i].bytes));
        __Kv_DEC_FRAME_S__ out{};
        results.push_back(dec.DecodeVideoFrame(copy, &out, true));
        kvplay::freeFrame(copy);
    }
    // Frames 0-2 decode; 4-9 are refused; the key frame 10 and its successor decode again.
    const std::vector<int> expected = {0, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0};
    EXPECT_EQ(results, expected);
}

class StreamPipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&m_renderers);
    }
    // The factory is a member of the fixture, which gtest destroys after TearDown, so the library
    // must let go of its address first.
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }
    kv::NullVideoRendererFactory m_renderers;
};

// Compares neighbours only: times 0, 0, 40, 40, 80 become 0, 40, 80, while 0, 40, 0 stays three
// entries, so a picture drawn out of order still upsets the count or the comparison.
std::vector<kv::RecordedPicture> distinct(const std::vector<kv::RecordedPicture> &all)
{
    // A stalled stream redraws its last picture: keep each picture once.
    std::vector<kv::RecordedPicture> out;
    for (const auto &p : all)
        if (out.empty() || out.back().pts_us != p.pts_us)
            out.push_back(p);
    return out;
}

TEST_F(StreamPipeline, live_instance_renders_every_frame_as_ffmpeg_decodes_it)
{
    const std::string path = playtest::videoFixture("h265");
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(path, &w, &h);
    auto frames = rectest::videoFrames(path, 8, rectest::kStart, rectest::kStep);
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    // Only the address matters: it serves as the window handle and is looked for in every recorded
    // picture.
    int window = 0;
    ASSERT_EQ(KvPlaySetPlayWnd(play, &window), 0);
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(KvPlayInputNetFrame(play, playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size())), 0);
        // Live play keeps two pictures at most: feed at the pace it shows them.
        ASSERT_TRUE(kvtest::waitUntil([&] { return distinct(m_renderers.pictures()).size() >= i + 1; }, 5000)) << i;
    }
    const auto shown = distinct(m_renderers.pictures());
    ASSERT_EQ(shown.size(), ref.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].window, &window);
        EXPECT_EQ(shown[i].width, w);
        EXPECT_GE(playtest::psnr(shown[i].i420, ref[i]), 99) << i;
    }
    // Asked before the stop and after the last picture was drawn, so the played time has to be the
    // last frame's own stamp.
    EXPECT_EQ(KvPlayGetCurPlayedTime(play), frames.back().head().time_stamp);
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

} // namespace
