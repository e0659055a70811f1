/*
 * Draws decoded I420 pictures through one of two views, chosen when the renderer is built and kept
 * for its life. The plain view converts each picture to RGBA in memory, uploads the visible part,
 * calls the user draw function and lays the text fields on top. The fisheye view uploads the
 * planes and, once a mode has been set, lets the corrector draw from those textures. Both take a
 * GlSurface::Frame before touching GL and write the picture size back to the base renderer.
 * Without a surface there is no view, and the calls passed on to it return -1.
 */
#include "render/SafariRender.h"

#include "fisheye/FishEyeApi.h"
#include "render/SnapshotWriter.h"
#include "render/kv_png.h"

#include <libyuv/convert_argb.h>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

using kv_render::RECT;

namespace {

const float kSafariFisheyeLens[3] = {1.0f, 1.0f, 1.0f};
// A text field's picture is at most this wide and high (a caller's rectangle
// is not trusted to size an allocation).
constexpr int kMaxTextFieldPixels = 4096;

// Texts need the application's fonts; a process without a GUI application has none.
bool fontsAvailable()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QString textOf(const char *bytes, size_t size)
{
    // strnlen stops at the end of the array, so text that fills its field without a terminator is
    // still read within bounds.
    return QString::fromUtf8(bytes, int(strnlen(bytes, size)));
}

// What a field's picture is made from: text, font, size, colour and frame size.
bool sameLook(const kv::OsdText &a, const kv::OsdText &b)
{
    // Width and height are compared, not position: a field moved from 10..210 to 50..250 is still
    // 200 wide and keeps its picture. The whole text array counts, including bytes after the
    // terminator.
    return std::memcmp(a.font, b.font, sizeof a.font) == 0 && a.font_size == b.font_size && a.red == b.red &&
           a.green == b.green && a.blue == b.blue && a.right - a.left == b.right - b.left &&
           a.bottom - a.top == b.bottom - b.top && std::memcmp(a.text, b.text, sizeof a.text) == 0;
}

// These constants fit only a call that also passes the V plane where U is expected, as
// AppleRenderImplView::Update does. Changing one without the other would swap red and blue.
const libyuv::YuvConstants *swappedConstants(const kv_render::YuvColor &c)
{
    // With U and V exchanged libyuv's ARGB order comes out as R, G, B, A in memory.
    const bool hd = c.standard == kv_render::YuvStandard::Bt709;
    // libyuv's JPEG constants are the full-range form of BT.601, so they serve every full-range
    // picture that is not BT.709.
    if (c.range == kv_render::YuvRange::Full)
        return hd ? &libyuv::kYvuF709Constants : &libyuv::kYvuJPEGConstants;
    return hd ? &libyuv::kYvuH709Constants : &libyuv::kYvuI601Constants;
}

// Makes a view's texture and shader of the given kind on first use, then
// clears the whole vw x vh drawing area of its surface to black.
void beginViewFrame(const kv::GlSurface &surface, std::unique_ptr<kv_texture> &texture,
                    std::unique_ptr<kv_shader> &shader, TEXTURE_SHADER_TYPE type, int vw, int vh)
{
    // Texture and shader are created together, so testing the texture covers both. The context
    // must already be current here.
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

// The on-screen text fields of the plain view, one per text slot.
struct AppleRenderImplView::TextFields {
    // picture.data points into image's pixels, so the two must be replaced or reset together.
    struct Field {
        bool inView = false;
        kv::OsdText record{};  // as last drawn
        QImage image;
        kv_png_picture picture{};
        std::unique_ptr<kv_texture> texture;
    };
    std::array<Field, kv::kOsdSlots> fields;
    std::unique_ptr<kv_shader> shader;
    // Drops every field's GL objects (deleting them only with the context current).
    void release(bool contextCurrent)
    {
        for (Field &f : fields) {
            std::unique_ptr<kv_shader> none;
            dropViewObjects(contextCurrent, f.texture, none);
            // dropViewObjects has already emptied f.texture. Otherwise this assignment would
            // destroy the texture itself, even with no context current.
            f = Field{};
        }
        std::unique_ptr<kv_texture> none;
        dropViewObjects(contextCurrent, none, shader);
    }
};

AppleRenderImplView::~AppleRenderImplView()
{
    // The frame makes the context current for the deletions and lasts to the end of the destructor
    // body, before m_surface is destroyed.
    kv::GlSurface::Frame frame(*m_surface, false);
    dropViewObjects(frame.ok(), m_texture, m_shader);
    if (m_texts)
        m_texts->release(frame.ok());
}

int AppleRenderImplView::textsInView() const
{
    if (!m_texts)
        return 0;
    return int(std::count_if(m_texts->fields.begin(), m_texts->fields.end(),
                             [](const TextFields::Field &f) { return f.inView; }));
}

void AppleRenderImplView::removeAllOsd()
{
    if (m_texts)
        m_texts->release(true);  // called while drawing: the context is current
}

// Each slot takes one of three paths: a hidden or empty field loses its objects, a new or changed
// one is painted again, and an unchanged one is just drawn from its existing texture. Needs the
// context current, as it creates, draws and deletes GL objects.
void AppleRenderImplView::DrawText(int vw, int vh)
{
    const kv::RenderSettings &s = m_pBaseRender->settings();
    if (!fontsAvailable())
        return;
    if (!m_texts)
        m_texts = std::make_unique<TextFields>();
    for (int i = 0; i < kv::kOsdSlots; ++i) {
        TextFields::Field &f = m_texts->fields[size_t(i)];
        const kv::OsdText &t = s.osd[size_t(i)];
        // The capped size is also used for the drawn rectangle below, so an oversized field is cut
        // rather than stretched: one from 0 to 5000 is painted and shown 4096 pixels wide.
        const int w = std::min(t.right - t.left, kMaxTextFieldPixels);
        const int h = std::min(t.bottom - t.top, kMaxTextFieldPixels);
        if (!s.osd_shown[size_t(i)] || w <= 0 || h <= 0) {
            if (f.inView) {
                std::unique_ptr<kv_shader> none;
                dropViewObjects(true, f.texture, none);
                f = TextFields::Field{};
            }
            continue;
        }
        if (!f.inView || !sameLook(f.record, t)) {
            // A new or changed field: its text drawn anew; a field that only
            // moved keeps its picture.
            f.image = QImage(w, h, QImage::Format_RGBA8888);
            // A new QImage holds uninitialised memory; without this fill, stray pixels would
            // appear around the letters.
            f.image.fill(Qt::transparent);
            QPainter p(&f.image);
            QFont font;
            const QString family = textOf(t.font, sizeof t.font);
            if (!family.isEmpty())
                font.setFamily(family);
            if (t.font_size > 0)
                font.setPixelSize(t.font_size);
            p.setFont(font);
            p.setPen(QColor(t.red, t.green, t.blue));
            p.drawText(f.image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, textOf(t.text, sizeof t.text));
            // Painting has to be finished before the pixels are handed on as a picture.
            p.end();
            f.picture = kv_png_picture{};
            f.picture.data = f.image.bits();
            f.picture.width = uint32_t(w);
            f.picture.height = uint32_t(h);
            f.picture.stride = uint32_t(f.image.bytesPerLine());
            f.picture.channels = 4;
            f.picture.alpha = 1;
            if (!f.texture) {
                f.texture = std::make_unique<kv_texture>();
                f.texture->set_type(TEXTURE_SHADER_RGBA);
            }
            f.texture->invalidate_picture();
            ++m_textRenders;
        }
        f.inView = true;
        // Stored on every draw, so the next comparison is against the latest record even when only
        // the position changed.
        f.record = t;
        if (!m_texts->shader) {
            m_texts->shader = std::make_unique<kv_shader>();
            m_texts->shader->set_type(TEXTURE_SHADER_RGBA);
        }
        // Converts view pixels to fractions of the view: a field from 100 to 300 in a view 1000
        // wide becomes 0.1 to 0.3.
        const kv::RectF where{float(t.left) / float(vw), float(t.top) / float(vh), float(t.left + w) / float(vw),
                              float(t.top + h) / float(vh)};
        f.texture->upload_frame(f.picture, where, 1.0f);
        m_texts->shader->apply_shader(*f.texture);
    }
}

bool AppleRenderImplView::Init_(int width, int height)
{
    // The buffer is kept while the size stays the same; the conversion in Update overwrites all of
    // it. A 640x480 picture takes 1228800 bytes.
    if (width == m_nPicWidth && height == m_nPicHeight && !m_pPixels.empty())
        return true;
    try {
        m_pPixels.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (const std::bad_alloc &) {
        m_pPixels.clear();
        // With the size zeroed and the buffer empty, the next picture tries the allocation again
        // instead of passing the check above.
        m_nPicWidth = m_nPicHeight = 0;
        return false;
    }
    m_nPicWidth = width;
    m_nPicHeight = height;
    // Update cuts its part out of m_pPixels using rectangles computed from this size, so it must
    // match the buffer and is set only after the allocation has succeeded.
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
    // V and U are passed in exchanged places to go with swappedConstants. The conversion runs
    // before the surface frame is taken, so the surface is not held during this work.
    libyuv::I420ToARGBMatrix(frame.y, frame.stride_y, frame.v, frame.stride_uv, frame.u, frame.stride_uv,
                             m_pPixels.data(), frame.width * 4, swappedConstants(color), frame.width,
                             frame.height);

    kv::GlSurface::Frame f(*m_surface);
    if (!f.ok())
        return -1;
    const int vw = m_surface->width();
    const int vh = m_surface->height();
    // A view without area is not an error: the picture is skipped with 0. It also keeps the
    // divisions by vw and vh below from dividing by zero.
    if (vw <= 0 || vh <= 0)
        return 0;
    if (vw != m_viewW || vh != m_viewH) {
        // A new view size: the text fields are laid out again.
        m_viewW = vw;
        m_viewH = vh;
        removeAllOsd();
    }
    beginViewFrame(*m_surface, m_texture, m_shader, TEXTURE_SHADER_RGBA, vw, vh);

    RECT pic{};
    RECT blt{};
    m_pBaseRender->GetPicRectAndBltRect(pic, blt, RECT{0, 0, vw, vh});
    // The part of the picture the view area selects, as a picture of its own.
    kv_png_picture part{};
    // Points at the first visible pixel, while the stride stays that of the full picture so that
    // each step lands on the next row. For a 1920 wide picture with left 480 and top 270 the
    // offset is (270 * 1920 + 480) * 4 = 2075520 bytes.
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
    // Called between the picture and the texts, so the texts end up over whatever it draws. It
    // gets the size of the whole view but the corner of the placed picture.
    if (s.draw_fn)
        s.draw_fn(m_surface.get(), unsigned(vw), unsigned(vh), s.draw_user, unsigned(blt.left), unsigned(blt.top));
    DrawText(vw, vh);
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
    // The corrector exists only after FishSetMode has been given a real mode; until then the
    // picture is drawn uncorrected.
    if (m_pFishEyeHandle) {
        // FishSetMode only notes a later mode change. It reaches the corrector here, while the
        // context is current.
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
        // The corrected output covers the whole view, whatever the display proportion.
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
    // The first real mode creates the corrector, which is done with the context current. Choosing
    // kFisheyeCombinationNone before that just stores the number. Once created, the corrector
    // stays until the destructor, and a later None is passed to it by Update like any other mode.
    if (!m_pFishEyeHandle && combination != kv_render::kFisheyeCombinationNone) {
        kv::GlSurface::Frame f(*m_surface, false);
        if (!f.ok())
            return -1;
        m_pFishEyeHandle = fishEyeCreate();
        if (!m_pFishEyeHandle)
            return -1;
        kvFISH_INTRIC_PARA_S lens{kSafariFisheyeLens[0], kSafariFisheyeLens[1], kSafariFisheyeLens[2], 0.0f, 0};
        fishEyeInitV1(m_pFishEyeHandle, &lens, nullptr, kvFISHEYE_COMB_TYPE_E(combination));
        // The corrector was initialised with this mode, so the next Update must not see it as a
        // change. On the failure returns above neither mode field is altered, and a later call can
        // try again.
        m_preFishEyeType = combination;
    }
    m_curFishEyeType = combination;
    return 0;
}

int FishEyeAppleRenderImplView::FishControl(void *request)
{
    if (!m_pFishEyeHandle || !request)
        return -1;
    // The request is cast unchecked, so it must point to a _FISH_CONTROL_REQ_S_. The result is 1
    // or 0 from the corrector, and -1 when there is no corrector or request.
    return fishEyeUIControl(m_pFishEyeHandle, *static_cast<_FISH_CONTROL_REQ_S_ *>(request)) ? 1 : 0;
}

// ---- CSafariRender ----

CSafariRender::CSafariRender(void *window, bool fishEyeView, std::unique_ptr<kv::GlSurface> surface)
    : CBaseRender(window, fishEyeView, false)
{
    if (!surface)
        return;
    // The view keeps a plain pointer to this renderer for settings and picture size, so it must
    // not outlive it. A plain view answers fisheye calls with -1.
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

