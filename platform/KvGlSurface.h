#pragma once
// OpenGL drawing surfaces: one per native window (X11 window id, EGL) and an
// offscreen one (EGL without a window, drawing into a framebuffer object)
// for tests and read-back. Draws may come from any thread: a Frame locks the
// surface, makes its context current on the calling thread and releases it
// again at the end, so the next draw may come from another thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

class GlSurface {
public:
    virtual ~GlSurface();

    // Locks the surface and makes its context current; ok() is false when the
    // context could not be made current (nothing may be drawn then).
    class Frame {
    public:
        explicit Frame(GlSurface &surface, bool present = true);
        ~Frame();
        Frame(const Frame &) = delete;
        Frame &operator=(const Frame &) = delete;
        bool ok() const { return m_ok; }

    private:
        GlSurface &m_s;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_ok = false;
        bool m_present;
    };

    // Drawable size in pixels, as last seen by a Frame.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Increases whenever a Frame sees a new drawable size.
    int sizeVersion() const { return m_sizeVersion; }
    // The framebuffer to draw into while a Frame is open (0 for windows).
    virtual unsigned int framebuffer() const { return 0; }
    // RGBA rows, top row first, of what was drawn; empty when not readable.
    // Call inside a Frame, after drawing.
    virtual std::vector<uint8_t> readPixels();
    std::recursive_mutex &mutex() { return m_mutex; }

protected:
    virtual bool makeCurrent() = 0;
    virtual void present() = 0;
    virtual void doneCurrent() = 0;
    // Current drawable size; called with the context current.
    virtual void querySize(int &width, int &height) = 0;

private:
    std::recursive_mutex m_mutex;
    int m_depth = 0;  // nested Frames on the locking thread
    int m_width = 0;
    int m_height = 0;
    int m_sizeVersion = 0;
};

// A surface for a native X11 window id; null without an X display or EGL.
std::unique_ptr<GlSurface> createWindowGlSurface(uintptr_t nativeWindow);
// An offscreen surface of a fixed size (core profile 3.2 or later, software
// rendering works); null when EGL offers no surfaceless context.
std::unique_ptr<GlSurface> createOffscreenGlSurface(int width, int height);
// Changes an offscreen surface's size (the next Frame sees it); false for other surfaces.
bool resizeOffscreenGlSurface(GlSurface &surface, int width, int height);

} // namespace kv
