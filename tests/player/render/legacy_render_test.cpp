// The legacy renderer (render types other than 4): CPU conversion with the
// shared colour matrix, proportion and zoom, the user draw function, and the
// fisheye view; the renderer factory's choice.
#include "RenderTestUtil.h"
#include "KvGlSurface.h"
#include "play/PlayInstance.h"
#include "render/AppleRender.h"
#include "render/GlRendererFactory.h"
#include "render/SafariRender.h"

#include <gtest/gtest.h>

namespace {

using rtest::view;

constexpr int kLegacyViewW = 320;
constexpr int kLegacyViewH = 240;
constexpr double kLegacyTolerance = 4.0;

// Unlike a fixture that builds its renderer in SetUp(), this one leaves it to make(), because the
// tests choose between the plain and the fisheye view.
class Legacy : public ::testing::Test {
protected:
    void make(bool fisheye)
    {
        auto surface = kv::createOffscreenGlSurface(kLegacyViewW, kLegacyViewH);
        if (!surface)
            GTEST_SKIP() << "no EGL surfaceless context on this machine";
        // Borrowed pointer, taken before the move hands the surface to the renderer.
        m_surface = surface.get();
        m_render = std::make_unique<CSafariRender>(nullptr, fisheye, std::move(surface));
    }
    std::vector<uint8_t> read()
    {
        kv::GlSurface::Frame f(*m_surface, false);
        EXPECT_TRUE(f.ok());
        return m_surface->readPixels();
    }
    // The row length is fixed at kLegacyViewW, so px must come from a surface of that width.
    static const uint8_t *at(const std::vector<uint8_t> &px, int x, int y)
    {
        return px.data() + (size_t(y) * kLegacyViewW + x) * 4;
    }
    void expectColor(const std::vector<uint8_t> &px, int x, int y, const std::array<double, 3> &want,
                     const char *what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at(px, x, y)[i], want[size_t(i)], kLegacyTolerance) << what << " at " << x << "," << y;
    }
    kv::GlSurface *m_surface = nullptr;
    std::unique_ptr<CSafariRender> m_render;
};

const std::vector<std::array<uint8_t, 3>> kBars = {
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
    {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128},
};

TEST_F(Legacy, plain_view_converts_with_the_same_limited_range_matrix)
{
    make(false);
    const rtest::I420 pic = rtest::makeBars(kLegacyViewW, kLegacyViewH, kBars, 40);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    const auto px = read();
    rtest::savePicture("legacy_colour_bars", px, kLegacyViewW, kLegacyViewH);
    // The eight bars are 40 columns wide, so the samples at 20, 60 and so on to 300 hit their
    // centres. Both renderers are held to the same rtest::limitedRangeRgb() values.
    for (size_t i = 0; i < kBars.size(); ++i)
        expectColor(px, int(i) * 40 + 20, 120, rtest::limitedRangeRgb(false, kBars[i][0], kBars[i][1], kBars[i][2]),
                    "bar");
}

TEST_F(Legacy, plain_view_shows_zoom_and_proportion_and_calls_the_draw_function)
{
    make(false);
    struct Seen {
        void *context = nullptr;
        unsigned w = 0, h = 0, x = 0, y = 0;
        int calls = 0;
    };
    // Static, as the draw function captures nothing; cleared for repeated runs.
    static Seen seen;
    seen = Seen{};
    m_render->registerDrawFunction(
        [](void *ctx, unsigned w, unsigned h, void *, unsigned x, unsigned y) {
            // Everything is overwritten with the latest call except the count, which is read from
            // the old value first and carried on.
            seen = Seen{ctx, w, h, x, y, seen.calls + 1};
        },
        nullptr);
    m_render->renderActualProportion(CBaseRender::kPictureAspect);
    const std::vector<std::array<uint8_t, 3>> bars = {{16, 128, 128}, {235, 128, 128}, {81, 90, 240}, {16, 128, 128}};
    const rtest::I420 pic = rtest::makeBars(320, 120, bars, 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    auto px = read();
    // Column 120 lies in the white second bar, columns 80 to 159. Black at row 30 therefore comes
    // from the proportion bar and not from the picture.
    expectColor(px, 120, 30, {0, 0, 0}, "bar above the picture");
    expectColor(px, 120, 120, {255, 255, 255}, "second bar");
    // One update makes one call. The size passed is that of the whole view, 320 x 240, while y is
    // the offset of the picture, (240 - 120) / 2 = 60.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.context, m_surface);
    EXPECT_EQ(seen.w, unsigned(kLegacyViewW));
    EXPECT_EQ(seen.h, unsigned(kLegacyViewH));
    EXPECT_EQ(seen.y, 60u);

    m_render->renderActualProportion(CBaseRender::kFill);
    // Columns 170 to 230 lie inside the red bar, columns 160 to 239. Red near two opposite
    // corners, (5, 5) and (315, 235), shows that the zoomed part fills the view.
    m_render->adjustViewArea(170, 230, 10, 110);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    px = read();
    rtest::savePicture("legacy_zoomed", px, kLegacyViewW, kLegacyViewH);
    const auto red = rtest::limitedRangeRgb(false, 81, 90, 240);
    expectColor(px, 5, 5, red, "zoomed");
    expectColor(px, 315, 235, red, "zoomed");
}

// Without the fisheye view even setting a mode answers -1, whereas the test after this one gets 0
// from FishSetMode() after make(true).
TEST_F(Legacy, plain_view_draws_no_overlays_and_has_no_fisheye)
{
    make(false);
    const kv::RectF r{0, 0, 1, 1};
    EXPECT_EQ(m_render->drawLine(&r, 1), -1);
    EXPECT_EQ(m_render->drawPicture(1, &r, 1.0f), -1);
    EXPECT_EQ(m_render->FishSetMode(5), -1);
    EXPECT_EQ(m_render->fishControl(nullptr), -1);
}

TEST_F(Legacy, fisheye_view_draws_the_plain_picture_until_a_mode_is_set)
{
    make(true);
    const rtest::I420 pic = rtest::makeBars(kLegacyViewW, kLegacyViewH, kBars, 16);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    auto px = read();
    expectColor(px, 20, 120, rtest::limitedRangeRgb(false, 180, 128, 128), "first bar");
    // The view can do fisheye, but no mode is set yet, so there is nothing to control and the
    // answer is -1.
    EXPECT_EQ(m_render->fishControl(nullptr), -1);
    ASSERT_EQ(m_render->FishSetMode(0), 0);
    ASSERT_EQ(m_render->update(view(pic)), 0);
    px = read();
    rtest::savePicture("legacy_fisheye", px, kLegacyViewW, kLegacyViewH);
    // Looks along the middle row, columns 100 to 219, for one pixel with a component above 30. The
    // exact colours depend on the de-warping and are not compared.
    bool lit = false;
    for (int x = 100; x < 220; ++x)
        lit = lit || at(px, x, 120)[0] > 30 || at(px, x, 120)[1] > 30 || at(px, x, 120)[2] > 30;
    EXPECT_TRUE(lit) << "the corrector drew the picture";
}

TEST(RendererFactory, render_type_4_gets_the_core_profile_renderer)
{
    auto &cfg = kvplay::global_config::instance();
    // The configuration is shared by the whole process, so the old kind is put back at the end for
    // the tests that follow.
    const int saved = cfg.render_kind;
    int made = 0;
    // Stands in for the platform's surface maker: it counts its calls and returns no surface, so
    // no EGL is needed. It holds a reference to made, which must outlive the factory.
    kv_render::GlRendererFactory factory([&made](void *) {
        ++made;
        return std::unique_ptr<kv::GlSurface>();
    });
    cfg.render_kind = 4;
    auto a = factory.create(nullptr, true);
    EXPECT_NE(dynamic_cast<CAppleRender *>(a.get()), nullptr);
    cfg.render_kind = 1;
    auto b = factory.create(nullptr, true);
    auto *safari = dynamic_cast<CSafariRender *>(b.get());
    // An ASSERT, because the next line dereferences the pointer. The cast in the other direction
    // is likewise checked before the static_cast below.
    ASSERT_NE(safari, nullptr);
    EXPECT_TRUE(safari->FishEyeView());
    auto c = factory.create(nullptr, false);
    ASSERT_NE(dynamic_cast<CSafariRender *>(c.get()), nullptr);
    EXPECT_FALSE(static_cast<CSafariRender *>(c.get())->FishEyeView());
    // Three renderers, three calls: the maker is asked once per create(), whatever the render
    // type.
    EXPECT_EQ(made, 3);
    cfg.render_kind = saved;
}

} // namespace
