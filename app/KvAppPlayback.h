#pragma once
// Puts the remote playback into the shell: the page of page kind 1.
namespace kvplayback {
// Before the main window is built (it opens the pages of the last run).
void installPage();
} // namespace kvplayback
