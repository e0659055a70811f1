#pragma once
// Pop-ups of the playback pages' control rows: the volume pop-up above the
// sound button, the search options panel beside its button, the layout menu
// above its button, and the fisheye mode picker's dialog.
class Dialog_Base;
class KvFisheyeModeWidget;
class KvVideoScreenLayoutMenu;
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
// The layout menu of a grid of `windows` windows, made hidden and without a
// parent (the page deletes it) when the grid has 5 windows or more; below
// that there is nothing to choose: null, and the layout button is hidden.
KvVideoScreenLayoutMenu *makeLayoutMenu(QWidget *layoutButton, int windows);
// Shows the layout menu with its left edge one menu width left of the
// button's and its top 150 px above the button's.
void showLayoutMenu(QWidget *menu, QWidget *layoutButton);
// The dialog that holds a page's fisheye mode picker: the client's dialog
// frame titled "Fisheye", a child of the page kept on top of it, not modal,
// at (600, 300) until the page places it, hidden.
Dialog_Base *makeFisheyeDialog(QWidget *page, KvFisheyeModeWidget *picker);

} // namespace kvpbpop
