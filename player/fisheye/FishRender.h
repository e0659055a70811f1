#pragma once
// Drawing of one fisheye frame into the view's drawing area.
#include "FishEyeTypes.h"
#include "FishGL.h"
#include "FishMath.h"

// The de-warping combinations; called with the corrector's lock held.
void KV_FISH_Render(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl, kvFISHEYE_ATTR_S *block, kvFISHEYE_INITANGLE_S *angle,
                    kvIMAGE_S *picture, kvFISH_OUT_INFO_S *out);
// The plain fisheye circle with digital pan and zoom.
void KV_FISH_Flip(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl, kvFISHEYE_ATTR_S *block, kvIMAGE_S *picture,
                  kvFISH_OUT_INFO_S *out);
// The corrector's own Y texture over the drawing area.
void KV_FISH_Orignal(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl);
// Transforms of one sub-view; may move the view (animations, cylinder).
void KV_FISH_ROTMATRIX(Pipeline *pipeline, Matrix4f *texRotation, kvFISH_ROAM_PARA_S *view,
                       kvFISHEYE_DYNAMIC_S *dynamic, int32_t mount, float angle);
void KV_FISH_ROTMATRIX_RANGE(Pipeline *pipeline, const kvFISH_ROAM_PARA_S *view, int32_t mount, int32_t program);
void FISH_Render_InitAngle(kvFISH_SAHDER_S *gl, kvEGL_INFO_S *egl, kvFISHEYE_INITANGLE_S *angle);

namespace kvfish {
// Without GL: the transforms of KV_FISH_ROTMATRIX; answers whether back-face
// culling is asked for (VR on ceiling and desktop outside a mode switch).
bool rotMatrix(Pipeline &pipeline, Matrix4f &texRotation, kvFISH_ROAM_PARA_S &view, kvFISHEYE_DYNAMIC_S &dynamic,
               int32_t mount, float angle);
// Without GL: the animation bookkeeping of sub-view k before it is drawn
// (advance, end, or the still views of a sub-view).
void prepareSubView(kvFISHEYE_ATTR_S &block, int k);
// Without GL: the sub-view's viewport in pixels.
void subViewViewport(const kvEGL_INFO_S &egl, const kvFISHEYE_CHN_S &chn, int out[4]);
// Colour of a sub-view's frame and footprint.
const float *subViewColor(int index);
} // namespace kvfish
