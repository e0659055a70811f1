#pragma once
// The player's pool of worker threads, its time-line timer, and the mutex and
// event it shares with the network SDK. All waits and due times use a
// monotonic clock: a step of the wall clock never stalls or rushes them.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <vector>

// Runs function(user) once, soon, on a pool thread; 0, or -1 when it will not run.
int sl_task_add(long (*function)(void *), void *user);

class kv_mutex {
public:
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool try_lock() { return m_.try_lock(); }
    std::mutex &GetMutex() { return m_; }

private:
    std::mutex m_;
};

class kv_event {
public:
    explicit kv_event(bool manual_reset = false, bool initially_set = false)
        : m_manual(manual_reset), m_set(initially_set) {}
    ~kv_event();
    static constexpr unsigned kInfinite = 0xFFFFFFFFu;
    // 1 when signalled (an auto-reset event is then cleared), 0 on time-out.
    int Wait(unsigned timeout_ms);
    void Set();
    void Reset();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_manual;
    bool m_set;
};

// One process-wide timer thread that calls short callbacks at due times
// (milliseconds of kv::clock()'s monotonic clock).
class CSysMMTimerMngr {
public:
    using Callback = int (*)(void *);
    CSysMMTimerMngr();
    ~CSysMMTimerMngr();
    int AddTimer(uint64_t due_ms, Callback cb, void *user);
    // Runs every pending callback of user now, in the calling thread, and drops them.
    void NotifyStopPlay(void *user);
    void StopTimeWorkItem();
    // Makes the loop look at the clock again (tests that move an injected clock).
    void Poke() { m_wake.Set(); }
    size_t PendingCount();
    static long TimeLineWorkItem(void *timer);
    static uint64_t NowMs();

private:
    struct Entry {
        uint64_t due_ms;
        Callback cb;
        void *user;
    };
    void TimeLine();
    std::atomic<bool> m_running{true};
    kv_event m_wake{false, false};
    kv_event m_stopped{true, false};
    std::mutex m_list;
    std::vector<Entry> m_entries;
};

template <class T> class Singleton {
public:
    static T *instance()
    {
        T *v = value_.load(std::memory_order_acquire);
        if (v)
            return v;
        std::lock_guard<std::mutex> g(cri_);
        v = value_.load(std::memory_order_relaxed);
        if (!v) {
            v = new T();
            value_.store(v, std::memory_order_release);
            static bool registered = false;
            if (!registered) {
                registered = true;
                std::atexit([] { destroy(); });
            }
        }
        return v;
    }
    static void destroy()
    {
        std::lock_guard<std::mutex> g(cri_);
        T *v = value_.exchange(nullptr);
        delete v;
    }
    static bool exists() { return value_.load() != nullptr; }

private:
    static std::atomic<T *> value_;
    static std::mutex cri_;
};
template <class T> std::atomic<T *> Singleton<T>::value_{nullptr};
template <class T> std::mutex Singleton<T>::cri_;
