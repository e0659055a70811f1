#pragma once
// The data analysis window's part of start-up: page 19 and the workbook
// writer of the statistics exports.
namespace kvappanalysis {
void install();
} // namespace kvappanalysis
