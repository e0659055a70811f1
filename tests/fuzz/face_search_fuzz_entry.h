#pragma once
// Fuzz inputs through the face search page's device side: a device's listing
// of snapped faces (paged and sorted by time) and its answers to compare
// picture uploads. No network: requests go to a transport that takes them.
//
// Byte 0 chooses the path (mod 2: listing, compare answer), bytes 1 and 2 the
// page start and sort order; the rest is the JSON text.
#include <cstddef>
#include <cstdint>

int kvfuzz_face_search(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_face_search_init();
