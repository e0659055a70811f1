// Mouse and PTZ interaction of the fisheye corrector, through the same
// request path the player uses (fishEyeUIControl), without GL.
#include "FishCorrect.h"
#include "FishEyeApi.h"
#include "FishEyeCtrl.h"
#include "FishMath.h"
#include "FishModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace kvfish;

namespace {

// Owns one corrector for the length of a test. w and h must equal the drawing area given to it,
// because mouse() divides pixels by them to get the fractions a request carries.
struct CtrlCorrector {
    CFishCorrect *c = nullptr;
    float w;
    float h;
    CtrlCorrector(int combination, float width = 400, float height = 300) : w(width), h(height)
    {
        c = static_cast<CFishCorrect *>(fishEyeCreate());
        fishEyeSetMode(c, static_cast<kvFISHEYE_COMB_TYPE_E>(combination));
        c->setDrawingArea(kvFISH_RENDER_RANGE_S{0, 0, width, height});
    }
    ~CtrlCorrector()
    {
        // fishEyeRealese takes the address of a void pointer, so the typed pointer is copied into
        // one first.
        void *handle = c;
        fishEyeRealese(&handle);
    }
    kvFISHEYE_ATTR_S block()
    {
        kvFISHEYE_ATTR_S b;
        fishEyeGetParam(c, &b);
        return b;
    }
    // Works on a copy because fishSetParam takes a pointer it may write through. A failed ASSERT
    // here leaves set() alone; the calling test goes on.
    void set(const kvFISHEYE_ATTR_S &b)
    {
        kvFISHEYE_ATTR_S copy = b;
        ASSERT_TRUE(c->fishSetParam(&copy));
    }
    // Mouse event at pixel (x, y), y from the top.
    bool mouse(int event, float x, float y, float delta = 1.0f)
    {
        _FISH_CONTROL_REQ_S_ q{};
        q.eReqType = KV_FISH_REQ_MOUSE;
        q.mouse.eMouseEvent = event;
        q.mouse.fX = x / w;
        q.mouse.fY = y / h;
        q.mouse.fDelta = delta;
        return fishEyeUIControl(c, q);
    }
    // Leaves the button down, so a test can add moves or choose where to release. The whole
    // distance arrives as one move event, which makes it the size of the last step when a release
    // decides about inertia.
    void drag(float x0, float y0, float x1, float y1)
    {
        mouse(KV_FISH_MOUSE_LEFT_DOWN, x0, y0);
        mouse(KV_FISH_MOUSE_MOVE, x1, y1);
    }
};

class FisheyeCtrl : public ::testing::Test {
protected:
    // The tick is a global setting, so TearDown puts it back. With 200 microseconds, a coast of
    // 100 ticks takes about 20 ms instead of a second.
    void SetUp() override { setInertiaTick(std::chrono::microseconds(200)); }
    void TearDown() override { setInertiaTick(std::chrono::milliseconds(10)); }
};

// Polls up to 2000 times with a pause of 1 ms, so it gives up after roughly two seconds at the
// earliest. False means that the coast was still running then.
bool waitInertiaEnd(CFishEyeCtrl *ctrl)
{
    for (int k = 0; k < 2000; ++k) {
        if (!ctrl->inertiaRunning())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(FisheyeCtrl, horizontal_drag_on_a_ceiling_ptz_window_pans_by_a_fifth_of_a_degree_per_pixel)
{
    CtrlCorrector c(6);  // 4 PTZ; sub-view 0 at the bottom left
    const float pan = c.block().astChn[0].stRoam.fPan;
    // 10 px to the right at 0.2 degrees per pixel gives the 2 degrees expected below. With y
    // counted from the top, 250 of 300 lies in the bottom row.
    c.drag(100, 250, 110, 250);
    const kvFISHEYE_ATTR_S b = c.block();
    EXPECT_NEAR(b.astChn[0].stRoam.fPan, pan + 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fTilt, 30);
    EXPECT_EQ(b.bShowRange, 1);
    EXPECT_EQ(b.u8SelChn, 0);
    // vertical drag tilts on the ceiling
    c.mouse(KV_FISH_MOUSE_MOVE, 110, 260);
    EXPECT_NEAR(c.block().astChn[0].stRoam.fTilt, 32, 1e-4);
}

TEST_F(FisheyeCtrl, drag_on_a_wall_ptz_window_tilts_against_the_pointer)
{
    CtrlCorrector c(28);
    const kvFISHEYE_ATTR_S before = c.block();
    // 10 px up adds 2 degrees of tilt here, whereas on the ceiling moving down added them.
    c.drag(300, 50, 300, 40);  // sub-view 3 at the top right, 10 px up
    EXPECT_NEAR(c.block().astChn[3].stRoam.fTilt, before.astChn[3].stRoam.fTilt + 2.0f, 1e-4);
}

TEST_F(FisheyeCtrl, drag_on_the_360_panorama_turns_it_by_its_width)
{
    CtrlCorrector c(3, 300, 300);
    c.drag(100, 150, 110, 150);
    // 10 px of a viewport 300 * 1.002 px wide, as a share of a full turn: about -11.98 degrees.
    // The overlap factor 1.002 is part of the result, and leaving it out would miss the tolerance.
    EXPECT_NEAR(c.block().astChn[0].stRoam.fPan, -360.0f * (10.0f / 300.0f) / 1.002f, 1e-3);
}

TEST_F(FisheyeCtrl, fast_sideways_drag_on_a_cylinder_does_not_tilt)
{
    CtrlCorrector c(2);
    // The 10 px upward would tilt by -2 degrees, but the sideways step of 5 degrees suppresses it.
    // The next move is 5 px sideways, 1 degree, so its own -2 degrees of tilt get through.
    c.drag(100, 100, 125, 90);  // 25 px sideways: 5 degrees > 4
    kvFISHEYE_ATTR_S b = c.block();
    EXPECT_FLOAT_EQ(b.astChn[0].stRoam.fTilt, 0);
    EXPECT_NEAR(b.astChn[0].stRoam.fPan, 5, 1e-4);
    c.mouse(KV_FISH_MOUSE_MOVE, 130, 80);  // 5 px sideways, 10 px up
    EXPECT_NEAR(c.block().astChn[0].stRoam.fTilt, -2, 1e-4);
}

TEST_F(FisheyeCtrl, press_away_from_every_footprint_drags_the_overview_itself)
{
    CtrlCorrector c(11);  // circle + 3 PTZ on the ceiling; the circle is sub-view 3
    const kvFISHEYE_ATTR_S before = c.block();
    ASSERT_EQ(before.u8OverviewChn, 3);
    // Press away from every footprint: the circle's own (unused) view is dragged.
    c.mouse(KV_FISH_MOUSE_LEFT_DOWN, 395, 5);
    EXPECT_EQ(c.c->fishGetFishCtrl()->dragChn(), 3);
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 395, 5);
}


// Where the drawing puts the centre of PTZ window j's footprint on the
// overview, as a pixel of the drawing area (y from the top).
void footprintCentre(const kvFISHEYE_ATTR_S &b, int j, float W, float H, float &x, float &y)
{
    const kvFISH_ROAM_PARA_S &w = b.astChn[j].stRoam;
    Matrix4f r;
    float gx = 0;
    float gy = 0;
    // On the panorama the direction is unrolled: the angle around the axis becomes the horizontal
    // position, and the sine of the angle from the axis the vertical one. An angle of 0 gives gy =
    // -1, 30 degrees gives 0 and 90 degrees gives 1.
    if (b.eOverviewModel == KV_FISH_MODEL_PANORAMA_360) {
        r.InitRotateTransform(0, w.fTilt, w.fPan);  // ceiling
        const Vector4f v = r * Vector4f(0, 0, 1, 1);
        const float beta = std::atan2(v.x, v.y);
        const float alpha = std::acos(v.z);
        gx = beta / 3.14f;
        gy = -1.0f * (1.0f - 2.0f * std::sin(alpha));
    } else {
        // The ceiling turns by tilt about y and then by pan about z. Other mounts turn by pan
        // about x, by the negated tilt about y, and then a fixed -90 about z.
        if (b.eMountMode == KV_FISH_MOUNT_CEILING)
            r.InitRotateTransform(0, w.fTilt, w.fPan);
        else
            r.InitRotateTransform(w.fPan, -w.fTilt, -90);
        // The window looks along +z before it is turned, so the turned vector is the centre of its
        // view. Dropping z places it on the circle, with both coordinates in -1..1.
        const Vector4f v = r * Vector4f(0, 0, 1, 1);
        gx = v.x;
        gy = v.y;
    }
    const kvFISHEYE_CHN_S &o = b.astChn[b.u8OverviewChn];
    // Maps -1..1 onto the overview's viewport, so gx = 0 lands at fX + fW / 2. Viewports count y
    // from the bottom and the mouse from the top, hence the flip at the end.
    const float fx = o.fX + (gx + 1) / 2 * o.fW;
    const float fy = o.fY + (gy + 1) / 2 * o.fH;
    x = fx * W;
    y = (1 - fy) * H;
}

class FisheyePick : public FisheyeCtrl, public ::testing::WithParamInterface<int> {};

TEST_P(FisheyePick, press_on_a_drawn_footprint_picks_its_ptz_window)
{
    CtrlCorrector c(GetParam());
    const kvFISHEYE_ATTR_S b = c.block();
    ASSERT_TRUE(b.bHasOverview);
    for (int j = 0; j < b.u8ChnNum; ++j) {
        if (b.astChn[j].eModel != KV_FISH_MODEL_PTZ)
            continue;
        float x = 0;
        float y = 0;
        footprintCentre(b, j, c.w, c.h, x, y);
        c.mouse(KV_FISH_MOUSE_LEFT_DOWN, x, y);
        EXPECT_EQ(c.c->fishGetFishCtrl()->dragChn(), j) << "window " << j << " at " << x << ", " << y;
        // A press on a footprint has two results: the overview is the sub-view that was hit, while
        // the window whose footprint was hit is the one dragged. The block's u8SelChn follows the
        // window.
        EXPECT_EQ(c.c->fishGetFishCtrl()->selectedChn(), b.u8OverviewChn);
        EXPECT_EQ(c.block().u8SelChn, j);
        c.mouse(KV_FISH_MOUSE_LEFT_UP, x, y);
    }
}

// 8 has the 360 panorama as its overview and 11 the circle, both on the ceiling. 31 and 39 add the
// mounts 2 and 3.
INSTANTIATE_TEST_SUITE_P(Overviews, FisheyePick, ::testing::Values(8, 11, 31, 39));

TEST_F(FisheyeCtrl, dragging_a_footprint_on_the_panorama_turns_its_window)
{
    CtrlCorrector c(8);
    const kvFISHEYE_ATTR_S b = c.block();
    float x = 0;
    float y = 0;
    footprintCentre(b, 0, c.w, c.h, x, y);
    c.drag(x, y, x + 10, y);
    const kvFISHEYE_ATTR_S after = c.block();
    // u moves by 10 px over the overview's width: pan -= 360 * du
    const float du = 10.0f / (b.astChn[3].fW * c.w);
    EXPECT_NEAR(after.astChn[0].stRoam.fPan, b.astChn[0].stRoam.fPan - 360 * du, 1e-2);
    // The pan goes to the PTZ window the footprint belongs to. The panorama that received the
    // mouse events keeps its own.
    EXPECT_FLOAT_EQ(after.astChn[3].stRoam.fPan, 0);
}

TEST_F(FisheyeCtrl, slow_release_starts_no_inertia_and_fast_release_coasts_about_five_times_the_step)
{
    CtrlCorrector c(6);
    const float pan = c.block().astChn[0].stRoam.fPan;
    // A release after a step of 1 px leaves the view where the drag put it: 1 * 0.2 degrees on
    // from the start.
    c.drag(100, 250, 101, 250);
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 101, 250);
    EXPECT_FALSE(c.c->fishGetFishCtrl()->inertiaRunning());
    EXPECT_NEAR(c.block().astChn[0].stRoam.fPan, pan + 0.2f, 1e-4);

    c.drag(101, 250, 111, 250);
    const float afterDrag = c.block().astChn[0].stRoam.fPan;
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 111, 250);
    // The inertia goes on changing the pan after the release, so the final value can be read once
    // it has ended.
    ASSERT_TRUE(waitInertiaEnd(c.c->fishGetFishCtrl()));
    // 100 steps of 1, 0.99, ... of the release speed 0.1 * 10 px: 49.5 degrees
    EXPECT_NEAR(c.block().astChn[0].stRoam.fPan - afterDrag, 49.5f, 0.2f);
}

TEST_F(FisheyeCtrl, a_press_stops_the_inertia)
{
    // Ticks long enough that the full coast (100 ticks) outlasts any stall
    // of this thread on a loaded machine.
    setInertiaTick(std::chrono::milliseconds(50));
    CtrlCorrector c(6);
    c.drag(100, 250, 120, 250);
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 120, 250);
    // At 50 ms per tick this leaves time for about two of the 100 steps, so the press meets a
    // coast that is well under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    c.mouse(KV_FISH_MOUSE_LEFT_DOWN, 120, 250);
    ASSERT_TRUE(waitInertiaEnd(c.c->fishGetFishCtrl()));
    const float stopped = c.block().astChn[0].stRoam.fPan;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FLOAT_EQ(c.block().astChn[0].stRoam.fPan, stopped);
    // -45 + 4 is the pan after the 20 px drag. Twice the speed of a 10 px release would coast
    // twice 49.5, that is 99 degrees.
    EXPECT_LT(stopped - (-45.0f + 4.0f), 99.0f * 0.95f);  // well short of the full coast
}

TEST_F(FisheyeCtrl, wheel_zooms_the_last_drag_target_up_to_four)
{
    CtrlCorrector c(6);
    kvFISHEYE_ATTR_S b = c.block();
    b.astChn[1].stRoam.fZoom = 3.5f;
    c.set(b);
    // The press makes sub-view 1 the target that the wheel acts on after the release. 3.5 * 1.25 =
    // 4.375, which is cut to 4.
    c.mouse(KV_FISH_MOUSE_LEFT_DOWN, 300, 250);  // sub-view 1
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 300, 250);
    c.mouse(KV_FISH_MOUSE_WHEEL, 50, 50, 1.25f);  // pointer over sub-view 2 does not matter
    EXPECT_FLOAT_EQ(c.block().astChn[1].stRoam.fZoom, 4.0f);
    EXPECT_FLOAT_EQ(c.block().astChn[2].stRoam.fZoom, 1.0f);
}

TEST_F(FisheyeCtrl, double_click_toggles_full_screen_in_a_grid)
{
    CtrlCorrector c(6);
    c.mouse(KV_FISH_MOUSE_LEFT_DBLCLICK, 300, 50);  // top right: sub-view 3
    kvFISHEYE_ATTR_S b = c.block();
    EXPECT_EQ(b.astChn[3].stRoam.bFullScreen, 1);
    // a press now selects the full-screen view and shows no footprints
    kvFISHEYE_ATTR_S cleared = b;
    // The flag is cleared by hand so that the next press shows whether it sets it again. That
    // press is at the bottom left, where sub-view 0 lies in the grid, yet the full-screen sub-view
    // 3 takes it.
    cleared.bShowRange = 0;
    c.set(cleared);
    c.mouse(KV_FISH_MOUSE_LEFT_DOWN, 10, 290);
    EXPECT_EQ(c.c->fishGetFishCtrl()->selectedChn(), 3);
    EXPECT_EQ(c.block().bShowRange, 0);
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 10, 290);
    c.mouse(KV_FISH_MOUSE_LEFT_DBLCLICK, 10, 290);
    b = c.block();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(b.astChn[k].stRoam.bFullScreen, 0);
}

TEST_F(FisheyeCtrl, double_click_on_a_ceiling_vr_view_zooms_in_and_back)
{
    CtrlCorrector c(1, 400, 400);
    kvFISHEYE_ATTR_S b = c.block();
    b.stDynamic.bActive = 0;
    b.astChn[0].stRoam.fPan = 370.5f;
    c.set(b);
    c.mouse(KV_FISH_MOUSE_LEFT_DBLCLICK, 200, 200);
    b = c.block();
    EXPECT_EQ(b.stDynamic.bActive, 1);
    EXPECT_EQ(b.stDynamic.bModeSwitch, 0);
    EXPECT_EQ(b.astChn[0].stRoam.bFullScreen, 0);  // the restart request was taken
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fZoom, 4);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fTilt, 0);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fPan, 10);  // int(370.5) % 360

    // the animation has brought the view there
    b.stDynamic.bActive = 0;
    // No frames are drawn in this test, so the end of the animation is imitated by copying its
    // target into the view.
    b.astChn[0].stRoam = b.stDynamic.stTo.stRoam;
    c.set(b);
    c.mouse(KV_FISH_MOUSE_LEFT_DBLCLICK, 300, 100);
    b = c.block();
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fZoom, 1);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fTilt, 0);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fPan, 0);  // 10 - (10 mod 360)
}

TEST_F(FisheyeCtrl, double_click_off_centre_on_a_ceiling_vr_view_turns_toward_the_point)
{
    CtrlCorrector c(1, 400, 400);
    // right of the centre, half way to the edge: c = 0.5, e = 0
    c.mouse(KV_FISH_MOUSE_LEFT_DBLCLICK, 300, 200);
    const kvFISHEYE_ATTR_S b = c.block();
    // Half way to the edge gives half of the 55 degree limit: 0.5 * 55 = 27.5.
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fTilt, 27.5f);
    EXPECT_FLOAT_EQ(b.stDynamic.stTo.stRoam.fPan, -90.0f);
}

TEST_F(FisheyeCtrl, ptz_start_addresses_the_selected_sub_view)
{
    CtrlCorrector c(6);
    c.mouse(KV_FISH_MOUSE_LEFT_DOWN, 100, 50);  // top left: sub-view 2
    c.mouse(KV_FISH_MOUSE_LEFT_UP, 100, 50);
    _FISH_CONTROL_REQ_S_ q{};
    q.eReqType = KV_FISH_REQ_PTZ;
    q.ptz.ePtzCmd = KV_FISH_PTZ_RIGHT;
    q.ptz.fSpeed = 0.5f;
    q.ptz.bStart = 1;
    EXPECT_TRUE(fishEyeUIControl(c.c, q));
    const kvFISHEYE_ATTR_S b = c.block();
    // s8PtzChn counts from 1 and leaves 0 for "none", so sub-view 2 appears as 3, while u8CurChn
    // holds the plain index. The step is a tenth of the speed: 0.5 gives 0.05.
    EXPECT_EQ(b.stMove.s8PtzChn, 3);
    EXPECT_EQ(b.u8CurChn, 2);
    EXPECT_FLOAT_EQ(b.stMove.fStep, 0.05f);
}

TEST_F(FisheyeCtrl, unknown_mouse_event_answers_false)
{
    CtrlCorrector c(6);
    EXPECT_FALSE(c.mouse(9, 10, 10));
    EXPECT_TRUE(c.mouse(KV_FISH_MOUSE_RIGHT_DBLCLICK, 10, 10));
}

TEST_F(FisheyeCtrl, mode_change_clears_the_selection_and_refuses_stale_writes)
{
    CtrlCorrector c(6);
    c.mouse(KV_FISH_MOUSE_LEFT_DOWN, 300, 50);
    EXPECT_EQ(c.c->fishGetFishCtrl()->selectedChn(), 3);
    fishEyeSetMode(c.c, static_cast<kvFISHEYE_COMB_TYPE_E>(8));
    EXPECT_EQ(c.c->fishGetFishCtrl()->selectedChn(), 0);
    // Just the layout fields are filled in, and they fit combination 6. The corrector is in 8 by
    // now, so the block is stale and has to be refused.
    kvFISHEYE_ATTR_S old{};
    old.eCombType = 6;
    old.eMountMode = 0;
    old.u8ChnNum = 4;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.c->fishSetParam(&old));
    testing::internal::GetCapturedStdout();
}

// The handlers, the inertia thread and the drawing thread's steps run at
// once; every block written stays a block of the current combination.
TEST_F(FisheyeCtrl, concurrent_requests_keep_the_block_whole)
{
    CtrlCorrector c(6);
    std::atomic<bool> stop{false};
    std::thread drawer([&] {
        while (!stop.load()) {
            kvFISH_RENDER_RANGE_S range{0, 0, 400, 300};
            fishEyeCorrect(c.c, nullptr, nullptr, &range);
        }
    });
    for (int k = 0; k < 200; ++k) {
        c.drag(100, 250, 100.0f + static_cast<float>(k % 30), 250);
        c.mouse(KV_FISH_MOUSE_LEFT_UP, 130, 250);
        // 200 factors of 1.01 multiply to about 7.3, so the zoom runs into its limit of 4 while
        // the other threads are at work.
        c.mouse(KV_FISH_MOUSE_WHEEL, 0, 0, 1.01f);
    }
    stop = true;
    // The drawing thread is joined and the last coast has ended before the block is read, because
    // both change it.
    drawer.join();
    ASSERT_TRUE(waitInertiaEnd(c.c->fishGetFishCtrl()));
    const kvFISHEYE_ATTR_S b = c.block();
    EXPECT_EQ(b.eCombType, 6);
    EXPECT_EQ(b.u8ChnNum, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(b.astChn[k].stRoam.fZoom, 1.0f);
        EXPECT_LE(b.astChn[k].stRoam.fZoom, 4.0f);
        EXPECT_GE(b.astChn[k].stRoam.fTilt, 1.0f);
        EXPECT_LE(b.astChn[k].stRoam.fTilt, 55.0f);
    }
}

} // namespace
