#include "PictureWriter.h"

#include "record/BaseRecordFile.h"
#include "record/WholeFile.h"

#include "render/SafariRender.h"

#include <libyuv.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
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

bool isJpegPath(const char *path)
{
    const char *dot = CBaseRecordFile::ExtensionOf(path);
    return dot && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0);
}

int imageFormatForPath(const char *path)
{
    const char *dot = CBaseRecordFile::ExtensionOf(path);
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
    const uint64_t w = pic.Width, h = pic.Height;
    if (pictureBlockBytes(w, h) == 0 || !pic.PlaneY)
        return false;
    std::vector<uint8_t> own;
    std::vector<uint8_t> &buf = req.buffer ? *req.buffer : own;
    const uint8_t *data = nullptr;
    size_t length = 0;
    if (req.format == kPng || req.format == kJpeg2000) {
        std::vector<uint8_t> rgb(size_t(w * h * 3));
        if (pic.PlaneU && pic.PlaneV) {
            if (libyuv::J420ToRGB24(pic.PlaneY, int(pic.StrideY), pic.PlaneU, int(pic.StrideUV), pic.PlaneV,
                                    int(pic.StrideUV), rgb.data(), int(w * 3), int(w), int(h)) != 0)
                return false;
        } else {
            for (uint64_t r = 0; r < h; ++r) // packed bottom-up input
                std::memcpy(rgb.data() + r * w * 3, pic.PlaneY + (h - 1 - r) * w * 3, size_t(w * 3));
        }
        for (size_t i = 0; i < rgb.size(); i += 3)
            std::swap(rgb[i], rgb[i + 2]);
        // The renderer's image writer encodes and delivers the pictures of
        // the encoded formats, for snapshots and callbacks alike.
        return CSafariRender::SaveImageWithoutLock(pic, req, rgb.data());
    } else if (req.format == kRawYuv420) {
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
    case kToFile:
        // Whole or not at all: a disk that fills leaves no cut picture.
        return kvrec::writeWholeFile(static_cast<const char *>(req.target), data, length);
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

__Kv_PICTURE_S__ *pictureFromBmp(const uint8_t *data, size_t size)
{
    if (!data || size < size_t(kBmpHead) || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, data + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, data + at, 2); return v; };
    const uint32_t offset = u32(10);
    const int32_t width = int32_t(u32(18));
    const int32_t height = int32_t(u32(22));
    if (width <= 0 || height == 0 || height == INT32_MIN || u16(26) == 0 || u16(28) != 24 || u32(30) != 0)
        return nullptr;
    const uint64_t w = uint64_t(width), h = uint64_t(height < 0 ? -int64_t(height) : height);
    if (pictureBlockBytes(w, h) == 0)
        return nullptr;
    // Rows of a BMP file are padded to four bytes; the image must hold all of them.
    const uint64_t stride = (w * 3 + 3) & ~uint64_t(3);
    if (offset < uint64_t(kBmpHead) || offset > size || (size - offset) / stride < h)
        return nullptr;
    __Kv_PICTURE_S__ *pic = allocPicture(uint32_t(w), uint32_t(h));
    if (!pic)
        return nullptr;
    // libyuv reads bottom-up input when given a negative height.
    const int rows = height > 0 ? -int(h) : int(h);
    if (libyuv::RGB24ToI420(data + offset, int(stride), pic->dec.PlaneY, int(pic->dec.StrideY), pic->dec.PlaneU,
                            int(pic->dec.StrideUV), pic->dec.PlaneV, int(pic->dec.StrideUV), int(w), rows) != 0) {
        freePicture(pic);
        return nullptr;
    }
    std::memset(&pic->head, 0, sizeof pic->head);
    std::memcpy(pic->head.magic, kFrameTag, 4);
    pic->head.frame_type = 'I';
    pic->head.encode_type = 1;
    pic->head.video.width = uint16_t(w);
    pic->head.video.height = uint16_t(h);
    pic->head.video.frame_rate = 25;
    pic->dec.PixelFormat = 1;
    pic->dec.reserved2 = 1;  // marks the placeholder
    return pic;
}

} // namespace kvplay
