#pragma once
// Fuzz inputs through the repeat visitors page's reply rules: feature id
// lists, filter answers and library match answers of the free mode, the
// matched snapshots of the group mode, the snapshot times and the order of
// the visitors, the search number in a reply's MsgId.
//
// Byte 0 chooses the order of the visitors (mod 5, 4 leaves them); the rest
// is a JSON array of reply "data" objects: the first is the feature id list,
// each further one a filter answer for the first pending capture, and every
// one is also read as a group-mode snapshot list and a match answer.
#include <cstddef>
#include <cstdint>

int kvfuzz_visitors(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_visitors_init();
