#pragma once
// Synchronous playback: several recorded channels on one time line. Each
// member publishes the time stamp of its next decoded picture; the time line
// lets the member with the earliest one show it, spaced by the differences of
// the time stamps, and keeps the other windows fresh.
#include "PlayInstance.h"
#include "RecordingSpans.h"
#include "TaskPool.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CSyncPlay;

// What a member publishes for its owner; `lock` guards the plain fields and is
// held only briefly, never together with the owner's list mutex.
struct KvSyncSlot {
    static constexpr uint64_t kEnd = ~uint64_t(0);  // the member has nothing left
    std::mutex lock;
    kv_event event{true, false};  // set when next_time is valid
    uint64_t next_time = 0;       // microseconds (frame Time)
    bool next_key = false;
    bool render_busy = false;     // a render task is queued or running
    // next_time is the first picture of a new place of the member (a seek):
    // the schedule starts again at it instead of spacing it from the last.
    bool restart = false;
};

// A play instance that can be a member of synchronous playback.
class KvSyncMember {
public:
    enum class SyncRender { Next, Current, Black };
    virtual ~KvSyncMember() = default;
    virtual KvSyncSlot &SyncSlot() = 0;
    virtual void SetSyncPlayInstance(CSyncPlay *owner) = 0;
    // Queues an end-of-data marker; the owner stays set.
    virtual void DelSyncPlayInstance() = 0;
    virtual int SyncStartPlay() = 0;
    virtual int SyncStopPlay() = 0;
    virtual int SyncSetPlayMode(int mode, int value) = 0;
    // Reports a message through the member's own message path.
    virtual void SyncNotify(unsigned message) = 0;
    // Posts a render task; the caller has already marked the member busy.
    virtual void SyncPostRender(SyncRender what) = 0;
    // Paints the window black now.
    virtual void RenderWithBlack() = 0;
    // What lies between two times of the time line in the member's
    // recordings: a still stretch of one, a hole between two, or Unknown
    // when the member has no list of its recordings.
    virtual kvplay::RecordingSpans::Gap SyncGap(uint64_t, uint64_t) { return kvplay::RecordingSpans::Gap::Unknown; }
};

namespace kvplay {
// Time source of the time line: microseconds and sleeps, replaceable in tests.
class SyncClock {
public:
    virtual ~SyncClock() = default;
    virtual uint64_t nowUs() = 0;
    virtual void sleepUs(uint64_t us) = 0;
};
// kv::clock()'s monotonic time and real sleeps.
SyncClock &systemSyncClock();

// Scales an interval between two pictures by the play mode.
void calculatePts(uint64_t &interval_us, int mode);
// A wait at one mode's speed as long as the same stretch of the recordings
// lasts at another's.
uint64_t rescaleWait(uint64_t wait_us, int from_mode, int to_mode);

// Schedule of the time line, kept apart so its rules can be checked without threads.
struct SyncSchedule {
    uint64_t schedule_us = 0;
    uint64_t last_shown = 0;
};
// Places the chosen picture on the schedule; `member_key` is the member's
// key-frame flag and is updated; `gap` is what the members' recordings hold
// between the last picture shown and this one. Returns how long to sleep
// (0: none).
uint64_t scheduleSyncPicture(SyncSchedule &s, uint64_t pts, bool key, bool &member_key, int mode, uint64_t now_us,
                             RecordingSpans::Gap gap = RecordingSpans::Gap::Unknown);

// Places of the time line's pass, reported to a probe (tests park the time
// line there). `member` is the one waited on or chosen, else null.
enum class SyncPoint { PassStart, Waiting, Waited, Paused, Chosen, Marked, Sleeping, Shown, Refreshed };
using SyncProbe = void (*)(SyncPoint point, KvSyncMember *member, void *user);
} // namespace kvplay

class CSyncPlay final : public CPlayInstance {
public:
    explicit CSyncPlay(kvplay::SyncClock *clock = nullptr);
    ~CSyncPlay() override;

    int AddSyncPlayInstance(unsigned long handle) override;
    int DelSyncPlayInstance(unsigned long handle) override;
    int StartPlay() override;
    int StopPlay() override;
    int SetPlayMode(int mode, int value) override;
    int GetPlayMode() override { return m_mode; }
    int SetCallbackMessage(void *window, unsigned int message, void *user) override;
    int SetCallbackMessageEx(KvPlayMessageCallback cb, void *user) override;
    uint64_t GetCurPlayedTime() override;
    void SendMsgToPlayWnd(int message);
    // A member left its place (a seek): a wait for a picture of the old
    // place ends. Any thread.
    void MemberLeftPlace() { m_placeLeft = true; }
    // Members in list order (tests and diagnostics).
    size_t MemberCount();
    // Set before StartPlay.
    void SetTimeLineProbe(kvplay::SyncProbe probe, void *user)
    {
        m_probe = probe;
        m_probeUser = user;
    }

    // How the time line is started (the task pool's sl_task_add; tests make
    // it fail). Set before StartPlay.
    using LoopStarter = int (*)(long (*)(void *), void *);
    void SetLoopStarter(LoopStarter start) { m_startLoop = start; }

    static long TimeLineWorkItem(void *self);

private:
    struct Run {
        KvSyncMember *member;
        bool key = false;
        uint64_t last_refresh = 0;
        uint64_t next_time = 0;
    };
    static KvSyncMember *memberOf(unsigned long handle);
    void TimeLine();
    void probe(kvplay::SyncPoint p, KvSyncMember *m)
    {
        if (m_probe)
            m_probe(p, m, m_probeUser);
    }
    // Lets go of the members asked to leave (told with message 33 when
    // `tell`) and wakes their removers. True when one left. Loop thread.
    bool letGoOfLeaving(bool tell);
    // Waits until every member has published; false when a member asks to
    // leave or play stops first.
    bool waitForMembers();
    Run *runOf(KvSyncMember *m);
    // Paused: the members draw again what they show until the mode changes
    // or play stops (or, when asked, a member left its place).
    void holdWhilePaused(uint64_t lastShown, bool untilPlaceLeft);
    // What the members' recordings hold between the last picture shown and the next one.
    static kvplay::RecordingSpans::Gap gapBefore(const std::vector<Run> &runs, const kvplay::SyncSchedule &sched,
                                                 uint64_t pts);
    void removeRun(KvSyncMember *m);
    // Calls fn on every member, outside the list mutex, while the time line
    // does not run (start, stop): a member removed meanwhile is not called
    // after its removal has returned.
    void callMembers(int (KvSyncMember::*fn)());
    // Another thread's callMembers is calling m (list mutex held).
    bool inCallElsewhere(KvSyncMember *m) const;
    // A stop once the time line has ended: additions still asked for, the
    // members stopped, the mode and times set back.
    void finishStop();
    // The time line is over: nothing of it touches this object any more.
    void endLoop();

    kvplay::SyncClock *m_clock;
    void *m_msgWindow = nullptr;
    unsigned m_msgNumber = 0;
    void *m_msgUser = nullptr;
    KvPlayMessageCallback m_msgCb = nullptr;
    std::atomic<bool> m_playing{false};
    std::atomic<int> m_mode{1};
    std::atomic<uint64_t> m_lastShown{0};
    std::atomic<bool> m_placeLeft{false};
    std::vector<KvSyncMember *> m_members;
    kv_event m_stopped{false, false};
    kv_mutex m_listMutex;
    std::vector<KvSyncMember *> m_pendingDel;
    std::vector<KvSyncMember *> m_pendingAdd;
    // A removal waits on this until the loop no longer holds the member:
    // the caller frees it once the removal returns.
    std::condition_variable_any m_letGo;
    // The members callMembers is calling, with the thread calling them (list mutex).
    std::vector<std::pair<KvSyncMember *, std::thread::id>> m_inCall;
    std::atomic<bool> m_leaving{false};  // m_pendingDel is not empty
    bool m_loopRunning = false;          // under m_listMutex
    // From the start to the time line's very end (under m_listMutex): a
    // start and the destructor wait on m_loopEnded until it is over.
    bool m_loopActive = false;
    std::condition_variable_any m_loopEnded;
    std::atomic<bool> m_stopInLoop{false};  // a stop asked from the time line's own thread
    std::atomic<std::thread::id> m_loopThread{};
    // The loop's members (loop thread only, or a removal made on it).
    std::vector<Run> m_runs;
    kvplay::SyncProbe m_probe = nullptr;
    void *m_probeUser = nullptr;
    LoopStarter m_startLoop = &sl_task_add;
    std::mutex m_msgMutex;
    int m_lastMessage = -1;
};
