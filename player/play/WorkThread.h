#pragma once
// The thread an object's own work runs on (a reader's loop, a decode, the
// hooks an audio frame is played through), so that what the owner asks from
// inside that work, a stop above all, does not wait for the work it is
// called from: it asks the work to end, and the work ends once it returns.
#include <atomic>
#include <thread>

namespace kvplay {

class WorkThread {
public:
    // The calling thread runs the work while the scope lives; a scope opened
    // inside another's (the same work entered again) gives it back at its end.
    class Scope {
    public:
        explicit Scope(WorkThread &w) : m_w(w), m_outer(w.m_id.exchange(std::this_thread::get_id())) {}
        ~Scope() { m_w.m_id = m_outer; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        WorkThread &m_w;
        const std::thread::id m_outer;
    };
    // The calling thread is inside the work.
    bool here() const { return m_id.load() == std::this_thread::get_id(); }

private:
    std::atomic<std::thread::id> m_id{};
};

} // namespace kvplay
