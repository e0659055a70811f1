#pragma once
// Puts the live view into the shell: the page of page kind 0, the device
// tree's questions about live windows, and the overload guard's view of the
// live windows.
class MainWindow;

namespace kvliveview {
// Before the main window is built (it opens the pages of the last run).
void installPage();
// Once the main window exists.
void installWindowSource(MainWindow &window);
// Whether a live window plays or starts a channel now (a switch of users asks first).
bool anyLiveWindow();
// Stops the live video of every live window that plays or starts one.
void stopLiveWindows();
} // namespace kvliveview
