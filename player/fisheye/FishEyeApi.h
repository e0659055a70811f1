#pragma once
// C interface of the fisheye corrector. A view creates one corrector per
// fisheye stream inside its GL context, initialises it on the first fisheye
// frame, switches modes when the player asks and calls fishEyeCorrect once per
// drawn frame. Every function taking a handle answers 0 for a null handle.
//
// The corrector samples the picture from the view's own Y, U and V textures:
// the view hands their names over with fishEyeSetPlaneTextures (after
// creating the handle, and again whenever it recreates its textures). Until
// then nothing is drawn.
#include "FishEyeTypes.h"

#include <cstdint>

extern "C" {

void *fishEyeCreate();
void fishEyeRealeseV1(void **handle, kvFISHEYE_ATTR_S *out);
void fishEyeRealese(void **handle);
int fishEyeInitV1(void *handle, kvFISH_INTRIC_PARA_S *lens, kvFISHEYE_ATTR_S *attr, kvFISHEYE_COMB_TYPE_E comb);
int fishEyeInit(void *handle, kvFISH_INTRIC_PARA_S *lens, kvFISHEYE_COMB_TYPE_E comb);
int fishEyeSetMode(void *handle, kvFISHEYE_COMB_TYPE_E comb);
int fishEyeGetParam(void *handle, kvFISHEYE_ATTR_S *attr);
int fishEyeSetParam(void *handle, kvFISHEYE_ATTR_S *attr);
int fishEyeCorrect(void *handle, kvIMAGE_S *picture, kvFISH_OUT_INFO_S *out, kvFISH_RENDER_RANGE_S *range);
// Number of sub-views of a combination; 0 outside 0..40.
int fishEyeGetChn(kvFISHEYE_COMB_TYPE_E comb);
int fishGetImage(void *handle, kvIMAGE_S *picture);
int fishSetInitAngle(void *handle, kvFISHEYE_INITANGLE_S *angle);
int fishGetInitAngle(void *handle, kvFISHEYE_INITANGLE_S *angle);
bool fishEyeUIControl(void *handle, _FISH_CONTROL_REQ_S_ &request);
int ChnSelectEvent(void *handle, uint8_t &chn);
int SnapShotEvent(void *handle, int32_t chn, char *path, kvFISH_SNAPSHOT_E type);
int PreivewControlEvent(void *handle, int32_t chn, bool flag);

// GL names of the view's Y, U and V plane textures (single-channel, I420).
int fishEyeSetPlaneTextures(void *handle, uint32_t y, uint32_t u, uint32_t v);
// Colour of the picture in those textures: standard and range with the values
// of kv_render::YuvStandard and kv_render::YuvRange (render/kv_yuv_color.h).
// Without it the colour follows the size of the Y texture.
int fishEyeSetYuvColor(void *handle, int32_t standard, int32_t range);
// Sub-view count of the current combination; 0 before any mode is set.
int fishEyeGetChnNums(void *handle);

} // extern "C"
