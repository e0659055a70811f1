#include "KvFrameHead.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

namespace kvframe {
// A run's gap per frame of more than twice the middle one is a hole or a
// jump of the clock, not the rate. The middle gap itself is no rate either:
// times in whole milliseconds (33, 33, 34 ms at 30 a second) gave 30.30,
// and the picture drifted from the sound by seconds in minutes.
RunRate rateOfRuns(const FrameRun *runs, size_t count)
{
    struct Gap {
        double per_frame_us;
        uint64_t us;
        uint32_t frames;
    };
    std::vector<Gap> gaps;
    for (size_t i = 1; i < count; ++i)
        if (runs[i].time_us > runs[i - 1].time_us) {
            const uint64_t g = runs[i].time_us - runs[i - 1].time_us;
            gaps.push_back({double(g) / runs[i - 1].frames, g, runs[i - 1].frames});
        }
    RunRate rate;
    if (gaps.empty())
        return rate;
    std::vector<double> sorted;
    sorted.reserve(gaps.size());
    for (const Gap &g : gaps)
        sorted.push_back(g.per_frame_us);
    const size_t mid = sorted.size() / 2;
    std::nth_element(sorted.begin(), sorted.begin() + long(mid), sorted.end());
    rate.middle_gap_us = sorted[mid];
    uint64_t span = 0;
    uint64_t frames = 0;
    for (const Gap &g : gaps)
        if (g.per_frame_us <= 2 * rate.middle_gap_us) {
            span += g.us;
            frames += g.frames;
        }
    rate.fps = double(frames) * 1000000.0 / double(span);
    return rate;
}
} // namespace kvframe

namespace kvframe {
namespace {
constexpr size_t kHeldFrames = 64;
constexpr size_t kHeldBytes = 256 * 1024;
} // namespace

void HeldSound::hold(const void *frame)
{
    const auto *h = static_cast<const KvFrameHead *>(frame);
    const size_t size = size_t(kHeadSize) + h->FrameSize;
    if (size > kHeldBytes)
        return;
    const auto *bytes = static_cast<const uint8_t *>(frame);
    frames_.emplace_back(bytes, bytes + size);
    bytes_ += size;
    while (frames_.size() > kHeldFrames || bytes_ > kHeldBytes) {
        bytes_ -= frames_.front().size();
        frames_.pop_front();
    }
}

std::vector<std::vector<uint8_t>> HeldSound::release(uint64_t from)
{
    std::vector<std::vector<uint8_t>> out;
    for (std::vector<uint8_t> &f : frames_)
        if (reinterpret_cast<const KvFrameHead *>(f.data())->time_stamp >= from)
            out.push_back(std::move(f));
    clear();
    return out;
}

void HeldSound::clear()
{
    frames_.clear();
    bytes_ = 0;
}
} // namespace kvframe
