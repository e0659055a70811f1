/*
 * Holds the settings common to all renderers, a renderer that records instead of drawing, and the
 * choice of the process-wide renderer factory. The VideoRenderer base stores overlays, pictures
 * and callbacks in m_settings and answers -1 for drawing it does not do itself. A
 * NullVideoRenderer enters itself in its factory's live list and appends each accepted picture,
 * draw call and fisheye mode to the factory's logs. Those lists are shared by the factory's
 * renderers and guarded by its mutex; the getters hand out copies.
 */
#include "KvVideoSink.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kv {

// ---- VideoRenderer: settings kept by every renderer ----

int VideoRenderer::fishControl(const void *) { return -1; }
// These defaults report -1 until a renderer overrides them, so a caller can tell that nothing was
// drawn or changed.
int VideoRenderer::setColor(const void *) { return -1; }
int VideoRenderer::drawLine(const RectF *, int) { return -1; }
int VideoRenderer::drawRect(const RectF *, int) { return -1; }
int VideoRenderer::drawSolidRect(const RectF *, int, float) { return -1; }
int VideoRenderer::drawHollowCircle(const RectF *, int) { return -1; }
int VideoRenderer::drawText(const char *, const RectF *) { return -1; }
int VideoRenderer::drawPicture(int, const RectF *, float) { return -1; }
int VideoRenderer::surfaceChange(const void *) { return -1; }
int VideoRenderer::setScaleSize(int) { return -1; }
int VideoRenderer::mouseEvent(float, float, float, int) { return -1; }

// Gives the lowest free slot from 1 up, or -1 when all are taken. An empty buffer is what marks a
// slot free, so empty data is refused; index 0 is never given out.
int VideoRenderer::uploadPicture(const char *data, int length)
{
    if (!data || length <= 0)
        return -1;
    for (int i = 1; i < kPictureSlots; ++i) {
        if (m_settings.pictures[size_t(i)].empty()) {
            m_settings.pictures[size_t(i)].assign(data, data + length);
            return i;
        }
    }
    return -1;
}

int VideoRenderer::deletePicture(int index)
{
    if (index <= 0 || index >= kPictureSlots)
        return -1;
    // Emptying the buffer frees the slot for the next upload, and deleting a slot that is already
    // empty succeeds too. clear() alone would keep the memory, hence the shrink request.
    m_settings.pictures[size_t(index)].clear();
    m_settings.pictures[size_t(index)].shrink_to_fit();
    return 0;
}

int VideoRenderer::setOsdString(int slot, const OsdText &item)
{
    if (slot < 0 || slot >= kOsdSlots)
        return -1;
    m_settings.osd[size_t(slot)] = item;
    m_settings.osd_shown[size_t(slot)] = true;
    return 0;
}

int VideoRenderer::removeOsdString(int slot)
{
    if (slot < 0 || slot >= kOsdSlots)
        return -1;
    m_settings.osd_shown[size_t(slot)] = false;  // the text stays
    return 0;
}

// Either pointer may be null to skip that part; otherwise it must have room for every slot. Texts
// of hidden slots are copied as well, so read them together with the shown flags.
int VideoRenderer::allOsdStrings(OsdText *items, bool *shown) const
{
    if (items)
        std::copy(m_settings.osd.begin(), m_settings.osd.end(), items);
    if (shown)
        std::copy(m_settings.osd_shown.begin(), m_settings.osd_shown.end(), shown);
    return 0;
}

int VideoRenderer::registerDrawFunction(DrawFunction fn, void *user)
{
    m_settings.draw_fn = fn;
    m_settings.draw_user = user;
    return 0;
}

int VideoRenderer::adjustViewArea(int left, int right, int top, int bottom)
{
    // The arguments come as left, right, top, bottom but are stored as left, top, right, bottom.
    m_settings.view_area[0] = left;
    m_settings.view_area[1] = top;
    m_settings.view_area[2] = right;
    m_settings.view_area[3] = bottom;
    // Compares sizes, not positions: with a 1920x1080 picture, 0, 1920, 0, 1080 is not zoomed,
    // while 480, 1440, 270, 810 is. The picture size is the one known at this call.
    m_settings.view_area_zoomed = !(right - left == m_pictureWidth && bottom - top == m_pictureHeight);
    // Goes up even when the same area is set again, so a reader can notice the call by comparing
    // versions.
    ++m_settings.view_area_version;
    return 0;
}

int VideoRenderer::renderActualProportion(int mode)
{
    m_settings.proportion = mode;
    return 0;
}

int VideoRenderer::registerBeforeRender(BeforeRenderCallback fn, void *user)
{
    m_settings.before_render = fn;
    m_settings.before_render_user = user;
    return 0;
}

int VideoRenderer::registerOverlayDraw(OverlayDrawCallback fn, void *user)
{
    m_settings.overlay_draw = fn;
    m_settings.overlay_user = user;
    return 0;
}

int VideoRenderer::setMessageCallback(RendererMessageCallback fn, void *user)
{
    m_settings.message = fn;
    m_settings.message_user = user;
    return 0;
}

int VideoRenderer::setZoomCallback(void *fn, void *user)
{
    m_settings.zoom_fn = fn;
    m_settings.zoom_user = user;
    return 0;
}

void VideoRenderer::setDeviceKey(const std::string &key, uint32_t channel)
{
    m_settings.device_key = key;
    m_settings.channel = channel;
}

// Hands one renderer's setup to another. Most settings are copied, but the uploaded pictures move,
// so `from` can no longer draw them. The view area and the zoom callback are not carried over.
void VideoRenderer::copySettingsFrom(VideoRenderer &from)
{
    // Without this, the clearing loop below would wipe the renderer's own pictures.
    if (&from == this)
        return;
    RenderSettings &s = from.m_settings;
    m_settings.osd = s.osd;
    m_settings.osd_shown = s.osd_shown;
    m_settings.draw_fn = s.draw_fn;
    m_settings.draw_user = s.draw_user;
    m_settings.before_render = s.before_render;
    m_settings.before_render_user = s.before_render_user;
    m_settings.proportion = s.proportion;
    m_settings.overlay_draw = s.overlay_draw;
    m_settings.overlay_user = s.overlay_user;
    m_settings.message = s.message;
    m_settings.message_user = s.message_user;
    for (size_t i = 0; i < s.pictures.size(); ++i)
        m_settings.pictures[i] = std::move(s.pictures[i]);
    // A moved-from buffer has no promised content; clearing makes sure the slots count as free in
    // `from`.
    for (auto &p : s.pictures)
        p.clear();
    m_settings.device_key = s.device_key;
    m_settings.channel = s.channel;
}

// ---- null renderer ----

class NullVideoRenderer final : public VideoRenderer {
public:
    // The factory is held by reference and used again in the destructor, so it must outlive its
    // renderers.
    NullVideoRenderer(NullVideoRendererFactory &f, void *window) : m_f(f), m_window(window)
    {
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_live.push_back(this);
    }
    ~NullVideoRenderer() override
    {
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_live.erase(std::remove(m_f.m_live.begin(), m_f.m_live.end(), this), m_f.m_live.end());
    }
    void *window() const { return m_window; }
    // Checks the pointer only; a color leaves no entry in the logs.
    int setColor(const void *color) override { return color ? 0 : -1; }
    int drawLine(const RectF *r, int count) override { return record("line", r, count, count); }
    int drawRect(const RectF *r, int count) override { return record("rect", r, count, count); }
    int drawSolidRect(const RectF *r, int count, float alpha) override
    {
        return record("solid_rect", r, count, count, alpha);
    }
    int drawHollowCircle(const RectF *r, int count) override { return record("hollow_circle", r, count, count); }
    int drawText(const char *text, const RectF *r) override { return record("text", r, 1, 0, 1.0f, text); }
    // The slot must hold an uploaded picture. The index goes into the record's value, where the
    // shape calls put their count.
    int drawPicture(int index, const RectF *r, float alpha) override
    {
        if (index <= 0 || index >= kPictureSlots || m_settings.pictures[size_t(index)].empty())
            return -1;
        return record("picture", r, 1, index, alpha);
    }
    int update(const VideoPicture &p) override
    {
        RecordedPicture r;
        r.window = m_window;
        r.width = p.width;
        r.height = p.height;
        r.time_us = p.time_us;
        r.pts_us = p.pts_us;
        r.due_us = p.due_us;
        r.fisheye = p.fisheye;
        // Without kept pixels, or with a plane missing, the picture is still recorded, with i420
        // left empty.
        if (m_f.m_keepPixels && p.y && p.u && p.v && p.width > 0 && p.height > 0) {
            const size_t w = size_t(p.width), h = size_t(p.height);
            // Chroma planes have half the size, rounded up: a 5x3 picture has 3x2 chroma planes
            // and takes 15 + 2 * 6 = 27 bytes.
            const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
            r.i420.resize(w * h + 2 * cw * ch);
            uint8_t *o = r.i420.data();
            // Copied row by row because a source row may be longer than the picture is wide; the
            // result is packed without padding, Y, then U, then V.
            for (size_t row = 0; row < h; ++row, o += w)
                std::memcpy(o, p.y + row * size_t(p.stride_y), w);
            for (size_t row = 0; row < ch; ++row, o += cw)
                std::memcpy(o, p.u + row * size_t(p.stride_uv), cw);
            for (size_t row = 0; row < ch; ++row, o += cw)
                std::memcpy(o, p.v + row * size_t(p.stride_uv), cw);
        }
        m_w = p.width;
        m_h = p.height;
        // The base class compares against these in adjustViewArea.
        m_pictureWidth = p.width;
        m_pictureHeight = p.height;
        // Locked after the pixel copy, so other renderers of this factory do not wait for it.
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_pictures.push_back(std::move(r));
        return 0;
    }
    void pictureSize(int *width, int *height) override
    {
        // Before the first picture the outputs stay untouched, so the caller should set them
        // beforehand.
        if (m_w == 0)
            return;
        if (width)
            *width = m_w;
        if (height)
            *height = m_h;
    }
    void setFisheyeMode(int mode) override
    {
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_modes.push_back(mode);
    }

private:
    // Common path of the draw calls: r must point to count shapes, which are copied, so the caller
    // may reuse its array. A null pointer, or a count outside 1 to kMaxOverlayShapes, gives -1 and
    // leaves no record.
    int record(const char *op, const RectF *r, int count, int value, float alpha = 1.0f, const char *text = nullptr)
    {
        if (!r || count <= 0 || count > kMaxOverlayShapes)
            return -1;
        RecordedDraw d;
        d.window = m_window;
        d.op = op;
        d.rects.assign(r, r + count);
        d.value = value;
        d.alpha = alpha;
        if (text)
            d.text = text;
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_draws.push_back(std::move(d));
        return 0;
    }

    NullVideoRendererFactory &m_f;
    void *m_window;
    int m_w = 0;
    int m_h = 0;
};

std::unique_ptr<VideoRenderer> NullVideoRendererFactory::create(void *window, bool)
{
    return std::make_unique<NullVideoRenderer>(*this, window);
}

std::vector<RecordedPicture> NullVideoRendererFactory::pictures() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pictures;
}

size_t NullVideoRendererFactory::pictureCount() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pictures.size();
}

std::vector<int> NullVideoRendererFactory::fisheyeModes() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_modes;
}

std::vector<RecordedDraw> NullVideoRendererFactory::draws() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_draws;
}

bool NullVideoRendererFactory::settingsOf(void *window, RenderSettings &out) const
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Searches from the newest, so when two live renderers share a window the one created last
    // answers. The lock also holds off a renderer's destructor while its settings are copied;
    // `out` is unchanged when none matches.
    for (auto it = m_live.rbegin(); it != m_live.rend(); ++it) {
        if ((*it)->window() == window) {
            out = (*it)->settings();
            return true;
        }
    }
    return false;
}

// Empties the logs only: m_live still lists existing renderers, which settingsOf has to find.
void NullVideoRendererFactory::clear()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_pictures.clear();
    m_modes.clear();
    m_draws.clear();
}

namespace {
NullVideoRendererFactory &defaultFactory()
{
    // Built at the first call that finds no factory installed.
    static NullVideoRendererFactory f;
    return f;
}
std::atomic<VideoRendererFactory *> g_factory{nullptr};
} // namespace

VideoRendererFactory &videoRendererFactory()
{
    VideoRendererFactory *f = g_factory.load();
    return f ? *f : defaultFactory();
}

// Stores the bare pointer without taking ownership, so the factory must live as long as it is
// installed. Null brings back the recording default; renderers made earlier are not touched.
void setVideoRendererFactory(VideoRendererFactory *factory)
{
    g_factory.store(factory);
}

} // namespace kv
