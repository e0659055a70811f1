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
        }
        wake_.notify_all();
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
        }
    }

    const pid_t owner_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<SyncHandle>> queue_;
    bool stop_ = false;
    std::thread thread_;
};

Syncer &syncer()
{
    static Syncer s;
    return s;
}

std::function<int64_t()> &clockSlot()
{
    static std::function<int64_t()> clock;
    return clock;
}

} // namespace

void requestSync(const std::shared_ptr<SyncHandle> &file)
{
    syncer().request(file);
}

int64_t flushClockMs()
{
    if (const std::function<int64_t()> &c = clockSlot())
        return c();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setFlushClock(std::function<int64_t()> nowMs)
{
    clockSlot() = std::move(nowMs);
}

} // namespace kvrec
