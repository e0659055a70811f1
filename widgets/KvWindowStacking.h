#pragma once
// The client's dialogs and its full-screen grid bypass the window manager:
// the manager neither stacks nor focuses them. Two things follow that the
// client has to do itself:
// - a file or folder chooser asked from such a window would be stacked by
//   the manager below it (out of sight, its modality blocking everything):
//   it bypasses the manager too, centred over that window, on top; so does a
//   message box opened from such a window or chooser ("file not found");
// - when a dialog closes, nobody gives the keyboard back to the window it was
//   opened from (Escape no longer leaves full screen): the window that was
//   active before the dialog showed is made active again;
// - a click into such a window does not make it active: the client does.
class QWidget;

namespace kvdialogs {

// Installs all three on the application (once; the client's start-up does it).
void installWindowStacking();

// The window `dialog` gives the keyboard back to when it closes, in place of
// the window that was active when it showed (a wait shown over a window
// that the window system has not made active yet). Null forgets it.
void setKeyboardOwner(QWidget *dialog, QWidget *owner);

// Gives the keyboard back to the window `dialog` was opened from, now: a
// dialog calls it just before it hides. Once the window that holds the
// keyboard is unmapped, the X server drops the keyboard and a window manager
// hands it to a window of its own choice (the main window), which a request
// made after the hiding does not reliably win over. Nothing when another of
// the client's windows has the keyboard.
void giveKeyboardBack(QWidget *dialog);

// True when the window is shown without the window manager.
bool bypassesWindowManager(const QWidget *window);

// The window a chooser belongs to: its parent's window, else the modal dialog
// or active window in front of it; null when it is the only one.
QWidget *chooserOwner(const QWidget *chooser);

} // namespace kvdialogs
