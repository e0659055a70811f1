#include "KvNetMsg.h"

#include "gcm_seal.h"
#include "kv_line_constants.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kvnet {

MsgHeadWrap MsgHeadWrap::read(const std::uint8_t *p)
{
    MsgHeadWrap h;
    h.flags = p[0];
    h.reserved = p[1];
    h.ack = get_u16(p + 2);
    h.main = get_u16(p + 4);
    h.sub = get_u16(p + 6);
    h.size = get_u32(p + 8);
    h.seq = get_u32(p + 12);
    return h;
}

void MsgHeadWrap::write(std::uint8_t *p) const
{
    p[0] = flags;
    p[1] = reserved;
    put_u16(p + 2, ack);
    put_u16(p + 4, main);
    put_u16(p + 6, sub);
    put_u32(p + 8, size);
    put_u32(p + 12, seq);
}

std::vector<std::uint8_t> make_message(MsgHeadWrap head, const std::uint8_t *payload, std::size_t len)
{
    head.flags &= flags_coding_mask; // no extension in messages the SDK builds
    head.size = static_cast<std::uint32_t>(len);
    std::vector<std::uint8_t> msg(msg_head_size + len);
    head.write(msg.data());
    if (len && payload)
        std::memcpy(msg.data() + msg_head_size, payload, len);
    return msg;
}

std::string hex_upper(const std::uint8_t *p, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[p[i] >> 4];
        s[2 * i + 1] = digits[p[i] & 15];
    }
    return s;
}

namespace {

template <std::size_t N>
std::uint32_t permute(std::uint32_t v, const std::uint8_t (&table)[N], bool inverse)
{
    std::uint32_t out = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (!inverse)
            out |= ((v >> table[i]) & 1u) << i;
        else
            out |= ((v >> i) & 1u) << table[i];
    }
    return out;
}

void transform(std::uint8_t *bytes, std::size_t len, bool inverse)
{
    if (!bytes || len == 0)
        return;
    std::size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        std::uint32_t v = bytes[i] | bytes[i + 1] << 8 | std::uint32_t(bytes[i + 2]) << 16;
        v = permute(v, scramble_bits24, inverse);
        bytes[i] = std::uint8_t(v);
        bytes[i + 1] = std::uint8_t(v >> 8);
        bytes[i + 2] = std::uint8_t(v >> 16);
    }
    const std::size_t rest = len - i;
    if (rest == 2) {
        std::uint32_t v = bytes[i] | bytes[i + 1] << 8;
        v = permute(v, scramble_bits16, inverse);
        bytes[i] = std::uint8_t(v);
        bytes[i + 1] = std::uint8_t(v >> 8);
    } else if (rest == 1) {
        bytes[i] = std::uint8_t(permute(bytes[i], scramble_bits8, inverse));
    }
}

bool sha1_hex(std::initializer_list<std::pair<const std::uint8_t *, std::size_t>> parts, std::string &hex)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr) != 1)
        return false;
    for (const auto &part : parts) {
        if (part.second && EVP_DigestUpdate(md.get(), part.first, part.second) != 1)
            return false;
    }
    if (EVP_DigestFinal_ex(md.get(), digest, &len) != 1)
        return false;
    hex = hex_upper(digest, len);
    return true;
}

// AES-128-OFB over n bytes (the same transform encrypts and decrypts).
bool aes128_ofb(const std::uint8_t *key, const std::uint8_t *iv, const std::uint8_t *in, std::uint8_t *out,
                std::size_t n)
{
    if (n > INT_MAX)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                         EVP_CIPHER_CTX_free);
    int outl = 0;
    int finl = 0;
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ofb(), nullptr, key, iv) == 1 &&
           EVP_EncryptUpdate(ctx.get(), out, &outl, in, static_cast<int>(n)) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), out + outl, &finl) == 1 && std::size_t(outl + finl) == n;
}

} // namespace

void scramble(std::uint8_t *bytes, std::size_t len) { transform(bytes, len, false); }
void unscramble(std::uint8_t *bytes, std::size_t len) { transform(bytes, len, true); }

MsgHeadWrap peek_head(const std::uint8_t *p)
{
    std::uint8_t copy[msg_head_size];
    std::memcpy(copy, p, msg_head_size);
    if ((copy[0] & flags_coding_mask) == flags_scrambled)
        unscramble(copy + 2, msg_head_size - 2);
    return MsgHeadWrap::read(copy);
}

media_codec::media_codec() = default;

media_codec::~media_codec() { clear_keys(); }

bool media_codec::set_keys(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *iv,
                           std::size_t iv_len)
{
    if (!key || !iv || key_len < sizeof key_ || iv_len < sizeof iv_)
        return false;
    std::memcpy(key_, key, sizeof key_);
    std::memcpy(iv_, iv, sizeof iv_);
    has_keys_ = true;
    return true;
}

void media_codec::clear_keys()
{
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
    has_keys_ = false;
}

int media_codec::pack(const std::uint8_t *msg, std::size_t len, kv::buffer &out, std::uint32_t *seq_out,
                      bool assign_seq)
{
    if (!msg || len < msg_head_size || len > max_message_bytes)
        return -1;
    MsgHeadWrap head = MsgHeadWrap::read(msg);
    if (head.total() != len)
        return -1;
    if (mode_ != mode_plain && mode_ != mode_scrambled && mode_ != mode_srp_ofb && mode_ != mode_srp_gcm)
        return -1;
    if ((mode_ == mode_srp_ofb || mode_ == mode_srp_gcm) && !has_keys_)
        return -1;
    if (assign_seq) {
        head.seq = ++msg_counter_;
        if (seq_out)
            *seq_out = head.seq;
    }
    head.flags &= flags_ext_mask;

    std::vector<std::uint8_t> plain(msg, msg + len);
    head.write(plain.data());
    switch (mode_) {
    case mode_plain:
        return out.append(plain.data(), plain.size()) == kv::net_success ? 0 : -1;
    case mode_scrambled: {
        plain[0] = std::uint8_t(head.flags | flags_scrambled);
        scramble(plain.data() + 2, msg_head_size - 2 + head.ext_len());
        if (head.size)
            scramble(plain.data() + msg_head_size + head.ext_len(), head.size);
        return out.append(plain.data(), plain.size()) == kv::net_success ? 0 : -1;
    }
    case mode_srp_ofb:
        return pack_ofb(plain, out);
    default:
        return pack_gcm(plain, out);
    }
}

int media_codec::pack_ofb(std::vector<std::uint8_t> &inner, kv::buffer &out)
{
    const std::size_t body = envelope_block_ofb + inner.size();
    if (msg_head_size + body > max_message_bytes)
        return -1;
    std::vector<std::uint8_t> env(msg_head_size + body, 0);
    std::uint8_t *block = env.data() + msg_head_size;
    const std::uint32_t seq = ++env_counter_;
    put_u32(block, envelope_block_ofb);
    put_u32(block + 4, seq);
    std::memcpy(block + envelope_block_ofb, inner.data(), inner.size());
    std::string hex;
    if (!sha1_hex({{block, 8},
                   {block + envelope_ofb_tail_offset, envelope_block_ofb - envelope_ofb_tail_offset},
                   {inner.data(), inner.size()}},
                  hex))
        return -1;
    std::memcpy(block + envelope_digest_offset, hex.data(), hex.size()); // NUL from the zeroed block
    if (!aes128_ofb(key_, iv_, block, block, body))
        return -1;
    MsgHeadWrap eh;
    eh.main = main_envelope;
    eh.size = static_cast<std::uint32_t>(body);
    eh.seq = seq;
    eh.write(env.data());
    return out.append(env.data(), env.size()) == kv::net_success ? 0 : -1;
}

int media_codec::pack_gcm(std::vector<std::uint8_t> &inner, kv::buffer &out)
{
    const std::size_t enc_len = inner.size() + gcm_overhead;
    const std::size_t body = envelope_block_gcm + enc_len;
    if (msg_head_size + body > max_message_bytes)
        return -1;
    std::vector<std::uint8_t> env(msg_head_size + body, 0);
    std::uint8_t *block = env.data() + msg_head_size;
    const std::uint32_t seq = ++env_counter_;
    put_u32(block, envelope_block_gcm);
    put_u32(block + 4, seq);
    put_u32(block + 8, static_cast<std::uint32_t>(enc_len));
    std::memcpy(block + envelope_gcm_magic_offset, envelope_gcm_magic, 8);
    put_u32(block + envelope_gcm_mode_offset, mode_srp_gcm);
    MsgHeadWrap eh;
    eh.main = main_envelope;
    eh.size = static_cast<std::uint32_t>(body);
    eh.seq = seq;
    eh.write(env.data());
    if (gcm_encrypt(key_, sizeof key_, inner.data(), inner.size(), block + envelope_block_gcm, enc_len,
                    {{env.data(), msg_head_size}, {block, envelope_block_gcm}}) != int(enc_len))
        return -1;
    return out.append(env.data(), env.size()) == kv::net_success ? 0 : -1;
}

int media_codec::open_envelope(std::uint8_t *msg, std::size_t len, const std::uint8_t **out,
                               std::size_t *out_len)
{
    if (!msg || len < msg_head_size)
        return codec_err_envelope;
    MsgHeadWrap head = peek_head(msg);
    if (head.total() > len)
        return codec_err_envelope;
    len = static_cast<std::size_t>(head.total());
    if (head.scrambled()) {
        unscramble(msg + 2, msg_head_size - 2 + head.ext_len());
        if (head.size)
            unscramble(msg + msg_head_size + head.ext_len(), head.size);
        head = MsgHeadWrap::read(msg);
    }
    if (head.main != main_envelope) {
        *out = msg;
        *out_len = len;
        return 0;
    }
    int rc = 0;
    const std::uint8_t *body = msg + msg_head_size + head.ext_len();
    if (mode_ == mode_srp_gcm && has_keys_)
        rc = open_gcm(msg, body, head.size);
    else if (mode_ == mode_srp_ofb && has_keys_)
        rc = open_ofb(head, body, head.size);
    else
        return codec_err_no_srp_mode;
    if (rc != 0)
        return rc;
    *out = inner_.data();
    *out_len = inner_.size();
    return 0;
}

int media_codec::open_gcm(const std::uint8_t *env_head, const std::uint8_t *body, std::size_t body_len)
{
    if (body_len < envelope_block_gcm) {
        std::printf("======aes256 msg decrypt failed\n");
        return codec_err_envelope;
    }
    const std::uint32_t block_len = get_u32(body);
    const std::uint32_t enc_len = get_u32(body + 8);
    if (block_len < envelope_block_gcm || block_len >= body_len || enc_len <= gcm_overhead ||
        enc_len > body_len - block_len) {
        std::printf("======aes256 msg decrypt failed\n");
        return codec_err_envelope;
    }
    inner_.assign(enc_len - gcm_overhead, 0);
    const int n = gcm_decrypt(key_, sizeof key_, body + block_len, enc_len, inner_.data(), inner_.size(),
                              {{env_head, msg_head_size}, {body, envelope_block_gcm}});
    if (n <= 0) {
        inner_.clear();
        std::printf("======aes256 msg decrypt failed\n");
        return codec_err_envelope;
    }
    if (inner_.size() < msg_head_size || MsgHeadWrap::read(inner_.data()).total() > inner_.size()) {
        inner_.clear();
        std::printf("======aes256 receive device msghead error\n");
        return codec_err_envelope;
    }
    inner_.resize(static_cast<std::size_t>(MsgHeadWrap::read(inner_.data()).total()));
    return 0;
}

int media_codec::open_ofb(const MsgHeadWrap &head, const std::uint8_t *body, std::size_t body_len)
{
    std::vector<std::uint8_t> plain(body_len);
    if (body_len == 0 || !aes128_ofb(key_, iv_, body, plain.data(), body_len)) {
        std::printf("======srp digest error\n");
        return codec_err_envelope;
    }
    const std::uint32_t block_len = body_len >= 4 ? get_u32(plain.data()) : 0;
    if (block_len < envelope_ofb_tail_offset || block_len > body_len) {
        std::printf("===vest srp error:size:%d, main:%d, sub:%d, seq:%d\n", int(block_len), int(head.main),
                    int(head.sub), int(head.seq));
        return codec_err_envelope;
    }
    const std::uint8_t *inner = plain.data() + block_len;
    const std::size_t room = body_len - block_len;
    if (room < msg_head_size || MsgHeadWrap::read(inner).total() > room) {
        std::printf("======srp receive device msghead error\n");
        return codec_err_envelope;
    }
    const std::size_t inner_len = static_cast<std::size_t>(MsgHeadWrap::read(inner).total());
    std::string hex;
    if (!sha1_hex({{plain.data(), 8},
                   {plain.data() + envelope_ofb_tail_offset, block_len - envelope_ofb_tail_offset},
                   {inner, inner_len}},
                  hex)) {
        std::printf("======srp digest error\n");
        return codec_err_envelope;
    }
    const std::size_t field = std::min<std::size_t>(envelope_digest_max_chars, block_len - envelope_digest_offset);
    const char *text = reinterpret_cast<const char *>(plain.data() + envelope_digest_offset);
    const std::size_t text_len = strnlen(text, field);
    if (text_len != hex.size() || std::memcmp(text, hex.data(), hex.size()) != 0) {
        std::printf("======srp digest error\n");
        return codec_err_envelope;
    }
    inner_.assign(inner, inner + inner_len);
    return 0;
}

int media_codec::unpack(kv::buffer &in, const message_handler &on_message)
{
    while (in.readable_bytes() >= msg_head_size) {
        const MsgHeadWrap head = peek_head(in.read_ptr());
        const std::uint64_t total = head.total();
        if (total > max_message_bytes)
            return codec_err_too_big;
        if (in.readable_bytes() < total)
            return 0;
        const std::uint8_t *plain = nullptr;
        std::size_t plain_len = 0;
        const int rc = open_envelope(in.read_ptr(), static_cast<std::size_t>(total), &plain, &plain_len);
        if (rc != 0)
            return rc;
        const int handled = on_message ? on_message(plain, plain_len) : 0;
        in.update_read_index(static_cast<std::size_t>(total));
        if (handled != 0)
            return handled;
    }
    return 0;
}

} // namespace kvnet
