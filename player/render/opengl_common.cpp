/*
 * Draws video pictures, PNG overlays, lines and rectangles with OpenGL. A kv_texture holds what to
 * draw: textures, vertices, colour, transform and flags telling what changed. A kv_shader holds
 * the program and vertex objects for its type, and its apply_shader sends the changed parts and
 * issues the draw calls. The usual order is set_type, then an upload call, which runs init on
 * first use, then apply_shader, with a GL context current throughout. kv_matrix builds a scale and
 * shift for the video transform.
 */
#include "render/opengl_common.h"

#include "KvVideoSink.h"
#include "render/kv_png.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kQuadFloats = 16;  // four vertices of (x, y, u, v)
// The bottom corners take v = 1 and the top ones v = 0, because the first row uploaded, the top of
// the picture, lies at v = 0. Otherwise the video would appear upside down.
constexpr float kFullQuad[kQuadFloats] = {
    -1.0f, -1.0f, 0.0f, 1.0f,  //
    1.0f,  -1.0f, 1.0f, 1.0f,  //
    1.0f,  1.0f,  1.0f, 0.0f,  //
    -1.0f, 1.0f,  0.0f, 0.0f,
};
constexpr int kInfoLogBytes = 256;

const char kYuvVertex[] =
    "#version 150\n"
    "in vec2 position;\n"
    "in vec2 texcoord;\n"
    "uniform mat4 transform;\n"
    "out vec2 v_texcoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = transform * vec4(position.x, position.y, 0.0, 1.0);\n"
    "    v_texcoord = texcoord;\n"
    "}\n";

// Has no version line of its own: yuvFragment puts that line and the conversion function in front,
// since GLSL wants the version first and the function before its use.
const char kYuvFragmentMain[] =
    "in vec2 v_texcoord;\n"
    "out vec4 fragColor;\n"
    "uniform sampler2D s_textureY;\n"
    "uniform sampler2D s_textureU;\n"
    "uniform sampler2D s_textureV;\n"
    "void main()\n"
    "{\n"
    "    float y = texture(s_textureY, v_texcoord).r;\n"
    "    float u = texture(s_textureU, v_texcoord).r;\n"
    "    float v = texture(s_textureV, v_texcoord).r;\n"
    "    fragColor = vec4(kv_yuv_to_rgb(y, u, v), 1.0);\n"
    "}\n";

// Positions run from 0 to 1 with the origin at the top left, and the shader maps them to clip
// space: (0, 0) becomes (-1, 1) and (0.25, 0.5) becomes (-0.5, 0).
const char kRgbaVertex[] =
    "#version 150\n"
    "in vec2 position;\n"
    "in vec2 texcoord;\n"
    "out vec2 v_texcoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);\n"
    "    v_texcoord = texcoord;\n"
    "}\n";

const char kRgbaFragment[] =
    "#version 150\n"
    "in vec2 v_texcoord;\n"
    "out vec4 fragColor;\n"
    "uniform sampler2D s_textureY;\n"
    "void main()\n"
    "{\n"
    "    fragColor = texture(s_textureY, v_texcoord);\n"
    "}\n";

const char kColorVertex[] =
    "#version 150\n"
    "in vec2 position;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);\n"
    "}\n";

// s_textureY is the plain colour here, not a sampler. Sharing the name lets bind_fragment_to_app
// look up the same first uniform for each shader type.
const char kColorFragment[] =
    "#version 150\n"
    "out vec4 fragColor;\n"
    "uniform vec4 s_textureY;\n"
    "void main()\n"
    "{\n"
    "    fragColor = s_textureY;\n"
    "}\n";

// Joined once, on first use. The string is static because fragment_source returns a pointer into
// it.
const std::string &yuvFragment()
{
    static const std::string s = std::string("#version 150\n") + kv_render::yuvToRgbGlsl() + kYuvFragmentMain;
    return s;
}

void identity(float *m)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

} // namespace

// ---- kv_texture ----

kv_texture::kv_texture() { identity(transform_); }

// glGenTextures fills all count_ names together, so the first one tells whether there is anything
// to delete. The context that owns them must be current.
kv_texture::~kv_texture()
{
    if (textures_[0] != 0)
        glDeleteTextures(count_, textures_);
}

// Belongs before the first upload: init creates count_ textures once and does not look at the type
// again.
void kv_texture::set_type(TEXTURE_SHADER_TYPE type)
{
    type_ = type;
    if (type == TEXTURE_SHADER_YUV || type == TEXTURE_SHADER_RGBA) {
        std::memcpy(point_data_, kFullQuad, sizeof kFullQuad);
        mode_ = GL_TRIANGLE_FAN;
        element_count_ = 4;
        element_loop_count_ = 1;
        // point_count_ is a size in bytes, as glBufferData takes it: 16 floats make 64.
        point_count_ = int32_t(sizeof kFullQuad);
        vertex_changed_ = true;
    }
    if (type == TEXTURE_SHADER_YUV) {
        identity(transform_);
        transform_changed_ = true;
        count_ = 3;
    } else if (type == TEXTURE_SHADER_RGBA) {
        count_ = 1;
    } else {
        count_ = 0;
    }
}

// Runs its body once, on the first upload. The overlay uploads set enable_blend_ before calling
// it, because that flag decides whether blending is switched off here.
void kv_texture::init()
{
    if (init_)
        return;
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    if (!enable_blend_)
        glDisable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (count_ > 0) {
        glGenTextures(count_, textures_);
        for (int i = 0; i < count_; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    init_ = true;
}

void kv_texture::upload_plane(const uint8_t *data, GLuint texture, int width, int height, int stride)
{
    // The size cache is kept per plane, so the texture name is first turned back into its slot.
    int index = 0;
    for (int i = 0; i < 3; ++i)
        if (textures_[i] == texture)
            index = i;
    const bool yuv = type_ == TEXTURE_SHADER_YUV;
    const GLenum format = yuv ? GL_RED : GL_RGBA;
    // GL counts the row length in texels, not bytes. A 600-pixel RGBA row takes 2400 bytes; with a
    // stride of 2560 the row length becomes 2560 / 4 = 640.
    const int bytesPerTexel = yuv ? 1 : 4;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Decoders pad their rows; the row length lets GL skip the padding.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride > width * bytesPerTexel ? stride / bytesPerTexel : 0);
    // Storage is allocated only when the plane changes size; pictures of the same size overwrite
    // the existing texels, which is cheaper for running video.
    if (plane_w_[index] != width || plane_h_[index] != height) {
        glTexImage2D(GL_TEXTURE_2D, 0, yuv ? GL_R8 : GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, data);
        plane_w_[index] = width;
        plane_h_[index] = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
    }
    // The row length belongs to the context, not the texture, so leaving it set would skew later
    // uploads made elsewhere.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void kv_texture::upload_frame(const kv::VideoPicture &frame)
{
    init();
    if (frame.width <= 0 || frame.height <= 0 || !frame.y)
        return;
    upload_plane(frame.y, textures_[0], frame.width, frame.height, frame.stride_y);
    if (type_ == TEXTURE_SHADER_YUV && frame.u && frame.v) {
        // Chroma planes have half the size in both directions, rounded up so an odd last column or
        // row keeps its sample: a width of 1919 gives 960.
        const int cw = (frame.width + 1) / 2;
        const int ch = (frame.height + 1) / 2;
        upload_plane(frame.u, textures_[1], cw, ch, frame.stride_uv);
        upload_plane(frame.v, textures_[2], cw, ch, frame.stride_uv);
    }
}

// Prepares an overlay picture and its place on the screen. The texels are uploaded again only if
// the picture's address or the alpha differs from the last upload, while the rectangle is taken
// over on each call.
void kv_texture::upload_frame(const kv_png_picture &picture, const kv::RectF &rect, float alpha)
{
    enable_blend_ = true;
    init();
    if (!texture_rgba_uploaded_ || a_ != alpha || picture_ != &picture) {
        const uint32_t w = picture.width;
        const uint32_t h = picture.height;
        const uint32_t ch = picture.channels;
        std::vector<uint8_t> rgba;
        const uint8_t *pixels = picture.data;
        int stride = int(picture.stride);
        const bool fade = picture.alpha && alpha != 1.0f;
        if (ch != 4 || fade) {
            // Pictures without alpha become opaque RGBA; faded ones get a scaled copy.
            rgba.resize(size_t(w) * h * 4);
            for (uint32_t r = 0; r < h; ++r) {
                const uint8_t *src = picture.data + size_t(r) * picture.stride;
                uint8_t *dst = rgba.data() + size_t(r) * w * 4;
                for (uint32_t c = 0; c < w; ++c, dst += 4) {
                    const uint8_t *px = src + size_t(c) * ch;
                    if (ch >= 3) {
                        dst[0] = px[0];
                        dst[1] = px[1];
                        dst[2] = px[2];
                    } else {
                        dst[0] = dst[1] = dst[2] = px[0];
                    }
                    // Only the alpha byte is scaled, since the blend function multiplies the
                    // colour by alpha later. An alpha of 200 faded by 0.5 becomes 100.
                    dst[3] = ch == 4 ? uint8_t(px[3] * (fade ? alpha : 1.0f)) : 255;
                }
            }
            pixels = rgba.data();
            stride = int(w) * 4;
        }
        a_ = alpha;
        upload_plane(pixels, textures_[0], int(w), int(h), stride);
        texture_rgba_uploaded_ = true;
        picture_ = &picture;
        ++picture_loads_;
    }
    // The rectangle uses the 0 to 1 screen coordinates of the RGBA vertex shader. vertex_changed_
    // is not set, because prepare_vertex_buffer compares the vertices themselves for this type.
    const float quad[kQuadFloats] = {
        rect.left,  rect.top,    0.0f, 0.0f,  //
        rect.right, rect.top,    1.0f, 0.0f,  //
        rect.right, rect.bottom, 1.0f, 1.0f,  //
        rect.left,  rect.bottom, 0.0f, 1.0f,
    };
    std::memcpy(point_data_, quad, sizeof quad);
    mode_ = GL_TRIANGLE_FAN;
    element_count_ = 4;
    element_loop_count_ = 1;
    point_count_ = int32_t(sizeof quad);
}

// Stores the colour only; apply_shader sends it when it differs from the one the shader used last.
// Alpha is not touched and is set by upload_solid_rect.
void kv_texture::upload_color(float red, float green, float blue)
{
    r_ = red;
    g_ = green;
    b_ = blue;
}

// Each RectF is read as two end points, (left, top) and (right, bottom), not as an area.
void kv_texture::upload_line(const kv::RectF *lines, int count)
{
    enable_blend_ = false;
    init();
    // Entries beyond the limit are dropped. A count of zero or less leaves element_count_ at 0,
    // and apply_shader then returns without drawing.
    count = std::clamp(count, 0, kMaxLinesPerDraw);
    mode_ = GL_LINES;
    element_count_ = 2 * count;
    element_loop_count_ = 1;
    // A line has two vertices of two floats, 16 bytes in all.
    point_count_ = 16 * count;
    for (int i = 0; i < count; ++i) {
        point_data_[i * 4 + 0] = lines[i].left;
        point_data_[i * 4 + 1] = lines[i].top;
        point_data_[i * 4 + 2] = lines[i].right;
        point_data_[i * 4 + 3] = lines[i].bottom;
    }
    vertex_changed_ = true;
}

// Draws outlines. A line loop closes on its own first vertex, so each rectangle needs a draw call
// of its own: three rectangles make 96 bytes of vertices and loops starting at vertices 0, 4 and
// 8.
void kv_texture::upload_rect(const kv::RectF *rects, int count)
{
    enable_blend_ = false;
    init();
    count = std::clamp(count, 0, kMaxRectsPerDraw);
    mode_ = GL_LINE_LOOP;
    element_count_ = 4;
    element_loop_count_ = count;
    point_count_ = 32 * count;
    for (int i = 0; i < count; ++i) {
        const kv::RectF &r = rects[i];
        const float v[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
        std::memcpy(point_data_ + i * 8, v, sizeof v);
    }
    vertex_changed_ = true;
}

void kv_texture::upload_solid_rect(const kv::RectF *rects, int count, float alpha)
{
    a_ = alpha;
    enable_blend_ = alpha != 1.0f;
    init();
    count = std::clamp(count, 0, kMaxRectsPerDraw);
    mode_ = GL_TRIANGLE_STRIP;
    element_count_ = 4;
    element_loop_count_ = count;
    point_count_ = 32 * count;
    for (int i = 0; i < count; ++i) {
        const kv::RectF &r = rects[i];
        // A triangle strip needs the corners in zigzag order, top left, top right, bottom left,
        // bottom right. The order around the edge used by upload_rect would leave part of the area
        // unfilled.
        const float v[8] = {r.left, r.top, r.right, r.top, r.left, r.bottom, r.right, r.bottom};
        std::memcpy(point_data_ + i * 8, v, sizeof v);
    }
    vertex_changed_ = true;
}

// Takes 16 floats in column-major order, because apply_shader uploads them without transposing. A
// kv_matrix keeps its shift in the row-major places and has to go through transpose() first.
void kv_texture::upload_transform(const float *transform)
{
    std::memcpy(transform_, transform, sizeof transform_);
    transform_changed_ = true;
}

void kv_texture::set_yuv_color(const kv_render::YuvColor &color)
{
    // An unchanged colour raises no flag, so calling this for each picture costs no uniform
    // upload.
    if (color != yuv_color_) {
        yuv_color_ = color;
        yuv_color_changed_ = true;
    }
}

// ---- kv_shader ----

kv_shader::kv_shader() = default;

kv_shader::~kv_shader()
{
    if (program_ != 0)
        glDeleteProgram(program_);
    if (vertex_buffer_ != 0)
        glDeleteBuffers(1, &vertex_buffer_);
    if (vertex_array_ != 0)
        glDeleteVertexArrays(1, &vertex_array_);
}

// Returns 0 when compiling fails, after printing the compiler's log, cut to 256 bytes including
// the terminator.
GLuint kv_shader::create_shader(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    if (shader == 0)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[kInfoLogBytes] = {};
        glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, log);
        std::printf("%s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 if either shader is missing or linking fails. The shaders still belong to the caller
// in both cases.
GLuint kv_shader::create_program(GLuint vertex, GLuint fragment)
{
    if (vertex == 0 || fragment == 0)
        return 0;
    GLuint program = glCreateProgram();
    if (program == 0)
        return 0;
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint kv_shader::create_program_from_fragment_source(const char *vertexSource, const char *fragmentSource)
{
    const GLuint vs = create_shader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = create_shader(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = create_program(vs, fs);
    // Deleting the shaders now is fine after linking: GL keeps an attached shader until its
    // program is deleted. If only one of them compiled, it is released here as well.
    if (vs != 0)
        glDeleteShader(vs);
    if (fs != 0)
        glDeleteShader(fs);
    return program;
}

const char *kv_shader::vertex_source(TEXTURE_SHADER_TYPE type)
{
    switch (type) {
    case TEXTURE_SHADER_YUV:
        return kYuvVertex;
    case TEXTURE_SHADER_RGBA:
        return kRgbaVertex;
    case TEXTURE_SHADER_COLOR:
        return kColorVertex;
    default:
        return nullptr;
    }
}

const char *kv_shader::fragment_source(TEXTURE_SHADER_TYPE type)
{
    switch (type) {
    case TEXTURE_SHADER_YUV:
        return yuvFragment().c_str();
    case TEXTURE_SHADER_RGBA:
        return kRgbaFragment;
    case TEXTURE_SHADER_COLOR:
        return kColorFragment;
    default:
        return nullptr;
    }
}

bool kv_shader::create_and_setup_program()
{
    // Creating a second program would lose the name of the first, so program_ must be 0 on entry.
    assert(!program_ && "opengl_common");
    const char *vs = vertex_source(type_);
    const char *fs = fragment_source(type_);
    if (vs && fs)
        program_ = create_program_from_fragment_source(vs, fs);
    return program_ != 0;
}

bool kv_shader::create_vertex_buffer()
{
    GLuint vao = 0;
    GLuint vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // Both objects are kept or neither is, so a nonzero vertex_array_ is enough for
    // prepare_vertex_buffer to know that the buffer exists too.
    if (vao == 0 || vbo == 0) {
        if (vao != 0)
            glDeleteVertexArrays(1, &vao);
        if (vbo != 0)
            glDeleteBuffers(1, &vbo);
        return false;
    }
    vertex_array_ = vao;
    vertex_buffer_ = vbo;
    return true;
}

bool kv_shader::prepare_vertex_buffer(kv_texture &texture)
{
    if (vertex_array_ == 0 && !create_vertex_buffer())
        return false;
    // The vertex array is bound before the buffer and stays bound, because the attribute pointers
    // set later are recorded in it and refer to the buffer bound at that moment.
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    if (type_ == TEXTURE_SHADER_RGBA) {
        // An overlay that stays in place has identical vertices, so the copy from the last upload
        // saves sending them again.
        if (reset_status_ || std::memcmp(rgba_vertex_, texture.point_data_, sizeof rgba_vertex_) != 0) {
            glBufferData(GL_ARRAY_BUFFER, texture.point_count_, texture.point_data_, GL_DYNAMIC_DRAW);
            std::memcpy(rgba_vertex_, texture.point_data_, sizeof rgba_vertex_);
            ++vertex_uploads_;
        }
    } else if (texture.vertex_changed_ || reset_status_) {
        glBufferData(GL_ARRAY_BUFFER, texture.point_count_, texture.point_data_, GL_DYNAMIC_DRAW);
        texture.vertex_changed_ = false;
        ++vertex_uploads_;
    }
    return true;
}

// Describes the vertex layout to the linked program. If an attribute is missing, the program is
// deleted and its name cleared, so the next draw builds a new one.
bool kv_shader::bind_vertex_to_app()
{
    const GLint position = glGetAttribLocation(program_, "position");
    if (position < 0) {
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    glEnableVertexAttribArray(GLuint(position));
    if (type_ == TEXTURE_SHADER_COLOR) {
        // Colour vertices hold only x and y, 8 bytes each. The textured ones below take 16 bytes,
        // with u and v starting at byte 8.
        glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        return true;
    }
    const GLint texcoord = glGetAttribLocation(program_, "texcoord");
    if (texcoord < 0) {
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(GLuint(texcoord));
    glVertexAttribPointer(GLuint(texcoord), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void *>(8));
    return true;
}

// Gives sampler i texture unit i, the same units apply_shader binds the planes to. For the colour
// type it sets the shader's stored colour instead. The program must already be in use, since
// glUniform calls act on the current one.
bool kv_shader::bind_fragment_to_app()
{
    static const char *const kSamplers[3] = {"s_textureY", "s_textureU", "s_textureV"};
    const int samplers = type_ == TEXTURE_SHADER_YUV ? 3 : 1;
    for (int i = 0; i < samplers; ++i) {
        const GLint loc = glGetUniformLocation(program_, kSamplers[i]);
        if (loc < 0) {
            glDeleteProgram(program_);
            program_ = 0;
            return false;
        }
        if (type_ == TEXTURE_SHADER_COLOR)
            glUniform4f(loc, r_, g_, b_, a_);
        else
            glUniform1i(loc, i);
    }
    return true;
}

void kv_shader::apply_shader(kv_texture &texture, bool prepareOnly)
{
    last_draw_calls_ = 0;
    last_draw_blended_ = false;
    if (texture.element_count_ == 0 || !prepare_vertex_buffer(texture))
        return;
    if (prepareOnly) {
        reset_status_ = false;
        return;
    }
    if (program_ == 0 && !create_and_setup_program())
        return;
    glUseProgram(program_);
    if (reset_status_) {
        if (!bind_vertex_to_app() || !bind_fragment_to_app())
            return;  // tried again at the next draw
        if (type_ == TEXTURE_SHADER_YUV) {
            // A new program has no uniform values yet, so the transform and colour matrix are
            // marked as changed even if the texture has sent them before.
            texture.transform_changed_ = true;
            texture.yuv_color_changed_ = true;
        }
        reset_status_ = false;
    }
    if (texture.transform_changed_) {
        const GLint loc = glGetUniformLocation(program_, "transform");
        // Only the video shader declares this uniform. For the other types the location is -1 and
        // the flag is just cleared.
        if (loc >= 0)
            glUniformMatrix4fv(loc, 1, GL_FALSE, texture.transform_);
        texture.transform_changed_ = false;
    }
    if (type_ == TEXTURE_SHADER_YUV) {
        // The flag is cleared only after a successful load, so a failed one is tried again at the
        // next draw.
        if (texture.yuv_color_changed_ && kv_render::loadYuvUniforms(program_, texture.yuv_color_))
            texture.yuv_color_changed_ = false;
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, texture.textures_[i]);
        }
    } else if (type_ == TEXTURE_SHADER_RGBA) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture.textures_[0]);
    } else if (texture.r_ != r_ || texture.g_ != g_ || texture.b_ != b_ || texture.a_ != a_) {
        // Uniform values stay with the program, so the colour is remembered and sent again only
        // after a change.
        r_ = texture.r_;
        g_ = texture.g_;
        b_ = texture.b_;
        a_ = texture.a_;
        glUniform4f(glGetUniformLocation(program_, "s_textureY"), r_, g_, b_, a_);
    }
    // Blending is enabled around this draw alone and disabled after it, so an overlay does not
    // make the next video picture translucent.
    const bool blend = texture.enable_blend_;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Each pass draws one shape from the shared buffer: with 4 vertices per rectangle, the third
    // starts at vertex 8.
    for (int i = 0; i < texture.element_loop_count_; ++i) {
        glDrawArrays(texture.mode_, i * texture.element_count_, texture.element_count_);
        ++last_draw_calls_;
    }
    if (blend)
        glDisable(GL_BLEND);
    last_draw_blended_ = blend;
}

// ---- kv_matrix ----

void kv_matrix::init() { identity(m_); }

// Sets the shift in units of the current scale: with a scale of 2, a tx of 0.25 stores 0.5. The
// shift sits at indexes 3 and 7, the last column of a row-major matrix.
void kv_matrix::transform(float tx, float ty)
{
    m_[3] = m_[0] * tx;
    m_[7] = m_[5] * ty;
}

// Replaces the scale and stretches the existing shift by the same factor. After init, a shift of
// 0.25 followed by a scale of 2 also gives 0.5, so the order of the two calls does not matter.
void kv_matrix::scale(float sx, float sy)
{
    m_[0] = sx;
    m_[5] = sy;
    m_[3] *= sx;
    m_[7] *= sy;
}

// Returns a copy and leaves this matrix alone. The shift moves from indexes 3 and 7 to 12 and 13,
// where a column-major upload expects it.
kv_matrix kv_matrix::transpose() const
{
    kv_matrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m_[c * 4 + r] = m_[r * 4 + c];
    return t;
}
