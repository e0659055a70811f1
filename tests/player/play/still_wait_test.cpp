// The player's wait for the picture after a still stretch, through its C
// interface, for a file on the workstation (kind 0) and a recorder's
// recording streamed by time (kind 1): a pause and a change of speed keep
// what is left of the wait, rescaled by the new speed; and the pace of a
// recording whose pictures share their stamps. The clock moves only
// when the test moves it, one redraw step (40 ms) at a time, each step
// waited for until the player has looked at the time again, so the due
// times the pacing gives do not hang on the machine's speed.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "play/TaskPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using playtest::asFrame;

namespace {

constexpr uint64_t kStillStretchUs = 19040000;
constexpr int64_t kRedrawStepMs = 40;
// A jump is shown one default interval after the picture before.
constexpr uint64_t kHoleJumpUs = 40000;
// The longest step the clock takes at once.
constexpr int64_t kLongStepMs = 1000;
// Where the stretch lies: after the fifth picture of the fixture.
constexpr size_t kBeforeStretch = 4;

// Each picture the renderers were given first: its time, when the pacing had
// it due and the clock when it was drawn.
class DrawnPictures final : public kv::VideoRendererFactory {
public:
    struct Drawn {
        uint64_t time_us;
        uint64_t due_us;
        int64_t at_ms;
        // The number drawn into the picture (pictures that share a stamp
        // tell apart by it).
        int number;
    };
    explicit DrawnPictures(kv::Clock &clock) : m_clock(clock) {}
    std::unique_ptr<kv::VideoRenderer> create(void *, bool) override { return std::make_unique<Renderer>(*this); }
    // Drawings so far, redrawings of a still picture included.
    size_t updates()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_updates;
    }
    // The time of the picture drawn last (0 before any).
    // Pictures drawn so far (each once).
    size_t count()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_drawn.size();
    }
    std::vector<Drawn> since(size_t n)
    {
        std::lock_guard<std::mutex> g(m_lock);
        return std::vector<Drawn>(m_drawn.begin() + long(std::min(n, m_drawn.size())), m_drawn.end());
    }
    uint64_t lastTime()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_drawn.empty() ? 0 : m_drawn.back().time_us;
    }
    bool first(uint64_t time_us, Drawn *out = nullptr)
    {
        return firstWhere([&](const Drawn &d) { return d.time_us == time_us; }, out);
    }
    bool firstNumbered(int number, Drawn *out = nullptr)
    {
        return firstWhere([&](const Drawn &d) { return d.number == number; }, out);
    }

private:
    template <class Pred>
    bool firstWhere(Pred pred, Drawn *out)
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const Drawn &d : m_drawn)
            if (pred(d)) {
                if (out)
                    *out = d;
                return true;
            }
        return false;
    }
    class Renderer final : public kv::VideoRenderer {
    public:
        explicit Renderer(DrawnPictures &owner) : m_owner(owner) {}
        int update(const kv::VideoPicture &p) override
        {
            const int number = p.y ? playtest::drawnNumber(p.y, p.stride_y, p.width) : -1;
            std::lock_guard<std::mutex> g(m_owner.m_lock);
            ++m_owner.m_updates;
            if (m_owner.m_drawn.empty() || m_owner.m_drawn.back().time_us != p.time_us
                || m_owner.m_drawn.back().number != number)
                m_owner.m_drawn.push_back({p.time_us, p.due_us, m_owner.m_clock.monotonicMs(), number});
            return 0;
        }
        void pictureSize(int *, int *) override {}
        void setFisheyeMode(int) override {}

    private:
        DrawnPictures &m_owner;
    };
    kv::Clock &m_clock;
    std::mutex m_lock;
    size_t m_updates = 0;
    std::vector<Drawn> m_drawn;
};

// A play mode the operator sets, milliseconds after the picture before the
// stretch was due.
struct ModeChangeAt {
    int64_t atMs;
    int mode;
};

struct PlayerStillCase {
    const char *name;
    int kind;
    std::vector<ModeChangeAt> changes;
};

void PrintTo(const PlayerStillCase &c, std::ostream *os) { *os << c.name; }

// The speed factor of a mode as a fraction of the stream's own time.
void speedFraction(int mode, int64_t &num, int64_t &den)
{
    num = den = 1;
    if (mode >= 4 && mode <= 7)
        num = int64_t(1) << (mode - 3);
    else if (mode >= 16 && mode <= 19)
        den = int64_t(1) << (mode - 15);
}

class StillWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        Singleton<CSysMMTimerMngr>::destroy();
        kv::setClock(&clock);
        kv::setVideoRendererFactory(&drawn);
        frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
        ASSERT_EQ(frames.size(), 20u);
        for (size_t i = kBeforeStretch + 1; i < frames.size(); ++i) {
            const uint64_t t = frames[i].head().time_stamp + kStillStretchUs - rectest::kStep;
            frames[i].head().time_stamp = t;
            frames[i].head().time_stamp2 = t;
        }
    }
    void TearDown() override
    {
        if (h) {
            KvPlayStopPlay(h);
            KvPlayDestroyPlayInstance(h);
        }
        // The timers go before the clock they read.
        Singleton<CSysMMTimerMngr>::destroy();
        kv::setVideoRendererFactory(nullptr);
        kv::setClock(nullptr);
    }
    uint64_t timeOf(size_t i) const { return frames[i].head().time_stamp; }

    // Plays the frames: a file recorded from them, or a recorder's stream
    // of them with the one recording they belong to.
    void play(int kind)
    {
        h = KvPlayCreatePlayInstance(unsigned(kind));
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(KvPlaySetPlayWnd(h, &window), 0);
        if (kind == 0) {
            const std::string path = rectest::tempPath("still_wait.264");
            void *file = KvPlayCreateRecordFile(path.c_str());
            ASSERT_NE(file, nullptr);
            for (auto &f : frames)
                KvPlayInputRecordFile(file, asFrame(f.bytes), int(f.bytes.size()), 0);
            KvPlayDestroyRecordFile(file);
            ASSERT_EQ(KvPlayOpenPlayFile(h, path.c_str()), 0);
            ASSERT_EQ(KvPlayStartPlay(h), 0);
            return;
        }
        const uint64_t spans[] = {rectest::kStart, timeOf(frames.size() - 1)};
        ASSERT_EQ(KvPlaySetRecordingSpans(h, spans, 1), 0);
        ASSERT_EQ(KvPlayStartPlay(h), 0);
        for (auto &f : frames)
            KvPlayInputNetFrame(h, asFrame(f.bytes), int(f.bytes.size()));
    }
    // The clock `ms` on (at least one redraw step), and the player has drawn
    // again and looked at the time for the next picture (its timer is set
    // again). While the picture after the stretch lies ahead, the player
    // looks again one step after it last looked, so it sees each time the
    // clock is moved to.
    void step(int64_t ms = kRedrawStepMs)
    {
        // A mode change may start the play again (a file moved back to the
        // picture on screen): the clock moves once the player waits on it.
        ASSERT_TRUE(kvtest::waitUntil([&] { return Singleton<CSysMMTimerMngr>::instance()->PendingCount() >= 1; },
                                      10000))
            << "the player waits for nothing at " << clock.monotonicMs() << " ms";
        const size_t before = drawn.updates();
        clock.advanceMs(std::max(ms, kRedrawStepMs));
        Singleton<CSysMMTimerMngr>::instance()->Poke();
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return drawn.updates() > before && Singleton<CSysMMTimerMngr>::instance()->PendingCount() == 1; },
            10000))
            << "no redraw at " << clock.monotonicMs() << " ms";
    }
    // Steps until the clock reads `ms` or later.
    void stepTo(int64_t ms)
    {
        while (clock.monotonicMs() < ms)
            ASSERT_NO_FATAL_FAILURE(step(std::min<int64_t>(ms - clock.monotonicMs(), kLongStepMs)));
    }
    // Steps of the clock until the picture stamped `t` is drawn (the last
    // steps before it may have no redraw: the picture is due between two).
    bool runUntilDrawn(uint64_t t, DrawnPictures::Drawn &out, int64_t limitMs, int64_t stepMs = kRedrawStepMs / 4)
    {
        return runUntil([&](DrawnPictures::Drawn *d) { return drawn.first(t, d); }, out, limitMs, stepMs);
    }
    // The same until the picture numbered `number` is drawn, one redraw
    // step at a time (pictures 40 ms apart each come at a step).
    bool runUntilNumberDrawn(int number, DrawnPictures::Drawn &out, int64_t limitMs)
    {
        return runUntil([&](DrawnPictures::Drawn *d) { return drawn.firstNumbered(number, d); }, out, limitMs,
                        kRedrawStepMs);
    }
    template <class Found>
    bool runUntil(Found found, DrawnPictures::Drawn &out, int64_t limitMs, int64_t stepMs)
    {
        for (int64_t end = clock.monotonicMs() + limitMs; clock.monotonicMs() <= end;) {
            // On once the player has drawn and set its timer again, or has
            // had time to.
            const size_t before = drawn.updates();
            kvtest::waitUntil(
                [&] {
                    return found(nullptr) || (drawn.updates() > before &&
                                              Singleton<CSysMMTimerMngr>::instance()->PendingCount() == 1);
                },
                100);
            if (found(&out))
                return true;
            clock.advanceMs(stepMs);
            Singleton<CSysMMTimerMngr>::instance()->Poke();
        }
        return false;
    }

    playtest::TestClock clock;
    DrawnPictures drawn{clock};
    std::vector<rectest::Frame> frames;
    KvPlayHandle h = nullptr;
    int window = 0;
};

class StillWaitModes : public StillWait, public ::testing::WithParamInterface<PlayerStillCase> {};

// The operator changes the mode during the stretch; the player sees each
// change at its next redraw step. What is left of the stretch, in its own
// time, runs at the speed of each mode in turn and not at all while paused:
// the picture after it is due when the last of it has run at the last
// speed, and not drawn before.
TEST_P(StillWaitModes, the_wait_keeps_what_is_left_at_the_new_speed)
{
    const PlayerStillCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play(c.kind));
    DrawnPictures::Drawn before{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch), before, 5000)) << "the pictures before the stretch never played";
    ASSERT_NE(before.due_us, 0u);
    const int64_t dueBeforeMs = int64_t(before.due_us / 1000);
    // What is left of the stretch in its own time, and the mode it runs at.
    int64_t leftUs = int64_t(kStillStretchUs);
    int mode = 1;
    int64_t sinceMs = dueBeforeMs;
    bool keyFramesOnlyPlayed = false;
    for (const ModeChangeAt &change : c.changes) {
        ASSERT_NO_FATAL_FAILURE(stepTo(dueBeforeMs + change.atMs));
        ASSERT_FALSE(drawn.first(timeOf(kBeforeStretch + 1))) << "drawn before the change at " << change.atMs << " ms";
        const int64_t pressedMs = clock.monotonicMs();
        ASSERT_EQ(KvPlaySetPlayMode(h, change.mode, 0), 0);
        ASSERT_NO_FATAL_FAILURE(step());
        // A pause after key frames only moves a file back to the picture on
        // screen there and then: it holds from the press, where the other
        // changes are seen at the next redraw.
        keyFramesOnlyPlayed = keyFramesOnlyPlayed || (change.mode >= 17 && change.mode <= 19);
        const bool heldAtPress = c.kind == 0 && change.mode == 3 && keyFramesOnlyPlayed;
        const int64_t seenMs = heldAtPress ? pressedMs : clock.monotonicMs();
        // Whatever the change does inside, the picture on screen and the
        // time shown stay those before the stretch.
        ASSERT_EQ(drawn.lastTime(), timeOf(kBeforeStretch)) << "another picture drawn at the change at " << change.atMs
                                                            << " ms";
        ASSERT_EQ(KvPlayGetCurPlayedTime(h), timeOf(kBeforeStretch));
        if (mode != 3) {
            int64_t num, den;
            speedFraction(mode, num, den);
            leftUs -= (seenMs - sinceMs) * 1000 * den / num;
        }
        mode = change.mode;
        sinceMs = seenMs;
    }
    ASSERT_GT(leftUs, 0);
    int64_t num, den;
    speedFraction(mode, num, den);
    const int64_t wantMs = sinceMs + leftUs * num / den / 1000;
    // Up to the last redraw steps before it is due, it stays undrawn.
    ASSERT_NO_FATAL_FAILURE(stepTo(wantMs - 3 * kRedrawStepMs));
    ASSERT_FALSE(drawn.first(timeOf(kBeforeStretch + 1))) << "drawn " << wantMs - clock.monotonicMs() << " ms early";
    DrawnPictures::Drawn after{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch + 1), after, 1000));
    EXPECT_NEAR(int64_t(after.due_us / 1000), wantMs, 2)
        << "due " << int64_t(after.due_us / 1000) - sinceMs << " ms after the last change, wanted "
        << wantMs - sinceMs;
    EXPECT_GE(after.at_ms, int64_t(after.due_us / 1000));
}

std::vector<PlayerStillCase> playerStillCases()
{
    std::vector<PlayerStillCase> out;
    for (const int kind : {0, 1}) {
        const bool file = kind == 0;
        out.push_back({file ? "file_twice_as_fast_3s_in" : "recording_twice_as_fast_3s_in", kind, {{3000, 16}}});
        out.push_back({file ? "file_half_as_fast_3s_in" : "recording_half_as_fast_3s_in", kind, {{3000, 4}}});
        out.push_back({file ? "file_paused_2s_in_played_2s_later" : "recording_paused_2s_in_played_2s_later", kind,
                       {{2000, 3}, {4000, 1}}});
        out.push_back({file ? "file_paused_then_played_twice_as_fast" : "recording_paused_then_played_twice_as_fast",
                       kind,
                       {{2000, 3}, {4000, 16}}});
        out.push_back({file ? "file_twice_as_fast_then_normal" : "recording_twice_as_fast_then_normal", kind,
                       {{3000, 16}, {5000, 1}}});
        // Four times as fast plays key frames only: the pause that follows
        // moves a file back to the picture on screen, and the wait goes on
        // from where it was held.
        out.push_back({file ? "file_four_times_as_fast_then_normal_then_paused"
                            : "recording_four_times_as_fast_then_normal_then_paused",
                       kind,
                       {{500, 17}, {1000, 1}, {3000, 3}, {5000, 1}}});
        out.push_back({file ? "file_paused_from_four_times_as_fast" : "recording_paused_from_four_times_as_fast", kind,
                       {{500, 17}, {2500, 3}, {4500, 1}}});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Changes, StillWaitModes, ::testing::ValuesIn(playerStillCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A step while paused in the stretch draws the picture after it at once;
// when play goes on, the next picture waits its whole interval from then.
TEST_F(StillWait, a_step_in_the_stretch_shows_the_next_picture_and_play_goes_on_from_it)
{
    ASSERT_NO_FATAL_FAILURE(play(1));
    DrawnPictures::Drawn before{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch), before, 5000));
    const int64_t dueBeforeMs = int64_t(before.due_us / 1000);
    ASSERT_NO_FATAL_FAILURE(stepTo(dueBeforeMs + 2000));
    ASSERT_EQ(KvPlaySetPlayMode(h, 3, 0), 0);
    ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_FALSE(drawn.first(timeOf(kBeforeStretch + 1))) << "drawn while paused";
    ASSERT_EQ(KvPlaySetPlayMode(h, 48, 0), 0);
    DrawnPictures::Drawn stepped{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch + 1), stepped, 200)) << "the step drew nothing";
    EXPECT_EQ(KvPlayGetPlayMode(h), 3);
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_FALSE(drawn.first(timeOf(kBeforeStretch + 2))) << "drawn while paused after the step";
    ASSERT_EQ(KvPlaySetPlayMode(h, 1, 0), 0);
    ASSERT_NO_FATAL_FAILURE(step());
    const int64_t playMs = clock.monotonicMs();
    DrawnPictures::Drawn next{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch + 2), next, 1000));
    EXPECT_EQ(int64_t(next.due_us / 1000), playMs + int64_t(rectest::kStep / 1000));
}

// A click 8 s into the stretch shows the picture before it at once, for the
// place clicked, and the picture after it when the rest of the stretch from
// there has run (11.04 s): going back to the key frame before the stretch,
// the file played its pictures before the stretch again and waited the
// whole stretch once more.
TEST_F(StillWait, a_move_into_the_stretch_waits_only_the_rest_of_it)
{
    ASSERT_NO_FATAL_FAILURE(play(0));
    DrawnPictures::Drawn before{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch), before, 5000)) << "the pictures before the stretch never played";
    ASSERT_NO_FATAL_FAILURE(stepTo(int64_t(before.due_us / 1000) + 1000));
    constexpr uint64_t kIntoUs = 8000000;
    const uint64_t place = timeOf(kBeforeStretch) + kIntoUs;
    const size_t drawnBefore = drawn.count();
    ASSERT_EQ(KvPlaySetCurPlayedTime(h, place), 0);
    // The picture before the stretch, drawn at once, without the clock moving.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            Singleton<CSysMMTimerMngr>::instance()->Poke();
            return drawn.count() > drawnBefore;
        },
        10000))
        << "nothing drawn after the move";
    const DrawnPictures::Drawn atPlace = drawn.since(drawnBefore).front();
    EXPECT_EQ(atPlace.time_us, place);
    EXPECT_EQ(atPlace.at_ms, clock.monotonicMs());
    const int64_t wantMs = atPlace.at_ms + int64_t(kStillStretchUs - kIntoUs) / 1000;
    ASSERT_NO_FATAL_FAILURE(stepTo(wantMs - 3 * kRedrawStepMs));
    for (const DrawnPictures::Drawn &d : drawn.since(drawnBefore))
        EXPECT_GE(d.time_us, place) << "a picture before the place drawn again";
    ASSERT_FALSE(drawn.first(timeOf(kBeforeStretch + 1))) << "drawn " << wantMs - clock.monotonicMs() << " ms early";
    DrawnPictures::Drawn after{};
    ASSERT_TRUE(runUntilDrawn(timeOf(kBeforeStretch + 1), after, 1000)) << "not drawn when the rest had run";
    EXPECT_NEAR(int64_t(after.due_us / 1000), wantMs, 2);
}

// The workstation's recordings of a day played as one list: 10 s between
// the end of one file and the start of the next, a hole in what was
// recorded. The first picture of the second file comes 40 ms after the last
// one of the first, as after a hole between a recorder's recordings; the
// pictures of each file keep their own pace.
TEST_F(StillWait, a_hole_between_two_files_of_a_list_is_gone_through)
{
    const std::string fixture = playtest::videoFixture("h264");
    const uint64_t secondUs = rectest::kStart + 10 * 1000000 + 20 * rectest::kStep;
    struct File {
        std::string path;
        uint64_t startUs;
        std::vector<rectest::Frame> frames;
    };
    std::vector<File> files{{rectest::tempPath("list_hole_1.264"), rectest::kStart, {}},
                            {rectest::tempPath("list_hole_2.264"), secondUs, {}}};
    std::vector<PlayFileListInfoV1> entries;
    for (File &f : files) {
        f.frames = rectest::videoFrames(fixture, 2, f.startUs, rectest::kStep);
        void *file = KvPlayCreateRecordFile(f.path.c_str());
        ASSERT_NE(file, nullptr);
        for (auto &fr : f.frames)
            KvPlayInputRecordFile(file, asFrame(fr.bytes), int(fr.bytes.size()), 0);
        KvPlayDestroyRecordFile(file);
        PlayFileListInfoV1 e{};
        std::snprintf(e.path, sizeof e.path, "%s", f.path.c_str());
        e.start_time = f.frames.front().head().time_stamp;
        e.end_time = f.frames.back().head().time_stamp;
        entries.push_back(e);
    }
    h = KvPlayCreatePlayInstance(0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(KvPlaySetPlayWnd(h, &window), 0);
    KvPlayNewOpenPlayFileListExParamV1 list{entries.data(), uint32_t(entries.size()), 0};
    ASSERT_EQ(KvPlayNewOpenPlayFileListExV1(h, &list), 0);
    ASSERT_EQ(KvPlayStartPlay(h), 0);
    DrawnPictures::Drawn last{};
    ASSERT_TRUE(runUntilDrawn(files[0].frames.back().head().time_stamp, last, 5000, kRedrawStepMs))
        << "the first file never played";
    DrawnPictures::Drawn first{};
    ASSERT_TRUE(runUntilDrawn(files[1].frames.front().head().time_stamp, first, 1000))
        << "the second file did not follow within a second";
    EXPECT_EQ(first.due_us - last.due_us, uint64_t(kHoleJumpUs));
    DrawnPictures::Drawn next{};
    ASSERT_TRUE(runUntilDrawn(files[1].frames[1].head().time_stamp, next, 1000));
    EXPECT_EQ(next.due_us - first.due_us, rectest::kStep);
}

// A recording of a stream whose clock moves in whole seconds: 25 pictures
// a second, the 25 of each second stamped alike, 3 s of them. Played from
// the file, each picture comes 40 ms after the one before, the first of
// each second too, so that the 3 s play in 3 s: the pictures sharing a
// stamp took their 40 ms each and the step to the next second was then
// waited whole as well, and the recording played at half its speed.
struct SharedStampsCase {
    const char *name;
    const char *extension;
};
void PrintTo(const SharedStampsCase &c, std::ostream *os) { *os << c.name; }

class SharedStamps : public StillWait, public ::testing::WithParamInterface<SharedStampsCase> {};

TEST_P(SharedStamps, pictures_that_share_a_stamp_play_at_the_streams_own_pace)
{
    constexpr int kFps = 25;
    constexpr int kSeconds = 3;
    constexpr int kWidth = 160;
    const std::string source = rectest::tempPath("shared_stamps.h264");
    rectest::run("ffmpeg -nostdin -hide_banner -v error -y " + playtest::numberedSource(kWidth, 96, "25", kSeconds)
                 + " -c:v libx264 -pix_fmt yuv420p -bf 0 -g 25 -f h264 '" + source + "'");
    std::vector<rectest::Frame> pictures = rectest::videoFrames(source, 1, 0, 0);
    ASSERT_EQ(pictures.size(), size_t(kFps * kSeconds));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const uint64_t t = rectest::clockTime(rectest::FrameClock::WholeSeconds, rectest::kStart, rectest::kStep, i);
        pictures[i].head().time_stamp = pictures[i].head().time_stamp2 = t;
        pictures[i].head().FrameNo = uint32_t(i + 1);
    }
    // Recorded as a live view records, then played from the file.
    const std::string path = rectest::tempPath(std::string("shared_stamps.") + GetParam().extension);
    {
        KvPlayHandle live = KvPlayCreatePlayInstance(2);
        KvFILE_INFO_EX info{};
        info.path = path.c_str();
        ASSERT_EQ(KvPlayStartlocalrecordFileEx(live, &info), 0);
        for (rectest::Frame &f : pictures)
            ASSERT_EQ(KvPlayInputNetFrame(live, asFrame(f.bytes), int(f.bytes.size())), 0);
        uint64_t begin = 0, end = 0;
        ASSERT_EQ(KvPlayStoplocalrecord(live, &begin, &end), 0);
        KvPlayDestroyPlayInstance(live);
    }
    h = KvPlayCreatePlayInstance(0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(KvPlaySetPlayWnd(h, &window), 0);
    ASSERT_EQ(KvPlayOpenPlayFile(h, path.c_str()), 0);
    ASSERT_EQ(KvPlayStartPlay(h), 0);
    DrawnPictures::Drawn first{};
    ASSERT_TRUE(runUntilNumberDrawn(0, first, 5000)) << "the first picture never played";
    DrawnPictures::Drawn last{};
    ASSERT_TRUE(runUntilNumberDrawn(kFps * kSeconds - 1, last, 2 * kSeconds * 1000)) << "the last picture never played";
    // Every picture once, in order, each due 40 ms after the one before.
    const std::vector<DrawnPictures::Drawn> shown = drawn.since(0);
    ASSERT_EQ(shown.size(), pictures.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].number, int(i));
        EXPECT_EQ(shown[i].due_us - first.due_us, i * rectest::kStep) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, SharedStamps,
                         ::testing::Values(SharedStampsCase{"mp4", "mp4"}, SharedStampsCase{"avi", "avi"},
                                           SharedStampsCase{"private", "264"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
