#pragma once
// Asks the disk to keep what a record file wrote (fdatasync) on a thread of
// its own, so that a recording never waits for the disk and a power loss
// costs at most the last seconds written.
#include <atomic>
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

} // namespace kvrec
