#pragma once
// A full-screen video window that lies over everything, window manager or not.
class QWidget;

namespace kvwidgets {
// Shows the top-level widget maximised as a window the window manager leaves
// alone, at the geometry it has been given. The flags change while the widget
// is hidden: a window first mapped through a window manager and then turned
// into one that bypasses it can be left unmapped (the manager's late answer
// to the first map withdraws the second).
void showBypassingWindowManager(QWidget *widget);
} // namespace kvwidgets
