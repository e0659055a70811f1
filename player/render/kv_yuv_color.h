#pragma once
// The one YUV to RGB conversion of every video view (plain, legacy and
// fisheye): the matrix of the picture's colour standard applied to
// limited-range samples (luma 16..235, chroma 16..240), as cameras send them.
#include "render/kv_gl.h"

#include <cstdint>

namespace kv_render {

enum class YuvStandard : int32_t {
    Bt601 = 1,  // standard definition
    Bt709 = 2,  // high definition
};

enum class YuvRange : int32_t {
    Limited = 1,  // luma 16..235, chroma 16..240 (video)
    Full = 2,     // 0..255 (JPEG-style sources)
};

struct YuvColor {
    YuvStandard standard = YuvStandard::Bt601;
    YuvRange range = YuvRange::Limited;
    bool operator==(const YuvColor &o) const { return standard == o.standard && range == o.range; }
    bool operator!=(const YuvColor &o) const { return !(*this == o); }
};

// Pictures that say nothing about their colour: BT.709 from 1280 x 720 up
// (high-definition streams), BT.601 below; always limited range.
YuvColor yuvColorForSize(int width, int height);
// The colour a picture declares (matrix 1 BT.601 / 2 BT.709, range 1 limited /
// 2 full; 0 unknown), completed from its size where it declares nothing.
YuvColor yuvColorFor(int width, int height, int declaredMatrix, int declaredRange);

// rgb = matrix * (yuv - offset), samples and results in 0..1; matrix row-major.
struct YuvCoefficients {
    float matrix[9];
    float offset[3];
};
YuvCoefficients yuvCoefficients(const YuvColor &color);

// GLSL (version 150) declaring the uniforms "kv_yuv_matrix" (mat3) and
// "kv_yuv_offset" (vec3) and the function
//   vec3 kv_yuv_to_rgb(float y, float u, float v)
// with samples as read from single-channel textures. Paste it into a fragment
// shader after the "#version" line and load the uniforms with
// loadYuvUniforms() while the program is in use.
const char *yuvToRgbGlsl();
// false when the program lacks either uniform.
bool loadYuvUniforms(GLuint program, const YuvColor &color);

// The same arithmetic on the CPU, rounded and clamped to 0..255 (reference
// for tests and for code that converts without a GPU).
void yuvToRgb(const YuvColor &color, uint8_t y, uint8_t u, uint8_t v, uint8_t rgb[3]);

} // namespace kv_render
