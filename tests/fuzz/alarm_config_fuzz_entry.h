#pragma once
// Fuzz inputs through the AI alarm page's reply readers: linkage Range and
// Get replies, face attendance Range and Get replies, face group lists and
// the Set replies, with the Set bodies built back from what was read and the
// channel bitmasks of the group policies.
//
// The whole input is one reply's JSON text; every reader takes it.
#include <cstddef>
#include <cstdint>

int kvfuzz_alarm_config(const std::uint8_t *data, std::size_t size);
// The one-time set-up (libFuzzer's initialisation); the entry does it too.
void kvfuzz_alarm_config_init();
