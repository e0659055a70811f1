#pragma once
// Fuzz entry of the ONVIF adapter's camera texts (record events, times, addresses).
#include <cstddef>
#include <cstdint>

int kvfuzz_onvif_adapter_texts(const uint8_t *data, size_t size);
