#include "talk_packets.h"

#include <cstring>

namespace rtsp {
namespace rtsp_client {

namespace {

uint64_t talk_read_le64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void talk_put_be16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void talk_put_be32(uint8_t *p, uint32_t v)
{
    talk_put_be16(p, v >> 16);
    talk_put_be16(p + 2, v);
}

} // namespace

uint32_t talk_timestamp(uint64_t pts_us)
{
    const uint64_t cleared = pts_us & ~(uint64_t(7) << 61);
    return static_cast<uint32_t>(cleared / 125);
}

talk_frame_result packetize_talk_frame(const uint8_t *frame, std::size_t length, uint8_t payload_type,
                                       talk_packet_state &state, std::vector<uint8_t> &out)
{
    if (frame == nullptr || length == 0)
        return talk_frame_result::empty;
    if (length < kTalkFrameHeadSize)
        return talk_frame_result::skipped;
    const std::size_t block = frame[38] | (std::size_t(frame[39]) << 8);
    const std::size_t body = length - kTalkFrameHeadSize;
    if (block == 0)
        return talk_frame_result::skipped;
    const std::size_t blocks = (body + block - 1) / block;
    if (blocks * block != body || blocks == 0)
        return talk_frame_result::skipped;
    const uint8_t *first = frame + kTalkFrameHeadSize;
    std::size_t header = 0;
    if (block >= 4 && first[0] == 0x00 && first[1] == 0x01 &&
        std::size_t(first[2] | (first[3] << 8)) == (block - 4) / 2)
        header = 4;
    const std::size_t per_block = block - header;
    if (per_block == 0 || per_block > kTalkMaxPayload)
        return talk_frame_result::skipped;
    const std::size_t blocks_per_packet = kTalkMaxPayload / per_block;
    const uint32_t timestamp = talk_timestamp(talk_read_le64(frame + 24));

    for (std::size_t b = 0; b < blocks; b += blocks_per_packet) {
        const std::size_t count = std::min(blocks_per_packet, blocks - b);
        const std::size_t payload = count * per_block;
        const std::size_t at = out.size();
        out.resize(at + 16 + payload);
        uint8_t *p = out.data() + at;
        p[0] = 0x24;
        p[1] = state.channel;
        talk_put_be16(p + 2, static_cast<uint32_t>(payload + 12));
        p[4] = 0x80;
        p[5] = static_cast<uint8_t>(0x80 | (payload_type & 0x7F));
        talk_put_be16(p + 6, state.sequence & 0xFFFF);
        ++state.sequence;
        talk_put_be32(p + 8, timestamp);
        talk_put_be32(p + 12, state.ssrc);
        uint8_t *dst = p + 16;
        for (std::size_t i = b; i < b + count; ++i) {
            std::memcpy(dst, first + i * block + header, per_block);
            dst += per_block;
        }
    }
    return talk_frame_result::sent;
}

} // namespace rtsp_client
} // namespace rtsp
