#pragma once
// Fuzz inputs through the topology page's link analysis: the switches'
// "/API/switch/broadcast/Get" replies (devices behind each port, further
// devices) of one collection, from which the page works out which switch
// hangs on which port of which other switch and builds its tree.
//
// The input is a JSON array of up to five replies; reply i is the answer of
// configured switch i (MACs 00-1a-2b-00-00-01 to -05, eight ports each).
#include <cstddef>
#include <cstdint>

int kvfuzz_topology(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_topology_init();
