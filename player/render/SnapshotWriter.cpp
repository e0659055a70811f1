/*
 * Turns packed RGB rows into PNG, JPEG or JPEG 2000 bytes in memory, then passes them to a file or
 * a callback. SaveRgbImage is the entry both renderers forward to: it checks the picture, picks
 * the byte buffer and branches on the delivery. For a file, snapshotFileFor chooses the encoder
 * from the path and format code, and the file is written only after encoding succeeded. For the
 * two callback deliveries the bytes are PNG whatever the format code says. The encoders share no
 * state and report failure by returning false.
 */
#include "render/SnapshotWriter.h"

#include "play/KvPlayTypes.h"
#include "play/PictureWriter.h"
#include "record/WholeFile.h"
#include "render/AppleRender.h"
#include "render/SafariRender.h"

#include <openjpeg.h>
#include <png.h>
// jpeglib.h needs the size types declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace kv_render {

namespace {
constexpr int kJpegQuality = 90;

// mgr must stay the first member: libjpeg only holds a pointer to it, and jpegFail casts that
// pointer back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Takes the place of libjpeg's default handler, which ends the process. An error_exit handler must
// not return to the library, so this one jumps to the setjmp in encodeJpeg.
void jpegFail(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
}

// A growable file in memory for OpenJPEG's output. The stream may move pos back to rewrite earlier
// bytes, so the end of the data is bytes.size(), not pos.
struct MemStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

OPJ_SIZE_T memWrite(void *buf, OPJ_SIZE_T n, void *user)
{
    auto *m = static_cast<MemStream *>(user);
    // Only a write past the end grows the vector. With 100 bytes held and pos at 90, writing 20
    // makes the size 110, while writing 4 overwrites in place and leaves it at 100.
    if (m->pos + n > m->bytes.size())
        m->bytes.resize(m->pos + n);
    std::memcpy(m->bytes.data() + m->pos, buf, n);
    m->pos += n;
    return n;
}

OPJ_OFF_T memSkip(OPJ_OFF_T n, void *user)
{
    auto *m = static_cast<MemStream *>(user);
    // A backward skip may reach the start but not pass it: from pos 10, -10 is accepted and -11
    // returns -1 with pos unchanged. A forward skip past the end fills the gap with zeros.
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
    // Without an output buffer this call only reports the size needed; the second call encodes
    // again into a buffer of that size.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb, width * 3, nullptr) || size == 0) {
        png_image_free(&img);
        return false;
    }
    out.resize(size);
    const bool ok = png_image_write_to_memory(&img, out.data(), &size, 0, rgb, width * 3, nullptr) != 0;
    png_image_free(&img);
    // The second call sets size to the bytes really written, so the vector is cut to it. A failure
    // empties the vector, so no partial PNG is handed on.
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
    // Stops at six levels or when the shorter side would shrink to nothing. A side of 1080 reaches
    // 6; a side of 5 gives 2, 1, 0 when shifted by 1, 2, 3, so it stops at 3.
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
    // OpenJPEG wants one plane per component, so the interleaved pixels are split: green sample i
    // comes from rgb[i * 3 + 1].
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
        // The null free callback leaves mem owned by this function. The stream is destroyed before
        // the bytes are moved out, so nothing refers to mem by then.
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
    // libjpeg allocates the output itself and may replace the block as it grows, so mem and
    // memSize are final only after jpeg_finish_compress. Destroying cinfo does not release the
    // block; it needs its own free.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before this call. They also reset the
    // quantisation tables, so the quality has to be set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    // libjpeg advances next_scanline as it takes rows, which makes it both the loop counter and
    // the row index.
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
    // JPEG 2000 bytes under a ".jpg" name (the client's JPEG capture type and
    // alarm captures) open in no ordinary viewer, nor in the client's own
    // file pages: those names get baseline JPEG.
    return kvplay::isJpegPath(path) ? SnapshotFile::Jpeg : SnapshotFile::Jpeg2000;
}

bool SaveRgbImage(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param, const uint8_t *rgb)
{
    assert(rgb && "rgb_data");
    if (!rgb)
        return false;
    const int w = int(frame.Width);
    const int h = int(frame.Height);
    // The size is checked here, before the encoders cast it to unsigned types, where a negative
    // value would turn into a huge one.
    if (w <= 0 || h <= 0)
        return false;
    // A caller that saves picture after picture hands its own buffer.
    std::vector<uint8_t> own;
    std::vector<uint8_t> &bytes = param.buffer ? *param.buffer : own;
    switch (param.delivery) {
    case kvplay::kToFile: {
        const char *path = static_cast<const char *>(param.target);
        if (!path || !*path)
            return false;
        bool ok = false;
        switch (snapshotFileFor(path, param.format)) {
        case SnapshotFile::Png:
            ok = encodePng(rgb, w, h, bytes);
            break;
        case SnapshotFile::Jpeg:
            ok = encodeJpeg(rgb, w, h, bytes);
            break;
        case SnapshotFile::Jpeg2000:
            ok = encodeJpeg2000(rgb, w, h, bytes);
            break;
        }
        // No truncated picture is left behind, nor an earlier one cut.
        return ok && kvrec::writeWholeFile(path, bytes.data(), bytes.size());
    }
    case kvplay::kToBuffer:
    case kvplay::kToCallback: {
        // The callback runs before this function returns. Without a buffer from the caller the
        // bytes live in a local vector, so a receiver that wants them later has to copy them.
        if (!param.target || !encodePng(rgb, w, h, bytes))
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

// Both renderers offer the one writer; the player core hands it its pictures.
bool CAppleRender::SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param,
                                        const uint8_t *rgb)
{
    return kv_render::SaveRgbImage(frame, param, rgb);
}

bool CSafariRender::SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param,
                                         const uint8_t *rgb)
{
    return kv_render::SaveRgbImage(frame, param, rgb);
}
