#pragma once
// Standard form of video frames: H.264/H.265 payloads as Annex B with only
// 4-byte start codes, and the payload layout conversions the decoder uses.
#include "KvPlayTypes.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

class CBaseRecordFile;

// Payload length of the frame's standard form (grown by one byte per 3-byte
// start code that needs rewriting); FrameSize for frames that stay as they are.
size_t standard_payload_size(const __Kv_FRAME_S__ *src);

// Brings src into standard form in dst (dst_len bytes in all). Returns dst when
// dst was filled, src when nothing needed writing and copy_always is false, and
// null when dst is too small for the result (nothing is written past dst_len).
// The bytes behind a filled frame are zeroed up to 64, never past dst_len.
__Kv_FRAME_S__ *convert_to_standard_frame(__Kv_FRAME_S__ *dst, size_t dst_len, __Kv_FRAME_S__ *src,
                                          bool copy_always);

// Start codes to 4-byte big-endian lengths in place; false (buffer untouched)
// unless the buffer begins with 00 00 00 01.
bool kv_write_annexb_to_mp4(uint8_t *data, size_t size);

namespace kvplay {
// A new block (system allocator) holding the frame's standard form followed by
// 64 zero bytes; null when the allocation fails.
__Kv_FRAME_S__ *copyToStandardForm(const __Kv_FRAME_S__ *src);
inline void freeFrame(__Kv_FRAME_S__ *f) { std::free(f); }

// How every writer of record files hands a frame over (a record file made
// through the player's entry points, a file conversion): frames that came
// encrypted with the cloud key are decrypted in place, H.264/H.265 payloads
// are brought into standard form through a buffer made at the first frame.
class RecordFrameWriter {
public:
    // The cloud key information, Base64; a null text leaves it as it was.
    void SetCloudKI(const char *base64);
    // 0 when file took the frame, else -1; length becomes the size handed to
    // WriteFrame. A frame too large for the buffer in standard form is
    // written as it came.
    int WriteFrameBase(CBaseRecordFile &file, __Kv_FRAME_S__ *frame, int &length);
    // The buffer goes with the file it served.
    void Close();

private:
    std::vector<uint8_t> m_ki;
    std::vector<uint8_t> m_buffer;
};
} // namespace kvplay
