#include "DiskSync.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace kvrec {

SyncHandle::SyncHandle(int fd) : fd_(fd >= 0 ? ::dup(fd) : -1) {}

SyncHandle::~SyncHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

class Syncer {
public:
    Syncer() : owner_(::getpid()), thread_([this] { run(); }) {}
    ~Syncer()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        // A forked child inherits this object but not its thread.
        if (::getpid() == owner_)
            thread_.join();
        else
            thread_.detach();
    }

    void request(const std::shared_ptr<SyncHandle> &file)
    {
        if (!file || !file->valid() || file->queued.exchange(true))
            return;
        if (::getpid() != owner_) {
            syncNow(*file);
            return;
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            queue_.push_back(file);
            ++asked_;
        }
        wake_.notify_all();
    }

    bool waitAll(int timeoutMs)
    {
        std::unique_lock<std::mutex> g(lock_);
        const uint64_t target = asked_;
        return done_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return synced_ >= target; });
    }

private:
    static void syncNow(SyncHandle &file)
    {
        file.queued = false;
        ::fdatasync(file.fd());
    }

    void run()
    {
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            wake_.wait(g, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            std::shared_ptr<SyncHandle> file = std::move(queue_.front());
            queue_.pop_front();
            g.unlock();
            syncNow(*file);
            file.reset();
            g.lock();
            ++synced_;
            done_.notify_all();
        }
    }

    const pid_t owner_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<SyncHandle>> queue_;
    uint64_t asked_ = 0;
    uint64_t synced_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

Syncer &syncer()
{
    static Syncer s;
    return s;
}

} // namespace

void requestSync(const std::shared_ptr<SyncHandle> &file)
{
    syncer().request(file);
}

bool waitForSyncs(int timeoutMs)
{
    return syncer().waitAll(timeoutMs);
}

} // namespace kvrec
