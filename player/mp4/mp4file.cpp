/*
 * Gathers small writes in a memory cache and passes them to a stdio stream in large blocks, so the
 * position callers see is the stream's own plus the cached bytes. Seeking, flushing and closing
 * push the cache out first, while truncating and abandoning discard it. The first failed write
 * sets a flag that blocks further output until the file is reopened or abandon_unwritten clears
 * it.
 */
#include "mp4file.h"

#include <cerrno>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

mp4file::mp4file()
{
    // Without the block the cache stays 8 bytes and writes go out nearly directly.
    cache_.set_dynamic(int(kCacheSize));
}

void mp4file::spill()
{
    // After a failed write nothing more goes out: the bytes on disk stay a
    // prefix of what was written.
    const size_t cached = size_t(cache_.length());
    if (cached && !failed_) {
        if (std::fwrite(cache_.data(), 1, cached, file_) != cached) {
            failed_ = true;
            // A short write leaves the stream at an unknown offset, so ftell has to ask the stream
            // again.
            pos_ = -1;
        } else if (pos_ >= 0) {
            pos_ += int64_t(cached);
        }
    }
    cache_.reset();
}

mp4file::~mp4file()
{
    close();
}

namespace {
int openError()
{
    // errno must be read before another library call can change it.
    if (errno == ENOENT)
        return -2;
    if (errno == EACCES)
        return -3;
    return -1;
}
} // namespace

int mp4file::open(const char *path, bool read)
{
    close();
    failed_ = false;
    if (!path)
        return -1;
    file_ = std::fopen(path, read ? "rb" : "wb");
    if (!file_)
        return openError();
    pos_ = 0;
    // Writes leave the own cache in whole blocks: without a second buffer in
    // the stream, what a failed write left behind is exactly what is on disk.
    if (!read)
        std::setvbuf(file_, nullptr, _IONBF, 0);
    return 0;
}

int mp4file::open_existing(const char *path)
{
    close();
    failed_ = false;
    if (!path)
        return -1;
    // Unlike "wb", "r+b" keeps the content and fails when the file is missing; writing starts at
    // offset 0 unless the caller seeks.
    file_ = std::fopen(path, "r+b");
    if (!file_)
        return openError();
    pos_ = 0;
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return 0;
}

int mp4file::fd() const
{
    return file_ ? fileno(file_) : -1;
}

int64_t mp4file::abandon_unwritten()
{
    if (!file_)
        return -1;
    cache_.reset();
    std::clearerr(file_);
    failed_ = false;
    // The position is not moved here; truncate or fseek must set it before writing resumes.
    pos_ = -1;
    struct stat st {};
    if (fstat(fileno(file_), &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool mp4file::truncate(int64_t size)
{
    if (!file_ || size < 0)
        return false;
    cache_.reset();
    pos_ = -1;
    // ftruncate leaves the file offset alone, so without the seek the next write could land beyond
    // the new end and leave a gap of zeros.
    return ftruncate(fileno(file_), off_t(size)) == 0 && fseeko(file_, off_t(size), SEEK_SET) == 0;
}

int mp4file::close()
{
    int rc = 0;
    if (file_) {
        if (flush() != 0)
            rc = -1;
        if (std::fclose(file_) != 0)
            failed_ = true;
        file_ = nullptr;
        pos_ = -1;
    }
    // The flag outlives the close, so failed() still answers afterwards.
    return failed_ ? -1 : rc;
}

int mp4file::flush()
{
    if (!file_)
        return 0;
    spill();
    if (std::fflush(file_) != 0)
        failed_ = true;
    return failed_ ? -1 : 0;
}

int mp4file::read(void *buf, size_t n)
{
    if (!file_)
        return -2;
    pos_ = -1;
    return std::fread(buf, n, 1, file_) == 1 ? 1 : 0;
}

int mp4file::write(const void *buf, size_t n)
{
    if (!file_)
        return -2;
    if (failed_)
        return -1;
    // With 524000 of 524288 bytes cached, a 300-byte write spills the 524000 and is then cached; a
    // block of 524288 or more goes straight to the stream.
    if (n < size_t(cache_.avail())) {
        cache_.append(buf, int(n));
        return int(n);
    }
    spill();
    if (n < size_t(cache_.capacity())) {
        cache_.append(buf, int(n));
        return int(n);
    }
    if (std::fwrite(buf, 1, n, file_) != n) {
        failed_ = true;
        pos_ = -1;
    } else if (pos_ >= 0) {
        pos_ += int64_t(n);
    }
    return failed_ ? -1 : int(n);
}

int64_t mp4file::ftell()
{
    if (!file_)
        return -2;
    if (pos_ < 0)
        pos_ = int64_t(ftello(file_));
    return pos_ < 0 ? pos_ : pos_ + int64_t(cache_.length());
}

int mp4file::fseek(int64_t offset, int whence)
{
    if (!file_)
        return -2;
    // Cached bytes belong at the old position, so they must go out before the move.
    spill();
    pos_ = -1;
    return fseeko(file_, offset, whence) == 0 ? 0 : -1;
}

int64_t mp4file::size()
{
    if (fseek(0, SEEK_END) != 0)
        return -1;
    const int64_t s = ftell();
    // The position ends at the start of the file, not where it was before.
    fseek(0, SEEK_SET);
    return s;
}

int64_t mp4file::free_space()
{
    struct statvfs st {};
    if (!file_ || fstatvfs(fileno(file_), &st) != 0)
        return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

int64_t mp4file::block_size()
{
    struct statvfs st {};
    if (!file_ || fstatvfs(fileno(file_), &st) != 0)
        return -1;
    return int64_t(st.f_frsize);
}
