#pragma once
// Fuzz inputs through the AI request object's reply and alarm intake: the
// reply texts of the face-parameter session and of HTTP, and the pushed face,
// object and plate alarm texts of one device (no network, no database: the
// surroundings are recorders). Returns 0.
//
// Byte 0 chooses the path (mod 3: session reply, HTTP reply with byte 1 as
// its status and message type, pushed alarm); the rest is the text.
#include <cstddef>
#include <cstdint>

int kvfuzz_face_operate(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_face_operate_init();
