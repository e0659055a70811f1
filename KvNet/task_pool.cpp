#include "task_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kvnet {

namespace {

std::atomic<task_add_hook> g_hook{nullptr};
std::atomic<task_waker> g_waker{nullptr};

void wake_tasks(bool stopping)
{
    if (task_waker waker = g_waker.load())
        waker(stopping);
}

// The process that registered the exit shut-down: a forked child that exits
// has none of the parent's workers to end.
std::atomic<pid_t> g_exit_pid{0};
void shutdown_at_exit();

// A worker that is still inside its task this long after a shut-down began
// is left to itself: a task may block in I/O (a live preview in recv) that
// nobody will end, and a shut-down, at exit least of all, must not wait for it.
constexpr std::chrono::milliseconds shutdown_bound{3000};

// Cached workers: a task goes to an idle worker, or a new one is made.
class builtin_pool {
public:
    int add(task_function fn, void *arg)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return -1;
        queue_.emplace_back(fn, arg);
        if (idle_ >= static_cast<int>(queue_.size())) {
            cv_.notify_one();
            return 0;
        }
        try {
            // Registered with the first thread, so it runs before the statics
            // made earlier go (the callbacks of the tasks use them).
            if (!exit_registered_) {
                g_exit_pid.store(::getpid());
                exit_registered_ = std::atexit(shutdown_at_exit) == 0;
            }
            auto done = std::make_shared<bool>(false);
            const unsigned generation = generation_;
            threads_.push_back({std::thread([this, done, generation] { worker(done, generation); }), done});
        } catch (...) {
            queue_.pop_back();
            return -1;
        }
        return 0;
    }

    // Runs what is queued, then ends the workers: those that end within the
    // bound are joined, the others detached (they end when their task does
    // and take no further task).
    void shutdown()
    {
        std::vector<worker_record> workers;
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
        workers.swap(threads_);
        cv_.notify_all();
        const std::thread::id self = std::this_thread::get_id();
        auto all_ended = [&] {
            for (const worker_record &w : workers)
                if (!*w.done && w.thread.get_id() != self)
                    return false;
            return true;
        };
        ended_cv_.wait_for(lock, shutdown_bound, all_ended);
        std::vector<worker_record> joinable;
        for (worker_record &w : workers) {
            if (*w.done && w.thread.get_id() != self)
                joinable.push_back(std::move(w));
            else
                w.thread.detach();
        }
        ++generation_;
        stopping_ = false;
        lock.unlock();
        for (worker_record &w : joinable)
            w.thread.join(); // it has left its loop: returns at once
    }

    int thread_count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(threads_.size());
    }

private:
    struct worker_record {
        std::thread thread;
        std::shared_ptr<bool> done; // guarded by mutex_
    };

    void worker(const std::shared_ptr<bool> &done, unsigned generation)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty() || generation != generation_; });
            --idle_;
            if (queue_.empty() || generation != generation_)
                break; // stopping with nothing left to run, or left behind by a shut-down
            auto task = queue_.front();
            queue_.pop_front();
            lock.unlock();
            task.first(task.second);
            lock.lock();
        }
        *done = true;
        ended_cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable ended_cv_;
    std::deque<std::pair<task_function, void *>> queue_;
    std::vector<worker_record> threads_;
    int idle_ = 0;
    bool stopping_ = false;
    bool exit_registered_ = false;
    unsigned generation_ = 0;
};

// Never destroyed: no exit handler waits for a worker, and a detached worker
// still finds its pool.
builtin_pool &pool()
{
    static builtin_pool *p = new builtin_pool;
    return *p;
}

} // namespace

void set_task_add_hook(task_add_hook hook) { g_hook.store(hook); }

int task_add(task_function fn, void *arg)
{
    if (!fn)
        return -1;
    if (task_add_hook hook = g_hook.load())
        return hook(fn, arg);
    return pool().add(fn, arg);
}

void task_pool_shutdown()
{
    wake_tasks(true);
    pool().shutdown();
    wake_tasks(false);
}

void set_task_waker(task_waker waker) { g_waker.store(waker); }

namespace {
void shutdown_at_exit()
{
    if (g_exit_pid.load() == ::getpid())
        task_pool_shutdown();
}
} // namespace

int task_pool_thread_count() { return pool().thread_count(); }

} // namespace kvnet
