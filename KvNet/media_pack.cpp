#include "media_pack.h"

#include "gcm_seal.h"

#include <cstdio>
#include <cstring>

namespace kvnet {

PackHead PackHead::read(const std::uint8_t *p)
{
    PackHead h;
    h.flags = p[0];
    h.PackType = p[1];
    h.PackNum = get_u16(p + 2);
    h.frame_no = get_u32(p + 4);
    h.PackNo = get_u16(p + 8);
    h.PackSize = get_u16(p + 10);
    return h;
}

void PackHead::write(std::uint8_t *p) const
{
    p[0] = flags;
    p[1] = PackType;
    put_u16(p + 2, PackNum);
    put_u32(p + 4, frame_no);
    put_u16(p + 8, PackNo);
    put_u16(p + 10, PackSize);
}

std::uint64_t frame_length(const std::uint8_t *frame_head)
{
    return frame_head_size + std::uint64_t(get_u32(frame_head + frame_head_length_offset));
}

bool build_packs(const std::uint8_t *frame, std::size_t frame_len, const pack_emitter &emit)
{
    if (!frame || frame_len < frame_head_size)
        return false;
    const std::uint64_t total = frame_length(frame);
    if (total > frame_len)
        return false;
    const std::uint64_t count = (total + pack_data_max - 1) / pack_data_max;
    if (count > 0xFFFF)
        return false;
    std::uint8_t pack[pack_head_size + pack_data_max];
    PackHead h;
    h.PackNum = static_cast<std::uint16_t>(count);
    h.frame_no = get_u32(frame + frame_head_number_offset);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t off = static_cast<std::size_t>(i * pack_data_max);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pack_data_max, total - off));
        h.PackNo = static_cast<std::uint16_t>(i);
        h.PackSize = static_cast<std::uint16_t>(n);
        h.write(pack);
        std::memcpy(pack + pack_head_size, frame + off, n);
        if (!emit(pack, pack_head_size + n))
            return false;
    }
    return true;
}

bool pack_valid(const PackHead &head)
{
    if (head.PackType != 0 || (head.PackNo < head.PackNum && head.PackSize <= pack_data_max))
        return true;
    std::printf("***Invalid pack PackType:%d, PackNum:%d, PackNo:%d, PackSize:%d***\n", 0, int(head.PackNum),
                int(head.PackNo), int(head.PackSize));
    return false;
}

bool datagram_pack_valid(const std::uint8_t *datagram, std::size_t len)
{
    if (!datagram || len < pack_head_size || len > pack_datagram_max)
        return false;
    const PackHead h = PackHead::read(datagram);
    if (len != pack_head_size + h.ext_len() + h.PackSize)
        return false;
    return pack_valid(h);
}

std::uint32_t next_frame_inner_seq()
{
    static std::atomic<std::uint32_t> counter{0};
    return ++counter;
}

namespace {

// Envelope head, 272-byte block and the inner message (head: main, size =
// payload length, seq), sealed with AES-256-GCM when key32 is given.
int build_envelope(std::uint16_t inner_main, const std::uint8_t *payload, std::size_t payload_len, int socket_mode,
                   const std::uint8_t *key32, std::uint32_t env_seq, std::uint32_t inner_seq,
                   std::vector<std::uint8_t> &out)
{
    const std::size_t inner_len = msg_head_size + payload_len;
    const std::size_t enc_len = key32 ? inner_len + gcm_overhead : 0;
    const std::size_t body = envelope_block_gcm + (key32 ? enc_len : inner_len);
    if (msg_head_size + body > max_message_bytes)
        return -1;
    out.assign(msg_head_size + body, 0);
    std::uint8_t *block = out.data() + msg_head_size;
    put_u32(block, envelope_block_gcm);
    put_u32(block + 4, env_seq);
    put_u32(block + 8, static_cast<std::uint32_t>(enc_len));
    std::memcpy(block + envelope_gcm_magic_offset, envelope_gcm_magic, 8);
    put_u32(block + envelope_gcm_mode_offset, static_cast<std::uint32_t>(socket_mode));
    MsgHeadWrap eh;
    eh.main = main_envelope;
    eh.size = static_cast<std::uint32_t>(body);
    eh.seq = env_seq;
    eh.write(out.data());
    std::uint8_t *inner = block + envelope_block_gcm;
    MsgHeadWrap ih;
    ih.main = inner_main;
    ih.size = static_cast<std::uint32_t>(payload_len);
    ih.seq = inner_seq;
    ih.write(inner);
    if (payload_len)
        std::memcpy(inner + msg_head_size, payload, payload_len);
    if (key32 && gcm_encrypt(key32, gcm_key_size, inner, inner_len, inner, enc_len,
                             {{out.data(), msg_head_size}, {block, envelope_block_gcm}}) != int(enc_len)) {
        out.clear();
        return -1;
    }
    return 0;
}

} // namespace

int build_frame_envelope(const std::uint8_t *frame, std::size_t frame_len, int socket_mode,
                         const std::uint8_t *key32, std::uint32_t env_seq, std::uint32_t inner_seq,
                         std::vector<std::uint8_t> &out)
{
    if (!frame || frame_len < frame_head_size || frame_length(frame) != frame_len)
        return -1;
    return build_envelope(0, frame, frame_len, socket_mode, key32, env_seq, inner_seq, out);
}

int build_event_envelope(std::uint16_t event, int socket_mode, const std::uint8_t *key32, std::uint32_t env_seq,
                         std::uint32_t inner_seq, std::vector<std::uint8_t> &out)
{
    if (event == 0)
        return -1;
    return build_envelope(event, nullptr, 0, socket_mode, key32, env_seq, inner_seq, out);
}

int open_frame_envelope(const std::uint8_t *env_head, std::uint8_t *body, std::size_t body_len,
                        const std::uint8_t *key32, frame_envelope_view &view)
{
    if (!env_head || !body || body_len < envelope_block_gcm || MsgHeadWrap::read(env_head).main != main_envelope)
        return codec_err_envelope;
    const std::uint32_t block_len = get_u32(body);
    if (block_len < envelope_block_gcm || block_len >= body_len)
        return codec_err_envelope;
    view = frame_envelope_view();
    view.encrypted_len = get_u32(body + 8);
    view.block_flag = body[envelope_gcm_flag_offset];
    std::size_t inner_at = block_len;
    std::size_t inner_room = body_len - block_len;
    if (view.encrypted_len != 0) {
        const std::uint32_t enc = view.encrypted_len;
        if (!key32 || enc <= gcm_overhead || enc > body_len - block_len) {
            std::printf("======aes256 frame decrypt failed\n");
            return codec_err_envelope;
        }
        // Decrypt in place, then shift the plaintext so that it ends where the tag ended.
        const int n = gcm_decrypt(key32, gcm_key_size, body + block_len, enc, body + block_len, enc,
                                  {{env_head, msg_head_size}, {body, envelope_block_gcm}});
        if (n <= 0) {
            std::printf("======aes256 frame decrypt failed\n");
            return codec_err_envelope;
        }
        std::memmove(body + block_len + gcm_overhead, body + block_len, std::size_t(n));
        inner_at = block_len + gcm_overhead;
        inner_room = std::size_t(n);
    }
    if (inner_room < msg_head_size)
        return codec_err_envelope;
    const MsgHeadWrap ih = MsgHeadWrap::read(body + inner_at);
    view.inner_main = ih.main;
    view.inner_size = ih.size;
    view.frame_offset = inner_at + msg_head_size;
    if (ih.main != 0) {
        // A stream event or another message: no frame head follows; its
        // payload (usually none) must lie within what arrived.
        if (ih.size > inner_room - msg_head_size)
            return codec_err_envelope;
        return 0;
    }
    if (inner_room < msg_head_size + frame_head_size)
        return codec_err_envelope;
    const std::uint64_t flen = frame_length(body + view.frame_offset);
    if (flen > inner_room - msg_head_size)
        return codec_err_envelope;
    view.frame_len = static_cast<std::size_t>(flen);
    return 0;
}

} // namespace kvnet
