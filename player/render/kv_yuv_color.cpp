/*
 * Chooses the colour standard and range of a picture and converts its YUV samples to RGB, either
 * in a shader or on the CPU. yuvColorFor starts from the guess by size and lets valid declared
 * values override it. yuvCoefficients turns the result into a matrix and offset, which
 * loadYuvUniforms sends to the GLSL function and yuvToRgb applies directly, so both paths use the
 * same numbers.
 */
#include "render/kv_yuv_color.h"

#include <algorithm>
#include <cmath>

namespace kv_render {

namespace {
constexpr int kHdWidth = 1280;
constexpr int kHdHeight = 720;
constexpr float kLumaBlack = 16.0f / 255.0f;
constexpr float kChromaZero = 128.0f / 255.0f;
// Luma 235 becomes (235 - 16) / 255 * 255 / 219 = 1, and chroma 240 becomes (240 - 128) / 255 *
// 255 / 224 = 0.5.
constexpr float kLumaScale = 255.0f / 219.0f;    // limited luma span 16..235
constexpr float kChromaScale = 255.0f / 224.0f;  // limited chroma span 16..240

const char kGlsl[] =
    "uniform mat3 kv_yuv_matrix;\n"
    "uniform vec3 kv_yuv_offset;\n"
    "vec3 kv_yuv_to_rgb(float y, float u, float v)\n"
    "{\n"
    "    return clamp(kv_yuv_matrix * (vec3(y, u, v) - kv_yuv_offset), 0.0, 1.0);\n"
    "}\n";
} // namespace

YuvColor yuvColorForSize(int width, int height)
{
    YuvColor c;
    // One side is enough: 1280 x 544 counts as high definition, 704 x 576 does not.
    c.standard = (width >= kHdWidth || height >= kHdHeight) ? YuvStandard::Bt709 : YuvStandard::Bt601;
    c.range = YuvRange::Limited;
    return c;
}

YuvColor yuvColorFor(int width, int height, int declaredMatrix, int declaredRange)
{
    YuvColor c = yuvColorForSize(width, height);
    // The two values are judged separately and unknown ones are ignored: 1920 x 1080 with matrix 1
    // and range 0 gives BT.601 from the declaration and keeps the limited range.
    if (declaredMatrix == int(YuvStandard::Bt601) || declaredMatrix == int(YuvStandard::Bt709))
        c.standard = YuvStandard(declaredMatrix);
    if (declaredRange == int(YuvRange::Limited) || declaredRange == int(YuvRange::Full))
        c.range = YuvRange(declaredRange);
    return c;
}

YuvCoefficients yuvCoefficients(const YuvColor &color)
{
    const bool hd = color.standard == YuvStandard::Bt709;
    const float kr = hd ? 0.2126f : 0.299f;
    const float kb = hd ? 0.0722f : 0.114f;
    // The three luma weights add up to 1, so green is the remainder: 0.587 for BT.601 and 0.7152
    // for BT.709.
    const float kg = 1.0f - kr - kb;
    const bool limited = color.range == YuvRange::Limited;
    const float ys = limited ? kLumaScale : 1.0f;
    const float cs = limited ? kChromaScale : 1.0f;
    YuvCoefficients k{};
    // R = Y + 2(1-Kr) V; G = Y - 2Kb(1-Kb)/Kg U - 2Kr(1-Kr)/Kg V; B = Y + 2(1-Kb) U
    const float m[9] = {
        ys, 0.0f,                              2.0f * (1.0f - kr) * cs,
        ys, -2.0f * kb * (1.0f - kb) / kg * cs, -2.0f * kr * (1.0f - kr) / kg * cs,
        ys, 2.0f * (1.0f - kb) * cs,           0.0f,
    };
    std::copy(m, m + 9, k.matrix);
    k.offset[0] = limited ? kLumaBlack : 0.0f;
    k.offset[1] = kChromaZero;
    k.offset[2] = kChromaZero;
    return k;
}

const char *yuvToRgbGlsl() { return kGlsl; }

bool loadYuvUniforms(GLuint program, const YuvColor &color)
{
    if (program == 0)
        return false;
    const GLint m = glGetUniformLocation(program, "kv_yuv_matrix");
    const GLint o = glGetUniformLocation(program, "kv_yuv_offset");
    if (m < 0 || o < 0)
        return false;
    const YuvCoefficients k = yuvCoefficients(color);
    glUniformMatrix3fv(m, 1, GL_TRUE, k.matrix);  // ours is row-major
    glUniform3fv(o, 1, k.offset);
    return true;
}

void yuvToRgb(const YuvColor &color, uint8_t y, uint8_t u, uint8_t v, uint8_t rgb[3])
{
    const YuvCoefficients k = yuvCoefficients(color);
    // Limited grey 126, 128, 128 gives (126 - 16) / 219 = 0.502 in each channel, which rounds to
    // 128. Clamping comes before the cast because saturated samples can leave 0..1.
    const float in[3] = {y / 255.0f - k.offset[0], u / 255.0f - k.offset[1], v / 255.0f - k.offset[2]};
    for (int r = 0; r < 3; ++r) {
        const float x = k.matrix[r * 3] * in[0] + k.matrix[r * 3 + 1] * in[1] + k.matrix[r * 3 + 2] * in[2];
        rgb[r] = uint8_t(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f));
    }
}

} // namespace kv_render
