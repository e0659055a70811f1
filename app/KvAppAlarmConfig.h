#pragma once
// Puts the alarm configuration into the shell: the page of page kind 7.
namespace kvalarmconfig {
// Before the main window is built (it opens the pages of the last run).
void installPage();
} // namespace kvalarmconfig
