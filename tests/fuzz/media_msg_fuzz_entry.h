#pragma once
// One fuzz input through the media-port message parsers; shared by the
// libFuzzer target and the corpus replay test.
#include <cstddef>
#include <cstdint>

int kvfuzz_media_msg(const std::uint8_t *data, std::size_t size);
