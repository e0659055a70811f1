#include "record/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kvrec {

namespace {
std::atomic<unsigned> g_partCounter{0};

// A name beside `path` that no other writer of this process or another uses
// now, hidden from the folder's listings and without the target's extension.
std::string partNameFor(const std::string &path, unsigned attempt)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + ".kvpart-" + std::to_string(long(::getpid())) + "-" + std::to_string(g_partCounter++) + "-" +
           std::to_string(attempt);
}

bool writeAll(int fd, const unsigned char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}
} // namespace

bool writeWholeFile(const std::string &path, const void *data, size_t length)
{
    if (path.empty() || (length > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    std::string part;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        part = partNameFor(path, attempt);
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, static_cast<const unsigned char *>(data), length);
    int saved = ok ? 0 : errno;
    // The close is where a file system that defers its writes reports them.
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(part.c_str());
        errno = saved;
    }
    return ok;
}

} // namespace kvrec
