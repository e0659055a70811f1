#include "buffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kv {

namespace {

constexpr std::size_t max_dest_size = 0x7FFFFFFF;

bool ranges_overlap(const void *a, std::size_t alen, const void *b, std::size_t blen)
{
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + blen && pb < pa + alen;
}

int checked_copy(const char *name, void *dst, std::size_t dst_size, const void *src,
                 std::size_t count, bool allow_overlap)
{
    if (dst_size == 0 || dst_size > max_dest_size) {
        std::printf("%s invalid dest buffer size\n", name);
        return copy_err_dest_size;
    }
    if (!dst || !src) {
        std::printf("%s invalid argument\n", name);
        if (!dst)
            return copy_err_null_dest;
        std::memset(dst, 0, dst_size);
        return copy_err_null_src;
    }
    if (dst_size < count) {
        std::memset(dst, 0, dst_size);
        std::printf("%s invalid dest buffer size\n", name);
        return copy_err_too_small;
    }
    if (dst == src)
        return 0;
    if (allow_overlap) {
        std::memmove(dst, src, count);
        return 0;
    }
    if (ranges_overlap(dst, count, src, count)) {
        std::memset(dst, 0, dst_size);
        std::printf("%s buffer overlap\n", name);
        return copy_err_overlap;
    }
    std::memcpy(dst, src, count);
    return 0;
}

} // namespace

int memcpy_s(void *dst, std::size_t dst_size, const void *src, std::size_t count)
{
    return checked_copy("memcpy_s", dst, dst_size, src, count, false);
}

int memmove_s(void *dst, std::size_t dst_size, const void *src, std::size_t count)
{
    return checked_copy("memmove_s", dst, dst_size, src, count, true);
}

int strcpy_s(char *dst, const char *src)
{
    if (!dst || !src) {
        std::printf("strcpy_s invalid argument\n");
        if (!dst)
            return copy_err_null_dest;
        dst[0] = 0;
        return copy_err_null_src;
    }
    if (dst == src)
        return 0;
    // Look no further than one character past what could fit.
    const std::size_t len = strnlen(src, strcpy_s_dest_size);
    const std::size_t written = len + 1 < strcpy_s_dest_size ? len + 1 : strcpy_s_dest_size;
    if (ranges_overlap(dst, written, src, len + 1)) {
        dst[0] = 0;
        std::printf("strcpy_s buffer overlap\n");
        return copy_err_overlap;
    }
    // The SDK keeps one spare byte in its 32-byte fields: at most 30 characters.
    if (len > strcpy_s_dest_size - 2) {
        dst[0] = 0;
        std::printf("strcpy_s invalid dest buffer size\n");
        return copy_err_too_small;
    }
    std::memcpy(dst, src, len + 1);
    return 0;
}

const std::size_t buffer::size_classes[buffer::size_class_count] = {
    128,    192,    256,    384,    512,    1024,   2048,   3072,
    4096,   8192,   12288,  16384,  24576,  32768,  49152,  65536,
    98304,  131072, 196608, 262144, 393216, 524288, 786432, 1048576,
};

buffer::~buffer() { std::free(data_); }

buffer::buffer(buffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      read_index_(std::exchange(other.read_index_, 0)),
      write_index_(std::exchange(other.write_index_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      heartbeat_(std::exchange(other.heartbeat_, false))
{
}

buffer &buffer::operator=(buffer &&other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        read_index_ = std::exchange(other.read_index_, 0);
        write_index_ = std::exchange(other.write_index_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        heartbeat_ = std::exchange(other.heartbeat_, false);
    }
    return *this;
}

std::size_t buffer::size_class_for(std::size_t n)
{
    for (std::size_t size : size_classes) {
        if (size >= n)
            return size;
    }
    return n;
}

unsigned char *buffer::alloc(std::size_t size)
{
    if (size == 0 || size > max_alloc)
        return nullptr;
    return static_cast<unsigned char *>(std::malloc(size));
}

net_error_code buffer::ensure_writeable_bytes(std::size_t n)
{
    if (!data_) {
        const std::size_t cap = size_class_for(n);
        unsigned char *fresh = alloc(cap);
        if (!fresh)
            return net_alloc_error;
        data_ = fresh;
        capacity_ = cap;
        read_index_ = write_index_ = 0;
        return net_success;
    }
    if (writeable_bytes() >= n)
        return net_success;
    const std::size_t readable = readable_bytes();
    if (capacity_ - readable >= n) {
        if (readable != 0 && memmove_s(data_, capacity_, data_ + read_index_, readable) != 0)
            return net_fail;
        read_index_ = 0;
        write_index_ = readable;
        return net_success;
    }
    if (n > max_alloc - readable)
        return net_alloc_error;
    const std::size_t cap = size_class_for(readable + n);
    unsigned char *fresh = alloc(cap);
    if (!fresh)
        return net_alloc_error;
    if (readable != 0 && memcpy_s(fresh, cap, data_ + read_index_, readable) != 0) {
        std::free(fresh);
        return net_fail;
    }
    std::free(data_);
    data_ = fresh;
    capacity_ = cap;
    read_index_ = 0;
    write_index_ = readable;
    return net_success;
}

net_error_code buffer::append(const void *src, std::size_t len)
{
    if (!src || len == 0)
        return net_success;
    const net_error_code rc = ensure_writeable_bytes(len);
    if (rc != net_success)
        return rc;
    if (memcpy_s(data_ + write_index_, writeable_bytes(), src, len) != 0)
        return net_fail;
    write_index_ += len;
    return net_success;
}

void buffer::update_write_index(std::size_t n)
{
    if (n > writeable_bytes())
        n = writeable_bytes();
    write_index_ += n;
}

void buffer::update_read_index(std::size_t n)
{
    if (n > readable_bytes())
        n = readable_bytes();
    read_index_ += n;
    if (read_index_ == write_index_)
        read_index_ = write_index_ = 0;
}

const char *net_error_text(net_error_code code)
{
    switch (code) {
    case net_success: return "success";
    case net_fail: return "fail";
    case net_encript_error: return "encript_error";
    case net_decript_error: return "decript_error";
    case net_parse_json_head_error: return "parse_json_head_error";
    case net_parse_json_body_error: return "parse_json_body_error";
    case net_buffer_resize_error: return "buffer_resize_error";
    case net_buffer_append_error: return "buffer_append_error";
    case net_alloc_error: return "alloc_error";
    case net_head_size_too_big: return "head_size_too_big";
    case net_frame_tag_error_or_size_too_big: return "frame_tag_error_or_size_too_big";
    case net_frame_body_size_error: return "frame_body_size_error";
    case net_frame_head_size_incorrect: return "frame_head_size_incorrect";
    case net_device_version_error: return "device version error";
    case net_need_openssl: return "need openssl";
    default: return "unknown";
    }
}

} // namespace kv
