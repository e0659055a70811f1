#pragma once
// The face configuration window as feature page 18 of the shell.
namespace kvappfaceconfig {
void install();
} // namespace kvappfaceconfig
