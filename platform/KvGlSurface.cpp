/*
 * Gives a renderer an OpenGL 3.2 core context that draws either into a framebuffer object in
 * memory or into an X11 window. A Frame brackets the drawing: it locks the surface, makes the
 * context current, takes over the surface's size, and at its end presents and lets the context go.
 * Offscreen surfaces share one EGL display that lives as long as the process, while a window
 * surface owns its X connection and EGL display and closes both. X errors on those connections are
 * swallowed by a handler for the whole process, so a vanished window shows up as a failed call.
 */
#include "KvGlSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
// Has to stand before glcorearb.h, which declares the GL functions as plain prototypes only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace kv {

namespace {

// 3.2 is the first version with profiles, so the core profile bit asked for in createCoreContext
// needs at least this.
constexpr EGLint kGlMajor = 3;
constexpr EGLint kGlMinor = 2;

// One EGL display per platform, initialised once for the process.
EGLDisplay surfacelessDisplay()
{
    // Initialised on first use, safely from several threads. A failure is kept too: later calls
    // get EGL_NO_DISPLAY without another try.
    static EGLDisplay display = [] {
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr))
            return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

// The API binding belongs to the calling thread, so it is set before each creation. The context
// shares no objects with any other.
EGLContext createCoreContext(EGLDisplay display, EGLConfig config)
{
    if (!eglBindAPI(EGL_OPENGL_API))
        return EGL_NO_CONTEXT;
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, kGlMajor, EGL_CONTEXT_MINOR_VERSION, kGlMinor,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, attrs);
}

// Keeps two sizes: the one asked for and the one the targets were built with. GL objects can only
// be made with the context current, so a resize just notes the wish and the next makeCurrent
// rebuilds.
class OffscreenSurface final : public GlSurface {
public:
    OffscreenSurface(EGLDisplay display, EGLContext context, int width, int height)
        : m_display(display), m_context(context), m_wantW(width), m_wantH(height)
    {
    }
    ~OffscreenSurface() override
    {
        std::lock_guard<std::recursive_mutex> g(mutex());
        // Deleting the targets needs their context current. Where that fails they go with the
        // context, which shares them with no other. The display stays initialised, since other
        // offscreen surfaces use it.
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            releaseTargets();
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(m_display, m_context);
    }
    unsigned int framebuffer() const override { return m_fbo; }
    // Returns tightly packed RGBA, top row first, or nothing when no targets are built. Call it
    // inside a Frame, as it neither locks nor makes the context current.
    std::vector<uint8_t> readPixels() override
    {
        std::vector<uint8_t> out;
        if (m_fbo == 0 || m_haveW <= 0 || m_haveH <= 0)
            return out;
        glFinish();
        std::vector<uint8_t> rows(size_t(m_haveW) * size_t(m_haveH) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_haveW, m_haveH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // GL reads bottom row first.
        out.resize(rows.size());
        // With 2 x 3 pixels a row is 8 bytes and the whole 24: output row 0 is copied from byte
        // 16, row 1 from byte 8 and row 2 from byte 0.
        const size_t rowBytes = size_t(m_haveW) * 4;
        for (int r = 0; r < m_haveH; ++r)
            std::memcpy(out.data() + size_t(r) * rowBytes, rows.data() + size_t(m_haveH - 1 - r) * rowBytes,
                        rowBytes);
        return out;
    }
    // May be called from a thread without the context, as no GL call is made. A Frame already open
    // keeps its old targets.
    void resize(int width, int height)
    {
        std::lock_guard<std::recursive_mutex> g(mutex());
        m_wantW = width;
        m_wantH = height;
    }

protected:
    bool makeCurrent() override
    {
        if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            return false;
        // Targets that could not be built leave the size at 0 x 0 and m_fbo at 0, so the next
        // outermost Frame tries again.
        if (m_wantW != m_haveW || m_wantH != m_haveH || m_fbo == 0)
            buildTargets();
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        // An empty surface is current but has nothing to draw into (its size says so).
        return m_fbo != 0 || m_wantW <= 0 || m_wantH <= 0;
    }
    // There is no buffer to swap; the flush only sends the queued commands on their way.
    void present() override { glFlush(); }
    void doneCurrent() override { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    // Reports the size built, not the one asked for, so the renderer never sees dimensions without
    // targets behind them.
    void querySize(int &width, int &height) override
    {
        width = m_haveW;
        height = m_haveH;
    }

private:
    void buildTargets()
    {
        // Drops the old targets and zeroes the size first, so that both early returns below leave
        // a consistent empty surface.
        releaseTargets();
        if (m_wantW <= 0 || m_wantH <= 0)
            return;
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(2, m_rbo);
        glBindRenderbuffer(GL_RENDERBUFFER, m_rbo[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_wantW, m_wantH);
        glBindRenderbuffer(GL_RENDERBUFFER, m_rbo[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_wantW, m_wantH);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_rbo[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_rbo[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "offscreen GL surface %dx%d: incomplete framebuffer\n", m_wantW, m_wantH);
            releaseTargets();
            return;
        }
        m_haveW = m_wantW;
        m_haveH = m_wantH;
    }
    // Needs the context current. The names are zeroed after deletion, so a second call does
    // nothing.
    void releaseTargets()
    {
        if (m_fbo != 0)
            glDeleteFramebuffers(1, &m_fbo);
        if (m_rbo[0] != 0)
            glDeleteRenderbuffers(2, m_rbo);
        m_fbo = 0;
        m_rbo[0] = m_rbo[1] = 0;
        m_haveW = m_haveH = 0;
    }

    EGLDisplay m_display;
    EGLContext m_context;
    int m_wantW;
    int m_wantH;
    int m_haveW = 0;
    int m_haveH = 0;
    GLuint m_fbo = 0;
    GLuint m_rbo[2] = {0, 0};
};

// The GUI may destroy a window before its renderer is gone; Xlib's default
// handler would end the process on the resulting BadWindow. Errors on our own
// connections are ignored (the draw simply shows nothing), others go on to
// the handler that was installed before.
std::mutex g_xMutex;
// The connections whose errors are swallowed; guarded by g_xMutex.
std::vector<Display *> g_ourDisplays;
XErrorHandler g_previousHandler = nullptr;

// Xlib calls this for errors on every connection of the process. The lock is let go before the
// earlier handler runs, which may take its time or not return.
int ignoreOwnErrors(Display *d, XErrorEvent *e)
{
    {
        std::lock_guard<std::mutex> g(g_xMutex);
        if (std::find(g_ourDisplays.begin(), g_ourDisplays.end(), d) != g_ourDisplays.end())
            return 0;
    }
    return g_previousHandler ? g_previousHandler(d, e) : 0;
}

void adoptDisplay(Display *d)
{
    std::lock_guard<std::mutex> g(g_xMutex);
    // Installed once only: a second XSetErrorHandler would return ignoreOwnErrors itself as the
    // previous handler, and a foreign error would then recurse without end.
    static const bool installed = [] {
        g_previousHandler = XSetErrorHandler(ignoreOwnErrors);
        return true;
    }();
    (void)installed;
    g_ourDisplays.push_back(d);
}

// Closes outside the lock, because XCloseDisplay can deliver pending errors to ignoreOwnErrors,
// which takes the same mutex. The pointer leaves the list first, as a later connection may get the
// same address.
void releaseDisplay(Display *d)
{
    {
        std::lock_guard<std::mutex> g(g_xMutex);
        g_ourDisplays.erase(std::remove(g_ourDisplays.begin(), g_ourDisplays.end(), d), g_ourDisplays.end());
    }
    XCloseDisplay(d);
}

// Owns the connection, EGL display, context and EGL surface, but not the window, which belongs to
// the GUI.
class X11WindowSurface final : public GlSurface {
public:
    X11WindowSurface(Display *x, EGLDisplay display, EGLContext context, EGLSurface surface, Window window)
        : m_x(x), m_display(display), m_context(context), m_surface(surface), m_window(window)
    {
    }
    ~X11WindowSurface() override
    {
        std::lock_guard<std::recursive_mutex> g(mutex());
        // The order matters: surface and context go before their display is terminated, and the X
        // connection that display works over is closed last.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(m_display, m_surface);
        eglDestroyContext(m_display, m_context);
        eglTerminate(m_display);
        releaseDisplay(m_x);
    }

protected:
    bool makeCurrent() override
    {
        // The window is resized and destroyed by the GUI thread; this
        // surface's own connection asks the server. A window that is gone is
        // never drawn into again (the driver's buffers for it are no longer
        // whole, and its id may come back for another window): its size reads
        // 0 x 0, and the context is made current without it, so that the
        // renderer can still let its objects go.
        XWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        // The call waits for the server's answer and returns 0 for a missing window, which is
        // reached only because ignoreOwnErrors swallows the BadWindow.
        if (m_windowGone || !XGetWindowAttributes(m_x, m_window, &a)) {
            m_windowGone = true;
            m_windowWidth = 0;
            m_windowHeight = 0;
            return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
        }
        m_windowWidth = a.width;
        m_windowHeight = a.height;
        if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context))
            return false;
        // Framebuffer 0 is the window itself; the last drawing may have left another one bound in
        // this context.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    void present() override
    {
        // Without the window the context is current with no surface, so there is nothing to swap.
        if (!m_windowGone)
            eglSwapBuffers(m_display, m_surface);
    }
    void doneCurrent() override { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    void querySize(int &width, int &height) override
    {
        width = m_windowWidth;
        height = m_windowHeight;
    }

private:
    Display *m_x;
    EGLDisplay m_display;
    EGLContext m_context;
    EGLSurface m_surface;
    Window m_window;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    // Once set it stays set, even if the window id becomes valid again.
    bool m_windowGone = false;
};

} // namespace

GlSurface::~GlSurface() = default;

// The answer of a surface that cannot be read back, such as the window one.
std::vector<uint8_t> GlSurface::readPixels() { return {}; }

// The lock is taken before m_depth is touched and is held until after the destructor's body, so
// the context is released before another thread can enter.
GlSurface::Frame::Frame(GlSurface &surface, bool present) : m_s(surface), m_lock(surface.m_mutex), m_present(present)
{
    // Only the outermost Frame binds, measures and presents; an inner one's wish to present is
    // dropped.
    if (m_s.m_depth++ > 0) {
        m_ok = true;  // nested on the drawing thread: already current
        m_present = false;
        return;
    }
    m_ok = m_s.makeCurrent();
    if (m_ok) {
        int w = m_s.m_width;
        int h = m_s.m_height;
        // A changed size raises the version once, so 640 x 480 becoming 800 x 600 adds 1 and an
        // unchanged size adds nothing. A user can compare versions to know when to rebuild what
        // depends on the size.
        m_s.querySize(w, h);
        if (w != m_s.m_width || h != m_s.m_height) {
            m_s.m_width = w;
            m_s.m_height = h;
            ++m_s.m_sizeVersion;
        }
    }
}

GlSurface::Frame::~Frame()
{
    if (--m_s.m_depth > 0)
        return;
    if (m_ok) {
        if (m_present)
            m_s.present();
        m_s.doneCurrent();
    }
}

// Builds no targets yet: the first Frame does, on the thread that draws. Null when EGL has no
// surfaceless display or no such context.
std::unique_ptr<GlSurface> createOffscreenGlSurface(int width, int height)
{
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    // Surfaceless contexts may be created without a config.
    if (!eglChooseConfig(display, attrs, &config, 1, &n) || n < 1)
        config = EGL_NO_CONFIG_KHR;
    EGLContext context = createCoreContext(display, config);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return std::make_unique<OffscreenSurface>(display, context, width, height);
}

// False for a surface of another kind. The new size, and the version that tells of it, appear with
// the next outermost Frame.
bool resizeOffscreenGlSurface(GlSurface &surface, int width, int height)
{
    auto *s = dynamic_cast<OffscreenSurface *>(&surface);
    if (!s)
        return false;
    s->resize(width, height);
    return true;
}

std::unique_ptr<GlSurface> createWindowGlSurface(uintptr_t nativeWindow)
{
    if (nativeWindow == 0)
        return nullptr;
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return nullptr;
    // Adopted before any EGL call, so that a window already gone cannot end the process through an
    // X error during the setup.
    adoptDisplay(x);
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        releaseDisplay(x);
        return nullptr;
    }
    const EGLint attrs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                            EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    if (eglChooseConfig(display, attrs, &config, 1, &n) && n >= 1)
        context = createCoreContext(display, config);
    if (context != EGL_NO_CONTEXT) {
        EGLNativeWindowType w = static_cast<EGLNativeWindowType>(nativeWindow);
        surface = eglCreateWindowSurface(display, config, w, nullptr);
    }
    // One way out for a missing config, context or surface: what was made is undone in reverse,
    // with the connection last.
    if (surface == EGL_NO_SURFACE) {
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        eglTerminate(display);
        releaseDisplay(x);
        return nullptr;
    }
    // Buffer flips follow the display refresh.
    if (eglMakeCurrent(display, surface, surface, context)) {
        // The interval applies to the surface current on this thread, hence the short binding. It
        // is released again so that the drawing thread can take the context; if binding fails, the
        // default interval stays.
        eglSwapInterval(display, 1);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return std::make_unique<X11WindowSurface>(x, display, context, surface, Window(nativeWindow));
}

} // namespace kv
