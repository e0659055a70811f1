#pragma once
// Shared pieces of the benchmarks: a scratch folder, an H.264 stream made by
// ffmpeg, its access units as network frame records, and a stopwatch.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kvbench {
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b);
// A new folder under /tmp; empty on failure.
std::string makeScratchDir(const char *name);
void removeDir(const std::string &dir);
// Makes `frames` pictures of 1920x1080 H.264 at 25/s (no B-frames, key frame
// every 50) as a raw Annex B stream at path; false when ffmpeg fails.
bool makeH264(const std::string &path, int frames);
// The stream's access units, each behind a 40-byte frame head (encode type 2,
// 25/s, 40 ms apart).
std::vector<std::vector<uint8_t>> loadFrames(const std::string &path);
// Best wall time of `rounds` runs of a shell command; negative when it fails.
double bestCommandSeconds(const std::string &command, int rounds);
} // namespace kvbench
