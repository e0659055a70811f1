#pragma once
// kv::buffer: the SDK's growable byte buffer with a read and a write index,
// in which messages are received and built; plus the bounds-checked copies.
#include "net_error_code.h"

#include <cstddef>

namespace kv {

// Error numbers of the checked copies.
constexpr int copy_err_dest_size = 34;   // destination size 0 or out of range
constexpr int copy_err_null_dest = 22;   // destination null
constexpr int copy_err_null_src = 150;   // source null (destination zeroed)
constexpr int copy_err_too_small = 162;  // destination smaller than the copy
constexpr int copy_err_overlap = 182;    // ranges overlap (memcpy_s, strcpy_s)

// Destination size of strcpy_s: the SDK copies short texts into 32-byte fields.
constexpr std::size_t strcpy_s_dest_size = 32;

int memcpy_s(void *dst, std::size_t dst_size, const void *src, std::size_t count);
int memmove_s(void *dst, std::size_t dst_size, const void *src, std::size_t count);
int strcpy_s(char *dst, const char *src);

class buffer {
public:
    // Storage size classes; a request above the last one gets exactly its size.
    static constexpr std::size_t size_class_count = 24;
    static const std::size_t size_classes[size_class_count];
    static constexpr std::size_t max_alloc = 0x3FFFFFFF;

    buffer() = default;
    ~buffer();
    buffer(buffer &&other) noexcept;
    buffer &operator=(buffer &&other) noexcept;
    buffer(const buffer &) = delete;
    buffer &operator=(const buffer &) = delete;

    // Storage size for a request of n bytes.
    static std::size_t size_class_for(std::size_t n);
    // Heap storage; none (null) for a size of 0 or above max_alloc.
    static unsigned char *alloc(std::size_t size);

    net_error_code ensure_writeable_bytes(std::size_t n);
    net_error_code append(const void *src, std::size_t len);
    // n must not exceed writeable_bytes() / readable_bytes().
    void update_write_index(std::size_t n);
    void update_read_index(std::size_t n);

    unsigned char *read_ptr() { return data_ ? data_ + read_index_ : nullptr; }
    const unsigned char *read_ptr() const { return data_ ? data_ + read_index_ : nullptr; }
    std::size_t readable_bytes() const { return write_index_ - read_index_; }
    unsigned char *write_ptr() { return data_ ? data_ + write_index_ : nullptr; }
    std::size_t writeable_bytes() const { return capacity_ - write_index_; }

    std::size_t capacity() const { return capacity_; }
    std::size_t read_index() const { return read_index_; }
    std::size_t write_index() const { return write_index_; }

    bool heartbeat() const { return heartbeat_; }
    void set_heartbeat(bool on) { heartbeat_ = on; }

    // Drops all contents (storage kept).
    void clear() { read_index_ = write_index_ = 0; }

private:
    unsigned char *data_ = nullptr;
    std::size_t read_index_ = 0;
    std::size_t write_index_ = 0;
    std::size_t capacity_ = 0;
    bool heartbeat_ = false;
};

} // namespace kv
