/*
 * Runs functions on detached threads that are kept for reuse, and supplies the event and the timer
 * loop built on them. sl_task_add hands a task to a parked worker, or starts a new thread when
 * none is parked; a worker that finishes parks itself again. CSysMMTimerMngr occupies one such
 * worker until it is stopped: AddTimer keeps the entries sorted by due time and wakes the loop,
 * which fires what is due and sleeps until the next entry.
 */
#include "TaskPool.h"

#include "KvClock.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <pthread.h>

namespace {

constexpr size_t kWorkerStackBytes = 2 * 1024 * 1024;
constexpr auto kIdleLifetime = std::chrono::seconds(30);

struct Task {
    long (*fn)(void *);
    void *user;
};

struct Worker {
    Task *task = nullptr;
    std::condition_variable cv;
    Worker *prev = nullptr;
    Worker *next = nullptr;
};

// Guards the idle list and the handing of a task to a parked worker.
std::mutex g_poolMutex;
Worker g_idleHead; // fixed head node of the idle list (circular)
bool g_idleInit = false;

// Call with g_poolMutex held. An empty list is the head linked to itself, which spares pushIdle
// and unlinkWorker any null-neighbour case.
void idleInit()
{
    if (!g_idleInit) {
        g_idleHead.prev = g_idleHead.next = &g_idleHead;
        g_idleInit = true;
    }
}

void unlinkWorker(Worker *w)
{
    if (!w->prev)
        return;
    w->prev->next = w->next;
    w->next->prev = w->prev;
    w->prev = w->next = nullptr;
}

void pushIdle(Worker *w)
{
    w->next = g_idleHead.next;
    w->prev = &g_idleHead;
    g_idleHead.next->prev = w;
    g_idleHead.next = w;
}

void *workerMain(void *arg)
{
    auto *w = static_cast<Worker *>(arg);
    for (;;) {
        Task *t = w->task;
        t->fn(t->user);
        delete t;
        std::unique_lock<std::mutex> lk(g_poolMutex);
        // Cleared before parking: a stale pointer would end the wait at once and run the deleted
        // task again.
        w->task = nullptr;
        pushIdle(w);
        // Steady clock: a wall-clock step must not end or prolong the idle wait.
        const auto deadline = std::chrono::steady_clock::now() + kIdleLifetime;
        while (!w->task && w->cv.wait_until(lk, deadline) != std::cv_status::timeout) {
        }
        // A task handed over just as the wait timed out is still run; sl_task_add has already
        // unlinked this worker and returned 0.
        if (!w->task) {
            unlinkWorker(w);
            lk.unlock();
            delete w;
            return nullptr;
        }
    }
}

} // namespace

int sl_task_add(long (*function)(void *), void *user)
{
    Task *t = new (std::nothrow) Task{function, user};
    if (!t)
        return -1;
    {
        std::lock_guard<std::mutex> g(g_poolMutex);
        idleInit();
        if (g_idleHead.next != &g_idleHead) {
            // The worker parked last is taken first, so under light load the older ones reach
            // kIdleLifetime and exit.
            Worker *w = g_idleHead.next;
            unlinkWorker(w);
            w->task = t;
            w->cv.notify_one();
            return 0;
        }
    }
    Worker *w = new (std::nothrow) Worker;
    if (!w) {
        delete t;
        return -1;
    }
    // Set before the thread exists, because workerMain reads its first task without the lock. Once
    // pthread_create succeeds, the thread owns both w and t.
    w->task = t;
    pthread_attr_t attr;
    const bool haveAttr = pthread_attr_init(&attr) == 0;
    if (haveAttr) {
        pthread_attr_setstacksize(&attr, kWorkerStackBytes);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    }
    pthread_t th;
    const int rc = pthread_create(&th, haveAttr ? &attr : nullptr, workerMain, w);
    if (haveAttr)
        pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete w;
        delete t;
        return -1;
    }
    if (!haveAttr)
        pthread_detach(th);
    return 0;
}

kv_event::~kv_event()
{
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_set) {
        m_set = true;
        m_cv.notify_all();
    }
}

int kv_event::Wait(unsigned timeout_ms)
{
    std::unique_lock<std::mutex> lk(m_mutex);
    if (timeout_ms == kInfinite) {
        m_cv.wait(lk, [this] { return m_set; });
    } else if (timeout_ms == 0) {
        if (!m_set)
            return 0;
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        if (!m_cv.wait_until(lk, deadline, [this] { return m_set; }))
            return 0;
    }
    // An auto-reset event lets one waiter through per signal; a manual one stays set until Reset.
    if (!m_manual)
        m_set = false;
    return 1;
}

// Notifies under the mutex, so a woken waiter cannot return and destroy the event while the notify
// call is still running.
void kv_event::Set()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_set = true;
    if (m_manual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void kv_event::Reset()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_set = false;
}

uint64_t CSysMMTimerMngr::NowMs()
{
    return uint64_t(kv::clock().monotonicMs());
}

CSysMMTimerMngr::CSysMMTimerMngr()
{
    // When no worker can be had, m_stopped is set here, or the destructor would wait forever.
    if (sl_task_add(&CSysMMTimerMngr::TimeLineWorkItem, this) != 0) {
        m_running = false;
        m_stopped.Set();
    }
}

CSysMMTimerMngr::~CSysMMTimerMngr()
{
    StopTimeWorkItem();
    m_stopped.Wait(kv_event::kInfinite);
}

void CSysMMTimerMngr::StopTimeWorkItem()
{
    if (m_running.exchange(false))
        m_wake.Set();
}

long CSysMMTimerMngr::TimeLineWorkItem(void *timer)
{
    if (timer)
        static_cast<CSysMMTimerMngr *>(timer)->TimeLine();
    return 0;
}

void CSysMMTimerMngr::TimeLine()
{
    unsigned waitMs = kv_event::kInfinite;
    for (;;) {
        m_wake.Wait(waitMs);
        waitMs = kv_event::kInfinite;
        if (!m_running)
            break;
        // Held during the callbacks, so once NotifyStopPlay returns, the loop is not inside a
        // callback of that user. A callback must not call AddTimer, NotifyStopPlay or
        // PendingCount: the mutex is not recursive.
        std::lock_guard<std::mutex> g(m_list);
        const uint64_t now = NowMs();
        size_t fired = 0;
        for (; fired < m_entries.size(); ++fired) {
            const Entry &e = m_entries[fired];
            const int64_t ahead = int64_t(e.due_ms) - int64_t(now);
            // Entries up to 2 ms early count as due. At now = 1000, dues 990 and 1002 fire, while
            // 1003 stops the scan and sets a 3 ms wait.
            if (ahead > 2) {
                waitMs = unsigned(std::min<int64_t>(ahead, 0x7FFFFFFF));
                break;
            }
            e.cb(e.user);
        }
        m_entries.erase(m_entries.begin(), m_entries.begin() + fired);
    }
    m_stopped.Set();
}

int CSysMMTimerMngr::AddTimer(uint64_t due_ms, Callback cb, void *user)
{
    std::lock_guard<std::mutex> g(m_list);
    auto it = m_entries.begin();
    // Equal due times keep their order of addition: adding 20 to 10, 20, 30 puts it before 30.
    while (it != m_entries.end() && due_ms >= it->due_ms)
        ++it;
    m_entries.insert(it, Entry{due_ms, cb, user});
    m_wake.Set();
    return 0;
}

void CSysMMTimerMngr::NotifyStopPlay(void *user)
{
    std::lock_guard<std::mutex> g(m_list);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->user == user) {
            // Called even when not yet due, and erased under the same lock, so the loop cannot
            // fire it a second time.
            it->cb(it->user);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CSysMMTimerMngr::PendingCount()
{
    std::lock_guard<std::mutex> g(m_list);
    return m_entries.size();
}
