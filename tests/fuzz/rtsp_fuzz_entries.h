#pragma once
// Fuzz inputs through the RTSP client's parsers of camera bytes; shared by the
// libFuzzer targets and the corpus replay test. Each returns 0.
#include <cstddef>
#include <cstdint>

// A reply as received: framing, the head parser in reply and request mode, the
// CSeq test and the checks of an OPTIONS, DESCRIBE and SETUP reply.
int kvfuzz_rtsp_reply(const std::uint8_t *data, std::size_t size);
// Byte 0: bit 0 asks for the back-channel; up to the first NUL after it the
// Content-Base, the rest is the SDP body.
int kvfuzz_rtsp_sdp(const std::uint8_t *data, std::size_t size);
// Byte 0 picks the video codec (bits 0-1) and the audio codec (bits 2-4), bit 5
// the payload-type filter; byte 1 the size of the reads (0: all at once); the
// rest is the interleaved stream after PLAY.
int kvfuzz_rtsp_interleaved(const std::uint8_t *data, std::size_t size);
// The GET reply of an HTTP tunnel as it arrives: byte 0 the size of the reads
// (0: all at once), the rest the bytes the server sends.
int kvfuzz_rtsp_tunnel_reply(const std::uint8_t *data, std::size_t size);
