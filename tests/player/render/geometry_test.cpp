// Renderer base: picture and blit rectangles, view area, picture store,
// text slots, fisheye crop, the zoom transform and the colour matrices.
#include "RenderTestUtil.h"
#include "render/BaseRender.h"
#include "render/kv_yuv_color.h"
#include "render/opengl_common.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv_render::RECT;

// Smallest concrete renderer: it draws nothing, so the tests reach the base class's own
// bookkeeping without a window or a graphics context.
class TestRender : public CBaseRender {
public:
    TestRender() : CBaseRender(nullptr, false, false) {}
    int Update(const kv::VideoPicture &p) override
    {
        SetPicSize(p.width, p.height);
        ++updates;
        return 0;
    }
    int updates = 0;
};

// One row of the table: picture size, proportion mode, window size and the blit rectangle expected
// for them.
struct BltCase {
    const char *name;
    int picW, picH, mode, wndW, wndH;
    RECT blt;
};

class Blt : public ::testing::TestWithParam<BltCase> {};

TEST_P(Blt, places_the_picture_by_proportion_mode)
{
    const BltCase &c = GetParam();
    TestRender r;
    r.SetPicSize(c.picW, c.picH);
    r.renderActualProportion(c.mode);
    RECT pic{}, blt{};
    // The window starts at (0, 0), so the expected left and top are the margins themselves.
    r.GetPicRectAndBltRect(pic, blt, RECT{0, 0, c.wndW, c.wndH});
    EXPECT_EQ(pic.right, c.picW);
    EXPECT_EQ(pic.bottom, c.picH);
    EXPECT_EQ(blt.left, c.blt.left);
    EXPECT_EQ(blt.top, c.blt.top);
    EXPECT_EQ(blt.right, c.blt.right);
    EXPECT_EQ(blt.bottom, c.blt.bottom);
}

// Mode 0 fills the window, 1 keeps the picture's own ratio, 2 forces 4:3 and 3 forces 16:9. Worked
// example: 1920 x 1080 in 1000 x 1000 needs 562 lines, so the margin is (1000 - 562) / 2 = 219 and
// the bottom edge 1000 - 219 = 781. An odd remainder goes to the picture: 4:3 in 900 x 1600 needs
// 675 lines, but margins of 462 leave 676.
INSTANTIATE_TEST_SUITE_P(
    Tables, Blt,
    ::testing::Values(BltCase{"fill", 1920, 1080, 0, 1000, 1000, {0, 0, 1000, 1000}},
                      BltCase{"aspect_wide_picture", 1920, 1080, 1, 1000, 1000, {0, 219, 1000, 781}},
                      BltCase{"aspect_tall_picture", 720, 1280, 1, 1000, 1000, {219, 0, 781, 1000}},
                      BltCase{"four_by_three_in_wide_view", 1920, 1080, 2, 1600, 900, {200, 0, 1400, 900}},
                      BltCase{"four_by_three_in_tall_view", 1920, 1080, 2, 900, 1600, {0, 462, 900, 1138}},
                      BltCase{"sixteen_by_nine_in_square", 640, 480, 3, 1600, 1600, {0, 350, 1600, 1250}},
                      BltCase{"sixteen_by_nine_in_wide_view", 640, 480, 3, 2000, 900, {200, 0, 1800, 900}}),
    [](const ::testing::TestParamInfo<BltCase> &i) { return std::string(i.param.name); });

TEST(BaseRender, empty_picture_leaves_blit_untouched)
{
    TestRender r;
    r.SetPicSize(0, 480);
    // The sevens are a marker: a width of 0 has no ratio to work with, so the blit rectangle must
    // come back as it was passed in, while the picture rectangle still reports the size.
    RECT pic{}, blt{7, 7, 7, 7};
    r.GetPicRectAndBltRect(pic, blt, RECT{0, 0, 100, 100});
    EXPECT_EQ(pic.right, 0);
    EXPECT_EQ(pic.bottom, 480);
    EXPECT_EQ(blt.left, 7);
    EXPECT_EQ(blt.bottom, 7);
}

TEST(BaseRender, view_area_limits_the_source_rectangle)
{
    TestRender r;
    r.SetPicSize(1000, 500);
    // The arguments run left, right, top, bottom, unlike the order of the RECT fields checked
    // below.
    r.adjustViewArea(100, 600, 50, 300);
    EXPECT_TRUE(r.settings().view_area_zoomed);
    RECT pic{}, blt{};
    r.GetPicRectAndBltRect(pic, blt, RECT{0, 0, 800, 400});
    EXPECT_EQ(pic.left, 100);
    EXPECT_EQ(pic.top, 50);
    EXPECT_EQ(pic.right, 600);
    EXPECT_EQ(pic.bottom, 300);
    // A right edge outside (left, W) keeps the picture's edge.
    r.adjustViewArea(100, 1000, 50, 300);
    r.GetPicRectAndBltRect(pic, blt, RECT{0, 0, 800, 400});
    EXPECT_EQ(pic.right, 1000);
}

TEST(BaseRender, full_view_area_clears_zoom_and_every_call_counts)
{
    TestRender r;
    r.SetPicSize(640, 480);
    // Only the difference from this starting value is checked, so the version may begin anywhere.
    const int v0 = r.settings().view_area_version;
    r.adjustViewArea(0, 320, 0, 240);
    EXPECT_TRUE(r.settings().view_area_zoomed);
    r.adjustViewArea(0, 640, 0, 480);
    EXPECT_FALSE(r.settings().view_area_zoomed);
    // This repeats the call before it and changes nothing, yet the version must still go up, which
    // makes three steps in all.
    r.adjustViewArea(0, 640, 0, 480);
    EXPECT_EQ(r.settings().view_area_version, v0 + 3);
}

TEST(BaseRender, picture_store_hands_out_slots_1_to_23)
{
    kv_png::load_dll(nullptr);
    TestRender r;
    rtest::PngLayout s;
    s.colorType = 6;
    // One RGBA pixel of 8 bits per channel: the default 1 x 1 layout needs exactly these four
    // bytes.
    s.rows = {1, 2, 3, 4};
    const std::vector<uint8_t> png = rtest::makePng(s);
    for (int i = 1; i <= 23; ++i)
        EXPECT_EQ(r.uploadPicture(reinterpret_cast<const char *>(png.data()), int(png.size())), i);
    // With 23 slots taken, the next upload is refused with -1. Deleting slot 5 then makes 5 the
    // number handed out next.
    EXPECT_EQ(r.uploadPicture(reinterpret_cast<const char *>(png.data()), int(png.size())), -1);
    EXPECT_EQ(r.deletePicture(5), 0);
    EXPECT_EQ(r.DecodedPicture(5), nullptr);
    EXPECT_EQ(r.uploadPicture(reinterpret_cast<const char *>(png.data()), int(png.size())), 5);
    EXPECT_NE(r.DecodedPicture(5), nullptr);
    // Numbers outside 1 to 23 are accepted without an error, so a caller can't tell from the
    // result whether a picture was there.
    EXPECT_EQ(r.deletePicture(0), 0);
    EXPECT_EQ(r.deletePicture(24), 0);
    EXPECT_EQ(r.deletePicture(-3), 0);
}

TEST(BaseRender, bytes_that_are_no_png_take_a_slot_without_picture)
{
    kv_png::load_dll(nullptr);
    TestRender r;
    const char junk[] = "definitely not a picture";
    // The upload reports a slot, not a successful decode. A caller learns that the bytes were no
    // picture from the null DecodedPicture.
    EXPECT_EQ(r.uploadPicture(junk, int(sizeof junk)), 1);
    EXPECT_EQ(r.DecodedPicture(1), nullptr);
}

TEST(BaseRender, pictures_moved_to_a_new_renderer_are_decoded_there)
{
    kv_png::load_dll(nullptr);
    TestRender a;
    rtest::PngLayout s;
    s.colorType = 6;
    s.rows = {9, 8, 7, 6};
    const std::vector<uint8_t> png = rtest::makePng(s);
    ASSERT_EQ(a.uploadPicture(reinterpret_cast<const char *>(png.data()), int(png.size())), 1);
    TestRender b;
    // Despite its name this call changes its source too: afterwards slot 1 of a has no decoded
    // picture, and b has it under the same number.
    b.copySettingsFrom(a);
    EXPECT_EQ(a.DecodedPicture(1), nullptr);
    const kv_png_picture *p = b.DecodedPicture(1);
    ASSERT_NE(p, nullptr);
    // 9 is the red byte of the pixel uploaded to a, so the picture has kept its content and
    // channel order.
    EXPECT_EQ(p->data[0], 9);
}

TEST(BaseRender, text_slots_stop_at_35)
{
    TestRender r;
    kv::OsdText t{};
    EXPECT_EQ(r.setOsdString(36, t), -1);
    EXPECT_EQ(r.setOsdString(35, t), 0);
    // A single text in use is enough to ask for the overlay pass, and removing it must end that
    // need again.
    EXPECT_TRUE(r.NeedOSDOrCallback());
    EXPECT_EQ(r.removeOsdString(35), 0);
    EXPECT_FALSE(r.NeedOSDOrCallback());
}

// side is the edge of the square cut out; col and row are its top left corner in the source, in
// luma pixels.
struct CropCase {
    const char *name;
    int w, h, side, col, row;
};

class Crop : public ::testing::TestWithParam<CropCase> {};

TEST_P(Crop, cuts_the_centre_square)
{
    const CropCase &c = GetParam();
    // Strides wider than the picture reveal code that steps by the width where it should step by
    // the stride.
    const int stride = c.w + 32;
    const int cstride = (c.w + 1) / 2 + 16;
    std::vector<uint8_t> y(size_t(stride) * c.h), u(size_t(cstride) * ((c.h + 1) / 2)), v(u.size());
    // Neighbouring columns differ by 3 and neighbouring rows by 7, so a cut that is off by one
    // pixel reads another value.
    for (int r = 0; r < c.h; ++r)
        for (int x = 0; x < c.w; ++x)
            y[size_t(r) * stride + x] = uint8_t((r * 7 + x * 3) & 0xff);
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = uint8_t(i & 0xff);
        v[i] = uint8_t((i * 5) & 0xff);
    }
    kv::VideoPicture p;
    p.width = c.w;
    p.height = c.h;
    p.y = y.data();
    p.u = u.data();
    p.v = v.data();
    p.stride_y = stride;
    p.stride_uv = cstride;
    std::vector<uint8_t> buffer;
    const kv::VideoPicture out = CBaseRender::CorrectFishEyeFrame(p, buffer);
    ASSERT_EQ(out.width, c.side);
    ASSERT_EQ(out.height, c.side);
    // The cut picture is packed: its strides equal its widths, and the source padding is gone.
    EXPECT_EQ(out.stride_y, c.side);
    EXPECT_EQ(out.stride_uv, c.side / 2);
    for (int r : {0, c.side / 2, c.side - 1})
        for (int x : {0, c.side - 1})
            EXPECT_EQ(out.y[size_t(r) * c.side + x], y[size_t(r + c.row) * stride + x + c.col]);
    // The last chroma sample on the diagonal and the first one below pin both ends of the chroma
    // cut, whose offsets are half the luma offsets.
    const int cr = c.side / 2 - 1;
    EXPECT_EQ(out.u[size_t(cr) * (c.side / 2) + cr], u[size_t(cr + c.row / 2) * cstride + cr + c.col / 2]);
    EXPECT_EQ(out.v[0], v[size_t(c.row / 2) * cstride + c.col / 2]);
}

// Sides and offsets are even, so that halving them lands on a whole chroma sample. For 1280 x 720
// the column is (1280 - 720) / 2 = 280. For 721 x 1000 the side drops to 720, and the row is (1000
// - 721) / 2 = 139, taken down to 138.
INSTANTIATE_TEST_SUITE_P(Tables, Crop,
                         ::testing::Values(CropCase{"wide_720p", 1280, 720, 720, 280, 0},
                                           CropCase{"tall_odd_width", 721, 1000, 720, 0, 138},
                                           CropCase{"wide_1080p", 1920, 1080, 1080, 420, 0}),
                         [](const ::testing::TestParamInfo<CropCase> &i) { return std::string(i.param.name); });

TEST(BaseRender, square_picture_is_not_copied)
{
    std::vector<uint8_t> plane(64 * 64, 1);
    kv::VideoPicture p;
    p.width = p.height = 64;
    p.y = p.u = p.v = plane.data();
    p.stride_y = 64;
    p.stride_uv = 32;
    std::vector<uint8_t> buffer;
    // The same plane pointer comes back and the buffer stays empty, so the result borrows the
    // caller's planes and is valid only as long as they are.
    EXPECT_EQ(CBaseRender::CorrectFishEyeFrame(p, buffer).y, plane.data());
    EXPECT_TRUE(buffer.empty());
}

TEST(BaseRender, overlay_callback_runs_before_the_user_draw_function)
{
    TestRender r;
    // Static, so that the lambdas can reach it without a capture; cleared because it outlives a
    // repeated run of the test.
    static std::vector<std::string> calls;
    calls.clear();
    r.registerOverlayDraw([](void *info, void *) { calls.push_back(info ? "overlay+info" : "overlay"); }, nullptr);
    r.registerDrawFunction(
        [](void *, unsigned w, unsigned h, void *, unsigned x, unsigned y) {
            calls.push_back("draw " + std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(x) + "," +
                            std::to_string(y));
        },
        nullptr);
    // The draw function gets width and height rather than the far corner: 110 - 10 = 100 and 70 -
    // 20 = 50.
    r.SetOSDAndInvokeCallback(nullptr, RECT{10, 20, 110, 70});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "overlay");
    EXPECT_EQ(calls[1], "draw 100x50@10,20");
}

TEST(KvMatrix, translate_then_scale_maps_the_view_area_onto_the_viewport)
{
    // Picture 1000 x 500, area (200, 100)-(600, 300).
    const float W = 1000, H = 500, L = 200, T = 100, R = 600, B = 300;
    kv_matrix m;
    // The order matters, as the scale must also act on the shift. Here the shift is 0.2 and the
    // scale 2.5: the left edge 200 lies at -0.6, and (-0.6 + 0.2) * 2.5 = -1. Scaling first would
    // give -1.3.
    m.transform((W - L - R) / W, (T + B - H) / H);
    m.scale(W / (R - L), H / (B - T));
    auto mapX = [&](float x) { return m.data()[0] * x + m.data()[3]; };
    // Picture rows count downwards but viewport y points up, hence the 1 - 2 * T / H below.
    auto mapY = [&](float y) { return m.data()[5] * y + m.data()[7]; };
    EXPECT_NEAR(mapX(2 * L / W - 1), -1.0f, 1e-5);
    EXPECT_NEAR(mapX(2 * R / W - 1), 1.0f, 1e-5);
    EXPECT_NEAR(mapY(1 - 2 * T / H), 1.0f, 1e-5);
    EXPECT_NEAR(mapY(1 - 2 * B / H), -1.0f, 1e-5);
    // Translation sits in elements 3 and 7 here; transposed it moves to 12 and 13, where OpenGL's
    // column-major matrices hold it.
    const kv_matrix t = m.transpose();
    EXPECT_EQ(t.data()[12], m.data()[3]);
    EXPECT_EQ(t.data()[13], m.data()[7]);
}

struct ColorCase {
    const char *name;
    bool hd;
    uint8_t y, u, v;
};

class YuvColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(YuvColor, cpu_conversion_follows_the_limited_range_formula)
{
    const ColorCase &c = GetParam();
    // The range keeps its default, which has to mean limited for the expected values to fit.
    kv_render::YuvColor col;
    col.standard = c.hd ? kv_render::YuvStandard::Bt709 : kv_render::YuvStandard::Bt601;
    uint8_t rgb[3];
    kv_render::yuvToRgb(col, c.y, c.u, c.v, rgb);
    const auto want = rtest::limitedRangeRgb(c.hd, c.y, c.u, c.v);
    // The expected value is an unrounded double and the result a byte, so one step of difference
    // is allowed.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb[i], want[size_t(i)], 1.0) << "component " << i;
}

// below_black checks the clamp: Y = 0 gives about -18.6, which must become 0 and not wrap to a
// bright value.
INSTANTIATE_TEST_SUITE_P(Tables, YuvColor,
                         ::testing::Values(ColorCase{"black_601", false, 16, 128, 128},
                                           ColorCase{"white_601", false, 235, 128, 128},
                                           ColorCase{"red_601", false, 81, 90, 240},
                                           ColorCase{"green_709", true, 173, 42, 26},
                                           ColorCase{"blue_709", true, 32, 240, 118},
                                           ColorCase{"below_black", false, 0, 128, 128},
                                           ColorCase{"grey_709", true, 126, 128, 128}),
                         [](const ::testing::TestParamInfo<ColorCase> &i) { return std::string(i.param.name); });

// Standard definition takes BT.601, and 720 lines already count as HD; sizes in between are not
// pinned down here.
TEST(YuvColor, standard_follows_the_picture_size)
{
    EXPECT_EQ(kv_render::yuvColorForSize(704, 576).standard, kv_render::YuvStandard::Bt601);
    EXPECT_EQ(kv_render::yuvColorForSize(1280, 720).standard, kv_render::YuvStandard::Bt709);
    EXPECT_EQ(kv_render::yuvColorForSize(1920, 1080).range, kv_render::YuvRange::Limited);
}

} // namespace
