#pragma once
// Test aid: tests that drive the built client from outside with X input
// cannot see where its widgets are. With KV_TEST_GEOMETRY_FILE set in the
// environment the client writes, a few times a second, a tab-separated text:
//   window <X window> <class> <object name> <x> <y> <w> <h>
//   widget <X window> <class> <object name> <x> <y> <w> <h> <button or edit text> <x,y,w,h in view>
//   row    <X window> <view class> <view name> <x> <y> <w> <h> <text> <icon key>
//   column <X window> <table class> <table name> <x> <y> <w> <h> <header text> <model column>
//   tab    <X window> <bar class> <bar name> <x> <y> <w> <h> <text> current|-
//   shown  <times> <class> <object name> <x> <y> <w> <h> <label texts>
//   action <X window> <menu class> <menu name> <x> <y> <w> <h> <text> enabled|disabled[,menu]
// for every visible top-level, every visible widget inside it that has an
// object name or is one of the client's own classes, every row an item
// view shows (its first column), every column of a table in its viewport
// (its stretch of the viewport), every tab a tab bar shows, every entry a
// shown menu offers,
// and every kind of top-level
// shown since start (how often, and where and with which label texts the
// last time: a message that closes before the next dump is still
// reported); rectangles are in screen coordinates ("in view": the part
// that the scroll areas around a widget show), the icon key tells row
// pictures apart. Without the variable
// nothing is started.
class QObject;

namespace kvtestaid {

// Starts the periodic dump under `owner` when the variable names a file.
void startGeometryDump(QObject *owner);

} // namespace kvtestaid
