#pragma once
// Frame record of the player library: a 40-byte head followed by FrameSize
// payload bytes. All head integers are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
