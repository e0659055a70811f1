#pragma once
// Pop-ups of the playback pages' control rows: the volume pop-up above the
// sound button, the search options panel beside its button.
class KvVolumeWidget;
class QWidget;

namespace kvpbpop {

// The sound button toggles the volume pop-up: an open one closes; a closed
// one opens, only while `playing`, at its own size with its left edge on
// the button's and its bottom edge 1 px above the button's top.
void toggleVolume(KvVolumeWidget *volume, QWidget *soundButton, bool playing);
// The pop-up closed itself: its open flag stays set when the cursor is on
// the sound button, whose click then only closes it.
void volumeClosed(KvVolumeWidget *volume, QWidget *soundButton);
// Shows the search options panel 7 px right of its button, its bottom 85 px
// below the button's top.
void showSearchOptions(QWidget *panel, QWidget *button);

} // namespace kvpbpop
