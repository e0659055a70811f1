#pragma once
// Files on the client machine that parameter pages read or write, named by
// paths in save texts: only absolute paths without a ".." component, only
// regular files (a FIFO or a device node would block the parameter worker
// thread), and files are written only into a folder that already exists.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvparam {

// Absolute and without a ".." component.
bool safe_path(const std::string &path);

// A regular file opened for reading (never blocks on opening).
class regular_file {
public:
    regular_file() = default;
    ~regular_file();
    regular_file(const regular_file &) = delete;
    regular_file &operator=(const regular_file &) = delete;

    // False when the path is not safe, cannot be opened or is no regular file.
    bool open(const std::string &path);
    void close();
    std::size_t size() const { return size_; }
    // Reads from the start until n bytes are read or a read returns nothing;
    // the bytes read.
    std::size_t read_all(uint8_t *to, std::size_t n);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

// Creates (or replaces) the regular file `name` in the existing folder and
// writes the bytes; false when the folder is not safe or not a folder, the
// name is not a plain file name, an entry of that name is not a regular file,
// or the write fails (a full disk: a file already under the name then stays
// as it was, and nothing of the new one is left).
bool write_into_folder(const std::string &folder, const std::string &name, const uint8_t *data, std::size_t n);

} // namespace kvparam
