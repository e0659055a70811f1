#pragma once
// The face configuration window as feature page 18 of the shell, and the
// main window's list of raised windows for the face pages' dialogs.
namespace kvappfaceconfig {
void install();
} // namespace kvappfaceconfig
