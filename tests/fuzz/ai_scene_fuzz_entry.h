#pragma once
// Fuzz inputs through the AI scene window's reply dispatch: the replies of
// its current device to the cross-counting scene requests (real-time data,
// statistics, configuration, channel types, scene pictures), with a picture
// dialog open and two pictures asked to be deleted. No network: the device
// has no HTTP client, so the requests a reply causes are not sent. Returns 0.
//
// Byte 0 chooses the message type (mod 14 over the types the window
// handles), byte 1 the status (mod 3); the rest is the reply text.
#include <cstddef>
#include <cstdint>

int kvfuzz_ai_scene(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_ai_scene_init();
