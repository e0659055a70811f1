#include "KvFrameHead.h"

#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace ffmpeg_load {
// Largest block FFmpeg may allocate (its own default is 2 GiB). Its MP4
// reader sizes tables from counts a file declares without bytes behind them:
// a 3 KiB file asked for 2.8 GB. The largest honest block, a decoded 8K
// picture or the index of a day of video, stays well below.
constexpr size_t kMaxFfmpegBlock = size_t(256) << 20;

bool s_ffmpeg_init_success = false;
int LoadDll(const char *)
{
    // FFmpeg is linked into the program; nothing is loaded at run time.
    av_max_alloc(kMaxFfmpegBlock);
    s_ffmpeg_init_success = true;
    return 1;
}
void UnLoadDll()
{
    s_ffmpeg_init_success = false;
}
} // namespace ffmpeg_load

const uint8_t *ff_avc_find_startcode(const uint8_t *p, const uint8_t *end)
{
    const uint8_t *begin = p;
    // Every code starts with a zero byte: memchr jumps from zero to zero, and
    // only there are the two bytes after it tested.
    while (end - p >= 3) {
        const auto *zero = static_cast<const uint8_t *>(std::memchr(p, 0, size_t(end - p - 2)));
        if (!zero)
            break;
        if (zero[1] != 0) {
            p = zero + 2; // zero + 1 holds a non-zero byte: no code starts there
            continue;
        }
        if (zero[2] == 1)
            return zero > begin && zero[-1] == 0 ? zero - 1 : zero;
        p = zero + 1;
    }
    return end;
}

const uint8_t *kmp_avc_find_startcode(const uint8_t *p, const uint8_t *end)
{
    for (; p + 3 < end; ++p) {
        if (p[2] > 1) {
            p += 2; // neither p+1 nor p+2 can start a code ending here
            continue;
        }
        if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1)
            return p;
    }
    return end;
}

bool kv_write_mp4_to_annexb(uint8_t *data, size_t size)
{
    if (!data || size < 4)
        return false;
    if (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1)
        return true;
    // Validate first so that a malformed sample is left untouched.
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < 4)
            return false;
        const uint32_t len = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16)
                             | (uint32_t(data[pos + 2]) << 8) | data[pos + 3];
        if (len >= size || len > size - pos - 4)
            return false;
        pos += 4 + len;
    }
    pos = 0;
    while (pos < size) {
        const uint32_t len = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16)
                             | (uint32_t(data[pos + 2]) << 8) | data[pos + 3];
        data[pos] = 0;
        data[pos + 1] = 0;
        data[pos + 2] = 0;
        data[pos + 3] = 1;
        pos += 4 + len;
    }
    return true;
}
