#pragma once
// Colours of the four-quadrant fixture as the live view tests read them
// back from the X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

// Xlib's macros take names that Qt's headers declare (QVariant::Bool,
// QTextStream::Status, QEvent::KeyPress, ...), so no Qt header could follow
// this one. The two values the tests use become constants and the macros go.
namespace pvscreen {
constexpr long kXNone = None;
constexpr int kXSuccess = Success;
} // namespace pvscreen
#undef Bool
#undef Status
#undef None
#undef Success
#undef Always
#undef Above
#undef Below
#undef CursorShape
#undef Expose
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef GrayScale
#undef KeyPress
#undef KeyRelease
#undef Unsorted

namespace pvscreen {

struct Rgb {
    int r, g, b;
};

// After YUV 4:2:0 and back, a flat colour stays within this of its value.
constexpr int kTolerance = 24;
// Top left red, top right green, bottom left blue, bottom right yellow.
constexpr Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

inline bool near(const Rgb &a, const Rgb &b)
{
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance;
}

// A pixel of the root window, as the X server holds it.
inline Rgb rootPixel(Display *x, int px, int py)
{
    XSync(x, False);
    XImage *img = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return {-100, -100, -100};
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

} // namespace pvscreen
