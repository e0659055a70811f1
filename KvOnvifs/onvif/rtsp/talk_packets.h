#pragma once
// Interleaved RTP packets of the audio back-channel: a stored audio frame
// (40-byte frame head, then blocks of the head's block length, each perhaps
// with a 4-byte block header) becomes one or more packets on the channel the
// server granted (4 unless its SETUP reply named another).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rtsp {
namespace rtsp_client {

constexpr std::size_t kTalkFrameHeadSize = 40;
constexpr uint8_t kTalkChannel = 4;
// The 16-bit length field holds 12 RTP header bytes plus the payload.
constexpr std::size_t kTalkMaxPayload = 65535 - 12;

enum class talk_frame_result { sent, skipped, empty };

struct talk_packet_state {
    uint32_t sequence = 0; // next sequence number; the low 16 bits are sent
    uint32_t ssrc = 0;
    uint8_t channel = kTalkChannel; // interleaved channel of the RTP packets
};

// Appends the packets of one frame to out. A payload longer than one packet
// holds is split at block boundaries; every packet has its own sequence
// number and the frame's time stamp. skipped: block length 0, a frame shorter
// than its head, a payload that is not a whole number of blocks, or a single
// block too long for a packet; nothing is appended then.
talk_frame_result packetize_talk_frame(const uint8_t *frame, std::size_t length, uint8_t payload_type,
                                       talk_packet_state &state, std::vector<uint8_t> &out);

// The RTP time stamp of a presentation time in microseconds (8 kHz clock).
uint32_t talk_timestamp(uint64_t pts_us);

} // namespace rtsp_client
} // namespace rtsp
