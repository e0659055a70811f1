#pragma once
// Frame record of the player library: a 40-byte head followed by FrameSize
// payload bytes. All head integers are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#pragma pack(push, 1)
struct KvFrameHead {
    char magic[4];          // "KvFm" ("KvFe" for a protected frame on disk)
    uint8_t frame_type;     // 'I', 'P', 'V', 'A'
    uint8_t encode_type;
    uint8_t channel;
    uint8_t flags;          // bit 0: reference-only
    uint32_t FrameNo;
    uint32_t FrameSize;
    uint64_t time_stamp;    // microseconds
    uint64_t time_stamp2;
    union {
        struct {
            uint16_t width;
            uint16_t height;
            uint8_t frame_rate;
            uint8_t reserved;
            uint16_t vflags;
        } video;
        struct {
            uint32_t sample_rate;
            uint8_t channels;
            uint8_t bits_per_sample;
            uint16_t PackLen;
        } AudioHead;
    };
};
#pragma pack(pop)
static_assert(sizeof(KvFrameHead) == 40, "frame head is 40 bytes");

namespace kvframe {
constexpr int kHeadSize = 40;
constexpr size_t kMaxFrameBuffer = 2097192; // 40-byte head + 2 MiB payload
constexpr uint8_t kReferenceOnlyFlag = 0x01;

inline bool hasMagic(const void *p, const char *m)
{
    return std::memcmp(p, m, 4) == 0;
}
inline bool isVideoNalCodec(int encode)
{
    return encode == 1 || encode == 2 || encode == 7 || encode == 8 || encode == 9 || encode == 10;
}
inline bool isKeyType(int t)
{
    return t == 'I' || t == 'V';
}
// The pack header sound data may begin with: 00 01, then the number of
// 16-bit words that follow it (little-endian). `packBytes` is the length
// of the pack it would head, header included.
constexpr size_t kAudioPackHeaderSize = 4;
inline bool hasAudioPackHeader(const uint8_t *pack, size_t packBytes)
{
    return packBytes >= kAudioPackHeaderSize && pack[0] == 0x00 && pack[1] == 0x01
           && size_t(pack[2] | (pack[3] << 8)) == (packBytes - kAudioPackHeaderSize) / 2;
}
// The packs of `packBytes` that sound data of `bytes` holds when every one
// of them begins with its pack header; 0 otherwise (data that is no whole
// number of such packs, or a pack without its header).
inline size_t headedPacks(const uint8_t *data, size_t bytes, size_t packBytes)
{
    if (packBytes <= kAudioPackHeaderSize || bytes == 0 || bytes % packBytes != 0)
        return 0;
    for (size_t at = 0; at < bytes; at += packBytes)
        if (!hasAudioPackHeader(data + at, packBytes))
            return 0;
    return bytes / packBytes;
}
// The rate of a stream's pictures, from runs of pictures that share one
// time (a clock of whole seconds stamps 25 pictures alike): the pictures of
// each run over the gap to the next run's time, where that moves forward,
// holes and jumps set aside (a gap per picture of more than twice the middle
// one). fps 0 where no gap moves forward.
struct FrameRun {
    uint64_t time_us;
    uint32_t frames;
};
struct RunRate {
    double fps = 0;
    double middle_gap_us = 0; // the middle gap per picture
};
RunRate rateOfRuns(const FrameRun *runs, size_t count);

// Sound that comes before a recording's first picture: a device may send the
// sound of a moment before its picture, and a recording starts at a key
// frame. Held until that picture comes, the sound of its time and after goes
// into the recording behind it; dropped, the recording lost its first sound
// frame. At most a second or so is held.
class HeldSound {
public:
    // A sound frame (head and payload) while no picture is in the file.
    void hold(const void *frame);
    // The frames held of `from` (the first picture's time) and after, in
    // the order they came; nothing is held afterwards.
    std::vector<std::vector<uint8_t>> release(uint64_t from);
    void clear();

private:
    std::deque<std::vector<uint8_t>> frames_;
    size_t bytes_ = 0;
};
} // namespace kvframe

// Start-code helpers shared by the record files.
// Next 00 00 01 at or after begin, moved back one byte when a zero precedes it.
const uint8_t *ff_avc_find_startcode(const uint8_t *begin, const uint8_t *end);
// Next 00 00 00 01 at or after begin, or end.
const uint8_t *kmp_avc_find_startcode(const uint8_t *begin, const uint8_t *end);
// Length-prefixed NAL units to start codes in place; false when malformed.
bool kv_write_mp4_to_annexb(uint8_t *data, size_t size);

// Set once the player library has started its FFmpeg use; the general readers
// of foreign AVI and MP4 files refuse to work before that.
namespace ffmpeg_load {
extern bool s_ffmpeg_init_success;
int LoadDll(const char *name);
void UnLoadDll();
} // namespace ffmpeg_load
