#pragma once
// The attendance scene's part of start-up: page 16 with its hooks into the
// main window, and the change of day that refreshes the page.
namespace kvappattendancescene {
void install();
} // namespace kvappattendancescene
