#include "task_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kvnet {

namespace {

std::atomic<task_add_hook> g_hook{nullptr};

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
            threads_.emplace_back([this] { worker(); });
        } catch (...) {
            queue_.pop_back();
            return -1;
        }
        return 0;
    }

    void shutdown()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            stopping_ = true;
            threads.swap(threads_);
        }
        cv_.notify_all();
        for (std::thread &t : threads) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach();
            else
                t.join();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }

    int thread_count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(threads_.size());
    }

    ~builtin_pool() { shutdown(); }

private:
    void worker()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty())
                return; // stopping with nothing left to run
            auto task = queue_.front();
            queue_.pop_front();
            lock.unlock();
            task.first(task.second);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::pair<task_function, void *>> queue_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    bool stopping_ = false;
};

builtin_pool &pool()
{
    static builtin_pool p;
    return p;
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

void task_pool_shutdown() { pool().shutdown(); }

int task_pool_thread_count() { return pool().thread_count(); }

} // namespace kvnet
