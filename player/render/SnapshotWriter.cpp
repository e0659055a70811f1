#include "render/SnapshotWriter.h"

#include "play/KvPlayTypes.h"
#include "play/PictureWriter.h"
#include "render/AppleRender.h"

#include <jpeglib.h>

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kv_render {

namespace {

constexpr int kJpegQuality = 90;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
}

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

bool encodeJpeg(const uint8_t *rgb, int width, int height, int quality, std::vector<uint8_t> &out)
{
    if (!rgb || width <= 0 || height <= 0)
        return false;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char *mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + rowBytes * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(mem, mem + memSize);
    std::free(mem);
    return true;
}

SnapshotFile snapshotFileFor(const char *path, int formatCode)
{
    if (formatCode != kvplay::kJpeg2000)
        return SnapshotFile::Png;
    const char *dot = path ? std::strrchr(path, '.') : nullptr;
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    if (dot && (!slash || dot > slash) && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0))
        return SnapshotFile::Jpeg;
    return SnapshotFile::Jpeg2000;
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
            ok = encodeJpeg(rgb, w, h, kJpegQuality, bytes);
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
