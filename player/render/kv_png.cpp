/*
 * Decodes a PNG held in memory into one malloc block: reserved header room, then the pixel rows,
 * then a table of row pointers used while reading. load_dll must have been called first, since
 * read_from_memory returns null until the flag is set. libpng pulls its input through
 * png_read_data, and errors raised inside the library come back to the setjmp in read_from_memory,
 * which releases everything and returns null.
 */
#include "render/kv_png.h"

#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

bool kv_png::s_png_init_success = false;

namespace {

constexpr size_t kSignatureBytes = 8;
// Larger pictures cannot be drawn as one texture anyway; refusing them keeps a
// forged header from sizing a huge allocation.
constexpr uint32_t kMaxPictureSide = 16384;

struct MemorySource {
    const uint8_t *data;
    size_t length;
    size_t pos;
};

void png_read_data(png_structp png, png_bytep out, png_size_t count)
{
    auto *src = static_cast<MemorySource *>(png_get_io_ptr(png));
    // pos never exceeds length, so the subtraction cannot wrap, whereas pos + count could. With
    // length 100 and pos 90, a count of 10 passes and 11 raises an error. png_error does not
    // return.
    if (!src || count > src->length - src->pos)
        png_error(png, "read past the end of the data");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void quietWarning(png_structp, png_const_charp) {}

} // namespace

int kv_png::load_dll(const char *)
{
    s_png_init_success = true;
    return 0;
}

int kv_png::unload_dll() { return 0; }

kv_png_picture *kv_png::read_from_memory(const void *data, size_t length, size_t headerSize)
{
    if (!s_png_init_success || !data || length < kSignatureBytes ||
        png_sig_cmp(static_cast<png_const_bytep>(data), 0, kSignatureBytes) != 0)
        return nullptr;
    // The head is written at the start of the block, so the reserved room is never smaller than
    // kv_png_picture, even when the caller asks for 0.
    if (headerSize < sizeof(kv_png_picture))
        headerSize = sizeof(kv_png_picture);

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png) {
        std::fputs("Couldn't allocate memory for PNG file or incompatible PNG dll", stdout);
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fputs("Couldn't create image information for PNG file", stdout);
        return nullptr;
    }
    MemorySource src{static_cast<const uint8_t *>(data), length, 0};
    // Touched after setjmp and read after a longjmp: keep them in memory.
    uint8_t *volatile block = nullptr;
    const char *volatile message = "Error reading the PNG file.";
    // Errors from libpng and the png_error calls below land here. block is null until it is
    // allocated, which free accepts, and message holds the text last assigned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(block);
        std::fputs(message, stdout);
        return nullptr;
    }
    png_set_read_fn(png, &src, png_read_data);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        png_error(png, "picture too large");
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) && colorType == PNG_COLOR_TYPE_PALETTE) {
        png_bytep trans = nullptr;
        int numTrans = 0;
        png_get_tRNS(png, info, &trans, &numTrans, nullptr);
        // Transparency values {0, 255, 255} keep one byte of palette index per pixel; {0, 0} or
        // {128} expand the picture to RGBA.
        int zeros = 0;
        bool binary = true;
        for (int i = 0; i < numTrans; ++i) {
            if (trans[i] == 0)
                ++zeros;
            else if (trans[i] != 255)
                binary = false;
        }
        // At most one fully transparent index keeps the palette; anything else needs real alpha.
        if (!binary || zeros > 1)
            png_set_expand(png);
    }
    // Two channels become four, so the alpha flag set at the end, which tests for 4 channels, also
    // holds for grey pictures with alpha.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Applies the transformations requested above. The channel count must be read after this call,
    // or the rows would be sized for the stored format instead of the decoded one.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    const uint32_t channels = png_get_channels(png, info);
    // Rounds up to a multiple of 4: 5 RGB pixels take 15 bytes and get a row of 16.
    const size_t rowBytes = (size_t(width) * channels + 3) / 4 * 4;
    // headerSize can be any number, so the end of the pixels is rounded up to the alignment a
    // pointer needs before the row table starts.
    const size_t pointersAt = (headerSize + rowBytes * height + alignof(png_bytep) - 1) / alignof(png_bytep) *
                              alignof(png_bytep);
    const size_t total = pointersAt + sizeof(png_bytep) * height;
    block = static_cast<uint8_t *>(std::malloc(total));
    if (!block) {
        message = "Out of memory";
        png_error(png, "out of memory");
    }
    std::memset(block, 0, headerSize);
    uint8_t *rows = block + headerSize;
    auto **rowPointers = reinterpret_cast<png_bytep *>(block + pointersAt);
    for (uint32_t r = 0; r < height; ++r)
        rowPointers[r] = rows + rowBytes * r;
    png_read_image(png, rowPointers);
    png_destroy_read_struct(&png, &info, nullptr);

    auto *pic = reinterpret_cast<kv_png_picture *>(block);
    pic->data = rows;
    pic->width = width;
    pic->height = height;
    pic->stride = uint32_t(rowBytes);
    pic->channels = channels;
    pic->alpha = channels == 4 ? 1 : 0;
    return pic;
}
