#include "SyncPlay.h"

#include "KvClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr uint64_t kDriftUs = 2000000;
// A group plays recordings: a gap between two of their pictures up to this
// is one of their own still stretches (a recording keeps a key frame within
// it) and is waited out; a longer one, or a stamp that goes back, is a jump.
constexpr uint64_t kGapLimitUs = 20000000;
// A gap up to this is no hole: the time line spaces it by its stamps.
constexpr uint64_t kHoleFromUs = 1200000;
constexpr uint64_t kFallbackIntervalUs = 40000;
constexpr uint64_t kSleepSlackUs = 3000;
constexpr uint64_t kIdleSleepUs = 40000;
constexpr uint64_t kStepSleepUs = 3000;
constexpr uint64_t kRefreshUs = 200000;
constexpr uint64_t kNearUs = 10000000;
constexpr int kBusyPollMs = 3;

class SystemSyncClock final : public kvplay::SyncClock {
public:
    uint64_t nowUs() override { return uint64_t(kv::clock().monotonicMs()) * 1000; }
    void sleepUs(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
};

uint64_t absDiff(uint64_t a, uint64_t b)
{
    return a > b ? a - b : b - a;
}

} // namespace

namespace kvplay {

SyncClock &systemSyncClock()
{
    static SystemSyncClock c;
    return c;
}

void calculatePts(uint64_t &interval_us, int mode)
{
    if (mode >= 4 && mode <= 7)
        interval_us <<= (mode - 3);
    else if (mode >= 16 && mode <= 19)
        interval_us >>= (mode - 15);
}

uint64_t rescaleWait(uint64_t wait_us, int from_mode, int to_mode)
{
    // Back to the recordings' own time, then to the new speed.
    if (from_mode >= 4 && from_mode <= 7)
        wait_us >>= (from_mode - 3);
    else if (from_mode >= 16 && from_mode <= 19)
        wait_us <<= (from_mode - 15);
    calculatePts(wait_us, to_mode);
    return wait_us;
}

uint64_t scheduleSyncPicture(SyncSchedule &s, uint64_t pts, bool key, bool &member_key, int mode, uint64_t now_us,
                             RecordingSpans::Gap gap)
{
    if (s.schedule_us != 0 && absDiff(s.schedule_us, now_us) < kDriftUs) {
        uint64_t interval = pts - s.last_shown;
        // A jump back or far ahead would stall every window: show it soon
        // instead. A still stretch of a smart codec or of an event recording
        // keeps its time (shown after 40 ms from 1.2 s on, it raced through);
        // the time between two recordings, where the members' lists show
        // one, is a hole and gone through as a jump.
        if (interval > kGapLimitUs || (interval > kHoleFromUs && gap == RecordingSpans::Gap::Hole))
            interval = kFallbackIntervalUs;
        member_key = key;
        calculatePts(interval, mode);
        s.schedule_us += interval;
        s.last_shown = pts;
        if (s.schedule_us > now_us + kSleepSlackUs)
            return (s.schedule_us - now_us) / 1000 * 1000;
        return 0;
    }
    s.schedule_us = now_us;
    s.last_shown = pts;
    return 0;
}

} // namespace kvplay

CSyncPlay::CSyncPlay(kvplay::SyncClock *clock) : m_clock(clock ? clock : &kvplay::systemSyncClock())
{
    m_kind = 4;
}

CSyncPlay::~CSyncPlay()
{
    StopPlay();
    // A stop made from the time line's own message path returned before
    // the time line had ended.
    std::unique_lock<kv_mutex> g(m_listMutex);
    m_loopEnded.wait(g, [&] { return !m_loopActive; });
}

KvSyncMember *CSyncPlay::memberOf(unsigned long handle)
{
    if (!handle)
        return nullptr;
    return dynamic_cast<KvSyncMember *>(reinterpret_cast<CPlayInstance *>(handle));
}

int CSyncPlay::AddSyncPlayInstance(unsigned long handle)
{
    KvSyncMember *m = memberOf(handle);
    if (!m)
        return -1;
    std::lock_guard<kv_mutex> g(m_listMutex);
    if (m_playing) {
        m_pendingAdd.push_back(m);
        return 0;
    }
    if (std::find(m_members.begin(), m_members.end(), m) == m_members.end()) {
        m_members.push_back(m);
        m->SetSyncPlayInstance(this);
    }
    return 0;
}

int CSyncPlay::DelSyncPlayInstance(unsigned long handle)
{
    KvSyncMember *m = memberOf(handle);
    if (!m)
        return -1;
    std::unique_lock<kv_mutex> g(m_listMutex);
    if (m_playing || m_loopRunning) {
        // The loop may be anywhere in its pass with the member in hand; the
        // caller frees the member once this returns, so it returns only once
        // the loop has let it go.
        m_pendingDel.push_back(m);
        m_leaving = true;
        g.unlock();
        m->DelSyncPlayInstance();
        if (std::this_thread::get_id() == m_loopThread.load()) {
            // Asked from the loop's own message path: let it go here.
            letGoOfLeaving(true);
            return 0;
        }
        g.lock();
        m_letGo.wait(g, [&] { return std::find(m_pendingDel.begin(), m_pendingDel.end(), m) == m_pendingDel.end(); });
        return 0;
    }
    // A stop (or a start that failed) may be calling the member: the
    // removal waits until that call has returned; one not yet made is not made.
    m_letGo.wait(g, [&] { return !inCallElsewhere(m); });
    auto it = std::find(m_members.begin(), m_members.end(), m);
    if (it != m_members.end()) {
        m_members.erase(it);
        g.unlock();
        // A former member paces itself again.
        m->SetSyncPlayInstance(nullptr);
        m->RenderWithBlack();
    }
    return 0;
}

bool CSyncPlay::inCallElsewhere(KvSyncMember *m) const
{
    const std::thread::id self = std::this_thread::get_id();
    for (const auto &call : m_inCall)
        if (call.first == m && call.second != self)
            return true;
    return false;
}

void CSyncPlay::callMembers(int (KvSyncMember::*fn)())
{
    std::unique_lock<kv_mutex> g(m_listMutex);
    const std::vector<KvSyncMember *> members = m_members;
    const std::thread::id self = std::this_thread::get_id();
    for (KvSyncMember *m : members) {
        // Removed since: its caller may have freed it.
        if (std::find(m_members.begin(), m_members.end(), m) == m_members.end())
            continue;
        m_inCall.emplace_back(m, self);
        g.unlock();
        (m->*fn)();
        g.lock();
        m_inCall.erase(std::find(m_inCall.begin(), m_inCall.end(), std::make_pair(m, self)));
        m_letGo.notify_all();
    }
}

int CSyncPlay::StartPlay()
{
    if (m_playing)
        return 0;
    {
        std::unique_lock<kv_mutex> g(m_listMutex);
        if (m_members.empty())
            return -1;
        // The time line of a stop made from its own message path may still
        // be ending; from that path itself it cannot be waited for.
        if (m_loopActive && std::this_thread::get_id() == m_loopThread.load())
            return -1;
        m_loopEnded.wait(g, [&] { return !m_loopActive; });
        m_playing = true;
        m_loopRunning = true;
        m_loopActive = true;
    }
    // While playing a removal waits for the time line, which lets the member go.
    callMembers(&KvSyncMember::SyncStartPlay);
    if (m_startLoop(&CSyncPlay::TimeLineWorkItem, this) != 0) {
        {
            // From here a removal takes the member out itself; those asked
            // for before are let go now. Then no member removed is stopped.
            std::lock_guard<kv_mutex> g(m_listMutex);
            m_playing = false;
            m_loopRunning = false;
        }
        letGoOfLeaving(false);
        callMembers(&KvSyncMember::SyncStopPlay);
        endLoop();
        return -1;
    }
    return 0;
}

void CSyncPlay::endLoop()
{
    // The last touch of this object by a time line that ends.
    std::lock_guard<kv_mutex> g(m_listMutex);
    m_loopActive = false;
    m_loopEnded.notify_all();
}

int CSyncPlay::StopPlay()
{
    {
        // One stop at a time waits for the time line: a second one returns.
        std::lock_guard<kv_mutex> g(m_listMutex);
        if (!m_playing)
            return 0;
        m_playing = false;
        for (KvSyncMember *m : m_members)
            m->SyncSlot().event.Set();
    }
    if (std::this_thread::get_id() == m_loopThread.load()) {
        // Asked from the time line's own message path (the owner's answer
        // to 11, a member's to 33): the time line ends once that answer has
        // returned, and stops the members then.
        m_stopInLoop = true;
        return 0;
    }
    m_stopped.Wait(kv_event::kInfinite);
    finishStop();
    return 0;
}

void CSyncPlay::finishStop()
{
    {
        // Additions asked for after the loop's last pass still count (the
        // loop let go of every removal before it ended).
        std::lock_guard<kv_mutex> g(m_listMutex);
        for (KvSyncMember *m : m_pendingAdd) {
            if (std::find(m_members.begin(), m_members.end(), m) == m_members.end()) {
                m_members.push_back(m);
                m->SetSyncPlayInstance(this);
            }
        }
        m_pendingAdd.clear();
    }
    callMembers(&KvSyncMember::SyncStopPlay);
    m_mode = 1;
    m_lastShown = 0;
    std::lock_guard<std::mutex> g(m_msgMutex);
    m_lastMessage = -1;
}

int CSyncPlay::SetPlayMode(int mode, int value)
{
    if (!m_playing)
        return 0;
    if (mode == m_mode && mode != 48)
        return 0;
    m_mode = mode;
    std::lock_guard<kv_mutex> g(m_listMutex);
    for (KvSyncMember *m : m_members)
        m->SyncSetPlayMode(mode, value);
    return 0;
}

int CSyncPlay::SetCallbackMessage(void *window, unsigned int message, void *user)
{
    std::lock_guard<std::mutex> g(m_msgMutex);
    m_msgWindow = window;
    m_msgNumber = message;
    m_msgUser = user;
    return 0;
}

int CSyncPlay::SetCallbackMessageEx(KvPlayMessageCallback cb, void *user)
{
    std::lock_guard<std::mutex> g(m_msgMutex);
    m_msgCb = cb;
    m_msgUser = user;
    return 0;
}

uint64_t CSyncPlay::GetCurPlayedTime()
{
    return m_lastShown;
}

size_t CSyncPlay::MemberCount()
{
    std::lock_guard<kv_mutex> g(m_listMutex);
    return m_members.size();
}

void CSyncPlay::SendMsgToPlayWnd(int message)
{
    KvPlayMessageCallback cb;
    void *user;
    {
        std::lock_guard<std::mutex> g(m_msgMutex);
        if (message == m_lastMessage)
            return;
        m_lastMessage = message;
        if (m_msgWindow || !m_msgCb)
            return;
        cb = m_msgCb;
        user = m_msgUser;
    }
    cb(unsigned(message), user);
}

long CSyncPlay::TimeLineWorkItem(void *self)
{
    if (self)
        static_cast<CSyncPlay *>(self)->TimeLine();
    return 0;
}

void CSyncPlay::removeRun(KvSyncMember *m)
{
    m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(), [m](const Run &r) { return r.member == m; }),
                 m_runs.end());
}

CSyncPlay::Run *CSyncPlay::runOf(KvSyncMember *m)
{
    for (Run &r : m_runs)
        if (r.member == m)
            return &r;
    return nullptr;
}

bool CSyncPlay::letGoOfLeaving(bool tell)
{
    std::vector<KvSyncMember *> leaving;
    {
        std::lock_guard<kv_mutex> g(m_listMutex);
        if (m_pendingDel.empty())
            return false;
        leaving = m_pendingDel;
        for (KvSyncMember *m : leaving) {
            m_members.erase(std::remove(m_members.begin(), m_members.end(), m), m_members.end());
            m_pendingAdd.erase(std::remove(m_pendingAdd.begin(), m_pendingAdd.end(), m), m_pendingAdd.end());
        }
    }
    // Outside the list mutex: the member's message path takes its own locks.
    for (KvSyncMember *m : leaving) {
        removeRun(m);
        if (tell)
            m->SyncNotify(33);
        m->SetSyncPlayInstance(nullptr);
    }
    {
        std::lock_guard<kv_mutex> g(m_listMutex);
        for (KvSyncMember *m : leaving)
            m_pendingDel.erase(std::remove(m_pendingDel.begin(), m_pendingDel.end(), m), m_pendingDel.end());
        m_leaving = !m_pendingDel.empty();
    }
    m_letGo.notify_all();
    return true;
}

bool CSyncPlay::waitForMembers()
{
    // In steps: a member that never publishes (one that cannot join) must
    // not keep its own removal, or a stop, waiting.
    constexpr unsigned kStepMs = 40;
    for (Run &r : m_runs) {
        probe(kvplay::SyncPoint::Waiting, r.member);
        // Looked at before each step, the first one too: a member asked to
        // leave is let go at the next pass start, not after the others.
        do {
            if (!m_playing || m_leaving)
                return false;
        } while (!r.member->SyncSlot().event.Wait(kStepMs));
    }
    return m_playing;
}

kvplay::RecordingSpans::Gap CSyncPlay::gapBefore(const std::vector<Run> &runs, const kvplay::SyncSchedule &sched,
                                                 uint64_t pts)
{
    using Gap = kvplay::RecordingSpans::Gap;
    // Only a gap ahead that is long enough to be a hole is asked about.
    if (sched.schedule_us == 0 || pts <= sched.last_shown || pts - sched.last_shown <= kHoleFromUs)
        return Gap::Unknown;
    // A member whose recording goes on through the gap shows a still
    // stretch of it, which the group waits out; a hole is where every member
    // that lists its recordings has none.
    Gap gap = Gap::Unknown;
    for (const Run &r : runs) {
        const Gap g = r.member->SyncGap(sched.last_shown, pts);
        if (g == Gap::Still)
            return g;
        if (g == Gap::Hole)
            gap = g;
    }
    return gap;
}

void CSyncPlay::holdWhilePaused(uint64_t lastShown, bool untilPlaceLeft)
{
    using SR = KvSyncMember::SyncRender;
    // Every 40 ms the members not busy draw again what they show; a member
    // asked to leave ends the hold (the caller lets it go).
    while (m_mode == 3 && m_playing && !(untilPlaceLeft && m_placeLeft)) {
        probe(kvplay::SyncPoint::Paused, nullptr);
        m_clock->sleepUs(kIdleSleepUs);
        if (m_leaving)
            return;
        for (Run &r : m_runs) {
            KvSyncSlot &slot = r.member->SyncSlot();
            SR what;
            {
                std::lock_guard<std::mutex> g(slot.lock);
                if (slot.render_busy)
                    continue;
                slot.render_busy = true;
                what = absDiff(slot.next_time, lastShown) >= kNearUs ? SR::Black : SR::Next;
            }
            r.member->SyncPostRender(what);
        }
    }
}

void CSyncPlay::TimeLine()
{
    m_loopThread = std::this_thread::get_id();
    m_runs.clear();
    {
        std::lock_guard<kv_mutex> g(m_listMutex);
        for (KvSyncMember *m : m_members)
            m_runs.push_back(Run{m});
    }
    kvplay::SyncSchedule sched;
    size_t prevChosen = 0;
    using SR = KvSyncMember::SyncRender;
    // A member asked to leave is let go at the next of these checks, at
    // every place the pass may wait; a pass whose chosen member left starts
    // again.
    while (m_playing) {
        probe(kvplay::SyncPoint::PassStart, nullptr);
        letGoOfLeaving(true);
        {
            std::lock_guard<kv_mutex> g(m_listMutex);
            if (!m_playing)
                break;
            for (KvSyncMember *m : m_pendingAdd) {
                m->SetSyncPlayInstance(this);
                m->SyncSetPlayMode(m_mode, 0);
                m->SyncStartPlay();
                m_runs.push_back(Run{m});
                m_members.push_back(m);
            }
            m_pendingAdd.clear();
        }
        if (m_runs.empty()) {
            // Nothing to wait on until a member is added or play stops.
            m_clock->sleepUs(kIdleSleepUs);
            continue;
        }
        if (!waitForMembers())
            continue;
        probe(kvplay::SyncPoint::Waited, nullptr);

        if (m_mode == 3) {
            holdWhilePaused(sched.last_shown, false);
            if (!m_playing)
                break;
            sched.schedule_us = m_clock->nowUs();
        }

        long chosen = -1;
        bool key = false;
        uint64_t best = KvSyncSlot::kEnd;
        std::vector<bool> keys(m_runs.size());
        for (size_t i = 0; i < m_runs.size(); ++i) {
            KvSyncSlot &slot = m_runs[i].member->SyncSlot();
            std::lock_guard<std::mutex> g(slot.lock);
            m_runs[i].next_time = slot.next_time;
            keys[i] = slot.next_key;
            if (slot.next_time < best) {
                best = slot.next_time;
                chosen = long(i);
                key = slot.next_key;
            }
        }
        if (m_mode == 48) {
            // One member after another; those at their end are passed over.
            chosen = -1;
            for (size_t k = 1; k <= m_runs.size(); ++k) {
                const size_t i = (prevChosen + k) % m_runs.size();
                if (m_runs[i].next_time != KvSyncSlot::kEnd) {
                    chosen = long(i);
                    key = keys[i];
                    break;
                }
            }
            m_clock->sleepUs(kStepSleepUs);
        }
        if (chosen < 0) {
            SendMsgToPlayWnd(11);
            m_clock->sleepUs(kIdleSleepUs);
            continue;
        }
        prevChosen = size_t(chosen);
        KvSyncMember *const member = m_runs[size_t(chosen)].member;
        const uint64_t pts = m_runs[size_t(chosen)].next_time;
        probe(kvplay::SyncPoint::Chosen, member);
        KvSyncSlot &slot = member->SyncSlot();
        bool restart = false;
        bool marked = false;
        while (!m_leaving) {
            {
                std::lock_guard<std::mutex> g(slot.lock);
                if (!slot.render_busy) {
                    slot.render_busy = true;
                    restart = slot.restart;
                    slot.restart = false;
                    marked = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPollMs));
        }
        if (!marked)
            continue;
        // Cleared once the member is busy: a render still running would publish
        // the head it is about to replace.
        slot.event.Reset();
        probe(kvplay::SyncPoint::Marked, member);
        // The first picture of a new place (a seek) is shown at once, and the
        // schedule goes on from it: spaced from the place left, a seek ahead
        // within the 20 s of a still stretch held the old picture that long.
        if (restart)
            sched.schedule_us = 0;
        m_placeLeft = false;
        int scaledBy = m_mode;
        const uint64_t sleepUs = kvplay::scheduleSyncPicture(sched, pts, key, runOf(member)->key, scaledBy,
                                                             m_clock->nowUs(), gapBefore(m_runs, sched, pts));
        m_lastShown = sched.last_shown;
        // Waited in short steps: a stop during a long still stretch ends it,
        // and so does a seek (the picture waited for is of the place left).
        // A new speed goes on with what is left of the wait, rescaled; a
        // pause holds it (the picture waited for is not shown) and play goes
        // on with what was left at the speed it resumes at; a step shows it.
        // A member that leaves meanwhile is let go at once, at the start of
        // every step (before the first one, and when there is none).
        for (uint64_t until = m_clock->nowUs() + sleepUs;;) {
            if (m_leaving && letGoOfLeaving(true) && !runOf(member))
                break;
            if (!sleepUs || !m_playing || m_placeLeft)
                break;
            probe(kvplay::SyncPoint::Sleeping, member);
            uint64_t now = m_clock->nowUs();
            int mode = m_mode;
            if (mode != scaledBy) {
                uint64_t left = until > now ? until - now : 0;
                if (mode == 3) {
                    left = kvplay::rescaleWait(left, scaledBy, 1);
                    scaledBy = 1;
                    holdWhilePaused(sched.last_shown, true);
                    if (!m_playing || m_placeLeft)
                        break;
                    if (m_leaving)
                        continue;
                    now = m_clock->nowUs();
                    mode = m_mode;
                }
                if (mode == 48)
                    break;
                left = kvplay::rescaleWait(left, scaledBy, mode);
                scaledBy = mode;
                until = now + left;
                sched.schedule_us = until;
            }
            if (now >= until)
                break;
            m_clock->sleepUs(std::min(until - now, kIdleSleepUs));
        }
        Run *run = runOf(member);
        if (!run)
            continue;  // it left, with its render never posted
        run->last_refresh = sched.schedule_us;
        member->SyncPostRender(SR::Next);
        probe(kvplay::SyncPoint::Shown, member);

        for (Run &r : m_runs) {
            KvSyncSlot &s = r.member->SyncSlot();
            SR what;
            {
                std::lock_guard<std::mutex> g(s.lock);
                if (s.render_busy || sched.schedule_us <= r.last_refresh + kRefreshUs)
                    continue;
                r.last_refresh = sched.schedule_us;
                s.render_busy = true;
                const uint64_t ahead = r.next_time - pts;
                what = (r.next_time >= pts && ahead <= kNearUs) ? SR::Current : SR::Black;
            }
            r.member->SyncPostRender(what);
        }
        probe(kvplay::SyncPoint::Refreshed, nullptr);
    }
    {
        // From here a removal takes the member out itself.
        std::lock_guard<kv_mutex> g(m_listMutex);
        m_loopRunning = false;
    }
    // A removal asked for during the last pass, or since, returns only now.
    letGoOfLeaving(false);
    m_runs.clear();
    // A stop from outside waits for the end; one made from this thread does
    // not, and finishes here (set for nobody, the event would let the next
    // stop return while its time line still ran).
    const bool stopInLoop = m_stopInLoop.exchange(false);
    if (stopInLoop)
        finishStop();
    m_loopThread = std::thread::id();
    if (!stopInLoop)
        m_stopped.Set();
    endLoop();
}
