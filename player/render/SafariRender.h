#pragma once
// The renderer of the other render types: a plain view that converts each
// picture on the CPU and hands the view to the user draw function, or a
// fisheye view that draws YUV pictures with a shader and de-warps them.
#include "KvGlSurface.h"
#include "render/BaseRender.h"
#include "render/opengl_common.h"

#include <memory>
#include <vector>

namespace kvplay {
struct _CAPTURE_CALLBACK_PARAM_;
}
struct __Kv_DEC_FRAME_S__;

// Common face of the two drawing views.
class SafariRenderView {
public:
    virtual ~SafariRenderView() = default;
    virtual int Update(const kv::VideoPicture &frame) = 0;
    virtual int FishSetMode(int combination) = 0;
    virtual int FishControl(void *request) = 0;
};

// Pictures converted to RGB on the CPU (the shared colour matrix), digital
// zoom by showing the view area's part of the picture.
class AppleRenderImplView final : public SafariRenderView {
public:
    AppleRenderImplView(std::unique_ptr<kv::GlSurface> surface, CBaseRender *base);
    ~AppleRenderImplView() override;
    int Update(const kv::VideoPicture &frame) override;
    int FishSetMode(int) override { return -1; }
    int FishControl(void *) override { return -1; }

    // Text slots whose field is in the view, and how often a field's picture was made.
    int textsInView() const;
    int textRenders() const { return m_textRenders; }

private:
    struct TextFields;
    bool Init_(int width, int height);
    // The shown text slots over the picture, each at its rectangle (view
    // pixels, origin top left) in its font, size and colour, on no background.
    void DrawText(int vw, int vh);
    void removeAllOsd();
    std::unique_ptr<kv::GlSurface> m_surface;
    CBaseRender *m_pBaseRender;
    std::unique_ptr<kv_texture> m_texture;
    std::unique_ptr<kv_shader> m_shader;
    int m_nPicWidth = 0;
    int m_nPicHeight = 0;
    std::vector<uint8_t> m_pPixels;  // RGBA rows of the last picture
    std::unique_ptr<TextFields> m_texts;
    int m_viewW = 0;
    int m_viewH = 0;
    int m_textRenders = 0;
};

// YUV pictures drawn with a shader, de-warped once a fisheye mode is set.
class FishEyeAppleRenderImplView final : public SafariRenderView {
public:
    FishEyeAppleRenderImplView(std::unique_ptr<kv::GlSurface> surface, CBaseRender *base);
    ~FishEyeAppleRenderImplView() override;
    int Update(const kv::VideoPicture &frame) override;
    int FishSetMode(int combination) override;
    int FishControl(void *request) override;

private:
    std::unique_ptr<kv::GlSurface> m_surface;
    CBaseRender *m_pBaseRender;
    std::unique_ptr<kv_texture> m_texture;
    std::unique_ptr<kv_shader> m_shader;
    void *m_pFishEyeHandle = nullptr;
    int m_preFishEyeType = kv_render::kFisheyeCombinationNone;
    int m_curFishEyeType = kv_render::kFisheyeCombinationNone;
};

class CSafariRender : public CBaseRender {
public:
    CSafariRender(void *window, bool fishEyeView, std::unique_ptr<kv::GlSurface> surface);
    ~CSafariRender() override;
    int Update(const kv::VideoPicture &picture) override;
    int FishSetMode(int combination) override;
    int fishControl(const void *request) override;
    bool windowInZoomStatus() override { return false; }
    SafariRenderView *view() { return m_view.get(); }

    static bool SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param,
                                     const uint8_t *rgb);

private:
    std::unique_ptr<SafariRenderView> m_view;
};
