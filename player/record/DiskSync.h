#pragma once
// Asks the disk to keep what a record file wrote (fdatasync) on a thread of
// its own, so that a recording never waits for the disk and a power loss
// costs at most the last seconds written.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvrec {

// A duplicate of one file's descriptor, held while syncs of it wait.
class SyncHandle {
public:
    explicit SyncHandle(int fd);
    ~SyncHandle();
    SyncHandle(const SyncHandle &) = delete;
    SyncHandle &operator=(const SyncHandle &) = delete;
    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Set while a sync of this file waits (a second request is not queued).
    std::atomic<bool> queued{false};

private:
    int fd_;
};

// Queues a sync of the file; returns at once.
void requestSync(const std::shared_ptr<SyncHandle> &file);

// Every record writer hands what it holds to the file at least this often
// (the MP4 writer with its journal), so that a killed recording loses at
// most about its last second.
constexpr int64_t kFlushIntervalMs = 1000;
// The writers' clock in milliseconds (steady); tests replace it (null: the
// steady clock again).
int64_t flushClockMs();
void setFlushClock(std::function<int64_t()> nowMs);

} // namespace kvrec
