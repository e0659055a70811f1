#pragma once
// One fuzz input through the stream protocol's message parser (head checks,
// body opening, JSON, frame opening and checks, dispatch); shared by the
// libFuzzer target and the corpus replay test.
#include <cstddef>
#include <cstdint>

// Byte 0 chooses the client kind (bits 0-1: live, playback, download, talk)
// and plain mode (bit 2); byte 1 the size of the reads (0: all at once); the
// rest are the bytes from the device. Always 0.
int kvfuzz_stream_frame(const std::uint8_t *data, std::size_t size);

// The session key the fuzz clients use (32 bytes), for building seeds.
const std::uint8_t *kvfuzz_stream_key();
