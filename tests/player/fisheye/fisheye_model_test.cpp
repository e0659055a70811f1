// The fisheye corrector without GL: model table, default attribute blocks of
// every combination, clamps of written blocks, PTZ steps and cruise, mode
// changes, kept blocks and the C interface's answers.
#include "FishCorrect.h"
#include "FishEyeApi.h"
#include "FishEyeCtrl.h"
#include "FishModel.h"
#include "KvCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace kvfish;

namespace {

// Also used with values such as 41 and -1, which no combination has, to test how they are
// answered.
kvFISHEYE_COMB_TYPE_E comb(int c)
{
    return static_cast<kvFISHEYE_COMB_TYPE_E>(c);
}

// Builds the block from the model table alone, without a corrector, so it is the untouched default
// to compare with or to alter.
kvFISHEYE_ATTR_S defaultOf(int c)
{
    ModelTable t;
    fishCreateModelTable(t);
    kvFISHEYE_ATTR_S b;
    defaultBlock(t, c, b);
    return b;
}

// A corrector in a combination with a drawing area of 400 x 300.
struct Corrector {
    // Belongs to this struct: created in the constructor, released in the destructor. The area of
    // 400 x 300 matters to tests of limits that depend on its size.
    CFishCorrect *c = nullptr;
    explicit Corrector(int combination)
    {
        c = static_cast<CFishCorrect *>(fishEyeCreate());
        fishEyeSetMode(c, comb(combination));
        c->setDrawingArea(kvFISH_RENDER_RANGE_S{0, 0, 400, 300});
    }
    ~Corrector()
    {
        void *h = c;
        fishEyeRealese(&h);
    }
    kvFISHEYE_ATTR_S block()
    {
        kvFISHEYE_ATTR_S b;
        fishEyeGetParam(c, &b);
        return b;
    }
};

TEST(FisheyeModelTable, sub_view_counts_of_every_combination)
{
    const std::set<int> one = {0, 1, 2, 3, 4, 13, 14, 15, 16, 17, 25, 26, 27, 33, 34, 35};
    const std::set<int> two = {5, 7, 19};
    const std::set<int> four = {6, 8, 11, 18, 20, 23, 28, 29, 31, 36, 37, 39};
    const std::set<int> seven = {9, 21};
    const std::set<int> nine = {10, 12, 22, 24, 30, 32, 38, 40};
    for (int c = 0; c <= 40; ++c) {
        // A combination that stands in none of the first four sets counts as nine, and the second
        // check then demands that it is listed in nine. A number forgotten in the sets is thus
        // noticed.
        int expected = one.count(c) ? 1 : two.count(c) ? 2 : four.count(c) ? 4 : seven.count(c) ? 7 : 9;
        EXPECT_EQ(fishEyeGetChn(comb(c)), expected) << "combination " << c;
        EXPECT_TRUE(nine.count(c) || expected != 9) << c;
    }
    EXPECT_EQ(fishEyeGetChn(comb(41)), 0);
    EXPECT_EQ(fishEyeGetChn(comb(-1)), 0);
}

TEST(FisheyeModelTable, mount_follows_the_value_range)
{
    for (int c = 0; c <= 40; ++c) {
        // The mount depends on the number alone: 0 to 12, 13 to 24, 25 to 32 and 33 to 40.
        // Inserting a combination in the middle would shift the mounts of those after it.
        const int expected = c <= 12 ? 0 : c <= 24 ? 1 : c <= 32 ? 2 : 3;
        EXPECT_EQ(fishCombType2MountMode(c), expected) << c;
    }
    testing::internal::CaptureStdout();
    // 41 is the first value past the table. It gets 4, one more than the last mount, and a line on
    // stdout.
    EXPECT_EQ(fishCombType2MountMode(41), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fish Mount Mode is incorrect!\n");
}

// Every default block: identity, models in model order, viewports inside the
// area (with the 0.002 overlap), overview fields and projections.
TEST(FisheyeDefaults, every_combination_is_consistent)
{
    ModelTable t;
    fishCreateModelTable(t);
    for (int c = 0; c <= 40; ++c) {
        SCOPED_TRACE(c);
        const kvFISHEYE_ATTR_S b = defaultOf(c);
        EXPECT_EQ(b.eCombType, c);
        EXPECT_EQ(b.eMountMode, fishCombType2MountMode(c));
        ASSERT_EQ(b.u8ChnNum, fishGetChn(t, c));
        int ptz = 0;
        int previousModel = 0;
        for (int k = 0; k < b.u8ChnNum; ++k) {
            const kvFISHEYE_CHN_S &s = b.astChn[k];
            // Model numbers may repeat but not fall from one sub-view to the next. The overview is
            // looked for as the last sub-view further down, which rests on this order.
            EXPECT_GE(s.eModel, previousModel);
            previousModel = s.eModel;
            EXPECT_GE(s.fX, 0.0f);
            EXPECT_GE(s.fY, 0.0f);
            EXPECT_LE(s.fX + s.fW, 1.0021f);
            EXPECT_LE(s.fY + s.fH, 1.0021f);
            EXPECT_FLOAT_EQ(s.stRoam.fZoom, 1.0f);
            EXPECT_EQ(s.stOrtho.n, -10.0f);
            EXPECT_EQ(s.stOrtho.f, 100.0f);
            if (s.eModel == KV_FISH_MODEL_PTZ)
                ++ptz;
        }
        // Three kinds of combination: without PTZ there is no overview and the index stays 0; with
        // nothing but PTZ the index is 9, one past the highest possible sub-view; a mixture has
        // its overview in the last sub-view.
        if (ptz == 0) {
            EXPECT_EQ(b.bHasOverview, 0);
            EXPECT_EQ(b.u8OverviewChn, 0);
        } else if (ptz == b.u8ChnNum) {
            EXPECT_EQ(b.bHasOverview, 0);
            EXPECT_EQ(b.u8OverviewChn, 9);
            EXPECT_EQ(b.eOverviewModel, 11);
        } else {
            EXPECT_EQ(b.bHasOverview, 1);
            const int o = b.u8OverviewChn;
            EXPECT_EQ(o, b.u8ChnNum - 1);
            EXPECT_EQ(b.eOverviewModel, b.astChn[o].eModel);
            // The program that draws the footprints depends on the overview's model: 1 takes
            // program 3, 2 takes program 2 and the rest take 1.
            const int program = b.eOverviewModel == 1 ? 3 : b.eOverviewModel == 2 ? 2 : 1;
            EXPECT_EQ(b.eRangeProgram, program);
        }
    }
}

TEST(FisheyeDefaults, four_ptz_on_the_ceiling)
{
    const kvFISHEYE_ATTR_S b = defaultOf(6);
    const float pans[4] = {-45, 45, 135, 225};
    // Viewports count from the bottom left, so sub-views 0 and 1 form the lower row. Each is 0.002
    // larger than half the area and overlaps its neighbour.
    const float xy[4][2] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(b.astChn[k].stRoam.fPan, pans[k]);
        EXPECT_FLOAT_EQ(b.astChn[k].stRoam.fTilt, 30);
        EXPECT_FLOAT_EQ(b.astChn[k].fX, xy[k][0]);
        EXPECT_FLOAT_EQ(b.astChn[k].fY, xy[k][1]);
        EXPECT_FLOAT_EQ(b.astChn[k].fW, 0.502f);
        EXPECT_FLOAT_EQ(b.astChn[k].fH, 0.502f);
        EXPECT_FLOAT_EQ(b.astChn[k].fRotate, 180);
    }
    EXPECT_EQ(b.u8OverviewChn, 9);
    EXPECT_EQ(b.eOverviewModel, 11);
}

TEST(FisheyeDefaults, four_ptz_on_the_wall_sit_on_a_circle)
{
    const kvFISHEYE_ATTR_S b = defaultOf(28);
    const float angles[4] = {-45, 45, 135, 225};
    for (int k = 0; k < 4; ++k) {
        // On the wall, pan and tilt are the two coordinates of a point 30 degrees from the centre.
        // For -45 that is a pan of -21.2 and a tilt of 21.2.
        const double a = angles[k] * 3.14159265358979 / 180.0;
        EXPECT_NEAR(b.astChn[k].stRoam.fPan, 30 * std::sin(a), 1e-4);
        EXPECT_NEAR(b.astChn[k].stRoam.fTilt, 30 * std::cos(a), 1e-4);
    }
}

TEST(FisheyeDefaults, panorama_with_six_ptz_takes_the_bottom_strip)
{
    const kvFISHEYE_ATTR_S b = defaultOf(9);
    EXPECT_EQ(b.astChn[6].eModel, KV_FISH_MODEL_PANORAMA_360);
    EXPECT_FLOAT_EQ(b.astChn[6].fX, 0);
    EXPECT_FLOAT_EQ(b.astChn[6].fY, 0);
    EXPECT_FLOAT_EQ(b.astChn[6].fW, 1);
    EXPECT_FLOAT_EQ(b.astChn[6].fH, 0.34f);
    // The first PTZ window sits at the top right, above the strip that the panorama fills to a
    // height of 0.34.
    EXPECT_NEAR(b.astChn[0].fX, 2.0f / 3, 1e-6);
    EXPECT_NEAR(b.astChn[0].fY, 0.67f, 1e-6);
    EXPECT_EQ(b.u8OverviewChn, 6);
    // 60 degrees apart, starting at -30
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fPan, -30);
    // -30 + 5 * 60 = 270; the pan is not folded back below 180.
    EXPECT_FLOAT_EQ(b.astChn[5].stRoam.fPan, 270);
}

TEST(FisheyeDefaults, nine_views_put_the_overview_in_the_centre)
{
    const kvFISHEYE_ATTR_S b = defaultOf(12);
    EXPECT_EQ(b.astChn[8].eModel, KV_FISH_MODEL_CIRCLE);
    EXPECT_FLOAT_EQ(b.astChn[8].fX, 1.0f / 3);
    EXPECT_FLOAT_EQ(b.astChn[8].fY, 1.0f / 3);
    // Sub-view 4 takes the top right cell of the 3 x 3 grid, so the order of the indices does not
    // simply run through rows.
    EXPECT_FLOAT_EQ(b.astChn[4].fX, 2.0f / 3);
    EXPECT_FLOAT_EQ(b.astChn[4].fY, 2.0f / 3);
    EXPECT_EQ(b.eRangeProgram, KV_FISH_PROG_RANGE_CIRCLE);
}

TEST(FisheyeDefaults, cylinder_projection_and_rotation)
{
    const kvFISHEYE_ATTR_S ceiling = defaultOf(2);
    // The default rotation of a cylinder depends on its combination: 210 on the ceiling, 30 for 15
    // and none for 16.
    EXPECT_FLOAT_EQ(ceiling.astChn[0].fRotate, 210);
    EXPECT_FLOAT_EQ(ceiling.astChn[0].stOrtho.l, -1.5f);
    EXPECT_FLOAT_EQ(ceiling.astChn[0].stOrtho.r, 1.5f);
    EXPECT_FLOAT_EQ(ceiling.astChn[0].stOrtho.b, -1.4f);
    EXPECT_FLOAT_EQ(ceiling.astChn[0].stOrtho.t, 1.4f);
    EXPECT_FLOAT_EQ(defaultOf(15).astChn[0].fRotate, 30);
    EXPECT_FLOAT_EQ(defaultOf(16).astChn[0].fRotate, 0);   // desktop panorama
    EXPECT_FLOAT_EQ(defaultOf(5).astChn[0].fX, 0);
    EXPECT_FLOAT_EQ(defaultOf(5).astChn[1].fX, 0.5f);      // side by side
    EXPECT_FLOAT_EQ(defaultOf(7).astChn[1].fY, 0.5f);      // stacked
    EXPECT_FLOAT_EQ(defaultOf(7).astChn[1].fW, 1.002f);
}

// The fields with a leading e are the values expected after the write; those without it are the
// ones written to the given sub-view.
struct ClampCase {
    int comb;
    int view;
    float pan, tilt, zoom;
    float ePan, eTilt, eZoom;
};

class FisheyeClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(FisheyeClamp, written_views_are_limited)
{
    const ClampCase &k = GetParam();
    Corrector c(k.comb);
    kvFISHEYE_ATTR_S b = c.block();
    b.astChn[k.view].stRoam.fPan = k.pan;
    b.astChn[k.view].stRoam.fTilt = k.tilt;
    b.astChn[k.view].stRoam.fZoom = k.zoom;
    // Values out of range do not make the write fail: it answers 1 and limits them. Refusal is
    // kept for blocks whose layout does not fit.
    ASSERT_EQ(fishEyeSetParam(c.c, &b), 1);
    // the caller's copy is clamped too
    EXPECT_NEAR(b.astChn[k.view].stRoam.fPan, k.ePan, 1e-3);
    const kvFISHEYE_ATTR_S s = c.block();
    EXPECT_NEAR(s.astChn[k.view].stRoam.fPan, k.ePan, 1e-3);
    EXPECT_NEAR(s.astChn[k.view].stRoam.fTilt, k.eTilt, 1e-3);
    EXPECT_NEAR(s.astChn[k.view].stRoam.fZoom, k.eZoom, 1e-3);
}

// Limits depend on model, mount and zoom. Radius example: (60, 80) has length 100, so both values
// are scaled by 55 / 100 to (33, 44). Circle example: at zoom 2 the 400 x 300 area leaves 400 * (2
// - 1) of pan and 300 * (2 - 1) of tilt, and at zoom 1 nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FisheyeClamp,
    ::testing::Values(
        ClampCase{6, 0, 10, 70, 1, 10, 55, 1},      // ceiling PTZ tilt limited to 55
        ClampCase{6, 1, 10, 0, 1, 10, 1, 1},        // ... and at least 1
        ClampCase{28, 0, 60, 0, 1, 55, 0, 1},       // wall PTZ kept within radius 55
        ClampCase{28, 0, 30, 40, 1, 30, 40, 1},     // radius 50: unchanged
        ClampCase{28, 1, 60, 80, 1, 33, 44, 1},     // radius 100 pulled back along the ray
        ClampCase{6, 2, 0, 30, 5, 0, 30, 4},        // zoom at most 4
        ClampCase{6, 3, 0, 30, 0.5f, 0, 30, 1},     // zoom at least 1
        ClampCase{27, 0, 20, 20, 3, 0, 0, 1},       // 180 panorama does not move
        ClampCase{3, 0, 20, 20, 3, 20, 0, 1},       // 360 panorama alone turns
        ClampCase{7, 1, 20, 20, 3, 0, 0, 1},        // 360 panorama beside a PTZ does not
        ClampCase{2, 0, 5, -50, 2, 5, -40, 2},      // cylinder tilt in [-40, 0]
        ClampCase{2, 0, 5, 10, 2, 5, 0, 2},
        ClampCase{1, 0, 0, 50, 1, 0, 30, 1},        // VR ceiling tilt in [0, R], R = 30 at zoom 1
        ClampCase{1, 0, 0, 50, 4, 0, 50, 4},        // R = 55 at zoom 4
        ClampCase{14, 0, 0, 20, 1, 0, 0, 1},        // VR desktop tilt in [-R, 0]
        ClampCase{26, 0, 40, 0, 1, 30, 0, 1},       // VR wall within radius R
        ClampCase{0, 0, 900, -900, 2, 400, -300, 2},// circle: pan within W(z-1), tilt within H(z-1)
        ClampCase{0, 0, 50, 50, 1, 0, 0, 1}));

TEST(FisheyeSetParam, refuses_blocks_of_another_layout)
{
    Corrector c(6);
    // Each of the three blocks breaks the match in its own way: another combination, another
    // count, another mount. One mismatch is enough for a refusal, and then none of the block is
    // taken, as the unchanged pan below shows.
    kvFISHEYE_ATTR_S other = defaultOf(8);
    other.astChn[0].stRoam.fPan = 99;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.c->fishSetParam(&other));
    kvFISHEYE_ATTR_S wrongCount = c.block();
    wrongCount.u8ChnNum = 9;
    EXPECT_FALSE(c.c->fishSetParam(&wrongCount));
    kvFISHEYE_ATTR_S wrongMount = c.block();
    wrongMount.eMountMode = 2;
    EXPECT_FALSE(c.c->fishSetParam(&wrongMount));
    const std::string refusal = "fishSetParam Illegal Parameter Set!\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal + refusal + refusal);
    EXPECT_FLOAT_EQ(c.block().astChn[0].stRoam.fPan, -45);
    // still usable: a fitting block is taken
    kvFISHEYE_ATTR_S ok = c.block();
    ok.astChn[0].stRoam.fPan = 12;
    EXPECT_TRUE(c.c->fishSetParam(&ok));
    EXPECT_FLOAT_EQ(c.block().astChn[0].stRoam.fPan, 12);
}

TEST(FisheyeModeChange, animation_is_armed_only_between_single_views_of_one_mount)
{
    struct Case {
        int from, to;
        bool armed;
    };
    // Arming needs one sub-view before and after, the same mount and a real change. Combination 4
    // is the exception: it has one sub-view on the ceiling, yet neither 3 to 4 nor 4 to 1 is
    // animated.
    const Case cases[] = {{1, 2, true}, {0, 1, true}, {3, 1, true}, {3, 4, false}, {4, 1, false},
                          {1, 14, false}, {1, 6, false}, {1, 1, false}, {13, 14, true}};
    for (const Case &k : cases) {
        Corrector c(k.from);
        fishEyeSetMode(c.c, comb(k.to));
        const kvFISHEYE_ATTR_S b = c.block();
        EXPECT_EQ(b.stDynamic.bActive != 0, k.armed) << k.from << "->" << k.to;
        if (k.armed) {
            EXPECT_EQ(b.stDynamic.bModeSwitch, 1);
            // The start keeps the model of the combination left behind, while the stored sub-view
            // already has the new one. The progress begins at 0 and moves on with drawn frames.
            EXPECT_EQ(b.stDynamic.stFrom.eModel, defaultOf(k.from).astChn[0].eModel);
            EXPECT_EQ(b.stDynamic.stTo.eModel, b.astChn[0].eModel);
            EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fZoom, 1);
            EXPECT_FLOAT_EQ(b.stDynamic.fProgress, 0);
        }
    }
}

TEST(FisheyeModeChange, change_ends_cruise_and_ptz_of_both_blocks)
{
    Corrector c(6);
    kvFISHEYE_ATTR_S b = c.block();
    b.stMove.s8CruiseChn = 2;
    b.stMove.s8PtzChn = 1;
    ASSERT_TRUE(c.c->fishSetParam(&b));
    // Going to 8 and back shows that the block of combination 6 also lost its cruise and PTZ
    // channels, not just the block that was entered.
    fishEyeSetMode(c.c, comb(8));
    fishEyeSetMode(c.c, comb(6));
    EXPECT_EQ(c.block().stMove.s8CruiseChn, 0);
    EXPECT_EQ(c.block().stMove.s8PtzChn, 0);
    EXPECT_EQ(c.c->fishGetChnNums(), 4);
    EXPECT_EQ(fishEyeGetChnNums(c.c), 4);
}

TEST(FisheyeModeChange, values_outside_the_table_are_refused)
{
    Corrector c(6);
    testing::internal::CaptureStdout();
    // A refused value answers 0 and the corrector stays in the combination it had.
    EXPECT_EQ(c.c->fishSetMode(41), 0);
    EXPECT_EQ(c.c->fishSetMode(-3), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.c->currentComb(), 6);
}

// One drawn frame without GL: the PTZ and cruise steps run, nothing is drawn.
void frame(Corrector &c)
{
    kvFISH_RENDER_RANGE_S range{0, 0, 400, 300};
    fishEyeCorrect(c.c, nullptr, nullptr, &range);
}

// A request with start set holds the command: each later frame applies it again until a request
// with start unset arrives.
_FISH_CONTROL_REQ_S_ ptzRequest(int cmd, float speed, float zoomDir, bool start)
{
    _FISH_CONTROL_REQ_S_ q{};
    q.eReqType = KV_FISH_REQ_PTZ;
    q.ptz.ePtzCmd = cmd;
    q.ptz.fSpeed = speed;
    q.ptz.fZoomDir = zoomDir;
    q.ptz.bStart = start;
    return q;
}

TEST(FisheyePtz, held_zoom_in_grows_by_half_a_step_per_frame_up_to_four)
{
    Corrector c(6);
    auto q = ptzRequest(KV_FISH_PTZ_ZOOM_IN, 0.5f, 1.0f, true);
    EXPECT_TRUE(fishEyeUIControl(c.c, q));
    // The corrector fills the size of its drawing area into the caller's request.
    EXPECT_EQ(q.nWinW, 400);
    EXPECT_EQ(q.nWinH, 300);
    EXPECT_EQ(c.block().stMove.s8PtzChn, 1);  // selected sub-view 0
    // The step is half of fZoomDir and not derived from the speed: the later test with speed 1
    // also moves by 0.5. The repeated 4.0 shows that a held command rests at the limit.
    const float expected[] = {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.0f};
    for (float z : expected) {
        frame(c);
        EXPECT_FLOAT_EQ(c.block().astChn[0].stRoam.fZoom, z);
    }
    auto stop = ptzRequest(KV_FISH_PTZ_ZOOM_IN, 0.5f, 1.0f, false);
    fishEyeUIControl(c.c, stop);
    frame(c);
    EXPECT_EQ(c.block().stMove.s8PtzChn, 0);
}

TEST(FisheyePtz, direction_commands_move_by_the_speed_step)
{
    struct Case {
        int cmd;
        float dPan, dTilt;
    };
    // Commands 0 to 3 move along one axis and 4 to 7 along both. The speed of 3 is cut to 1, and a
    // tenth of it is the step of 0.1.
    const Case cases[] = {{0, -0.1f, 0}, {1, 0.1f, 0}, {2, 0, -0.1f}, {3, 0, 0.1f},
                          {4, -0.1f, -0.1f}, {5, 0.1f, -0.1f}, {6, -0.1f, 0.1f}, {7, 0.1f, 0.1f}};
    for (const Case &k : cases) {
        // A new corrector for each case, since a started command would go on moving the view in
        // the next one.
        Corrector c(6);
        const kvFISHEYE_ATTR_S before = c.block();
        auto q = ptzRequest(k.cmd, 3.0f /* limited to 1 */, 0, true);
        fishEyeUIControl(c.c, q);
        frame(c);
        const kvFISHEYE_ATTR_S after = c.block();
        EXPECT_NEAR(after.astChn[0].stRoam.fPan - before.astChn[0].stRoam.fPan, k.dPan, 1e-5) << k.cmd;
        EXPECT_NEAR(after.astChn[0].stRoam.fTilt - before.astChn[0].stRoam.fTilt, k.dTilt, 1e-5) << k.cmd;
    }
}

TEST(FisheyePtz, unknown_command_clears_the_ptz_channel)
{
    Corrector c(6);
    // The request is accepted as it comes; the command is found to be unknown when the frame tries
    // to carry it out, which is why stdout is captured around frame().
    auto q = ptzRequest(11, 1, 0, true);
    fishEyeUIControl(c.c, q);
    testing::internal::CaptureStdout();
    frame(c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "This PTZ Type is not exist!\n");
    EXPECT_EQ(c.block().stMove.s8PtzChn, 0);
}

TEST(FisheyePtz, zoom_with_the_wrong_sign_is_reported_and_applied)
{
    Corrector c(6);
    kvFISHEYE_ATTR_S b = c.block();
    b.astChn[0].stRoam.fZoom = 3;
    c.c->fishSetParam(&b);
    auto q = ptzRequest(KV_FISH_PTZ_ZOOM_IN, 1, -1, true);
    fishEyeUIControl(c.c, q);
    testing::internal::CaptureStdout();
    frame(c);
    // The message is a report and no refusal: the zoom still goes from 3 to 3 - 0.5 = 2.5.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "THIS Case The k must larger than 0!\n");
    EXPECT_FLOAT_EQ(c.block().astChn[0].stRoam.fZoom, 2.5f);
}

TEST(FisheyePtz, auto_scan_cruises_and_a_stop_ends_it)
{
    Corrector c(6);
    auto q = ptzRequest(KV_FISH_PTZ_AUTO_SCAN, 1.0f, 0, true);
    fishEyeUIControl(c.c, q);
    // A PTZ request is no touch: the cruise runs at once on the current
    // sub-view only after 1 s, so drive the steps directly.
    kvFISHEYE_ATTR_S b = c.block();
    const float pan = b.astChn[0].stRoam.fPan;
    // The second argument is the time since the last touch in seconds; above 1 the cruise may run.
    // The outcome is read from the corrector's own block, and b is refreshed before each call so
    // that the steps add up.
    EXPECT_TRUE(c.c->fishControlMove(&b, 2.0));
    const kvFISHEYE_ATTR_S s = c.block();
    // Channels count from 1 here too, so 1 means sub-view 0. This first call starts the cruise and
    // moves by the scan step of 0.1; the second moves by both, 0.2, which makes 0.3.
    EXPECT_EQ(s.stMove.s8CruiseChn, 1);
    // one cruise step from the scan command itself
    EXPECT_NEAR(s.astChn[0].stRoam.fPan, pan + 0.1f, 1e-5);
    b = s;
    c.c->fishControlMove(&b, 2.0);
    // now the cruise and the held scan command both step
    EXPECT_NEAR(c.block().astChn[0].stRoam.fPan, pan + 0.3f, 1e-5);
    // within 1 s of a touch of the cruising sub-view nothing moves
    b = c.block();
    c.c->fishControlMove(&b, 0.5);
    EXPECT_NEAR(c.block().astChn[0].stRoam.fPan, pan + 0.3f, 1e-5);

    auto stop = ptzRequest(KV_FISH_PTZ_AUTO_SCAN, 1.0f, 0, false);
    fishEyeUIControl(c.c, stop);
    // The stop request clears the cruise by itself, without waiting for a frame.
    EXPECT_EQ(c.block().stMove.s8CruiseChn, 0);
    b = c.block();
    c.c->fishControlMove(&b, 2.0);
    EXPECT_NEAR(c.block().astChn[0].stRoam.fPan, pan + 0.3f, 1e-5);
}

TEST(FisheyeCruise, wall_ptz_cruise_bounces_at_55)
{
    kvFISHEYE_ATTR_S b = defaultOf(28);
    b.astChn[0].stRoam.fPan = 54.9f;
    b.stMove.fStep = 0.5f;
    // The step is made first and may overshoot: 54.9 + 0.5 = 55.4. The next call finds the pan
    // beyond 55, turns the step to -0.5 and comes back to 54.9.
    cruiseStep(b, 0);
    EXPECT_NEAR(b.astChn[0].stRoam.fPan, 55.4f, 1e-4);
    cruiseStep(b, 0);
    EXPECT_FLOAT_EQ(b.stMove.fStep, -0.5f);
    EXPECT_NEAR(b.astChn[0].stRoam.fPan, 54.9f, 1e-4);
    kvFISHEYE_ATTR_S panorama = defaultOf(27);  // 180 panorama does not move
    panorama.stMove.fStep = 1;
    cruiseStep(panorama, 0);
    EXPECT_FLOAT_EQ(panorama.astChn[0].stRoam.fPan, 0);
}

TEST(FisheyeEvents, event_requests_are_carried_out_and_answer_false)
{
    Corrector c(6);
    _FISH_CONTROL_REQ_S_ q{};
    q.eReqType = KV_FISH_REQ_EVENT;
    q.nChn = 2;
    q.event.eEvent = KV_FISH_EVENT_SNAPSHOT;
    q.event.eSnapType = 3;
    std::strcpy(q.event.szPath, "/tmp/shot.png");
    // False is no sign of failure for event requests: the block read afterwards shows that the
    // snapshot was entered. Callers have to look at the block to learn the outcome.
    EXPECT_FALSE(fishEyeUIControl(c.c, q));
    kvFISHEYE_ATTR_S b = c.block();
    EXPECT_EQ(b.u8CurChn, 2);
    EXPECT_EQ(b.astChnEvent[2].bSnapReq, 1);
    EXPECT_EQ(b.astChnEvent[2].eSnapType, 3);
    EXPECT_STREQ(b.astChnEvent[2].szSnapPath, "/tmp/shot.png");

    q.event.eEvent = KV_FISH_EVENT_PREVIEW;
    // The request carries no wanted state: each one flips the preview, so sending the same one
    // twice ends where it began.
    EXPECT_FALSE(fishEyeUIControl(c.c, q));
    EXPECT_EQ(c.block().astChnEvent[2].bPreview, 1);
    EXPECT_FALSE(fishEyeUIControl(c.c, q));
    EXPECT_EQ(c.block().astChnEvent[2].bPreview, 0);

    q.event.eEvent = KV_FISH_EVENT_CHN_SELECT;
    // The field is written back as a result. 77 is no sub-view and comes back as 0.
    q.event.u8Chn = 77;
    EXPECT_FALSE(fishEyeUIControl(c.c, q));
    EXPECT_EQ(q.event.u8Chn, 0);
}

TEST(FisheyeEvents, snapshot_of_a_missing_sub_view_is_refused)
{
    Corrector c(6);
    char path[] = "/tmp/x.png";
    // Combination 6 has the sub-views 0 to 3. Index 4 would fit into the nine slots of the block
    // but has no view, so it is refused like 9 and -1.
    EXPECT_EQ(SnapShotEvent(c.c, 9, path, KV_FISH_SNAP_DEFAULT), 0);
    EXPECT_EQ(SnapShotEvent(c.c, 4, path, KV_FISH_SNAP_DEFAULT), 0);
    EXPECT_EQ(SnapShotEvent(c.c, -1, path, KV_FISH_SNAP_DEFAULT), 0);
    EXPECT_EQ(SnapShotEvent(c.c, 3, path, KV_FISH_SNAP_DEFAULT), 1);
}

// A snapshot's path goes into its 256-byte field (255 and the terminator)
// whole or not at all: 名 or 😀 of 254 and 255 bytes are kept whole, one
// byte more is refused and leaves the sub-view's request as it was, where
// it was cut (inside a letter) and the picture named another file. A request
// whose path fills its field without its end is not carried out.
TEST(FisheyeEvents, a_snapshot_path_is_taken_whole_or_refused)
{
    constexpr std::size_t kRoom = 255;
    for (const std::string &letter : {std::string("\xe5\x90\x8d"), std::string("\xf0\x9f\x98\x80")}) {
        for (std::size_t bytes : {kRoom - 1, kRoom, kRoom + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            std::string path = "/tmp/";
            while (path.size() + letter.size() <= bytes)
                path += letter;
            // Fills the gap behind "/tmp/" so that the total is exact and the last letter ends at
            // the end of the path. For 256 bytes of 3-byte letters: 5 + 83 * 3 = 254, hence two
            // 'a'. Cutting at 255 would then split the last letter.
            path.insert(5, bytes - path.size(), 'a');
            ASSERT_EQ(path.size(), bytes);
            Corrector c(6);
            const int r = SnapShotEvent(c.c, 3, &path[0], KV_FISH_SNAP_DEFAULT);
            const kvFISHEYE_ATTR_S b = c.block();
            if (bytes > kRoom) {
                EXPECT_EQ(r, 0);
                EXPECT_EQ(b.astChnEvent[3].bSnapReq, 0);
                EXPECT_EQ(b.astChnEvent[3].szSnapPath[0], '\0');
                continue;
            }
            EXPECT_EQ(r, 1);
            EXPECT_EQ(b.astChnEvent[3].bSnapReq, 1);
            EXPECT_EQ(std::string(b.astChnEvent[3].szSnapPath), path);
        }
    }
    Corrector c(6);
    _FISH_CONTROL_REQ_S_ q{};
    q.eReqType = KV_FISH_REQ_EVENT;
    q.nChn = 2;
    q.event.eEvent = KV_FISH_EVENT_SNAPSHOT;
    // No terminator is left in the field, so reading it as a plain C string would run past its
    // end. Since events answer false in any case, the request flag in the block is what tells that
    // nothing was done.
    std::memset(q.event.szPath, 'p', sizeof q.event.szPath);
    EXPECT_FALSE(fishEyeUIControl(c.c, q));
    EXPECT_EQ(c.block().astChnEvent[2].bSnapReq, 0);
}

TEST(FisheyeKeptBlock, fitting_block_is_used_and_others_keep_the_default)
{
    void *h = fishEyeCreate();
    kvFISHEYE_ATTR_S kept = defaultOf(6);
    kept.astChn[1].stRoam.fPan = 77;
    kept.astChn[1].stRoam.fTilt = 90;  // clamped to 55 on the way in
    kept.u8SelChn = 200;               // damaged index
    kept.stMove.s8PtzChn = 40;
    // A kept block passes the same limits as a written one, and indices outside the layout fall
    // back to 0 instead of making the whole block unusable.
    EXPECT_EQ(fishEyeInitV1(h, nullptr, &kept, comb(6)), 1);
    fishEyeSetMode(h, comb(6));
    kvFISHEYE_ATTR_S b;
    fishEyeGetParam(h, &b);
    EXPECT_FLOAT_EQ(b.astChn[1].stRoam.fPan, 77);
    EXPECT_FLOAT_EQ(b.astChn[1].stRoam.fTilt, 55);
    EXPECT_EQ(b.u8SelChn, 0);
    EXPECT_EQ(b.stMove.s8PtzChn, 0);

    // The block names combination 8 while it is offered for 6. Neither it nor the garbage may
    // touch what is stored: sub-view 0 keeps its default -45, and sub-view 1 the 77 from the first
    // block.
    kvFISHEYE_ATTR_S wrong = defaultOf(8);  // claims combination 8
    wrong.astChn[0].stRoam.fPan = 11;
    testing::internal::CaptureStdout();
    fishEyeInitV1(h, nullptr, &wrong, comb(6));
    kvFISHEYE_ATTR_S garbage;
    std::memset(&garbage, 0xA5, sizeof(garbage));
    fishEyeInitV1(h, nullptr, &garbage, comb(6));
    testing::internal::GetCapturedStdout();
    fishEyeGetParam(h, &b);
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fPan, -45);
    EXPECT_FLOAT_EQ(b.astChn[1].stRoam.fPan, 77);

    kvFISHEYE_ATTR_S out;
    // Hands the current block to the caller while releasing the handle, so out can be kept after
    // the corrector is gone.
    fishEyeRealeseV1(&h, &out);
    EXPECT_EQ(out.eCombType, 6);
    EXPECT_FLOAT_EQ(out.astChn[1].stRoam.fPan, 77);
}

TEST(FisheyeCInterface, null_handle_answers_zero)
{
    kvFISHEYE_ATTR_S b{};
    kvFISHEYE_INITANGLE_S a{};
    uint8_t chn = 0;
    _FISH_CONTROL_REQ_S_ q{};
    char path[4] = "p";
    EXPECT_EQ(fishEyeInitV1(nullptr, nullptr, nullptr, comb(0)), 0);
    EXPECT_EQ(fishEyeSetMode(nullptr, comb(0)), 0);
    EXPECT_EQ(fishEyeGetParam(nullptr, &b), 0);
    EXPECT_EQ(fishEyeSetParam(nullptr, &b), 0);
    EXPECT_EQ(fishEyeCorrect(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(fishGetImage(nullptr, nullptr), 0);
    EXPECT_EQ(fishSetInitAngle(nullptr, &a), 0);
    EXPECT_EQ(fishGetInitAngle(nullptr, &a), 0);
    EXPECT_FALSE(fishEyeUIControl(nullptr, q));
    EXPECT_EQ(ChnSelectEvent(nullptr, chn), 0);
    EXPECT_EQ(SnapShotEvent(nullptr, 0, path, KV_FISH_SNAP_DEFAULT), 0);
    EXPECT_EQ(PreivewControlEvent(nullptr, 0, true), 0);
    EXPECT_EQ(fishEyeSetPlaneTextures(nullptr, 1, 2, 3), 0);
    EXPECT_EQ(fishEyeGetChnNums(nullptr), 0);
    // Both forms of "nothing" must be bearable for the release: no address at all, and the address
    // of a null handle.
    fishEyeRealeseV1(nullptr, &b);
    void *none = nullptr;
    fishEyeRealeseV1(&none, &b);
}

TEST(FisheyeInitAngle, negative_rectangle_is_refused_and_angle_kept_off_the_wall)
{
    Corrector c(25);
    kvFISHEYE_INITANGLE_S a{};
    a.bEnable = 1;
    a.fX = 10;
    a.fY = 10;
    a.fW = 100;
    a.fH = 100;
    a.fAngle = 30;
    a.eMountMode = KV_FISH_MOUNT_WALL;
    fishSetInitAngle(c.c, &a);
    kvFISHEYE_INITANGLE_S got{};
    fishGetInitAngle(c.c, &got);
    EXPECT_FLOAT_EQ(got.fAngle, 30);
    a.fAngle = 50;
    a.eMountMode = KV_FISH_MOUNT_CEILING;
    fishSetInitAngle(c.c, &a);
    fishGetInitAngle(c.c, &got);
    // The new mount is stored but the angle of 50 is not: the angle is taken over for the wall
    // mount and keeps its last value of 30 otherwise.
    EXPECT_FLOAT_EQ(got.fAngle, 30);
    EXPECT_EQ(got.eMountMode, KV_FISH_MOUNT_CEILING);
    a.fW = -1;
    testing::internal::CaptureStdout();
    fishSetInitAngle(c.c, &a);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Set InitAngle Illegal Para!(x,y,w,h)->(10.000000,10.000000,-1.000000,100.000000)\n");
    // The commas that part the values stay the only ones in a language
    // that writes a decimal comma.
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    // A value with a fraction makes a decimal comma visible: it would print as 2,500000 and be
    // read as two values. fW is still -1, so the call is refused and prints again.
    a.fX = 2.5f;
    testing::internal::CaptureStdout();
    fishSetInitAngle(c.c, &a);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Set InitAngle Illegal Para!(x,y,w,h)->(2.500000,10.000000,-1.000000,100.000000)\n");
}

TEST(FisheyeTimedCruise, highlighted_sub_view_moves_and_sleeps_after_a_touch)
{
    // The direction is shared by all TimedCruise objects, so a cruise that turned round in an
    // earlier test would otherwise make this one run backwards.
    TimedCruise::resetDirection();
    TimedCruise cruise;
    kvFISHEYE_ATTR_S b = defaultOf(6);
    b.u8SelChn = 1;
    cruise.setCruise(true, 1);
    cruise.step(b);
    EXPECT_FLOAT_EQ(b.astChn[1].stRoam.fPan, 45.5f);
    EXPECT_EQ(b.astChn[1].stRoam.bCruise, 1);
    EXPECT_EQ(b.astChn[0].stRoam.bCruise, 0);
    cruise.setSleep(1);
    cruise.step(b);
    EXPECT_FLOAT_EQ(b.astChn[1].stRoam.fPan, 45.5f);  // asleep for 3 s
    kvFISHEYE_ATTR_S pano = defaultOf(3);
    // A second object is used because the first is still asleep. The panorama moves the other way
    // from the PTZ window, by -0.5.
    TimedCruise p;
    p.setCruise(true, 0);
    p.step(pano);
    EXPECT_FLOAT_EQ(pano.astChn[0].stRoam.fPan, -0.5f);
}

} // namespace

#include "FishRender.h"

namespace {

TEST(FisheyeAnimation, mode_change_animates_over_fifty_frames)
{
    Corrector c(1);
    fishEyeSetMode(c.c, comb(2));  // VR to cylinder on the ceiling
    kvFISHEYE_ATTR_S b = c.block();
    ASSERT_EQ(b.stDynamic.bActive, 1);
    // Copied before the frames run, because the animation changes stTo: its rotation is 150 during
    // the animation, not the 210 the view ends with.
    const kvFISHEYE_CHN_S target = b.stDynamic.stTo;
    // 50 frames of 0.02 add up to just below 1 in float, so the animation is still active after
    // the last of them and one more frame has to end it.
    for (int f = 1; f <= 50; ++f) {
        prepareSubView(b, 0);
        ASSERT_EQ(b.stDynamic.bActive, 1) << "frame " << f;
        EXPECT_NEAR(b.stDynamic.fProgress, 0.02 * f, 1e-5);
        EXPECT_FLOAT_EQ(b.stDynamic.stTo.fRotate, 150);
    }
    EXPECT_LT(b.stDynamic.fProgress, 1.0f);
    prepareSubView(b, 0);  // the 51st frame ends it
    EXPECT_EQ(b.stDynamic.bActive, 0);
    EXPECT_EQ(b.stDynamic.bModeSwitch, 0);
    EXPECT_FLOAT_EQ(b.stDynamic.fProgress, 0);
    EXPECT_EQ(b.astChn[0].eModel, target.eModel);
    EXPECT_FLOAT_EQ(b.astChn[0].fRotate, 210);  // the cylinder's own rotation
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fZoom, 1);
}

TEST(FisheyeAnimation, interpolated_view_is_written_into_the_sub_view)
{
    kvFISHEYE_ATTR_S b = defaultOf(1);
    kvFISHEYE_DYNAMIC_S &d = b.stDynamic;
    d.bActive = 1;
    d.stFrom = b.astChn[0];
    d.stTo = b.astChn[0];
    d.stTo.stRoam.fZoom = 4;
    d.stTo.stRoam.fTilt = 20;
    d.fProgress = 0.25f;
    Pipeline p;
    Matrix4f t;
    rotMatrix(p, t, b.astChn[0].stRoam, d, KV_FISH_MOUNT_CEILING, 0);
    // A quarter of the way from 1 to 4: 1 + 0.25 * 3 = 1.75, and the tilt is a quarter of 20.
    // rotMatrix changes the sub-view passed to it, not just the matrix.
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fZoom, 1.75f);
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fTilt, 5);
}

TEST(FisheyeAnimation, still_cylinder_morphs_toward_the_flat_panorama_with_its_tilt)
{
    kvFISHEYE_ATTR_S b = defaultOf(2);
    b.astChn[0].stRoam.fTilt = -20;
    prepareSubView(b, 0);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.fRotate, 180);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stOrtho.l, -1);
    Pipeline p;
    Matrix4f t;
    EXPECT_FALSE(rotMatrix(p, t, b.astChn[0].stRoam, b.stDynamic, KV_FISH_MOUNT_CEILING, 0));
    // No animation was started here: the progress comes from the tilt, and -20 is half of the
    // range down to -40. The zoom follows it, 1 + 0.5 * 3 = 2.5.
    EXPECT_FLOAT_EQ(b.stDynamic.fProgress, 0.5f);
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fZoom, 2.5f);
}

TEST(FisheyeAnimation, vr_on_the_ceiling_asks_for_back_face_culling_outside_mode_switches)
{
    kvFISHEYE_ATTR_S b = defaultOf(1);
    prepareSubView(b, 0);
    Pipeline p;
    Matrix4f t;
    // The return value is the wish for culling. The second call differs from this one in
    // bModeSwitch alone, so that flag is what withdraws it.
    EXPECT_TRUE(rotMatrix(p, t, b.astChn[0].stRoam, b.stDynamic, KV_FISH_MOUNT_CEILING, 0));
    b.stDynamic.bModeSwitch = 1;
    EXPECT_FALSE(rotMatrix(p, t, b.astChn[0].stRoam, b.stDynamic, KV_FISH_MOUNT_CEILING, 0));
}

TEST(FisheyeDrawing, sub_view_viewports_are_truncated_pixels)
{
    kvEGL_INFO_S egl{};
    egl.x = 3;
    egl.y = 4;
    egl.width = 641;
    egl.height = 481;
    const kvFISHEYE_ATTR_S b = defaultOf(9);
    int vp[4];
    subViewViewport(egl, b.astChn[0], vp);
    // Fractions are cut and not rounded: the width is 0.33533335 * 641 = 214.95, which becomes
    // 214. Odd area sizes are used so that rounding would give other numbers.
    EXPECT_EQ(vp[0], 3 + static_cast<int>(2.0f / 3 * 641));
    EXPECT_EQ(vp[1], static_cast<int>(4 + 0.67f * 481));
    EXPECT_EQ(vp[2], static_cast<int>(0.33533335f * 641));
    EXPECT_EQ(vp[3], static_cast<int>(0.332f * 481));
    EXPECT_FLOAT_EQ(subViewColor(7)[0], 0.5f);
    EXPECT_FLOAT_EQ(subViewColor(8)[2], 1.0f);
}

} // namespace

#include "FishGL.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

TEST(FisheyeLoadFile, reads_whole_files_and_ranges_and_refuses_the_rest)
{
    // mkstemp writes the generated name into this array, so it has to be a modifiable buffer and
    // not a pointer to a literal.
    char path[] = "/tmp/fisheye_load_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abcdefgh", 8), 8);
    close(fd);

    // The arguments after the path are offset and length, and a length of 0 reads to the end of
    // the file. The result is terminated, allocated with malloc and owned by the caller, who has
    // to free it.
    char *all = KV_COMMON_LoadFile(path, 0, 0, "rb");
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all, "abcdefgh");
    std::free(all);
    char *part = KV_COMMON_LoadFile(path, 2, 3, "rb");
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "cde");
    std::free(part);
    char *rest = KV_COMMON_LoadFile(path, 5, 0, "rb");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "fgh");
    std::free(rest);
    // A range that reaches past the end is refused and not shortened: 4 + 10 exceeds the 8 bytes
    // written.
    EXPECT_EQ(KV_COMMON_LoadFile(path, 4, 10, "rb"), nullptr);  // past the end
    EXPECT_EQ(KV_COMMON_LoadFile(path, -1, 2, "rb"), nullptr);
    std::remove(path);

    testing::internal::CaptureStderr();
    EXPECT_EQ(KV_COMMON_LoadFile("/nonexistent/fisheye.txt", 0, 0, "rb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can not open file: /nonexistent/fisheye.txt\n");
}

// No native display exists here (the view owns the context); a native window
// record given back is freed (a leak check sees it otherwise).
TEST(FisheyeNative, there_is_no_display_and_a_window_record_is_freed)
{
    EXPECT_EQ(KV_COMMON_CreateNativeDisplay(), 0);
    KV_COMMON_DestroyNativeDisplay();
    // The function takes over the record and frees it, so it must come from malloc and not be used
    // afterwards. Null is accepted.
    KV_COMMON_DestroyNativeWindow(std::malloc(64));
    KV_COMMON_DestroyNativeWindow(nullptr);
}

TEST(FisheyeShaders, colour_conversion_comes_from_the_shared_renderer_code)
{
    // Programs 0 and 5 convert with the renderers' one YUV conversion.
    for (int program : {0, 5}) {
        const std::string fs = kvfish::fragmentShaderSource(program);
        EXPECT_NE(fs.find("kv_yuv_to_rgb"), std::string::npos) << program;
        EXPECT_NE(fs.find("uniform mat3 kv_yuv_matrix"), std::string::npos) << program;
        // A literal coefficient in the source would mean a second conversion beside the shared
        // one, whose matrix arrives as a uniform.
        EXPECT_EQ(fs.find("1.13983"), std::string::npos) << program;
    }
    // rfind with position 0 is a test for "starts with". GLSL wants the version directive ahead of
    // all other statements, so nothing may be put in front of the source.
    for (int program = 0; program < kProgramCount; ++program)
        EXPECT_EQ(std::string(kvfish::vertexShaderSource(program)).rfind("#version 150", 0), 0u) << program;
}

} // namespace

namespace {

// The block is kept byte for byte by the player: fields sit where the stored
// format has them.
TEST(FisheyeBlockLayout, fields_sit_at_their_stored_offsets)
{
    kvFISHEYE_ATTR_S b;
    // Zeroing first makes each value found below come from one of the assignments and not from
    // leftover memory.
    std::memset(&b, 0, sizeof(b));
    b.astChn[8].fRotate = 1.5f;
    b.astChn[3].stRoam.bCruise = 7;
    b.stMove.s8PtzChn = 5;
    b.stDynamic.stTo.stRoam.fZoom = 2.5f;
    b.astChnEvent[8].bPreview = 9;
    const auto *bytes = reinterpret_cast<const uint8_t *>(&b);
    float f = 0;
    // 12 bytes come before the nine sub-views of 76 bytes each, which therefore end at 12 + 9 * 76
    // = 696, where stMove begins. A field added or widened anywhere before these offsets makes
    // stored blocks unreadable.
    std::memcpy(&f, bytes + 12 + 8 * 76 + 68, 4);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_EQ(bytes[12 + 3 * 76 + 4 + 13], 7);
    EXPECT_EQ(bytes[696 + 33], 5);
    std::memcpy(&f, bytes + 776 + 76 + 4 + 8, 4);
    EXPECT_FLOAT_EQ(f, 2.5f);
    // The event records start at 936 and take 264 bytes each; the preview flag is byte 261 of a
    // record, behind the 256 bytes of the path and the fields next to it.
    EXPECT_EQ(bytes[936 + 8 * 264 + 261], 9);
    EXPECT_EQ(sizeof(b), 3344u);
}

} // namespace
