#pragma once
// Puts the local playback into the shell: the page of page kind 2.
namespace kvlocalplayback {
// Before the main window is built (it opens the pages of the last run).
void installPage();
} // namespace kvlocalplayback
