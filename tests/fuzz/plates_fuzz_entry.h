#pragma once
// Fuzz inputs through the plate pages' readers of outside input: plate list
// files an operator picks, a device's capture search replies (id lists,
// captures, month marks, the page batch) and its plate database replies as
// the request object routes them. No network: the request object has no
// device, so nothing it sends leaves.
//
// Byte 0 chooses the path (mod 3: list file, capture replies, database
// reply), byte 1 a parameter (page and order, or message type and table
// mode); the rest is the file text or the reply's JSON text.
#include <cstddef>
#include <cstdint>

int kvfuzz_plates(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_plates_init();
