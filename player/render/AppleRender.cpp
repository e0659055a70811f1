/*
 * Draws decoded YUV pictures with OpenGL into a surface, either de-warped by the fisheye corrector
 * or flat with a zoom transform, and then lets a caller's callback draw lines, rectangles and
 * pictures on top. CAppleRender is the outer object: it forwards its calls to a MacRenderImplView
 * and reports failure when it has none, while the view reads its settings and decoded pictures
 * back from the base class. Mode, colour and zoom changes are only recorded between frames and
 * take effect in a later Update. Lines, rectangles and pictures are accepted only inside the
 * overlay callback that Update runs on the flat path. Tearing the view down stores the corrector's
 * attributes by device and channel, and the first frame of a new corrector picks them up again.
 */
#include "render/AppleRender.h"

#include "fisheye/FishEyeApi.h"
#include "play/PlayInstance.h"
#include "play/VideoDecoder.h"

#include <cstdio>
#include <cstring>

using kv_render::RECT;

namespace {
// Colour bytes are divided by this to give the 0 to 1 range GL works in, so 255 becomes 1.0 and
// 128 about 0.5.
constexpr float kColorByteScale = 255.0f;
const float kFisheyeLens[3] = {1.0f, 1.0f, 1.0f};
} // namespace

// One texture and shader pair for each kind of drawing: video, plain-coloured shapes and uploaded
// pictures. Pictures have a texture per slot but share one shader, so several can be drawn in one
// overlay pass without replacing each other's contents.
struct MacRenderImplView::GlObjects {
    kv_texture texture_yuv_;
    kv_shader shader_yuv_;
    kv_texture texture_normal_;
    kv_shader shader_normal_;
    kv_texture texture_rgba_[kv::kPictureSlots];
    kv_shader shader_rgba_;
    GlObjects()
    {
        texture_yuv_.set_type(TEXTURE_SHADER_YUV);
        shader_yuv_.set_type(TEXTURE_SHADER_YUV);
        texture_normal_.set_type(TEXTURE_SHADER_COLOR);
        shader_normal_.set_type(TEXTURE_SHADER_COLOR);
        for (kv_texture &t : texture_rgba_)
            t.set_type(TEXTURE_SHADER_RGBA);
        shader_rgba_.set_type(TEXTURE_SHADER_RGBA);
    }
};

MacRenderImplView::MacRenderImplView(std::unique_ptr<kv::GlSurface> surface, CBaseRender *base)
    : surface_(std::move(surface)), base_render_(base), gl_(std::make_unique<GlObjects>())
{
    // Start from the identity, so that lastTransform() gives a usable matrix even before the first
    // frame.
    kv_matrix identity;
    std::memcpy(m_transform, identity.data(), sizeof m_transform);
}

MacRenderImplView::~MacRenderImplView() { clearGLContext(); }

bool MacRenderImplView::drawing_on_this_thread() const
{
    // A default-constructed id means that no callback is running. It is tested separately so that
    // this state can't count as a match for the caller.
    const std::thread::id drawing = m_drawing_thread.load();
    return drawing != std::thread::id() && drawing == std::this_thread::get_id();
}

// Needed because clearGLContext() leaves gl_ empty; the next frame or colour change then builds a
// fresh set.
bool MacRenderImplView::ensureObjects()
{
    // The objects make their GL names lazily, inside a frame; building them needs no context.
    if (!gl_)
        gl_ = std::make_unique<GlObjects>();
    return true;
}

// Gives up the corrector and all GL objects. The view can be used again afterwards: Update makes
// new objects, and pictures are drawn flat until FishSetMode creates another corrector.
void MacRenderImplView::clearGLContext()
{
    if (!surface_)
        return;
    kv::GlSurface::Frame frame(*surface_, false);
    if (frame.ok()) {
        if (m_fish_handle) {
            kvFISHEYE_ATTR_S attrs{};
            fishEyeRealeseV1(&m_fish_handle, &attrs);
            m_fish_handle = nullptr;
            if (base_render_) {
                kvplay::FisheyeAttrBytes bytes{};
                // The attributes are stored as plain bytes, and Update copies them back with the
                // same size. A change to the struct stops the build here instead of cutting off or
                // overrunning the block.
                static_assert(sizeof(attrs) == bytes.size(), "attribute block size");
                std::memcpy(bytes.data(), &attrs, bytes.size());
                const kv::RenderSettings &s = base_render_->settings();
                kvplay::global_config::instance().set_fisheye_param(s.device_key, s.channel, bytes);
            }
        }
        // Must happen while the frame object is still in scope, because deleting GL names needs
        // our context current.
        gl_.reset();
    } else {
        // Without our context current, deleting names could hit another
        // context's objects: leave them to go with the context.
        if (m_fish_handle)
            fishEyeRealeseV1(&m_fish_handle, nullptr);
        // On this path the attributes are not saved, so a later corrector starts from whatever was
        // stored before, or from the requested mode. Releasing gl_ without deleting it keeps its
        // destructors from running.
        m_fish_handle = nullptr;
        (void)gl_.release();
    }
    m_correct_fisheye_yuv_.clear();
    m_correct_fisheye_yuv_.shrink_to_fit();
    // Both modes go back together, so that the next flat frame sees no mode change and Update
    // doesn't ask for a corrector that is gone.
    m_last_fisheye_mode = m_current_fisheye_mode = kv_render::kFisheyeCombinationNone;
    m_fish_eye_init = false;
}

// Takes a rectangle in top-left coordinates and records it in m_viewport in GL's form, which is
// what viewport() hands out. With a frame height of 1080, y = 100 and h = 500 give glY = 1080 -
// 600 = 480.
void MacRenderImplView::applyViewport(int x, int y, int w, int h)
{
    // Our rectangles have the origin at the top left, GL's at the bottom left.
    const int glY = m_frame_height - (y + h);
    if (m_viewport[0] != x || m_viewport[1] != glY || m_viewport[2] != w || m_viewport[3] != h) {
        m_viewport[0] = x;
        m_viewport[1] = glY;
        m_viewport[2] = w;
        m_viewport[3] = h;
    }
    // Set even when the rectangle is unchanged, because Update switches GL to the full view at the
    // start of each frame, behind the record in m_viewport.
    glViewport(x, glY, w, h);
}

void MacRenderImplView::reshape()
{
    m_frame_width = surface_->width();
    m_frame_height = surface_->height();
    m_size_version = surface_->sizeVersion();
    // A view with no width or height is not an error: Update then returns 0 without drawing, until
    // the surface reports a new size version.
    init_over_ = m_frame_width > 0 && m_frame_height > 0;
}

void MacRenderImplView::viewport(int out[4]) const { std::memcpy(out, m_viewport, sizeof m_viewport); }

void MacRenderImplView::lastTransform(float out[16]) const { std::memcpy(out, m_transform, sizeof m_transform); }

// Draws one picture and returns -1 only if there is no surface or its frame can't be opened. The
// steps depend on each other: size first, then the plane upload, then either the corrector or the
// flat path with its viewport, transform and overlays.
int MacRenderImplView::Update(const kv::VideoPicture &input)
{
    if (!surface_)
        return -1;
    kv::GlSurface::Frame frame(*surface_);
    if (!frame.ok())
        return -1;
    if (m_size_version != surface_->sizeVersion())
        reshape();
    if (!init_over_)
        return 0;
    ensureObjects();
    glBindFramebuffer(GL_FRAMEBUFFER, surface_->framebuffer());
    glViewport(0, 0, m_frame_width, m_frame_height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clears the whole view to black, which is what shows beside a picture that the proportion
    // mode keeps smaller than the view.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The handle outlives a switch back to no de-warping, so the mode has to be tested as well.
    const bool fisheye = m_current_fisheye_mode != kv_render::kFisheyeCombinationNone && m_fish_handle;
    kv::VideoPicture picture = input;
    if (fisheye && picture.width != picture.height)
        picture = CBaseRender::CorrectFishEyeFrame(input, m_correct_fisheye_yuv_);
    GlObjects &g = *gl_;
    // Chosen from the input's size, not from the corrected picture's, so that reshaping a frame
    // for the corrector can't change its colours.
    const kv_render::YuvColor color =
        kv_render::yuvColorFor(input.width, input.height, input.colour_matrix, input.colour_range);
    g.texture_yuv_.set_yuv_color(color);
    g.texture_yuv_.upload_frame(picture);

    if (fisheye) {
        g.shader_yuv_.apply_shader(g.texture_yuv_, true);
        // Stored attributes win over the requested mode. If type 3 was stored and 1 was requested,
        // the corrector starts with 3, both mode fields become 3 and the mode step below has
        // nothing to do. With nothing stored, it starts with the requested mode.
        if (!m_fish_eye_init) {
            kvFISH_INTRIC_PARA_S lens{kFisheyeLens[0], kFisheyeLens[1], kFisheyeLens[2], 0.0f, 0};
            bool found = false;
            const kv::RenderSettings &s = base_render_->settings();
            const kvplay::FisheyeAttrBytes stored =
                kvplay::global_config::instance().get_fisheye_param(found, s.device_key, s.channel);
            kvFISHEYE_ATTR_S attrs{};
            std::memcpy(&attrs, stored.data(), sizeof attrs);
            const int comb = found ? attrs.eCombType : m_current_fisheye_mode;
            fishEyeInitV1(m_fish_handle, &lens, found ? &attrs : nullptr, kvFISHEYE_COMB_TYPE_E(comb));
            if (found)
                m_last_fisheye_mode = m_current_fisheye_mode = attrs.eCombType;
            m_fish_eye_init = true;
        }
        // FishSetMode only notes the wanted mode; the corrector hears of it here, inside an open
        // frame.
        if (m_last_fisheye_mode != m_current_fisheye_mode) {
            fishEyeSetMode(m_fish_handle, kvFISHEYE_COMB_TYPE_E(m_current_fisheye_mode));
            m_last_fisheye_mode = m_current_fisheye_mode;
        }
        fishEyeSetPlaneTextures(m_fish_handle, g.texture_yuv_.y_texture(), g.texture_yuv_.u_texture(),
                                g.texture_yuv_.v_texture());
        fishEyeSetYuvColor(m_fish_handle, int32_t(color.standard), int32_t(color.range));
        kvIMAGE_S in{};
        kvFISH_OUT_INFO_S out{};
        // The de-warped image fills the whole view; the proportion mode is not applied to it.
        kvFISH_RENDER_RANGE_S range{0.0f, 0.0f, float(m_frame_width), float(m_frame_height)};
        fishEyeCorrect(m_fish_handle, &in, &out, &range);
        // Leaving here skips the zoom transform and the overlay callback, so lines, rectangles and
        // pictures are not drawn over a de-warped view.
        return 0;
    }

    if (m_last_fisheye_mode != m_current_fisheye_mode) {
        // Back from de-warping: the corrector changed GL state behind our programs.
        g.shader_yuv_.reset_status();
        g.shader_normal_.reset_status();
        g.shader_rgba_.reset_status();
        m_last_fisheye_mode = m_current_fisheye_mode;
    }
    base_render_->SetPicSize(picture.width, picture.height);
    // The viewport follows the proportion mode, the picture size and the view
    // size alike, so it is worked out for every frame (a few integer steps).
    RECT pic{};
    RECT blt{};
    const RECT wnd{0, 0, m_frame_width, m_frame_height};
    base_render_->GetPicRectAndBltRect(pic, blt, wnd);
    // An empty picture rectangle gives no proportions to follow, so the picture is spread over the
    // whole view.
    if (pic.right != 0 && pic.bottom != 0)
        applyViewport(blt.left, blt.top, blt.right - blt.left, blt.bottom - blt.top);
    else
        applyViewport(0, 0, m_frame_width, m_frame_height);

    const kv::RenderSettings &s = base_render_->settings();
    // The version number decides whether the transform is rebuilt. Code that changes the view area
    // must change view_area_version too, or the previous zoom stays on screen.
    if (last_clip_picture_ != s.view_area_version) {
        kv_matrix m;
        const float W = float(picture.width);
        const float H = float(picture.height);
        const float L = float(s.view_area[0]);
        const float T = float(s.view_area[1]);
        const float R = float(s.view_area[2]);
        const float B = float(s.view_area[3]);
        // The area is in picture pixels. The shift brings its centre to the middle of the view and
        // the scale makes it fill the view. For the left half of a 1920 wide picture, L = 0 and R
        // = 960 give a shift of 0.5 and a scale of 2, which takes -1..0 to -1..1. The vertical
        // shift has the opposite sign because picture rows count downwards and GL's y upwards.
        // Without a valid zoom the matrix stays the identity, which also undoes an earlier zoom.
        if (s.view_area_zoomed && R > L && B > T && W > 0 && H > 0) {
            m.transform((W - L - R) / W, (T + B - H) / H);
            m.scale(W / (R - L), H / (B - T));
        }
        const kv_matrix t = m.transpose();
        std::memcpy(m_transform, t.data(), sizeof m_transform);
        g.texture_yuv_.upload_transform(m_transform);
        last_clip_picture_ = s.view_area_version;
    }
    g.shader_yuv_.apply_shader(g.texture_yuv_);

    if (s.overlay_draw) {
        // Overlays are drawn over the whole view, not only the picture part:
        // callers place them in view fractions (a zoom rubber band follows the
        // pointer), which the proportion viewport would shift and squeeze.
        glViewport(0, 0, m_frame_width, m_frame_height);
        // Opens the drawing calls to this thread for the length of the callback. The id is cleared
        // right after it, so later calls and calls from other threads get -1.
        m_drawing_thread = std::this_thread::get_id();
        s.overlay_draw(nullptr, s.overlay_user);
        m_drawing_thread = std::thread::id();
        applyViewport(blt.left, blt.top, blt.right - blt.left, blt.bottom - blt.top);
    }
    return 0;
}

// Creates the corrector the first time a de-warping mode is asked for. If that fails, the current
// mode is left as it was. Choosing no de-warping keeps the corrector, so switching back needs no
// new start.
int MacRenderImplView::FishSetMode(int combination)
{
    if (combination != kv_render::kFisheyeCombinationNone && !m_fish_handle) {
        m_fish_handle = fishEyeCreate();
        if (!m_fish_handle)
            return -1;
        m_fish_eye_init = false;  // a new corrector is initialised at its first frame
    }
    m_current_fisheye_mode = combination;
    return 0;
}

// The request must point to a _FISH_CONTROL_REQ_S_; nothing here can check that. It fails until
// FishSetMode has created a corrector.
int MacRenderImplView::FishControl(void *request)
{
    if (!m_fish_handle || !request)
        return -1;
    return fishEyeUIControl(m_fish_handle, *static_cast<_FISH_CONTROL_REQ_S_ *>(request)) ? 0 : -1;
}

int MacRenderImplView::SetColor(const void *color)
{
    if (!color)
        return -1;
    // The SDK's colour record: red, green, blue, alpha bytes.
    const auto *c = static_cast<const uint8_t *>(color);
    ensureObjects();
    gl_->texture_normal_.upload_color(c[0] / kColorByteScale, c[1] / kColorByteScale, c[2] / kColorByteScale);
    return 0;
}

// Sends the lines in batches of at most kMaxLinesPerDraw: with a limit of 100, 250 lines would go
// as 100, 100 and 50. Each batch is drawn before the next is uploaded, since they share
// texture_normal_. The thread check also covers gl_, which Update has made sure of before the
// callback runs.
int MacRenderImplView::DrawLine(const kv::RectF *lines, int count)
{
    if (!lines || count <= 0 || !drawing_on_this_thread())
        return -1;
    for (int at = 0; at < count; at += kMaxLinesPerDraw) {
        gl_->texture_normal_.upload_line(lines + at, std::min(kMaxLinesPerDraw, count - at));
        gl_->shader_normal_.apply_shader(gl_->texture_normal_);
    }
    return 0;
}

int MacRenderImplView::DrawRect(const kv::RectF *rects, int count)
{
    if (!rects || count <= 0 || !drawing_on_this_thread())
        return -1;
    for (int at = 0; at < count; at += kMaxRectsPerDraw) {
        gl_->texture_normal_.upload_rect(rects + at, std::min(kMaxRectsPerDraw, count - at));
        gl_->shader_normal_.apply_shader(gl_->texture_normal_);
    }
    return 0;
}

int MacRenderImplView::DrawSolidRect(const kv::RectF *rects, int count, float alpha)
{
    if (!rects || count <= 0 || !drawing_on_this_thread())
        return -1;
    for (int at = 0; at < count; at += kMaxRectsPerDraw) {
        gl_->texture_normal_.upload_solid_rect(rects + at, std::min(kMaxRectsPerDraw, count - at), alpha);
        gl_->shader_normal_.apply_shader(gl_->texture_normal_);
    }
    return 0;
}

// Valid slots run from 1 to kPictureSlots - 1. Slot 0 is refused, which fits uploadPicture, where
// only results above 0 count as a slot.
int MacRenderImplView::DrawPicture(int slot, const kv::RectF *rect, float alpha)
{
    if (slot <= 0 || slot >= kv::kPictureSlots || !rect || !base_render_)
        return -1;
    const kv_png_picture *pic = base_render_->DecodedPicture(slot);
    if (!pic || !drawing_on_this_thread())
        return -1;
    gl_->texture_rgba_[slot].upload_frame(*pic, *rect, alpha);
    gl_->shader_rgba_.apply_shader(gl_->texture_rgba_[slot]);
    return 0;
}

// Slots out of range and missing GL objects are passed over and 0 is still returned, so the outer
// class can hand on any index. The decoded picture itself is kept by the base class.
int MacRenderImplView::DeletePicture(int slot)
{
    if (gl_ && slot > 0 && slot < kv::kPictureSlots)
        gl_->texture_rgba_[slot].invalidate_picture();
    return 0;
}

// ---- CAppleRender ----

CAppleRender::CAppleRender(void *window, bool fishEyeView, std::unique_ptr<kv::GlSurface> surface)
    : CBaseRender(window, fishEyeView, false)
{
    // Without a surface there is no view, and the forwarding calls below return -1 or false.
    // Storing and deleting pictures in the base class still works.
    if (surface)
        m_view = std::make_unique<MacRenderImplView>(std::move(surface), this);
}

// The view's teardown reads the device key and channel from this object's settings, so it has to
// go while the base part is still alive.
CAppleRender::~CAppleRender() { m_view.reset(); }

int CAppleRender::Update(const kv::VideoPicture &picture)
{
    if (!m_view)
        return -1;
    // Traces each attempt until one returns 0, so a channel that keeps failing at the start shows
    // up with its return values, and normal playback adds nothing.
    const bool trace = !m_bFirstFrameDrawn;
    if (trace)
        KvPlayTrace("===vest opengles channel:%d, begin", picture.channel);
    const int ret = m_view->Update(picture);
    if (trace) {
        KvPlayTrace("===vest opengles channel:%d, end, ret:%d", picture.channel, ret);
        if (ret == 0)
            m_bFirstFrameDrawn = true;
    }
    return ret;
}

int CAppleRender::FishSetMode(int combination) { return m_view ? m_view->FishSetMode(combination) : -1; }
int CAppleRender::fishControl(const void *request)
{
    return m_view ? m_view->FishControl(const_cast<void *>(request)) : -1;
}
int CAppleRender::setColor(const void *color) { return m_view ? m_view->SetColor(color) : -1; }
int CAppleRender::drawLine(const kv::RectF *lines, int count) { return m_view ? m_view->DrawLine(lines, count) : -1; }
int CAppleRender::drawRect(const kv::RectF *rects, int count) { return m_view ? m_view->DrawRect(rects, count) : -1; }
int CAppleRender::drawSolidRect(const kv::RectF *rects, int count, float alpha)
{
    return m_view ? m_view->DrawSolidRect(rects, count, alpha) : -1;
}
int CAppleRender::drawHollowCircle(const kv::RectF *rects, int count)
{
    return m_view ? m_view->DrawHollowCircle(rects, count) : -1;
}
int CAppleRender::drawText(const char *text, const kv::RectF *rect)
{
    return m_view ? m_view->DrawText(text, rect) : -1;
}
int CAppleRender::drawPicture(int index, const kv::RectF *rect, float alpha)
{
    return m_view ? m_view->DrawPicture(index, rect, alpha) : -1;
}
bool CAppleRender::windowInZoomStatus() { return m_view ? m_view->WindowInZoomStatus() : false; }

int CAppleRender::uploadPicture(const char *data, int length)
{
    // The base class comes first because it picks the slot; a result of 0 or less is passed on
    // without touching the view.
    const int slot = CBaseRender::uploadPicture(data, length);
    if (slot > 0 && m_view)
        m_view->DeletePicture(slot);  // a reused slot must not show the texture of its old picture
    return slot;
}

int CAppleRender::deletePicture(int index)
{
    // The caller gets the base class's result; the view's call only makes sure that the slot's
    // texture isn't used again.
    const int ret = CBaseRender::deletePicture(index);
    if (m_view)
        m_view->DeletePicture(index);
    return ret;
}
