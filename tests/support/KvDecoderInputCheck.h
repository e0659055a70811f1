#pragma once
// Checks of the bytes handed to libavcodec, for the test programs that stand
// in front of its parser or packet intake: libavcodec reads past the end of
// an input into AV_INPUT_BUFFER_PADDING_SIZE bytes behind it, which must be
// there and zero.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define KV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_ASAN 1
#endif
#endif
#ifdef KV_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace kvtest {

// The padding behind `size` bytes at `data` is zero (and, under
// AddressSanitizer, not poisoned: the caller owns it). Without it, what
// follows the bytes in memory is whatever lies there (on the heap the next
// block's header: not zero).
inline bool zeroPaddingBehind(const uint8_t *data, int size)
{
    if (!data || size <= 0)
        return true;
#ifdef KV_TEST_ASAN
    if (__asan_region_is_poisoned(const_cast<uint8_t *>(data) + size, AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
#endif
    for (int i = 0; i < AV_INPUT_BUFFER_PADDING_SIZE; ++i)
        if (data[size + i] != 0)
            return false;
    return true;
}

// A packet whose bytes lie in its own buffer with zeroed padding behind them
// (libavcodec takes such a packet as it is), or one without a buffer (which
// libavcodec copies into a padded one of its own).
inline bool paddedPacket(const AVPacket *p)
{
    if (!p->buf)
        return true;
    if (p->data < p->buf->data
        || size_t(p->data - p->buf->data) + size_t(p->size) + AV_INPUT_BUFFER_PADDING_SIZE > p->buf->size)
        return false;
    return zeroPaddingBehind(p->data, p->size);
}

// Whether the code at `address` lies in libavformat, whose own reading and
// probing of a file parses and decodes packets before the client gets them.
inline bool inLibavformat(void *address)
{
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libavformat");
}

} // namespace kvtest
