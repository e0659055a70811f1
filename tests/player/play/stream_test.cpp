// Stream play instance: intake, drop policy, play modes, render pacing, and
// the timer and pool it runs on.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "play/NetStreamPlay.h"
#include "play/StandardFrame.h"
#include "play/TaskPool.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using playtest::asFrame;
using playtest::makeFrame;
using playtest::Messages;

namespace {

const std::vector<uint8_t> kPayload = {0, 0, 0, 1, 0x41, 0x9a, 0x00, 0x10};

int push(CNetStreamPlay &p, char type, uint32_t no, uint64_t t = 0)
{
    auto f = makeFrame(type, 2, no, kPayload, t, t);
    return p.InputNetFrame(asFrame(f), int(f.size()));
}

TEST(DropPolicy, queue_without_key_frame_after_halving_is_emptied)
{
    CNetStreamPlay p;
    EXPECT_EQ(push(p, 'I', 1), 0);
    for (uint32_t n = 2; n <= 250; ++n)
        push(p, 'P', n);
    EXPECT_EQ(p.GetNetPlayBufNum(), 250);
    push(p, 'P', 251);
    EXPECT_EQ(p.GetNetPlayBufNum(), 1);
    EXPECT_EQ(p.QueuedBytes(), kPayload.size() + 40);
}

TEST(DropPolicy, v_frame_at_front_brings_back_the_last_dropped_i_frame_as_decode_only)
{
    CNetStreamPlay p;
    push(p, 'I', 1);
    for (uint32_t n = 2; n <= 250; ++n)
        push(p, n == 151 ? 'V' : 'P', n);
    push(p, 'P', 251);
    // I (put back) + V151..P250 + P251.
    ASSERT_EQ(p.GetNetPlayBufNum(), 102);
    EXPECT_EQ(p.QueuedBytes(), 102 * (kPayload.size() + 40));
    __Kv_FRAME_S__ *first = nullptr;
    p.GetFrame(first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->head.frame_type, 'I');
    EXPECT_EQ(first->head.FrameNo, 1u);
    EXPECT_EQ(first->head.flags & 1, 1);
    kvplay::freeFrame(first);
    p.GetFrame(first);
    EXPECT_EQ(first->head.FrameNo, 151u);
    kvplay::freeFrame(first);
}

TEST(DropPolicy, frame_limit_below_default_is_ignored_and_full_queue_answers_minus_one)
{
    CNetStreamPlay p;
    EXPECT_EQ(p.SetNetPlayBufNum(100), 0);
    push(p, 'I', 1);
    int last = 0;
    for (uint32_t n = 2; n <= 202; ++n)
        last = push(p, 'P', n);
    // The 202nd frame met a queue of 201: kept, but the sender hears -1.
    EXPECT_EQ(last, -1);
    EXPECT_EQ(p.GetNetPlayBufNum(), 202);
}

TEST(Intake, frames_the_instance_must_not_queue)
{
    CNetStreamPlay p;
    push(p, 'I', 5);
    EXPECT_EQ(push(p, 'P', 7), 0);  // loss: ignored
    EXPECT_EQ(push(p, 'P', 8), 0);  // and every P until a key frame
    EXPECT_EQ(p.GetNetPlayBufNum(), 1);
    push(p, 'I', 9);
    push(p, 'P', 10);
    EXPECT_EQ(p.GetNetPlayBufNum(), 3);
    auto unknown = makeFrame('X', 2, 11, kPayload);
    EXPECT_EQ(p.InputNetFrame(asFrame(unknown), int(unknown.size())), 0);
    auto huge = makeFrame('P', 2, 11, kPayload);
    reinterpret_cast<KvFrameHead *>(huge.data())->FrameSize = 1u << 24;
    EXPECT_EQ(p.InputNetFrame(asFrame(huge), 40), 0);
    auto shortBlock = makeFrame('P', 2, 11, kPayload);
    EXPECT_EQ(p.InputNetFrame(asFrame(shortBlock), 44), -1);  // declares 8 payload bytes, gives 4
    EXPECT_EQ(p.GetNetPlayBufNum(), 3);
}

TEST(PlayModes, realtime_instance_refuses_play_modes)
{
    CNetStreamPlay p;
    p.StartPlay();
    EXPECT_EQ(p.SetPlayMode(17, 0), -1);
    EXPECT_EQ(p.GetPlayMode(), 1);
    p.StopPlay();
}

TEST(PlayModes, key_frames_only_by_mode_and_source)
{
    struct Case {
        int mode;
        int source;
        bool keyOnly;
    };
    const Case cases[] = {{17, 2, false}, {18, 2, true}, {19, 1, false}, {17, 0, true}, {20, 0, true},
                          {16, 0, false}, {4, 0, false}};
    for (const Case &c : cases) {
        CNetFilePlay p;
        p.StartPlay();
        EXPECT_EQ(p.SetPlayMode(c.mode, c.source), 0);
        EXPECT_EQ(p.GetPlayMode(), c.mode);
        EXPECT_EQ(p.KeyFramesOnly(), c.keyOnly) << c.mode << "," << c.source;
        p.StopPlay();
    }
}

TEST(PlayModes, direction_change_keeps_the_speed_and_idle_instance_keeps_its_mode)
{
    CNetFilePlay p;
    EXPECT_EQ(p.SetPlayMode(17, 0), 0);
    EXPECT_EQ(p.GetPlayMode(), 1); // not playing: no change
    p.StartPlay();
    p.SetPlayMode(17, 0);
    p.SetPlayMode(50, 0);
    EXPECT_EQ(p.GetPlayMode(), 17);
    EXPECT_TRUE(p.KeyFramesOnly());
    p.StopPlay();
}

// A direction change restarts the instance while the network goes on
// handing frames in from its own thread: the frames wait for the restart
// (under ThreadSanitizer the tidy-up and the intake met on the same fields
// before). The intake goes on after the changes, and the speed survives each
// one.
TEST(PlayModes, direction_changes_while_frames_come_in_from_another_thread)
{
    CNetFilePlay p;
    p.StartPlay();
    p.SetPlayMode(17, 0);
    std::atomic<uint32_t> fed{0};
    // Ends the network's thread however the case ends.
    struct Network {
        std::atomic<bool> stop{false};
        std::thread thread;
        ~Network()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } network;
    network.thread = std::thread([&] {
        uint32_t no = 0;
        while (!network.stop) {
            ++no;
            // A full queue pushes back; the network goes on as a device would.
            push(p, no % 25 == 1 ? 'I' : 'P', no, uint64_t(no) * 40000);
            fed = no;
        }
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return fed.load() > 50; }, 10000));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(p.SetPlayMode(i % 2 ? 2 : 50, 0), 0);
        EXPECT_EQ(p.GetPlayMode(), 17) << i;
    }
    const uint32_t before = fed;
    ASSERT_TRUE(kvtest::waitUntil([&] { return fed.load() > before + 50; }, 10000));
    network.stop = true;
    network.thread.join();
    p.StopPlay();
}

// Render pacing, one row per rule.
struct PaceCase {
    const char *name;
    int kind;
    int mode;
    bool reverse;
    uint64_t lastPts;
    uint64_t pts;
    int lateRenders;
    int cushionMs;
    uint64_t lastQueuedPts;
    int64_t lateByUs;   // how late the picture already is (render clock in the past)
    kvplay::RenderAction action;
    uint64_t interval;
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, interval_and_action)
{
    const PaceCase &c = GetParam();
    kvplay::PacerState s;
    const int64_t now = 1000000;
    s.started = true;
    s.prev_mode = c.mode;
    s.last_pts = c.lastPts;
    s.last_key = true;
    s.late_renders = c.lateRenders;
    kvplay::PacerInput in;
    in.kind = c.kind;
    in.mode = c.mode;
    in.reverse = c.reverse;
    in.pts = c.pts;
    in.key = true;
    in.now_ms = now;
    in.cushion_ms = c.cushionMs;
    in.frames_queued = c.lastQueuedPts != 0;
    in.last_queued_pts = c.lastQueuedPts;
    // The last picture was due such that this one is late by lateByUs, or due
    // exactly one interval from now when lateByUs is 0.
    s.render_clock_us = uint64_t(now * 1000 - c.lateByUs) - (c.lateByUs ? c.interval : 0);
    const auto d = kvplay::planRender(s, in);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.interval_us, c.interval);
}

using A = kvplay::RenderAction;
INSTANTIATE_TEST_SUITE_P(
    Rules, Pacing,
    ::testing::Values(
        PaceCase{"equal_pts_spaced_40ms", 1, 1, false, 5000000, 5000000, 0, 0, 0, 0, A::TimerAt, 40000},
        // Live video shows a gap of more than 1.2 s as a jump; a recording
        // (a network file, kind 1, or a local one, kind 0) paces its own
        // still stretches by their stamps and jumps only at a stamp that goes
        // back or lies more than 20 s ahead.
        PaceCase{"live_jump_over_1200ms_shown_after_40ms", 2, 1, false, 5000000, 7000000, 0, 0, 0, 0, A::TimerAt,
                 40000},
        PaceCase{"recording_gap_of_2s_paced_by_its_stamps", 1, 1, false, 5000000, 7000000, 0, 0, 0, 1, A::Now,
                 2000000},
        PaceCase{"file_still_stretch_of_5s_paced_by_its_stamps", 0, 1, false, 5000000, 10000000, 0, 0, 0, 1, A::Now,
                 5000000},
        PaceCase{"file_gap_of_5s_waits_for_its_time", 0, 1, false, 5000000, 10000000, 0, 0, 0, 0, A::Recheck,
                 5000000},
        PaceCase{"file_gap_of_20s_paced_by_its_stamps", 0, 1, false, 5000000, 25000000, 0, 0, 0, 1, A::Now,
                 20000000},
        PaceCase{"file_stamp_back_shown_after_40ms", 0, 1, false, 9000000, 4000000, 0, 0, 0, 0, A::TimerAt, 40000},
        PaceCase{"file_jump_past_20s_shown_after_40ms", 0, 1, false, 5000000, 25000001, 0, 0, 0, 0, A::TimerAt,
                 40000},
        PaceCase{"reverse_allows_20s", 1, 1, true, 9000000, 4000000, 0, 0, 0, 1, A::Now, 5000000},
        PaceCase{"slow_mode_doubles", 1, 4, false, 5000000, 5040000, 0, 0, 0, 0, A::Recheck, 80000},
        PaceCase{"fast_mode_halves", 1, 16, false, 5000000, 5040000, 0, 0, 0, 0, A::TimerAt, 20000},
        PaceCase{"fast_4x_quarters", 1, 17, false, 5000000, 5040000, 0, 0, 0, 0, A::TimerAt, 10000},
        PaceCase{"late_fast_file_picture_dropped", 1, 16, false, 5000000, 5040000, 0, 0, 0, 10000, A::Drop, 20000},
        PaceCase{"third_late_picture_drawn", 1, 16, false, 5000000, 5040000, 2, 0, 0, 10000, A::Now, 20000},
        PaceCase{"live_backlog_beyond_cushion_runs_5_percent_fast", 2, 1, false, 5000000, 5040000, 0, 200, 5400000, 0,
                 A::TimerAt, 38000},
        PaceCase{"live_within_cushion_unchanged", 2, 1, false, 5000000, 5040000, 0, 200, 5100000, 0, A::TimerAt,
                 40000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PacingStart, first_picture_is_shown_at_once)
{
    kvplay::PacerState s;
    kvplay::PacerInput in;
    in.pts = 123;
    in.now_ms = 50;
    EXPECT_EQ(kvplay::planRender(s, in).action, kvplay::RenderAction::Now);
    EXPECT_EQ(s.render_clock_us, 50000u);
    EXPECT_EQ(s.last_pts, 123u);
}

// A file of another writer starts its time at 0: its second picture is due
// one interval after the first, not shown at once as a second first picture.
TEST(PacingStart, a_first_picture_at_time_0_paces_the_second)
{
    kvplay::PacerState s;
    kvplay::PacerInput in;
    in.kind = 0;
    in.pts = 0;
    in.now_ms = 50;
    EXPECT_EQ(kvplay::planRender(s, in).action, kvplay::RenderAction::Now);
    in.pts = 100000;
    const auto d = kvplay::planRender(s, in);
    EXPECT_EQ(d.action, kvplay::RenderAction::Recheck);
    EXPECT_EQ(d.interval_us, 100000u);
    in.now_ms = 140;
    EXPECT_EQ(kvplay::planRender(s, in).action, kvplay::RenderAction::TimerAt);
    EXPECT_EQ(s.render_clock_us, 150000u);
}

// The recordings a window lists, in whole seconds: a gap between two
// pictures inside one (or inside recordings that follow each other within a
// second, as a recording split into files is listed) is a still stretch; one
// that reaches into the time between two is a hole.
TEST(RecordingSpans, gaps_inside_one_recording_and_between_two)
{
    constexpr uint64_t S = 1000000;
    constexpr uint64_t T = 1715076900 * S;
    kvplay::RecordingSpans spans;
    using G = kvplay::RecordingSpans::Gap;
    EXPECT_EQ(spans.gap(T, T + 5 * S), G::Unknown);
    // 0-59 s, then 60-119 s (one file after the other), then 121-150 s and
    // 200-300 s, given out of order.
    spans.set({{T + 200 * S, T + 300 * S}, {T + 121 * S, T + 150 * S}, {T + 60 * S, T + 119 * S}, {T, T + 59 * S}});
    struct Case {
        uint64_t from, to;
        G gap;
    };
    const Case cases[] = {
        {T + 10 * S, T + 15 * S, G::Still},
        {T + 15 * S, T + 10 * S, G::Still},                    // either order
        {T + 57 * S, T + 62 * S, G::Still},                    // across the files of one recording
        {T + 59 * S + 900000, T + 60 * S + 100000, G::Still},  // within the second after a listed end
        {T + 115 * S, T + 205 * S, G::Hole},
        {T + 119 * S + 500000, T + 120 * S + 500000, G::Hole},  // past the second after the end
        {T + 250 * S, T + 300 * S + 999999, G::Still},
        {T - 2 * S, T + 1 * S, G::Hole},
        // Listed 119 and 121: the smallest hole whole seconds can show (the
        // first file's pictures end before 120, the next begins at 121) is
        // gone through however short.
        {T + 119 * S + 990000, T + 121 * S + 10000, G::Hole},
        {T + 119 * S, T + 121 * S + 999999, G::Hole},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spans.gap(c.from, c.to), c.gap) << (c.from - T) / 1000 << " ms to " << (c.to - T) / 1000 << " ms";
    spans.set({});
    EXPECT_EQ(spans.gap(T, T + 5 * S), G::Unknown);
}

// The player's clock reads 0 until it has run a millisecond: a first picture
// planned then does not make the second one a first picture too.
TEST(PacingStart, a_first_picture_while_the_clock_reads_0_paces_the_second)
{
    kvplay::PacerState s;
    kvplay::PacerInput in;
    in.kind = 0;
    in.pts = 5000000;
    in.now_ms = 0;
    EXPECT_EQ(kvplay::planRender(s, in).action, kvplay::RenderAction::Now);
    in.pts = 5100000;
    const auto d = kvplay::planRender(s, in);
    EXPECT_EQ(d.action, kvplay::RenderAction::Recheck);
    EXPECT_EQ(d.interval_us, 100000u);
}

// Pictures that share a stamp (a stream whose clock moves in whole seconds)
// are 40 ms apart, and the step to the next stamp waits only what they left
// of it, never less than nothing: a run of k pictures sharing a stamp and
// the step after it take the step's time, not (k-1) x 40 ms more.
struct SharedStampCase {
    const char *name;
    int kind;
    bool reverse;
    int sharing;       // pictures stamped alike
    int64_t stepUs;    // the step to the next stamp (negative: back)
    uint64_t waitUs;   // the wait for the picture after the step
};

void PrintTo(const SharedStampCase &c, std::ostream *os) { *os << c.name; }

class SharedStampPacing : public ::testing::TestWithParam<SharedStampCase> {};

TEST_P(SharedStampPacing, the_step_after_pictures_sharing_a_stamp_waits_what_they_left)
{
    const SharedStampCase &c = GetParam();
    kvplay::PacerState s;
    kvplay::PacerInput in;
    in.kind = c.kind;
    in.reverse = c.reverse;
    in.key = false;
    in.pts = 50000000;
    in.now_ms = 1000;
    ASSERT_EQ(kvplay::planRender(s, in).action, kvplay::RenderAction::Now);
    // Each picture is looked at when it is due, so none is early or late.
    const auto shownAt = [&](uint64_t pts) {
        in.pts = pts;
        const uint64_t before = s.render_clock_us;
        for (int tries = 0; tries < 1000; ++tries) {
            const kvplay::RenderDecision d = kvplay::planRender(s, in);
            if (d.action == kvplay::RenderAction::Now || d.action == kvplay::RenderAction::TimerAt) {
                in.now_ms = int64_t(s.render_clock_us / 1000);
                return s.render_clock_us - before;
            }
            EXPECT_EQ(d.action, kvplay::RenderAction::Recheck);
            in.now_ms = d.due_ms;
        }
        ADD_FAILURE() << "never shown";
        return uint64_t(0);
    };
    // Two runs: the second starts afresh from the step that ended the first.
    for (int run = 0; run < 2; ++run) {
        for (int i = 1; i < c.sharing; ++i)
            EXPECT_EQ(shownAt(in.pts), 40000u) << "run " << run << ", picture " << i << " sharing the stamp";
        EXPECT_EQ(shownAt(uint64_t(int64_t(in.pts) + c.stepUs)), c.waitUs) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SharedStampPacing,
    ::testing::Values(
        // 25 pictures a second in whole seconds: a second a second.
        SharedStampCase{"file_25_in_a_second", 0, false, 25, 1000000, 40000},
        SharedStampCase{"recording_25_in_a_second", 1, false, 25, 1000000, 40000},
        SharedStampCase{"live_25_in_a_second", 2, false, 25, 1000000, 40000},
        SharedStampCase{"file_10_in_a_second", 0, false, 10, 1000000, 640000},
        SharedStampCase{"file_one_alone_waits_the_whole_step", 0, false, 1, 1000000, 1000000},
        // More pictures in a second than fit at 40 ms: no wait at all.
        SharedStampCase{"file_30_in_a_second_no_wait", 0, false, 30, 1000000, 0},
        SharedStampCase{"reverse_25_in_a_second", 1, true, 25, -1000000, 40000},
        // A stamp back in forward play is a jump, 40 ms as ever.
        SharedStampCase{"file_stamp_back_after_a_run", 0, false, 25, -1000000, 40000}),
    [](const auto &info) { return std::string(info.param.name); });

// Feeds frames [from, to) to the play instance, as the network hands them over.
template <class Play>
void feed(Play &p, std::vector<rectest::Frame> &frames, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        p.InputNetFrame(asFrame(frames[i].bytes), int(frames[i].bytes.size()));
}

// The index of the first key frame after the first frame; 0 when none.
size_t secondKeyFrame(const std::vector<rectest::Frame> &frames)
{
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].head().frame_type == 'I')
            return i;
    return 0;
}

class PlayWithRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&m_renderers);
    }
    void TearDown() override
    {
        kv::setVideoRendererFactory(nullptr);
        kv::setClock(nullptr);
    }
    size_t distinctShown()
    {
        std::set<uint64_t> pts;
        for (const auto &p : m_renderers.pictures())
            pts.insert(p.pts_us);
        return pts.size();
    }
    // The stamp of a seek's new place: the earliest of its frames from
    // `place` on (with B-frames not the key frame's own).
    static uint64_t earliestPts(const std::vector<rectest::Frame> &frames, size_t place)
    {
        uint64_t pts = UINT64_MAX;
        for (size_t i = place; i < frames.size(); ++i)
            pts = std::min<uint64_t>(pts, frames[i].head().time_stamp2);
        return pts;
    }
    // After a seek: the new place (from `placePts` on) shows, and none of the
    // pictures drawn since the `before`th is one of the old place.
    void expectOnlyTheNewPlaceShown(size_t before, uint64_t placePts)
    {
        const auto newPlaceShown = [&] {
            const auto pictures = m_renderers.pictures();
            for (size_t i = before; i < pictures.size(); ++i)
                if (pictures[i].pts_us >= placePts)
                    return true;
            return false;
        };
        EXPECT_TRUE(kvtest::waitUntil(newPlaceShown, 5000)) << "the new place never showed";
        const auto pictures = m_renderers.pictures();
        for (size_t i = before; i < pictures.size(); ++i)
            EXPECT_GE(pictures[i].pts_us, placePts) << "a picture of the old place, " << i - before << " after the seek";
    }
    kv::NullVideoRendererFactory m_renderers;
};

TEST_F(PlayWithRenderer, wall_clock_step_back_does_not_freeze_paced_video)
{
    playtest::SteppingClock clock;
    kv::setClock(&clock);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    CNetStreamPlay p;
    int window = 0;
    Messages msgs;
    p.SetCallbackMessageEx(&Messages::cb, &msgs);
    p.SetPlayWnd(&window);
    p.SetCushionRange(1, 200); // paced by the stream's clock, not shown as decoded
    p.StartPlay();
    feed(p, frames, 0, 5);
    ASSERT_TRUE(kvtest::waitUntil([&] { return distinctShown() >= 2; }, 5000));
    clock.stepWallMs(-3600 * 1000); // the workstation's clock is set back an hour
    feed(p, frames, 5, frames.size());
    EXPECT_TRUE(kvtest::waitUntil([&] { return distinctShown() == frames.size(); }, 8000)) << distinctShown();
    EXPECT_TRUE(msgs.has(40));
    p.StopPlay();
}

// A seek while paused empties the player and feeds it frames of the new
// place: the first picture of that place replaces the paused one, which
// would otherwise stand for a time it does not show, and the player stays
// paused on it.
TEST_F(PlayWithRenderer, a_seek_while_paused_shows_the_new_place_once_and_stays_paused)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    const size_t place = secondKeyFrame(frames);
    ASSERT_GT(place, 4u) << "the fixture's second key frame starts the new place";
    CNetStreamPlay p;
    int window = 0;
    p.SetPlayWnd(&window);
    p.SetCushionRange(1, 200);
    p.StartPlay();
    feed(p, frames, 0, 4);
    ASSERT_TRUE(kvtest::waitUntil([&] { return distinctShown() >= 2; }, 5000));
    ASSERT_EQ(p.SetPlayMode(3, 0), 0);
    const uint64_t placePts = frames[place].head().time_stamp2;
    // The newest picture drawn at or after `pts`; 0 when none.
    const auto newestFrom = [&](uint64_t pts) {
        uint64_t newest = 0;
        for (const auto &pic : m_renderers.pictures())
            if (pic.pts_us >= pts)
                newest = std::max(newest, pic.pts_us);
        return newest;
    };
    // As a seek does: the queues emptied, then the new place's frames.
    p.ClearFrameBuffer();
    feed(p, frames, place, frames.size());
    uint64_t shown = 0;
    EXPECT_TRUE(kvtest::waitUntil([&] { return (shown = newestFrom(placePts)) != 0; }, 5000))
        << "the paused picture stayed";
    EXPECT_EQ(p.GetPlayMode(), 3);
    // Paused there: no later picture follows.
    EXPECT_FALSE(kvtest::waitUntil([&] { return newestFrom(placePts) > shown; }, 1000));
    p.StopPlay();
}

// The same for a recording of a device with B-frames: the decoder holds
// pictures of the old place when the seek empties the queues; the first
// picture shown while paused is one of the new place, not one of those.
TEST_F(PlayWithRenderer, a_seek_while_paused_in_a_recording_with_b_frames_shows_the_new_place)
{
    auto frames = rectest::videoFramesByPts(playtest::videoFixture("h264bframes"), 2, rectest::kStart);
    ASSERT_EQ(frames.size(), 23u);
    const size_t place = secondKeyFrame(frames);
    ASSERT_GT(place, 6u) << "the fixture's second key frame starts the new place";
    CNetFilePlay p;
    int window = 0;
    p.SetPlayWnd(&window);
    p.StartPlay();
    feed(p, frames, 0, 6);
    ASSERT_TRUE(kvtest::waitUntil([&] { return distinctShown() >= 1; }, 5000));
    ASSERT_EQ(p.SetPlayMode(3, 0), 0);
    const size_t before = m_renderers.pictureCount();
    const uint64_t placePts = earliestPts(frames, place);
    p.ClearFrameBuffer();
    feed(p, frames, place, frames.size());
    expectOnlyTheNewPlaceShown(before, placePts);
    p.StopPlay();
}

// The same with the decoder held on a frame of the old place, taken just
// before the seek (a slow decoder): that frame is decoded with the decoder
// of the old place and its pictures thrown away; a decoder started afresh
// for it held its key picture and gave it out after the seek, as the first
// picture of the new place.
struct TakenHold {
    std::mutex m;
    std::condition_variable cv;
    bool armed = false, held = false, released = false;
};
TakenHold g_takenHold;

void holdTaken(CNetStreamPlay *)
{
    std::unique_lock<std::mutex> lk(g_takenHold.m);
    if (!g_takenHold.armed)
        return;
    g_takenHold.armed = false;
    g_takenHold.held = true;
    g_takenHold.cv.notify_all();
    g_takenHold.cv.wait(lk, [] { return g_takenHold.released; });
}

TEST_F(PlayWithRenderer, a_seek_while_paused_with_the_decoder_on_a_frame_of_the_old_place_shows_only_the_new_place)
{
    auto frames = rectest::videoFramesByPts(playtest::videoFixture("h264bframes"), 2, rectest::kStart);
    ASSERT_EQ(frames.size(), 23u);
    const size_t place = secondKeyFrame(frames);
    ASSERT_GT(place, 6u);
    ASSERT_EQ(frames[0].head().frame_type, 'I');
    CNetStreamPlay::s_frameTakenProbe = &holdTaken;
    struct Reset {
        ~Reset() { CNetStreamPlay::s_frameTakenProbe = nullptr; }
    } reset;
    CNetFilePlay p;
    int window = 0;
    p.SetPlayWnd(&window);
    p.StartPlay();
    feed(p, frames, 0, 6);
    // Taken and shown but the pictures the decoder holds: room for more.
    ASSERT_TRUE(kvtest::waitUntil([&] { return distinctShown() >= 4 && p.GetNetPlayBufNum() == 0; }, 5000));
    ASSERT_EQ(p.SetPlayMode(3, 0), 0);
    {
        std::lock_guard<std::mutex> g(g_takenHold.m);
        g_takenHold.held = g_takenHold.released = false;
        g_takenHold.armed = true;
    }
    // A key frame of the old place still coming in; the decoder takes it.
    feed(p, frames, 0, 1);
    {
        std::unique_lock<std::mutex> lk(g_takenHold.m);
        ASSERT_TRUE(g_takenHold.cv.wait_for(lk, std::chrono::milliseconds(kvtest::deadlineMs(5000)),
                                            [] { return g_takenHold.held; }));
    }
    const size_t before = m_renderers.pictureCount();
    const uint64_t placePts = earliestPts(frames, place);
    p.ClearFrameBuffer();
    feed(p, frames, place, frames.size());
    {
        std::lock_guard<std::mutex> g(g_takenHold.m);
        g_takenHold.released = true;
        g_takenHold.cv.notify_all();
    }
    expectOnlyTheNewPlaceShown(before, placePts);
    p.StopPlay();
}

// A seek of a device's recording empties the player and feeds it frames of
// the new place, the player playing on (remote playback reopens the stream,
// it does not stop the player). The first picture of the new place is a
// first picture: due when it comes, not spaced from the place left by their
// stamps (10 s ahead it was due 10 s later, the old picture standing that
// long; 3 s back it was due 40 ms after the last one, before the seek), and
// those after it are paced from it. The clock moves only when the test moves
// it, by the player's redraw step, so the due times do not hang on the
// machine's speed.
TEST_F(PlayWithRenderer, a_seek_of_a_device_recording_shows_the_first_picture_of_the_new_place_when_it_comes)
{
    Singleton<CSysMMTimerMngr>::destroy();
    playtest::TestClock clock;
    kv::setClock(&clock);
    KvPlayHandle h = KvPlayCreatePlayInstance(1);
    // The player and the timers go before the clock they read.
    struct Restore {
        KvPlayHandle h;
        ~Restore()
        {
            KvPlayStopPlay(h);
            KvPlayDestroyPlayInstance(h);
            Singleton<CSysMMTimerMngr>::destroy();
            kv::setClock(nullptr);
        }
    } restore{h};
    ASSERT_NE(h, nullptr);
    const std::string fixture = playtest::videoFixture("h264");
    ASSERT_FALSE(fixture.empty());
    constexpr int kStepMs = int(rectest::kStep / 1000);
    int window = 0;
    KvPlaySetPlayWnd(h, &window);
    ASSERT_EQ(KvPlayStartPlay(h), 0);
    // The fixture's first pictures from `startUs` on, a key frame first.
    const auto feed = [&](uint64_t startUs, size_t count) {
        auto frames = rectest::videoFrames(fixture, 2, startUs, rectest::kStep);
        ASSERT_GE(frames.size(), count);
        for (size_t i = 0; i < count; ++i)
            KvPlayInputNetFrame(h, asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    };
    // The first drawing of the picture stamped `t`, if there is one.
    const auto drawn = [&](uint64_t t, kv::RecordedPicture *out) {
        for (const auto &pic : m_renderers.pictures())
            if (pic.time_us == t) {
                if (out)
                    *out = pic;
                return true;
            }
        return false;
    };
    // Moves the clock a redraw step at a time until the picture stamped `t`
    // is drawn, letting the player work between steps; at most a second.
    const auto runUntilDrawn = [&](uint64_t t, kv::RecordedPicture &out) {
        for (int step = 0; step <= 1000 / kStepMs; ++step) {
            if (kvtest::waitUntil([&] { return drawn(t, nullptr); }, 300))
                return drawn(t, &out);
            clock.advanceMs(kStepMs);
            Singleton<CSysMMTimerMngr>::instance()->Poke();
        }
        return false;
    };
    kv::RecordedPicture pic;
    feed(rectest::kStart, 4);
    ASSERT_TRUE(runUntilDrawn(rectest::kStart + 3 * rectest::kStep, pic)) << "the first place never played";
    uint64_t lastUs = rectest::kStart + 3 * rectest::kStep;

    struct Seek {
        const char *name;
        int64_t byUs;
        bool byTheStream; // the stream tells the new place (a control frame 1) instead
    };
    for (const Seek seek : {Seek{"10 s ahead", 10000000, false}, Seek{"3 s back", -3000000, false},
                            Seek{"10 s ahead, told by the stream", 10000000, true}}) {
        SCOPED_TRACE(seek.name);
        // Some time on the old place's last picture, as an operator looks.
        clock.advanceMs(200);
        const uint64_t seekUs = uint64_t(clock.monotonicMs()) * 1000;
        if (seek.byTheStream) {
            std::vector<uint8_t> control(sizeof(KvFrameHead), 0);
            std::memcpy(control.data(), "KvFm", 4);
            control[4] = 'I';
            asFrame(control)->head.FrameNo = 1;
            ASSERT_EQ(KvPlayInputNetFrame(h, asFrame(control), int(control.size())), 0);
        } else {
            // As remote playback seeks: the queues emptied, then the new place's frames.
            ASSERT_EQ(KvPlayClearFrameBuffer(h), 0);
            KvPlayClearFlagEx(h, 1);
            KvPlayClearTime(h);
        }
        const uint64_t placeUs = uint64_t(int64_t(lastUs) + seek.byUs);
        feed(placeUs, 3);
        ASSERT_TRUE(runUntilDrawn(placeUs, pic)) << "the old picture stayed on screen";
        EXPECT_GE(pic.due_us, seekUs) << "due " << (seekUs - pic.due_us) / 1000 << " ms before the seek";
        EXPECT_LE(pic.due_us, uint64_t(clock.monotonicMs()) * 1000);
        const uint64_t firstDue = pic.due_us;
        ASSERT_TRUE(runUntilDrawn(placeUs + rectest::kStep, pic));
        EXPECT_EQ(pic.due_us, firstDue + rectest::kStep) << "the next picture is paced from the first";
        ASSERT_TRUE(runUntilDrawn(placeUs + 2 * rectest::kStep, pic));
        lastUs = placeUs + 2 * rectest::kStep;
    }
}

// A device's recording ends in a still stretch: its last pictures come 2 s
// apart, and the device's end of data follows them at once. Remote playback
// stops its window when the end is told, so the end waits for the last
// picture on screen; told as the end left the frame queue, the pictures still
// waiting to be shown (up to 4) never showed, nor the last seconds with them.
TEST_F(PlayWithRenderer, a_device_recording_tells_its_end_once_its_last_picture_has_been_drawn)
{
    m_renderers.setKeepPixels(false);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    // The last three pictures 2 s apart.
    for (size_t i = frames.size() - 3, n = 1; i < frames.size(); ++i, ++n) {
        const uint64_t t = frames[frames.size() - 4].head().time_stamp + n * 2000000;
        frames[i].head().time_stamp = t;
        frames[i].head().time_stamp2 = t;
    }
    struct EndWatch {
        kv::NullVideoRendererFactory *renderers;
        std::atomic<long> drawnAtEnd{-1};
        std::atomic<int> ends{0};
        static void cb(unsigned code, void *user)
        {
            auto *self = static_cast<EndWatch *>(user);
            if (code != 11 || self->ends++ != 0)
                return;
            std::set<uint64_t> shown;
            for (const auto &pic : self->renderers->pictures())
                shown.insert(pic.time_us);
            self->drawnAtEnd = long(shown.size());
        }
    } watch;
    watch.renderers = &m_renderers;
    KvPlayHandle h = KvPlayCreatePlayInstance(1);
    ASSERT_NE(h, nullptr);
    int window = 0;
    KvPlaySetCallbackMessageEx(h, &EndWatch::cb, &watch);
    KvPlaySetPlayWnd(h, &window);
    ASSERT_EQ(KvPlayStartPlay(h), 0);
    for (auto &f : frames)
        ASSERT_EQ(KvPlayInputNetFrame(h, asFrame(f.bytes), int(f.bytes.size())), 0);
    ASSERT_EQ(KvPlayInputNetFrame(h, nullptr, 0), 0);
    // The count is set once the answer to the end has counted the pictures.
    EXPECT_TRUE(kvtest::waitUntil([&] { return watch.drawnAtEnd >= 0; }, 30000)) << "the end was never told";
    EXPECT_EQ(watch.drawnAtEnd.load(), long(frames.size())) << "pictures left unshown at the end";
    KvPlayStopPlay(h);
    KvPlayDestroyPlayInstance(h);
    EXPECT_EQ(watch.ends.load(), 1);
}

// A seek during that last still stretch, the end already read: the end
// belongs to the place left. The new place plays on and the end is not told
// once its pictures are shown, as no end of it has come.
TEST_F(PlayWithRenderer, a_seek_after_the_end_was_read_plays_the_new_place_without_ending)
{
    m_renderers.setKeepPixels(false);
    const std::string fixture = playtest::videoFixture("h264");
    auto frames = rectest::videoFrames(fixture, 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    for (size_t i = frames.size() - 3, n = 1; i < frames.size(); ++i, ++n) {
        const uint64_t t = frames[frames.size() - 4].head().time_stamp + n * 2000000;
        frames[i].head().time_stamp = t;
        frames[i].head().time_stamp2 = t;
    }
    CNetFilePlay p;
    Messages msgs;
    int window = 0;
    p.SetCallbackMessageEx(&Messages::cb, &msgs);
    p.SetPlayWnd(&window);
    p.StartPlay();
    for (auto &f : frames)
        p.InputNetFrame(asFrame(f.bytes), int(f.bytes.size()));
    p.InputNetFrame(nullptr, 0);
    // The picture before the still stretch is drawn: the end is read, three
    // pictures wait for their time.
    const uint64_t beforeStill = frames[frames.size() - 4].head().time_stamp;
    const auto drawn = [&](uint64_t t) {
        for (const auto &pic : m_renderers.pictures())
            if (pic.time_us == t)
                return true;
        return false;
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return drawn(beforeStill); }, 10000));
    ASSERT_FALSE(msgs.has(11));
    // As remote playback seeks: the queues emptied, then the new place's frames.
    p.ClearFrameBuffer();
    const uint64_t placeUs = rectest::kStart + 60000000;
    auto place = rectest::videoFrames(fixture, 2, placeUs, rectest::kStep);
    for (size_t i = 0; i < 5; ++i)
        p.InputNetFrame(asFrame(place[i].bytes), int(place[i].bytes.size()));
    ASSERT_TRUE(kvtest::waitUntil([&] { return drawn(placeUs + 4 * rectest::kStep); }, 10000))
        << "the new place never played";
    EXPECT_FALSE(kvtest::waitUntil([&] { return msgs.has(11); }, 500)) << "the place left ended the new one";
    p.StopPlay();
}

TEST_F(PlayWithRenderer, black_mode_ignores_frames_and_draws_black)
{
    CNetFilePlay p;
    int window = 0;
    p.SetPlayWnd(&window);
    p.StartPlay();
    EXPECT_EQ(p.SetPlayMode(49, 0), 0);
    EXPECT_EQ(push(p, 'I', 1), 0);
    EXPECT_EQ(p.GetNetPlayBufNum(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_renderers.pictureCount() >= 2; }, 3000));
    const auto first = m_renderers.pictures().front();
    EXPECT_EQ(first.width, 32);
    EXPECT_EQ(first.i420[0], 0);
    EXPECT_EQ(first.i420[32 * 32], 128);
    p.StopPlay();
}

struct FrameInfoTexts {
    std::mutex m;
    std::vector<std::string> texts;
    static void cb(const char *text, void *user)
    {
        auto *self = static_cast<FrameInfoTexts *>(user);
        std::lock_guard<std::mutex> g(self->m);
        self->texts.emplace_back(text);
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> g(m);
        return texts;
    }
};

// Fisheye pictures (bit 13 of the video flags) turn the asked-for de-warping on
// and normal ones turn it off again, each change told by message 34 or 35; the
// owner hears of a new picture size once per change, not once per picture.
TEST_F(PlayWithRenderer, fisheye_pictures_switch_de_warping_and_a_new_size_is_told_once)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);  // key frames at 0 and 10
    const int w = frames[0].head().video.width, h = frames[0].head().video.height;
    for (size_t i = 5; i < 10; ++i)
        frames[i].head().video.vflags |= 1u << 13;
    for (size_t i = 10; i < frames.size(); ++i)
        frames[i].head().video.height = uint16_t(h + 16);  // a head that tells of a new size
    CNetStreamPlay p;
    int window = 0;
    Messages msgs;
    FrameInfoTexts info;
    p.SetCallbackMessageEx(&Messages::cb, &msgs);
    _SetCallbackMessageV1Param_ v1{};
    v1.frame_info = &FrameInfoTexts::cb;
    v1.user = &info;
    p.SetCallbackMessageV1(&v1);
    p.SetPlayWnd(&window);
    ASSERT_EQ(p.FishSetMode(1), 0);
    p.StartPlay();
    for (size_t i = 0; i < frames.size(); ++i) {
        p.InputNetFrame(asFrame(frames[i].bytes), int(frames[i].bytes.size()));
        // One picture at a time: a live instance keeps at most two waiting.
        ASSERT_TRUE(kvtest::waitUntil([&] { return distinctShown() >= i + 1; }, 5000)) << i;
    }
    p.StopPlay();
    std::vector<unsigned> views;
    for (unsigned c : msgs.get())
        if (c == 34 || c == 35)
            views.push_back(c);
    EXPECT_EQ(views, (std::vector<unsigned>{34, 35}));
    const std::vector<int> modes = m_renderers.fisheyeModes();
    const auto on = std::find(modes.begin(), modes.end(), 1);
    ASSERT_NE(on, modes.end()) << ::testing::PrintToString(modes);
    EXPECT_EQ(std::count(on, modes.end(), 41), 1) << ::testing::PrintToString(modes);
    EXPECT_EQ(modes.back(), 41);
    const std::string first = "{\"frame_info\":{\"height\":" + std::to_string(h) + ",\"width\":" + std::to_string(w) + "}}";
    const std::string second =
        "{\"frame_info\":{\"height\":" + std::to_string(h + 16) + ",\"width\":" + std::to_string(w) + "}}";
    EXPECT_EQ(info.get(), (std::vector<std::string>{first, second}));
}

// An owner that answers a message under its own lock, and holds that lock
// while it calls in (a device's playback asks for more frames under the lock
// its stop holds while it stops the player). The player tells its owner
// with none of its own locks held: a call in made meanwhile returns.
struct OwnerLock {
    unsigned code;
    std::mutex lock;  // the owner's
    std::atomic<bool> entered{false};
    static void cb(unsigned c, void *user)
    {
        auto *self = static_cast<OwnerLock *>(user);
        if (c != self->code || self->entered.exchange(true))
            return;
        std::lock_guard<std::mutex> g(self->lock);
    }
};

struct TellCase {
    const char *name;
    unsigned code;
};
void PrintTo(const TellCase &c, std::ostream *os) { *os << c.name; }

class TellWithoutLock : public PlayWithRenderer, public ::testing::WithParamInterface<TellCase> {};

TEST_P(TellWithoutLock, a_call_in_returns_while_the_owner_answers_a_message)
{
    const TellCase &c = GetParam();
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    KvPlayHandle h = KvPlayCreatePlayInstance(1);  // a device's recording
    ASSERT_NE(h, nullptr);
    int window = 0;
    KvPlaySetPlayWnd(h, &window);
    OwnerLock owner;
    owner.code = c.code;
    KvPlaySetCallbackMessageEx(h, &OwnerLock::cb, &owner);
    std::unique_lock<std::mutex> held(owner.lock);
    if (c.code == 1) {
        // More than the queue takes before it answers "full", queued before
        // play starts; the decoder asks for more once it has taken half.
        int full = 0;
        for (uint32_t i = 0; i < 205; ++i)
            full |= push(*static_cast<CNetStreamPlay *>(h), i == 0 ? 'I' : 'P', i + 1) == -1;
        ASSERT_TRUE(full);
    } else if (c.code == 11) {
        feed(*static_cast<CNetStreamPlay *>(h), frames, 0, 3);
        KvPlayInputNetFrame(h, nullptr, 0);
    }
    KvPlayStartPlay(h);
    if (c.code == 40)
        feed(*static_cast<CNetStreamPlay *>(h), frames, 0, 3);
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 10000)) << "never told";
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        KvPlayGetNetPlayBufNum(h);
        returned = true;
    });
    EXPECT_TRUE(kvtest::waitUntil([&] { return returned.load(); }, 3000)) << "the player told with its lock held";
    // A stop waits for the owner's answer, so that the owner may go once the
    // stop returns (a session deleted right after its player's stop).
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        KvPlayStopPlay(h);
        stopped = true;
    });
    EXPECT_FALSE(kvtest::waitUntil([&] { return stopped.load(); }, 300)) << "stopped while the owner was still told";
    held.unlock();
    caller.join();
    stopper.join();
    EXPECT_TRUE(stopped.load());
    KvPlayDestroyPlayInstance(h);
}

INSTANTIATE_TEST_SUITE_P(Messages, TellWithoutLock,
                         ::testing::Values(TellCase{"more_frames_asked", 1}, TellCase{"end_told", 11},
                                           TellCase{"first_picture_told", 40}),
                         [](const auto &info) { return std::string(info.param.name); });

// What the frame intake tells its owner (the resources ran short, 21; a
// recording's next file could not be made, 31) goes out once the intake has
// let go of its lock: the owner answers under its own lock, and a frame fed
// meanwhile from another thread (a second stream, the owner itself) is taken.
struct IntakeCase {
    const char *name;
    unsigned code;
};
void PrintTo(const IntakeCase &c, std::ostream *os) { *os << c.name; }

class TellAfterIntake : public PlayWithRenderer, public ::testing::WithParamInterface<IntakeCase> {
protected:
    void TearDown() override
    {
        CNetStreamPlay::s_lack_resource = 0;
        {
            std::lock_guard<std::mutex> g(CNetStreamPlay::s_mutex_has_send_to_app);
            CNetStreamPlay::s_has_send_to_app = false;
        }
        PlayWithRenderer::TearDown();
    }
};

TEST_P(TellAfterIntake, a_frame_fed_while_the_owner_answers_the_intake_is_taken)
{
    const IntakeCase &c = GetParam();
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    const size_t next = secondKeyFrame(frames);
    ASSERT_GT(next, 0u);
    KvPlayHandle h = KvPlayCreatePlayInstance(1);
    ASSERT_NE(h, nullptr);
    auto &p = *static_cast<CNetStreamPlay *>(h);
    int window = 0;
    KvPlaySetPlayWnd(h, &window);
    OwnerLock owner;
    owner.code = c.code;
    KvPlaySetCallbackMessageEx(h, &OwnerLock::cb, &owner);
    KvPlayStartPlay(h);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = dir.filePath(QStringLiteral("clip.mp4")).toUtf8();
    if (c.code == 31) {
        // Recording as the frames come; the next file is to open at the next
        // key frame, in a folder that does not exist.
        KvFILE_INFO info{};
        info.path = path.constData();
        ASSERT_EQ(KvPlayStartlocalrecordFile(h, &info), 0);
        feed(p, frames, 0, next);
        _SwitchRecordFileParam_ sw{};
        sw.path = "/nonexistent-folder/next.mp4";
        ASSERT_EQ(KvPlaySwitchRecordFileV1(h, &sw), 0);
    } else {
        CNetStreamPlay::s_lack_resource = 1;
    }
    std::unique_lock<std::mutex> held(owner.lock);
    std::thread feeder([&] { feed(p, frames, next, next + 1); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 10000)) << "never told";
    std::atomic<bool> taken{false};
    std::thread other([&] {
        feed(p, frames, next + 1, next + 2);
        taken = true;
    });
    EXPECT_TRUE(kvtest::waitUntil([&] { return taken.load(); }, 3000)) << "the intake told with its lock held";
    held.unlock();
    feeder.join();
    other.join();
    if (c.code == 31) {
        uint64_t begin = 0, end = 0;
        KvPlayStoplocalrecord(h, &begin, &end);
    }
    KvPlayStopPlay(h);
    KvPlayDestroyPlayInstance(h);
}

INSTANTIATE_TEST_SUITE_P(Messages, TellAfterIntake,
                         ::testing::Values(IntakeCase{"resources_short", 21}, IntakeCase{"next_file_not_made", 31}),
                         [](const auto &info) { return std::string(info.param.name); });

// Renderers that call the draw callback registered for their window once
// they have drawn each picture, as the window's renderers do.
class DrawingRenderers final : public kv::VideoRendererFactory {
public:
    std::unique_ptr<kv::VideoRenderer> create(void *, bool) override { return std::make_unique<Renderer>(*this); }
    int drawn() const { return m_drawn; }

private:
    class Renderer final : public kv::VideoRenderer {
    public:
        explicit Renderer(DrawingRenderers &owner) : m_owner(owner) {}
        int update(const kv::VideoPicture &p) override
        {
            ++m_owner.m_drawn;
            if (m_settings.draw_fn)
                m_settings.draw_fn(nullptr, unsigned(p.width), unsigned(p.height), m_settings.draw_user, 0, 0);
            return 0;
        }
        void pictureSize(int *, int *) override {}
        void setFisheyeMode(int) override {}

    private:
        DrawingRenderers &m_owner;
    };
    std::atomic<int> m_drawn{0};
};

// An owner that stops its player from inside its answer to a message, or
// from its draw callback (a window that closes as it is told the stream
// ended, a device's playback stopped as it asks for more frames).
struct StopInside {
    KvPlayHandle play = nullptr;
    unsigned code = 0;  // the message answered with a stop; 0: the draw callback
    std::atomic<bool> entered{false}, returned{false};
    void stop()
    {
        if (entered.exchange(true))
            return;
        KvPlayStopPlay(play);
        returned = true;
    }
    static void onMessage(unsigned c, void *user)
    {
        auto *self = static_cast<StopInside *>(user);
        if (self->code != 0 && c == self->code)
            self->stop();
    }
    static void onDraw(void *, unsigned, unsigned, void *user, unsigned, unsigned)
    {
        auto *self = static_cast<StopInside *>(user);
        if (self->code == 0)
            self->stop();
    }
    static void onPicture(void *, int, uint64_t, void *user) { static_cast<StopInside *>(user)->stop(); }
};

struct InsideCase {
    const char *name;
    int kind;       // 1 a device's recording, 2 live video
    unsigned code;  // 0: the draw callback
    bool capture = false;  // from the picture capture callback instead
};
void PrintTo(const InsideCase &c, std::ostream *os) { *os << c.name; }

class StopFromInside : public ::testing::TestWithParam<InsideCase> {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&m_renderers);
    }
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }
    DrawingRenderers m_renderers;
};

// The stop returns (it does not wait for the very decode or draw it is made
// from), and the player plays again afterwards.
TEST_P(StopFromInside, a_stop_from_inside_the_players_own_call_returns_and_the_player_plays_again)
{
    const InsideCase &c = GetParam();
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(frames.size(), 20u);
    KvPlayHandle h = KvPlayCreatePlayInstance(c.kind);
    ASSERT_NE(h, nullptr);
    auto &p = *static_cast<CNetStreamPlay *>(h);
    int window = 0;
    KvPlaySetPlayWnd(h, &window);
    StopInside owner;
    owner.play = h;
    owner.code = c.code;
    KvPlaySetCallbackMessageEx(h, &StopInside::onMessage, &owner);
    KvPlayRegisterDrawFun(h, &StopInside::onDraw, &owner);
    if (c.capture)
        KvPlaySetCapturePictureCallback(h, 0, &StopInside::onPicture, &owner);
    if (c.code == 1) {
        // More than the queue takes before it answers "full", queued before
        // play starts; the decoder asks for more once it has taken half.
        int full = 0;
        for (uint32_t i = 0; i < 205; ++i)
            full |= push(p, i == 0 ? 'I' : 'P', i + 1) == -1;
        ASSERT_TRUE(full);
    }
    KvPlayStartPlay(h);
    if (c.code != 1) {
        feed(p, frames, 0, 3);
        if (c.code == 11)
            KvPlayInputNetFrame(h, nullptr, 0);
    }
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 10000)) << "never told";
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The player stays: its stop waits for itself and never ends.
        ADD_FAILURE() << "the stop from inside waited for itself";
        return;
    }
    // Played again, it shows the pictures of the frames that come.
    const int before = m_renderers.drawn();
    owner.code = 999;
    if (c.capture)
        KvPlaySetCapturePictureCallback(h, 0, nullptr, nullptr);
    KvPlayStartPlay(h);
    feed(p, frames, 0, frames.size());
    EXPECT_TRUE(kvtest::waitUntil([&] { return m_renderers.drawn() >= before + 3; }, 10000)) << m_renderers.drawn();
    KvPlayStopPlay(h);
    KvPlayDestroyPlayInstance(h);
}

INSTANTIATE_TEST_SUITE_P(Owners, StopFromInside,
                         ::testing::Values(InsideCase{"more_frames_asked", 1, 1}, InsideCase{"end_told", 1, 11},
                                           InsideCase{"first_picture_told", 1, 40},
                                           InsideCase{"a_recording_drawn", 1, 0},
                                           InsideCase{"a_live_picture_drawn", 2, 0},
                                           InsideCase{"a_picture_delivered", 1, 999, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EndOfStream, null_frame_is_queued_and_reported_when_taken)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    CDecodePlay p;
    Messages msgs;
    p.SetCallbackMessageEx(&Messages::cb, &msgs);
    p.StartPlay();
    EXPECT_EQ(p.InputNetFrame(nullptr, 0), 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return msgs.has(11); }, 3000));
    p.StopPlay();
}

TEST(EndOfStream, message_window_silences_the_callback)
{
    CDecodePlay p;
    Messages msgs;
    int wnd = 0;
    p.SetCallbackMessageEx(&Messages::cb, &msgs);
    p.SetCallbackMessage(&wnd, 5, nullptr);
    p.StartPlay();
    p.InputNetFrame(nullptr, 0);
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(msgs.has(11));
    p.StopPlay();
}

// ---- timer, events, pool ----

struct Fired {
    std::mutex m;
    std::vector<int> order;
};
Fired g_fired;
int tag[4] = {1, 2, 3, 4};
int recordFire(void *user)
{
    std::lock_guard<std::mutex> g(g_fired.m);
    g_fired.order.push_back(*static_cast<int *>(user));
    return 0;
}
std::vector<int> fired()
{
    std::lock_guard<std::mutex> g(g_fired.m);
    return g_fired.order;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<CSysMMTimerMngr>::destroy();
        kv::setClock(&m_clock);
        std::lock_guard<std::mutex> g(g_fired.m);
        g_fired.order.clear();
    }
    void TearDown() override
    {
        Singleton<CSysMMTimerMngr>::destroy();
        kv::setClock(nullptr);
    }
    playtest::TestClock m_clock;
};

TEST_F(TimerTest, fires_by_monotonic_time_in_insertion_order_even_after_a_wall_step_back)
{
    auto *t = Singleton<CSysMMTimerMngr>::instance();
    const uint64_t now = CSysMMTimerMngr::NowMs();
    t->AddTimer(now + 100, recordFire, &tag[0]);
    t->AddTimer(now + 100, recordFire, &tag[1]);
    t->AddTimer(now + 2, recordFire, &tag[2]);
    ASSERT_TRUE(kvtest::waitUntil([] { return fired().size() == 1; }, 2000));
    EXPECT_EQ(fired(), std::vector<int>{3});
    m_clock.stepWallMs(-3600 * 1000);
    m_clock.advanceMs(100);
    t->Poke();
    ASSERT_TRUE(kvtest::waitUntil([] { return fired().size() == 3; }, 2000));
    EXPECT_EQ(fired(), (std::vector<int>{3, 1, 2}));
}

TEST_F(TimerTest, stop_play_runs_the_users_callbacks_at_once_and_destroy_drops_the_rest)
{
    auto *t = Singleton<CSysMMTimerMngr>::instance();
    const uint64_t now = CSysMMTimerMngr::NowMs();
    for (int i = 0; i < 3; ++i)
        t->AddTimer(now + 1000, recordFire, &tag[0]);
    t->AddTimer(now + 1000, recordFire, &tag[3]);
    t->NotifyStopPlay(&tag[0]);
    EXPECT_EQ(fired(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(t->PendingCount(), 1u);
    Singleton<CSysMMTimerMngr>::destroy();
    EXPECT_EQ(fired().size(), 3u);
    auto *again = Singleton<CSysMMTimerMngr>::instance();
    again->AddTimer(0, recordFire, &tag[2]);
    ASSERT_TRUE(kvtest::waitUntil([] { return fired().size() == 4; }, 2000));
}

TEST(Events, manual_reset_wakes_all_and_stays_set_auto_reset_wakes_one)
{
    kv_event manual(true, false);
    std::atomic<int> woke{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 3; ++i)
        ts.emplace_back([&] { woke += manual.Wait(kv_event::kInfinite); });
    manual.Set();
    for (auto &t : ts)
        t.join();
    EXPECT_EQ(woke, 3);
    EXPECT_EQ(manual.Wait(0), 1);
    kv_event autoReset(false, false);
    autoReset.Set();
    EXPECT_EQ(autoReset.Wait(100), 1);
    EXPECT_EQ(autoReset.Wait(0), 0);
    EXPECT_EQ(autoReset.Wait(20), 0);
}

std::atomic<int> g_ran{0};
long countRun(void *)
{
    ++g_ran;
    return 0;
}

TEST(TaskPool, each_task_runs_once)
{
    g_ran = 0;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(sl_task_add(countRun, nullptr), 0);
    EXPECT_TRUE(kvtest::waitUntil([] { return g_ran == 50; }, 3000));
}

} // namespace
