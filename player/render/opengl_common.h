#pragma once
// Small GL objects of the core-profile video view: what is drawn (kv_texture),
// the program and vertex buffers that draw one kind of it (kv_shader), and the
// digital-zoom transform (kv_matrix). All of them are used only while the
// view's surface is locked and its context current on the calling thread.
#include "render/kv_gl.h"
#include "render/kv_yuv_color.h"

#include <cstdint>

namespace kv {
struct VideoPicture;
struct RectF;
}
struct kv_png_picture;

enum TEXTURE_SHADER_TYPE : int32_t {
    TEXTURE_SHADER_YUV = 0,    // three single-channel planes, transform applied
    TEXTURE_SHADER_RGBA = 1,   // one four-channel picture placed by a rectangle
    TEXTURE_SHADER_COLOR = 2,  // solid colour, no texture
    TEXTURE_SHADER_NONE = 3,   // not set yet
};

constexpr int kTextureVertexFloats = 256;  // 64 lines or 32 rectangles per draw
constexpr int kMaxLinesPerDraw = kTextureVertexFloats / 4;
constexpr int kMaxRectsPerDraw = kTextureVertexFloats / 8;

class kv_texture {
public:
    kv_texture();
    ~kv_texture();
    kv_texture(const kv_texture &) = delete;
    kv_texture &operator=(const kv_texture &) = delete;

    void set_type(TEXTURE_SHADER_TYPE type);
    TEXTURE_SHADER_TYPE type() const { return type_; }
    // Creates the texture objects on first use.
    void init();
    // Loads one plane of width x height samples whose rows are stride bytes apart.
    void upload_plane(const uint8_t *data, GLuint texture, int width, int height, int stride);
    // I420 picture (type 0): Y at full size, U and V at half size rounded up.
    void upload_frame(const kv::VideoPicture &frame);
    // Overlay picture (type 1) at rect (fractions of the view, origin top left).
    // Pictures with an alpha channel are faded by alpha; others are made opaque RGBA.
    void upload_frame(const kv_png_picture &picture, const kv::RectF &rect, float alpha);
    void upload_color(float red, float green, float blue);
    // At most kMaxLinesPerDraw lines / kMaxRectsPerDraw rectangles; more are cut off.
    void upload_line(const kv::RectF *lines, int count);
    void upload_rect(const kv::RectF *rects, int count);
    void upload_solid_rect(const kv::RectF *rects, int count, float alpha);
    // 16 floats in column order.
    void upload_transform(const float *transform);
    // Colour standard of the YUV picture (type 0).
    void set_yuv_color(const kv_render::YuvColor &color);
    // Forgets the uploaded overlay picture so that the next upload reloads it.
    void invalidate_picture() { texture_rgba_uploaded_ = false; }

    // Texture names, valid after init(); the fisheye corrector samples the
    // YUV planes through these (never through assumed numeric names).
    GLuint y_texture() const { return textures_[0]; }
    GLuint u_texture() const { return textures_[1]; }
    GLuint v_texture() const { return textures_[2]; }
    // Sizes of the loaded planes (Y, then U and V).
    int plane_width(int i) const { return plane_w_[i]; }
    int plane_height(int i) const { return plane_h_[i]; }
    // How many times the RGBA picture was (re)loaded into its texture.
    int picture_loads() const { return picture_loads_; }

private:
    friend class kv_shader;
    TEXTURE_SHADER_TYPE type_ = TEXTURE_SHADER_NONE;
    bool init_ = false;
    int32_t count_ = 0;
    GLuint textures_[3] = {0, 0, 0};
    float r_ = 0.0f;
    float g_ = 0.0f;
    float b_ = 0.0f;
    float a_ = 1.0f;
    GLenum mode_ = GL_TRIANGLE_FAN;
    int32_t element_count_ = 0;
    int32_t element_loop_count_ = 0;
    int32_t point_count_ = 0;  // bytes of valid vertex data
    float point_data_[kTextureVertexFloats] = {};
    bool vertex_changed_ = false;
    bool enable_blend_ = false;
    bool texture_rgba_uploaded_ = false;
    bool transform_changed_ = false;
    float transform_[16] = {};
    kv_render::YuvColor yuv_color_{};
    bool yuv_color_changed_ = true;
    int plane_w_[3] = {0, 0, 0};
    int plane_h_[3] = {0, 0, 0};
    int picture_loads_ = 0;
    const void *picture_ = nullptr;  // overlay picture last loaded
};

class kv_shader {
public:
    kv_shader();
    ~kv_shader();
    kv_shader(const kv_shader &) = delete;
    kv_shader &operator=(const kv_shader &) = delete;

    void set_type(TEXTURE_SHADER_TYPE type) { type_ = type; }
    // Attributes and uniforms are bound again at the next draw.
    void reset_status() { reset_status_ = true; }

    // 0 on failure (the info log is printed).
    static GLuint create_shader(GLenum kind, const char *source);
    static GLuint create_program(GLuint vertex, GLuint fragment);
    static GLuint create_program_from_fragment_source(const char *vertexSource, const char *fragmentSource);
    // Vertex and fragment sources of a program type (fragment of type 0 embeds
    // the shared YUV conversion).
    static const char *vertex_source(TEXTURE_SHADER_TYPE type);
    static const char *fragment_source(TEXTURE_SHADER_TYPE type);

    bool create_and_setup_program();
    bool create_vertex_buffer();
    bool prepare_vertex_buffer(kv_texture &texture);
    bool bind_vertex_to_app();
    bool bind_fragment_to_app();
    // Draws the texture (prepareOnly: binds the vertex state and draws nothing).
    void apply_shader(kv_texture &texture, bool prepareOnly = false);

    GLuint program() const { return program_; }
    // Draw calls issued by the last apply_shader (for checks).
    int last_draw_calls() const { return last_draw_calls_; }
    bool last_draw_blended() const { return last_draw_blended_; }
    int vertex_uploads() const { return vertex_uploads_; }

private:
    TEXTURE_SHADER_TYPE type_ = TEXTURE_SHADER_NONE;
    GLuint vertex_buffer_ = 0;
    GLuint vertex_array_ = 0;
    GLuint program_ = 0;
    float r_ = 0.0f;
    float g_ = 0.0f;
    float b_ = 0.0f;
    float a_ = 1.0f;
    float rgba_vertex_[16] = {};
    bool reset_status_ = true;
    int last_draw_calls_ = 0;
    bool last_draw_blended_ = false;
    int vertex_uploads_ = 0;
};

// 4 x 4 transform, row-major: element [row][column] at row * 4 + column.
class kv_matrix {
public:
    kv_matrix() { init(); }
    void init();
    // Sets the translation: [0][3] = [0][0] * tx, [1][3] = [1][1] * ty.
    void transform(float tx, float ty);
    // Sets the scale and scales the translation, so transform() then scale()
    // maps x to sx * (x + tx) and y to sy * (y + ty).
    void scale(float sx, float sy);
    kv_matrix transpose() const;
    const float *data() const { return m_; }

private:
    float m_[16];
};
