#pragma once
// Aids of the renderer tests: PNG files built chunk by chunk (independent of
// the decoder under test), synthetic I420 pictures and the limited-range
// colour formulas written out from the standards.
#include "KvVideoSink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rtest {

struct PngLayout {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t depth = 8;
    uint8_t colorType = 2;           // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    std::vector<uint8_t> rows;       // unfiltered rows, without the filter byte
    std::vector<uint8_t> palette;    // RGB triples
    std::vector<uint8_t> trns;       // transparency chunk, when not empty
};
std::vector<uint8_t> makePng(const PngLayout &layout);

// I420 picture with padded rows (strides larger than the widths).
struct I420 {
    int width = 0;
    int height = 0;
    int strideY = 0;
    int strideUV = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};
// Vertical colour bars: bar i has (Y, U, V) = bars[i], each bar the same width.
I420 makeBars(int width, int height, const std::vector<std::array<uint8_t, 3>> &bars, int padding);

// The picture as the renderers take it (planes borrowed from p).
inline kv::VideoPicture view(const I420 &p)
{
    kv::VideoPicture v;
    v.width = p.width;
    v.height = p.height;
    v.y = p.y.data();
    v.u = p.u.data();
    v.v = p.v.data();
    v.stride_y = p.strideY;
    v.stride_uv = p.strideUV;
    return v;
}

// R, G, B of limited-range YUV by the BT.601 (hd false) or BT.709 formula.
std::array<double, 3> limitedRangeRgb(bool hd, double y, double u, double v);

// Writes RGBA rows as a PNG picture for a reviewer (in the test picture folder).
void savePicture(const std::string &name, const std::vector<uint8_t> &rgba, int width, int height);

} // namespace rtest
