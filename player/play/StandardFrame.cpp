/*
 * Rewrites video payloads so that each start code has four bytes, turns such payloads into
 * length-prefixed units, and hands frames to record files in that form. One NAL walk serves both
 * measuring and writing, so a size asked for beforehand matches what the conversion then needs.
 * The record writer reuses one buffer for its frames and falls back to the frame as it came when
 * the result does not fit. Picture block sizes are computed here as well.
 */
#include "StandardFrame.h"

#include "NetStreamPlay.h"
#include "record/BaseRecordFile.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool needsNalWalk(const KvFrameHead &h)
{
    return kvplay::isVideoType(h.frame_type) && kvframe::isVideoNalCodec(h.encode_type);
}

size_t startCodeLength(const uint8_t *sc, const uint8_t *end)
{
    // ff_avc_find_startcode reports a 4-byte code from its first zero.
    return (end - sc >= 4 && sc[2] == 0) ? 4 : 3;
}

// Walks the NAL units; calls emit(bytes, n) for the output when out != null.
// Returns the output length, or the payload length when nothing needs rewriting.
size_t walk(const uint8_t *p, size_t size, uint8_t *out, size_t out_cap, bool *rewritten, bool *fits)
{
    const uint8_t *end = p + size;
    const uint8_t *sc = ff_avc_find_startcode(p, end);
    size_t n = 0;
    bool writing = false;
    *fits = true;
    auto put = [&](const uint8_t *b, size_t len) {
        if (out) {
            // n never exceeds out_cap, so the subtraction cannot wrap; comparing n + len instead
            // could overflow.
            if (len > out_cap - n) {
                *fits = false;
                return;
            }
            std::memcpy(out + n, b, len);
        }
        n += len;
    };
    static const uint8_t kCode[4] = {0, 0, 0, 1};
    while (sc < end && *fits) {
        const size_t len = startCodeLength(sc, end);
        const uint8_t *unit = sc + len;
        const uint8_t *next = unit < end ? ff_avc_find_startcode(unit, end) : end;
        // Nothing is written until the first 3-byte code; then all bytes before it are copied as
        // they are. With 00 00 00 01 A 00 00 01 B, the first 5 bytes are copied at the second
        // code, then 4 + 1 more, which makes 10 bytes out of 9.
        if (!writing && len == 3) {
            writing = true;
            put(p, size_t(sc - p));
        }
        if (writing) {
            put(kCode, 4);
            put(unit, size_t(next - unit));
        }
        sc = next;
    }
    *rewritten = writing;
    return writing ? n : size;
}

} // namespace

size_t standard_payload_size(const __Kv_FRAME_S__ *src)
{
    if (!src || !needsNalWalk(src->head))
        return src ? src->head.FrameSize : 0;
    bool rewritten = false, fits = true;
    // A dry run: without an output the walk only counts, and the capacity of 0 is not looked at.
    return walk(src->payload(), src->head.FrameSize, nullptr, 0, &rewritten, &fits);
}

__Kv_FRAME_S__ *convert_to_standard_frame(__Kv_FRAME_S__ *dst, size_t dst_len, __Kv_FRAME_S__ *src,
                                          bool copy_always)
{
    if (!dst || !src || dst_len < sizeof(KvFrameHead))
        return nullptr;
    const size_t payload = src->head.FrameSize;
    const size_t cap = dst_len - sizeof(KvFrameHead);
    size_t written = 0;
    bool filled = false;
    if (needsNalWalk(src->head)) {
        bool rewritten = false, fits = true;
        const size_t n = walk(src->payload(), payload, dst->payload(), cap, &rewritten, &fits);
        if (!fits)
            return nullptr;
        if (rewritten) {
            written = n;
            filled = true;
        }
    }
    if (!filled) {
        // Here the walk has written nothing to dst, so the caller can go on with src without a
        // copy.
        if (!copy_always)
            return src;
        if (payload > cap)
            return nullptr;
        std::memmove(dst->payload(), src->payload(), payload);
        written = payload;
    }
    std::memcpy(&dst->head, &src->head, sizeof(KvFrameHead));
    // The copied head still carries the source's length, so this has to follow the copy.
    dst->head.FrameSize = uint32_t(written);
    const size_t room = cap - written;
    std::memset(dst->payload() + written, 0, room < size_t(kvplay::kStandardTailBytes) ? room : size_t(kvplay::kStandardTailBytes));
    return dst;
}

bool kv_write_annexb_to_mp4(uint8_t *data, size_t size)
{
    if (!data || size < 4 || !(data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1))
        return false;
    const uint8_t *end = data + size;
    uint8_t *sc = data;
    while (sc < end) {
        // Relies on start codes of exactly four bytes, since the length takes their place without
        // moving any data: 00 00 00 01 65 88 becomes 00 00 00 02 65 88.
        uint8_t *unit = sc + 4;
        uint8_t *next = const_cast<uint8_t *>(unit < end ? kmp_avc_find_startcode(unit, end) : end);
        const uint32_t len = uint32_t(next - unit);
        sc[0] = uint8_t(len >> 24);
        sc[1] = uint8_t(len >> 16);
        sc[2] = uint8_t(len >> 8);
        sc[3] = uint8_t(len);
        sc = next;
    }
    return true;
}

namespace kvplay {

__Kv_FRAME_S__ *copyToStandardForm(const __Kv_FRAME_S__ *src)
{
    // Measured first, so the block has room for the grown payload and the full zero tail. A null
    // src counts as 0 here and is refused by the conversion, which frees the block again.
    const size_t total = sizeof(KvFrameHead) + standard_payload_size(src) + kStandardTailBytes;
    auto *dst = static_cast<__Kv_FRAME_S__ *>(std::malloc(total));
    if (!dst)
        return nullptr;
    if (!convert_to_standard_frame(dst, total, const_cast<__Kv_FRAME_S__ *>(src), true)) {
        std::free(dst);
        return nullptr;
    }
    return dst;
}

namespace {
// A 2 MiB payload with its head, and the zeroed bytes behind it.
constexpr size_t kRecordConversionBytes = 2097192 + kStandardTailBytes;
} // namespace

void RecordFrameWriter::SetCloudKI(const char *base64)
{
    if (base64)
        m_ki = base64Decode(base64);
}

int RecordFrameWriter::WriteFrameBase(CBaseRecordFile &file, __Kv_FRAME_S__ *frame, int &length)
{
    if (!frame)
        return file.WriteFrame(frame, length);
    // Whether it decrypts or not, the frame is written: one that fails stays as it came.
    if (!m_ki.empty())
        decryptCloudFrame(frame, m_ki);
    if (m_buffer.empty()) {
        try {
            m_buffer.resize(kRecordConversionBytes);
        } catch (const std::bad_alloc &) {
            return -1;
        }
    }
    auto *buf = reinterpret_cast<__Kv_FRAME_S__ *>(m_buffer.data());
    // Without copy_always a frame already in standard form comes back as itself and is written
    // without a copy.
    __Kv_FRAME_S__ *use = convert_to_standard_frame(buf, m_buffer.size(), frame, false);
    if (!use)
        use = frame;
    length = int(use->head.FrameSize) + int(sizeof(KvFrameHead));
    return file.WriteFrame(use, length) >= 0 ? 0 : -1;
}

void RecordFrameWriter::Close()
{
    m_buffer.clear();
    // Clearing alone would keep the capacity of about 2 MiB. The key information stays, and the
    // next frame written makes a new buffer.
    m_buffer.shrink_to_fit();
}

uint64_t pictureBlockBytes(uint64_t width, uint64_t height)
{
    // The sides are checked before their product, and 0 tells the caller that the size is refused.
    if (width == 0 || height == 0 || width > kMaxPictureDimension || height > kMaxPictureDimension
        || width * height > kMaxPicturePixels)
        return 0;
    // Chroma sides round up so that odd pictures keep their last column and row: 5 x 3 gives 3 x 2
    // per chroma plane, thus 15 + 2 * 6 = 27 bytes before the extra.
    const uint64_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    return width * height + 2 * cw * ch + kPictureBlockExtra;
}

} // namespace kvplay
