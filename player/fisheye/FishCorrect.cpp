/*
 * Keeps one attribute block per fisheye combination and draws frames from the current one, behind
 * a C interface with an opaque handle. Callers read a block, change it and store it through
 * fishSetParam; pointer and PTZ requests go through fishEyeUIControl to CFishEyeCtrl, which does
 * the same read and store. For a frame, fishCorrect first applies cruise and PTZ steps to the
 * block, then draws it. Drawing needs an earlier fishCorrectInit and three non-zero plane
 * textures. CFishEyeCtrl calls in here while holding its own lock, so m_mutex must be free when
 * its locking methods are called.
 */
#include "FishCorrect.h"

#include "FishEyeApi.h"
#include "FishEyeCtrl.h"
#include "FishRender.h"
#include "KvDecimalText.h"
#include "KvTextCut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace kvfish;

namespace {
// After a touch or a mode change, cruise and PTZ steps of the sub-view in u8CurChn wait until more
// than this time has passed.
constexpr double kCruisePauseSeconds = 1.0;
constexpr float kPtzStepPerSpeed = 0.1f;
// Stands for "whichever sub-view is selected"; ptzEvent in FishEyeCtrl.cpp tests for the same 9
// and replaces it, so both values must change together.
constexpr int8_t kSelectedChnRequest = 9;

// A kept block is used only when it describes the combination it claims.
bool fitsDefault(const kvFISHEYE_ATTR_S &kept, const kvFISHEYE_ATTR_S &def)
{
    // The counts are compared before the loop, so the loop bound taken from def also holds for
    // kept.
    if (kept.eCombType != def.eCombType || kept.eMountMode != def.eMountMode || kept.u8ChnNum != def.u8ChnNum)
        return false;
    for (int k = 0; k < def.u8ChnNum; ++k)
        if (kept.astChn[k].eModel != def.astChn[k].eModel)
            return false;
    return true;
}

// Indices that address arrays are brought back into range.
void sanitiseIndices(kvFISHEYE_ATTR_S &b, const kvFISHEYE_ATTR_S &def)
{
    const int count = b.u8ChnNum;
    if (b.u8CurChn >= count)
        b.u8CurChn = 0;
    if (b.u8SelChn >= count)
        b.u8SelChn = 0;
    // The overview fields and the range program belong to the layout, so they come from the block
    // already held and not from the kept one.
    b.u8OverviewChn = def.u8OverviewChn;
    b.eOverviewModel = def.eOverviewModel;
    b.bHasOverview = def.bHasOverview;
    b.eRangeProgram = def.eRangeProgram;
    // Cruise and PTZ channels count from 1 and 0 means none, so count itself is a valid value:
    // with 4 sub-views, 4 is kept and 5 becomes 0.
    if (b.stMove.s8CruiseChn < 0 || b.stMove.s8CruiseChn > count)
        b.stMove.s8CruiseChn = 0;
    if (b.stMove.s8PtzChn < 0 || b.stMove.s8PtzChn > count)
        b.stMove.s8PtzChn = 0;
    // The ends of a stored transition carry model numbers of their own, which fitsDefault does not
    // compare; they are limited to the model table here.
    b.stDynamic.stFrom.eModel = std::clamp<int32_t>(b.stDynamic.stFrom.eModel, 0, kModelCount - 1);
    b.stDynamic.stTo.eModel = std::clamp<int32_t>(b.stDynamic.stTo.eModel, 0, kModelCount - 1);
    for (auto &e : b.astChnEvent)
        e.szSnapPath[kSnapPathBytes - 1] = '\0';
}
} // namespace

// The record members are cleared before the blocks are filled from the model table, so each
// combination has a usable default before any mode is chosen.
CFishCorrect::CFishCorrect()
{
    std::memset(m_attr, 0, sizeof(m_attr));
    std::memset(&m_initAngle, 0, sizeof(m_initAngle));
    std::memset(&m_lens, 0, sizeof(m_lens));
    std::memset(&m_egl, 0, sizeof(m_egl));
    m_gl = kvFISH_SAHDER_S{};
    fishCreateModelTable(m_table);
    for (int c = 0; c < kCombCount; ++c)
        defaultBlock(m_table, c, m_attr[c]);
    m_touchTime = now();
    m_frameTime = m_touchTime;
    // Created last because its constructor starts a thread that may call back into this object; by
    // now the blocks are filled.
    m_ctrl = new CFishEyeCtrl(this);
}

// The control object goes first, while the blocks and the mutex its thread uses still exist.
// Releasing the GL objects needs their context to be current on the calling thread.
CFishCorrect::~CFishCorrect()
{
    delete m_ctrl;  // stops and joins the inertia thread
    m_ctrl = nullptr;
    if (m_glBuilt)
        KV_GL_Release(&m_gl);
}

// Stores the calibration and the combination under the lock, then builds the GL objects on the
// first call. Later calls still update the lens record and the combination but return before any
// GL work. Must run on a thread with the GL context current.
int CFishCorrect::fishCorrectInit(const kvFISH_INTRIC_PARA_S *lens, int32_t comb)
{
    const bool known = validComb(comb);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (lens)
            m_lens = *lens;
        // An unknown combination leaves the current one; a later mode change sets it.
        if (known) {
            m_curComb = comb;
            m_circleView = isCircleComb(comb);
        }
        // Derived from m_curComb and not from comb, so a rejected combination leaves the mount
        // matching the one in force.
        m_curMount = fishCombType2MountMode(m_curComb);
        m_initAngle.fAngle = m_lens.fAngle;
    }
    if (m_glBuilt)
        return known ? 1 : 0;  // built once per corrector
    KV_GL_Build(&m_gl);
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    // Index buffers bind to the vertex array: keep them out of the view's.
    glBindVertexArray(m_gl.vertexArray);
    for (int m = 0; m < kModelCount; ++m)
        KV_FISHMODE_SET(m, m_gl.vertexBuffer[m], m_gl.indexBuffer[m], &m_lens);
    glBindVertexArray(static_cast<GLuint>(previousArray));
    // The array buffer binding is not part of the vertex array state, so restoring the vertex
    // array does not reset it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_glBuilt = true;
    return known ? 1 : 0;
}

// Remembers the old combination, makes comb current and, if the two differ, stops running motion
// and arms the transition between their blocks. Choosing the current combination again restarts
// the touch timer, leaves cruise and PTZ running and still answers 1.
int CFishCorrect::fishSetMode(int32_t comb)
{
    if (!validComb(comb)) {
        std::printf("Fish Mount Mode is incorrect!\n");
        return 0;
    }
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_touchTime = now();
        m_frameTime = m_touchTime;
        m_prevComb = m_curComb;
        m_prevMount = m_curMount;
        m_curComb = comb;
        m_curMount = fishCombType2MountMode(comb);
        changed = m_prevComb != m_curComb;
        if (changed) {
            m_cruise.setCruise(false, 0);
            // Both blocks lose their cruise and PTZ channels: the old one so that it does not
            // resume moving when chosen again, the new one so that it starts at rest.
            for (int32_t c : {m_prevComb, m_curComb}) {
                if (validComb(c)) {
                    m_attr[c].stMove.s8CruiseChn = 0;
                    m_attr[c].stMove.s8PtzChn = 0;
                }
            }
            // On the first mode change there may be no previous combination, and then there is no
            // block to start a transition from.
            if (validComb(m_prevComb))
                armModeSwitch(m_attr[m_prevComb], m_attr[m_curComb], m_prevComb, m_curComb, m_prevMount,
                              m_curMount);
        }
        m_circleView = isCircleComb(comb);
    }
    // Called after m_mutex is released. CFishEyeCtrl holds its lock while it calls fishSetParam
    // and the like, so taking its lock under m_mutex would reverse the order and could deadlock.
    if (changed && m_ctrl)
        m_ctrl->setSelectedChn(0);
    return 1;
}

// The comparison with the current combination also catches a late writer: a block read before a
// mode change and stored after it is refused instead of overwriting the new mode's block.
bool CFishCorrect::fishSetParam(kvFISHEYE_ATTR_S *b)
{
    if (!b)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validComb(m_curComb) || b->eCombType != m_curComb || b->eMountMode != m_attr[m_curComb].eMountMode ||
        b->u8ChnNum != m_attr[m_curComb].u8ChnNum) {
        std::printf("fishSetParam Illegal Parameter Set!\n");
        return false;
    }
    clampBlock(*b, m_egl.width, m_egl.height);
    m_attr[m_curComb] = *b;
    return true;
}

// Without a current combination the block is zeroed, so its u8ChnNum is 0 and callers that loop
// over or check against that count find no sub-view.
void CFishCorrect::fishGetParam(kvFISHEYE_ATTR_S *b)
{
    if (!b)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (validComb(m_curComb))
        *b = m_attr[m_curComb];
    else
        std::memset(b, 0, sizeof(*b));
}

void CFishCorrect::fishGetAttrAll(kvFISHEYE_ATTR_S *b)
{
    if (!b) {
        std::printf("fishGetAttrAll Error %p\n", static_cast<void *>(b));
        return;
    }
    fishGetParam(b);
}

bool CFishCorrect::fishSetAttrAll(const kvFISHEYE_ATTR_S *b, int32_t comb)
{
    if (!b) {
        std::printf("fishSetAttrAll Error %p\n", static_cast<const void *>(b));
        return false;
    }
    if (!validComb(comb) || !fitsDefault(*b, m_attr[comb])) {
        // A kept block of another layout (or a damaged one) would index past its sub-views.
        std::printf("fishSetAttrAll Error %p\n", static_cast<const void *>(b));
        return false;
    }
    // The caller's block is const, so the corrections are made on a copy, and that copy is what
    // gets stored.
    kvFISHEYE_ATTR_S copy = *b;
    std::lock_guard<std::mutex> lock(m_mutex);
    sanitiseIndices(copy, m_attr[comb]);
    clampBlock(copy, m_egl.width, m_egl.height);
    m_attr[comb] = copy;
    return true;
}

// Applies one frame's cruise and PTZ step to the caller's copy and stores it through fishSetParam.
// The caller must not hold m_mutex, because fishSetParam locks it. Answers the result of the last
// store, or true when nothing was stored.
bool CFishCorrect::fishControlMove(kvFISHEYE_ATTR_S *b, double dt)
{
    bool result = true;
    const bool inertia = m_ctrl && m_ctrl->inertiaRunning();
    const int cruise = b->stMove.s8CruiseChn;
    // The channel counts from 1: cruise 3 moves sub-view index 2. If that is also u8CurChn, it
    // waits out the pause after a touch; another sub-view moves at once. While inertia runs the
    // step is withheld.
    if (cruise > 0 && cruise <= kMaxSubViews) {
        b->stMove.bMouseHold = inertia ? 1 : 0;
        if (!inertia && (dt > kCruisePauseSeconds || b->u8CurChn != cruise - 1)) {
            cruiseStep(*b, cruise - 1);
            result = fishSetParam(b);
        }
    }
    const int ptz = b->stMove.s8PtzChn;
    if (ptz > 0) {
        // The same waiting rule as for the cruise, but here the block is stored even when the step
        // is withheld.
        const bool mayStep = !inertia && (dt > kCruisePauseSeconds || b->u8CurChn != ptz - 1);
        ptzStep(*b, mayStep);
        result = fishSetParam(b);
    } else if (ptz < 0) {
        b->stMove.s8PtzChn = 0;
    }
    return result;
}

// Works in two locked parts with fishControlMove between them, since that call locks m_mutex
// itself. The mode may change in that gap, so the second part checks the combination again and
// draws from m_attr instead of the earlier copy. The answer is 1 whether or not a frame was drawn.
int CFishCorrect::fishCorrect(kvIMAGE_S *picture, kvFISH_OUT_INFO_S *out, const kvFISH_RENDER_RANGE_S *range)
{
    if (range)
        setDrawingArea(*range);
    kvFISHEYE_ATTR_S block;
    double dt = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!validComb(m_curComb))
            return 1;
        m_frameTime = now();
        dt = secondsBetween(m_touchTime, m_frameTime);
        block = m_attr[m_curComb];
    }
    fishControlMove(&block, dt);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_glBuilt || !validComb(m_curComb))
        return 1;
    // Snapshots read back whatever the view draws into.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    m_egl.framebuffer = static_cast<uint32_t>(framebuffer);
    // Nothing to sample until the view has named its plane textures.
    if (m_gl.viewTexture[0] == 0 || m_gl.viewTexture[1] == 0 || m_gl.viewTexture[2] == 0)
        return 1;
    // The calibration view also needs the mutex; the circle view reads a
    // block copy so that no other writer races with the drawing.
    if (!m_circleView) {
        KV_FISH_Render(&m_gl, &m_egl, &m_attr[m_curComb], &m_initAngle, picture, out);
    } else {
        kvFISHEYE_ATTR_S current = m_attr[m_curComb];
        KV_FISH_Flip(&m_gl, &m_egl, &current, picture, out);
    }
    return 1;
}

void CFishCorrect::fishSetInitAngle(const kvFISHEYE_INITANGLE_S *a)
{
    if (!a)
        return;
    if (a->fX < 0 || a->fY < 0 || a->fW < 0 || a->fH < 0) {
        // Commas part the values: each keeps its '.' whatever the locale.
        std::printf("Set InitAngle Illegal Para!(x,y,w,h)->(%s,%s,%s,%s)\n", kvtext::fixed_text(a->fX, 6).c_str(),
                    kvtext::fixed_text(a->fY, 6).c_str(), kvtext::fixed_text(a->fW, 6).c_str(),
                    kvtext::fixed_text(a->fH, 6).c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The record's own mount decides, not the current one. Wall and tilt records replace the angle
    // too; for other mounts the rectangle and flags change while the stored angle survives.
    if (isWallOrTilt(a->eMountMode)) {
        m_initAngle = *a;
    } else {
        const float angle = m_initAngle.fAngle;
        m_initAngle = *a;
        m_initAngle.fAngle = angle;
    }
}

void CFishCorrect::fishGetInitAngle(kvFISHEYE_INITANGLE_S *a)
{
    if (!a)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    *a = m_initAngle;
}

kvEGL_INFO_S CFishCorrect::fishGetEglInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_egl;
}

int CFishCorrect::fishGetChnNums()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validComb(m_curComb) ? m_attr[m_curComb].u8ChnNum : 0;
}

int CFishCorrect::fishGetSelectScreenNum()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validComb(m_curComb) ? m_attr[m_curComb].u8SelChn : 0;
}

// The cruise is given the sub-view selected in the current block, or 0 when no combination is set.
void CFishCorrect::fishSetCruise(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int selected = validComb(m_curComb) ? m_attr[m_curComb].u8SelChn : 0;
    m_cruise.setCruise(on, selected);
}

bool CFishCorrect::fishGetCruise()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cruise.cruise();
}

void CFishCorrect::fishSetSleep()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int selected = validComb(m_curComb) ? m_attr[m_curComb].u8SelChn : 0;
    m_cruise.setSleep(selected);
}

// Changes the caller's block by the timed cruise without storing it; a store has to follow through
// fishSetParam.
void CFishCorrect::fishCorrectMatrix(kvFISHEYE_ATTR_S *b)
{
    if (!b)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cruise.step(*b);
}

void CFishCorrect::setPlaneTextures(GLuint y, GLuint u, GLuint v)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gl.viewTexture[0] = y;
    m_gl.viewTexture[1] = u;
    m_gl.viewTexture[2] = v;
}

// The flag marks the colour as set by the caller, which sets it apart from the default choice
// described in FishEyeApi.h.
void CFishCorrect::setYuvColor(const kv_render::YuvColor &color)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gl.yuvColor = color;
    m_gl.hasYuvColor = true;
}

// The casts drop fractions: a width of 639.9 becomes 639. The framebuffer name in the same record
// is left alone, as fishCorrect fills it for each drawn frame.
void CFishCorrect::setDrawingArea(const kvFISH_RENDER_RANGE_S &r)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_egl.x = static_cast<int32_t>(r.x);
    m_egl.y = static_cast<int32_t>(r.y);
    m_egl.width = static_cast<int32_t>(r.w);
    m_egl.height = static_cast<int32_t>(r.h);
}

void CFishCorrect::touch()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_touchTime = now();
}

int32_t CFishCorrect::currentComb()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_curComb;
}

int32_t CFishCorrect::currentMount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_curMount;
}

// ---- C interface ----

namespace {
// Valid for handles made from a CFishCorrect pointer, as fishEyeCreate does and as the constructor
// does when it passes this to CFishEyeCtrl.
CFishCorrect *fc(void *handle)
{
    return static_cast<CFishCorrect *>(handle);
}
} // namespace

extern "C" {

void *fishEyeCreate()
{
    return new (std::nothrow) CFishCorrect();
}

// The current block is copied out before the corrector is deleted, so it can be handed to
// fishEyeInitV1 later. The caller's handle becomes null, which makes a second call do nothing.
void fishEyeRealeseV1(void **handle, kvFISHEYE_ATTR_S *out)
{
    if (!handle)
        return;
    if (out && *handle)
        fc(*handle)->fishGetAttrAll(out);
    if (*handle)
        delete fc(*handle);
    *handle = nullptr;
}

void fishEyeRealese(void **handle)
{
    fishEyeRealeseV1(handle, nullptr);
}

// A kept block that does not fit is skipped and the default stays; the answer is still 1. Without
// a lens neither the combination is set nor the GL objects are built.
int fishEyeInitV1(void *handle, kvFISH_INTRIC_PARA_S *lens, kvFISHEYE_ATTR_S *attr, kvFISHEYE_COMB_TYPE_E comb)
{
    if (!handle)
        return 0;
    if (attr)
        fc(handle)->fishSetAttrAll(attr, static_cast<int32_t>(comb));
    if (lens)
        fc(handle)->fishCorrectInit(lens, static_cast<int32_t>(comb));
    return 1;
}

int fishEyeInit(void *handle, kvFISH_INTRIC_PARA_S *lens, kvFISHEYE_COMB_TYPE_E comb)
{
    return fishEyeInitV1(handle, lens, nullptr, comb);
}

int fishEyeSetMode(void *handle, kvFISHEYE_COMB_TYPE_E comb)
{
    if (!handle)
        return 0;
    // Ends a coasting drag first, so that leftover speed from the old mode does not pan a sub-view
    // of the new one.
    if (CFishEyeCtrl *ctrl = fc(handle)->fishGetFishCtrl())
        ctrl->mouseSpeedClear();
    fc(handle)->fishSetMode(static_cast<int32_t>(comb));
    return 1;
}

int fishEyeGetParam(void *handle, kvFISHEYE_ATTR_S *attr)
{
    if (!handle || !attr)
        return 0;
    fc(handle)->fishGetParam(attr);
    return 1;
}

int fishEyeSetParam(void *handle, kvFISHEYE_ATTR_S *attr)
{
    if (!handle || !attr)
        return 0;
    // The answer 1 says that both pointers were given, not that the block was accepted; call
    // fishSetParam on the class to learn that.
    fc(handle)->fishSetParam(attr);
    return 1;
}

int fishEyeCorrect(void *handle, kvIMAGE_S *picture, kvFISH_OUT_INFO_S *out, kvFISH_RENDER_RANGE_S *range)
{
    if (!handle)
        return 0;
    fc(handle)->fishCorrect(picture, out, range);
    return 1;
}

int fishEyeGetChn(kvFISHEYE_COMB_TYPE_E comb)
{
    // Built on the first call and shared by later ones, so the count is available without a
    // corrector. Initialisation of a local static is thread-safe in C++.
    static const struct Table {
        ModelTable t;
        Table() { fishCreateModelTable(t); }
    } table;
    return fishGetChn(table.t, static_cast<int32_t>(comb));
}

int fishGetImage(void *handle, kvIMAGE_S *)
{
    return handle ? 1 : 0;
}

int fishSetInitAngle(void *handle, kvFISHEYE_INITANGLE_S *angle)
{
    if (!handle)
        return 0;
    fc(handle)->fishSetInitAngle(angle);
    return 1;
}

int fishGetInitAngle(void *handle, kvFISHEYE_INITANGLE_S *angle)
{
    if (!handle)
        return 0;
    fc(handle)->fishGetInitAngle(angle);
    return 1;
}

// Fills in the window size, converts the pointer to pixels and hands the request to the control
// object or the event functions. True means a pointer or PTZ request was taken; event requests
// answer false even when carried out.
bool fishEyeUIControl(void *handle, _FISH_CONTROL_REQ_S_ &q)
{
    if (!handle)
        return false;
    CFishCorrect *c = fc(handle);
    CFishEyeCtrl *ctrl = c->fishGetFishCtrl();
    if (q.eReqType != KV_FISH_REQ_EVENT) {
        // Speed and position fractions are at most 1.
        q.ptz.fSpeed = std::min(q.ptz.fSpeed, 1.0f);
        q.ptz.fZoomDir = std::min(q.ptz.fZoomDir, 1.0f);
    }
    const kvEGL_INFO_S egl = c->fishGetEglInfo();
    q.nWinW = egl.width;
    q.nWinH = egl.height;
    if (q.nWinW <= 0 || q.nWinH <= 0)
        std::printf("Render Windows (width,height)->(%s,%s),Error!\n", kvtext::fixed_text(q.nWinW, 6).c_str(),
                    kvtext::fixed_text(q.nWinH, 6).c_str());

    kvFISHEYE_CTRL_INFO_S info{};
    info.fWinW = static_cast<float>(egl.width);
    info.fWinH = static_cast<float>(egl.height);
    // The request gives the pointer as fractions: 0.5 in a drawing area 800 wide with x 0 becomes
    // pixel 400.
    info.fX = q.mouse.fX * info.fWinW - static_cast<float>(egl.x);
    info.fY = q.mouse.fY * info.fWinH - static_cast<float>(egl.y);
    info.nChn = q.nChn;
    info.eCombType = c->currentComb();

    switch (q.eReqType) {
    case KV_FISH_REQ_PTZ: {
        kvFISH_MOVE_S move{};
        move.ePtzCmd = q.ptz.ePtzCmd;
        // Half speed, 0.5, gives a step of 0.05.
        move.fStep = kPtzStepPerSpeed * q.ptz.fSpeed;
        move.fZoomStep = q.ptz.fZoomDir;
        // Without bStart the channel stays 0 from the initialiser, and ptzEvent takes that as a
        // stop.
        if (q.ptz.bStart) {
            move.s8PtzChn = kSelectedChnRequest;
            move.s8CruiseChn = 0;
        }
        if (ctrl)
            ctrl->ptzEvent(move);
        return true;
    }
    case KV_FISH_REQ_MOUSE:
        // A mouse request of whatever kind, plain moves included, puts a running timed cruise to
        // sleep before it is handled.
        if (c->fishGetCruise())
            c->fishSetSleep();
        if (!ctrl)
            return false;
        switch (q.mouse.eMouseEvent) {
        case KV_FISH_MOUSE_MOVE:
            ctrl->mouseMoveEvent(&info);
            return true;
        case KV_FISH_MOUSE_WHEEL:
            c->touch();
            info.fDelta = q.mouse.fDelta;
            ctrl->wheelEvent(&info);
            return true;
        case KV_FISH_MOUSE_LEFT_DOWN:
            c->touch();
            info.bPress = true;
            ctrl->mousePressEvent(&info);
            return true;
        case KV_FISH_MOUSE_LEFT_UP:
            ctrl->mouseReleaseEvent(&info);
            return true;
        case KV_FISH_MOUSE_LEFT_DBLCLICK:
            info.bDblClick = true;
            ctrl->mouseDoubleClickEvent(&info);
            return true;
        case KV_FISH_MOUSE_RIGHT_DBLCLICK:
            c->touch();
            return true;
        default:
            return false;
        }
    case KV_FISH_REQ_EVENT:
        switch (q.event.eEvent) {
        case KV_FISH_EVENT_SNAPSHOT:
            // A path that fills its field without its end is cut: no snapshot.
            if (std::memchr(q.event.szPath, 0, sizeof q.event.szPath))
                SnapShotEvent(handle, q.nChn, q.event.szPath, static_cast<kvFISH_SNAPSHOT_E>(q.event.eSnapType));
            break;
        case KV_FISH_EVENT_PREVIEW:
            PreivewControlEvent(handle, q.nChn, q.event.bFlag != 0);
            break;
        // An output request: the selected index is written back into the caller's q.
        case KV_FISH_EVENT_CHN_SELECT:
            ChnSelectEvent(handle, q.event.u8Chn);
            break;
        default:
            break;
        }
        return false;
    default:
        return false;
    }
}

int ChnSelectEvent(void *handle, uint8_t &chn)
{
    if (!handle)
        return 0;
    if (CFishEyeCtrl *ctrl = fc(handle)->fishGetFishCtrl())
        chn = static_cast<uint8_t>(ctrl->selectedChn());
    return 1;
}

int SnapShotEvent(void *handle, int32_t chn, char *path, kvFISH_SNAPSHOT_E type)
{
    if (!handle)
        return 0;
    // Edits a local copy and stores it at the end, so an early return leaves the held block
    // unchanged. Before a mode is set the count is 0 and every index is refused.
    kvFISHEYE_ATTR_S b;
    fc(handle)->fishGetParam(&b);
    if (chn < 0 || chn >= kMaxSubViews || chn >= b.u8ChnNum)
        return 0;  // no such sub-view
    b.u8CurChn = static_cast<uint8_t>(chn);
    kvFISHEYE_CHN_EVENT_S &e = b.astChnEvent[chn];
    // Cut, the path would name another file: one longer than the field is refused.
    std::memset(e.szSnapPath, 0, sizeof(e.szSnapPath));
    if (path && !kvtext::copy_whole(e.szSnapPath, sizeof e.szSnapPath, path, std::strlen(path)))
        return 0;
    e.bSnapReq = 1;
    e.eSnapType = type;
    return fishEyeSetParam(handle, &b);
}

int PreivewControlEvent(void *handle, int32_t, bool)
{
    if (!handle)
        return 0;
    kvFISHEYE_ATTR_S b;
    fc(handle)->fishGetParam(&b);
    if (b.u8CurChn >= kMaxSubViews)
        return 0;
    kvFISHEYE_CHN_EVENT_S &e = b.astChnEvent[b.u8CurChn];
    e.bPreview = e.bPreview ? 0 : 1;
    return fishEyeSetParam(handle, &b);
}

int fishEyeSetPlaneTextures(void *handle, uint32_t y, uint32_t u, uint32_t v)
{
    if (!handle)
        return 0;
    fc(handle)->setPlaneTextures(y, u, v);
    return 1;
}

int fishEyeSetYuvColor(void *handle, int32_t standard, int32_t range)
{
    if (!handle)
        return 0;
    // Values other than Bt709 and Full fall back to Bt601 and Limited, so an unknown number still
    // gives a defined colour.
    kv_render::YuvColor color;
    color.standard = standard == static_cast<int32_t>(kv_render::YuvStandard::Bt709) ? kv_render::YuvStandard::Bt709
                                                                                       : kv_render::YuvStandard::Bt601;
    color.range = range == static_cast<int32_t>(kv_render::YuvRange::Full) ? kv_render::YuvRange::Full
                                                                             : kv_render::YuvRange::Limited;
    fc(handle)->setYuvColor(color);
    return 1;
}

int fishEyeGetChnNums(void *handle)
{
    if (!handle)
        return 0;
    return fc(handle)->fishGetChnNums();
}

} // extern "C"
