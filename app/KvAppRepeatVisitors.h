#pragma once
// The repeat visitors page's part of start-up: page 17 of the main window.
namespace kvapprepeatvisitors {
void install();
} // namespace kvapprepeatvisitors
