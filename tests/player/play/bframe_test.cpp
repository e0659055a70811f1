// Streams with B-frames: the decoder gives pictures out later than their
// frames went in and in another order. Every picture must carry the head of
// its own frame, match ffmpeg's picture of the same place, and the pictures
// still inside the decoder must come out at the end of a file and when a
// stream stops.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "play/NetStreamPlay.h"
#include "play/StandardFrame.h"
#include "play/VideoDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

// What a picture showed: its frame number, time and MD5.
struct Picture {
    uint32_t frameNo;
    uint64_t time;
    std::string md5;
    bool operator==(const Picture &o) const { return frameNo == o.frameNo && time == o.time && md5 == o.md5; }
};

std::ostream &operator<<(std::ostream &os, const Picture &p)
{
    return os << "{frame " << p.frameNo << ", time " << p.time << ", " << p.md5 << "}";
}

// The pictures ffmpeg decodes, in its output order, each with the number and
// time of the frame (decode order) whose presentation time it has.
std::vector<Picture> expectedPictures(const std::vector<rectest::Frame> &frames, const std::vector<std::string> &md5s)
{
    std::vector<size_t> order(frames.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return frames[a].head().time_stamp < frames[b].head().time_stamp; });
    std::vector<Picture> out;
    for (size_t i = 0; i < order.size() && i < md5s.size(); ++i) {
        const std::string &sum = md5s[i];
        out.push_back({frames[order[i]].head().FrameNo, frames[order[i]].head().time_stamp,
                       sum.substr(sum.find_first_not_of(' '))});
    }
    return out;
}

class BFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        const std::string path = playtest::videoFixture("h264bframes");
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make the B-frame fixture";
        m_frames = rectest::videoFramesByPts(path, 2, rectest::kStart);
        m_expected = expectedPictures(m_frames, rectest::frameMd5(path, "v"));
        ASSERT_EQ(m_expected.size(), m_frames.size());
        // The fixture is only worth its name when pictures leave in another order than frames come.
        bool reordered = false;
        for (size_t i = 0; i < m_expected.size(); ++i)
            reordered = reordered || m_expected[i].frameNo != m_frames[i].head().FrameNo;
        ASSERT_TRUE(reordered);
    }
    std::vector<rectest::Frame> m_frames;
    std::vector<Picture> m_expected;
};

TEST_F(BFrames, decoder_hands_out_each_picture_with_its_own_head_and_starts_again_after_a_drain)
{
    VideoDecodeWrapper dec;
    std::vector<Picture> seen;
    auto take = [&](const __Kv_DEC_FRAME_S__ &out, const KvFrameHead &head) {
        seen.push_back({head.FrameNo, head.time_stamp, playtest::md5Hex(playtest::packI420(out))});
    };
    // Twice: after a drain the decoder must take the stream again from its key frame.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto &f : m_frames) {
            __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(playtest::asFrame(f.bytes));
            ASSERT_NE(copy, nullptr);
            __Kv_DEC_FRAME_S__ out{};
            KvFrameHead head{};
            if (dec.DecodeVideoFrame(copy, &out, true, &head) == 0)
                take(out, head);
            while (dec.NextPicture(&out, &head) == 0)
                take(out, head);
            kvplay::freeFrame(copy);
        }
        dec.Drain();
        __Kv_DEC_FRAME_S__ out{};
        KvFrameHead head{};
        while (dec.NextPicture(&out, &head) == 0)
            take(out, head);
    }
    std::vector<Picture> twice = m_expected;
    twice.insert(twice.end(), m_expected.begin(), m_expected.end());
    EXPECT_EQ(seen, twice);
}

// Pictures at the render hook of an instance; a picture drawn again (a
// stalled stream) is kept once.
struct HookLog {
    std::mutex m;
    std::vector<Picture> pictures;
    const void *last = nullptr;
    uint32_t lastNo = 0;
    static int render(__Kv_PICTURE_S__ *pic, void *user, bool)
    {
        auto *self = static_cast<HookLog *>(user);
        std::lock_guard<std::mutex> g(self->m);
        if (pic != self->last || pic->head.FrameNo != self->lastNo)
            self->pictures.push_back({pic->head.FrameNo, pic->head.time_stamp, playtest::md5Hex(playtest::packI420(pic->dec))});
        self->last = pic;
        self->lastNo = pic->head.FrameNo;
        return 0;
    }
    std::vector<Picture> get()
    {
        std::lock_guard<std::mutex> g(m);
        return pictures;
    }
};

struct EndCase {
    const char *name;
    bool decodeOnly;   // decode-only instance (else a live stream instance with a window)
    bool endMark;      // the stream ends with the end-of-stream mark (else the caller stops it)
};

class BFrameInstance : public BFrames, public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        BFrames::SetUp();
        kv::setVideoRendererFactory(&m_renderers);
    }
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }
    // The case's instance, showing pictures as they are decoded, its render
    // hook writing to `log`.
    std::unique_ptr<CNetStreamPlay> makeInstance(HookLog &log)
    {
        std::unique_ptr<CNetStreamPlay> p(GetParam().decodeOnly ? static_cast<CNetStreamPlay *>(new CDecodePlay)
                                                                : new CNetStreamPlay);
        if (!GetParam().decodeOnly)
            p->SetPlayWnd(&m_window);
        p->SetCushionRange(0, 0);
        _ManyCallbacksParam_ hooks{};
        hooks.user = &log;
        hooks.video_render = &HookLog::render;
        p->RegisterManyCallbacks(&hooks);
        return p;
    }
    kv::NullVideoRendererFactory m_renderers;
    int m_window = 0;
};

TEST_P(BFrameInstance, every_picture_reaches_the_hook_with_its_own_head_the_last_included)
{
    const EndCase &c = GetParam();
    HookLog log;
    std::unique_ptr<CNetStreamPlay> p = makeInstance(log);
    ASSERT_EQ(p->StartPlay(), 0);
    for (auto &f : m_frames)
        ASSERT_EQ(p->InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size())), 0);
    if (c.endMark) {
        p->InputNetFrame(nullptr, 0);
        ASSERT_TRUE(kvtest::waitUntil([&] { return log.get().size() >= m_expected.size(); }, 10000))
            << log.get().size() << " of " << m_expected.size();
    } else {
        // Every frame taken by the decoder, then the stream stops.
        ASSERT_TRUE(kvtest::waitUntil([&] { return p->GetNetPlayBufNum() == 0; }, 10000));
        p->StopPlay();
    }
    EXPECT_EQ(log.get(), m_expected);
    p->StopPlay();
}

// The decoder held on the last frame while a stop comes from another thread:
// what that frame gives out and what the decoder still holds are shown all
// the same (a stop caught inside the decode dropped the pictures the frame
// gave out, and only those).
struct LastFrameHold {
    std::mutex m;
    std::condition_variable cv;
    size_t holdAt = 0; // the frame taken, counted from 1, the decoder is held on
    size_t taken = 0;
    bool held = false, released = false;
};
LastFrameHold g_lastFrameHold;

void holdAtLastFrame(CNetStreamPlay *)
{
    std::unique_lock<std::mutex> lk(g_lastFrameHold.m);
    if (++g_lastFrameHold.taken != g_lastFrameHold.holdAt)
        return;
    g_lastFrameHold.held = true;
    g_lastFrameHold.cv.notify_all();
    g_lastFrameHold.cv.wait(lk, [] { return g_lastFrameHold.released; });
}

class BFrameStop : public BFrameInstance {};

TEST_P(BFrameStop, a_stop_while_the_last_frame_is_decoded_shows_every_picture)
{
    HookLog log;
    std::unique_ptr<CNetStreamPlay> p = makeInstance(log);
    {
        std::lock_guard<std::mutex> g(g_lastFrameHold.m);
        g_lastFrameHold.taken = 0;
        g_lastFrameHold.holdAt = m_frames.size();
        g_lastFrameHold.held = g_lastFrameHold.released = false;
    }
    CNetStreamPlay::s_frameTakenProbe = &holdAtLastFrame;
    struct Reset {
        ~Reset() { CNetStreamPlay::s_frameTakenProbe = nullptr; }
    } reset;
    ASSERT_EQ(p->StartPlay(), 0);
    for (auto &f : m_frames)
        ASSERT_EQ(p->InputNetFrame(playtest::asFrame(f.bytes), int(f.bytes.size())), 0);
    {
        std::unique_lock<std::mutex> lk(g_lastFrameHold.m);
        ASSERT_TRUE(g_lastFrameHold.cv.wait_for(lk, std::chrono::milliseconds(kvtest::deadlineMs(10000)),
                                                [] { return g_lastFrameHold.held; }));
    }
    std::thread stopper([&] { p->StopPlay(); });
    const bool stopping = kvtest::waitUntil([&] { return !p->Playing(); }, 10000);
    {
        std::lock_guard<std::mutex> g(g_lastFrameHold.m);
        g_lastFrameHold.released = true;
        g_lastFrameHold.cv.notify_all();
    }
    stopper.join();
    ASSERT_TRUE(stopping);
    EXPECT_EQ(log.get(), m_expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, BFrameInstance,
                         ::testing::Values(EndCase{"decode_only_end_of_file", true, true},
                                           EndCase{"decode_only_stopped", true, false},
                                           EndCase{"live_end_of_stream", false, true},
                                           EndCase{"live_stopped", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Ends, BFrameStop,
                         ::testing::Values(EndCase{"decode_only", true, false}, EndCase{"live", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
