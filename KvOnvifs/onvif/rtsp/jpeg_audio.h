#pragma once
// JPEG over RTP (RFC 2435) and the audio framing helpers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rtsp {
namespace codec {

namespace jpeg {
constexpr std::size_t kHeaderCapacity = 1024;
constexpr std::size_t kMainHeaderBytes = 8;

// The two quantisation tables (zig-zag order) for a Q of 1 to 99.
bool make_tables(int q, uint8_t tables[128]);
// Writes the JPEG stream header (SOI to SOS) into out (kHeaderCapacity bytes);
// returns its length. type is the RTP JPEG type, tables n blocks of 64 bytes.
std::size_t make_header(uint8_t *out, int type, uint16_t width, uint16_t height, const uint8_t *tables, int n,
                        uint16_t restart_interval);
} // namespace jpeg

namespace audio {
// The 7-byte ADTS header of an AAC access unit of au_size bytes.
std::string make_adts_header(std::size_t au_size, const std::string &fmtp, uint32_t clock_rate, uint32_t channels);
} // namespace audio

} // namespace codec
} // namespace rtsp
