/*
 * Holds the GLSL text of seven shader programs, compiles and links them, and creates and deletes
 * the GL objects the fisheye drawing uses. KV_GL_Build fills a kvFISH_SAHDER_S with shaders,
 * programs, textures and uniform locations, KV_FISHMODE_SET uploads the mesh buffers of one model,
 * and KV_GL_Release deletes what the record holds. The programs are indexed by kvFISH_PROGRAM_E,
 * and the same index selects their sources, shader objects and location rows. The KV_COMMON
 * helpers wrap single GL steps and report failures to stderr. The GL calls need the drawing
 * context to be current on the calling thread.
 */
#include "FishGL.h"

#include "FishMesh.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kvfish {
namespace {

// De-warp: every sub-view is drawn from the sphere mesh; the vertex stage
// places each vertex in the chosen projection (a mix of two for animations)
// and the texture coordinate comes from its place on the fisheye circle.
const char kVsDewarp[] = R"(#version 150
in vec3 Map;
in vec3 Postion;
uniform mat4 mRotPos;
uniform mat4 mRotText;
uniform vec4 fVec4Para;
uniform float fCylindPara;
uniform float fMountMode;
out vec2 TexCoord;
const float PI = 3.14;

vec4 projectAs(float code, vec3 s, float alpha, float beta, float M, vec4 vr)
{
    if (code < 0.5)
        return mRotPos * vec4(2.0 * tan(alpha) * cos(beta), 2.0 * tan(alpha) * sin(beta), 0.0, 1.0);
    if (code < 1.5)
        return mRotPos * vec4(s.x / sqrt(1.0 - s.y * s.y), s.y, s.z, 1.0);
    if (code < 2.5)
        return mRotPos * vec4(fCylindPara * beta / PI, -(2.0 * sin(alpha) - 1.0), 0.0, 1.0);
    if (code < 3.5)
        return mRotPos * vec4((1.0 - M) * sin(-beta - PI) + M * beta / PI, -(2.0 * sin(alpha) - 1.0),
                              (1.0 - M) * cos(-beta - PI), 1.0);
    if (code < 4.5)
        return vr;
    return mRotPos * vec4(s, 1.0);
}

void main()
{
    float alpha = 1.2 * Postion.x;
    float beta = Postion.y;
    vec3 s = vec3(sin(alpha) * sin(beta), sin(alpha) * cos(beta), cos(alpha));

    vec4 v = mRotPos * vec4(Map.x, Map.y, Map.z - 0.259, 1.0);
    float alphaS = asin(sqrt(v.x * v.x / 1.1 + v.y * v.y) / 1.1);
    float alphaT = atan(sqrt(v.x * v.x + v.y * v.y));
    float betaS = atan(v.y, v.x);
    float M = (fVec4Para.w - 1.0) / 3.0;
    float alphaV = alphaS * M + alphaT * (1.0 - M);
    vec4 vr = vec4((M + 1.0) * tan(alphaV) * cos(betaS), (M + 1.0) * tan(alphaV) * sin(betaS), cos(alphaV), 1.0);

    vec4 p0 = projectAs(fVec4Para.x, s, alpha, beta, M, vr);
    vec4 p1 = projectAs(fVec4Para.y, s, alpha, beta, M, vr);
    gl_Position = p0 * (1.0 - fVec4Para.z) + p1 * fVec4Para.z;

    vec4 w = mRotText * vec4(Map, 1.0);
    if (fMountMode < 0.5)
        TexCoord = vec2((w.x + 1.0) / 2.0, 1.0 - (w.y + 1.0) / 2.0);
    else
        TexCoord = vec2((w.x + 1.0) / 2.0, (w.y + 1.0) / 2.0);
}
)";

// GLSL wants the version directive ahead of all other code, so it is kept apart from the bodies
// and the conversion text is inserted between the two.
const char kFsYuvHead[] = "#version 150\n";

// Not a complete shader: kv_yuv_to_rgb comes from the text yuvFragment puts in front. Each plane
// is a texture of its own, read through its red channel.
const char kFsDewarpBody[] = R"(
in vec2 TexCoord;
uniform sampler2D gSamplerY;
uniform sampler2D gSamplerU;
uniform sampler2D gSamplerV;
out vec4 fragColor;
void main()
{
    fragColor = vec4(kv_yuv_to_rgb(texture(gSamplerY, TexCoord).r, texture(gSamplerU, TexCoord).r,
                                   texture(gSamplerV, TexCoord).r), 1.0);
}
)";

// Differs from the de-warp body only in the name of its input, which has to match the output of
// kVsFlip or the program does not link.
const char kFsFlipBody[] = R"(
in vec2 vTextureCoord;
uniform sampler2D gSamplerY;
uniform sampler2D gSamplerU;
uniform sampler2D gSamplerV;
out vec4 fragColor;
void main()
{
    fragColor = vec4(kv_yuv_to_rgb(texture(gSamplerY, vTextureCoord).r, texture(gSamplerU, vTextureCoord).r,
                                   texture(gSamplerV, vTextureCoord).r), 1.0);
}
)";

// Footprints of PTZ windows and the frame of the highlighted sub-view.
// fRangeType 0 projects the outline of the window's field of view, any other
// value only its centre with a small square marker around it.
#define KV_FISH_RANGE_HEAD                                                            \
    "#version 150\n"                                                                  \
    "in vec3 Map;\n"                                                                  \
    "in vec3 Postion;\n"                                                              \
    "uniform mat4 mRotPos;\n"                                                         \
    "uniform float fMount;\n"                                                         \
    "uniform float fK;\n"                                                             \
    "uniform float fRangeType;\n"                                                     \
    "const float PI = 3.14;\n"                                                        \
    "vec4 direction()\n"                                                              \
    "{\n"                                                                             \
    "    if (fRangeType == 0.0) {\n"                                                  \
    "        vec2 q = vec2(Postion.x / fK, Postion.y / fK);\n"                        \
    "        return mRotPos * vec4(q, cos(asin(min(length(q), 1.0))), 1.0);\n"        \
    "    }\n"                                                                         \
    "    return mRotPos * vec4(0.0, 0.0, 1.0, 1.0);\n"                                \
    "}\n"

// The fisheye circle needs no further projection, so a rotated direction is already the position.
// For the marker, Map is divided by 4: a corner at 1 lands 0.25 beside the centre point.
const char kVsRangeCircle[] = KV_FISH_RANGE_HEAD R"(
void main()
{
    vec4 v = direction();
    if (fRangeType == 0.0)
        gl_Position = v;
    else
        gl_Position = vec4(v.x + Map.x / 4.0, v.y + Map.y / 4.0, 0.0, 1.0);
}
)";

// Unrolls the direction like projection code 2 of the de-warp shader: the angle around the axis
// becomes x, the angle away from it becomes y. For v = (1, 0, 0), beta is pi/2 and x about 0.5;
// alpha is pi/2 and y is -fMount. The clamp is needed because rounding in the rotation can push z
// slightly past 1, where acos is undefined.
const char kVsRange360[] = KV_FISH_RANGE_HEAD R"(
void main()
{
    vec4 v = direction();
    float beta = atan(v.x, v.y);
    float alpha = acos(clamp(v.z, -1.0, 1.0));
    vec2 point = vec2(beta / PI, fMount * (1.0 - 2.0 * sin(alpha)));
    if (fRangeType == 0.0)
        gl_Position = vec4(point, 0.0, 1.0);
    else
        gl_Position = vec4(point.x + Map.x / 4.0, point.y + fMount * Map.y / 4.0, 0.0, 1.0);
}
)";

// Stretches each row of the circle to full width, the same formula as projection code 1 of the
// de-warp shader, so footprint and picture line up. For v.x = 0.6 and v.y = 0.8 the row's half
// width is 0.6, and x becomes 1, the edge of the view.
const char kVsRange180[] = KV_FISH_RANGE_HEAD R"(
void main()
{
    vec4 v = direction();
    if (fRangeType != 0.0)
        v.z = cos(asin(min(length(v.xy), 1.0)));
    vec2 point = vec2(v.x / sqrt(1.0 - v.y * v.y), v.y);
    if (fRangeType == 0.0)
        gl_Position = vec4(point, 0.0, 1.0);
    else
        gl_Position = vec4(point.x + Map.x / 4.0, point.y + Map.y / 4.0, 0.0, 1.0);
}
)";

// With a non-zero fRangeType the rectangle follows the viewport itself and ignores the rotation.
// The factor 0.998 keeps lines at -1 and 1 just inside the clip boundary.
const char kVsFrame[] = KV_FISH_RANGE_HEAD R"(
void main()
{
    if (fRangeType == 0.0)
        gl_Position = direction();
    else
        gl_Position = vec4(0.998 * Map.x, 0.998 * Map.y, 0.0, 1.0);
}
)";

// Shared by the three footprint programs and the frame program; the whole primitive gets the one
// colour in vColor.
const char kFsColor[] = R"(#version 150
uniform vec4 vColor;
out vec4 fragColor;
void main()
{
    fragColor = vColor;
}
)";

// Both texture axes run backwards: Postion.x = -1 samples at 1 and Postion.x = 1 samples at 0,
// likewise for y. Only the position goes through mRotPos, so the rotation does not alter which
// texel a vertex receives.
const char kVsFlip[] = R"(#version 150
in vec3 Map;
in vec3 Postion;
uniform mat4 mRotPos;
out vec2 vTextureCoord;
void main()
{
    gl_Position = mRotPos * vec4(Map, 1.0);
    vTextureCoord = vec2(1.0 - (Postion.x + 1.0) / 2.0, 1.0 - (Postion.y + 1.0) / 2.0);
}
)";

// The external-image quad samples one ordinary 2D texture: a desktop core
// context has no external-image samplers.
const char kVsExternal[] = R"(#version 150
in vec3 Map;
in vec3 Postion;
uniform mat4 mRotPos;
out vec2 vTextureCoord;
void main()
{
    gl_Position = vec4(Map, 1.0);
    vTextureCoord = vec2((Postion.x + 1.0) / 2.0, (Postion.y + 1.0) / 2.0);
}
)";

// KV_GL_Build assigns units to the Y, U and V samplers only. gSampler keeps the initial value GLSL
// gives uniforms, 0, and therefore reads texture unit 0 unless it is set elsewhere.
const char kFsExternal[] = R"(#version 150
in vec2 vTextureCoord;
uniform sampler2D gSampler;
out vec4 fragColor;
void main()
{
    fragColor = texture(gSampler, vTextureCoord);
}
)";

// fragmentShaderSource hands out pointers into these two strings, so they must not be modified
// once they are filled.
std::string g_fsDewarp;
std::string g_fsFlip;

// Joins version line, conversion function and body in that order; the body calls the function, so
// it has to follow it. An empty cache means not built yet, and the returned reference is the cache
// itself, not a copy.
const std::string &yuvFragment(const char *body, std::string &cache)
{
    if (cache.empty())
        cache = std::string(kFsYuvHead) + kv_render::yuvToRgbGlsl() + body;
    return cache;
}

// Printed as the line value in the failure messages of the shader, program and framebuffer
// helpers. They are constants, so the messages stay the same when code moves.
constexpr int kCompileLine = 465;
constexpr int kLinkLine = 483;
constexpr int kFboLine = 527;
// Upper limit for KV_COMMON_LoadFile, 67,108,864 bytes, applied to a requested length as well as
// to one worked out from the file size.
constexpr long kMaxLoadBytes = 64L * 1024 * 1024;

} // namespace

// Returns static text the caller must not free, or nullptr for an unknown index. KV_GL_Build runs
// through 0 to kProgramCount - 1, so a new program needs a case here and in fragmentShaderSource.
const char *vertexShaderSource(int program)
{
    switch (program) {
    case KV_FISH_PROG_DEWARP: return kVsDewarp;
    case KV_FISH_PROG_RANGE_CIRCLE: return kVsRangeCircle;
    case KV_FISH_PROG_RANGE_360: return kVsRange360;
    case KV_FISH_PROG_RANGE_180: return kVsRange180;
    case KV_FISH_PROG_FRAME: return kVsFrame;
    case KV_FISH_PROG_FLIP: return kVsFlip;
    case KV_FISH_PROG_EXTERNAL: return kVsExternal;
    default: return nullptr;
    }
}

const char *fragmentShaderSource(int program)
{
    // Built once; the strings live for the process.
    static const std::string &dewarp = yuvFragment(kFsDewarpBody, g_fsDewarp);
    static const std::string &flip = yuvFragment(kFsFlipBody, g_fsFlip);
    switch (program) {
    case KV_FISH_PROG_DEWARP: return dewarp.c_str();
    // These four programs differ only in their vertex stage. KV_GL_Build still compiles the shared
    // source once per program, so every index owns its own shader object.
    case KV_FISH_PROG_RANGE_CIRCLE:
    case KV_FISH_PROG_RANGE_360:
    case KV_FISH_PROG_RANGE_180:
    case KV_FISH_PROG_FRAME: return kFsColor;
    case KV_FISH_PROG_FLIP: return flip.c_str();
    case KV_FISH_PROG_EXTERNAL: return kFsExternal;
    default: return nullptr;
    }
}

// Picks the colour description for the YUV conversion and loads it into the given program. A
// description supplied by the view takes precedence; only without one is the texture size
// consulted. In that case texture unit 0 is left active with the view's Y texture bound to it.
void loadProgramYuvColor(kvFISH_SAHDER_S &gl, GLuint program)
{
    kv_render::YuvColor color = gl.yuvColor;
    if (!gl.hasYuvColor) {
        // Without word from the view, the size of its Y plane decides.
        GLint width = 0;
        GLint height = 0;
        // The size query answers for the texture bound to the active unit, so selecting the unit
        // and binding must come first. Level 0 is the full-size picture.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gl.viewTexture[0]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        color = kv_render::yuvColorForSize(width, height);
    }
    kv_render::loadYuvUniforms(program, color);
}

} // namespace kvfish

using namespace kvfish;

// Compiles one shader and returns its name even when compilation fails; the caller learns of a
// failure only through stderr.
GLuint KV_COMMON_CreateShader(const char *source, GLenum type)
{
    const GLuint shader = glCreateShader(type);
    // The null length array tells GL that the source is zero-terminated, so the text must end in a
    // zero byte.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 1) {
        std::fprintf(stderr, "func = %s, line = %d, value = %d\n", "KV_COMMON_CreateShader", kCompileLine, status);
        // The size passed on is 511 and includes the terminator, so at most 510 characters of the
        // compiler's message are printed.
        char log[512] = {0};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "%s\n", log);
    }
    return shader;
}

// Attribute locations are not fixed before linking, so the linker chooses them and KV_GL_Build has
// to query them per program. The shaders stay attached. As with compilation, a failed link is
// reported and the name still returned.
GLuint KV_COMMON_CreateProgram(GLuint vertexShader, GLuint fragmentShader)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 1)
        std::fprintf(stderr, "func = %s, line = %d, value = %d\n", "KV_COMMON_CreateProgram", kLinkLine, status);
    std::printf("program_id is %d\n", static_cast<int>(program));
    return program;
}

// Leaves the unit active and the new texture bound to it, which KV_GL_Build relies on. No storage
// is allocated here. The minification filter has to be set because GL's default expects mipmaps,
// and a texture with level 0 alone would count as incomplete.
GLuint KV_COMMON_CreateTexture(GLenum unit, GLenum target, GLint wrap, GLint filter)
{
    GLuint texture = 0;
    glActiveTexture(unit);
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    return texture;
}

// GL copies the data during the call, so the source may be a temporary. The buffer stays bound to
// the target; for GL_ELEMENT_ARRAY_BUFFER that binding is recorded in the vertex array bound at
// the time.
GLuint KV_COMMON_CreateBuffer(GLenum target, GLsizeiptr size, const void *data)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, GL_STATIC_DRAW);
    return buffer;
}

// Attaches level 0 of the texture, which must already have storage for the framebuffer to be
// complete. The new framebuffer stays bound on return, so a caller that draws elsewhere has to
// rebind its own.
GLuint KV_COMMON_CreateFBO(GLuint texture, GLenum target, GLenum attachment)
{
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "func = %s, line = %d, value = %d\n", "KV_COMMON_CreateFBO", kFboLine,
                     static_cast<int>(status));
    return fbo;
}

// In this and the following destroy helpers zero stands for an object that was never created, so a
// partly filled or already released record can be passed through.
void KV_COMMON_DestroyShader(GLuint shader)
{
    if (shader != 0)
        glDeleteShader(shader);
}

void KV_COMMON_DestroyProgram(GLuint program)
{
    if (program != 0)
        glDeleteProgram(program);
}

void KV_COMMON_DestroyTexture(GLuint texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
}

void KV_COMMON_DestroyBuffer(GLuint buffer)
{
    if (buffer != 0)
        glDeleteBuffers(1, &buffer);
}

// Reads part of a file into a zero-terminated buffer that the caller releases with free. Length 0
// means from offset to the end: a 1000-byte file with offset 200 gives 800 bytes in an 801-byte
// buffer. The result is nullptr on any failure, including an empty range or a requested length
// that runs past the end.
char *KV_COMMON_LoadFile(const char *path, long offset, long length, const char *mode)
{
    if (!path || !mode || offset < 0 || length < 0)
        return nullptr;
    FILE *f = std::fopen(path, mode);
    if (!f) {
        std::fprintf(stderr, "Can not open file: %s\n", path);
        return nullptr;
    }
    if (length == 0) {
        if (std::fseek(f, 0, SEEK_END) != 0) {
            std::fclose(f);
            return nullptr;
        }
        // If ftell fails it returns -1 and the length turns negative, as it does for an offset
        // beyond the end; the check below rejects both.
        length = std::ftell(f) - offset;
    }
    if (length <= 0 || length > kMaxLoadBytes || std::fseek(f, offset, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    char *buffer = static_cast<char *>(std::calloc(static_cast<size_t>(length) + 1, 1));
    // A short read counts as a failure, so a caller never receives a partly filled buffer. Freeing
    // is also correct when the allocation itself failed, since free accepts null.
    if (!buffer || std::fread(buffer, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
        std::free(buffer);
        std::fclose(f);
        return nullptr;
    }
    std::fclose(f);
    return buffer;
}

int KV_COMMON_CreateNativeDisplay()
{
    return 0;
}

void KV_COMMON_DestroyNativeDisplay() {}

// The window record must be null or come from malloc or calloc, because it is handed straight to
// free.
void KV_COMMON_DestroyNativeWindow(void *window)
{
    std::free(window);
}

// Creates everything except the model buffers, which KV_FISHMODE_SET supplies. Names already in
// the record are overwritten without being deleted, so KV_GL_Release belongs before a second
// build. The caller's vertex array and program are restored at the end; texture units 0 to 2 keep
// the new textures bound.
void KV_GL_Build(kvFISH_SAHDER_S *gl)
{
    if (!gl)
        return;
    for (int p = 0; p < kProgramCount; ++p)
        gl->vertexShader[p] = KV_COMMON_CreateShader(vertexShaderSource(p), GL_VERTEX_SHADER);
    for (int p = 0; p < kProgramCount; ++p)
        gl->fragmentShader[p] = KV_COMMON_CreateShader(fragmentShaderSource(p), GL_FRAGMENT_SHADER);
    for (int p = 0; p < kProgramCount; ++p)
        gl->program[p] = KV_COMMON_CreateProgram(gl->vertexShader[p], gl->fragmentShader[p]);

    // Texture t is created on unit t, matching the sampler values set further down, where
    // gSamplerY, gSamplerU and gSamplerV read units 0, 1 and 2.
    const GLenum units[3] = {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2};
    for (int t = 0; t < 3; ++t)
        gl->texture[t] = KV_COMMON_CreateTexture(units[t], GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_LINEAR);
    glActiveTexture(GL_TEXTURE0);

    glGenVertexArrays(1, &gl->vertexArray);
    // The steps below have to bind a vertex array and make programs current, so the caller's
    // bindings are remembered and put back afterwards.
    GLint previousArray = 0;
    GLint previousProgram = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glBindVertexArray(gl->vertexArray);

    // Looks up the two vertex inputs of a program and enables them in the bound vertex array,
    // which all programs share. An input the linker dropped has location -1 and must be skipped,
    // since the cast to unsigned would turn it into an invalid index.
    auto attributes = [gl](int p) {
        gl->location[p][kLocMap] = glGetAttribLocation(gl->program[p], "Map");
        gl->location[p][kLocPostion] = glGetAttribLocation(gl->program[p], "Postion");
        for (int slot : {kLocMap, kLocPostion})
            if (gl->location[p][slot] >= 0)
                glEnableVertexAttribArray(static_cast<GLuint>(gl->location[p][slot]));
    };

    const GLuint p0 = gl->program[KV_FISH_PROG_DEWARP];
    attributes(KV_FISH_PROG_DEWARP);
    gl->location[0][kLocRotPos0] = glGetUniformLocation(p0, "mRotPos");
    gl->location[0][kLocRotText0] = glGetUniformLocation(p0, "mRotText");
    gl->location[0][kLocVec4Para0] = glGetUniformLocation(p0, "fVec4Para");
    gl->location[0][kLocCylindPara0] = glGetUniformLocation(p0, "fCylindPara");
    gl->location[0][kLocMountMode0] = glGetUniformLocation(p0, "fMountMode");
    // Sampler locations are stored three per program, de-warp in 0 to 2 and flip in 3 to 5. For s
    // = 1 and k = 2, sampler[5] is the flip program's gSamplerV, reading unit 2.
    const int samplerPrograms[2] = {KV_FISH_PROG_DEWARP, KV_FISH_PROG_FLIP};
    const char *samplerNames[3] = {"gSamplerY", "gSamplerU", "gSamplerV"};
    for (int s = 0; s < 2; ++s) {
        const GLuint prog = gl->program[samplerPrograms[s]];
        // glUniform1i writes to the current program, so each one is made current first. The values
        // are kept in the program object and survive later program switches.
        glUseProgram(prog);
        for (int k = 0; k < 3; ++k) {
            gl->sampler[s * 3 + k] = glGetUniformLocation(prog, samplerNames[k]);
            glUniform1i(gl->sampler[s * 3 + k], k);
        }
    }
    // Relies on the footprint and frame programs having consecutive numbers, 1 to 4. They declare
    // the same uniforms but do not all use them; fMount, for example, matters only in the 360
    // version. A location of -1 for an unused one does no harm because glUniform calls ignore it.
    for (int p = KV_FISH_PROG_RANGE_CIRCLE; p <= KV_FISH_PROG_FRAME; ++p) {
        attributes(p);
        gl->location[p][kLocRotPos] = glGetUniformLocation(gl->program[p], "mRotPos");
        gl->location[p][kLocColor] = glGetUniformLocation(gl->program[p], "vColor");
        gl->location[p][kLocMount] = glGetUniformLocation(gl->program[p], "fMount");
        gl->location[p][kLocK] = glGetUniformLocation(gl->program[p], "fK");
        gl->location[p][kLocRangeType] = glGetUniformLocation(gl->program[p], "fRangeType");
    }
    for (int p = KV_FISH_PROG_FLIP; p <= KV_FISH_PROG_EXTERNAL; ++p) {
        attributes(p);
        gl->location[p][kLocRotPos] = glGetUniformLocation(gl->program[p], "mRotPos");
    }
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(static_cast<GLuint>(previousProgram));
}

// Deletes the objects held in the record and zeroes each name, so a second call finds nothing left
// to delete. The viewTexture names are not touched.
void KV_GL_Release(kvFISH_SAHDER_S *gl)
{
    if (!gl)
        return;
    for (int m = 0; m < kModelCount; ++m) {
        KV_COMMON_DestroyBuffer(gl->vertexBuffer[m]);
        KV_COMMON_DestroyBuffer(gl->indexBuffer[m]);
        gl->vertexBuffer[m] = 0;
        gl->indexBuffer[m] = 0;
    }
    for (GLuint &t : gl->texture) {
        KV_COMMON_DestroyTexture(t);
        t = 0;
    }
    // The shaders are still attached at this point, so GL only marks them for deletion and frees
    // them once their program is gone.
    for (int p = 0; p < kProgramCount; ++p) {
        KV_COMMON_DestroyShader(gl->vertexShader[p]);
        KV_COMMON_DestroyShader(gl->fragmentShader[p]);
        KV_COMMON_DestroyProgram(gl->program[p]);
        gl->vertexShader[p] = 0;
        gl->fragmentShader[p] = 0;
        gl->program[p] = 0;
    }
    // Unmapping works on whatever is bound to the target, so the buffer is bound first. Binding 0
    // afterwards matters because glReadPixels would otherwise treat its pointer as an offset into
    // a buffer.
    if (gl->packBuffer != 0) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, gl->packBuffer);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        KV_COMMON_DestroyBuffer(gl->packBuffer);
        gl->packBuffer = 0;
    }
    if (gl->vertexArray != 0) {
        glDeleteVertexArrays(1, &gl->vertexArray);
        gl->vertexArray = 0;
    }
    std::printf("GL Release End!\n");
}

namespace {
GLuint uploadVertices(const VertexData &v)
{
    return KV_COMMON_CreateBuffer(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data());
}

// Indices are 16 bits wide, so draw calls must use GL_UNSIGNED_SHORT and a mesh can address
// vertices 0 to 65535 at most.
GLuint uploadIndices(const IndexData &i)
{
    return KV_COMMON_CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * sizeof(uint16_t)),
                                  i.data());
}
} // namespace

// Uploads the mesh of one model and returns the new names through the references; names they held
// before are replaced, not deleted. The reserved model and unknown values leave both references
// unchanged. The lens parameter is accepted but has no influence on the mesh.
void KV_FISHMODE_SET(int32_t model, GLuint &vertexBuffer, GLuint &indexBuffer, const kvFISH_INTRIC_PARA_S *)
{
    switch (model) {
    case KV_FISH_MODEL_PTZ:
    case KV_FISH_MODEL_PANORAMA_180:
    case KV_FISH_MODEL_PANORAMA_360:
    case KV_FISH_MODEL_CYLINDER:
    case KV_FISH_MODEL_VR:
        // These five models use the same index list as the circle and get no vertex data of their
        // own here; vertexBuffer keeps the caller's value.
        indexBuffer = uploadIndices(fishModIndexBuffer());
        break;
    case KV_FISH_MODEL_CIRCLE:
        vertexBuffer = uploadVertices(fishModNormal());
        indexBuffer = uploadIndices(fishModIndexBuffer());
        break;
    case KV_FISH_MODEL_RANGE:
        vertexBuffer = uploadVertices(fishModSphereRE());
        indexBuffer = uploadIndices(fishModIndexBufferRange());
        break;
    case KV_FISH_MODEL_FRAME:
        vertexBuffer = uploadVertices(fishModRectRE());
        indexBuffer = uploadIndices(fishModIndexBufferRect());
        break;
    case KV_FISH_MODEL_FLIP:
    case KV_FISH_MODEL_EXTERNAL:
        // Same corner data as the frame model but a different index list, so a change to
        // fishModRectRE affects all three models.
        vertexBuffer = uploadVertices(fishModRectRE());
        indexBuffer = uploadIndices(fishModIndexBufferORG());
        break;
    default:
        break;
    }
}
