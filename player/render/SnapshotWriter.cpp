#include "render/SnapshotWriter.h"

#include "play/KvPlayTypes.h"
#include "play/PictureWriter.h"
#include "render/AppleRender.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv_render {

namespace {

bool writeFile(const char *path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::remove(path);  // no truncated picture is left behind
        return false;
    }
    return true;
}

} // namespace

SnapshotFile snapshotFileFor(const char *path, int formatCode)
{
    if (formatCode != kvplay::kJpeg2000)
        return SnapshotFile::Png;
    return kvplay::isJpegPath(path) ? SnapshotFile::Jpeg : SnapshotFile::Jpeg2000;
}

bool SaveRgbImage(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param, const uint8_t *rgb)
{
    assert(rgb && "rgb_data");
    if (!rgb)
        return false;
    const int w = int(frame.Width);
    const int h = int(frame.Height);
    if (w <= 0 || h <= 0)
        return false;
    std::vector<uint8_t> bytes;
    switch (param.delivery) {
    case kvplay::kToFile: {
        const char *path = static_cast<const char *>(param.target);
        if (!path || !*path)
            return false;
        bool ok = false;
        switch (snapshotFileFor(path, param.format)) {
        case SnapshotFile::Png:
            ok = kvplay::encodePng(rgb, w, h, bytes);
            break;
        case SnapshotFile::Jpeg:
            ok = kvplay::encodeJpeg(rgb, w, h, bytes);
            break;
        case SnapshotFile::Jpeg2000:
            ok = kvplay::encodeJpeg2000(rgb, w, h, bytes);
            break;
        }
        return ok && writeFile(path, bytes);
    }
    case kvplay::kToBuffer:
    case kvplay::kToCallback: {
        if (!param.target || !kvplay::encodePng(rgb, w, h, bytes))
            return false;
        if (param.delivery == kvplay::kToBuffer)
            reinterpret_cast<kvplay::CaptureBufferCallback>(param.target)(bytes.data(), unsigned(bytes.size()),
                                                                          param.format, param.user);
        else
            reinterpret_cast<kvplay::CaptureCallback>(param.target)(bytes.data(), int(bytes.size()), param.time,
                                                                    param.user);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kv_render

bool CAppleRender::SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param,
                                        const uint8_t *rgb)
{
    return kv_render::SaveRgbImage(frame, param, rgb);
}
