#include "PictureWriter.h"

#include <libyuv.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace kvplay {

namespace {
void put32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
void put16(uint8_t *p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
constexpr int kBmpHead = 54;
} // namespace

int imageFormatForPath(const char *path)
{
    const char *dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return -1;
    const char *ext = dot + 1;
    if (std::strcmp(ext, "bmp") == 0)
        return kBmp;
    if (std::strcmp(ext, "png") == 0)
        return kPng;
    if (std::strcmp(ext, "rgb24") == 0)
        return kRawRgb24;
    if (std::strcmp(ext, "yuv420") == 0)
        return kRawYuv420;
    return kJpeg2000;
}

bool SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &pic, _CAPTURE_CALLBACK_PARAM_ &req)
{
    if (req.delivery == kToFile) {
        req.format = imageFormatForPath(static_cast<const char *>(req.target));
        if (req.format < 0)
            return false;
    }
    if (req.format == kPng || req.format == kJpeg2000)
        return false; // the renderer module's encoder is not part of this library
    const uint64_t w = pic.Width, h = pic.Height;
    if (pictureBlockBytes(w, h) == 0 || !pic.PlaneY)
        return false;
    std::vector<uint8_t> buf;
    const uint8_t *data = nullptr;
    size_t length = 0;
    if (req.format == kRawYuv420) {
        if (!pic.PlaneU || !pic.PlaneV)
            return false;
        const size_t y = size_t(pic.StrideY) * h, c = size_t(pic.StrideUV) * (h / 2);
        buf.resize(y + 2 * c);
        std::memcpy(buf.data(), pic.PlaneY, y);
        std::memcpy(buf.data() + y, pic.PlaneU, c);
        std::memcpy(buf.data() + y + c, pic.PlaneV, c);
        data = buf.data();
        length = buf.size();
    } else if (req.format == kBmp || req.format == kRawRgb24) {
        buf.resize(size_t(w * h * 3) + kBmpHead);
        uint8_t *px = buf.data() + kBmpHead;
        if (pic.PlaneU && pic.PlaneV) {
            // Full-range BT.601, B-G-R byte order in memory.
            if (libyuv::J420ToRGB24(pic.PlaneY, int(pic.StrideY), pic.PlaneU, int(pic.StrideUV), pic.PlaneV,
                                    int(pic.StrideUV), px, int(w * 3), int(w), int(h)) != 0)
                return false;
        } else {
            for (uint64_t r = 0; r < h; ++r) // packed bottom-up input
                std::memcpy(px + r * w * 3, pic.PlaneY + (h - 1 - r) * w * 3, size_t(w * 3));
        }
        uint8_t *b = buf.data();
        std::memset(b, 0, kBmpHead);
        b[0] = 'B';
        b[1] = 'M';
        put32(b + 2, uint32_t(w * h * 3 + kBmpHead));
        put32(b + 10, kBmpHead);
        put32(b + 14, 40);
        put32(b + 18, uint32_t(w));
        put32(b + 22, uint32_t(-int32_t(h)));
        put16(b + 26, 1);
        put16(b + 28, 24);
        put32(b + 34, uint32_t(w * h * 3));
        data = req.format == kBmp ? buf.data() : px;
        length = req.format == kBmp ? buf.size() : size_t(w * h * 3);
    } else {
        return false;
    }
    switch (req.delivery) {
    case kToFile: {
        FILE *f = std::fopen(static_cast<const char *>(req.target), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(data, 1, length, f) == length;
        return std::fclose(f) == 0 && ok;
    }
    case kToCallback:
        if (!req.target)
            return false;
        reinterpret_cast<CaptureCallback>(req.target)(const_cast<uint8_t *>(data), int(length), req.time, req.user);
        return true;
    case kToBuffer:
        if (!req.target)
            return false;
        reinterpret_cast<CaptureBufferCallback>(req.target)(const_cast<uint8_t *>(data), unsigned(length), req.format,
                                                            req.user);
        return true;
    default:
        return false;
    }
}

} // namespace kvplay
