#pragma once
// Puts the local file management into the shell: the page of page kind 4,
// and what its panes and dialogs ask of the main window.
namespace kvlocalfiles {
// Before the main window is built (it opens the pages of the last run).
void installPage();
} // namespace kvlocalfiles
