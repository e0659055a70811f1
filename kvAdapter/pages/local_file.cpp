#include "local_file.h"

#include "record/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvparam {

bool safe_path(const std::string &path)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

regular_file::~regular_file() { close(); }

void regular_file::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool regular_file::open(const std::string &path)
{
    close();
    if (!safe_path(path))
        return false;
    // O_NONBLOCK: opening a FIFO without a writer must not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = std::size_t(st.st_size);
    return true;
}

std::size_t regular_file::read_all(uint8_t *to, std::size_t n)
{
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        return 0;
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, to + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    return got;
}

bool write_into_folder(const std::string &folder, const std::string &name, const uint8_t *data, std::size_t n)
{
    if (!safe_path(folder) || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::string target = folder + "/" + name;
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    // Whole or not at all: the file takes the name only once all of it is
    // on the disk, so a failed write leaves a file there before as it was.
    return kvrec::writeWholeFile(target, data, n);
}

} // namespace kvparam
