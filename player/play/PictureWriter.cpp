#include "PictureWriter.h"

#include "record/BaseRecordFile.h"

#include <libyuv.h>
#include <openjpeg.h>
#include <png.h>
// jpeglib.h needs the size types declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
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
constexpr int kJpegQuality = 90;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
}

struct MemStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

OPJ_SIZE_T memWrite(void *buf, OPJ_SIZE_T n, void *user)
{
    auto *m = static_cast<MemStream *>(user);
    if (m->pos + n > m->bytes.size())
        m->bytes.resize(m->pos + n);
    std::memcpy(m->bytes.data() + m->pos, buf, n);
    m->pos += n;
    return n;
}

OPJ_OFF_T memSkip(OPJ_OFF_T n, void *user)
{
    auto *m = static_cast<MemStream *>(user);
    if (n < 0 && size_t(-n) > m->pos)
        return -1;
    m->pos = size_t(OPJ_OFF_T(m->pos) + n);
    if (m->pos > m->bytes.size())
        m->bytes.resize(m->pos);
    return n;
}

OPJ_BOOL memSeek(OPJ_OFF_T n, void *user)
{
    auto *m = static_cast<MemStream *>(user);
    if (n < 0)
        return OPJ_FALSE;
    m->pos = size_t(n);
    if (m->pos > m->bytes.size())
        m->bytes.resize(m->pos);
    return OPJ_TRUE;
}
} // namespace

bool encodePng(const uint8_t *rgb, int width, int height, std::vector<uint8_t> &out)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb, width * 3, nullptr) || size == 0) {
        png_image_free(&img);
        return false;
    }
    out.resize(size);
    const bool ok = png_image_write_to_memory(&img, out.data(), &size, 0, rgb, width * 3, nullptr) != 0;
    png_image_free(&img);
    out.resize(ok ? size : 0);
    return ok;
}

bool encodeJpeg2000(const uint8_t *rgb, int width, int height, std::vector<uint8_t> &out)
{
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;  // lossless
    params.cp_disto_alloc = 1;
    // Each resolution level halves the picture: small pictures get fewer.
    int levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) > 0)
        ++levels;
    params.numresolution = levels;
    opj_image_cmptparm_t comps[3];
    std::memset(comps, 0, sizeof comps);
    for (auto &c : comps) {
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(width);
        c.h = OPJ_UINT32(height);
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t *img = opj_image_create(3, comps, OPJ_CLRSPC_SRGB);
    if (!img)
        return false;
    img->x0 = img->y0 = 0;
    img->x1 = OPJ_UINT32(width);
    img->y1 = OPJ_UINT32(height);
    const size_t n = size_t(width) * size_t(height);
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < n; ++i)
            img->comps[c].data[i] = rgb[i * 3 + size_t(c)];
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    MemStream mem;
    opj_stream_t *stream = opj_stream_default_create(OPJ_FALSE);
    bool ok = codec && stream && opj_setup_encoder(codec, &params, img);
    if (ok) {
        opj_stream_set_write_function(stream, memWrite);
        opj_stream_set_skip_function(stream, memSkip);
        opj_stream_set_seek_function(stream, memSeek);
        opj_stream_set_user_data(stream, &mem, nullptr);
        ok = opj_start_compress(codec, img, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    }
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(img);
    if (ok)
        out = std::move(mem.bytes);
    return ok && !out.empty();
}

bool encodeJpeg(const uint8_t *rgb, int width, int height, std::vector<uint8_t> &out)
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
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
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
        // Callbacks always get PNG; only a file holds the JPEG family, as
        // JPEG when its name says so.
        bool ok = false;
        if (req.delivery != kToFile || req.format == kPng)
            ok = encodePng(rgb.data(), int(w), int(h), buf);
        else if (isJpegPath(static_cast<const char *>(req.target)))
            ok = encodeJpeg(rgb.data(), int(w), int(h), buf);
        else
            ok = encodeJpeg2000(rgb.data(), int(w), int(h), buf);
        if (!ok)
            return false;
        data = buf.data();
        length = buf.size();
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
