#pragma once
// One fuzz input through the stream play instance's frame intake, the
// standard-form copy and the video decoder; shared by the libFuzzer target and
// the corpus replay test.
#include <cstddef>
#include <cstdint>

// The input is a run of records: a 2-byte little-endian length L, then L bytes
// handed to the intake as one frame of length L (so heads may lie about their
// payload size). Returns 0.
int kvfuzz_frame_intake(const std::uint8_t *data, std::size_t size);
