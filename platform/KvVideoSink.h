#pragma once
// Hand-off of decoded pictures to whatever draws them into a native view.
// The OpenGL renderers implement VideoRenderer and install their factory at
// start-up; until then (and in tests) the null renderer keeps what it is given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

// One I420 picture; the planes stay valid only during update().
struct VideoPicture {
    int width = 0;
    int height = 0;
    const uint8_t *y = nullptr;
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    int stride_y = 0;
    int stride_uv = 0;
    uint64_t time_us = 0;
    uint64_t pts_us = 0;
    // Monotonic time (microseconds) at which the player's pacing had this
    // picture due; 0 for a picture shown as soon as it came (live video
    // without a cushion, a still picture, a picture shown while paused).
    uint64_t due_us = 0;
    int channel = 0;
    bool fisheye = false;
    // Colour of the samples as the stream declares it; 0 when it does not
    // (the renderer then goes by the picture size, limited range).
    int colour_matrix = 0;  // 1 BT.601, 2 BT.709
    int colour_range = 0;   // 1 limited (16..235), 2 full (0..255)
};

// One on-screen text as the caller lays it out (180 bytes, copied whole).
struct OsdText {
    char font[24];
    int32_t font_size;
    int32_t unused;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused2;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    char text[128];
};
static_assert(sizeof(OsdText) == 180, "on-screen text record is 180 bytes");

// Overlay rectangle or line in fractions (0 to 1) of the view.
struct RectF {
    float left;
    float top;
    float right;
    float bottom;
};

constexpr int kOsdSlots = 36;
constexpr int kPictureSlots = 24;  // slot 0 is never used
constexpr int kMaxOverlayShapes = 64;  // lines or rectangles in one drawing call

typedef void (*DrawFunction)(void *context, unsigned int width, unsigned int height, void *user, unsigned int x,
                             unsigned int y);
typedef int (*BeforeRenderCallback)(void *, void *);
typedef void (*OverlayDrawCallback)(void *drawInfo, void *user);
typedef void (*RendererMessageCallback)(unsigned int message, void *user);

// What the caller set on a renderer; carried over when a renderer is replaced.
struct RenderSettings {
    std::array<OsdText, kOsdSlots> osd{};
    std::array<bool, kOsdSlots> osd_shown{};
    DrawFunction draw_fn = nullptr;
    void *draw_user = nullptr;
    BeforeRenderCallback before_render = nullptr;
    void *before_render_user = nullptr;
    int proportion = 0;
    OverlayDrawCallback overlay_draw = nullptr;
    void *overlay_user = nullptr;
    RendererMessageCallback message = nullptr;
    void *message_user = nullptr;
    std::array<std::vector<uint8_t>, kPictureSlots> pictures;  // uploaded image bytes
    std::string device_key;
    uint32_t channel = 0;
    // Not carried over to a new renderer.
    void *zoom_fn = nullptr;
    void *zoom_user = nullptr;
    // Digital zoom in picture pixels (left, top, right, bottom).
    int32_t view_area[4] = {0, 0, 0, 0};
    bool view_area_zoomed = false;
    int view_area_version = 0;
};

// A renderer keeps the settings itself; the drawing operations answer -1
// unless a renderer implements them.
class VideoRenderer {
public:
    virtual ~VideoRenderer() = default;
    // 0 drawn; -2 the drawing resources ran short.
    virtual int update(const VideoPicture &picture) = 0;
    // Size of the picture last drawn; leaves the values alone before the first.
    virtual void pictureSize(int *width, int *height) = 0;
    // Fisheye view mode; 41 (or 0 for renderers without fisheye) switches de-warping off.
    virtual void setFisheyeMode(int mode) = 0;

    virtual int fishControl(const void *request);
    virtual int setColor(const void *color);
    virtual int drawLine(const RectF *lines, int count);
    virtual int drawRect(const RectF *rects, int count);
    virtual int drawSolidRect(const RectF *rects, int count, float alpha);
    virtual int drawHollowCircle(const RectF *rects, int count);
    virtual int drawText(const char *text, const RectF *rect);
    virtual int drawPicture(int index, const RectF *rect, float alpha);
    virtual int surfaceChange(const void *param);
    virtual int setScaleSize(int size);
    virtual int mouseEvent(float x, float y, float delta, int event);
    virtual bool windowInZoomStatus() { return false; }
    // Keeps a copy of image bytes in the first free slot (1..23): its index, or -1.
    virtual int uploadPicture(const char *data, int length);
    virtual int deletePicture(int index);

    int setOsdString(int slot, const OsdText &item);
    int removeOsdString(int slot);
    int allOsdStrings(OsdText *items, bool *shown) const;
    int registerDrawFunction(DrawFunction fn, void *user);
    // Note the order: left, right, top, bottom in picture pixels.
    int adjustViewArea(int left, int right, int top, int bottom);
    int renderActualProportion(int mode);
    int registerBeforeRender(BeforeRenderCallback fn, void *user);
    int registerOverlayDraw(OverlayDrawCallback fn, void *user);
    int setMessageCallback(RendererMessageCallback fn, void *user);
    int setZoomCallback(void *fn, void *user);
    void setDeviceKey(const std::string &key, uint32_t channel);
    const RenderSettings &settings() const { return m_settings; }
    // Takes over from's settings except the zoom callback; uploaded pictures move.
    void copySettingsFrom(VideoRenderer &from);

protected:
    RenderSettings m_settings;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
};

// Keeps settings while no window exists; draws nothing.
class SettingsOnlyRenderer final : public VideoRenderer {
public:
    int update(const VideoPicture &) override { return 0; }
    void pictureSize(int *, int *) override {}
    void setFisheyeMode(int) override {}
};

class VideoRendererFactory {
public:
    virtual ~VideoRendererFactory() = default;
    // A renderer for a native window; null when none can be made.
    virtual std::unique_ptr<VideoRenderer> create(void *window, bool fisheye) = 0;
};

// Pictures the null renderer was given, in order, with their pixels copied
// tightly packed (I420, luma then U then V).
struct RecordedPicture {
    void *window = nullptr;
    int width = 0;
    int height = 0;
    uint64_t time_us = 0;
    uint64_t pts_us = 0;
    uint64_t due_us = 0;  // VideoPicture::due_us
    bool fisheye = false;
    std::vector<uint8_t> i420;
};

// One drawing call the null renderer was given.
struct RecordedDraw {
    void *window = nullptr;
    std::string op;  // "line", "rect", "solid_rect", "hollow_circle", "text", "picture"
    std::vector<RectF> rects;
    int value = 0;   // shape count or picture index
    float alpha = 1.0f;
    std::string text;
};

class NullVideoRenderer;

class NullVideoRendererFactory final : public VideoRendererFactory {
public:
    std::unique_ptr<VideoRenderer> create(void *window, bool fisheye) override;
    // Copies of everything drawn so far.
    std::vector<RecordedPicture> pictures() const;
    size_t pictureCount() const;
    std::vector<int> fisheyeModes() const;
    std::vector<RecordedDraw> draws() const;
    // Settings of the newest renderer still alive for the window; false without one.
    bool settingsOf(void *window, RenderSettings &out) const;
    void clear();
    // Keep pixels (default) or only the sizes and times.
    void setKeepPixels(bool keep) { m_keepPixels = keep; }

private:
    friend class NullVideoRenderer;
    mutable std::mutex m_mutex;
    std::vector<RecordedPicture> m_pictures;
    std::vector<int> m_modes;
    std::vector<RecordedDraw> m_draws;
    std::vector<NullVideoRenderer *> m_live;
    bool m_keepPixels = true;
};

VideoRendererFactory &videoRendererFactory();
// Installs a factory (not owned); null restores the null factory.
void setVideoRendererFactory(VideoRendererFactory *factory);

} // namespace kv
