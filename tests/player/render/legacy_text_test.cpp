// On-screen texts of the legacy plain view: each shown text slot appears at
// its rectangle in its colour, moves without being drawn anew, and goes when
// its slot is removed or the view changes size.
#include "RenderTestUtil.h"
#include "KvGlSurface.h"
#include "render/SafariRender.h"

#include <gtest/gtest.h>

#include <cstring>

// Named, not anonymous: the test program builds its sources in unity batches.
namespace legacy_text {

using rtest::view;

constexpr int kViewW = 320;
constexpr int kViewH = 240;

using Box = kv_render::RECT;  // left, top, right, bottom in view pixels

// Fixture for the plain legacy view. Tests set text slots on m_render, draw a black picture with
// draw(), and then count lit pixels in the result and ask m_view how many fields it shows and how
// often it drew one.
class LegacyText : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto surface = kv::createOffscreenGlSurface(kViewW, kViewH);
        if (!surface)
            GTEST_SKIP() << "no EGL surfaceless context on this machine";
        m_surface = surface.get();
        m_render = std::make_unique<CSafariRender>(nullptr, false, std::move(surface));
        // Borrowed from the renderer. The cast gives null if the renderer made another kind of
        // view, which the check below reports before a test uses it.
        m_view = dynamic_cast<AppleRenderImplView *>(m_render->view());
        ASSERT_NE(m_view, nullptr);
    }
    // Builds a text slot's content. The struct starts zeroed and strncpy copies at most one byte
    // less than the array holds, so font and text stay terminated; longer words are cut.
    static kv::OsdText text(const char *words, Box at, uint8_t r, uint8_t g, uint8_t b)
    {
        kv::OsdText t{};
        std::strncpy(t.font, "DejaVu Sans", sizeof t.font - 1);
        t.font_size = 28;
        t.red = r;
        t.green = g;
        t.blue = b;
        t.left = at.left;
        t.top = at.top;
        t.right = at.right;
        t.bottom = at.bottom;
        std::strncpy(t.text, words, sizeof t.text - 1);
        return t;
    }
    // Draws over a black picture, so whatever is lit afterwards comes from the texts. The slots
    // set or removed since the last call show up with this update. The saved size is that of the
    // surface, which one test changes.
    std::vector<uint8_t> draw(const char *pictureName)
    {
        const rtest::I420 black = rtest::makeBars(kViewW, kViewH, {{16, 128, 128}}, 0);
        EXPECT_EQ(m_render->update(view(black)), 0);
        kv::GlSurface::Frame f(*m_surface, false);
        EXPECT_TRUE(f.ok());
        std::vector<uint8_t> px = m_surface->readPixels();
        rtest::savePicture(pictureName, px, m_surface->width(), m_surface->height());
        return px;
    }
    // Pixels inside the box that are lit in the given channel (0 red, 1 green, 2 blue) only.
    static int lit(const std::vector<uint8_t> &px, Box box, int channel)
    {
        int n = 0;
        // The box is cut to the view, so one that reaches past an edge does not read outside the
        // buffer. Right and bottom are not included.
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, kViewH); ++y)
            for (int x = std::max(box.left, 0); x < std::min(box.right, kViewW); ++x) {
                const uint8_t *p = px.data() + (size_t(y) * kViewW + size_t(x)) * 4;
                // A pixel counts if its channel is above 128 and the other two are at most 64:
                // (200, 10, 10) is red, (200, 100, 0) is not, and neither is a faint glyph edge
                // such as (100, 0, 0).
                bool only = p[channel] > 128;
                for (int c = 0; c < 3; ++c)
                    if (c != channel && p[c] > 64)
                        only = false;
                n += only ? 1 : 0;
            }
        return n;
    }
    // Counts pixels outside both boxes with any component above 64. It walks the full 320 x 240,
    // so px must be of that size.
    static int litOutside(const std::vector<uint8_t> &px, Box a, Box b)
    {
        auto in = [](Box r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        int n = 0;
        for (int y = 0; y < kViewH; ++y)
            for (int x = 0; x < kViewW; ++x) {
                const uint8_t *p = px.data() + (size_t(y) * kViewW + size_t(x)) * 4;
                if (!in(a, x, y) && !in(b, x, y) && (p[0] > 64 || p[1] > 64 || p[2] > 64))
                    ++n;
            }
        return n;
    }
    static int litAny(const std::vector<uint8_t> &px)
    {
        int n = 0;
        // Goes by the length of the buffer and not by the view size, four bytes a pixel.
        for (size_t i = 0; i < px.size(); i += 4)
            n += (px[i] > 64 || px[i + 1] > 64 || px[i + 2] > 64) ? 1 : 0;
        return n;
    }
    kv::GlSurface *m_surface = nullptr;
    std::unique_ptr<CSafariRender> m_render;
    AppleRenderImplView *m_view = nullptr;
};

TEST_F(LegacyText, shown_slots_appear_at_their_rectangles_in_their_colours)
{
    const Box top{10, 10, 200, 50};
    const Box bottom{100, 170, 310, 210};
    // Two slots far apart in number, with different colours, so a mix-up of slots would show as a
    // wrong colour in a box.
    ASSERT_EQ(m_render->setOsdString(3, text("Camera 12", top, 255, 0, 0)), 0);
    ASSERT_EQ(m_render->setOsdString(35, text("2026-12-20", bottom, 0, 255, 0)), 0);
    const auto px = draw("legacy_osd_texts");
    EXPECT_EQ(m_view->textsInView(), 2);
    // A lower limit and not an exact count, since the number of lit pixels depends on how the font
    // is drawn.
    EXPECT_GT(lit(px, top, 0), 40) << "red text in its rectangle";
    EXPECT_GT(lit(px, bottom, 1), 40) << "green text in its rectangle";
    EXPECT_EQ(lit(px, top, 1), 0);
    // Nothing outside the two rectangles: the fields have no background.
    EXPECT_EQ(litOutside(px, top, bottom), 0);
}

TEST_F(LegacyText, a_moved_slot_moves_its_field_and_a_removed_one_goes)
{
    const Box first{10, 10, 200, 50};
    // The same 190 x 40 size as first, moved by 100 columns and 140 rows, so the text has the same
    // room and must light the same number of pixels.
    const Box moved{110, 150, 300, 190};
    m_render->setOsdString(7, text("Entrance", first, 255, 0, 0));
    auto px = draw("legacy_osd_first_place");
    const int before = lit(px, first, 0);
    EXPECT_GT(before, 40);
    EXPECT_EQ(m_view->textRenders(), 1);

    // Words, colour and size are unchanged; just the place differs. The count from textRenders()
    // must therefore stay at 1.
    m_render->setOsdString(7, text("Entrance", moved, 255, 0, 0));
    px = draw("legacy_osd_moved");
    EXPECT_EQ(lit(px, first, 0), 0) << "nothing left at the old place";
    EXPECT_EQ(lit(px, moved, 0), before) << "the same text at the new place";
    EXPECT_EQ(m_view->textRenders(), 1) << "a move keeps the field's picture";

    m_render->setOsdString(7, text("Exit", moved, 255, 0, 0));
    px = draw("legacy_osd_changed");
    EXPECT_EQ(m_view->textRenders(), 2) << "a new text is drawn anew";
    // The limit is lower than for the first text because the word is shorter.
    EXPECT_GT(lit(px, moved, 0), 10);

    // The field leaves the view with the next draw, which the two checks after it look at.
    ASSERT_EQ(m_render->removeOsdString(7), 0);
    px = draw("legacy_osd_removed");
    EXPECT_EQ(m_view->textsInView(), 0);
    EXPECT_EQ(litAny(px), 0);
}

TEST_F(LegacyText, a_new_view_size_lays_the_fields_out_again_and_empty_frames_show_nothing)
{
    m_render->setOsdString(0, text("Lobby", Box{0, 0, 150, 40}, 0, 0, 255));
    // Left and right are both 50, so the field is empty: it is neither counted in the view nor
    // drawn, and both counters stay at 1.
    m_render->setOsdString(1, text("never", Box{50, 50, 50, 90}, 255, 0, 0)); // no width
    draw("legacy_osd_before_resize");
    EXPECT_EQ(m_view->textsInView(), 1);
    EXPECT_EQ(m_view->textRenders(), 1);
    // Just the height changes, from 240 to 200. The text slots are left alone, so the second
    // render counted below comes from the new view size.
    ASSERT_TRUE(kv::resizeOffscreenGlSurface(*m_surface, kViewW, kViewH - 40));
    draw("legacy_osd_after_resize");
    EXPECT_EQ(m_view->textRenders(), 2);
    // Laying out again must not double the field, nor bring in the one without width.
    EXPECT_EQ(m_view->textsInView(), 1);
}

} // namespace legacy_text
