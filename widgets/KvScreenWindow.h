#pragma once
// A full-screen video window that lies over everything, window manager or not,
// and framed windows whose frame (and so its close button) stays on the screen.
class QRect;
class QSize;
class QWidget;

namespace kvwidgets {
// Shows the top-level widget maximised as a window the window manager leaves
// alone, at the geometry it has been given. The flags change while the widget
// is hidden: a window first mapped through a window manager and then turned
// into one that bypasses it can be left unmapped (the manager's late answer
// to the first map withdraws the second).
void showBypassingWindowManager(QWidget *widget);

// Places a framed top-level window over the free area of its screen, its
// frame (and so the frame's close button) inside it: what a maximised window
// looks like, also where no window manager answers a maximise request. The
// frame's margins are none without a window manager, or before the manager
// has framed the window: then the window is placed again once they are known.
void fitFramedWindowToScreen(QWidget *window);

// Takes a framed top-level window out of the maximised state to `geometry`
// (of its client area), moved as little as needed for its frame to lie on
// the free area of its screen where it fits, its top left corner where it
// does not (again once the frame is known, as above).
void restoreFramedWindow(QWidget *window, const QRect &geometry);

// Gives a framed top-level window `minimum` as its smallest size where the
// free area of its screen less the frame has room for it, else that room,
// and keeps it so as the frame and the screen become known or change: the
// window, frame included, never has to exceed the free area. A window the
// manager framed larger than that area is shrunk into it.
void boundMinimumToScreen(QWidget *window, const QSize &minimum);
} // namespace kvwidgets
