#include "render/SafariRender.h"

#include "fisheye/FishEyeApi.h"
#include "render/SnapshotWriter.h"
#include "render/kv_png.h"

#include <libyuv/convert_argb.h>

#include <cstring>

using kv_render::RECT;

namespace {

const float kSafariFisheyeLens[3] = {1.0f, 1.0f, 1.0f};

const libyuv::YuvConstants *swappedConstants(const kv_render::YuvColor &c)
{
    // With U and V exchanged libyuv's ARGB order comes out as R, G, B, A in memory.
    const bool hd = c.standard == kv_render::YuvStandard::Bt709;
    if (c.range == kv_render::YuvRange::Full)
        return hd ? &libyuv::kYvuF709Constants : &libyuv::kYvuJPEGConstants;
    return hd ? &libyuv::kYvuH709Constants : &libyuv::kYvuI601Constants;
}

// Makes a view's texture and shader of the given kind on first use, then
// clears the whole vw x vh drawing area of its surface to black.
void beginViewFrame(const kv::GlSurface &surface, std::unique_ptr<kv_texture> &texture,
                    std::unique_ptr<kv_shader> &shader, TEXTURE_SHADER_TYPE type, int vw, int vh)
{
    if (!texture) {
        texture = std::make_unique<kv_texture>();
        texture->set_type(type);
        shader = std::make_unique<kv_shader>();
        shader->set_type(type);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer());
    glViewport(0, 0, vw, vh);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Deletes a view's texture and shader while its context is current; without
// the context their names go with it and only the objects are dropped.
void dropViewObjects(bool contextCurrent, std::unique_ptr<kv_texture> &texture, std::unique_ptr<kv_shader> &shader)
{
    if (contextCurrent) {
        texture.reset();
        shader.reset();
    } else {
        (void)texture.release();
        (void)shader.release();
    }
}

} // namespace

// ---- AppleRenderImplView ----

AppleRenderImplView::AppleRenderImplView(std::unique_ptr<kv::GlSurface> surface, CBaseRender *base)
    : m_surface(std::move(surface)), m_pBaseRender(base)
{
}

AppleRenderImplView::~AppleRenderImplView()
{
    kv::GlSurface::Frame frame(*m_surface, false);
    dropViewObjects(frame.ok(), m_texture, m_shader);
}

bool AppleRenderImplView::Init_(int width, int height)
{
    if (width == m_nPicWidth && height == m_nPicHeight && !m_pPixels.empty())
        return true;
    try {
        m_pPixels.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (const std::bad_alloc &) {
        m_pPixels.clear();
        m_nPicWidth = m_nPicHeight = 0;
        return false;
    }
    m_nPicWidth = width;
    m_nPicHeight = height;
    m_pBaseRender->SetPicSize(width, height);
    return true;
}

int AppleRenderImplView::Update(const kv::VideoPicture &frame)
{
    if (frame.width <= 0 || frame.height <= 0 || !frame.y || !frame.u || !frame.v)
        return -1;
    if (!Init_(frame.width, frame.height))
        return -1;
    const kv_render::YuvColor color =
        kv_render::yuvColorFor(frame.width, frame.height, frame.colour_matrix, frame.colour_range);
    libyuv::I420ToARGBMatrix(frame.y, frame.stride_y, frame.v, frame.stride_uv, frame.u, frame.stride_uv,
                             m_pPixels.data(), frame.width * 4, swappedConstants(color), frame.width,
                             frame.height);

    kv::GlSurface::Frame f(*m_surface);
    if (!f.ok())
        return -1;
    const int vw = m_surface->width();
    const int vh = m_surface->height();
    if (vw <= 0 || vh <= 0)
        return 0;
    beginViewFrame(*m_surface, m_texture, m_shader, TEXTURE_SHADER_RGBA, vw, vh);

    RECT pic{};
    RECT blt{};
    m_pBaseRender->GetPicRectAndBltRect(pic, blt, RECT{0, 0, vw, vh});
    // The part of the picture the view area selects, as a picture of its own.
    kv_png_picture part{};
    part.data = m_pPixels.data() + (size_t(pic.top) * size_t(frame.width) + size_t(pic.left)) * 4;
    part.width = uint32_t(pic.right - pic.left);
    part.height = uint32_t(pic.bottom - pic.top);
    part.stride = uint32_t(frame.width) * 4;
    part.channels = 4;
    part.alpha = 0;
    const kv::RectF where{float(blt.left) / float(vw), float(blt.top) / float(vh), float(blt.right) / float(vw),
                          float(blt.bottom) / float(vh)};
    m_texture->invalidate_picture();  // new pixels every frame
    m_texture->upload_frame(part, where, 1.0f);
    m_shader->apply_shader(*m_texture);

    const kv::RenderSettings &s = m_pBaseRender->settings();
    if (s.draw_fn)
        s.draw_fn(m_surface.get(), unsigned(vw), unsigned(vh), s.draw_user, unsigned(blt.left), unsigned(blt.top));
    return 0;
}

// ---- FishEyeAppleRenderImplView ----

FishEyeAppleRenderImplView::FishEyeAppleRenderImplView(std::unique_ptr<kv::GlSurface> surface, CBaseRender *base)
    : m_surface(std::move(surface)), m_pBaseRender(base)
{
}

FishEyeAppleRenderImplView::~FishEyeAppleRenderImplView()
{
    kv::GlSurface::Frame frame(*m_surface, false);
    if (m_pFishEyeHandle)
        fishEyeRealeseV1(&m_pFishEyeHandle, nullptr);  // this view keeps no attributes
    m_pFishEyeHandle = nullptr;
    dropViewObjects(frame.ok(), m_texture, m_shader);
}

int FishEyeAppleRenderImplView::Update(const kv::VideoPicture &frame)
{
    if (frame.width <= 0 || frame.height <= 0 || !frame.y || !frame.u || !frame.v)
        return -1;
    kv::GlSurface::Frame f(*m_surface);
    if (!f.ok())
        return -1;
    const int vw = m_surface->width();
    const int vh = m_surface->height();
    if (vw <= 0 || vh <= 0)
        return 0;
    beginViewFrame(*m_surface, m_texture, m_shader, TEXTURE_SHADER_YUV, vw, vh);
    const kv_render::YuvColor color =
        kv_render::yuvColorFor(frame.width, frame.height, frame.colour_matrix, frame.colour_range);
    m_texture->set_yuv_color(color);
    m_texture->upload_frame(frame);
    m_pBaseRender->SetPicSize(frame.width, frame.height);
    if (m_pFishEyeHandle) {
        if (m_preFishEyeType != m_curFishEyeType) {
            fishEyeSetMode(m_pFishEyeHandle, kvFISHEYE_COMB_TYPE_E(m_curFishEyeType));
            m_preFishEyeType = m_curFishEyeType;
        }
        m_shader->apply_shader(*m_texture, true);
        fishEyeSetPlaneTextures(m_pFishEyeHandle, m_texture->y_texture(), m_texture->u_texture(),
                                m_texture->v_texture());
        fishEyeSetYuvColor(m_pFishEyeHandle, int32_t(color.standard), int32_t(color.range));
        kvIMAGE_S in{};
        kvFISH_OUT_INFO_S out{};
        kvFISH_RENDER_RANGE_S range{0.0f, 0.0f, float(vw), float(vh)};
        fishEyeCorrect(m_pFishEyeHandle, &in, &out, &range);
        m_shader->reset_status();  // the corrector used its own programs and buffers
    } else {
        m_shader->apply_shader(*m_texture);
    }
    return 0;
}

int FishEyeAppleRenderImplView::FishSetMode(int combination)
{
    if (!m_pFishEyeHandle && combination != kv_render::kFisheyeCombinationNone) {
        kv::GlSurface::Frame f(*m_surface, false);
        if (!f.ok())
            return -1;
        m_pFishEyeHandle = fishEyeCreate();
        if (!m_pFishEyeHandle)
            return -1;
        kvFISH_INTRIC_PARA_S lens{kSafariFisheyeLens[0], kSafariFisheyeLens[1], kSafariFisheyeLens[2], 0.0f, 0};
        fishEyeInitV1(m_pFishEyeHandle, &lens, nullptr, kvFISHEYE_COMB_TYPE_E(combination));
        m_preFishEyeType = combination;
    }
    m_curFishEyeType = combination;
    return 0;
}

int FishEyeAppleRenderImplView::FishControl(void *request)
{
    if (!m_pFishEyeHandle || !request)
        return -1;
    return fishEyeUIControl(m_pFishEyeHandle, *static_cast<_FISH_CONTROL_REQ_S_ *>(request)) ? 1 : 0;
}

// ---- CSafariRender ----

CSafariRender::CSafariRender(void *window, bool fishEyeView, std::unique_ptr<kv::GlSurface> surface)
    : CBaseRender(window, fishEyeView, false)
{
    if (!surface)
        return;
    if (fishEyeView)
        m_view = std::make_unique<FishEyeAppleRenderImplView>(std::move(surface), this);
    else
        m_view = std::make_unique<AppleRenderImplView>(std::move(surface), this);
}

CSafariRender::~CSafariRender() { m_view.reset(); }

int CSafariRender::Update(const kv::VideoPicture &picture) { return m_view ? m_view->Update(picture) : -1; }

int CSafariRender::FishSetMode(int combination) { return m_view ? m_view->FishSetMode(combination) : -1; }

int CSafariRender::fishControl(const void *request)
{
    return m_view ? m_view->FishControl(const_cast<void *>(request)) : -1;
}

bool CSafariRender::SaveImageWithoutLock(const __Kv_DEC_FRAME_S__ &frame, kvplay::_CAPTURE_CALLBACK_PARAM_ &param,
                                         const uint8_t *rgb)
{
    return kv_render::SaveRgbImage(frame, param, rgb);
}
