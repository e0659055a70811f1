#pragma once
// Decoded pictures written out as images: BMP, raw 24-bit colour or raw
// YUV 4:2:0, to a file or to a caller's callback. PNG and JPEG 2000 belong to
// the renderer module's image writer and are refused until it exists.
#include "KvPlayTypes.h"

#include <cstdint>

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
};

// Format of a path's extension ("bmp", "png", "rgb24", "yuv420"; others JPEG 2000); -1 without '.'.
int imageFormatForPath(const char *path);
// Writes the picture as the record asks; false when it could not.
bool SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &picture, _CAPTURE_CALLBACK_PARAM_ &request);

} // namespace kvplay
