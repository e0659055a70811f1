#pragma once
// GL objects of one fisheye corrector: seven programs, their locations, three
// textures of its own, the mesh buffers per model and the small GL helpers.
// Everything here runs with the view's GL context current.
#include "FishEyeTypes.h"
#include "render/kv_gl.h"
#include "render/kv_yuv_color.h"

#include <cstdint>

struct kvFISH_SAHDER_S {
    GLuint program[kvfish::kProgramCount];
    // Program 0: Map, Postion, spare, mRotPos, mRotText, fVec4Para, fCylindPara, fMountMode, spare.
    // Programs 1-4: Map, Postion, mRotPos, vColor, fMount, fK, fRangeType, spare, spare.
    // Programs 5-6: Map, Postion, mRotPos, spares.
    GLint location[kvfish::kProgramCount][9];
    // gSamplerY, gSamplerU, gSamplerV of program 0, then of program 5.
    GLint sampler[6];
    GLuint texture[3];  // the corrector's own Y, U, V textures
    GLuint vertexBuffer[kvfish::kModelCount];
    GLuint indexBuffer[kvfish::kModelCount];
    GLuint vertexShader[kvfish::kProgramCount];
    GLuint fragmentShader[kvfish::kProgramCount];
    // Beyond the record's fixed part: what the view hands over and the
    // corrector's own vertex array and read-back buffer.
    GLuint viewTexture[3];  // the view's Y, U, V plane textures
    bool hasYuvColor;
    kv_render::YuvColor yuvColor;
    GLuint vertexArray;
    GLuint packBuffer;  // mapped snapshot pixels, released at the next frame
    GLint yuvColorLocation[2];  // programs 0 and 5 have the conversion uniforms
};

namespace kvfish {
// Location slots.
enum : int {
    kLocMap = 0,
    kLocPostion = 1,
    kLocRotPos0 = 3,
    kLocRotText0 = 4,
    kLocVec4Para0 = 5,
    kLocCylindPara0 = 6,
    kLocMountMode0 = 7,
    kLocRotPos = 2,  // programs 1 to 6
    kLocColor = 3,
    kLocMount = 4,
    kLocK = 5,
    kLocRangeType = 6,
};
// Shader sources, for tests and for the build.
const char *vertexShaderSource(int program);
const char *fragmentShaderSource(int program);
// Binds the colour conversion uniforms of the program currently in use.
void loadProgramYuvColor(kvFISH_SAHDER_S &gl, GLuint program);
} // namespace kvfish

void KV_GL_Build(kvFISH_SAHDER_S *gl);
void KV_GL_Release(kvFISH_SAHDER_S *gl);
// Builds the buffers of one model into its slots (lens parameters unused).
void KV_FISHMODE_SET(int32_t model, GLuint &vertexBuffer, GLuint &indexBuffer, const kvFISH_INTRIC_PARA_S *lens);

GLuint KV_COMMON_CreateShader(const char *source, GLenum type);
GLuint KV_COMMON_CreateProgram(GLuint vertexShader, GLuint fragmentShader);
GLuint KV_COMMON_CreateTexture(GLenum unit, GLenum target, GLint wrap, GLint filter);
GLuint KV_COMMON_CreateBuffer(GLenum target, GLsizeiptr size, const void *data);
GLuint KV_COMMON_CreateFBO(GLuint texture, GLenum target, GLenum attachment);
void KV_COMMON_DestroyShader(GLuint shader);
void KV_COMMON_DestroyProgram(GLuint program);
void KV_COMMON_DestroyTexture(GLuint texture);
void KV_COMMON_DestroyBuffer(GLuint buffer);
// Reads length bytes from offset (the rest of the file when length is 0)
// into a zero-terminated buffer the caller frees; null on failure.
char *KV_COMMON_LoadFile(const char *path, long offset, long length, const char *mode);
// Native display and window records: the view owns its GL context here, so
// there is no display to make (0) or end; a window record (allocated with
// malloc) is freed.
int KV_COMMON_CreateNativeDisplay();
void KV_COMMON_DestroyNativeDisplay();
void KV_COMMON_DestroyNativeWindow(void *window);
