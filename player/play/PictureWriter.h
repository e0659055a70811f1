#pragma once
// Decoded pictures written out as images: BMP, raw 24-bit colour or raw
// YUV 4:2:0, PNG, JPEG or JPEG 2000 (JP2 file), to a file or to a caller's
// callback. A file named .jpg or .jpeg always holds baseline JPEG, whatever
// format code asked for it: readers go by the name.
#include "KvPlayTypes.h"

#include <cstdint>
#include <vector>

namespace kvplay {

enum ImageFormat { kBmp = 0, kPng = 1, kJpeg2000 = 2, kRawRgb24 = 3, kRawYuv420 = 4 };
enum ImageDelivery { kToBuffer = 1, kToCallback = 2, kToFile = 3 };

typedef void (*CaptureCallback)(void *data, int length, uint64_t time, void *user);
typedef void (*CaptureBufferCallback)(unsigned char *data, unsigned int length, int format, void *user);

struct _CAPTURE_CALLBACK_PARAM_ {
    int delivery = 0;
    void *target = nullptr;  // callback (deliveries 1, 2) or path (3)
    void *user = nullptr;
    int format = 0;
    uint64_t time = 0;
    // The image is made in this buffer when given, so a caller that saves
    // picture after picture reuses one allocation (its pages stay mapped).
    std::vector<uint8_t> *buffer = nullptr;
};

// Format of a path's extension ("bmp", "png", "rgb24", "yuv420"; others the
// JPEG family: see isJpegPath); -1 when the file name has no extension
// (a dot in a folder's name is none).
int imageFormatForPath(const char *path);
// True when the file name (after the last '/') ends in ".jpg" or ".jpeg", in
// any case: such a file gets baseline JPEG, other JPEG-family names JPEG 2000.
bool isJpegPath(const char *path);
// A picture (head "KvFm", type 'I', 25 frames a second) of a 24-bit uncompressed
// BMP file image, either row order; null for anything else or a damaged image.
__Kv_PICTURE_S__ *pictureFromBmp(const uint8_t *data, size_t size);
// Writes the picture as the record asks; false when it could not. PNG and
// the JPEG family go through the renderers' image writer (SnapshotWriter.h).
bool SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &picture, _CAPTURE_CALLBACK_PARAM_ &request);

} // namespace kvplay
