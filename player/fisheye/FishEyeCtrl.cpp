/*
 * Turns pointer, wheel and PTZ input into changes of the corrector's current attribute block. A
 * handler takes m_lock, reads the block into m_attr, edits the sub-view concerned and writes it
 * back; the corrector locks its own mutex inside those calls. A press chooses the selected and the
 * dragged sub-view, moves pan and tilt the dragged one, and a fast release wakes the inertia
 * thread, which goes on panning with falling speed. That thread shares the same state under
 * m_lock, so the lock order is m_lock first, then the corrector's mutex.
 */
#include "FishEyeCtrl.h"

#include "FishCorrect.h"
#include "FishEyeApi.h"
#include "FishMath.h"
#include "FishModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace kvfish;

namespace FishEye {

// Starts a joinable thread, which must later be given to WaitExitThread. A priority of 1 or more
// asks for round-robin real-time scheduling; if the system refuses it, creation fails with -1.
int CreateThread(void *(*fn)(void *), void *arg, pthread_t *thread, int priority)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return -1;
    if (priority >= 1) {
        sched_param param{};
        param.sched_priority = priority;
        // Without explicit scheduling a new thread may inherit its creator's policy and ignore the
        // two settings below.
        pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attr, SCHED_RR);
        pthread_attr_setschedparam(&attr, &param);
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    const int rc = pthread_create(thread, &attr, fn, arg);
    pthread_attr_destroy(&attr);
    return rc == 0 ? 0 : -1;
}

// The thread is detached and frees itself when it ends, so its id must not be passed to
// WaitExitThread. The caller's thread variable is written on success alone.
int CreateNormalThread(void *(*fn)(void *), void *arg, pthread_t *thread)
{
    pthread_attr_t attr;
    pthread_t t;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM) != 0 ||
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0 || pthread_create(&t, &attr, fn, arg) != 0) {
        std::printf("-----------CreateNormalThread failed.\n");
        pthread_attr_destroy(&attr);
        return -1;
    }
    pthread_attr_destroy(&attr);
    *thread = t;
    return 0;
}

int WaitExitThread(pthread_t thread)
{
    return pthread_join(thread, nullptr) == 0 ? 0 : -1;
}

} // namespace FishEye

namespace kvfish {
namespace {
// Atomic because setInertiaTick writes it without m_lock while the inertia thread reads it. At
// 10000 microseconds, 100 steps coast for about one second.
std::atomic<int64_t> g_inertiaTickUs{10000};
constexpr int kInertiaSteps = 100;
constexpr float kInertiaMinDx = 2.0f;
// A last move of 20 pixels starts at 2 degrees per step. The speed falls evenly over 100 steps,
// which adds up to about 99 degrees of pan.
constexpr float kInertiaSpeedPerDx = 0.1f;
constexpr float kDragDegreesPerPixel = 0.2f;
// At 0.2 degrees per pixel this limit is reached by a sideways move of 20 pixels in one event.
constexpr float kCylinderTiltMaxStep = 4.0f;
constexpr float kFootprintHalf = 0.125f;
constexpr float kVrZoomIn = 4.0f;
constexpr float kVrReachDegrees = 55.0f;
constexpr float kTiltMountVrTilt = 10.0f;
constexpr float kTwoPi = 6.283185f;
constexpr float kPanoramaStart = 4.712389f;  // 3/2 pi
constexpr float kPolarTolerance = 0.09817477f;   // pi/32
constexpr float kAzimuthTolerance = 0.39269906f; // pi/8

float degrees(float radians)
{
    return radians / kPi * 180.0f;
}

// The right and top edges are excluded, so a point on the border between two neighbours belongs to
// one of them. Coordinates are fractions of the drawing area with the origin at the bottom left.
bool inside(const kvFISHEYE_CHN_S &c, float fx, float fy)
{
    return fx >= c.fX && fx < c.fX + c.fW && fy >= c.fY && fy < c.fY + c.fH;
}

// Takes a direction already turned into the sub-view's frame and projects it on the plane one unit
// ahead. The half width is 0.5 / zoom: zoom 1 accepts about 26.6 degrees to a side, zoom 4 about
// 7.1. A NaN direction fails the comparisons and is no hit.
bool tangentHit(const Vector4f &q, float zoom)
{
    const float a = std::asin(std::sqrt(q.x * q.x + q.y * q.y));
    const float phi = std::atan2(q.y, q.x);
    const float limit = 0.5f / zoom;
    return std::fabs(std::tan(a) * std::cos(phi)) <= limit && std::fabs(std::tan(a) * std::sin(phi)) <= limit;
}

Vector4f rotate(bool reverse, float x, float y, float z, const Vector4f &v)
{
    Matrix4f m;
    if (reverse)
        m.InitRotateTransformRE(x, y, z);
    else
        m.InitRotateTransform(x, y, z);
    return m * v;
}
} // namespace

// Takes effect from the next inertia step, because the loop loads the value anew for each wait.
void setInertiaTick(std::chrono::microseconds tick)
{
    g_inertiaTickUs.store(tick.count());
}
} // namespace kvfish

CFishEyeCtrl::CFishEyeCtrl(void *corrector) : m_corrector(corrector)
{
    std::memset(&m_attr, 0, sizeof(m_attr));
    std::memset(&m_initAngle, 0, sizeof(m_initAngle));
    // Set before the thread starts, since inertiaLoop tests it at once and would otherwise end
    // immediately.
    m_running = true;
    if (FishEye::CreateThread(&CFishEyeCtrl::MouseReleaseThreadBody, this, &m_thread, 0) == 0)
        m_threadStarted = true;
    else
        m_running = false;  // no inertia, everything else works
}

CFishEyeCtrl::~CFishEyeCtrl()
{
    {
        // Changed under m_lock so that the loop cannot test the old value and then start waiting
        // after the notify has passed.
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_threadStarted)
        FishEye::WaitExitThread(m_thread);
}

// The caller must hold m_lock, because m_attr is shared with the inertia thread. It also answers
// true before a mode is set; the block is then zero and has no sub-views.
bool CFishEyeCtrl::readBlock()
{
    return fishEyeGetParam(m_corrector, &m_attr) == 1;
}

// A mode change since readBlock makes the corrector refuse the block, and that edit is dropped
// without notice.
void CFishEyeCtrl::writeBlock()
{
    fishEyeSetParam(m_corrector, &m_attr);
}

void CFishEyeCtrl::showDraggedRange()
{
    m_attr.bShowRange = 1;
    // The block's selection is the sub-view being moved, which differs from m_selChn while the
    // pointer drags on an overview.
    m_attr.u8SelChn = static_cast<uint8_t>(m_dragChn);
    const TimeStamp t = now();
    m_attr.stLastTouch.sec = t.sec;
    m_attr.stLastTouch.usec = t.usec;
    writeBlock();
}

int CFishEyeCtrl::selectedChn()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_selChn;
}

void CFishEyeCtrl::setSelectedChn(int chn)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_selChn = chn;
}

int CFishEyeCtrl::dragChn()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dragChn;
}

// Zero steps end a running coast at the loop's next test; the loop gives up m_lock while it waits
// between steps, so this call can get in.
void CFishEyeCtrl::mouseSpeedClear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_absDx = 0.0f;
    m_inertiaSpeed = 0.0f;
    m_inertiaSteps = 0;
}

// Records the start of a drag and decides which sub-view it will move. Setting m_mouseDown also
// stops a coast that is still running.
void CFishEyeCtrl::mousePressEvent(const kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!info->bPress) {
        m_mouseDown = false;
        return;
    }
    if (!readBlock())
        return;
    m_lastX = info->fX;
    m_lastY = info->fY;
    m_mouseDown = true;
    const int count = std::min<int>(m_attr.u8ChnNum, kMaxSubViews);
    // A full-screen sub-view takes the press wherever the pointer is, so the layout rectangles are
    // not searched.
    for (int k = 0; k < count; ++k) {
        if (m_attr.astChn[k].stRoam.bFullScreen) {
            m_selChn = k;
            m_dragChn = k;
            return;
        }
    }
    kvFISHEYE_INITANGLE_S angle;
    fishGetInitAngle(m_corrector, &angle);
    // During calibration a press counts if it falls in the calibration rectangle, given in pixels;
    // no sub-view is picked.
    if (angle.bEnable) {
        m_mouseDown = info->fX >= angle.fX && info->fX < angle.fX + angle.fW && info->fY >= angle.fY &&
                      info->fY < angle.fY + angle.fH;
    } else if (info->fWinW > 0 && info->fWinH > 0) {
        const float fx = info->fX / info->fWinW;
        const float fy = 1.0f - info->fY / info->fWinH;
        for (int k = 0; k < count; ++k) {
            if (inside(m_attr.astChn[k], fx, fy)) {
                m_selChn = k;
                break;
            }
        }
        // By default the sub-view under the pointer moves itself. If it is the overview,
        // pickOnOverview may redirect the drag to the sub-view whose footprint was pressed.
        m_dragChn = m_selChn;
        if (m_attr.eOverviewModel != kNoOverviewModel && m_selChn == m_attr.u8OverviewChn &&
            m_selChn < count) {
            const kvFISHEYE_CHN_S &o = m_attr.astChn[m_selChn];
            // Position inside the overview from 0 to 1, then passed on as -1 to 1 with y pointing
            // down: u 0.75 and v 0.75 become 0.5 and -0.5.
            const float u = (fx - o.fX) / o.fW;
            const float v = (fy - o.fY) / o.fH;
            pickOnOverview(2.0f * u - 1.0f, -(2.0f * v - 1.0f), u, v);
        }
    }
    if (m_mouseDown)
        showDraggedRange();
}

// Works out which sub-view looks at the pressed spot of the overview. The first match in index
// order becomes m_dragChn; without a match it stays on the overview.
void CFishEyeCtrl::pickOnOverview(float cx, float cy, float u, float v)
{
    const int count = std::min<int>(m_attr.u8ChnNum, kMaxSubViews);
    // With the full number of sub-views a fixed window around each view axis decides; with fewer,
    // the pointer's direction is turned into the sub-view's frame and its zoom counts.
    const bool nine = count == kMaxSubViews;
    const int32_t mount = m_attr.eMountMode;
    const Vector4f forward(0.0f, 0.0f, 1.0f, 1.0f);
    for (int j = 0; j < count; ++j) {
        if (j == m_attr.u8OverviewChn)
            continue;
        const kvFISH_ROAM_PARA_S &w = m_attr.astChn[j].stRoam;
        const float pan = w.fPan;
        const float tilt = w.fTilt;
        bool hit = false;
        switch (m_attr.eOverviewModel) {
        case KV_FISH_MODEL_CIRCLE: {
            // The distance from the centre is the sine of the angle off the lens axis: r 0.5 means
            // 30 degrees. Beyond r 1 asin gives NaN, which tangentHit rejects.
            const float r = std::sqrt(cx * cx + cy * cy);
            const float phi = std::atan2(cy, cx);
            const Vector4f d(r * std::cos(phi), r * std::sin(phi), std::cos(std::asin(r)), 1.0f);
            if (!nine) {
                Vector4f q;
                if (isWallOrTilt(mount))
                    q = rotate(true, -pan, -tilt, 90.0f, d);
                else if (mount == KV_FISH_MOUNT_DESKTOP)
                    q = rotate(true, 0.0f, -tilt, -pan, d);
                else
                    q = rotate(true, 0.0f, 180.0f - tilt, pan, d);
                hit = tangentHit(q, w.fZoom);
            } else {
                Vector4f p;
                if (isWallOrTilt(mount))
                    p = rotate(false, pan, tilt, -90.0f, forward);
                else if (mount == KV_FISH_MOUNT_DESKTOP)
                    p = rotate(false, 0.0f, tilt, pan, forward);
                else
                    p = rotate(false, 0.0f, -tilt, 180.0f - pan, forward);
                hit = std::fabs(d.x - p.x) <= kFootprintHalf && std::fabs(d.y - p.y) <= kFootprintHalf;
            }
            break;
        }
        case KV_FISH_MODEL_PANORAMA_360: {
            // The strip covers one full turn, starting at 3/2 pi and falling to the right: u 0.25
            // gives pi. Height is the sine of the polar angle, read from the opposite edge for a
            // desktop mount.
            float phi = kPanoramaStart - 2.0f * kPi * u;
            const float alpha = (mount == KV_FISH_MOUNT_DESKTOP) ? std::asin(1.0f - v) : std::asin(v);
            if (!nine) {
                const Vector4f d(std::sin(alpha) * std::cos(phi), std::sin(alpha) * std::sin(phi), std::cos(alpha),
                                 1.0f);
                hit = tangentHit(rotate(true, 0.0f, -tilt, -pan, d), w.fZoom);
            } else {
                // Brings the angle into the range atan2 returns; the left edge, 3/2 pi, becomes
                // -pi/2.
                if (phi >= kPi)
                    phi -= kTwoPi;
                const Vector4f p = rotate(false, 0.0f, tilt, pan, forward);
                hit = std::fabs(alpha - std::acos(p.z)) <= kPolarTolerance &&
                      std::fabs(phi - std::atan2(p.y, p.x)) <= kAzimuthTolerance;
            }
            break;
        }
        case KV_FISH_MODEL_PANORAMA_180: {
            if (!nine) {
                // Undoes the half panorama: s is the row's angle, up to 1 radian at the upper and
                // lower edges, and h the sideways part, narrowed by cos(s). For cx 0.5 and cy 0, s
                // is 0 and r is 0.5.
                const float s = std::asin(cy * std::sin(1.0f));
                const float h = cx * std::cos(s);
                const float r = std::sqrt(h * h + s * s);
                const float theta = std::atan2(s, h);
                const Vector4f d(r * std::cos(theta), r * std::sin(theta), std::cos(std::asin(r)), 1.0f);
                hit = tangentHit(rotate(true, -pan, -tilt, 90.0f, d), w.fZoom);
            } else {
                // Going the other way, the view axis is placed on the panorama. Dividing by the
                // half width of its row stretches that row to full width: p.y 0.6 leaves 0.8, so
                // p.x 0.4 lands at 0.5.
                const Vector4f p = rotate(false, pan, tilt, -90.0f, forward);
                hit = std::fabs(p.x / std::sqrt(1.0f - p.y * p.y) - cx) <= kFootprintHalf &&
                      std::fabs(p.y - cy) <= kFootprintHalf;
            }
            break;
        }
        default:
            return;
        }
        if (hit) {
            m_dragChn = j;
            return;
        }
    }
}

// Turns the step since the last event into pan and tilt of the dragged sub-view, with a rule set
// by the model under the pointer. m_lastDx is kept for the release, which derives the coasting
// speed from it.
void CFishEyeCtrl::mouseMoveEvent(const kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_mouseDown || !readBlock())
        return;
    const float dx = info->fX - m_lastX;
    const float dy = info->fY - m_lastY;
    m_lastDx = dx;
    m_lastDy = dy;

    kvFISHEYE_INITANGLE_S angle;
    fishGetInitAngle(m_corrector, &angle);
    if (angle.bEnable) {
        const float cxr = angle.fX + angle.fW / 2.0f;
        const float cyr = angle.fY + angle.fH / 2.0f;
        // Both terms are divided by the same width, so the scale cancels and the angle around the
        // rectangle's centre remains; the minus makes y point up.
        const float before = std::atan2(-2.0f * (m_lastY - cyr) / angle.fW, 2.0f * (m_lastX - cxr) / angle.fW);
        const float after = std::atan2(-2.0f * (info->fY - cyr) / angle.fW, 2.0f * (info->fX - cxr) / angle.fW);
        angle.fAngle += degrees(after - before);
        fishSetInitAngle(m_corrector, &angle);
        // A calibration drag must not coast, so the release has to find no sideways movement.
        m_lastDx = 0.0f;
        m_lastX = info->fX;
        m_lastY = info->fY;
        return;
    }
    const int count = std::min<int>(m_attr.u8ChnNum, kMaxSubViews);
    if (m_selChn < 0 || m_selChn >= count || m_dragChn < 0 || m_dragChn >= count || info->fWinW <= 0 ||
        info->fWinH <= 0)
        return;
    // s gives the geometry and model of the sub-view under the pointer, t the position that
    // changes. On an overview they belong to different sub-views.
    const kvFISHEYE_CHN_S &s = m_attr.astChn[m_selChn];
    kvFISH_ROAM_PARA_S &t = m_attr.astChn[m_dragChn].stRoam;
    const int32_t mount = m_attr.eMountMode;

    // Pointer positions in the selected sub-view: u, v from 0 to 1, origin bottom left.
    auto local = [&](float x, float y, float &u, float &v) {
        const float fx = x / info->fWinW;
        const float fy = 1.0f - y / info->fWinH;
        u = (fx - s.fX) / s.fW;
        v = (fy - s.fY) / s.fH;
    };
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    local(m_lastX, m_lastY, u0, v0);
    local(info->fX, info->fY, u1, v1);
    const float a0 = 2.0f * u0 - 1.0f;
    const float b0 = -(2.0f * v0 - 1.0f);
    const float a1 = 2.0f * u1 - 1.0f;
    const float b1 = -(2.0f * v1 - 1.0f);

    switch (s.eModel) {
    case KV_FISH_MODEL_PTZ:
    case KV_FISH_MODEL_CYLINDER:
    case KV_FISH_MODEL_VR:
        // These models follow pixels, so 100 pixels turn 20 degrees whatever the sub-view's size.
        t.fPan += kDragDegreesPerPixel * dx;
        if (isWallOrTilt(mount) && s.eModel != KV_FISH_MODEL_VR)
            t.fTilt -= kDragDegreesPerPixel * dy;
        else if (s.eModel == KV_FISH_MODEL_CYLINDER) {
            // A fast sideways drag does not tilt.
            if (kDragDegreesPerPixel * std::fabs(dx) <= kCylinderTiltMaxStep)
                t.fTilt += kDragDegreesPerPixel * dy;
        } else
            t.fTilt += kDragDegreesPerPixel * dy;
        break;
    case KV_FISH_MODEL_CIRCLE:
        if (isWallOrTilt(mount)) {
            // Coordinates run from -1 to 1, so a drag from the centre to the edge is worth 90
            // degrees.
            t.fPan -= 90.0f * (a1 - a0);
            t.fTilt += 90.0f * (b1 - b0);
        } else {
            // Here the disc is read in polar form: moving outward tilts and moving around the
            // centre pans. A radius going from 0.2 to 0.5 adds 27 degrees of tilt. The ceiling
            // mount turns the other way.
            const float r0 = std::sqrt(a0 * a0 + b0 * b0);
            const float r1 = std::sqrt(a1 * a1 + b1 * b1);
            const float turn = degrees(std::atan2(b1, a1) - std::atan2(b0, a0));
            t.fTilt += 90.0f * (r1 - r0);
            if (mount == KV_FISH_MOUNT_CEILING)
                t.fPan -= turn;
            else
                t.fPan += turn;
        }
        break;
    case KV_FISH_MODEL_PANORAMA_360: {
        // With v rising from 0.25 to 0.5, db is -0.25: a desktop mount tilts by -22.5 degrees,
        // other mounts by 22.5. A quarter of the width pans by 90 degrees.
        const float db = (-v1) - (-v0);
        t.fTilt += (mount == KV_FISH_MOUNT_DESKTOP) ? 90.0f * db : -90.0f * db;
        t.fPan -= 360.0f * (u1 - u0);
        break;
    }
    case KV_FISH_MODEL_PANORAMA_180:
        t.fPan -= 90.0f * (a1 - a0);
        t.fTilt += 90.0f * (b1 - b0);
        break;
    default:
        break;
    }
    m_lastX = info->fX;
    m_lastY = info->fY;
    showDraggedRange();
}

// Ends the drag and, if the last move was at least 2 pixels sideways on a model that coasts,
// starts the inertia thread. Speed and step count are set under m_lock before m_inertia, so the
// thread finds them ready.
void CFishEyeCtrl::mouseReleaseEvent(const kvFISHEYE_CTRL_INFO_S *)
{
    if (!m_corrector)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_mouseDown = false;
        m_absDx = std::fabs(m_lastDx);
        m_absDy = std::fabs(m_lastDy);
        m_inertiaSpeed = kInertiaSpeedPerDx * m_absDx;
        m_inertiaSteps = kInertiaSteps;
        int32_t model = -1;
        if (readBlock() && m_selChn >= 0 && m_selChn < kMaxSubViews)
            model = m_attr.astChn[m_selChn].eModel;
        const bool coasts = model == KV_FISH_MODEL_PTZ || model == KV_FISH_MODEL_PANORAMA_360 ||
                            model == KV_FISH_MODEL_CYLINDER || model == KV_FISH_MODEL_VR;
        if (m_absDx >= kInertiaMinDx && coasts)
            m_inertia.store(true);
    }
    m_wake.notify_all();
}

void *CFishEyeCtrl::MouseReleaseThreadBody(void *self)
{
    static_cast<CFishEyeCtrl *>(self)->inertiaLoop();
    return nullptr;
}

// Body of the inertia thread: sleeps until a release sets m_inertia, then pans the dragged
// sub-view step by step. m_lock is held except during the waits, which is when pointer events get
// their turn.
void CFishEyeCtrl::inertiaLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (m_running) {
        if (!m_inertia.load()) {
            // Woken by a fast release or by the destructor.
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        int32_t model = -1;
        if (readBlock() && m_selChn >= 0 && m_selChn < kMaxSubViews)
            model = m_attr.astChn[m_selChn].eModel;
        // Continues the way the drag went. On the 360-degree panorama a drag to the right lowers
        // the pan, so the sign is reversed to match mouseMoveEvent.
        float direction = m_lastDx > 0 ? 1.0f : -1.0f;
        if (model == KV_FISH_MODEL_PANORAMA_360)
            direction = -direction;
        const float v0 = m_inertiaSpeed;
        while (m_running && m_inertiaSteps > 0 && !m_mouseDown) {
            --m_inertiaSteps;
            // A straight-line decay by one hundredth of the starting speed; max stops rounding
            // from turning it into a backward move.
            m_inertiaSpeed = std::max(0.0f, m_inertiaSpeed - v0 / kInertiaSteps);
            if (m_inertiaSteps == 1 && m_inertiaSpeed - v0 / kInertiaSteps < 0.0f)
                m_inertiaSteps = 0;
            // The block is read again for each step, so changes made by others during the wait are
            // kept.
            if (readBlock() && m_dragChn >= 0 && m_dragChn < kMaxSubViews) {
                m_attr.astChn[m_dragChn].stRoam.fPan += direction * m_inertiaSpeed;
                writeBlock();
            }
            // A wait on m_wake instead of a plain sleep lets the destructor cut it short.
            m_wake.wait_for(lock, std::chrono::microseconds(g_inertiaTickUs.load()));
        }
        // Clears the drag's leftovers before m_inertia drops, whether the coast ran out or was
        // broken off by a press.
        m_lastDx = 0.0f;
        m_lastDy = 0.0f;
        m_absDy = 0.0f;
        m_inertiaSpeed = 0.0f;
        m_inertiaSteps = 0;
        m_inertia.store(false);
    }
}

void CFishEyeCtrl::wheelEvent(const kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!readBlock())
        return;
    const int count = std::min<int>(m_attr.u8ChnNum, kMaxSubViews);
    // A full-screen sub-view takes the wheel; otherwise it goes to the one last chosen by a press.
    for (int k = 0; k < count; ++k)
        if (m_attr.astChn[k].stRoam.bFullScreen)
            m_dragChn = k;
    if (m_dragChn < 0 || m_dragChn >= count)
        return;
    // fDelta is a factor, not an increment: 1.1 turns zoom 2 into 2.2.
    m_attr.astChn[m_dragChn].stRoam.fZoom *= info->fDelta;
    writeBlock();
}

// If the first sub-view is a VR view, prepares a transition between its resting and zoomed-in
// positions. Otherwise it switches full screen: on for the sub-view under the pointer, or off if
// one is already shown that way.
void CFishEyeCtrl::mouseDoubleClickEvent(const kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info || !info->bDblClick)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!readBlock() || info->fWinW <= 0 || info->fWinH <= 0)
        return;
    const float fx = info->fX / info->fWinW;
    const float fy = 1.0f - info->fY / info->fWinH;
    const int count = std::min<int>(m_attr.u8ChnNum, kMaxSubViews);
    kvFISHEYE_CHN_S &first = m_attr.astChn[0];
    if (first.eModel == KV_FISH_MODEL_VR) {
        // Pointer position from the centre, -1 to 1 with e pointing up. A is its bearing clockwise
        // from the top, and B the same seen from the middle of the lower edge: c 1 and e 0 give 90
        // and 45 degrees.
        const float c = 2.0f * fx - 1.0f;
        const float e = 2.0f * fy - 1.0f;
        const float rho = std::sqrt(c * c + e * e);
        const float A = std::atan2(c, e);
        const float B = std::atan2(c, e + 1.0f);
        // Set before the two copies below, so both ends of the transition carry the flag too.
        first.stRoam.bFullScreen = 1;  // restart request of the VR view
        m_attr.stDynamic.stFrom = first;
        m_attr.stDynamic.stTo = first;
        kvFISH_ROAM_PARA_S &to = m_attr.stDynamic.stTo.stRoam;
        const float pan = first.stRoam.fPan;
        const float tilt = first.stRoam.fTilt;
        const float zoom = first.stRoam.fZoom;
        auto reset = [&to]() {
            to.fPan = 0.0f;
            to.fTilt = 0.0f;
            to.fZoom = 1.0f;
        };
        // "mod" keeps the sign of the dividend, on the integer part.
        auto wrap = [](float degreesValue) { return static_cast<float>(static_cast<int>(degreesValue) % 360); };
        switch (m_attr.eMountMode) {
        case KV_FISH_MOUNT_WALL:
            // Zooms in from the exact resting position alone; from elsewhere it returns there.
            // With c 0.5 and e -0.2 the target is pan -27.5, tilt -11 and zoom 4.
            if (!(zoom == 1.0f && tilt == 0.0f && pan == 0.0f)) {
                reset();
            } else {
                to.fZoom = kVrZoomIn;
                to.fPan = pan - kVrReachDegrees * c;
                to.fTilt = tilt + kVrReachDegrees * e;
            }
            break;
        case KV_FISH_MOUNT_TILT:
            if (zoom != 1.0f) {
                reset();
            } else {
                to.fZoom = kVrZoomIn;
                // The tilt grows with the distance from the middle of the lower edge: 10 degrees
                // at the centre, 20 at the middle of the upper edge.
                to.fTilt = tilt + kTiltMountVrTilt * std::sqrt(c * c + (e + 1.0f) * (e + 1.0f));
                to.fPan = wrap(pan - degrees(B));
            }
            break;
        case KV_FISH_MOUNT_CEILING:
        case KV_FISH_MOUNT_DESKTOP:
            // Going back, the pan loses what exceeds whole turns: 400.5 goes to 360.5, so the view
            // does not spin back through earlier turns.
            if (zoom != 1.0f || tilt != 0.0f) {
                to.fZoom = 1.0f;
                to.fTilt = 0.0f;
                to.fPan = pan - wrap(pan);
            } else if (m_attr.eMountMode == KV_FISH_MOUNT_CEILING) {
                to.fZoom = kVrZoomIn;
                // Halfway from centre to edge, rho 0.5, tilts by 27.5 degrees; the desktop mount
                // below uses the opposite sign and a bearing measured from the bottom.
                to.fTilt = tilt + kVrReachDegrees * rho;
                to.fPan = wrap(pan - degrees(A));
            } else {
                to.fZoom = kVrZoomIn;
                to.fTilt = tilt - kVrReachDegrees * rho;
                to.fPan = wrap(pan - degrees(kPi - A));
            }
            break;
        default:
            break;
        }
    } else {
        bool cleared = false;
        for (int k = 0; k < count; ++k) {
            kvFISHEYE_CHN_S &c = m_attr.astChn[k];
            // In a VR sub-view the flag has the other meaning, a restart request, so it is left
            // alone here.
            if (c.eModel != KV_FISH_MODEL_VR && c.stRoam.bFullScreen) {
                c.stRoam.bFullScreen = 0;
                cleared = true;
            }
        }
        if (!cleared) {
            for (int k = 0; k < count; ++k) {
                if (inside(m_attr.astChn[k], fx, fy)) {
                    m_attr.astChn[k].stRoam.bFullScreen = 1;
                    break;
                }
            }
        }
    }
    writeBlock();
}

// Replaces the block's whole move record, so the cruise channel and the hold flag must be filled
// in before it is stored. The argument is a copy and may be edited.
void CFishEyeCtrl::ptzEvent(kvFISH_MOVE_S move)
{
    if (!m_corrector)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!readBlock())
        return;
    m_attr.u8CurChn = static_cast<uint8_t>(m_selChn);
    // The request value for the selected sub-view becomes its number counted from 1: index 2 gives
    // channel 3.
    if (move.s8PtzChn == 9)
        move.s8PtzChn = static_cast<int8_t>(m_selChn + 1);
    if (move.s8PtzChn == 0)
        move.s8CruiseChn = 0;  // a stop also ends any cruise
    else
        move.s8CruiseChn = m_attr.stMove.s8CruiseChn > 0 ? m_attr.stMove.s8CruiseChn : 0;
    move.bMouseHold = m_inertia.load() ? 1 : 0;
    m_attr.stMove = move;
    writeBlock();
}

void CFishEyeCtrl::SelectFishEyeType(const kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info)
        return;
    {
        // The lock is released before fishEyeSetMode, which calls mouseSpeedClear and
        // setSelectedChn; both take m_lock, and it cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(m_lock);
        m_absDx = 0.0f;
    }
    fishEyeSetMode(m_corrector, static_cast<kvFISHEYE_COMB_TYPE_E>(info->eCombType));
}

void CFishEyeCtrl::SetWallInitAngle(const kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    // The corrector may refuse this record or keep its own angle, so the copy here can differ
    // until GetWallInitAngle reads the record back.
    m_initAngle = info->stInitAngle;
    std::printf("InitAngle state=%d\n", m_initAngle.bEnable);
    fishSetInitAngle(m_corrector, &m_initAngle);
}

void CFishEyeCtrl::GetWallInitAngle(kvFISHEYE_CTRL_INFO_S *info)
{
    if (!m_corrector || !info)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    fishGetInitAngle(m_corrector, &m_initAngle);
    info->stInitAngle = m_initAngle;
}
