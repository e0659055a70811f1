#pragma once
// The image writer of the renderers, the one every snapshot and capture
// callback of the player goes through: 24-bit RGB rows encoded as PNG, JPEG
// or JPEG 2000, written to a file or handed to a capture callback. It is
// built into the player core (the renderers link it from there).
#include <cstdint>
#include <vector>

namespace kvplay {
struct _CAPTURE_CALLBACK_PARAM_;
}
struct __Kv_DEC_FRAME_S__;

namespace kv_render {

// The picture file format for a path and the caller's format code: code 2
// (JPEG family) gives baseline JPEG for ".jpg"/".jpeg", JPEG 2000 otherwise.
enum class SnapshotFile { Png = 1, Jpeg = 2, Jpeg2000 = 3 };
SnapshotFile snapshotFileFor(const char *path, int formatCode);

// Tightly packed R, G, B rows, top row first, as a PNG or JP2 image.
bool encodePng(const uint8_t *rgb, int width, int height, std::vector<uint8_t> &out);
bool encodeJpeg2000(const uint8_t *rgb, int width, int height, std::vector<uint8_t> &out);
// Baseline JPEG (quality 90) of the same rows.
bool encodeJpeg(const uint8_t *rgb, int width, int height, std::vector<uint8_t> &out);

// Delivery 3 writes a file, 1 and 2 hand PNG bytes to the callback; other
// deliveries produce nothing. rgb holds width x height pixels of 3 bytes. A
// file that could not be written whole is removed.
bool SaveRgbImage(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param, const uint8_t *rgb);

} // namespace kv_render
