// The GL surface of a native X11 window: a picture drawn through it reaches
// the window (read back from the X server), and the surface follows the
// window's size. The windows live on an X server of the group's own: read
// back from the suite's shared display, a pixel under another group's window
// is undefined.
#include "RenderTestUtil.h"
#include "KvGlSurface.h"
#include "play/PlayInstance.h"
#include "fisheye/FishEyeTypes.h"
#include "render/AppleRender.h"
#include "KvTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using rtest::view;

class WindowSurface : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new QProcess;
        QString display;
        if (!kvtest::startXServer(*s_server, 640, 480, &display, &s_why))
            return;
        // The renderer opens its own connection to the display DISPLAY names.
        qputenv("DISPLAY", display.toLatin1());
    }
    static void TearDownTestSuite()
    {
        kvtest::stopProcess(*s_server);
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_why.isEmpty()) << s_why.toStdString();
        ASSERT_NE(m_x = XOpenDisplay(nullptr), nullptr) << "no connection to the group's X server";
        const int screen = DefaultScreen(m_x);
        m_window = XCreateSimpleWindow(m_x, RootWindow(m_x, screen), 0, 0, 160, 120, 0, 0, 0);
        XMapWindow(m_x, m_window);
        XSync(m_x, False);
    }
    void TearDown() override
    {
        if (m_x) {
            XDestroyWindow(m_x, m_window);
            XCloseDisplay(m_x);
        }
    }
    // Pixel of the window as the X server holds it. The renderer draws over
    // a display connection of its own, whose requests the server may take
    // after this connection's: a pixel that is not yet the expected one is
    // read again for up to ten seconds (the server of a loaded machine lags).
    unsigned long pixel(int x, int y, unsigned long expected)
    {
        unsigned long got = pixelNow(x, y);
        for (int i = 0; i < 1000 && got != expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            got = pixelNow(x, y);
        }
        return got;
    }
    unsigned long pixelNow(int x, int y)
    {
        XSync(m_x, False);
        XImage *img = XGetImage(m_x, m_window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img)
            return 0;
        const unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return p & 0xffffff;
    }
    Display *m_x = nullptr;
    Window m_window = 0;
    static QProcess *s_server;
    static QString s_why;
};

QProcess *WindowSurface::s_server = nullptr;
QString WindowSurface::s_why;

TEST_F(WindowSurface, picture_reaches_the_window_and_follows_its_size)
{
    auto surface = kv::createWindowGlSurface(uintptr_t(m_window));
    ASSERT_NE(surface, nullptr);
    kv::GlSurface *s = surface.get();
    CAppleRender render(reinterpret_cast<void *>(m_window), false, std::move(surface));
    // Left half white, right half black.
    const rtest::I420 pic = rtest::makeBars(64, 64, {{235, 128, 128}, {16, 128, 128}}, 0);
    ASSERT_EQ(render.update(view(pic)), 0);
    EXPECT_EQ(s->width(), 160);
    EXPECT_EQ(s->height(), 120);
    EXPECT_EQ(pixel(20, 60, 0xffffffu), 0xffffffu);
    EXPECT_EQ(pixel(140, 60, 0x000000u), 0x000000u);

    XResizeWindow(m_x, m_window, 300, 200);
    XSync(m_x, False);
    ASSERT_EQ(render.update(view(pic)), 0);
    ASSERT_EQ(render.update(view(pic)), 0);  // the second frame draws at the new size
    EXPECT_EQ(s->width(), 300);
    EXPECT_EQ(s->height(), 200);
    EXPECT_EQ(pixel(140, 100, 0xffffffu), 0xffffffu);
    EXPECT_EQ(pixel(290, 190, 0x000000u), 0x000000u);
}

TEST_F(WindowSurface, window_destroyed_before_its_renderer_ends_nothing)
{
    auto surface = kv::createWindowGlSurface(uintptr_t(m_window));
    ASSERT_NE(surface, nullptr);
    kv::GlSurface *s = surface.get();
    auto render = std::make_unique<CAppleRender>(reinterpret_cast<void *>(m_window), false, std::move(surface));
    const rtest::I420 pic = rtest::makeBars(64, 64, {{235, 128, 128}}, 0);
    ASSERT_EQ(render->update(view(pic)), 0);
    XDestroyWindow(m_x, m_window);
    XSync(m_x, False);
    m_window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 10, 10, 0, 0, 0);  // for TearDown
    render->update(view(pic));  // must not end the process
    EXPECT_EQ(s->width(), 0) << "a window that is gone has nothing to draw into";
    EXPECT_EQ(s->height(), 0);
    render.reset();
    SUCCEED();
}

// A camera's de-warp settings are kept when its window goes before its
// renderer, as when the renderer ends with its context.
TEST_F(WindowSurface, fisheye_settings_are_kept_when_the_window_goes_first)
{
    QTemporaryDir dir;
    auto &cfg = kvplay::global_config::instance();
    {
        std::lock_guard<std::mutex> g(cfg.mutex);
        cfg.cache_folder = dir.path().toStdString();
    }
    cfg.reset_fisheye_cache();
    auto surface = kv::createWindowGlSurface(uintptr_t(m_window));
    ASSERT_NE(surface, nullptr);
    auto render = std::make_unique<CAppleRender>(reinterpret_cast<void *>(m_window), false, std::move(surface));
    render->setDeviceKey("gone", 2);
    const rtest::I420 pic = rtest::makeBars(64, 64, {{160, 128, 128}}, 0);
    ASSERT_EQ(render->FishSetMode(3), 0); // 360 degree panorama
    ASSERT_EQ(render->update(view(pic)), 0);
    XDestroyWindow(m_x, m_window);
    XSync(m_x, False);
    m_window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 10, 10, 0, 0, 0); // for TearDown
    render.reset();
    cfg.reset_fisheye_cache(); // read back from the file
    bool found = false;
    const kvplay::FisheyeAttrBytes kept = cfg.get_fisheye_param(found, "gone", 2);
    EXPECT_TRUE(found);
    kvFISHEYE_ATTR_S attrs{};
    std::memcpy(&attrs, kept.data(), sizeof attrs);
    EXPECT_EQ(attrs.eCombType, 3);
    {
        std::lock_guard<std::mutex> g(cfg.mutex);
        cfg.cache_folder.clear();
    }
    cfg.reset_fisheye_cache();
}

TEST(WindowSurfaceErrors, no_window_gives_no_surface)
{
    EXPECT_EQ(kv::createWindowGlSurface(0), nullptr);
}

} // namespace
