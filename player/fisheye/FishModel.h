#pragma once
// The arithmetic of the fisheye corrector that needs no GL: the model table,
// the default attribute blocks, the clamping of written blocks, PTZ steps,
// the cruise and the animated change between combinations.
#include "FishEyeTypes.h"

#include <cstdint>

namespace kvfish {

using ModelTable = int8_t[kCombCount][kModelCount];

// Wall-clock time as seconds and microseconds; tests replace the source.
struct TimeStamp {
    int64_t sec = 0;
    int32_t usec = 0;
};
using ClockFn = TimeStamp (*)();
TimeStamp now();
// Installs a clock (null restores the system clock).
void setClock(ClockFn fn);
double secondsBetween(const TimeStamp &from, const TimeStamp &to);

bool isCircleComb(int32_t comb);
// Combinations drawn as two stacked halves of the 360 degree panorama.
bool isDoublePanorama(int32_t comb);
bool isWallOrTilt(int32_t mount);

} // namespace kvfish

// Fills the 41 x 11 table of sub-view counts per combination and model.
void fishCreateModelTable(kvfish::ModelTable &table);
// Sub-views of a combination (row sum); 0 outside 0..40.
int fishGetChn(const kvfish::ModelTable &table, int32_t comb);
// Mount of a combination; prints a message and answers 4 outside 0..40.
int32_t fishCombType2MountMode(int32_t comb);

namespace kvfish {

// The default block of one combination (zeroed first).
void defaultBlock(const ModelTable &table, int32_t comb, kvFISHEYE_ATTR_S &block);

// Clamps pan, tilt and zoom of every sub-view of a block as a write does;
// also turns a VR restart request into an armed animation. width and height
// are the drawing size in pixels.
void clampBlock(kvFISHEYE_ATTR_S &block, int32_t width, int32_t height);

// One step of the per-block cruise on the cruising sub-view (index).
void cruiseStep(kvFISHEYE_ATTR_S &block, int index);

// Applies the held PTZ command of the block once. Answers false when the
// command is unknown (the PTZ channel is then cleared).
bool ptzStep(kvFISHEYE_ATTR_S &block, bool cruisePaused);

// Arms the animated change from one combination's block to another's when
// both have one sub-view of different models on the same mount.
bool armModeSwitch(const kvFISHEYE_ATTR_S &from, kvFISHEYE_ATTR_S &to, int32_t fromComb, int32_t toComb,
                   int32_t fromMount, int32_t toMount);

// Zoom-dependent reach of a VR view: 30 + 25 * (zoom - 1) / 3.
inline float vrReach(float zoom)
{
    return 30.0f + 25.0f * (zoom - 1.0f) / 3.0f;
}

// Timed cruise of the highlighted sub-view, one step per call.
class TimedCruise {
public:
    void setCruise(bool on, int selected);
    bool cruise() const { return m_on; }
    void setSleep(int selected);
    void step(kvFISHEYE_ATTR_S &block);
    int cruiseChn() const { return m_cruiseChn; }
    // Direction of the VR cruise on wall and tilt mounts, shared by all correctors.
    static float direction();
    static void resetDirection();

private:
    bool m_on = false;
    bool m_wasOn = false;
    bool m_sleeping = false;
    float m_sinceSleep = 4.0f;
    float m_sleepLength = 0.0f;
    int m_cruiseChn = 0;
    int m_selChn = 0;
    TimeStamp m_sleepStart;
};

} // namespace kvfish
