/*
 * Draws a block of fisheye sub-views into a window rectangle with GL. For each sub-view
 * KV_FISH_Render calls prepareSubView, which advances or reloads stDynamic, then
 * KV_FISH_ROTMATRIX, which derives the matrices from it and may write pan, tilt and zoom back, and
 * only then uploads the uniforms; that order must hold. The frame and the PTZ footprints go on
 * top, and a snapshot may be read last. KV_FISH_Flip and KV_FISH_Orignal are shorter paths that
 * draw two triangles. SavedState gives program, vertex array, viewport and texture unit back to
 * the view after each of the three.
 */
#include "FishRender.h"

#include "FishMesh.h"
#include "FishModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace kvfish;

namespace {

// Added once per prepareSubView call, so an animation takes about fifty steps and its duration
// follows the frame rate.
constexpr float kAnimationStep = 0.02f;
constexpr int64_t kShowRangeSeconds = 10;
constexpr float kNear = -10.0f;
constexpr float kFar = 100.0f;

const float kColors[kMaxSubViews][4] = {
    {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1},
    {0, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 1, 0, 1}, {0.5f, 0, 1, 1},
};

float lerp(float from, float to, float p)
{
    return (1.0f - p) * from + p * to;
}

void setCamera(Pipeline &p)
{
    p.WorldPos(0.0f, 0.0f, 0.0f);
    p.SetCamera(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f));
}

kvOrthoProjInfo_S lerpOrtho(const kvOrthoProjInfo_S &a, const kvOrthoProjInfo_S &b, float p)
{
    return kvOrthoProjInfo_S{lerp(a.l, b.l, p), lerp(a.r, b.r, p), lerp(a.b, b.b, p),
                             lerp(a.t, b.t, p), kNear,             kFar};
}

void setMatrix(GLint location, Matrix4f m)
{
    if (location >= 0)
        glUniformMatrix4fv(location, 1, GL_FALSE, m.GetDataTransport());
}

void bindMesh(const kvFISH_SAHDER_S &gl, int program, int model)
{
    // An attribute pointer captures the array buffer bound at that moment, so the buffer comes
    // first. The pointers and the index buffer are stored in the bound vertex array, which the
    // caller must have bound. The stride is 24 bytes and Postion starts at byte 12. Location -1
    // marks an attribute the program lacks.
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer[model]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer[model]);
    const GLint map = gl.location[program][kLocMap];
    const GLint pos = gl.location[program][kLocPostion];
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    if (map >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(map));
        glVertexAttribPointer(static_cast<GLuint>(map), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    }
    if (pos >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(pos));
        glVertexAttribPointer(static_cast<GLuint>(pos), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(3 * sizeof(float)));
    }
}

void bindPlanes(const kvFISH_SAHDER_S &gl, int samplerBase)
{
    // The program must already be in use, as glUniform1i writes to the current one. samplerBase
    // picks a group of three samplers: 0 for de-warping, 3 for flipping.
    const GLenum units[3] = {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2};
    for (int k = 0; k < 3; ++k) {
        glActiveTexture(units[k]);
        glBindTexture(GL_TEXTURE_2D, gl.viewTexture[k]);
        if (gl.sampler[samplerBase + k] >= 0)
            glUniform1i(gl.sampler[samplerBase + k], k);
    }
    glActiveTexture(GL_TEXTURE0);
}

void drawIndices(GLenum mode, GLsizei count, size_t firstIndex = 0)
{
    // With an index buffer bound, the last argument is a byte offset: index 2400 becomes 4800.
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void *>(firstIndex * sizeof(uint16_t)));
}

void viewport(const int v[4])
{
    glViewport(v[0], v[1], v[2], v[3]);
}

// GL state the view relies on after the corrector drew.
struct SavedState {
    GLint program = 0;
    GLint vertexArray = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint activeTexture = GL_TEXTURE0;
    // Has to be built before the draw functions bind or change anything; its destructor then also
    // covers early returns. Depth test, blending and clear colour are not among the saved values.
    SavedState()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    }
    ~SavedState()
    {
        glDisable(GL_CULL_FACE);
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glUseProgram(static_cast<GLuint>(program));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glActiveTexture(static_cast<GLenum>(activeTexture));
    }
};

void releaseSnapshot(kvFISH_SAHDER_S &gl)
{
    // Ends the life of the pixel pointer handed out through the output record: the mapping goes
    // with the buffer, so the picture must be used or copied before the next KV_FISH_Render or
    // KV_FISH_Flip.
    if (gl.packBuffer == 0)
        return;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, gl.packBuffer);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &gl.packBuffer);
    gl.packBuffer = 0;
}

void readSnapshot(kvFISH_SAHDER_S &gl, const kvEGL_INFO_S &egl, kvFISH_OUT_INFO_S &out)
{
    const int width = egl.width;
    const int height = egl.height;
    if (width <= 0 || height <= 0)
        return;
    // Rounds up to a multiple of 4: 1918 becomes 1920. Three-byte pixels then give rows of 5760
    // bytes, already a multiple of the pack alignment, so the computed size is exact. Up to three
    // columns right of the window are read along.
    const int padded = ((width + 3) / 4) * 4;
    const GLsizeiptr size = static_cast<GLsizeiptr>(padded) * height * 3;
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, egl.framebuffer);
    glGenBuffers(1, &gl.packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, gl.packBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_READ);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer. Unbinding it below
    // keeps the mapping alive, while later pixel reads go to client memory again.
    glReadPixels(egl.x, egl.y, padded, height, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    void *pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, size, GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    if (!pixels) {
        releaseSnapshot(gl);
        return;  // the output record stays as it was
    }
    out.stFishImgOut[0].pDataAddr[0] = pixels;
    out.stFishImgOut[0].width[0] = padded;
    out.stFishImgOut[0].width[1] = padded;
    out.stFishImgOut[0].height[0] = height;
    out.stFishImgOut[0].height[1] = height;
}

} // namespace

namespace kvfish {

const float *subViewColor(int index)
{
    return kColors[std::clamp(index, 0, kMaxSubViews - 1)];
}

void subViewViewport(const kvEGL_INFO_S &egl, const kvFISHEYE_CHN_S &c, int out[4])
{
    const float w = static_cast<float>(egl.width);
    const float h = static_cast<float>(egl.height);
    // Dropping the fractions could open one-pixel gaps, which the cell overlap covers. At width
    // 1000 the first third ends at 335 and the second starts at 333.
    out[0] = static_cast<int>(egl.x + c.fX * w);
    out[1] = static_cast<int>(egl.y + c.fY * h);
    out[2] = static_cast<int>(c.fW * w);
    out[3] = static_cast<int>(c.fH * h);
}

bool rotMatrix(Pipeline &p, Matrix4f &T, kvFISH_ROAM_PARA_S &v, kvFISHEYE_DYNAMIC_S &D, int32_t mount, float a)
{
    setCamera(p);
    const kvFISHEYE_CHN_S &from = D.stFrom;
    const kvFISHEYE_CHN_S &to = D.stTo;
    float r = 0.0f;
    float e = 0.0f;
    kvOrthoProjInfo_S ortho;
    // The blended pan, tilt and zoom are written back to the caller's view, so the zoom uniform
    // sent afterwards agrees with the matrices.
    if (D.bActive) {
        const float prog = D.fProgress;
        ortho = lerpOrtho(from.stOrtho, to.stOrtho, prog);
        r = lerp(from.fRotate, to.fRotate, prog);
        v.fPan = lerp(from.stRoam.fPan, to.stRoam.fPan, prog);
        v.fTilt = lerp(from.stRoam.fTilt, to.stRoam.fTilt, prog);
        v.fZoom = lerp(from.stRoam.fZoom, to.stRoam.fZoom, prog);
        // e spreads a half turn over the change: 90 degrees at progress 0.5.
        if (mount == KV_FISH_MOUNT_CEILING && from.eModel == KV_FISH_MODEL_VR &&
            to.eModel == KV_FISH_MODEL_PANORAMA_360)
            e = 180.0f * prog;
    } else {
        ortho = from.stOrtho;
        r = from.fRotate;
    }
    bool cull = false;
    const float pan = v.fPan;
    const float tilt = v.fTilt;
    // The starting model picks the transform for the whole animation; the case of the target
    // applies only once prepareSubView has copied stTo to stFrom.
    switch (from.eModel) {
    case KV_FISH_MODEL_PTZ:
    case KV_FISH_MODEL_PANORAMA_180:
    case KV_FISH_MODEL_CIRCLE:
        p.Rotate(r, 0.0f, 0.0f);
        p.SetOrthographicProj(ortho);
        p.Scale(v.fZoom);
        if (isWallOrTilt(mount) && from.eModel == KV_FISH_MODEL_PTZ) {
            p.Rotate(0.0f, 0.0f, 0.0f);
            // A wall mount takes its roll from the mounting angle alone, a tilt mount also
            // subtracts half the pan: with a = 0 and pan 20 they give -90 and -100.
            T.InitRotateTransform(pan, tilt, mount == KV_FISH_MOUNT_WALL ? a - 90.0f : a - 90.0f - pan / 2.0f);
        } else if (isWallOrTilt(mount)) {
            p.Rotate(180.0f, 0.0f, 0.0f);
            T.InitRotateTransform(0.0f, tilt, a);
        } else {
            T.InitRotateTransform(0.0f, tilt, pan);
        }
        break;
    case KV_FISH_MODEL_PANORAMA_360:
        p.Rotate(r, 0.0f, 0.0f);
        p.SetOrthographicProj(ortho);
        p.Scale(1.0f);
        T.InitRotateTransform(0.0f, tilt, -pan);
        break;
    case KV_FISH_MODEL_CYLINDER: {
        // Tilt doubles as the morph: -20 gives progress 0.5 and zoom 2.5, replacing the stored
        // zoom, and half of the way to the target rotation and projection. Progress goes into D
        // even at rest, because KV_FISH_Render sends it to the shader from there.
        const float g = -tilt / 40.0f;
        if (!D.bActive) {
            D.fProgress = g;
            v.fZoom = 1.0f - 3.0f * tilt / 40.0f;
            ortho = lerpOrtho(from.stOrtho, to.stOrtho, g);
            r = lerp(from.fRotate, to.fRotate, g);
        }
        p.Rotate(r, 0.0f, 0.0f);
        p.SetOrthographicProj(ortho);
        T.InitRotateTransform(0.0f, 0.0f, pan);
        break;
    }
    case KV_FISH_MODEL_VR:
        if (isWallOrTilt(mount)) {
            p.Rotate(r - tilt, pan, 0.0f);
            p.SetOrthographicProj(ortho);
            T.InitRotateTransform(0.0f, 0.0f, mount == KV_FISH_MOUNT_WALL ? a : a - pan / 2.0f);
        } else {
            // Only VR on mounts other than wall and tilt asks for culling, and not while it
            // changes into another model.
            cull = !D.bModeSwitch;
            p.Rotate(r - tilt, 0.0f, 0.0f);
            p.SetOrthographicProj(ortho);
            if (mount == KV_FISH_MOUNT_CEILING)
                T.InitRotateTransform(0.0f, e, e - pan);
            else
                T.InitRotateTransform(0.0f, 0.0f, pan);
        }
        break;
    default:
        T.InitIdentity();
        break;
    }
    return cull;
}

void prepareSubView(kvFISHEYE_ATTR_S &b, int k)
{
    kvFISHEYE_DYNAMIC_S &D = b.stDynamic;
    const bool ceiling = b.eMountMode == KV_FISH_MOUNT_CEILING;
    if (D.bActive) {
        // Progress advances per call, not per frame; the two agree as long as the animated block
        // has a single sub-view.
        D.fProgress += kAnimationStep;
        const int32_t fromModel = D.stFrom.eModel;
        const int32_t toModel = D.stTo.eModel;
        const bool vrToCylinder = fromModel == KV_FISH_MODEL_VR && toModel == KV_FISH_MODEL_CYLINDER;
        const bool cylinderToVr = fromModel == KV_FISH_MODEL_CYLINDER && toModel == KV_FISH_MODEL_VR;
        const bool panoramaToVr = fromModel == KV_FISH_MODEL_PANORAMA_360 && toModel == KV_FISH_MODEL_VR;
        // Ceiling changes run toward substitute angles. From cylinder to VR at progress 0.5, the
        // start angle is 210 - 30 = 180 and the end angle 0, so rotMatrix blends to 90.
        if (ceiling) {
            if (vrToCylinder) {
                D.stTo.fRotate = 150.0f;
            } else if (cylinderToVr) {
                D.stFrom.fRotate = 210.0f - 60.0f * D.fProgress;
                D.stTo.fRotate = 0.0f;
            } else if (panoramaToVr) {
                D.stTo.fRotate = 0.0f;
            }
        }
        if (D.fProgress > 1.0f) {
            // The substitutes give way to the ceiling angles of defaultBlock, 210 for a cylinder
            // and 180 for the other two changes, before stTo is copied to astChn[0]. Otherwise the
            // sub-view would keep a substitute for good.
            if (ceiling) {
                if (vrToCylinder)
                    D.stTo.fRotate = 210.0f;
                else if (cylinderToVr || panoramaToVr)
                    D.stTo.fRotate = 180.0f;
            }
            b.stMove.bMouseHold = 0;
            // With bActive cleared here, the rotMatrix call of the same frame already draws the
            // finished view.
            D.bActive = 0;
            D.bModeSwitch = 0;
            D.fProgress = 0.0f;
            b.astChn[0] = D.stTo;
            D.stFrom = D.stTo;
        }
    } else {
        // rotMatrix reads model, angle and projection from stFrom even at rest, so each sub-view
        // has to be loaded here before it is drawn.
        D.stFrom = b.astChn[k];
        D.stTo = b.astChn[k];
        if (b.astChn[k].eModel == KV_FISH_MODEL_CYLINDER) {
            // Tilting a cylinder morphs it toward the flat panorama.
            D.stTo.fRotate = D.stFrom.fRotate - 30.0f;
            D.stTo.stOrtho.l = -1.0f;
            D.stTo.stOrtho.r = 1.0f;
            D.stTo.stOrtho.b = -1.0f;
            D.stTo.stOrtho.t = 1.0f;
        }
    }
}

} // namespace kvfish

void KV_FISH_ROTMATRIX(Pipeline *pipeline, Matrix4f *T, kvFISH_ROAM_PARA_S *view, kvFISHEYE_DYNAMIC_S *dynamic,
                       int32_t mount, float angle)
{
    if (!pipeline || !T || !view || !dynamic)
        return;
    // Culling is switched on here but not off again; KV_FISH_Render does that after its sub-view
    // loop.
    if (rotMatrix(*pipeline, *T, *view, *dynamic, mount, angle)) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

void KV_FISH_ROTMATRIX_RANGE(Pipeline *p, const kvFISH_ROAM_PARA_S *v, int32_t mount, int32_t program)
{
    if (!p || !v)
        return;
    setCamera(*p);
    const float pan = v->fPan;
    const float tilt = v->fTilt;
    switch (program) {
    // Only the rotation is set here; the caller sends the zoom as a uniform. Ceiling and desktop
    // mounts turn the pan in opposite senses, while wall and tilt mounts use it as a rotation
    // about another axis.
    case KV_FISH_PROG_RANGE_CIRCLE:
    case KV_FISH_PROG_FRAME:
        if (isWallOrTilt(mount))
            p->Rotate(pan, -tilt, -90.0f);
        else if (mount == KV_FISH_MOUNT_CEILING)
            p->Rotate(0.0f, tilt, pan);
        else
            p->Rotate(0.0f, tilt, -pan);
        break;
    case KV_FISH_PROG_RANGE_360:
        if (mount == KV_FISH_MOUNT_CEILING)
            p->Rotate(0.0f, tilt, pan);
        else
            p->Rotate(180.0f, tilt, 180.0f + pan);
        break;
    case KV_FISH_PROG_RANGE_180:
        p->Rotate(pan, -tilt, -90.0f);
        break;
    default:
        break;
    }
}

void FISH_Render_InitAngle(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl, kvFISHEYE_INITANGLE_S *a)
{
    if (!gl || !egl || !a)
        return;
    // A local record with a circle at both ends and no animation, so the calibration picture
    // leaves the state of the block alone.
    kvFISHEYE_DYNAMIC_S D{};
    D.stFrom.eModel = KV_FISH_MODEL_CIRCLE;
    D.stFrom.stRoam.fZoom = 1.0f;
    D.stFrom.fRotate = 180.0f;
    D.stFrom.stOrtho = kvOrthoProjInfo_S{-1.0f, 1.0f, -1.0f, 1.0f, kNear, kFar};
    D.stTo = D.stFrom;
    kvFISH_ROAM_PARA_S view{};
    view.fZoom = 1.0f;
    Pipeline p;
    Matrix4f T;
    KV_FISH_ROTMATRIX(&p, &T, &view, &D, a->eMountMode, a->fAngle);
    const GLint *loc = gl->location[KV_FISH_PROG_DEWARP];
    // Same component order as in KV_FISH_Render: from model, to model, progress, zoom.
    if (loc[kLocVec4Para0] >= 0)
        glUniform4f(loc[kLocVec4Para0], 5.0f, 5.0f, 0.0f, 1.0f);
    if (loc[kLocCylindPara0] >= 0)
        glUniform1f(loc[kLocCylindPara0], 1.0f);
    bindMesh(*gl, KV_FISH_PROG_DEWARP, KV_FISH_MODEL_CIRCLE);
    setMatrix(loc[kLocRotPos0], p.GetWVOrthoPTrans());
    setMatrix(loc[kLocRotText0], T);
    // The calibration rectangle is given from the top of the window.
    const int windowHeight = egl->y + egl->height;
    // GL counts from the bottom: a window height of 720 with fY 100 and fH 200 gives y 420.
    glViewport(static_cast<GLint>(a->fX), static_cast<GLint>(windowHeight - a->fY - a->fH),
               static_cast<GLsizei>(a->fW), static_cast<GLsizei>(a->fH));
    drawIndices(GL_TRIANGLES, kGridIndicesWithoutRim);
}

void KV_FISH_Render(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl, kvFISHEYE_ATTR_S *b, kvFISHEYE_INITANGLE_S *angle,
                    kvIMAGE_S *, kvFISH_OUT_INFO_S *out)
{
    if (!gl || !egl || !b || !angle)
        return;
    releaseSnapshot(*gl);
    SavedState saved;
    glBindVertexArray(gl->vertexArray);
    const int W = egl->width;
    const int H = egl->height;
    const int whole[4] = {egl->x, egl->y, W, H};

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear ignores the viewport, so without a scissor the area outside the window rectangle is
    // cleared too.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    const TimeStamp t = now();
    // Whole seconds are compared, so the range display ends once the second counters differ by 11.
    if (t.sec - b->stLastTouch.sec > kShowRangeSeconds)
        b->bShowRange = 0;

    const GLuint p0 = gl->program[KV_FISH_PROG_DEWARP];
    glUseProgram(p0);
    loadProgramYuvColor(*gl, p0);
    const int count = std::min<int>(b->u8ChnNum, kMaxSubViews);
    int full = -1;
    for (int k = 0; k < count; ++k) {
        if (b->astChn[k].stRoam.bFullScreen) {
            full = k;
            break;
        }
    }

    // Calibration replaces the normal picture: neither overlays nor a snapshot follow, and
    // SavedState still restores the GL state.
    if (angle->bEnable) {
        bindPlanes(*gl, 0);
        FISH_Render_InitAngle(gl, egl, angle);
        glFlush();
        return;
    }

    const int32_t mount = b->eMountMode;
    const GLint *loc = gl->location[KV_FISH_PROG_DEWARP];
    for (int k = 0; k < count; ++k) {
        prepareSubView(*b, k);
        kvFISHEYE_DYNAMIC_S &D = b->stDynamic;
        Pipeline pipeline;
        Matrix4f T;
        KV_FISH_ROTMATRIX(&pipeline, &T, &b->astChn[k].stRoam, &D, mount, angle->fAngle);
        if (loc[kLocVec4Para0] >= 0)
            glUniform4f(loc[kLocVec4Para0], static_cast<float>(D.stFrom.eModel), static_cast<float>(D.stTo.eModel),
                        D.fProgress, b->astChn[k].stRoam.fZoom);
        const bool twoHalves = isDoublePanorama(b->eCombType);
        Matrix4f T2;
        // The second half shows the same view half a turn further. A copy is turned, so the stored
        // pan does not drift from frame to frame. T goes to the lower half and T2 to the upper.
        if (twoHalves) {
            kvFISH_ROAM_PARA_S turned = b->astChn[k].stRoam;
            turned.fPan += 180.0f;
            Pipeline other;
            KV_FISH_ROTMATRIX(&other, &T2, &turned, &D, mount, angle->fAngle);
        }
        if (loc[kLocCylindPara0] >= 0)
            glUniform1f(loc[kLocCylindPara0], twoHalves ? 2.0f : 1.0f);
        float mountMode = 1.0f;
        if (mount == KV_FISH_MOUNT_CEILING && D.stFrom.eModel != KV_FISH_MODEL_VR &&
            D.stFrom.eModel != KV_FISH_MODEL_CIRCLE)
            mountMode = 0.0f;
        if (loc[kLocMountMode0] >= 0)
            glUniform1f(loc[kLocMountMode0], mountMode);
        bindPlanes(*gl, 0);
        // One grid serves whichever model is shown; the difference lies in the uniforms and
        // matrices.
        bindMesh(*gl, KV_FISH_PROG_DEWARP, KV_FISH_MODEL_CIRCLE);
        setMatrix(loc[kLocRotPos0], pipeline.GetWVOrthoPTrans());

        if (twoHalves) {
            setMatrix(loc[kLocRotText0], T);
            glViewport(egl->x, egl->y, W, H / 2);
            // The halves use the full 60000 indices; the single views below stop before the
            // outermost ring.
            drawIndices(GL_TRIANGLES, kGridIndices);
            setMatrix(loc[kLocRotText0], T2);
            glViewport(egl->x, egl->y + H / 2, W, H / 2);
            drawIndices(GL_TRIANGLES, kGridIndices);
            continue;
        }
        setMatrix(loc[kLocRotText0], T);
        // With a full-screen view, the sub-views before it are prepared but not drawn, and the
        // break leaves those after it unprepared in this frame.
        if (full < 0) {
            int vp[4];
            subViewViewport(*egl, b->astChn[k], vp);
            viewport(vp);
            drawIndices(GL_TRIANGLES, kGridIndicesWithoutRim);
        } else if (k == full) {
            viewport(whole);
            drawIndices(GL_TRIANGLES, kGridIndicesWithoutRim);
            break;
        }
    }
    // A VR view may have left culling on, which could hide parts of the overlays drawn next.
    glDisable(GL_CULL_FACE);

    // Frame of the highlighted sub-view.
    const int sel = std::min<int>(b->u8SelChn, kMaxSubViews - 1);
    // The overview itself gets no frame, and full screen shows none. Without an overview only a
    // layout of four windows is framed.
    if (b->u8OverviewChn != b->u8SelChn && b->bShowRange && (b->bHasOverview || count == 4) && full < 0 &&
        sel < count) {
        const GLint *l = gl->location[KV_FISH_PROG_FRAME];
        glUseProgram(gl->program[KV_FISH_PROG_FRAME]);
        bindMesh(*gl, KV_FISH_PROG_FRAME, KV_FISH_MODEL_FRAME);
        Matrix4f identity;
        identity.InitIdentity();
        setMatrix(l[kLocRotPos], identity);
        glUniform4fv(l[kLocColor], 1, subViewColor(sel));
        glUniform1f(l[kLocMount], 1.0f);
        glUniform1f(l[kLocK], b->astChn[sel].stRoam.fZoom);
        glUniform1f(l[kLocRangeType], 1.0f);
        int vp[4];
        subViewViewport(*egl, b->astChn[sel], vp);
        viewport(vp);
        drawIndices(GL_LINE_LOOP, 4);
    }

    // Footprints of the PTZ windows on the overview.
    const int overview = b->u8OverviewChn;
    // In full screen the footprints remain only if the overview is the view shown. The index test
    // protects the astChn access below.
    if (b->bShowRange && b->bHasOverview && overview < count && (full < 0 || full == overview)) {
        const int g = b->eRangeProgram;
        // eRangeProgram comes from the block and indexes the program and location arrays, so other
        // values skip the footprints.
        if (g >= KV_FISH_PROG_RANGE_CIRCLE && g <= KV_FISH_PROG_RANGE_180) {
            float fMount = 1.0f;
            if (g == KV_FISH_PROG_RANGE_360) {
                if (mount == KV_FISH_MOUNT_CEILING) {
                    glEnable(GL_CULL_FACE);
                    fMount = -1.0f;
                } else if (count < kMaxSubViews) {
                    glEnable(GL_CULL_FACE);
                }
            }
            const GLint *l = gl->location[g];
            glUseProgram(gl->program[g]);
            glUniform1f(l[kLocMount], fMount);
            bindMesh(*gl, g, KV_FISH_MODEL_RANGE);
            if (full == overview)
                viewport(whole);
            else {
                int vp[4];
                subViewViewport(*egl, b->astChn[overview], vp);
                viewport(vp);
            }
            const bool nine = count == kMaxSubViews;
            for (int j = 0; j < count; ++j) {
                if (b->astChn[j].eModel != KV_FISH_MODEL_PTZ)
                    continue;
                Pipeline range;
                KV_FISH_ROTMATRIX_RANGE(&range, &b->astChn[j].stRoam, mount, g);
                setMatrix(l[kLocRotPos], range.GetWorldTrans());
                glUniform4fv(l[kLocColor], 1, subViewColor(j));
                glUniform1f(l[kLocK], b->astChn[j].stRoam.fZoom);
                glUniform1f(l[kLocRangeType], nine ? 1.0f : 0.0f);
                const bool highlighted = j == b->u8SelChn;
                // The level picks a band thickness: 1 or 2 normally, 6 or 8 with nine views, the
                // thicker of each pair for the highlighted window. Level 3 starts at index 4800.
                const int level = nine ? (highlighted ? 4 : 3) : (highlighted ? 2 : 1);
                drawIndices(GL_TRIANGLES, kBandIndicesPerLevel,
                            static_cast<size_t>(kBandIndicesPerLevel) * static_cast<size_t>(level - 1));
            }
            glDisable(GL_CULL_FACE);
        }
    }

    glFinish();
    if (out && out->bSnap)
        readSnapshot(*gl, *egl, *out);
}

void KV_FISH_Flip(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl, kvFISHEYE_ATTR_S *b, kvIMAGE_S *, kvFISH_OUT_INFO_S *)
{
    if (!gl || !egl || !b)
        return;
    releaseSnapshot(*gl);
    SavedState saved;
    glBindVertexArray(gl->vertexArray);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const GLuint p5 = gl->program[KV_FISH_PROG_FLIP];
    glUseProgram(p5);
    loadProgramYuvColor(*gl, p5);
    bindPlanes(*gl, 3);
    bindMesh(*gl, KV_FISH_PROG_FLIP, KV_FISH_MODEL_FLIP);
    const GLint *loc = gl->location[KV_FISH_PROG_FLIP];
    const float W = static_cast<float>(egl->width);
    const float H = static_cast<float>(egl->height);
    const int count = std::min<int>(b->u8ChnNum, kMaxSubViews);
    for (int k = 0; k < count; ++k) {
        const kvFISH_ROAM_PARA_S &v = b->astChn[k].stRoam;
        Pipeline p;
        // Pan and tilt count as pixels here: pan 200 in a window 800 wide shifts by 0.25. Tilt is
        // negated because the GL y axis points up. The tests avoid dividing by an empty window
        // size.
        p.WorldPos(W > 0 ? v.fPan / W : 0.0f, H > 0 ? -v.fTilt / H : 0.0f, 0.0f);
        p.Scale(v.fZoom);
        // The half turn about the y axis mirrors the picture left to right.
        p.Rotate(0.0f, 180.0f, 0.0f);
        setMatrix(loc[kLocRotPos], p.GetWorldTrans());
        glViewport(egl->x, egl->y, egl->width, egl->height);
        drawIndices(GL_TRIANGLES, 6);
    }
    glFinish();
}

void KV_FISH_Orignal(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl)
{
    if (!gl || !egl)
        return;
    // Unlike the other two draw paths this one does not release the snapshot, so pixels mapped by
    // an earlier KV_FISH_Render stay valid.
    SavedState saved;
    glBindVertexArray(gl->vertexArray);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(gl->program[KV_FISH_PROG_EXTERNAL]);
    glActiveTexture(GL_TEXTURE0);
    // Samples the single texture[0] instead of three planes, so no loadProgramYuvColor call is
    // made here.
    glBindTexture(GL_TEXTURE_2D, gl->texture[0]);
    const GLint sampler = glGetUniformLocation(gl->program[KV_FISH_PROG_EXTERNAL], "gSampler");
    if (sampler >= 0)
        glUniform1i(sampler, 0);
    bindMesh(*gl, KV_FISH_PROG_EXTERNAL, KV_FISH_MODEL_EXTERNAL);
    glViewport(egl->x, egl->y, egl->width, egl->height);
    drawIndices(GL_TRIANGLES, 6);
    glFinish();
}
