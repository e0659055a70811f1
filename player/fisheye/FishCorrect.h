#pragma once
// One fisheye corrector: the 41 attribute blocks, the current combination,
// the GL objects and the interaction object. Three kinds of thread reach it:
// the drawing thread, the thread forwarding the player's requests and the
// interaction object's inertia thread; m_mutex guards every block, the
// calibration record, the drawing area and the timed cruise.
#include "FishEyeTypes.h"
#include "FishGL.h"
#include "FishModel.h"

#include <mutex>

class CFishEyeCtrl;

class CFishCorrect {
public:
    CFishCorrect();
    ~CFishCorrect();
    CFishCorrect(const CFishCorrect &) = delete;
    CFishCorrect &operator=(const CFishCorrect &) = delete;

    // Builds the GL objects (once) in the current context; answers 0 for a
    // combination outside 0..40, which leaves the current one.
    int fishCorrectInit(const kvFISH_INTRIC_PARA_S *lens, int32_t comb);
    int fishSetMode(int32_t comb);
    // Validates, clamps (also the caller's copy) and stores a block of the current combination.
    bool fishSetParam(kvFISHEYE_ATTR_S *block);
    void fishGetParam(kvFISHEYE_ATTR_S *block);
    void fishGetAttrAll(kvFISHEYE_ATTR_S *block);
    // Stores a kept block over the block of its combination; false (default kept)
    // when it does not fit that combination.
    bool fishSetAttrAll(const kvFISHEYE_ATTR_S *block, int32_t comb);
    bool fishControlMove(kvFISHEYE_ATTR_S *block, double dt);
    int fishCorrect(kvIMAGE_S *picture, kvFISH_OUT_INFO_S *out, const kvFISH_RENDER_RANGE_S *range);
    void fishSetInitAngle(const kvFISHEYE_INITANGLE_S *angle);
    void fishGetInitAngle(kvFISHEYE_INITANGLE_S *angle);
    kvEGL_INFO_S fishGetEglInfo();
    CFishEyeCtrl *fishGetFishCtrl() { return m_ctrl; }
    int fishGetChnNums();
    int fishGetSelectScreenNum();
    void fishSetCruise(bool on);
    bool fishGetCruise();
    void fishSetSleep();
    void fishCorrectMatrix(kvFISHEYE_ATTR_S *block);

    void setPlaneTextures(GLuint y, GLuint u, GLuint v);
    void setYuvColor(const kv_render::YuvColor &color);
    // Drawing area as the next frame will use it (also set by fishCorrect).
    void setDrawingArea(const kvFISH_RENDER_RANGE_S &range);
    // Time of the last mode change or touch of the user.
    void touch();
    int32_t currentComb();
    int32_t currentMount();
    const kvfish::ModelTable &modelTable() const { return m_table; }

private:
    bool validComb(int32_t comb) const { return comb >= 0 && comb < kvfish::kCombCount; }

    kvfish::TimeStamp m_touchTime;
    kvfish::TimeStamp m_frameTime;
    int32_t m_prevMount = KV_FISH_MOUNT_INVALID;
    int32_t m_curMount = KV_FISH_MOUNT_INVALID;
    int32_t m_prevComb = kvfish::kCombNone;
    int32_t m_curComb = kvfish::kCombNone;
    kvFISHEYE_ATTR_S m_attr[kvfish::kCombCount];
    kvfish::ModelTable m_table;
    kvFISHEYE_INITANGLE_S m_initAngle;
    kvFISH_INTRIC_PARA_S m_lens;
    kvEGL_INFO_S m_egl;
    kvFISH_SAHDER_S m_gl;
    CFishEyeCtrl *m_ctrl = nullptr;
    std::mutex m_mutex;
    bool m_circleView = false;
    bool m_glBuilt = false;
    kvfish::TimedCruise m_cruise;
};
