// Synchronous playback: scaling by play mode, the schedule rules, and the time
// line driving fake members on a virtual clock (sleeps move the clock at once).
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvVideoSink.h"
#include "play/NetStreamPlay.h"
#include "KvTestSupport.h"
#include "play/SyncPlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <algorithm>
#include <deque>
#include <set>
#include <functional>
#include <thread>

namespace {

class VirtualClock final : public kvplay::SyncClock {
public:
    uint64_t nowUs() override { return m_now.load(); }
    void sleepUs(uint64_t us) override
    {
        m_now += us;
        // Keeps an idle time line from spinning hot.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

private:
    std::atomic<uint64_t> m_now{5000000};
};

struct Shown {
    uint64_t at_us;
    char member;
    KvSyncMember::SyncRender what;
    uint64_t pts;
};

struct Log {
    std::mutex m;
    std::vector<Shown> shown;
    std::vector<unsigned> messages;
    std::vector<Shown> all()
    {
        std::lock_guard<std::mutex> g(m);
        return shown;
    }
    std::vector<Shown> of(KvSyncMember::SyncRender what)
    {
        std::vector<Shown> out;
        for (const Shown &s : all())
            if (s.what == what)
                out.push_back(s);
        return out;
    }
};

// A member with a fixed list of pictures (time, key) that renders at once.
class FakeMember final : public CPlayInstance, public KvSyncMember {
public:
    FakeMember(char name, kvplay::SyncClock &clock, Log &log, std::vector<std::pair<uint64_t, bool>> pictures)
        : m_name(name), m_clock(clock), m_log(log), m_pictures(pictures.begin(), pictures.end())
    {
        m_kind = 1;
    }
    KvSyncSlot &SyncSlot() override { return m_slot; }
    void SetSyncPlayInstance(CSyncPlay *owner) override { owner_ = owner; }
    void DelSyncPlayInstance() override
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_pictures.clear();
        publish();
    }
    int SyncStartPlay() override
    {
        ++starts;
        {
            std::lock_guard<std::mutex> g(m_slot.lock);
            m_slot.render_busy = false;
        }
        m_slot.event.Reset();
        if (!held) {
            std::lock_guard<std::mutex> g(m_mutex);
            publish();
        }
        return 0;
    }
    int SyncStopPlay() override
    {
        ++stops;
        return 0;
    }
    int SyncSetPlayMode(int mode, int) override
    {
        lastMode = mode;
        return 0;
    }
    void SyncNotify(unsigned message) override
    {
        std::lock_guard<std::mutex> g(m_log.m);
        m_log.messages.push_back(message * 100 + unsigned(m_name));
    }
    void SyncPostRender(SyncRender what) override
    {
        std::lock_guard<std::mutex> g(m_mutex);
        uint64_t pts = m_current;
        if (what == SyncRender::Next && !m_pictures.empty()) {
            pts = m_current = m_pictures.front().first;
            m_pictures.pop_front();
        }
        {
            std::lock_guard<std::mutex> lg(m_log.m);
            m_log.shown.push_back({m_clock.nowUs(), m_name, what, pts});
        }
        publish();
        std::lock_guard<std::mutex> sg(m_slot.lock);
        m_slot.render_busy = false;
    }
    void RenderWithBlack() override { ++blackNow; }
    kvplay::RecordingSpans::Gap SyncGap(uint64_t from, uint64_t to) override { return recordings.gap(from, to); }
    void release()
    {
        held = false;
        std::lock_guard<std::mutex> g(m_mutex);
        publish();
    }

    CSyncPlay *owner_ = nullptr;
    // The member's list of its recordings (set before the group starts).
    kvplay::RecordingSpans recordings;
    std::atomic<int> starts{0}, stops{0}, lastMode{0}, blackNow{0};
    std::atomic<bool> held{false};

private:
    void publish()
    {
        {
            std::lock_guard<std::mutex> g(m_slot.lock);
            m_slot.next_time = m_pictures.empty() ? KvSyncSlot::kEnd : m_pictures.front().first;
            m_slot.next_key = !m_pictures.empty() && m_pictures.front().second;
        }
        m_slot.event.Set();
    }
    char m_name;
    kvplay::SyncClock &m_clock;
    Log &m_log;
    std::mutex m_mutex;
    std::deque<std::pair<uint64_t, bool>> m_pictures;
    uint64_t m_current = 0;
    KvSyncSlot m_slot;
};

unsigned long H(CPlayInstance *p)
{
    return reinterpret_cast<unsigned long>(p);
}

void onMessage(unsigned code, void *user)
{
    auto *log = static_cast<Log *>(user);
    std::lock_guard<std::mutex> g(log->m);
    log->messages.push_back(code);
}

using SR = KvSyncMember::SyncRender;

TEST(SyncPts, play_mode_scales_interval)
{
    const std::pair<int, uint64_t> cases[] = {{1, 40000}, {3, 40000}, {4, 80000}, {5, 160000}, {6, 320000},
                                              {7, 640000}, {16, 20000}, {17, 10000}, {18, 5000}, {19, 2500},
                                              {8, 40000}, {20, 40000}, {48, 40000}};
    for (const auto &c : cases) {
        uint64_t v = 40000;
        kvplay::calculatePts(v, c.first);
        EXPECT_EQ(v, c.second) << "mode " << c.first;
    }
}

TEST(SyncSchedule, gaps_jumps_and_drift)
{
    struct Case {
        const char *name;
        uint64_t last, pts;
        bool key, memberKey;
        int mode;
        uint64_t nowOffset;  // now = schedule + offset
        uint64_t wantInterval;
        uint64_t wantSleep;
    };
    const uint64_t S = 10000000;
    const Case cases[] = {
        {"normal step", 1000000, 1040000, false, false, 1, 0, 40000, 40000},
        // A recording's still stretches keep their time up to 20 s.
        {"2 s still stretch waited out", 1000000, 3000000, false, false, 1, 0, 2000000, 2000000},
        {"10 s between key frames waited out", 1000000, 11000000, true, true, 1, 0, 10000000, 10000000},
        {"10 s key gap scaled by mode 4", 1000000, 11000000, true, true, 4, 0, 20000000, 20000000},
        {"key after non-key waited out", 1000000, 11000000, true, false, 1, 0, 10000000, 10000000},
        {"20 s still stretch waited out", 1000000, 21000000, false, false, 1, 0, 20000000, 20000000},
        {"jump past 20 s shown after 40 ms", 1000000, 21000001, false, false, 1, 0, 40000, 40000},
        {"jump backwards", 5000000, 1000000, false, false, 1, 0, 40000, 40000},
        {"late caller does not sleep", 1000000, 1040000, false, false, 1, 40000, 40000, 0},
        {"within slack does not sleep", 1000000, 1040000, false, false, 1, 38000, 40000, 0},
        {"mode 16 halves", 1000000, 1040000, false, false, 16, 0, 20000, 20000},
    };
    for (const Case &c : cases) {
        kvplay::SyncSchedule s{S, c.last};
        bool mk = c.memberKey;
        const uint64_t sleep = kvplay::scheduleSyncPicture(s, c.pts, c.key, mk, c.mode, S + c.nowOffset);
        EXPECT_EQ(s.schedule_us - S, c.wantInterval) << c.name;
        EXPECT_EQ(sleep, c.wantSleep) << c.name;
        EXPECT_EQ(s.last_shown, c.pts) << c.name;
        EXPECT_EQ(mk, c.key) << c.name;
    }
    // What the members' recordings hold in the gap: the time between two
    // recordings is gone through from 1.2 s on; a still stretch keeps its time.
    using G = kvplay::RecordingSpans::Gap;
    const struct {
        uint64_t gapUs;
        G gap;
        uint64_t wantInterval;
    } holes[] = {{10000000, G::Hole, 40000}, {10000000, G::Still, 10000000}, {10000000, G::Unknown, 10000000},
                 {1200000, G::Hole, 1200000}, {1200001, G::Hole, 40000}};
    for (const auto &h : holes) {
        kvplay::SyncSchedule s{S, 1000000};
        bool mk = false;
        kvplay::scheduleSyncPicture(s, 1000000 + h.gapUs, false, mk, 1, S, h.gap);
        EXPECT_EQ(s.schedule_us - S, h.wantInterval) << h.gapUs << " " << int(h.gap);
    }
    // First picture and a drift over 2 s restart the schedule at now.
    for (uint64_t sched : {uint64_t(0), S - 2500000, S + 2000000}) {
        kvplay::SyncSchedule s{sched, 1000};
        bool mk = true;
        EXPECT_EQ(kvplay::scheduleSyncPicture(s, 99000, true, mk, 1, S), 0u);
        EXPECT_EQ(s.schedule_us, S);
        EXPECT_EQ(s.last_shown, 99000u);
    }
}

class SyncLoop : public ::testing::Test {
protected:
    VirtualClock clock;
    Log log;
    std::unique_ptr<FakeMember> member(char name, std::vector<std::pair<uint64_t, bool>> pics)
    {
        return std::make_unique<FakeMember>(name, clock, log, std::move(pics));
    }
    // The group of two members started, both offering their first pictures
    // only once both are in.
    void playTogether(CSyncPlay &sync, FakeMember &a, FakeMember &b)
    {
        a.held = b.held = true;
        ASSERT_EQ(sync.AddSyncPlayInstance(H(&a)), 0);
        ASSERT_EQ(sync.AddSyncPlayInstance(H(&b)), 0);
        ASSERT_EQ(sync.StartPlay(), 0);
        a.release();
        b.release();
    }
    // Renders of the next picture as (member, pts, time since the first one).
    std::vector<std::tuple<char, uint64_t, uint64_t>> nexts()
    {
        std::vector<std::tuple<char, uint64_t, uint64_t>> out;
        const auto v = log.of(SR::Next);
        for (const Shown &s : v)
            out.emplace_back(s.member, s.pts, s.at_us - v.front().at_us);
        return out;
    }
};

TEST_F(SyncLoop, alternates_members_spaced_by_mode)
{
    for (int mode : {1, 4, 16}) {
        log.shown.clear();
        auto a = member('a', {{0, true}, {80000, false}});
        auto b = member('b', {{40000, true}, {120000, false}});
        a->held = b->held = true;
        CSyncPlay sync(&clock);
        ASSERT_EQ(sync.AddSyncPlayInstance(H(a.get())), 0);
        ASSERT_EQ(sync.AddSyncPlayInstance(H(b.get())), 0);
        ASSERT_EQ(sync.StartPlay(), 0);
        ASSERT_EQ(sync.SetPlayMode(mode, 0), 0);
        EXPECT_EQ(sync.GetPlayMode(), mode);
        EXPECT_EQ(a->lastMode, mode == 1 ? 0 : mode);  // the current mode is not passed on again
        a->release();
        b->release();
        ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= 4; }, 5000));
        const uint64_t step = mode == 1 ? 40000 : mode == 4 ? 80000 : 20000;
        const std::vector<std::tuple<char, uint64_t, uint64_t>> want = {
            {'a', 0, 0}, {'b', 40000, step}, {'a', 80000, 2 * step}, {'b', 120000, 3 * step}};
        EXPECT_EQ(nexts(), want) << "mode " << mode;
        EXPECT_EQ(sync.GetCurPlayedTime(), 120000u);
        EXPECT_EQ(sync.StopPlay(), 0);
        EXPECT_EQ(sync.GetPlayMode(), 1);
        EXPECT_EQ(sync.GetCurPlayedTime(), 0u);
        EXPECT_EQ(a->stops, 1);
    }
}

// Recordings with a still stretch of 5 s (a smart codec's still scene): the
// picture after it is shown 5 s after the one before, not 40 ms after.
TEST_F(SyncLoop, a_still_stretch_keeps_its_time)
{
    auto a = member('a', {{0, true}, {40000, false}, {5040000, false}, {5080000, false}});
    auto b = member('b', {{20000, true}, {5060000, false}});
    CSyncPlay sync(&clock);
    ASSERT_NO_FATAL_FAILURE(playTogether(sync, *a, *b));
    ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= 6; }, 5000));
    const std::vector<std::tuple<char, uint64_t, uint64_t>> want = {
        {'a', 0, 0},           {'b', 20000, 20000},     {'a', 40000, 40000},
        {'a', 5040000, 5040000}, {'b', 5060000, 5060000}, {'a', 5080000, 5080000}};
    EXPECT_EQ(nexts(), want);
    EXPECT_EQ(sync.StopPlay(), 0);
}

// Recordings of a recorder with 10 s between two of them. Where the members
// list their recordings and none of them goes on through those 10 s, they
// are a hole: the picture after it is shown 40 ms after the one before. A
// member whose recording goes on through them (a still scene of its own)
// keeps the wait, and so does a group whose members list nothing.
TEST_F(SyncLoop, a_hole_between_recordings_is_gone_through_and_a_still_stretch_waited_out)
{
    using Spans = std::vector<std::pair<uint64_t, uint64_t>>;
    struct Case {
        const char *name;
        Spans a, b;          // the members' lists
        uint64_t afterUs;    // when the picture after the 10 s is shown, after the one before
    };
    constexpr uint64_t S = 1000000;
    const Spans twoRecordings{{0, 2 * S}, {12 * S, 13 * S}};
    const Case cases[] = {
        {"both_members_list_the_hole", twoRecordings, {{0, 2 * S}}, 40000},
        {"one_member_lists_the_hole_the_other_nothing", twoRecordings, {}, 40000},
        {"the_other_members_recording_goes_on", twoRecordings, {{0, 13 * S}}, 10 * S},
        {"no_member_lists_its_recordings", {}, {}, 10 * S},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.shown.clear();
        auto a = member('a', {{0, true}, {2 * S, false}, {12 * S, true}, {12 * S + 40000, false}});
        // The other member's last picture comes first, before the time looked at.
        auto b = member('b', {{20000, true}});
        a->recordings.set(c.a);
        b->recordings.set(c.b);
        CSyncPlay sync(&clock);
        ASSERT_NO_FATAL_FAILURE(playTogether(sync, *a, *b));
        ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= 5; }, 5000));
        const auto v = nexts();
        ASSERT_EQ(std::get<1>(v[2]), 2 * S);
        ASSERT_EQ(std::get<1>(v[3]), 12 * S);
        EXPECT_EQ(std::get<2>(v[3]) - std::get<2>(v[2]), c.afterUs);
        // And on from there by its time.
        EXPECT_EQ(std::get<2>(v[4]) - std::get<2>(v[3]), 40000u);
        EXPECT_EQ(sync.StopPlay(), 0);
    }
}

TEST_F(SyncLoop, far_member_gets_black_near_member_its_current_picture)
{
    std::vector<std::pair<uint64_t, bool>> many;
    for (uint64_t t = 0; t < 2000000; t += 40000)
        many.push_back({t, false});
    auto a = member('a', many);
    auto far = member('f', {{30000000, true}});
    auto near = member('n', {{5000000, true}});
    CSyncPlay sync(&clock);
    for (auto *m : {a.get(), far.get(), near.get()})
        ASSERT_EQ(sync.AddSyncPlayInstance(H(m)), 0);
    ASSERT_EQ(sync.StartPlay(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= many.size(); }, 10000));
    sync.StopPlay();
    const auto v = log.all();
    const uint64_t t0 = log.of(SR::Next).front().at_us;
    const uint64_t aEnd = t0 + (many.size() - 1) * 40000;  // afterwards the others take turns
    std::vector<uint64_t> farBlack, nearCurrent;
    for (const Shown &s : v) {
        if (s.at_us > aEnd)
            continue;
        if (s.member == 'f') {
            EXPECT_EQ(s.what, SR::Black);
            farBlack.push_back(s.at_us - t0);
        }
        if (s.member == 'n' && s.pts == 0) {
            EXPECT_EQ(s.what, SR::Current);
            nearCurrent.push_back(s.at_us - t0);
        }
    }
    // Every refresh is more than 200 ms after the last one.
    ASSERT_GE(farBlack.size(), 8u);
    for (size_t i = 1; i < farBlack.size(); ++i)
        EXPECT_EQ(farBlack[i] - farBlack[i - 1], 240000u);
    EXPECT_EQ(nearCurrent.size(), farBlack.size());
}

TEST_F(SyncLoop, mode_before_start_is_ignored)
{
    auto a = member('a', {{0, true}, {40000, false}});
    CSyncPlay sync(&clock);
    sync.AddSyncPlayInstance(H(a.get()));
    EXPECT_EQ(sync.SetPlayMode(4, 0), 0);
    EXPECT_EQ(sync.GetPlayMode(), 1);
    ASSERT_EQ(sync.StartPlay(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= 2; }, 5000));
    EXPECT_EQ(std::get<2>(nexts()[1]), 40000u);
    EXPECT_EQ(a->lastMode, 0);
}

TEST_F(SyncLoop, end_of_all_members_reported_once)
{
    auto a = member('a', {{0, true}});
    auto b = member('b', {{40000, true}});
    CSyncPlay sync(&clock);
    sync.SetCallbackMessageEx(&onMessage, &log);
    sync.AddSyncPlayInstance(H(a.get()));
    sync.AddSyncPlayInstance(H(b.get()));
    ASSERT_EQ(sync.StartPlay(), 0);
    const uint64_t start = clock.nowUs();
    // Let the loop idle for a virtual second and more at the end.
    ASSERT_TRUE(kvtest::waitUntil([&] { return clock.nowUs() > start + 2000000; }, 10000));
    {
        std::lock_guard<std::mutex> g(log.m);
        EXPECT_EQ(log.messages, std::vector<unsigned>{11});
    }
    sync.StopPlay();
    // A new run may report it again.
    ASSERT_EQ(sync.StartPlay(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] {
        std::lock_guard<std::mutex> g(log.m);
        return log.messages.size() == 2;
    }, 5000));
    sync.StopPlay();
}

TEST_F(SyncLoop, restart_waits_only_on_current_members)
{
    std::vector<std::pair<uint64_t, bool>> many;
    for (uint64_t t = 0; t < 8000000; t += 40000)
        many.push_back({t, false});
    auto a = member('a', many);
    auto b = member('b', {{20000, true}});
    CSyncPlay sync(&clock);
    sync.AddSyncPlayInstance(H(a.get()));
    sync.AddSyncPlayInstance(H(b.get()));
    ASSERT_EQ(sync.StartPlay(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= 2; }, 5000));
    sync.StopPlay();
    EXPECT_EQ(sync.DelSyncPlayInstance(H(b.get())), 0);
    EXPECT_EQ(b->blackNow, 1);
    EXPECT_EQ(b->owner_, nullptr);
    EXPECT_EQ(sync.MemberCount(), 1u);
    b->SyncSlot().event.Reset();  // would block a loop that still waited on it
    log.shown.clear();
    ASSERT_EQ(sync.StartPlay(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !log.of(SR::Next).empty(); }, 5000));
    sync.StopPlay();
    for (const Shown &s : log.all())
        EXPECT_EQ(s.member, 'a');
}

TEST_F(SyncLoop, members_change_while_playing)
{
    auto a = member('a', {{0, true}, {40000, false}, {80000, false}, {120000, false}});
    auto b = member('b', {{60000, true}, {100000, false}});
    CSyncPlay sync(&clock);
    sync.SetCallbackMessageEx(&onMessage, &log);
    sync.AddSyncPlayInstance(H(a.get()));
    ASSERT_EQ(sync.StartPlay(), 0);
    EXPECT_EQ(sync.AddSyncPlayInstance(H(b.get())), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return b->starts == 1; }, 5000));
    EXPECT_EQ(b->owner_, &sync);
    ASSERT_TRUE(kvtest::waitUntil([&] { return log.of(SR::Next).size() >= 6; }, 5000));
    EXPECT_EQ(sync.DelSyncPlayInstance(H(b.get())), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return sync.MemberCount() == 1; }, 5000));
    {
        std::lock_guard<std::mutex> g(log.m);
        EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), 33u * 100 + 'b'), log.messages.end());
    }
    sync.StopPlay();
}

// A virtual clock whose sleeps stop at a set time: a sleep that would begin
// there waits (for real) until the stop is moved on, then moves the clock.
class StoppingClock final : public kvplay::SyncClock {
public:
    uint64_t nowUs() override { return m_now.load(); }
    void sleepUs(uint64_t us) override
    {
        {
            std::unique_lock<std::mutex> lk(m_m);
            ++m_sleeping;
            m_cv.notify_all();
            m_cv.wait(lk, [&] { return m_now.load() < m_stopAt; });
            --m_sleeping;
            m_now += us;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void stopAt(uint64_t us)
    {
        std::lock_guard<std::mutex> g(m_m);
        m_stopAt = us;
        m_cv.notify_all();
    }
    // The time line sleeps at the stop.
    bool stopped()
    {
        std::lock_guard<std::mutex> g(m_m);
        return m_sleeping > 0 && m_now.load() >= m_stopAt;
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    uint64_t m_stopAt = UINT64_MAX;
    int m_sleeping = 0;
    std::atomic<uint64_t> m_now{5000000};
};

// A play mode the operator sets while the time line waits out a still
// stretch, at a moment of the wait (microseconds after its start).
struct ModeAt {
    uint64_t atUs;
    int mode;
};

struct StillWaitCase {
    const char *name;
    std::vector<ModeAt> changes;
    // When the picture after the stretch is shown, after the wait's start.
    uint64_t shownAfterUs;
};

void PrintTo(const StillWaitCase &c, std::ostream *os) { *os << c.name; }

class SyncStillWait : public ::testing::TestWithParam<StillWaitCase> {};

// A recording with a still stretch of 19.04 s: the time line waits it out
// in steps, and the operator changes the mode during the wait. A new speed
// goes on with what is left of the wait at that speed; a pause holds the
// picture after the stretch (it is not shown while paused) and play goes on
// with what was left; a step shows it at once. The clock stops where the
// operator acts; the time line sees the change after its next 40 ms step.
TEST_P(SyncStillWait, a_mode_change_during_the_wait_goes_on_with_what_is_left)
{
    const StillWaitCase &c = GetParam();
    StoppingClock clock;
    Log log;
    constexpr uint64_t kStretchUs = 19040000;
    const uint64_t after = 40000 + kStretchUs;
    FakeMember a('a', clock, log, {{0, true}, {40000, false}, {after, false}, {after + 40000, false}});
    a.held = true;
    CSyncPlay sync(&clock);
    ASSERT_EQ(sync.AddSyncPlayInstance(H(&a)), 0);
    // The wait starts when the picture before the stretch is shown.
    const uint64_t waitStart = clock.nowUs() + 40000;
    clock.stopAt(waitStart + c.changes.front().atUs);
    ASSERT_EQ(sync.StartPlay(), 0);
    a.release();
    const auto shownAt = [&](uint64_t pts) {
        for (const Shown &s : log.of(SR::Next))
            if (s.pts == pts)
                return int64_t(s.at_us - waitStart);
        return int64_t(-1);
    };
    for (size_t i = 0; i < c.changes.size(); ++i) {
        ASSERT_TRUE(kvtest::waitUntil([&] { return clock.stopped(); }, kvtest::deadlineMs(10000))) << i;
        ASSERT_EQ(clock.nowUs(), waitStart + c.changes[i].atUs) << i;
        ASSERT_EQ(shownAt(40000), 0) << "the picture before the stretch starts the wait";
        EXPECT_EQ(shownAt(after), -1) << "shown before the change at " << c.changes[i].atUs / 1000 << " ms";
        ASSERT_EQ(sync.SetPlayMode(c.changes[i].mode, 0), 0);
        clock.stopAt(i + 1 < c.changes.size() ? waitStart + c.changes[i + 1].atUs : UINT64_MAX);
    }
    ASSERT_TRUE(kvtest::waitUntil([&] { return shownAt(after) >= 0; }, kvtest::deadlineMs(10000)));
    EXPECT_EQ(shownAt(after), int64_t(c.shownAfterUs)) << "shown " << shownAt(after) / 1000 << " ms into the wait";
    sync.StopPlay();
}

// Each change is seen 40 ms after it is made: the wait's step then ends.
INSTANTIATE_TEST_SUITE_P(
    Changes, SyncStillWait,
    ::testing::Values(
        // 16.00 s left at 3.04 s take 8.00 s at twice the speed.
        StillWaitCase{"twice_as_fast_3s_in", {{3000000, 16}}, 3040000 + 8000000},
        // ... and 32.00 s at half the speed.
        StillWaitCase{"half_as_fast_3s_in", {{3000000, 4}}, 3040000 + 32000000},
        // Twice as fast 3 s in, back to normal 2 s later: 11.92 s of the
        // stretch are left, 5.96 s at twice the speed.
        StillWaitCase{"twice_as_fast_then_normal", {{3000000, 16}, {5040000, 1}}, 5080000 + 11920000},
        // Paused 2 s in with 17.00 s left; play 2 s later: 17.00 s more.
        StillWaitCase{"paused_2s_in_played_2s_later", {{2000000, 3}, {4040000, 1}}, 4080000 + 17000000},
        StillWaitCase{"paused_then_played_twice_as_fast", {{2000000, 3}, {4040000, 16}}, 4080000 + 8500000},
        // A step while paused shows the picture at once.
        StillWaitCase{"paused_then_one_step", {{2000000, 3}, {3040000, 48}}, 3080000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SyncPlayApi, refuses_null_and_foreign_handles)
{
    KvPlayHandle sync = KvPlayCreatePlayInstance(4);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(static_cast<CPlayInstance *>(sync)->kind(), 4);
    KvPlayHandle talk = KvPlayCreatePlayInstance(3);
    EXPECT_EQ(KvPlayAddSyncPlayInstance(sync, nullptr), -1);
    EXPECT_EQ(KvPlayDelSyncPlayInstance(sync, nullptr), -1);
    EXPECT_EQ(KvPlayAddSyncPlayInstance(sync, talk), -1);
    EXPECT_EQ(KvPlayAddSyncPlayInstance(sync, sync), -1);
    EXPECT_EQ(KvPlayStartPlay(sync), -1);  // no member
    KvPlayHandle stream = KvPlayCreatePlayInstance(2);
    EXPECT_EQ(KvPlayDelSyncPlayInstance(sync, stream), 0);  // not a member
    EXPECT_EQ(KvPlayAddSyncPlayInstance(sync, stream), 0);
    EXPECT_EQ(KvPlayAddSyncPlayInstance(sync, stream), 0);
    EXPECT_EQ(static_cast<CSyncPlay *>(sync)->MemberCount(), 1u);
    EXPECT_EQ(KvPlayStopPlay(sync), 0);
    EXPECT_EQ(KvPlayGetPlayMode(sync), 1);
    EXPECT_EQ(KvPlayGetCurPlayedTime(sync), 0u);
    EXPECT_EQ(KvPlaySetCallbackMessage(sync, nullptr, 5, nullptr), 0);
    EXPECT_EQ(KvPlayInputNetFrame(sync, nullptr, 0), -1);
    EXPECT_EQ(KvPlayDelSyncPlayInstance(sync, stream), 0);
    EXPECT_EQ(static_cast<CSyncPlay *>(sync)->MemberCount(), 0u);
    KvPlayDestroyPlayInstance(sync);
    KvPlayDestroyPlayInstance(stream);
    KvPlayDestroyPlayInstance(talk);
}

} // namespace

namespace {

// Two stream instances as members: their decoded pictures reach the renderer
// in time-stamp order across both windows, and the end is reported by the
// group alone: a member's own end is no end of the playback.
TEST(SyncPlayStreams, members_show_pictures_in_common_time_order)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    kv::NullVideoRendererFactory renderers;
    renderers.setKeepPixels(false);
    kv::setVideoRendererFactory(&renderers);
    const std::string path = playtest::videoFixture("h264");
    ASSERT_FALSE(path.empty());
    auto fa = rectest::videoFrames(path, 2, rectest::kStart, rectest::kStep);
    auto fb = rectest::videoFrames(path, 2, rectest::kStart + rectest::kStep / 2, rectest::kStep);
    ASSERT_EQ(fa.size(), 20u);
    Log log;
    Log memberLog;
    int wa = 0, wb = 0;
    {
        CNetFilePlay a, b;
        a.SetPlayWnd(&wa);
        b.SetPlayWnd(&wb);
        a.SetCallbackMessageEx(&onMessage, &memberLog);
        b.SetCallbackMessageEx(&onMessage, &memberLog);
        CSyncPlay sync;
        sync.SetCallbackMessageEx(&onMessage, &log);
        ASSERT_EQ(sync.AddSyncPlayInstance(H(&a)), 0);
        ASSERT_EQ(sync.AddSyncPlayInstance(H(&b)), 0);
        ASSERT_EQ(sync.StartPlay(), 0);
        for (size_t i = 0; i < fa.size(); ++i) {
            a.InputNetFrame(playtest::asFrame(fa[i].bytes), int(fa[i].bytes.size()));
            b.InputNetFrame(playtest::asFrame(fb[i].bytes), int(fb[i].bytes.size()));
        }
        a.InputNetFrame(nullptr, 0);
        b.InputNetFrame(nullptr, 0);
        ASSERT_TRUE(kvtest::waitUntil([&] {
            std::lock_guard<std::mutex> g(log.m);
            return !log.messages.empty();
        }, 10000));
        EXPECT_EQ(log.messages.front(), 11u);
        EXPECT_EQ(sync.GetCurPlayedTime(), fb.back().head().time_stamp);
        sync.StopPlay();
        std::lock_guard<std::mutex> g(memberLog.m);
        EXPECT_EQ(std::count(memberLog.messages.begin(), memberLog.messages.end(), 11u), 0)
            << ::testing::PrintToString(memberLog.messages);
    }
    kv::setVideoRendererFactory(nullptr);
    std::vector<uint64_t> firstShown;
    size_t onA = 0, onB = 0;
    std::set<uint64_t> seen;
    for (const auto &p : renderers.pictures()) {
        if (p.time_us == 0)
            continue;  // black refresh of a member that has ended
        if (seen.insert(p.time_us).second)
            firstShown.push_back(p.time_us);
        (p.window == &wa ? onA : onB) += 1;
        EXPECT_EQ(p.window == &wa, (p.time_us - rectest::kStart) % rectest::kStep == 0);
    }
    EXPECT_EQ(firstShown.size(), 40u);
    EXPECT_TRUE(std::is_sorted(firstShown.begin(), firstShown.end()))
        << ::testing::PrintToString(firstShown);
    if (getenv("SYNC_DEBUG"))
        for (const auto &p : renderers.pictures())
            printf("%c %llu\n", p.window == &wa ? 'a' : 'b', (unsigned long long)(p.time_us ? p.time_us - rectest::kStart : 0));
    EXPECT_GE(onA, 20u);
    EXPECT_GE(onB, 20u);
}

} // namespace

namespace {

// A member fed before its group has started keeps nothing but the end of its
// data and tells the feeder so; once the group plays it takes frames again.
TEST(SyncPlayStreams, member_of_a_group_not_started_refuses_frames_but_keeps_the_end)
{
    const std::string path = playtest::videoFixture("h264");
    ASSERT_FALSE(path.empty());
    auto frames = rectest::videoFrames(path, 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 2u);
    int window = 0;
    CNetFilePlay alone;
    alone.SetPlayWnd(&window);
    EXPECT_EQ(alone.InputNetFrame(playtest::asFrame(frames[0].bytes), int(frames[0].bytes.size())), 0);
    EXPECT_EQ(alone.GetNetPlayBufNum(), 1);

    CNetFilePlay member;
    member.SetPlayWnd(&window);
    CSyncPlay sync;
    ASSERT_EQ(sync.AddSyncPlayInstance(H(&member)), 0);
    EXPECT_EQ(member.InputNetFrame(playtest::asFrame(frames[0].bytes), int(frames[0].bytes.size())), -2);
    EXPECT_EQ(member.GetNetPlayBufNum(), 0);
    EXPECT_EQ(member.InputNetFrame(nullptr, 0), -2);
    EXPECT_EQ(member.GetNetPlayBufNum(), 1);
    member.ClearFrameBuffer();

    ASSERT_EQ(sync.StartPlay(), 0);
    EXPECT_EQ(member.InputNetFrame(playtest::asFrame(frames[0].bytes), int(frames[0].bytes.size())), 0);
    sync.StopPlay();
}

} // namespace

namespace {

// A reposition (control frames 0 and 1) withdraws the picture a member has
// offered its group; the next decoded picture offers itself anew.
TEST(SyncPlayStreams, reposition_withdraws_the_offered_picture)
{
    for (uint32_t command : {0u, 1u}) {
        CNetFilePlay member;
        KvSyncSlot &slot = member.SyncSlot();
        {
            std::lock_guard<std::mutex> g(slot.lock);
            slot.next_time = rectest::kStart;
            slot.next_key = true;
        }
        std::vector<uint8_t> control(sizeof(KvFrameHead), 0);
        std::memcpy(control.data(), "KvFm", 4);
        control[4] = 'I';
        playtest::asFrame(control)->head.FrameNo = command;
        EXPECT_EQ(member.InputNetFrame(playtest::asFrame(control), int(control.size())), 0);
        std::lock_guard<std::mutex> g(slot.lock);
        EXPECT_EQ(slot.next_time, KvSyncSlot::kEnd) << command;
        EXPECT_FALSE(slot.next_key) << command;
    }
}

} // namespace

namespace {

// Renderers that keep, of every picture drawn, its window, its time and
// the group's clock when it was drawn.
class ClockedRenderers final : public kv::VideoRendererFactory {
public:
    struct Drawn {
        void *window;
        uint64_t time_us;
        uint64_t at_us;
    };
    explicit ClockedRenderers(kvplay::SyncClock &clock) : m_clock(clock) {}
    std::unique_ptr<kv::VideoRenderer> create(void *window, bool) override
    {
        return std::make_unique<Renderer>(*this, window);
    }
    // The group's clock when the picture stamped `time_us` was first drawn in
    // `window`; 0 before.
    uint64_t drawnAt(void *window, uint64_t time_us)
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const Drawn &d : m_drawn)
            if (d.window == window && d.time_us == time_us)
                return d.at_us;
        return 0;
    }

private:
    class Renderer final : public kv::VideoRenderer {
    public:
        Renderer(ClockedRenderers &owner, void *window) : m_owner(owner), m_window(window) {}
        int update(const kv::VideoPicture &p) override
        {
            std::lock_guard<std::mutex> g(m_owner.m_lock);
            m_owner.m_drawn.push_back({m_window, p.time_us, m_owner.m_clock.nowUs()});
            return 0;
        }
        void pictureSize(int *, int *) override {}
        void setFisheyeMode(int) override {}

    private:
        ClockedRenderers &m_owner;
        void *m_window;
    };
    kvplay::SyncClock &m_clock;
    std::mutex m_lock;
    std::vector<Drawn> m_drawn;
};

class SyncSeek : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&renderers);
        fixture = playtest::videoFixture("h264");
        ASSERT_FALSE(fixture.empty());
    }
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }
    // The fixture's first frames from `startUs` on, a key frame first.
    void feed(CNetFilePlay &p, uint64_t startUs, size_t count)
    {
        auto frames = rectest::videoFrames(fixture, 2, startUs, rectest::kStep);
        ASSERT_GE(frames.size(), count);
        for (size_t i = 0; i < count; ++i)
            p.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    }
    StoppingClock clock;
    ClockedRenderers renderers{clock};
    std::string fixture;
};

// Both windows of a group seek 10 s ahead, one as a device's recording
// seeks (its queues emptied, the player playing on), the other as a file
// on the workstation seeks (its player stopped and started again): the
// first picture of the new place is shown at once in each, not after the
// 10 s the group's schedule would space it from the old place by.
TEST_F(SyncSeek, the_first_pictures_of_the_new_place_are_shown_at_once)
{
    int wa = 0, wb = 0;
    CNetFilePlay a, b;
    a.SetPlayWnd(&wa);
    b.SetPlayWnd(&wb);
    CSyncPlay sync(&clock);
    ASSERT_EQ(sync.AddSyncPlayInstance(H(&a)), 0);
    ASSERT_EQ(sync.AddSyncPlayInstance(H(&b)), 0);
    ASSERT_EQ(sync.StartPlay(), 0);
    const uint64_t half = rectest::kStep / 2;
    feed(a, rectest::kStart, 4);
    feed(b, rectest::kStart + half, 4);
    // Up to the last picture of the first window: the group shows the
    // other's next one once it knows what follows in both.
    ASSERT_TRUE(kvtest::waitUntil([&] { return renderers.drawnAt(&wa, rectest::kStart + 3 * rectest::kStep) != 0; },
                                  10000));
    const uint64_t seekUs = clock.nowUs();
    const uint64_t placeUs = rectest::kStart + 3 * rectest::kStep + 10000000;
    a.ClearFrameBuffer();
    b.StopPlay();
    b.StartPlay();
    feed(a, placeUs, 3);
    feed(b, placeUs + half, 3);
    uint64_t atA = 0, atB = 0;
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            atA = renderers.drawnAt(&wa, placeUs);
            atB = renderers.drawnAt(&wb, placeUs + half);
            return atA != 0 && atB != 0;
        },
        10000));
    // At once: the pictures of the new place only spaced from each other.
    EXPECT_LT(atA - seekUs, 1000000u) << "shown " << (atA - seekUs) / 1000 << " ms after the seek";
    EXPECT_LT(atB - seekUs, 1000000u) << "shown " << (atB - seekUs) / 1000 << " ms after the seek";
    sync.StopPlay();
}

// A seek while the group waits out a still stretch of 15 s ends the wait:
// the picture waited for is of the place left.
TEST_F(SyncSeek, a_seek_during_a_still_stretch_ends_its_wait)
{
    int window = 0;
    CNetFilePlay a;
    a.SetPlayWnd(&window);
    CSyncPlay sync(&clock);
    ASSERT_EQ(sync.AddSyncPlayInstance(H(&a)), 0);
    clock.stopAt(0); // every sleep waits
    ASSERT_EQ(sync.StartPlay(), 0);
    auto frames = rectest::videoFrames(fixture, 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 2u);
    // Its second picture 15 s after the first.
    frames[1].head().time_stamp = frames[1].head().time_stamp2 = rectest::kStart + 15000000;
    for (size_t i = 0; i < 2; ++i)
        a.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    ASSERT_TRUE(kvtest::waitUntil([&] { return renderers.drawnAt(&window, rectest::kStart) != 0 && clock.stopped(); },
                                  10000));
    const uint64_t seekUs = clock.nowUs();
    const uint64_t placeUs = rectest::kStart + 5000000;
    a.ClearFrameBuffer();
    feed(a, placeUs, 3);
    clock.stopAt(UINT64_MAX);
    uint64_t at = 0;
    EXPECT_TRUE(kvtest::waitUntil([&] { return (at = renderers.drawnAt(&window, placeUs)) != 0; }, 10000));
    EXPECT_LT(at - seekUs, 1000000u) << "shown " << (at - seekUs) / 1000 << " ms after the seek";
    EXPECT_EQ(renderers.drawnAt(&window, rectest::kStart + 15000000), 0u) << "the picture of the place left";
    sync.StopPlay();
}

} // namespace

namespace {

// Holds a thread that comes to it, once armed, until let go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool armed = false, inside = false, released = false;
    void enter()
    {
        std::unique_lock<std::mutex> lk(m);
        if (!armed)
            return;
        armed = false;
        inside = true;
        cv.notify_all();
        cv.wait(lk, [&] { return released; });
    }
    bool waitInside()
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, std::chrono::milliseconds(kvtest::deadlineMs(10000)), [&] { return inside; });
    }
    void release()
    {
        std::lock_guard<std::mutex> g(m);
        released = true;
        cv.notify_all();
    }
};

// A member that counts every call made into it once its removal has
// returned (the caller frees it then). It offers a picture every `step`, or
// none at all when it cannot join. A test can stall it (its render still
// running and nothing published, as a member whose decoding or drawing has
// stopped) and hold its start or stop inside the call.
class WatchedMember final : public CPlayInstance, public KvSyncMember {
public:
    // A call held until let go.
    using Hold = Gate;

    WatchedMember(uint64_t first, bool offersNothing, uint64_t step = 40000, kvplay::SyncClock *clock = nullptr)
        : m_next(first), m_step(step), m_offersNothing(offersNothing), m_clock(clock)
    {
        m_kind = 1;
    }
    KvSyncSlot &SyncSlot() override
    {
        touch();
        if (std::this_thread::get_id() == stopThread.load())
            slotFromStop = true;
        return m_slot;
    }
    void SetSyncPlayInstance(CSyncPlay *owner) override
    {
        touch();
        if (!owner && owner_) {
            letGo = true;
            if (m_clock)
                letGoAtUs = m_clock->nowUs();
        }
        owner_ = owner;
    }
    void DelSyncPlayInstance() override
    {
        touch();
        ++endMarks;
        if (!m_offersNothing)
            publish(KvSyncSlot::kEnd);
    }
    int SyncStartPlay() override
    {
        touch();
        startHold.enter();
        {
            std::lock_guard<std::mutex> g(m_slot.lock);
            m_slot.render_busy = false;
        }
        m_slot.event.Reset();
        if (!m_offersNothing)
            publish(m_next);
        return 0;
    }
    int SyncStopPlay() override
    {
        touch();
        stopHold.enter();
        return 0;
    }
    int SyncSetPlayMode(int, int) override
    {
        touch();
        return 0;
    }
    void SyncNotify(unsigned message) override
    {
        touch();
        if (message == 33)
            ++told33;
    }
    void SyncPostRender(SyncRender what) override
    {
        touch();
        uint64_t next;
        {
            std::lock_guard<std::mutex> g(m_slot.lock);
            next = m_slot.next_time;
            if (what == SyncRender::Next && next != KvSyncSlot::kEnd) {
                next += m_step;
                ++shown;
            }
            m_slot.render_busy = false;
        }
        publish(next);
    }
    void RenderWithBlack() override { touch(); }
    kvplay::RecordingSpans::Gap SyncGap(uint64_t, uint64_t) override
    {
        touch();
        return kvplay::RecordingSpans::Gap::Unknown;
    }
    // Its render still running and nothing new published (the time line
    // must not wait for it to leave); unstall() ends that.
    void stall()
    {
        std::lock_guard<std::mutex> g(m_slot.lock);
        m_stalled = true;
        m_slot.render_busy = true;
        m_slot.event.Reset();
    }
    void unstall()
    {
        uint64_t next;
        {
            std::lock_guard<std::mutex> g(m_slot.lock);
            if (!m_stalled)
                return;
            m_stalled = false;
            m_slot.render_busy = false;
            next = m_slot.next_time;
        }
        publish(next);
    }

    std::atomic<bool> gone{false};
    std::atomic<int> afterGone{0}, endMarks{0}, told33{0}, shown{0};
    std::atomic<bool> slotFromStop{false};
    std::atomic<std::thread::id> stopThread{};
    std::atomic<CSyncPlay *> owner_{nullptr};
    // The time of the clock when the group let it go (0: not yet).
    std::atomic<uint64_t> letGoAtUs{0};
    // Calls that came after the group let it go, but its remover's own.
    std::atomic<bool> letGo{false};
    std::atomic<std::thread::id> removerThread{};
    std::atomic<int> afterLetGo{0};
    Hold startHold, stopHold;

private:
    void touch()
    {
        if (gone)
            ++afterGone;
        if (letGo && std::this_thread::get_id() != removerThread.load())
            ++afterLetGo;
    }
    void publish(uint64_t t)
    {
        {
            std::lock_guard<std::mutex> g(m_slot.lock);
            m_slot.next_time = t;
            m_slot.next_key = false;
            if (m_stalled)
                return;
        }
        m_slot.event.Set();
    }
    uint64_t m_next;
    uint64_t m_step;
    bool m_offersNothing;
    kvplay::SyncClock *m_clock;
    bool m_stalled = false;  // m_slot.lock
    KvSyncSlot m_slot;
};

// Holds the time line at one place of its pass until let go.
struct Park : Gate {
    Park() { armed = true; }
    kvplay::SyncPoint at;
    KvSyncMember *who = nullptr;            // the member in hand there (null: any)
    std::function<bool()> from = [] { return true; };

    static void probe(kvplay::SyncPoint p, KvSyncMember *member, void *user)
    {
        auto *self = static_cast<Park *>(user);
        if (p == self->at && (!self->who || member == self->who) && self->from())
            self->enter();
    }
    bool waitParked() { return waitInside(); }
};

// The owner stops the group from inside its answer to "nothing left to show"
// (11), on the time line's own thread: the stop returns, the members are
// stopped once the time line has ended, and the group plays again.
TEST_F(SyncLoop, a_stop_from_inside_the_answer_to_the_end_returns_and_stops_the_members)
{
    struct Owner {
        CSyncPlay *group = nullptr;
        std::atomic<bool> told{false}, returned{false};
        static void cb(unsigned code, void *user)
        {
            auto *self = static_cast<Owner *>(user);
            if (code != 11 || self->told.exchange(true))
                return;
            self->group->StopPlay();
            self->returned = true;
        }
    } owner;
    auto a = member('a', {{0, true}, {40000, false}});
    auto b = member('b', {{20000, true}});
    auto *sync = new CSyncPlay(&clock);
    owner.group = sync;
    sync->SetCallbackMessageEx(&Owner::cb, &owner);
    ASSERT_EQ(sync->AddSyncPlayInstance(H(a.get())), 0);
    ASSERT_EQ(sync->AddSyncPlayInstance(H(b.get())), 0);
    ASSERT_EQ(sync->StartPlay(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.told.load(); }, 10000));
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The group stays: its stop waits for itself and never ends.
        ADD_FAILURE() << "the stop from inside the group's answer waited for itself";
        return;
    }
    EXPECT_TRUE(kvtest::waitUntil([&] { return a->stops == 1 && b->stops == 1; }, 10000));
    EXPECT_EQ(sync->GetPlayMode(), 1);
    // Started again once the time line is over; the next stop waits for the
    // new time line (held at the start of a pass) before it returns.
    Park park;
    park.at = kvplay::SyncPoint::PassStart;
    sync->SetTimeLineProbe(&Park::probe, &park);
    EXPECT_EQ(sync->StartPlay(), 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return a->starts == 2 && b->starts == 2; }, 10000));
    ASSERT_TRUE(park.waitParked());
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        EXPECT_EQ(sync->StopPlay(), 0);
        stopped = true;
    });
    EXPECT_FALSE(kvtest::waitUntil([&] { return stopped.load(); }, 300)) << "returned while its time line ran";
    park.release();
    stopper.join();
    EXPECT_EQ(a->stops, 2);
    delete sync;
}

struct LeaveCase {
    const char *name;
    kvplay::SyncPoint at;
    bool victimInHand;   // park where the leaving member is the one in hand
    bool paused;         // the group is paused first
    bool offersNothing;  // the leaving member never offers a picture (cannot join)
    bool duringStop;     // the group is being stopped when the member leaves
};

void PrintTo(const LeaveCase &c, std::ostream *os) { *os << c.name; }

class SyncLeave : public ::testing::TestWithParam<LeaveCase> {};

// One step of the time line's waits: for a member's picture, while paused.
constexpr uint64_t kWaitStepUs = 40000;

// A member leaves a playing group (its window closes, or a session that
// cannot join is taken out) while the time line is held at one place of its
// pass. The removal returns only once the time line has let the member go:
// nothing calls into it afterwards, when the caller frees it. It is let go
// at the first place where the time line could wait, within one step of a
// wait: the other members are stalled meanwhile (their renders still run and
// they offer nothing new) and every picture is a second after the last, so
// a removal that waited for a member, for a busy render, for the picture
// due or for the end of a pause would wait long, or for ever. The group
// goes on with the others.
TEST_P(SyncLeave, a_member_removed_at_any_place_of_the_pass_is_never_called_after_the_removal)
{
    const LeaveCase &c = GetParam();
    constexpr uint64_t kSpacing = 1000000;
    VirtualClock clock;
    WatchedMember a(0, false, 3 * kSpacing, &clock), victim(kSpacing, c.offersNothing, 3 * kSpacing, &clock),
        b(2 * kSpacing, false, 3 * kSpacing, &clock);
    CSyncPlay sync(&clock);
    Park park;
    park.at = c.at;
    if (c.victimInHand)
        park.who = &victim;
    // Once the group has played a while (a member that offers nothing holds
    // it at the start).
    if (!c.offersNothing)
        park.from = [&] { return a.shown + b.shown + victim.shown >= 4; };
    sync.SetTimeLineProbe(&Park::probe, &park);
    KvPlayHandle group = static_cast<CPlayInstance *>(&sync);
    // The leaving member between the others: a wait on a member after it is a wait on another.
    for (WatchedMember *m : {&a, &victim, &b})
        ASSERT_EQ(KvPlayAddSyncPlayInstance(group, static_cast<CPlayInstance *>(m)), 0);
    ASSERT_EQ(KvPlayStartPlay(group), 0);
    if (c.paused) {
        ASSERT_EQ(KvPlaySetPlayMode(group, 3, 0), 0);
    }
    ASSERT_TRUE(park.waitParked()) << "the time line never came to the place; shown " << a.shown << " " << b.shown
                                   << " " << victim.shown;
    a.stall();
    b.stall();
    // Chosen, it is busy too: the time line must not wait for its render.
    if (c.at == kvplay::SyncPoint::Chosen)
        victim.stall();

    std::thread stopper;
    if (c.duringStop) {
        stopper = std::thread([&] {
            victim.stopThread = std::this_thread::get_id();
            KvPlayStopPlay(group);
        });
        ASSERT_TRUE(kvtest::waitUntil([&] { return victim.slotFromStop.load(); }, 10000)) << "the stop never began";
    }
    std::thread remover([&] {
        victim.removerThread = std::this_thread::get_id();
        EXPECT_EQ(KvPlayDelSyncPlayInstance(group, static_cast<CPlayInstance *>(&victim)), 0);
        victim.gone = true;
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return victim.endMarks.load() == 1; }, 10000));
    // The time line still holds the member: the removal has not returned.
    EXPECT_FALSE(kvtest::waitUntil([&] { return victim.gone.load(); }, 300));
    const uint64_t releasedAt = clock.nowUs();
    park.release();
    const bool returned = kvtest::waitUntil([&] { return victim.gone.load(); }, 10000);
    EXPECT_TRUE(returned) << "the removal waited for the others, a busy render or the pause";
    if (!returned) {
        // What the removal waited for ends, so that the case ends.
        for (WatchedMember *m : {&a, &victim, &b})
            m->unstall();
        KvPlaySetPlayMode(group, 1, 0);
    }
    remover.join();
    const uint64_t letGoAt = victim.letGoAtUs;
    ASSERT_NE(letGoAt, 0u) << "never let go";
    EXPECT_LE(letGoAt - releasedAt, kWaitStepUs)
        << "let go " << (letGoAt - releasedAt) / 1000 << " ms of the time line after the removal came";
    a.unstall();
    b.unstall();
    if (c.duringStop) {
        stopper.join();
    } else {
        // The group plays on with the others (a paused one once it plays again).
        if (c.paused) {
            ASSERT_EQ(KvPlaySetPlayMode(group, 1, 0), 0);
        }
        const int from = a.shown + b.shown;
        EXPECT_TRUE(kvtest::waitUntil([&] { return a.shown + b.shown >= from + 6; }, 10000));
        EXPECT_EQ(sync.MemberCount(), 2u);
        EXPECT_EQ(victim.told33, 1);
        KvPlayStopPlay(group);
    }
    EXPECT_EQ(victim.afterGone, 0) << "called after its removal had returned";
    EXPECT_EQ(victim.afterLetGo, 0) << "called after the group let it go";
    EXPECT_EQ(victim.owner_.load(), nullptr);
}

// A start or a stop calls the members one by one while the time line does
// not run: the stop once the time line has ended, a start whose time line
// could not be started to stop the members it started.
struct CallCase {
    const char *name;
    bool failedStart;  // the start's time line cannot be started
    bool inStart;      // held in a member's start (else in its stop)
    bool victimHeld;   // held in the leaving member's call (else the other's)
};

void PrintTo(const CallCase &c, std::ostream *os) { *os << c.name; }

class SyncMemberCalls : public ::testing::TestWithParam<CallCase> {};

int noLoop(long (*)(void *), void *)
{
    return -1;
}

// Two members; one thread starts or stops the group and is held inside one
// member's call, while a second thread removes a member. The removal returns
// only when nothing will call the member again: at once when its call has
// not come (it is then not made), else once its call has returned.
TEST_P(SyncMemberCalls, a_removal_while_the_group_calls_its_members_returns_once_the_member_is_let_go)
{
    const CallCase &c = GetParam();
    VirtualClock clock;
    WatchedMember other(0, false), victim(20000, false);
    CSyncPlay sync(&clock);
    if (c.failedStart)
        sync.SetLoopStarter(&noLoop);
    KvPlayHandle group = static_cast<CPlayInstance *>(&sync);
    for (WatchedMember *m : {&other, &victim})
        ASSERT_EQ(KvPlayAddSyncPlayInstance(group, static_cast<CPlayInstance *>(m)), 0);
    if (!c.failedStart) {
        ASSERT_EQ(KvPlayStartPlay(group), 0);
        ASSERT_TRUE(kvtest::waitUntil([&] { return other.shown + victim.shown >= 4; }, 10000));
    }
    WatchedMember &held = c.victimHeld ? victim : other;
    WatchedMember::Hold &hold = c.inStart ? held.startHold : held.stopHold;
    {
        std::lock_guard<std::mutex> g(hold.m);
        hold.armed = true;
    }
    std::thread caller([&] {
        if (c.failedStart)
            EXPECT_EQ(KvPlayStartPlay(group), -1);
        else
            EXPECT_EQ(KvPlayStopPlay(group), 0);
    });
    ASSERT_TRUE(hold.waitInside()) << "the call never came";
    std::thread remover([&] {
        victim.removerThread = std::this_thread::get_id();
        EXPECT_EQ(KvPlayDelSyncPlayInstance(group, static_cast<CPlayInstance *>(&victim)), 0);
        victim.gone = true;
    });
    if (c.victimHeld || c.inStart) {
        // Its call runs, or (started, not yet stopped) one is still to come.
        EXPECT_FALSE(kvtest::waitUntil([&] { return victim.gone.load(); }, 300))
            << "returned while the member could still be called";
    } else {
        EXPECT_TRUE(kvtest::waitUntil([&] { return victim.gone.load(); }, 10000))
            << "a member not called yet waited for the call of another";
    }
    hold.release();
    remover.join();
    caller.join();
    EXPECT_EQ(victim.afterGone, 0) << "called after its removal had returned";
    EXPECT_EQ(victim.afterLetGo, 0) << "called after the group let it go";
    EXPECT_EQ(victim.owner_.load(), nullptr);
    EXPECT_EQ(sync.MemberCount(), 1u);
    KvPlayStopPlay(group);
    EXPECT_EQ(victim.afterGone, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SyncMemberCalls,
    ::testing::Values(CallCase{"stop_calling_the_other", false, false, false},
                      CallCase{"stop_calling_the_one_that_leaves", false, false, true},
                      CallCase{"failed_start_stopping_the_other", true, false, false},
                      CallCase{"failed_start_stopping_the_one_that_leaves", true, false, true},
                      CallCase{"failed_start_starting_the_other", true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

using SP = kvplay::SyncPoint;
INSTANTIATE_TEST_SUITE_P(
    Places, SyncLeave,
    ::testing::Values(LeaveCase{"at_the_start_of_a_pass", SP::PassStart, false, false, false, false},
                      LeaveCase{"while_waited_on", SP::Waiting, true, false, false, false},
                      LeaveCase{"while_waited_on_offering_nothing", SP::Waiting, true, false, true, false},
                      LeaveCase{"once_every_member_has_offered", SP::Waited, false, false, false, false},
                      LeaveCase{"while_paused", SP::Paused, false, true, false, false},
                      LeaveCase{"once_chosen", SP::Chosen, true, false, false, false},
                      LeaveCase{"once_marked_busy", SP::Marked, true, false, false, false},
                      LeaveCase{"while_its_picture_is_waited_for", SP::Sleeping, true, false, false, false},
                      LeaveCase{"once_its_picture_is_posted", SP::Shown, true, false, false, false},
                      LeaveCase{"after_the_others_are_kept_fresh", SP::Refreshed, false, false, false, false},
                      LeaveCase{"while_the_group_stops", SP::Refreshed, false, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
