/*
 * Holds the state arithmetic of the fisheye corrector, free of GL calls. A combination number
 * selects a row of the model table; defaultBlock turns that row into a block of sub-views with
 * layout, start angles and projection, and clampBlock later pulls written values back into range.
 * ptzStep, cruiseStep and TimedCruise::step move pan, tilt and zoom inside the block.
 * armModeSwitch and clampBlock only arm an animation in stDynamic; prepareSubView in the renderer
 * advances it. The clock and the VR cruise direction are process-wide atomics.
 */
#include "FishModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/time.h>

namespace kvfish {
namespace {

TimeStamp systemNow()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    TimeStamp t;
    t.sec = tv.tv_sec;
    t.usec = static_cast<int32_t>(tv.tv_usec);
    return t;
}

std::atomic<ClockFn> g_clock{&systemNow};

// Overlap added to cell sizes so that no gap shows between sub-views.
constexpr float kCellOverlap = 0.002f;
constexpr float kThirdCell = 0.33533335f;
constexpr float kStripHeight = 0.34f;
constexpr float kPtzReach = 55.0f;       // largest PTZ tilt or offset
constexpr float kPtzStartTilt = 30.0f;
constexpr float kMaxZoom = 4.0f;
constexpr float kCylinderMinTilt = -40.0f;

struct CombRow {
    int32_t first;
    int8_t counts[kModelCount];
};

// Only the rectangle changes places; each sub-view keeps its model and index. The copy runs from
// fX up to stOrtho, so a field inserted between them would be swapped too.
void swapViewport(kvFISHEYE_CHN_S &a, kvFISHEYE_CHN_S &b)
{
    // The viewport group: fX, fY, fW, fH and the reserved word after them.
    constexpr size_t offset = offsetof(kvFISHEYE_CHN_S, fX);
    constexpr size_t length = offsetof(kvFISHEYE_CHN_S, stOrtho) - offset;
    uint8_t tmp[length];
    auto *pa = reinterpret_cast<uint8_t *>(&a) + offset;
    auto *pb = reinterpret_cast<uint8_t *>(&b) + offset;
    std::memcpy(tmp, pa, length);
    std::memcpy(pa, pb, length);
    std::memcpy(pb, tmp, length);
}

void setViewport(kvFISHEYE_CHN_S &c, float x, float y, float w, float h)
{
    c.fX = x;
    c.fY = y;
    c.fW = w;
    c.fH = h;
}

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

void clampToRadius(float &x, float &y, float radius)
{
    // Brings the point back onto the circle along its own direction: (60, 80) with radius 55
    // becomes (33, 44). Clamping each axis alone would change the direction. Points inside stay
    // untouched.
    if (x * x + y * y > radius * radius) {
        const float theta = std::atan2(y, x);
        x = radius * std::cos(theta);
        y = radius * std::sin(theta);
    }
}

} // namespace

TimeStamp now()
{
    return g_clock.load()();
}

void setClock(ClockFn fn)
{
    g_clock.store(fn ? fn : &systemNow);
}

double secondsBetween(const TimeStamp &from, const TimeStamp &to)
{
    // The microsecond part may be negative: from 1.9 s to 2.1 s gives 1 - 0.8 = 0.2. The result is
    // negative when the wall clock was set back between the readings.
    return static_cast<double>(to.sec - from.sec) + static_cast<double>(to.usec - from.usec) / 1e6;
}

bool isCircleComb(int32_t comb)
{
    return comb == 0 || comb == 13 || comb == 25 || comb == 33;
}

bool isDoublePanorama(int32_t comb)
{
    return comb == 4 || comb == 17;
}

bool isWallOrTilt(int32_t mount)
{
    return mount == KV_FISH_MOUNT_WALL || mount == KV_FISH_MOUNT_TILT;
}

} // namespace kvfish

using namespace kvfish;

void fishCreateModelTable(ModelTable &table)
{
    std::memset(table, 0, sizeof(ModelTable));
    struct Entry {
        int32_t combs[4];
        int8_t ptz;
        int32_t other;  // model of the non-PTZ sub-view, or -1
    };
    // Each row lists combinations with the same mix of sub-views, -1 filling unused places. For
    // example 9 and 21 get six PTZ windows and one view of model 2, a row sum of 7. The rows cover
    // 0..40 once each, and their sums are 1, 2, 4, 7 or 9, the counts that defaultBlock lays out.
    static const Entry entries[] = {
        {{0, 13, 25, 33}, 0, 5}, {{1, 14, 26, 34}, 0, 4}, {{2, 15, -1, -1}, 0, 3}, {{3, 16, -1, -1}, 0, 2},
        {{4, 17, -1, -1}, 0, 2}, {{27, 35, -1, -1}, 0, 1}, {{5, -1, -1, -1}, 2, -1}, {{6, 18, 28, 36}, 4, -1},
        {{7, 19, -1, -1}, 1, 2}, {{8, 20, -1, -1}, 3, 2}, {{9, 21, -1, -1}, 6, 2}, {{10, 22, -1, -1}, 8, 2},
        {{29, 37, -1, -1}, 3, 1}, {{30, 38, -1, -1}, 8, 1}, {{11, 23, 31, 39}, 3, 5}, {{12, 24, 32, 40}, 8, 5},
    };
    for (const Entry &e : entries) {
        for (int32_t comb : e.combs) {
            if (comb < 0)
                continue;
            table[comb][KV_FISH_MODEL_PTZ] = e.ptz;
            if (e.other >= 0)
                table[comb][e.other] = 1;
        }
    }
}

int fishGetChn(const ModelTable &table, int32_t comb)
{
    if (comb < 0 || comb >= kCombCount)
        return 0;
    int sum = 0;
    for (int m = 0; m < kModelCount; ++m)
        sum += table[comb][m];
    return sum;
}

int32_t fishCombType2MountMode(int32_t comb)
{
    if (comb >= 0 && comb <= 12)
        return KV_FISH_MOUNT_CEILING;
    if (comb >= 13 && comb <= 24)
        return KV_FISH_MOUNT_DESKTOP;
    if (comb >= 25 && comb <= 32)
        return KV_FISH_MOUNT_WALL;
    if (comb >= 33 && comb <= 40)
        return KV_FISH_MOUNT_TILT;
    std::printf("Fish Mount Mode is incorrect!\n");
    return KV_FISH_MOUNT_INVALID;
}

namespace kvfish {

void defaultBlock(const ModelTable &table, int32_t comb, kvFISHEYE_ATTR_S &b)
{
    std::memset(&b, 0, sizeof(b));
    b.eCombType = comb;
    b.eMountMode = fishCombType2MountMode(comb);
    const int count = fishGetChn(table, comb);
    b.u8ChnNum = static_cast<uint8_t>(count);
    const int32_t mount = b.eMountMode;

    // Models in model order: all PTZ windows first.
    int idx = 0;
    // Expands the counts of the row into channels; comb must be in 0..40, since the table is
    // indexed directly. A non-PTZ view beside PTZ windows lands at the last index, which the swaps
    // and the overview search below rely on.
    for (int m = 0; m < kModelCount && idx < kMaxSubViews; ++m)
        for (int n = 0; n < table[comb][m] && idx < kMaxSubViews; ++n)
            b.astChn[idx++].eModel = m;

    // Layout.
    switch (count) {
    case 2: {
        // Combination 5 puts its two windows side by side; the other two-view ones stack them. GL
        // viewports count from the bottom, so row 0 is the lower half.
        const int cols = (comb == 5) ? 2 : 1;
        const int rows = (comb == 5) ? 1 : 2;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
                setViewport(b.astChn[r * cols + k], static_cast<float>(k) / cols, static_cast<float>(r) / rows,
                            1.0f / cols + kCellOverlap, 1.0f / rows + kCellOverlap);
        break;
    }
    case 4:
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k)
                setViewport(b.astChn[r * 2 + k], k / 2.0f, r / 2.0f, 0.5f + kCellOverlap, 0.5f + kCellOverlap);
        break;
    case 7:
        // Channel 0 first gets the strip and channels 1..6 the two rows of three, at y 0.34 and
        // 0.67. The swap then hands the strip to channel 6, the panorama, and the last cell to
        // channel 0.
        setViewport(b.astChn[0], 0.0f, 0.0f, 1.0f, kStripHeight);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 3; ++k)
                setViewport(b.astChn[r * 3 + k + 1], k / 3.0f, kStripHeight + r * 0.66f / 2.0f, kThirdCell, 0.332f);
        swapViewport(b.astChn[0], b.astChn[6]);  // the panorama takes the strip
        break;
    case 9:
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                setViewport(b.astChn[r * 3 + k], k / 3.0f, r / 3.0f, kThirdCell, kThirdCell);
        swapViewport(b.astChn[8], b.astChn[4]);  // the overview takes the centre
        break;
    default:
        setViewport(b.astChn[0], 0.0f, 0.0f, 1.0f + kCellOverlap, 1.0f + kCellOverlap);
        break;
    }

    // Angular spacing of the PTZ windows.
    float spacing = 0.0f;
    // The full circle divided by the number of PTZ windows: 120 degrees for three beside an
    // overview, 90 for four. Two views give 180 even when only one of them is PTZ.
    if (count == 2)
        spacing = 180.0f;
    else if (count == 4)
        spacing = (b.astChn[3].eModel != KV_FISH_MODEL_PTZ) ? 120.0f : 90.0f;
    else if (count == 7)
        spacing = 60.0f;
    else if (count == 9)
        spacing = 45.0f;

    int ptzSeen = 0;
    bool hasPtz = false;
    for (int k = 0; k < count; ++k) {
        kvFISH_ROAM_PARA_S &v = b.astChn[k].stRoam;
        v.fZoom = 1.0f;
        if (b.astChn[k].eModel != KV_FISH_MODEL_PTZ)
            continue;
        hasPtz = true;
        // Headings start half a spacing below zero and count PTZ windows only: a spacing of 120
        // gives -60, 60 and 180.
        const float a = spacing * ptzSeen - spacing / 2.0f;
        ++ptzSeen;
        if (isWallOrTilt(mount)) {
            // Here pan and tilt form an offset from the axis instead of a heading and a tilt, so
            // the windows start on a circle of radius 30: -60 degrees gives pan -26 and tilt 15.
            v.fPan = kPtzStartTilt * std::sin(a * kPi / 180.0f);
            v.fTilt = kPtzStartTilt * std::cos(a * kPi / 180.0f);
        } else {
            v.fPan = a;
            v.fTilt = kPtzStartTilt;
        }
    }

    if (hasPtz) {
        // The default branch clears the overview channel again at each PTZ window, so the search
        // depends on the overview being the last channel. With PTZ windows alone, bHasOverview
        // stays 0 from the memset.
        for (int k = 0; k < count; ++k) {
            switch (b.astChn[k].eModel) {
            case KV_FISH_MODEL_PANORAMA_180:
                b.bHasOverview = 1;
                b.u8OverviewChn = static_cast<uint8_t>(k);
                b.eRangeProgram = KV_FISH_PROG_RANGE_180;
                b.eOverviewModel = KV_FISH_MODEL_PANORAMA_180;
                break;
            case KV_FISH_MODEL_PANORAMA_360:
                b.bHasOverview = 1;
                b.u8OverviewChn = static_cast<uint8_t>(k);
                b.eRangeProgram = KV_FISH_PROG_RANGE_360;
                b.eOverviewModel = KV_FISH_MODEL_PANORAMA_360;
                break;
            case KV_FISH_MODEL_CIRCLE:
                b.bHasOverview = 1;
                b.u8OverviewChn = static_cast<uint8_t>(k);
                b.eRangeProgram = KV_FISH_PROG_RANGE_CIRCLE;
                b.eOverviewModel = KV_FISH_MODEL_CIRCLE;
                break;
            default:
                b.u8OverviewChn = kNoOverviewChn;
                b.eOverviewModel = kNoOverviewModel;
                break;
            }
        }
    }

    const kvOrthoProjInfo_S unit{-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 100.0f};
    const kvOrthoProjInfo_S cylinder{-1.5f, 1.5f, -1.4f, 1.4f, -10.0f, 100.0f};
    for (int k = 0; k < count; ++k) {
        kvFISHEYE_CHN_S &c = b.astChn[k];
        switch (c.eModel) {
        case KV_FISH_MODEL_PTZ:
        case KV_FISH_MODEL_PANORAMA_360:
            c.fRotate = (mount == KV_FISH_MOUNT_DESKTOP) ? 0.0f : 180.0f;
            c.stOrtho = unit;
            break;
        case KV_FISH_MODEL_PANORAMA_180:
        case KV_FISH_MODEL_VR:
        case KV_FISH_MODEL_CIRCLE:
            c.fRotate = 180.0f;
            c.stOrtho = unit;
            break;
        case KV_FISH_MODEL_CYLINDER:
            c.fRotate = (mount == KV_FISH_MOUNT_DESKTOP) ? 30.0f : 210.0f;
            c.stOrtho = cylinder;
            break;
        default:
            c.fRotate = 0.0f;
            break;
        }
    }
}

void clampBlock(kvFISHEYE_ATTR_S &b, int32_t width, int32_t height)
{
    const int32_t mount = b.eMountMode;
    const int count = std::min<int>(b.u8ChnNum, kMaxSubViews);
    for (int k = 0; k < count; ++k) {
        kvFISHEYE_CHN_S &c = b.astChn[k];
        float &x = c.stRoam.fPan;
        float &y = c.stRoam.fTilt;
        float &z = c.stRoam.fZoom;
        const float reach = vrReach(z);
        switch (c.eModel) {
        case KV_FISH_MODEL_PTZ:
            // On wall and tilt mounts pan and tilt are one offset, limited as a pair. Elsewhere
            // pan is a free heading and only tilt is bounded, to 1..55.
            if (isWallOrTilt(mount))
                clampToRadius(x, y, kPtzReach);
            else
                y = clampf(y, 1.0f, kPtzReach);
            break;
        case KV_FISH_MODEL_PANORAMA_180:
            x = 0.0f;
            y = 0.0f;
            z = 1.0f;
            break;
        case KV_FISH_MODEL_PANORAMA_360:
            y = 0.0f;
            z = 1.0f;
            // The panorama turns only when shown alone.
            if (!(b.eCombType == 3 || b.eCombType == 4 || b.eCombType == 16 || b.eCombType == 17))
                x = 0.0f;
            break;
        case KV_FISH_MODEL_CYLINDER:
            // rotMatrix turns this range of -40..0 into a morph progress of 1..0 and a zoom of
            // 4..1.
            y = clampf(y, kCylinderMinTilt, 0.0f);
            break;
        case KV_FISH_MODEL_VR:
            // On a VR view bFullScreen acts as a restart request. stTo keeps the target the block
            // already held, and bModeSwitch 0 leaves back-face culling on for ceiling and desktop
            // mounts. The flag is cleared in the sub-view and in both end states, so no later copy
            // raises the request again.
            if (c.stRoam.bFullScreen) {
                kvFISHEYE_DYNAMIC_S &d = b.stDynamic;
                d.bActive = 1;
                d.fProgress = 0.0f;
                d.bModeSwitch = 0;
                d.stFrom = b.astChn[0];
                d.stFrom.stRoam.bFullScreen = 0;
                d.stTo.stRoam.bFullScreen = 0;
                c.stRoam.bFullScreen = 0;
            }
            if (isWallOrTilt(mount))
                clampToRadius(x, y, reach);
            else if (mount == KV_FISH_MOUNT_CEILING)
                y = clampf(y, 0.0f, reach);
            else if (mount == KV_FISH_MOUNT_DESKTOP)
                y = clampf(y, -reach, 0.0f);
            break;
        default:
            break;
        }

        switch (c.eModel) {
        case KV_FISH_MODEL_PTZ:
        case KV_FISH_MODEL_PANORAMA_360:
        case KV_FISH_MODEL_CYLINDER:
        case KV_FISH_MODEL_VR:
            z = clampf(z, 1.0f, kMaxZoom);
            break;
        case KV_FISH_MODEL_CIRCLE: {
            // Zoom must be clamped before the pan limits are derived from it. At zoom 1 the limits
            // are 0 and the picture stays centred; at zoom 2 and width 800 pan may reach 800,
            // which KV_FISH_Flip divides by the width to a shift of 1.
            z = clampf(z, 1.0f, kMaxZoom);
            const float xr = static_cast<float>(width) * (z - 1.0f);
            const float yr = static_cast<float>(height) * (z - 1.0f);
            x = clampf(x, -xr, xr);
            y = clampf(y, -yr, yr);
            break;
        }
        default:
            z = 1.0f;
            break;
        }
    }
}

void cruiseStep(kvFISHEYE_ATTR_S &b, int index)
{
    if (index < 0 || index >= kMaxSubViews)
        return;
    kvFISHEYE_CHN_S &c = b.astChn[index];
    // A reference into the block: the sign of fStep is the direction of travel and has to persist
    // between calls.
    float &s = b.stMove.fStep;
    float &p = c.stRoam.fPan;
    const int32_t mount = b.eMountMode;
    const int32_t first = b.astChn[0].eModel;
    if (first == KV_FISH_MODEL_VR) {
        if (isWallOrTilt(mount)) {
            const float reach = vrReach(c.stRoam.fZoom);
            const float t = c.stRoam.fTilt;
            // Half the chord at the current tilt: reach 30 and tilt 18 leave 24. The max keeps the
            // root real when tilt lies beyond the reach.
            const float edge = std::sqrt(std::max(0.0f, reach * reach - t * t));
            // fabs points the step back toward the middle instead of toggling it, so a view still
            // outside after one step does not turn round again.
            if (p <= -edge)
                s = std::fabs(s);
            else if (p >= edge)
                s = -std::fabs(s);
        }
        p += s;
    } else if (c.eModel == KV_FISH_MODEL_PTZ) {
        if (isWallOrTilt(mount)) {
            if (p <= -kPtzReach)
                s = std::fabs(s);
            else if (p >= kPtzReach)
                s = -std::fabs(s);
        }
        p += s;
    } else if (first == KV_FISH_MODEL_PANORAMA_360 || first == KV_FISH_MODEL_CYLINDER ||
               first == KV_FISH_MODEL_RESERVED) {
        p += s;
    }
}

bool ptzStep(kvFISHEYE_ATTR_S &b, bool cruiseMayStep)
{
    kvFISH_MOVE_S &mv = b.stMove;
    // The channel is 1-based and 0 means that no command is held. It stays set after a known
    // command, so the next call repeats the step.
    const int n = mv.s8PtzChn;
    if (n <= 0) {
        mv.s8PtzChn = 0;
        return true;
    }
    if (n > kMaxSubViews) {
        // Only reachable through a corrupted stored block.
        mv.s8PtzChn = 0;
        return false;
    }
    kvFISH_ROAM_PARA_S &v = b.astChn[n - 1].stRoam;
    const float s = mv.fStep;
    switch (mv.ePtzCmd) {
    case KV_FISH_PTZ_LEFT: v.fPan -= s; break;
    case KV_FISH_PTZ_RIGHT: v.fPan += s; break;
    case KV_FISH_PTZ_UP: v.fTilt -= s; break;
    case KV_FISH_PTZ_DOWN: v.fTilt += s; break;
    case KV_FISH_PTZ_UP_LEFT: v.fPan -= s; v.fTilt -= s; break;
    case KV_FISH_PTZ_UP_RIGHT: v.fPan += s; v.fTilt -= s; break;
    case KV_FISH_PTZ_DOWN_LEFT: v.fPan -= s; v.fTilt += s; break;
    case KV_FISH_PTZ_DOWN_RIGHT: v.fPan += s; v.fTilt += s; break;
    case KV_FISH_PTZ_ZOOM_IN:
        // The sign check only prints; the step is applied either way, at half size, so 0.2 adds
        // 0.1.
        if (mv.fZoomStep <= 0.0f)
            std::printf("THIS Case The k must larger than 0!\n");
        v.fZoom += 0.5f * mv.fZoomStep;
        break;
    case KV_FISH_PTZ_ZOOM_OUT:
        if (mv.fZoomStep >= 0.0f)
            std::printf("THIS Case The k must smaller than 0!\n");
        v.fZoom += 0.5f * mv.fZoomStep;
        break;
    case KV_FISH_PTZ_AUTO_SCAN:
        // The cruise channel is 1-based too, while cruiseStep takes a zero-based index. Without
        // cruiseMayStep the channel is recorded but not moved.
        mv.s8CruiseChn = static_cast<int8_t>(n);
        if (cruiseMayStep)
            cruiseStep(b, n - 1);
        break;
    default:
        mv.s8PtzChn = 0;
        std::printf("This PTZ Type is not exist!\n");
        return false;
    }
    return true;
}

bool armModeSwitch(const kvFISHEYE_ATTR_S &from, kvFISHEYE_ATTR_S &to, int32_t fromComb, int32_t toComb,
                   int32_t fromMount, int32_t toMount)
{
    // The tests all come before the first write, so a refused switch leaves the stDynamic of the
    // new block as it was.
    if (fromMount != toMount || fromComb == toComb)
        return false;
    if (from.u8ChnNum != 1 || to.u8ChnNum != 1)
        return false;
    if (from.astChn[0].eModel == to.astChn[0].eModel)
        return false;
    if (isDoublePanorama(fromComb) || isDoublePanorama(toComb))
        return false;
    kvFISHEYE_DYNAMIC_S &d = to.stDynamic;
    d.bActive = 1;
    d.stFrom = from.astChn[0];
    d.stTo = to.astChn[0];
    // The animation ends by copying stTo over astChn[0], so the new view arrives centred at zoom
    // 1, whatever its block held before.
    d.stTo.stRoam.fPan = 0.0f;
    d.stTo.stRoam.fTilt = 0.0f;
    d.stTo.stRoam.fZoom = 1.0f;
    d.fProgress = 0.0f;
    d.bModeSwitch = 1;
    return true;
}

namespace {
std::atomic<float> g_vrCruiseDirection{0.2f};
constexpr float kSleepSeconds = 3.0f;
} // namespace

float TimedCruise::direction()
{
    return g_vrCruiseDirection.load();
}

void TimedCruise::resetDirection()
{
    g_vrCruiseDirection.store(0.2f);
}

void TimedCruise::setCruise(bool on, int selected)
{
    // A zero length makes the next step() end a running sleep. m_wasOn takes the previous state,
    // so the handover in step() needs the cruise to have been on before this call.
    m_sleepLength = 0.0f;
    m_wasOn = m_on;
    m_cruiseChn = selected;
    m_on = on;
}

void TimedCruise::setSleep(int selected)
{
    m_selChn = selected;
    // Only a touch on the cruising sub-view pauses it, and each further touch restarts the three
    // seconds.
    if (m_selChn == m_cruiseChn) {
        m_sleepLength = kSleepSeconds;
        m_sleeping = true;
        m_sleepStart = now();
    }
}

void TimedCruise::step(kvFISHEYE_ATTR_S &b)
{
    m_selChn = b.u8SelChn;
    const int count = std::min<int>(b.u8ChnNum, kMaxSubViews);
    for (int k = 0; k < count; ++k) {
        kvFISHEYE_CHN_S &c = b.astChn[k];
        const float reach = 55.0f * (c.stRoam.fZoom - 1.0f) / 3.0f;
        // The return holds up the whole block, not just this sub-view, until the sleep length has
        // passed since setSleep.
        if (m_on && m_selChn == m_cruiseChn && m_sleeping) {
            m_sinceSleep = static_cast<float>(secondsBetween(m_sleepStart, now()));
            if (m_sinceSleep < m_sleepLength)
                return;
            m_sleeping = false;
        }
        // The flag is rewritten at each step, so a bCruise value put into the block from elsewhere
        // does not last.
        c.stRoam.bCruise = (k == m_cruiseChn) ? static_cast<uint8_t>(m_on) : 0;
        // When another sub-view is highlighted, the cruise moves to it once. Clearing m_wasOn
        // blocks further moves until setCruise runs again while the cruise is on.
        if (m_selChn != m_cruiseChn && m_wasOn && m_on) {
            m_wasOn = false;
            if (m_selChn >= 0 && m_selChn < kMaxSubViews)
                b.astChn[m_selChn].stRoam.bCruise = 1;
            if (m_cruiseChn >= 0 && m_cruiseChn < kMaxSubViews)
                b.astChn[m_cruiseChn].stRoam.bCruise = 0;
            m_cruiseChn = m_selChn;
        }
        if (!c.stRoam.bCruise)
            continue;
        float &pan = c.stRoam.fPan;
        float &tilt = c.stRoam.fTilt;
        switch (c.eModel) {
        case KV_FISH_MODEL_PTZ:
        case KV_FISH_MODEL_CYLINDER:
            pan += 0.5f;
            break;
        case KV_FISH_MODEL_PANORAMA_360:
            pan -= 0.5f;
            break;
        case KV_FISH_MODEL_VR:
            if (isWallOrTilt(b.eMountMode)) {
                // Drops the tilt and keeps the horizontal share of the reach: at zoom 2.5 the
                // reach is 27.5, and pan 4 with tilt 3 becomes 22.
                if (tilt != 0.0f) {
                    pan = reach * std::cos(std::atan2(tilt, pan));
                    tilt = 0.0f;
                }
                // Steps are 0.2, so an ordinary overshoot stays within the 0.4 margin and reverses
                // the direction. A larger excess, as after zooming out, restarts from the centre.
                if (pan > reach + 0.4f || pan < -reach - 0.4f) {
                    pan = 0.0f;
                    tilt = 0.0f;
                } else if (pan > reach || pan < -reach) {
                    g_vrCruiseDirection.store(-g_vrCruiseDirection.load());
                }
                if (c.stRoam.fZoom != 1.0f)
                    pan += g_vrCruiseDirection.load();
            } else {
                pan += 0.2f;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace kvfish
