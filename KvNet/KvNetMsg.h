#pragma once
// Media-port messages: the 16-byte head, the encodings of a connection (plain,
// scrambled, and the SRP-keyed envelopes of modes 2 and 4), and the codec that
// packs and opens them. The codec never owns a socket: bytes in, messages out.
#include "buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvnet {

constexpr std::size_t msg_head_size = 16;
constexpr std::uint32_t max_message_bytes = 16777216; // head, extension and payload

constexpr std::uint16_t main_login_default = 31;
constexpr std::uint16_t main_heartbeat = 32;
constexpr std::uint16_t main_terminal_info = 439;
constexpr std::uint16_t main_srp = 10000;
constexpr std::uint16_t sub_srp_exchange_a = 10001; // A and I, answered by B and salt
constexpr std::uint16_t sub_srp_exchange_m = 10002; // M1, answered by M2
constexpr std::uint16_t main_envelope = 10003;

// Encryption modes of a connection.
constexpr int mode_plain = 0;
constexpr int mode_scrambled = 1;
constexpr int mode_srp_ofb = 2;
constexpr int mode_srp_gcm = 4;

// flags bits 0-1 of a scrambled message.
constexpr std::uint8_t flags_coding_mask = 0x03;
constexpr std::uint8_t flags_scrambled = 0x02;
constexpr std::uint8_t flags_ext_mask = 0xFC;

constexpr std::size_t envelope_block_ofb = 400;
constexpr std::size_t envelope_block_gcm = 272;
constexpr std::size_t envelope_digest_offset = 8;
constexpr std::size_t envelope_digest_field = 136;
constexpr std::size_t envelope_ofb_tail_offset = 144;
constexpr std::size_t envelope_digest_max_chars = 129;
constexpr char envelope_gcm_magic[] = "TEDDV1  ";
constexpr std::size_t envelope_gcm_magic_offset = 16;
constexpr std::size_t envelope_gcm_mode_offset = 24;
constexpr std::size_t envelope_gcm_flag_offset = 28;
constexpr std::size_t ofb_key_size = 16;

// Codec results beyond kv::net_error_code.
constexpr int codec_err_no_srp_mode = -4;   // envelope on a link without an SRP mode
constexpr int codec_err_too_big = -11;      // message above max_message_bytes
constexpr int codec_err_envelope = -18;     // decryption, tag, digest or inner head failure

// Little-endian field access.
inline std::uint16_t get_u16(const std::uint8_t *p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t get_u32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t get_u64(const std::uint8_t *p) { return get_u32(p) | std::uint64_t(get_u32(p + 4)) << 32; }
inline void put_u16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void put_u32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void put_u64(std::uint8_t *p, std::uint64_t v)
{
    put_u32(p, std::uint32_t(v));
    put_u32(p + 4, std::uint32_t(v >> 32));
}

struct MsgHeadWrap {
    std::uint8_t flags = 0;
    std::uint8_t reserved = 0;
    std::uint16_t ack = 0;
    std::uint16_t main = 0;
    std::uint16_t sub = 0;
    std::uint32_t size = 0;
    std::uint32_t seq = 0;

    static MsgHeadWrap read(const std::uint8_t *p);
    void write(std::uint8_t *p) const;
    std::uint32_t ext_len() const { return flags & flags_ext_mask; }
    bool scrambled() const { return (flags & flags_coding_mask) == flags_scrambled; }
    // Head, extension and payload.
    std::uint64_t total() const { return msg_head_size + ext_len() + std::uint64_t(size); }
};

// A plain message: head (size set from the payload) followed by the payload.
std::vector<std::uint8_t> make_message(MsgHeadWrap head, const std::uint8_t *payload, std::size_t len);
inline std::vector<std::uint8_t> make_message(MsgHeadWrap head, const std::vector<std::uint8_t> &payload)
{
    return make_message(head, payload.data(), payload.size());
}

// Mode-1 transform, in place; nothing for a null pointer or length 0.
void scramble(std::uint8_t *bytes, std::size_t len);
void unscramble(std::uint8_t *bytes, std::size_t len);

// Reads the head at p, unscrambling a copy of bytes 2-15 when it is scrambled,
// so that the extension length and size are known before the rest arrives.
MsgHeadWrap peek_head(const std::uint8_t *p);

// Upper-case hexadecimal text of bytes.
std::string hex_upper(const std::uint8_t *p, std::size_t n);

// The encoder and decoder of one link. Both ends of a link use one each; the
// key material comes from the link's SRP session.
class media_codec {
public:
    media_codec();
    ~media_codec();
    media_codec(const media_codec &) = delete;
    media_codec &operator=(const media_codec &) = delete;

    int mode() const { return mode_; }
    void set_mode(int mode) { mode_ = mode; }
    // Key buffer (first 32 bytes used; the first 16 for mode 2) and IV buffer
    // (first 16 bytes used).
    bool set_keys(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *iv, std::size_t iv_len);
    void clear_keys();
    bool has_keys() const { return has_keys_; }

    std::uint32_t message_counter() const { return msg_counter_; }
    std::uint32_t envelope_counter() const { return env_counter_; }

    // Packs one plain message (head, extension and payload) in the link's mode
    // and appends it to out. With assign_seq the head's seq is replaced by the
    // next message counter value, reported through seq_out. 0, or -1 for a
    // mode of 3 or above 4, missing keys, a malformed or oversized message, or
    // a buffer that cannot grow.
    int pack(const std::uint8_t *msg, std::size_t len, kv::buffer &out, std::uint32_t *seq_out,
             bool assign_seq = true);
    int pack(const std::vector<std::uint8_t> &msg, kv::buffer &out, std::uint32_t *seq_out = nullptr,
             bool assign_seq = true)
    {
        return pack(msg.data(), msg.size(), out, seq_out, assign_seq);
    }

    // Opens one complete received message of len bytes (len = its head's
    // total): unscrambles it in place, leaves a message that is not an envelope
    // as it is, and replaces an envelope by its decrypted inner message. On 0,
    // *out and *out_len name the plain message (in msg or in the codec's own
    // storage, valid until the next call). Errors: codec_err_no_srp_mode,
    // codec_err_envelope.
    int open_envelope(std::uint8_t *msg, std::size_t len, const std::uint8_t **out, std::size_t *out_len);

    // Takes every complete message from in, opens it and hands the plain
    // message to on_message. Returns 0 when it needs more bytes, the codec
    // error of a bad message, or the non-zero result of on_message (which stops
    // the unpacking; the message is consumed).
    using message_handler = std::function<int(const std::uint8_t *msg, std::size_t len)>;
    int unpack(kv::buffer &in, const message_handler &on_message);

private:
    int pack_ofb(std::vector<std::uint8_t> &inner, kv::buffer &out);
    int pack_gcm(std::vector<std::uint8_t> &inner, kv::buffer &out);
    int open_ofb(const MsgHeadWrap &head, const std::uint8_t *body, std::size_t body_len);
    int open_gcm(const std::uint8_t *env_head, const std::uint8_t *body, std::size_t body_len);

    int mode_ = mode_plain;
    std::uint32_t msg_counter_ = 0;
    std::uint32_t env_counter_ = 0;
    bool has_keys_ = false;
    std::uint8_t key_[32] = {};
    std::uint8_t iv_[16] = {};
    std::vector<std::uint8_t> inner_;
};

} // namespace kvnet
