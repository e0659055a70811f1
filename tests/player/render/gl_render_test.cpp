// The core-profile renderer drawing into an offscreen EGL surface (software
// rendering): colours against the limited-range formulas, padded rows,
// proportion bars, digital zoom and overlays drawn from the overlay callback.
#include "RenderTestUtil.h"
#include "KvGlSurface.h"
#include "render/AppleRender.h"
#include "play/PlayInstance.h"
#include "render/kv_png.h"
#include "KvSmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <atomic>
#include <cstdlib>
#include <cmath>
#include <thread>

namespace {

using rtest::view;

// 320 divides by the eight bars of kBars601, so each bar is exactly 40 columns wide and its centre
// falls on a whole pixel. The sample positions in the tests below are worked out for this size.
constexpr int kViewW = 320;
constexpr int kViewH = 240;
constexpr double kTolerance = 4.0;  // 8-bit textures, linear filtering, float rounding

// BT.601 75% colour bars (limited range): white, yellow, cyan, green, magenta, red, blue, black.
const std::vector<std::array<uint8_t, 3>> kBars601 = {
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
    {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128},
};

struct Pixels {
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
    // Pixels are stored row by row, four bytes each, so in a 320 wide picture at(5, 120) is byte
    // (120 * 320 + 5) * 4 = 153620. Row 0 is the top of the view. Nothing checks the range: x and
    // y must lie inside w and h.
    const uint8_t *at(int x, int y) const { return rgba.data() + (size_t(y) * w + x) * 4; }
};

// Fixture that gives each test its own offscreen surface and renderer. A test draws with
// m_render->update() and then looks at the result through read(). The renderer owns the surface,
// so a test that replaces m_render must also point m_surface at the new surface before it reads
// again.
class GlRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before any test uploads or draws a PNG picture.
        kv_png::load_dll(nullptr);
        auto surface = kv::createOffscreenGlSurface(kViewW, kViewH);
        // A skip raised in SetUp() keeps the test body from running, so no test meets the null
        // m_render left behind here.
        if (!surface)
            GTEST_SKIP() << "no EGL surfaceless context on this machine";
        // The raw pointer has to be taken before the move in the next statement, which leaves the
        // local unique_ptr empty.
        m_surface = surface.get();
        m_render = std::make_unique<CAppleRender>(nullptr, false, std::move(surface));
    }

    // Copies the current content of the surface. The size is asked for at each call and not taken
    // from kViewW and kViewH, because some tests resize the surface. The checks are EXPECT, since
    // the ASSERT macros cannot be used in a function that returns a value.
    Pixels read()
    {
        Pixels p;
        // The frame must stay open while readPixels() runs; it ends when the function returns.
        kv::GlSurface::Frame f(*m_surface, false);
        EXPECT_TRUE(f.ok());
        p.rgba = m_surface->readPixels();
        p.w = m_surface->width();
        p.h = m_surface->height();
        return p;
    }

    // Compares red, green and blue but not alpha. A component may differ by kTolerance either way,
    // so 191 accepts 187 to 195. A mismatch is reported and the test goes on, so one run shows
    // every wrong component.
    void expectColor(const Pixels &p, int x, int y, const std::array<double, 3> &want, const char *what)
    {
        const uint8_t *px = p.at(x, y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(px[i], want[size_t(i)], kTolerance)
                << what << " at (" << x << ", " << y << ") component " << i;
    }

    // Borrowed from m_render; not to be deleted here.
    kv::GlSurface *m_surface = nullptr;
    std::unique_ptr<CAppleRender> m_render;
};

TEST_F(GlRender, colour_bars_match_the_bt601_limited_range_formula)
{
    // 320 x 240 is standard definition: BT.601. Rows carry 24 bytes of padding.
    const rtest::I420 pic = rtest::makeBars(kViewW, kViewH, kBars601, 24);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    const Pixels px = read();
    rtest::savePicture("render_colour_bars_601", px.rgba, px.w, px.h);
    // 320 / 8 = 40 columns. The samples are taken at 20, 60 and so on up to 300, in the middle of
    // the bars, where filtering does not mix in the neighbouring colour.
    const int barW = kViewW / int(kBars601.size());
    for (size_t i = 0; i < kBars601.size(); ++i) {
        const auto &b = kBars601[i];
        expectColor(px, int(i) * barW + barW / 2, kViewH / 2, rtest::limitedRangeRgb(false, b[0], b[1], b[2]),
                    "bar");
    }
    // Limited-range white (180 is 75%) is not full white, and black is black.
    EXPECT_LT(px.at(barW / 2, 10)[0], 200);
    // By the limited-range formula Y 180 becomes (180 - 16) * 255 / 219, about 191, and Y 16
    // becomes 0. Samples passed through unstretched would leave black at 16 and fail this bound.
    EXPECT_LT(px.at(kViewW - barW / 2, 10)[0], 3);
}

// The picture is 1280 x 720 but the view just 320 x 180. The matrix therefore has to follow the
// size of the picture: a choice made by the size of the view would give BT.601 and other colours.
TEST_F(GlRender, high_definition_picture_uses_bt709)
{
    // Gives the view the 16:9 shape of the picture. The function is found without its kv:: prefix
    // through the type of its argument.
    resizeOffscreenGlSurface(*m_surface, 320, 180);
    const std::vector<std::array<uint8_t, 3>> bars = {{63, 102, 240}, {173, 42, 26}, {32, 240, 118}};
    const rtest::I420 pic = rtest::makeBars(1280, 720, bars, 64);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    const Pixels px = read();
    rtest::savePicture("render_bars_709", px.rgba, px.w, px.h);
    // Three bars over 320 columns are about 107 wide. Integer division gives the sample columns
    // 53, 159 and 266, close to the middle of each bar; row 90 is half of 180.
    for (int i = 0; i < 3; ++i) {
        const auto &b = bars[size_t(i)];
        expectColor(px, i * 320 / 3 + 53, 90, rtest::limitedRangeRgb(true, b[0], b[1], b[2]), "709 bar");
    }
}

TEST_F(GlRender, picture_aspect_mode_leaves_black_bars)
{
    m_render->renderActualProportion(CBaseRender::kPictureAspect);
    // A wide 320 x 120 picture in a 320 x 240 view: 60 rows of bars above and below.
    const rtest::I420 pic = rtest::makeBars(320, 120, {{235, 128, 128}}, 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    // The picture fills rows 60 to 179, so the samples at rows 30, 120 and 210 lie in the middle
    // of the upper bar, the picture and the lower bar.
    const Pixels px = read();
    rtest::savePicture("render_aspect_bars", px.rgba, px.w, px.h);
    expectColor(px, 160, 30, {0, 0, 0}, "top bar");
    expectColor(px, 160, 210, {0, 0, 0}, "bottom bar");
    expectColor(px, 160, 120, {255, 255, 255}, "picture");
    // The viewport is x, y, width, height: (240 - 120) / 2 = 60 rows of offset and 120 rows of
    // picture. With bars of equal height the offset is the same whether counted from the top or
    // the bottom.
    int vp[4];
    m_render->view()->viewport(vp);
    EXPECT_EQ(vp[1], 60);
    EXPECT_EQ(vp[3], 120);
    // Back to filling the view: the picture covers it all again.
    m_render->renderActualProportion(CBaseRender::kFill);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    // Row 10 lay in the black bar before the mode was changed back, so white here shows that the
    // new mode took effect with the next update.
    expectColor(read(), 160, 10, {255, 255, 255}, "filled");
}

TEST_F(GlRender, digital_zoom_shows_the_view_area)
{
    // Four bars; zoom onto the third one only.
    const std::vector<std::array<uint8_t, 3>> bars = {{16, 128, 128}, {235, 128, 128}, {81, 90, 240}, {16, 128, 128}};
    // Each bar is 80 columns wide, which puts the red one at columns 160 to 239.
    const rtest::I420 pic = rtest::makeBars(320, 240, bars, 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    // The arguments are left, right, top, bottom. Columns 170 to 230 stay ten columns inside the
    // red bar, so filtering cannot pull in white or black from beside it.
    m_render->adjustViewArea(170, 230, 20, 220);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    Pixels px = read();
    rtest::savePicture("render_zoomed", px.rgba, px.w, px.h);
    const auto red = rtest::limitedRangeRgb(false, 81, 90, 240);
    // View column x shows picture column 170 + x * 60 / 320, so 10 shows about 172 and 310 about
    // 228, both still red. Without the zoom, columns 10 and 310 would be black.
    for (int x : {10, 160, 310})
        expectColor(px, x, 120, red, "zoomed bar");
    // Resetting the zoom hands the identity back.
    m_render->adjustViewArea(0, 320, 0, 240);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    // The identity has 1 at element 0 and 0 at element 12, whether the matrix is stored by rows or
    // by columns.
    float t[16];
    m_render->view()->lastTransform(t);
    EXPECT_FLOAT_EQ(t[0], 1.0f);
    EXPECT_FLOAT_EQ(t[12], 0.0f);
    expectColor(read(), 10, 120, {0, 0, 0}, "unzoomed first bar");
}

// Carries the renderer into the overlay callback and the return values out of it, so that they can
// be checked after update() has come back.
struct OverlayScene {
    CAppleRender *render = nullptr;
    int results[6] = {};
    bool called = false;
};

TEST_F(GlRender, overlay_callback_draws_shapes_and_pictures_into_the_frame)
{
    rtest::PngLayout s;
    s.width = 2;
    // PNG colour type 6 is RGBA with eight bits here, so the sixteen bytes below are the four
    // pixels of a 2 x 2 picture.
    s.height = 2;
    s.colorType = 6;
    s.rows = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};  // opaque blue
    const std::vector<uint8_t> png = rtest::makePng(s);
    // On success the return value is the slot of the picture, the number that drawPicture() takes
    // in the callback below.
    ASSERT_EQ(m_render->uploadPicture(reinterpret_cast<const char *>(png.data()), int(png.size())), 1);

    // The callback captures nothing and can reach a static without a capture. As a static outlives
    // the test, it is cleared before use, so that a repeated run does not start with old results.
    static OverlayScene scene;
    scene = OverlayScene{};
    scene.render = m_render.get();
    // The callback runs inside update(), while the frame is open. That is where the draw calls
    // succeed; overlay_calls_outside_a_frame_are_refused shows the other case.
    m_render->registerOverlayDraw(
        [](void *, void *) {
            const uint8_t green[4] = {0, 255, 0, 255};
            // Rectangles are left, top, right, bottom as fractions of the view. A quarter each way
            // is 80 x 60 pixels, so this one covers columns 0 to 79 and rows 0 to 59.
            const kv::RectF solid{0.0f, 0.0f, 0.25f, 0.25f};
            const kv::RectF half{0.75f, 0.0f, 1.0f, 0.25f};
            const kv::RectF pictureAt{0.0f, 0.75f, 0.25f, 1.0f};
            // 160.5 is the centre of pixel column 160. A line on the border between two columns
            // could land on either side; this one must light column 160 and leave column 162
            // black.
            const kv::RectF line{160.5f / kViewW, 0.0f, 160.5f / kViewW, 1.0f};  // through pixel centres
            scene.called = true;
            // The colour stays set for later shapes: the line drawn after the picture is expected
            // in green without a second setColor().
            scene.results[0] = scene.render->setColor(green);
            scene.results[1] = scene.render->drawSolidRect(&solid, 1, 1.0f);
            // Half of 255 over black gives about 128 in the green component.
            scene.results[2] = scene.render->drawSolidRect(&half, 1, 0.5f);
            scene.results[3] = scene.render->drawPicture(1, &pictureAt, 1.0f);
            scene.results[4] = scene.render->drawLine(&line, 1);
            // Nothing was uploaded to slot 2, so the call must answer -1. It aims at the rectangle
            // of the picture before it, which must stay blue all the same.
            scene.results[5] = scene.render->drawPicture(2, &pictureAt, 1.0f);  // empty slot
        },
        nullptr);
    const rtest::I420 pic = rtest::makeBars(kViewW, kViewH, {{16, 128, 128}}, 0);  // black
    ASSERT_EQ(m_render->update(view(pic)), 0);
    ASSERT_TRUE(scene.called);
    EXPECT_EQ(scene.results[0], 0);
    EXPECT_EQ(scene.results[1], 0);
    EXPECT_EQ(scene.results[2], 0);
    EXPECT_EQ(scene.results[3], 0);
    EXPECT_EQ(scene.results[4], 0);
    EXPECT_EQ(scene.results[5], -1);
    const Pixels px = read();
    rtest::savePicture("render_overlays", px.rgba, px.w, px.h);
    expectColor(px, 20, 20, {0, 255, 0}, "solid rectangle");
    expectColor(px, 300, 20, {0, 128, 0}, "half-transparent rectangle over black");
    expectColor(px, 20, 220, {0, 0, 255}, "picture");
    expectColor(px, 160, 120, {0, 255, 0}, "line");
    expectColor(px, 162, 120, {0, 0, 0}, "beside the line");
    // Column 200, row 120 lies outside all the shapes, so an overlay that spilled over or changed
    // the video drawing would show here.
    expectColor(px, 200, 120, {0, 0, 0}, "untouched video");
}

// Overlays are placed in fractions of the whole view also when the picture
// keeps its aspect: a zoom rubber band or a mark drawn in the bars' place
// would otherwise be shifted and squeezed into the picture part.
TEST_F(GlRender, overlays_cover_the_whole_view_beside_proportion_bars)
{
    // A static again, as the callback has no captures; it is set to the renderer of the current
    // run before each use.
    static CAppleRender *render;
    render = m_render.get();
    m_render->renderActualProportion(CBaseRender::kPictureAspect);
    m_render->registerOverlayDraw(
        [](void *, void *) {
            const uint8_t green[4] = {0, 255, 0, 255};
            // A tenth of the view is 32 x 24 pixels, wholly inside the upper bar of 60 rows. Were
            // the fractions taken of the picture part, the rectangle would start at row 60 and the
            // sample at (10, 10) would be black.
            const kv::RectF corner{0.0f, 0.0f, 0.1f, 0.1f};
            render->setColor(green);
            render->drawSolidRect(&corner, 1, 1.0f);
        },
        nullptr);
    // A wide 320 x 120 picture: 60 rows of bars above and below it.
    const rtest::I420 pic = rtest::makeBars(320, 120, {{235, 128, 128}}, 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    const Pixels px = read();
    expectColor(px, 10, 10, {0, 255, 0}, "overlay in the top bar");
    // Row 40 is below the 24 rows of the overlay and above the picture that starts at row 60.
    expectColor(px, 10, 40, {0, 0, 0}, "bar below the overlay");
    expectColor(px, 160, 120, {255, 255, 255}, "picture");
    m_render->renderActualProportion(CBaseRender::kFill);
}

TEST_F(GlRender, overlay_calls_outside_a_frame_are_refused)
{
    // The rectangle lies inside the view and the count is 1, so the refusals of the shapes come
    // from the missing frame and not from the arguments.
    const kv::RectF r{0.1f, 0.1f, 0.2f, 0.2f};
    EXPECT_EQ(m_render->drawSolidRect(&r, 1, 1.0f), -1);
    EXPECT_EQ(m_render->drawLine(&r, 1), -1);
    EXPECT_EQ(m_render->drawHollowCircle(&r, 1), -1);
    EXPECT_EQ(m_render->drawText("x", &r), -1);
    EXPECT_EQ(m_render->drawPicture(0, &r, 1.0f), -1);
    EXPECT_EQ(m_render->drawPicture(24, &r, 1.0f), -1);
}

// Both pictures have the same slot, place, alpha and pixel layout; they differ in colour alone. A
// texture kept because the slot number and place are unchanged would still show red in the second
// frame.
TEST_F(GlRender, a_reused_picture_slot_shows_its_new_picture)
{
    auto solidPng = [](uint8_t r, uint8_t g, uint8_t b) {
        rtest::PngLayout s;
        s.colorType = 6;
        s.rows = {r, g, b, 255};
        return rtest::makePng(s);
    };
    static CAppleRender *render;
    render = m_render.get();
    m_render->registerOverlayDraw(
        [](void *, void *) {
            // Covers the whole view, so any sample position shows the picture and none of the
            // black video.
            const kv::RectF all{0.0f, 0.0f, 1.0f, 1.0f};
            render->drawPicture(1, &all, 1.0f);
        },
        nullptr);
    const rtest::I420 pic = rtest::makeBars(64, 64, {{16, 128, 128}}, 0);
    const auto red = solidPng(255, 0, 0);
    ASSERT_EQ(m_render->uploadPicture(reinterpret_cast<const char *>(red.data()), int(red.size())), 1);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    expectColor(read(), 100, 100, {255, 0, 0}, "first picture");
    // Frees the slot. The next upload must get number 1 again, since the callback goes on drawing
    // slot 1.
    m_render->deletePicture(1);
    const auto blue = solidPng(0, 0, 255);
    ASSERT_EQ(m_render->uploadPicture(reinterpret_cast<const char *>(blue.data()), int(blue.size())), 1);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    expectColor(read(), 100, 100, {0, 0, 255}, "second picture");
}

TEST_F(GlRender, many_rectangles_are_drawn_in_batches)
{
    // Two statics link the callback and the test: the renderer goes in and the return value comes
    // out.
    static CAppleRender *render;
    static int result;
    render = m_render.get();
    m_render->registerOverlayDraw(
        [](void *, void *) {
            // 40 thin rectangles, more than one vertex batch holds; the last one at the bottom right.
            std::vector<kv::RectF> rects;
            // The rectangles step down the diagonal by 0.02, each 0.01 wide, so they do not touch.
            // Number 38 ends at 0.77, about column 246.
            for (int i = 0; i < 40; ++i) {
                const float x = 0.02f * i;
                rects.push_back({x, x, x + 0.01f, x + 0.01f});
            }
            // Now covers columns 288 to 319 and rows 216 to 239, where no other rectangle reaches.
            // The sample at (310, 230) is white only if the last batch was drawn too.
            rects.back() = {0.9f, 0.9f, 1.0f, 1.0f};
            const uint8_t white[4] = {255, 255, 255, 255};
            render->setColor(white);
            result = render->drawSolidRect(rects.data(), int(rects.size()), 1.0f);
        },
        nullptr);
    const rtest::I420 pic = rtest::makeBars(64, 64, {{16, 128, 128}}, 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    EXPECT_EQ(result, 0);
    expectColor(read(), 310, 230, {255, 255, 255}, "fortieth rectangle");
}

// An empty view is no error: update() answers 0 and leaves the drawing out.
TEST_F(GlRender, nothing_is_drawn_before_the_surface_has_a_size)
{
    resizeOffscreenGlSurface(*m_surface, 0, 0);
    const rtest::I420 pic = rtest::makeBars(64, 64, {{235, 128, 128}}, 0);
    EXPECT_EQ(m_render->update(view(pic)), 0);
    // No picture can have the size -1, so finding it unchanged shows that no drawn size was
    // reported.
    int w = -1, h = -1;
    m_render->pictureSize(&w, &h);
    EXPECT_EQ(w, -1);  // no picture drawn yet
}

// The threads run one after the other, as each is joined before the next starts. What is tried is
// the change of thread, not drawing at the same time: a GL context can be current in one thread at
// a time, so update() must not leave it bound to a thread that has ended.
TEST_F(GlRender, draws_from_changing_threads)
{
    const rtest::I420 white = rtest::makeBars(64, 64, {{235, 128, 128}}, 0);
    const rtest::I420 black = rtest::makeBars(64, 64, {{16, 128, 128}}, 0);
    std::atomic<int> failures{0};
    for (int i = 0; i < 6; ++i) {
        std::thread t([&, i] {
            // Odd rounds draw black, so the last of the six, i = 5, leaves a black view. The final
            // read() then takes the context back to the main thread.
            if (m_render->update(view(i % 2 ? black : white)) != 0)
                ++failures;
        });
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    expectColor(read(), 10, 10, {0, 0, 0}, "last picture (black)");
}

TEST_F(GlRender, declared_full_range_picture_is_not_stretched)
{
    // With neutral chroma the three components are equal. Y 200 gives (200 - 16) * 255 / 219,
    // about 214, in limited range and plain 200 in full range, which is well apart at a tolerance
    // of 4.
    rtest::I420 pic = rtest::makeBars(64, 64, {{200, 128, 128}}, 0);
    kv::VideoPicture v = view(pic);
    ASSERT_EQ(m_render->update(v), 0);
    expectColor(read(), 10, 10, rtest::limitedRangeRgb(false, 200, 128, 128), "limited");  // 216
    // The same samples are drawn again and just the declared range differs, so the change of
    // colour can come from nothing else.
    v.colour_range = 2;
    ASSERT_EQ(m_render->update(v), 0);
    expectColor(read(), 10, 10, {200, 200, 200}, "full range");
}

// Points the process-wide configuration at a folder and drops what was cached of the fisheye
// attributes. The setting outlives the test that made it.
void useCacheFolder(const std::string &folder)
{
    auto &cfg = kvplay::global_config::instance();
    {
        // The lock ends with the inner block, so reset_fisheye_cache() is called without holding
        // cfg.mutex.
        std::lock_guard<std::mutex> g(cfg.mutex);
        cfg.cache_folder = folder;
    }
    cfg.reset_fisheye_cache();
}

// Tells whether any pixel in columns x0 to x1 - 1 and rows y0 to y1 - 1 has a component above 40.
// An empty range gives false.
bool anyLit(const Pixels &p, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.at(x, y)[0] > 40 || p.at(x, y)[1] > 40 || p.at(x, y)[2] > 40)
                return true;
    return false;
}

TEST_F(GlRender, fisheye_mode_dewarps_and_keeps_the_attributes_of_the_channel)
{
    // The folder is deleted at the end of the test body, before the fixture would destroy
    // m_render. The renderer is therefore reset by hand further down, while its file can still be
    // written and read.
    QTemporaryDir dir;
    useCacheFolder(dir.path().toStdString());
    // Name and channel together make the key "cam_3" under which the attributes are stored.
    m_render->setDeviceKey("cam", 3);
    // 320 x 240 picture with white edge bars (40 columns each) around grey: the
    // corrector gets the centre 240 x 240 square, so no white may show.
    const rtest::I420 pic = rtest::makeBars(
        320, 240, {{235, 128, 128}, {160, 128, 128}, {160, 128, 128}, {160, 128, 128}, {160, 128, 128},
                   {160, 128, 128}, {160, 128, 128}, {235, 128, 128}},
        8);
    ASSERT_EQ(m_render->FishSetMode(0), 0);  // the fisheye circle, ceiling mount
    ASSERT_EQ(m_render->update(view(pic)), 0);
    Pixels px = read();
    rtest::savePicture("render_fisheye_circle", px.rgba, px.w, px.h);
    // A 20 x 20 block at the centre of the view, inside the fisheye circle.
    EXPECT_TRUE(anyLit(px, 150, 110, 170, 130)) << "the corrector drew the picture";
    // Y 235 becomes 255 and Y 160 about 168, so a red component above 220 can come only from the
    // white edge bars.
    int white = 0;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x)
            white += px.at(x, y)[0] > 220 ? 1 : 0;
    EXPECT_EQ(white, 0) << "the cropped-off edges must not show";

    // Leaving de-warping draws the whole picture again, edges included.
    ASSERT_EQ(m_render->FishSetMode(41), 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    px = read();
    // Column 5 belongs to the left white bar of 40 columns, which the centre square had cut off.
    EXPECT_GT(px.at(5, 120)[0], 220);

    // The corrector's attributes outlive the renderer, stored for "cam_3".
    m_render.reset();
    QFile f(dir.filePath("fisheye_param.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The quotes are part of the search, so a longer key such as cam_30 would not match.
    EXPECT_TRUE(f.readAll().contains("\"cam_3\""));
    useCacheFolder("");
}

// Two renderers share the key cam_4. The first stores combination 3 when it is destroyed; the
// second asks for 0 but must show 3 once it has drawn.
TEST_F(GlRender, stored_fisheye_combination_wins_at_the_first_fisheye_frame)
{
    QTemporaryDir dir;
    useCacheFolder(dir.path().toStdString());
    const rtest::I420 pic = rtest::makeBars(240, 240, {{160, 128, 128}}, 0);
    m_render->setDeviceKey("cam", 4);
    ASSERT_EQ(m_render->FishSetMode(3), 0);  // 360 degree panorama
    ASSERT_EQ(m_render->update(view(pic)), 0);
    m_render.reset();  // stores combination 3 for cam_4

    auto surface = kv::createOffscreenGlSurface(kViewW, kViewH);
    // SetUp() has already created a surface on this machine, so a failure now is an error and no
    // reason to skip.
    ASSERT_NE(surface, nullptr);
    // The old pointer went with the first renderer and must not be used again.
    m_surface = surface.get();
    m_render = std::make_unique<CAppleRender>(nullptr, false, std::move(surface));
    m_render->setDeviceKey("cam", 4);
    ASSERT_EQ(m_render->FishSetMode(0), 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    // Mode 0 was asked for just above, so 3 can have come only from the stored attributes.
    EXPECT_EQ(m_render->view()->current_fisheye_mode(), 3);
    useCacheFolder("");
}

// The store's listener as the client installs it: the file and errno of
// each store that failed.
struct StoreFailures {
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> heard;
    // A static function, with the object handed over as the user pointer, which must be a
    // StoreFailures. The file name is copied into a std::string, so it need not outlive the call.
    static void hear(const char *file, int error, void *user)
    {
        auto *self = static_cast<StoreFailures *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->heard.emplace_back(file, error);
    }
};

// The attributes of a channel stored when its renderer goes, onto a disk
// with no room left: the file keeps the channels stored before, whole, and
// the failure is told to the listener (it went without a word), once; a
// store that held tells nothing.
TEST_F(GlRender, fisheye_attributes_the_disk_cannot_take_keep_the_channels_stored_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    StoreFailures failures;
    // The listener keeps a pointer to the local failures object, so it has to be taken off again
    // before the test ends.
    kvplay::global_config::instance().set_store_failed_listener(&StoreFailures::hear, &failures);
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1LL << 20, &error)) << error.toStdString();
    useCacheFolder(disk.toStdString());
    const rtest::I420 pic = rtest::makeBars(240, 240, {{160, 128, 128}}, 0);
    m_render->setDeviceKey("cam", 5);
    ASSERT_EQ(m_render->FishSetMode(3), 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    m_render.reset(); // stores cam_5
    QFile stored(disk + QStringLiteral("/fisheye_param.txt"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The whole content is kept, to be compared byte for byte after the failed store.
    const QByteArray before = stored.readAll();
    // The same QFile is opened again further down, and QFile refuses to open while it is still
    // open.
    stored.close();
    ASSERT_TRUE(before.contains("\"cam_5\""));

    // The order matters: the disk is filled after cam_5 was stored, so the first store has room
    // and the second has none.
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    auto surface = kv::createOffscreenGlSurface(kViewW, kViewH);
    ASSERT_NE(surface, nullptr);
    m_surface = surface.get();
    m_render = std::make_unique<CAppleRender>(nullptr, false, std::move(surface));
    m_render->setDeviceKey("cam", 6);
    ASSERT_EQ(m_render->FishSetMode(0), 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    // Storing happens when the renderer is destroyed. Up to here one store has succeeded, and
    // drawing for cam_6 has reported nothing.
    EXPECT_TRUE(failures.heard.empty());
    m_render.reset(); // cam_6 does not fit
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Equality and not contains(): a shortened file, or one with part of cam_6 in it, would fail
    // here.
    EXPECT_EQ(stored.readAll(), before);
    // Hidden files are listed as well, so a temporary file left behind by the failed store would
    // be noticed, even with a leading dot. The list is sorted by name.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("fisheye_param.txt")}));
    // Taken off before the ASSERT below, which may leave the function and end the life of
    // failures.
    kvplay::global_config::instance().set_store_failed_listener(nullptr, nullptr);
    // Exactly one report. It is an ASSERT because the next lines read element 0.
    ASSERT_EQ(failures.heard.size(), 1u);
    EXPECT_EQ(failures.heard[0].first, (disk + QStringLiteral("/fisheye_param.txt")).toStdString());
    EXPECT_EQ(failures.heard[0].second, ENOSPC);
    useCacheFolder("");
}

TEST(GlObjects, draw_calls_blending_and_uploads_follow_what_changed)
{
    auto surface = kv::createOffscreenGlSurface(32, 32);
    if (!surface)
        GTEST_SKIP() << "no EGL surfaceless context on this machine";
    // Keeps the context current for the rest of the test; the GL calls and the objects below
    // depend on it.
    kv::GlSurface::Frame frame(*surface, false);
    ASSERT_TRUE(frame.ok());
    // A surfaceless context has no default framebuffer, so the offscreen one must be bound for the
    // draws to land anywhere.
    glBindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer());
    {
        // The inner block ends before frame does, so the destructors of the textures and shaders
        // run while the context is still current.
        kv_texture shapes;
        kv_shader shapeShader;
        shapes.set_type(TEXTURE_SHADER_COLOR);
        shapeShader.set_type(TEXTURE_SHADER_COLOR);
        const kv::RectF two[2] = {{0.1f, 0.1f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.9f, 0.9f}};
        // Outlines: one line loop would join both rectangles, which is why two draw calls are
        // expected.
        shapes.upload_rect(two, 2);
        shapeShader.apply_shader(shapes);
        EXPECT_NE(shapeShader.program(), 0u);
        EXPECT_EQ(shapeShader.last_draw_calls(), 2) << "one line loop per rectangle";
        // The count of 1 takes just the first rectangle. Alpha 1.0 needs no blending, while 0.5
        // further down must turn it on.
        shapes.upload_solid_rect(two, 1, 1.0f);
        shapeShader.apply_shader(shapes);
        EXPECT_FALSE(shapeShader.last_draw_blended());
        shapes.upload_solid_rect(two, 1, 0.5f);
        shapeShader.apply_shader(shapes);
        EXPECT_TRUE(shapeShader.last_draw_blended());
        // The counter is compared with its own earlier value, so the uploads made so far do not
        // matter.
        const int uploads = shapeShader.vertex_uploads();
        shapeShader.apply_shader(shapes);
        EXPECT_EQ(shapeShader.vertex_uploads(), uploads) << "unchanged vertices are not uploaded again";

        kv_png::load_dll(nullptr);
        rtest::PngLayout s;
        s.colorType = 6;
        s.rows = {200, 100, 50, 255};
        const std::vector<uint8_t> png = rtest::makePng(s);
        kv_png_picture *pic = kv_png::read_from_memory(png.data(), png.size(), sizeof(kv_png_picture));
        ASSERT_NE(pic, nullptr);
        kv_texture picture;
        kv_shader pictureShader;
        picture.set_type(TEXTURE_SHADER_RGBA);
        pictureShader.set_type(TEXTURE_SHADER_RGBA);
        const kv::RectF where{0, 0, 1, 1};
        // Of the four rounds, the first and the third bring a new alpha and load the picture; the
        // second and fourth repeat it and must reuse the texture. That gives two loads.
        for (float alpha : {1.0f, 1.0f, 0.5f, 0.5f}) {
            picture.upload_frame(*pic, where, alpha);
            pictureShader.apply_shader(picture);
        }
        EXPECT_EQ(picture.picture_loads(), 2) << "loaded once per alpha";
        // Freed with std::free and not delete, and not before the last upload_frame() that reads
        // it.
        std::free(pic);

        kv_matrix m;
        // The scale comes after the move and so acts on it too: 0.5 * 2 = 1 and -0.25 * 4 = -1,
        // found at elements 3 and 7. In the other order the move would stay 0.5 and -0.25.
        m.transform(0.5f, -0.25f);
        m.scale(2.0f, 4.0f);
        EXPECT_FLOAT_EQ(m.data()[3], 1.0f);
        EXPECT_FLOAT_EQ(m.data()[7], -1.0f);
    }
}

TEST(GlObjects, shader_errors_leave_no_program)
{
    auto surface = kv::createOffscreenGlSurface(8, 8);
    if (!surface)
        GTEST_SKIP() << "no EGL surfaceless context on this machine";
    kv::GlSurface::Frame frame(*surface, false);
    ASSERT_TRUE(frame.ok());
    // Output is caught from here until GetCapturedStdout(), so the compile log can be checked and
    // does not clutter the test output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(kv_shader::create_shader(GL_FRAGMENT_SHADER, "#version 150\nthis is not glsl"), 0u);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty()) << "the compile log is printed";
    // A vertex shader of 0 is what a failed create_shader() hands on; it must give no program
    // either.
    EXPECT_EQ(kv_shader::create_program(0, 5), 0u);
}

// Uses no GL surface, so it runs without a skip on machines that lack EGL. A renderer without a
// surface must refuse by return value and not crash.
TEST(GlRenderNoSurface, renderer_without_surface_answers_minus_one)
{
    CAppleRender r(nullptr, false, nullptr);
    const rtest::I420 pic = rtest::makeBars(16, 16, {{16, 128, 128}}, 0);
    EXPECT_EQ(r.update(view(pic)), -1);
    EXPECT_EQ(r.FishSetMode(5), -1);
    EXPECT_FALSE(r.windowInZoomStatus());
}

} // namespace
