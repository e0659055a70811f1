#pragma once
// The gate between an engine's threads and the objects their callbacks name
// by user pointer: a callback passes only while its object is open, and
// closing an object waits until the callbacks that passed have returned.
//
// Callbacks run with no lock of the gate held, so they may close other
// objects. Closing does not wait for a callback of the same object running
// on the closing thread (a callback that closes its own object), nor for one
// on a thread that is itself waiting to close something (two callbacks
// closing each other's objects).
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

class onvif_callback_gate {
public:
    // A callback's passage; ok() false when its object was not open.
    class pass {
    public:
        // underLock runs while the gate's lock is held, only when key is open.
        template <class Fn>
        pass(onvif_callback_gate &gate, const void *key, Fn &&underLock) : gate_(gate)
        {
            std::lock_guard<std::mutex> lock(gate_.mutex_);
            if (!key || !gate_.open_.count(key) || !underLock())
                return;
            entry_ = gate_.running_.emplace(key, std::this_thread::get_id());
            ok_ = true;
        }
        pass(onvif_callback_gate &gate, const void *key) : pass(gate, key, [] { return true; }) {}
        ~pass()
        {
            if (!ok_)
                return;
            std::lock_guard<std::mutex> lock(gate_.mutex_);
            gate_.running_.erase(entry_);
            gate_.changed_.notify_all();
        }
        pass(const pass &) = delete;
        pass &operator=(const pass &) = delete;
        bool ok() const { return ok_; }

    private:
        onvif_callback_gate &gate_;
        bool ok_ = false;
        std::multimap<const void *, std::thread::id>::iterator entry_;
    };

    template <class Fn>
    void open(const void *key, Fn &&underLock)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        underLock();
        open_.insert(key);
    }
    void open(const void *key)
    {
        open(key, [] {});
    }

    // Closes key and waits as told above; underLock runs under the gate's lock
    // as soon as key is closed. True when a callback of key runs on this thread.
    template <class Fn>
    bool close(const void *key, Fn &&underLock)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        open_.erase(key);
        underLock();
        const std::thread::id me = std::this_thread::get_id();
        waiting_.insert(me);
        changed_.notify_all();
        bool mine = false;
        changed_.wait(lock, [this, key, me, &mine] {
            mine = false;
            auto range = running_.equal_range(key);
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second == me)
                    mine = true;
                else if (!waiting_.count(it->second))
                    return false;
            }
            return true;
        });
        waiting_.erase(waiting_.find(me));
        changed_.notify_all();
        return mine;
    }
    bool close(const void *key)
    {
        return close(key, [] {});
    }

    // Runs fn under the gate's lock (for state that callbacks read under it).
    template <class Fn>
    auto locked(Fn &&fn) -> decltype(fn())
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fn();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<const void *> open_;
    std::multimap<const void *, std::thread::id> running_;
    std::multiset<std::thread::id> waiting_;
};
