#pragma once
// Stream packs and frame envelopes of the media-port protocol. A frame of the
// line's stream format is a 40-byte frame head followed by its data.
#include "KvNetMsg.h"

#include <atomic>

namespace kvnet {

constexpr std::size_t frame_head_size = 40;
constexpr std::size_t frame_head_number_offset = 8;
constexpr std::size_t frame_head_length_offset = 12;
constexpr std::size_t pack_head_size = 12;
constexpr std::size_t pack_data_max = 8192;
constexpr std::size_t pack_datagram_max = 8460;
constexpr std::uint8_t pack_sender_flags = 1;

struct PackHead {
    std::uint8_t flags = pack_sender_flags;
    std::uint8_t PackType = 0;
    std::uint16_t PackNum = 0;
    std::uint32_t frame_no = 0;
    std::uint16_t PackNo = 0;
    std::uint16_t PackSize = 0;

    static PackHead read(const std::uint8_t *p);
    void write(std::uint8_t *p) const;
    std::uint32_t ext_len() const { return flags & flags_ext_mask; }
};

// Length of a whole frame (head and data) from its head; 0 when the data
// length would overflow.
std::uint64_t frame_length(const std::uint8_t *frame_head);

// Cuts a frame into packs (12-byte head, up to 8192 data bytes each) and hands
// each to emit; stops at the first false. False for a frame shorter than its
// head says or one that needs more than 65535 packs.
using pack_emitter = std::function<bool(const std::uint8_t *pack, std::size_t len)>;
bool build_packs(const std::uint8_t *frame, std::size_t frame_len, const pack_emitter &emit);

// A received pack head is valid when PackType is non-zero, or PackNo < PackNum
// and PackSize <= 8192; an invalid one is reported on standard output.
bool pack_valid(const PackHead &head);
// A datagram pack must also be exactly 12 + extension + PackSize bytes.
bool datagram_pack_valid(const std::uint8_t *datagram, std::size_t len);

// Inner seq of frame envelopes: one process-wide counter.
std::uint32_t next_frame_inner_seq();

// Builds a frame envelope: envelope head (main 10003, seq env_seq), the
// 272-byte block (encrypted length or 0, "TEDDV1  ", socket mode), the inner
// head (size = frame length, seq inner_seq) and the frame; with key32 the inner
// message is sealed with AES-256-GCM. 0, or -1 on failure.
int build_frame_envelope(const std::uint8_t *frame, std::size_t frame_len, int socket_mode,
                         const std::uint8_t *key32, std::uint32_t env_seq, std::uint32_t inner_seq,
                         std::vector<std::uint8_t> &out);

// An event envelope: the inner message has main = event and size 0, and no
// frame head follows (end of a recording, end mark, keep-alive, ...).
int build_event_envelope(std::uint16_t event, int socket_mode, const std::uint8_t *key32, std::uint32_t env_seq,
                         std::uint32_t inner_seq, std::vector<std::uint8_t> &out);

struct frame_envelope_view {
    std::size_t frame_offset = 0;   // from the start of the body; for an event, its payload
    std::size_t frame_len = 0;      // 0 for an event
    std::uint32_t encrypted_len = 0;
    std::uint16_t inner_main = 0;   // 0 for a frame, else the event
    std::uint32_t inner_size = 0;   // size field of the inner head
    std::uint8_t block_flag = 0;    // block byte 28
};

// Opens the body (everything after the 16-byte envelope head) of a received
// frame envelope, in place. Encrypted envelopes need key32. An inner message
// with main 0 is a frame whose head and data must fit what arrived; any other
// inner main is an event without a frame head (frame_len 0). 0, or
// codec_err_envelope for a malformed or unauthenticated envelope.
int open_frame_envelope(const std::uint8_t *env_head, std::uint8_t *body, std::size_t body_len,
                        const std::uint8_t *key32, frame_envelope_view &view);

} // namespace kvnet
