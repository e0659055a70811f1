#pragma once
// The face search page (page 5) and the AI search window (page 15) of the
// shell with the window's repeat-visitors tab, and the hand-off of
// face-record backups to the remote playback page's backup list.
namespace kvappfacesearch {
void install();
} // namespace kvappfacesearch
