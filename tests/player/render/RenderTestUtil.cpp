/*
 * Builds the input and the expected values of the picture tests in memory. A PNG is put together
 * as signature and chunks, with zlib supplying the checksums and the compressed pixel data. The
 * I420 bars and the YUV formula give known pictures and colours to compare with. The functions
 * share no state and can be called in any order.
 */
#include "RenderTestUtil.h"

#include "KvTestSupport.h"

#include <QDir>
#include <QImage>

#include <zlib.h>

namespace rtest {

namespace {
// PNG stores its numbers with the most significant byte first, so the shifts fix the order
// whatever the host's is.
void put32(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length.
void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data)
{
    put32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}
} // namespace

std::vector<uint8_t> makePng(const PngLayout &s)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, s.width);
    put32(ihdr, s.height);
    ihdr.push_back(s.depth);
    ihdr.push_back(s.colorType);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    chunk(out, "IHDR", ihdr);
    // PNG wants the palette before the transparency chunk, and both before IDAT.
    if (!s.palette.empty())
        chunk(out, "PLTE", s.palette);
    if (!s.trns.empty())
        chunk(out, "tRNS", s.trns);
    // The row length comes from the data, not from width and depth, so rows must hold height rows
    // of equal length. A height of 0 avoids the division.
    const size_t rowBytes = s.height ? s.rows.size() / s.height : 0;
    std::vector<uint8_t> raw;
    for (uint32_t r = 0; r < s.height; ++r) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), s.rows.begin() + long(r * rowBytes), s.rows.begin() + long((r + 1) * rowBytes));
    }
    // compress() takes the room available in size and leaves the length used there, so the buffer
    // is cut afterwards.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, raw.data(), uLong(raw.size()));
    z.resize(size);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

I420 makeBars(int width, int height, const std::vector<std::array<uint8_t, 3>> &bars, int padding)
{
    I420 p;
    p.width = width;
    p.height = height;
    p.strideY = width + padding;
    // Chroma sizes round up, so an odd last column or row still has a sample.
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    p.strideUV = cw + padding / 2;
    p.y.assign(size_t(p.strideY) * height, 0xee);  // padding bytes must never show
    p.u.assign(size_t(p.strideUV) * ch, 0x11);
    p.v.assign(size_t(p.strideUV) * ch, 0x11);
    // bars must not be empty. With 4 bars over 8 columns, column 3 gives 3 * 4 / 8 = 1, the second
    // bar.
    const int n = int(bars.size());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            p.y[size_t(r) * p.strideY + c] = bars[size_t(c * n / width)][0];
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) {
            // A chroma sample takes the bar of the left one of the two luma columns it covers.
            const auto &b = bars[size_t(std::min(width - 1, c * 2) * n / width)];
            p.u[size_t(r) * p.strideUV + c] = b[1];
            p.v[size_t(r) * p.strideUV + c] = b[2];
        }
    return p;
}

std::array<double, 3> limitedRangeRgb(bool hd, double y, double u, double v)
{
    // E'y = (Y - 16) / 219, E'cb = (U - 128) / 224, E'cr = (V - 128) / 224
    const double kr = hd ? 0.2126 : 0.299;
    const double kb = hd ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    const double ey = (y - 16.0) / 219.0;
    const double cb = (u - 128.0) / 224.0;
    const double cr = (v - 128.0) / 224.0;
    const double r = ey + 2.0 * (1.0 - kr) * cr;
    const double b = ey + 2.0 * (1.0 - kb) * cb;
    // Green is solved from ey = kr * r + kg * g + kb * b, so r and b must still be unclamped here.
    const double g = (ey - kr * r - kb * b) / kg;
    auto clamp = [](double x) { return std::min(255.0, std::max(0.0, x * 255.0)); };
    return {clamp(r), clamp(g), clamp(b)};
}

void savePicture(const std::string &name, const std::vector<uint8_t> &rgba, int width, int height)
{
    // A buffer too short for the size is skipped silently, because QImage reads the caller's bytes
    // without copying or checking them.
    if (rgba.size() < size_t(width) * height * 4)
        return;
    // Shown as the screen would: blended pixels keep their colour, not their alpha.
    QImage img(rgba.data(), width, height, width * 4, QImage::Format_RGBX8888);
    QDir().mkpath(kvtest::pictureDir());
    img.save(QDir(kvtest::pictureDir()).filePath(QString::fromStdString(name) + ".png"));
}

} // namespace rtest
