#pragma once
// Protocol constants shared with the devices of the line that the protocol
// itself does not spell out. They are chosen here, once, and every client and
// simulator unit takes them from this header.
#include <cstdint>

namespace kvnet {

// Login reply: the u16 at payload offset 6 that identifies a device of the line.
constexpr std::uint16_t device_line_marker = 0x4B56;

// Mode-1 scrambling: a fixed bit permutation. Bit i of the output group is bit
// scramble_*[i] of the input group (bit 0 = least significant bit of the
// group's first byte). Full groups are three bytes; a final group of one or two
// bytes uses the short tables.
constexpr std::uint8_t scramble_bits24[24] = {
    5, 12, 19, 2, 9, 16, 23, 6, 13, 20, 3, 10, 17, 0, 7, 14, 21, 4, 11, 18, 1, 8, 15, 22,
};
constexpr std::uint8_t scramble_bits16[16] = {
    3, 8, 13, 2, 7, 12, 1, 6, 11, 0, 5, 10, 15, 4, 9, 14,
};
constexpr std::uint8_t scramble_bits8[8] = {1, 4, 7, 2, 5, 0, 3, 6};

// HKDF-Expand info texts of the X25519 sealed messages: a seven-character
// prefix ending in a blank, then a label naming the output.
constexpr const char hkdf_info_prefix[] = "expand ";
constexpr const char hkdf_label_key[] = "key";
constexpr const char hkdf_label_iv[] = "iv";

} // namespace kvnet
