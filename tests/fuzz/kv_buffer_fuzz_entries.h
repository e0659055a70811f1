#pragma once
// Fuzz inputs through the frame buffer's request documents and its frame
// path; shared by the libFuzzer targets and the corpus replay test. Each
// returns 0.
#include <cstddef>
#include <cstdint>

// A JSON request document: the stream key, a writer, a reader (with its
// "info") and a capture made from it.
int kvfuzz_kv_buffer_request(const std::uint8_t *data, std::size_t size);
// Byte 0: the reader's starting point (bits 0-1: look back 0 or 1 s, the
// newest frame's time, or an exact frame; bit 2: after the frame / not before
// the key frame; bit 3: stall every other read). Then frames: a kind byte, a
// length byte and that many payload bytes, written to an audio/video and a
// talk stream of a small pool while readers follow both.
int kvfuzz_kv_buffer_frames(const std::uint8_t *data, std::size_t size);
