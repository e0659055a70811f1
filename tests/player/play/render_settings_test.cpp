// What the caller sets on a window's renderer (on-screen texts, overlay
// drawing, callbacks, uploaded pictures) and how it survives loss and reset;
// the placeholder picture when there is nothing else to redraw.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "play/NetStreamPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <mutex>

namespace {

// Empty bodies are enough for these three: the tests hand over their addresses and look for the
// same addresses in the recorded settings, and no test waits for a call to arrive.
void drawFn(void *, unsigned int, unsigned int, void *, unsigned int, unsigned int) {}
int beforeRender(void *, void *) { return 0; }
void zoomFn() {}

using playtest::Messages;

__osd_info_t osd(const char *text)
{
    // Zeroing the struct first, together with the size minus one given to both strncpy calls,
    // keeps font and text terminated even when a text is cut to fit.
    __osd_info_t o{};
    std::strncpy(o.font, "DejaVu Sans", sizeof o.font - 1);
    o.font_size = 12;
    o.red = 255;
    o.left = 10;
    o.top = 20;
    o.right = 200;
    o.bottom = 40;
    std::strncpy(o.text, text, sizeof o.text - 1);
    return o;
}

// Four floats, as the wrapper hands kv_rect over.
struct Rect {
    // The order has to match kv_rect, since the struct is reinterpreted rather than converted. The
    // drawing test checks this by reading l back as left and b back as bottom.
    float l, t, r, b;
};
// Nothing is copied here, so the Rect must stay alive during the call. For a count above one, pass
// the first element of an array.
const kv_rect *asRect(const Rect *r) { return reinterpret_cast<const kv_rect *>(r); }

// A 24-bit top-down BMP file image of w x h pixels of one colour.
std::vector<uint8_t> bmp(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    // 54 is the 14-byte file header plus the 40-byte info header. Rows are written without
    // padding, while BMP rows are multiples of four bytes, so use widths divisible by 4: a 4 x 2
    // image has 12 bytes per row and 54 + 24 = 78 bytes in all.
    std::vector<uint8_t> out(54 + size_t(w) * h * 3);
    // The header fields sit at offsets such as 2 and 10 that are not aligned for a uint32_t, hence
    // the memcpy. The bytes land in host order, which is the file's order on a little-endian
    // machine.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A negative height is what marks the rows as top-down; without the sign the first row in the
    // buffer would be the bottom one.
    put32(22, uint32_t(-h));
    // Planes and bits per pixel are 16-bit fields. Only the low bytes are set, the high ones are
    // already zero from the vector's constructor.
    out[26] = 1;
    out[28] = 24;
    // BMP stores blue first, so bmp(4, 2, 0, 0, 255) repeats 0, 0, 255 and gives pure red.
    for (size_t i = 54; i + 2 < out.size(); i += 3) {
        out[i] = b;
        out[i + 1] = g;
        out[i + 2] = r;
    }
    return out;
}

// Inside this fixture the bare name RenderSettings means the test class, which is why the recorded
// settings are always spelled kv::RenderSettings.
class RenderSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        // The factory is registered by address in a process-wide place. It has to be there before
        // a test sets a window, or the renderer would not come from the recorder.
        kv::setVideoRendererFactory(&m_renderers);
        m_play = KvPlayCreatePlayInstance(2);
        ASSERT_NE(m_play, nullptr);
    }
    void TearDown() override
    {
        // The instance goes first, while the factory its renderer came from is still registered.
        // The global pointer is then cleared because m_renderers dies with the fixture.
        KvPlayDestroyPlayInstance(m_play);
        kv::setVideoRendererFactory(nullptr);
    }
    // Looks the renderer up by window address. A miss fails the test but still returns default
    // settings, so the comparisons that follow are reported too.
    kv::RenderSettings settings()
    {
        kv::RenderSettings s;
        EXPECT_TRUE(m_renderers.settingsOf(&m_window, s));
        return s;
    }

    kv::NullVideoRendererFactory m_renderers;
    KvPlayHandle m_play = nullptr;
    // Only the address matters: it stands in for a window handle and is the key under which the
    // recorder files settings and pictures.
    int m_window = 0;
};

TEST_F(RenderSettings, without_a_renderer_forwarders_answer_their_fallbacks)
{
    const Rect r{0.1f, 0.1f, 0.5f, 0.5f};
    // No window has been set, so there is no renderer to forward to. The calls are grouped by the
    // value they answer in that state, and each is wrapped in a lambda so that the loop can print
    // its name on failure.
    const std::pair<const char *, std::function<int()>> minusOne[] = {
        {"SetColor", [&] { return KvPlaySetColor(m_play, reinterpret_cast<const kv_color *>(&r)); }},
        {"DrawLine", [&] { return KvPlayDrawLine(m_play, asRect(&r), 1); }},
        {"DrawRect", [&] { return KvPlayDrawRect(m_play, asRect(&r), 1); }},
        {"DrawSolidRect", [&] { return KvPlayDrawSolidRect(m_play, asRect(&r), 1, 0.5f); }},
        {"DrawHollowCircle", [&] { return KvPlayDrawHollowCircle(m_play, asRect(&r), 1); }},
        {"DrawText", [&] { return KvPlayDrawText(m_play, "x", asRect(&r)); }},
        {"DrawPicture", [&] { return KvPlayDrawPicture(m_play, 1, asRect(&r), 1.0f); }},
        {"UploadPictureFromMemory", [&] { return KvPlayUploadPictureFromMemory(m_play, "abc", 3); }},
        {"DeletePicture", [&] { return KvPlayDeletePicture(m_play, 1); }},
        {"RegisterSdkwrapperDrawCallback", [&] { return KvPlayRegisterSdkwrapperDrawCallback(m_play, nullptr, nullptr); }},
        {"SurfaceChange", [&] { return KvPlaySurfaceChange(m_play, nullptr); }},
        {"SetScaleSize", [&] { return KvPlaySetScaleSize(m_play, 2); }},
        {"VideoMouseEvent", [&] { return KvPlayVideoMouseEvent(m_play, 0.5f, 0.5f, 0, 0); }},
    };
    for (const auto &c : minusOne)
        EXPECT_EQ(c.second(), -1) << c.first;
    const __osd_info_t o = osd("x");
    // These answer 0 without a renderer as well, so a caller cannot tell from the result that
    // nothing was stored or registered.
    const std::pair<const char *, std::function<int()>> zero[] = {
        {"SetOsdString", [&] { return KvPlaySetOsdString(m_play, 0, &o); }},
        {"RemoveOsdstring", [&] { return KvPlayRemoveOsdstring(m_play, 0); }},
        {"RegisterDrawFun", [&] { return KvPlayRegisterDrawFun(m_play, &drawFn, nullptr); }},
        {"RegisterBeforeRenderCallback", [&] { return KvPlayRegisterBeforeRenderCallback(m_play, &beforeRender, nullptr); }},
        {"AdjustViewArea", [&] { return KvPlayAdjustViewArea(m_play, 0, 10, 0, 10); }},
        {"FishControl", [&] { return KvPlayFishControl(m_play, nullptr); }},
    };
    for (const auto &c : zero)
        EXPECT_EQ(c.second(), 0) << c.first;
    // The odd one out: it answers 1 without a renderer, and 0 once a window is set, as the drawing
    // test shows.
    EXPECT_EQ(KvPlayWindowInZoomStatus(m_play), 1);
    __osd_info_t items[36];
    // With every byte at 0x5a an int field reads 0x5a5a5a5a, so the check below catches a call
    // that returns 0 yet clears or fills the array.
    std::memset(items, 0x5a, sizeof items);
    bool used[36];
    EXPECT_EQ(KvPlayGetAllOsdstring(m_play, items, used), 0);
    EXPECT_EQ(items[0].font_size, 0x5a5a5a5a);  // untouched
    // Arbitrary start values. Getting 7 back shows that the width is left alone although the call
    // reports 0.
    int w = 7, h = 9;
    EXPECT_EQ(KvPlayGetPlayPicSize(m_play, &w, &h), 0);
    EXPECT_EQ(w, 7);
}

// A renderer whose draw runs the overlay hook, as the real ones do with the
// caller's draw callback.
class HookRenderer final : public kv::VideoRenderer {
public:
    explicit HookRenderer(std::function<void()> hook) : m_hook(std::move(hook)) {}
    // The hook runs synchronously on the drawing thread, so whatever it calls on the wrapper
    // re-enters it while Update is still in progress.
    int update(const kv::VideoPicture &) override
    {
        m_hook();
        return 0;
    }
    void pictureSize(int *, int *) override {}
    void setFisheyeMode(int) override {}
    int drawLine(const kv::RectF *, int count) override
    {
        // Adds up lines, not calls, so the totals of 1 and 2 in the test rely on each call passing
        // a count of one.
        lines += count;
        return 0;
    }
    int lines = 0;

private:
    std::function<void()> m_hook;
};

class HookFactory final : public kv::VideoRendererFactory {
public:
    std::unique_ptr<kv::VideoRenderer> create(void *, bool) override
    {
        // Each renderer gets a copy of the hook as it is at this moment. Assigning factory.hook
        // later does not change a renderer already made.
        auto r = std::make_unique<HookRenderer>(hook);
        // A borrowed pointer: ownership leaves with the unique_ptr, so made may be read only while
        // the wrapper still holds that renderer.
        made = r.get();
        return r;
    }
    std::function<void()> hook;
    HookRenderer *made = nullptr;
};

TEST(RenderLock, overlay_calls_from_inside_a_draw_reach_the_renderer_without_deadlock)
{
    HookFactory factory;
    kv::setVideoRendererFactory(&factory);
    VideoRenderWrapper wrapper;
    const Rect line{0.1f, 0.1f, 0.9f, 0.9f};
    std::vector<int> results;
    // Set before SetPlayWnd so that the renderer is created with it. It writes to results from the
    // draw thread; the test reads them only after join, so no lock is needed.
    factory.hook = [&] {
        results.push_back(wrapper.DrawLine(asRect(&line), 1));
        results.push_back(wrapper.RemoveOsdstring(3));
    };
    int window = 0;
    wrapper.SetPlayWnd(&window, nullptr);
    __Kv_PICTURE_S__ *pic = kvplay::allocPicture(16, 16);
    ASSERT_NE(pic, nullptr);
    pic->head.video.width = 16;
    pic->head.video.height = 16;
    // std::thread has no timed join. The future supplies the timeout, which turns a deadlock into
    // a reported failure instead of a test run that hangs.
    std::promise<int> done;
    std::thread draw([&] { done.set_value(wrapper.Update(pic, false)); });
    auto result = done.get_future();
    if (result.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(1000 * 20))) != std::future_status::ready) {
        ADD_FAILURE() << "the draw deadlocked on the wrapper lock";
        draw.detach();
        // The stuck thread still uses wrapper, pic and done on this stack frame, so returning
        // would destroy them under it. _Exit ends the process without running destructors.
        std::_Exit(1);
    }
    draw.join();
    EXPECT_EQ(result.get(), 0);
    // The first 0 carries the proof: DrawLine answers -1 when it finds no renderer, whereas
    // RemoveOsdstring answers 0 either way and shows only that it returned.
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    ASSERT_NE(factory.made, nullptr);
    EXPECT_EQ(factory.made->lines, 1);
    // Outside a draw the same calls take the lock as before.
    EXPECT_EQ(wrapper.DrawLine(asRect(&line), 1), 0);
    EXPECT_EQ(factory.made->lines, 2);
    kvplay::freePicture(pic);
    kv::setVideoRendererFactory(nullptr);
}

TEST_F(RenderSettings, drawing_calls_reach_the_renderer_and_bad_ones_are_refused)
{
    ASSERT_EQ(KvPlaySetPlayWnd(m_play, &m_window), 0);
    const Rect two[2] = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}};
    EXPECT_EQ(KvPlayDrawRect(m_play, asRect(two), 2), 0);
    // One of the two rectangles is passed on purpose; the count decides how much of the array is
    // used.
    EXPECT_EQ(KvPlayDrawSolidRect(m_play, asRect(two), 1, 0.5f), 0);
    EXPECT_EQ(KvPlayDrawText(m_play, "hello", asRect(two)), 0);
    EXPECT_EQ(KvPlayDrawRect(m_play, asRect(two), 0), -1);
    // Only two rectangles stand behind this pointer, so the count must be refused before the array
    // is read.
    EXPECT_EQ(KvPlayDrawLine(m_play, asRect(two), 100000), -1);  // beyond what one call carries
    EXPECT_EQ(KvPlayDrawLine(m_play, nullptr, 1), -1);
    EXPECT_EQ(KvPlayDrawPicture(m_play, 1, asRect(two), 1.0f), -1);  // nothing uploaded
    EXPECT_EQ(KvPlayWindowInZoomStatus(m_play), 0);
    const auto draws = m_renderers.draws();
    // Three calls were accepted and four refused. The refused ones must leave no record, or the
    // indexes below would shift.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].op, "rect");
    ASSERT_EQ(draws[0].rects.size(), 2u);
    // The second element is checked because it proves the array is walked in steps of one whole
    // rectangle; the first would be right even with a wrong step.
    EXPECT_FLOAT_EQ(draws[0].rects[1].left, 0.5f);
    EXPECT_FLOAT_EQ(draws[0].rects[1].bottom, 0.8f);
    EXPECT_EQ(draws[1].op, "solid_rect");
    EXPECT_FLOAT_EQ(draws[1].alpha, 0.5f);
    EXPECT_EQ(draws[2].text, "hello");

    // On-screen text slots 0..35; others are refused by the renderer.
    const __osd_info_t a = osd("slot 35");
    EXPECT_EQ(KvPlaySetOsdString(m_play, 35, &a), 0);
    // 36 and -1 lie just outside the range, yet the call still answers 0. The refusal shows only
    // in the slot listing fetched below.
    EXPECT_EQ(KvPlaySetOsdString(m_play, 36, &a), 0);
    EXPECT_EQ(KvPlaySetOsdString(m_play, -1, &a), 0);
    EXPECT_EQ(KvPlayRemoveOsdstring(m_play, 35), 0);
    __osd_info_t items[36];
    bool used[36];
    ASSERT_EQ(KvPlayGetAllOsdstring(m_play, items, used), 0);
    EXPECT_FALSE(used[35]);
    EXPECT_STREQ(items[35].text, "slot 35");  // a removed text stays, hidden
    // Slot 35 was removed and the two bad indexes were refused, so no slot may be flagged as
    // shown.
    int shown = 0;
    for (bool u : used)
        shown += u;
    EXPECT_EQ(shown, 0);
}

TEST_F(RenderSettings, settings_survive_loss_and_reset_but_the_zoom_callback_does_not)
{
    _SetPlayWndParam_ wp{};
    wp.device_key = "dev-1";
    wp.channel = 3;
    ASSERT_EQ(KvPlaySetPlayWndEx(m_play, &m_window, &wp), 0);
    const __osd_info_t a = osd("camera 3");
    ASSERT_EQ(KvPlaySetOsdString(m_play, 4, &a), 0);
    KvPlayRegisterDrawFun(m_play, &drawFn, this);
    KvPlayRegisterBeforeRenderCallback(m_play, &beforeRender, this);
    KvPlayRenderActualProportion(m_play, 2);
    // The bytes are not a decodable image, so this covers storing and restoring only. sizeof
    // counts the closing zero: 9 characters plus 1 gives 10 bytes, the size expected again after
    // the reset.
    const char png[] = "\x89PNG fake";
    // The result is the picture's id. As the first upload it gets 1, which the draw and delete
    // calls below use.
    ASSERT_EQ(KvPlayUploadPictureFromMemory(m_play, png, int(sizeof png)), 1);
    KvPlayZoomCallbackParam zoom{reinterpret_cast<void *>(&zoomFn), this, {}};
    KvPlaySetZoomCallback(m_play, &zoom);
    EXPECT_EQ(settings().zoom_fn, reinterpret_cast<void *>(&zoomFn));

    _LostPlayParam_ lost{};
    ASSERT_EQ(KvPlayLostPlay(m_play, &lost), 0);
    kv::RenderSettings none;
    EXPECT_FALSE(m_renderers.settingsOf(&m_window, none));  // no renderer while lost
    const Rect r{0, 0, 1, 1};
    EXPECT_EQ(KvPlayDrawLine(m_play, asRect(&r), 1), -1);

    _ResetPlayParam_ reset{};
    ASSERT_EQ(KvPlayResetPlay(m_play, &reset), 0);
    // The old renderer is gone, so this finds the one made by the reset, under the same window
    // address. Whatever it holds was carried over the loss, as nothing has been set since.
    const kv::RenderSettings s = settings();
    EXPECT_TRUE(s.osd_shown[4]);
    EXPECT_STREQ(s.osd[4].text, "camera 3");
    EXPECT_EQ(s.draw_fn, &drawFn);
    EXPECT_EQ(s.draw_user, this);
    EXPECT_EQ(s.before_render, &beforeRender);
    EXPECT_EQ(s.proportion, 2);
    EXPECT_EQ(s.pictures[1].size(), sizeof png);
    EXPECT_EQ(s.device_key, "dev-1");
    EXPECT_EQ(s.channel, 3u);
    EXPECT_EQ(s.zoom_fn, nullptr);
    EXPECT_EQ(KvPlayDrawPicture(m_play, 1, asRect(&r), 0.5f), 0);
    EXPECT_EQ(KvPlayDeletePicture(m_play, 1), 0);
    // The same call succeeded two lines earlier, so -1 here comes from the deletion and not from
    // the reset.
    EXPECT_EQ(KvPlayDrawPicture(m_play, 1, asRect(&r), 0.5f), -1);

    // A second loss keeps the settings made after the first reset.
    KvPlayRenderActualProportion(m_play, 3);
    // Proportion 3 was set on the second renderer. Settings saved only at the first loss would
    // bring back 2.
    KvPlayLostPlay(m_play, &lost);
    KvPlayResetPlay(m_play, &reset);
    EXPECT_EQ(settings().proportion, 3);
    EXPECT_TRUE(settings().osd_shown[4]);
}

// With a render type other than the core-profile one the plain and the
// de-warping view are two renderers: a fisheye change across 41 replaces the
// window's renderer by the other kind, with everything set on it; a change
// between two de-warping combinations keeps the renderer.
class FlagFactory final : public kv::VideoRendererFactory {
public:
    // Notes the requested kind and then delegates, so made lists every renderer created, in order,
    // while the settings can still be queried through inner.
    std::unique_ptr<kv::VideoRenderer> create(void *window, bool fisheye) override
    {
        made.push_back(fisheye);
        return inner.create(window, fisheye);
    }
    kv::NullVideoRendererFactory inner;
    std::vector<bool> made;
};

TEST(RenderSwap, a_fisheye_change_across_41_swaps_the_legacy_renderer_and_keeps_its_settings)
{
    auto &cfg = kvplay::global_config::instance();
    // The render kind is process-wide. It is saved here and put back by the last line, so that
    // later tests do not inherit kind 1.
    const int saved = cfg.render_kind;
    KvPlayInitPlayLib(1, 0, nullptr);
    FlagFactory factory;
    kv::setVideoRendererFactory(&factory);
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    ASSERT_NE(play, nullptr);
    int window = 0;
    _SetPlayWndParam_ wp{};
    wp.device_key = "dev-9";
    wp.channel = 2;
    ASSERT_EQ(KvPlaySetPlayWndEx(play, &window, &wp), 0);
    const __osd_info_t a = osd("gate");
    ASSERT_EQ(KvPlaySetOsdString(play, 1, &a), 0);
    EXPECT_EQ(factory.made, (std::vector<bool>{false}));
    KvPlayFishSetMode(play, 1);  // de-warping: the fisheye view
    KvPlayFishSetMode(play, 2);  // another de-warping combination: kept
    KvPlayFishSetMode(play, 41); // back to the plain view
    // Already plain, so no boundary is crossed. A swap here would add a fourth entry to made.
    KvPlayFishSetMode(play, 41);
    EXPECT_EQ(factory.made, (std::vector<bool>{false, true, false}));
    kv::RenderSettings s;
    // The window now belongs to the third renderer, so a text set on the first one has been
    // carried through two swaps.
    ASSERT_TRUE(factory.inner.settingsOf(&window, s));
    EXPECT_TRUE(s.osd_shown[1]);
    EXPECT_STREQ(s.osd[1].text, "gate");
    EXPECT_EQ(s.device_key, "dev-9");
    EXPECT_EQ(s.channel, 2u);
    EXPECT_EQ(factory.inner.fisheyeModes().back(), 41);
    KvPlayDestroyPlayInstance(play);
    kv::setVideoRendererFactory(nullptr);
    KvPlayInitPlayLib(saved, 0, nullptr);
}

TEST_F(RenderSettings, redraw_without_a_picture_shows_the_placeholder)
{
    Messages msgs;
    KvPlaySetCallbackMessageEx(m_play, &Messages::cb, &msgs);
    ASSERT_EQ(KvPlaySetPlayWnd(m_play, &m_window), 0);
    // Nothing to redraw yet: nothing is drawn.
    CNetStreamPlay::TimeLineRenderWithCurrentPictureWorkItem(m_play);
    EXPECT_EQ(m_renderers.pictureCount(), 0u);

    const std::vector<uint8_t> image = bmp(4, 2, 0, 0, 255);
    PictureCallbackParam p{};
    p.placeholder = image.data();
    p.placeholder_size = int(image.size());
    ASSERT_EQ(KvPlayRegisterPictureCallback(m_play, &p), 0);
    CNetStreamPlay::TimeLineRenderWithCurrentPictureWorkItem(m_play);
    const auto pics = m_renderers.pictures();
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].width, 4);
    EXPECT_EQ(pics[0].height, 2);
    // Pure red: luma 82 in studio-range BT.601, chroma V well above neutral.
    ASSERT_EQ(pics[0].i420.size(), 4u * 2 + 2 * 2u * 1);
    EXPECT_NEAR(pics[0].i420[0], 82, 3);
    // The planes follow one another: luma at 0 to 7, U at 8 and 9, V from 10, so index 4 * 2 + 2
    // is the first V sample.
    EXPECT_GT(pics[0].i420[4 * 2 + 2], 200);
    std::lock_guard<std::mutex> g(msgs.m);
    // Two redraws were requested but only one drew a picture, and message 40 is expected exactly
    // once.
    EXPECT_EQ(std::count(msgs.codes.begin(), msgs.codes.end(), 40u), 1);
}

TEST_F(RenderSettings, placeholder_is_redrawn_until_the_first_picture_and_while_playing_only)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 3u);
    const std::vector<uint8_t> image = bmp(4, 2, 0, 0, 255);
    PictureCallbackParam param{};
    param.placeholder = image.data();
    param.placeholder_size = int(image.size());
    CNetStreamPlay p;
    int window = 0;
    p.SetPlayWnd(&window);
    ASSERT_EQ(p.RegisterPictureCallback(&param), 0);
    // Size is the only mark used to tell the two apart, which works as long as the fixture video
    // is not itself 4 x 2.
    auto isPlaceholder = [](const kv::RecordedPicture &pic) { return pic.width == 4 && pic.height == 2; };
    auto shown = [&] {
        std::vector<kv::RecordedPicture> mine;
        // The recorder gathers the pictures of every window made through this factory, so they are
        // filtered by window address.
        for (auto &pic : m_renderers.pictures())
            if (pic.window == &window)
                mine.push_back(std::move(pic));
        return mine;
    };
    p.StartPlay();
    // Nothing else to show: the placeholder stays on screen, drawn again and again.
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown().size() >= 3; }, 5000)) << shown().size();
    for (const auto &pic : shown())
        EXPECT_TRUE(isPlaceholder(pic));
    // Real pictures end it for good.
    for (size_t i = 0; i < 3; ++i)
        p.InputNetFrame(playtest::asFrame(frames[i].bytes), int(frames[i].bytes.size()));
    auto afterFirstReal = [&] {
        const auto all = shown();
        auto it = std::find_if(all.begin(), all.end(), [&](const kv::RecordedPicture &pic) { return !isPlaceholder(pic); });
        // When no real picture has arrived, the iterator is at the end and the result is empty, so
        // the wait below simply goes on.
        return std::vector<kv::RecordedPicture>(it, all.end());
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return afterFirstReal().size() >= 3; }, 8000)) << afterFirstReal().size();
    // Long enough for several 40 ms redraws, had the placeholder stayed scheduled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto &pic : afterFirstReal())
        EXPECT_FALSE(isPlaceholder(pic));
    p.StopPlay();

    // A stopped instance redraws nothing, the placeholder neither.
    CNetStreamPlay q;
    // A second address keeps this count apart from the pictures already recorded for the first
    // instance.
    int other = 0;
    q.SetPlayWnd(&other);
    ASSERT_EQ(q.RegisterPictureCallback(&param), 0);
    auto count = [&] {
        size_t n = 0;
        for (const auto &pic : m_renderers.pictures())
            n += pic.window == &other ? 1 : 0;
        return n;
    };
    q.StartPlay();
    // Waiting for two pictures proves that the redraw was running. Otherwise an unchanged count
    // after the stop would mean nothing.
    ASSERT_TRUE(kvtest::waitUntil([&] { return count() >= 2; }, 5000));
    q.StopPlay();
    // Taken after StopPlay has returned. The 300 ms that follow leave room for about seven redraws
    // at 40 ms each.
    const size_t atStop = count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count(), atStop);
}

} // namespace
