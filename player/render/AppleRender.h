#pragma once
// The renderer of every video window: decoded I420 pictures are converted on
// the GPU, placed by display proportion and digital zoom, overlaid with lines,
// rectangles and PNG pictures from the overlay callback, or handed to the
// fisheye corrector. Drawing runs on the thread that delivers the picture,
// inside the window surface's lock.
#include "KvGlSurface.h"
#include "render/BaseRender.h"
#include "render/opengl_common.h"

#include <atomic>
#include <memory>
#include <thread>

namespace kvplay {
struct _CAPTURE_CALLBACK_PARAM_;
}
struct __Kv_DEC_FRAME_S__;

class CAppleRender;

// The core-profile drawing view of one window.
class MacRenderImplView {
public:
    MacRenderImplView(std::unique_ptr<kv::GlSurface> surface, CBaseRender *base);
    ~MacRenderImplView();
    MacRenderImplView(const MacRenderImplView &) = delete;
    MacRenderImplView &operator=(const MacRenderImplView &) = delete;

    int Update(const kv::VideoPicture &frame);
    int FishSetMode(int combination);
    int FishControl(void *request);
    bool WindowInZoomStatus() const { return false; }
    int SetColor(const void *color);
    int DrawLine(const kv::RectF *lines, int count);
    int DrawRect(const kv::RectF *rects, int count);
    int DrawSolidRect(const kv::RectF *rects, int count, float alpha);
    int DrawHollowCircle(const kv::RectF *, int) { return -1; }
    int DrawText(const char *, const kv::RectF *) { return -1; }
    int DrawPicture(int slot, const kv::RectF *rect, float alpha);
    // The slot's picture changed: its texture is loaded again at the next draw.
    int DeletePicture(int slot);
    // Releases the fisheye corrector (keeping its attributes for the channel)
    // and every GL object, with the context current.
    void clearGLContext();

    kv::GlSurface &surface() { return *surface_; }
    // Viewport last set for the picture (x, y, width, height; GL origin bottom left).
    void viewport(int out[4]) const;
    // Transform last handed to the picture texture (column order).
    void lastTransform(float out[16]) const;
    int current_fisheye_mode() const { return m_current_fisheye_mode; }
    bool drawing_on_this_thread() const;

private:
    struct GlObjects;
    bool ensureObjects();
    void reshape();
    void applyViewport(int x, int y, int w, int h);

    std::unique_ptr<kv::GlSurface> surface_;
    CBaseRender *base_render_;
    std::unique_ptr<GlObjects> gl_;
    void *m_fish_handle = nullptr;
    std::vector<uint8_t> m_correct_fisheye_yuv_;
    int m_last_fisheye_mode = kv_render::kFisheyeCombinationNone;
    int m_current_fisheye_mode = kv_render::kFisheyeCombinationNone;
    bool m_fish_eye_init = false;
    int m_frame_width = 0;
    int m_frame_height = 0;
    int m_size_version = -1;
    int m_viewport[4] = {0, 0, 0, 0};
    int last_clip_picture_ = -1;
    bool init_over_ = false;
    float m_transform[16] = {};
    // Thread running Update: overlay drawing is accepted only from there.
    std::atomic<std::thread::id> m_drawing_thread{};
};

class CAppleRender : public CBaseRender {
public:
    // surface: the window's GL surface; without one the renderer draws nothing (-1).
    CAppleRender(void *window, bool fishEyeView, std::unique_ptr<kv::GlSurface> surface);
    ~CAppleRender() override;

    int Update(const kv::VideoPicture &picture) override;
    int FishSetMode(int combination) override;
    int fishControl(const void *request) override;
    int setColor(const void *color) override;
    int drawLine(const kv::RectF *lines, int count) override;
    int drawRect(const kv::RectF *rects, int count) override;
    int drawSolidRect(const kv::RectF *rects, int count, float alpha) override;
    int drawHollowCircle(const kv::RectF *rects, int count) override;
    int drawText(const char *text, const kv::RectF *rect) override;
    int drawPicture(int index, const kv::RectF *rect, float alpha) override;
    bool windowInZoomStatus() override;
    int uploadPicture(const char *data, int length) override;
    int deletePicture(int index) override;

    // Writes a 24-bit RGB picture (rows of width x 3 bytes) as the request asks.
    static bool SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param,
                                     const uint8_t *rgb);

    MacRenderImplView *view() { return m_view.get(); }

private:
    std::unique_ptr<MacRenderImplView> m_view;
    bool m_bFirstFrameDrawn = false;
};
