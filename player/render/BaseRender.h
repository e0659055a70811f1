#pragma once
// Base of the video renderers: the state that survives a change of renderer
// (kept in kv::VideoRenderer's settings), the decoded overlay pictures, and
// the geometry shared by the drawing views.
#include "KvVideoSink.h"
#include "render/kv_png.h"

#include <cstdint>
#include <thread>
#include <vector>

namespace kv_render {
// Pixel rectangle: left, top, right, bottom.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
constexpr int kFisheyeCombinationNone = 41;
} // namespace kv_render

class CBaseRender : public kv::VideoRenderer {
public:
    enum Proportion : int32_t { kFill = 0, kPictureAspect = 1, kAspect4x3 = 2, kAspect16x9 = 3 };

    CBaseRender(void *window, bool fishEyeView, bool hwPicture);
    ~CBaseRender() override;

    // Every picture enters here; calls the drawing view's Update.
    int UpdateBase(const kv::VideoPicture &picture);
    int update(const kv::VideoPicture &picture) final { return UpdateBase(picture); }
    void pictureSize(int *width, int *height) final;
    void setFisheyeMode(int mode) final { FishSetMode(mode); }
    int uploadPicture(const char *data, int length) override;
    int deletePicture(int index) override;

    virtual int Update(const kv::VideoPicture &picture);
    virtual int FishSetMode(int combination);
    virtual void OnFishEyeWindowSet() {}

    // Decoded overlay picture of a slot (decoded on first use), or null.
    const kv_png_picture *DecodedPicture(int index);
    bool NeedOSDOrCallback() const;
    // Calls the overlay draw callback, then the user draw function with rect.
    void SetOSDAndInvokeCallback(void *drawingContext, const kv_render::RECT &rect);
    // Source rectangle of the picture (digital zoom) and destination in wnd
    // (display proportion).
    void GetPicRectAndBltRect(kv_render::RECT &pic, kv_render::RECT &blt, const kv_render::RECT &wnd) const;
    // Centre-square crop of an I420 picture into buffer (compact planes); the
    // result points into buffer. A picture that is already square comes back as it is.
    static kv::VideoPicture CorrectFishEyeFrame(const kv::VideoPicture &src, std::vector<uint8_t> &buffer);

    void *PlayWnd() const { return m_pPlayWnd; }
    bool FishEyeView() const { return m_bFishEyeView; }
    void SetPicSize(int width, int height);

protected:
    void *m_pPlayWnd;
    bool m_bHwPicture;
    bool m_bFishEyeView;

private:
    kv_png_picture *m_decoded[kv::kPictureSlots] = {};
    const uint8_t *m_decodedFrom[kv::kPictureSlots] = {};
};
