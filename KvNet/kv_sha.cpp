#include "kv_sha.h"

#include <cstring>

namespace {

inline uint32_t rol32(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t ror32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint64_t ror64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

inline uint32_t load_be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t load_be64(const uint8_t *p)
{
    return (uint64_t(load_be32(p)) << 32) | load_be32(p + 4);
}
inline void store_be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void store_be64(uint8_t *p, uint64_t v)
{
    store_be32(p, uint32_t(v >> 32));
    store_be32(p + 4, uint32_t(v));
}

// FIPS 180-4 section 4.2.2.
const uint32_t k256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// FIPS 180-4 section 4.2.3.
const uint64_t k512[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

void sha256_blocks(uint32_t st[8], const uint8_t *data, int32_t count)
{
    for (int32_t b = 0; b < count; ++b, data += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = load_be32(data + 4 * i);
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = ror32(w[i - 15], 7) ^ ror32(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = ror32(w[i - 2], 17) ^ ror32(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = st[0], bb = st[1], c = st[2], d = st[3];
        uint32_t e = st[4], f = st[5], g = st[6], h = st[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t S1 = ror32(e, 6) ^ ror32(e, 11) ^ ror32(e, 25);
            const uint32_t ch = (e & f) ^ (~e & g);
            const uint32_t t1 = h + S1 + ch + k256[i] + w[i];
            const uint32_t S0 = ror32(a, 2) ^ ror32(a, 13) ^ ror32(a, 22);
            const uint32_t maj = (a & bb) ^ (a & c) ^ (bb & c);
            const uint32_t t2 = S0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        st[0] += a; st[1] += bb; st[2] += c; st[3] += d;
        st[4] += e; st[5] += f; st[6] += g; st[7] += h;
    }
}

void sha512_blocks(uint64_t st[8], const uint8_t *data, int32_t count)
{
    for (int32_t b = 0; b < count; ++b, data += 128) {
        uint64_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = load_be64(data + 8 * i);
        for (int i = 16; i < 80; ++i) {
            const uint64_t s0 = ror64(w[i - 15], 1) ^ ror64(w[i - 15], 8) ^ (w[i - 15] >> 7);
            const uint64_t s1 = ror64(w[i - 2], 19) ^ ror64(w[i - 2], 61) ^ (w[i - 2] >> 6);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint64_t a = st[0], bb = st[1], c = st[2], d = st[3];
        uint64_t e = st[4], f = st[5], g = st[6], h = st[7];
        for (int i = 0; i < 80; ++i) {
            const uint64_t S1 = ror64(e, 14) ^ ror64(e, 18) ^ ror64(e, 41);
            const uint64_t ch = (e & f) ^ (~e & g);
            const uint64_t t1 = h + S1 + ch + k512[i] + w[i];
            const uint64_t S0 = ror64(a, 28) ^ ror64(a, 34) ^ ror64(a, 39);
            const uint64_t maj = (a & bb) ^ (a & c) ^ (bb & c);
            const uint64_t t2 = S0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        st[0] += a; st[1] += bb; st[2] += c; st[3] += d;
        st[4] += e; st[5] += f; st[6] += g; st[7] += h;
    }
}

// Shared update of the SHA-2 contexts (block size B, compression over n blocks).
template <class Ctx, uint32_t B, class Blocks>
void sha2_update(Ctx *ctx, const uint8_t *data, uint32_t len, Blocks blocks)
{
    if (len == 0 || !data)
        return;
    uint32_t room = B - ctx->pending;
    uint32_t take = len < room ? len : room;
    std::memcpy(ctx->block + ctx->pending, data, take);
    if (ctx->pending + len < B) {
        ctx->pending += len;
        return;
    }
    const uint32_t rest = len - take;
    const uint32_t full = rest / B;
    blocks(ctx->state, ctx->block, 1);
    blocks(ctx->state, data + take, static_cast<int32_t>(full));
    const uint32_t tail = rest % B;
    std::memcpy(ctx->block, data + take + full * B, tail);
    ctx->pending = tail;
    ctx->total += uint64_t(full + 1) * B;
}

// Pads and compresses the last one or two blocks; the length field holds the
// bit count in its low 64 bits (the high bits of SHA-512's field stay zero).
template <class Ctx, uint32_t B, class Blocks>
void sha2_finish(Ctx *ctx, Blocks blocks)
{
    const uint32_t len_field = B / 8; // 8 bytes for SHA-256, 16 for SHA-512
    const uint32_t nblocks = (ctx->pending >= B - len_field) ? 2 : 1;
    const uint64_t bits = (ctx->total + ctx->pending) * 8;
    std::memset(ctx->block + ctx->pending, 0, nblocks * B - ctx->pending);
    ctx->block[ctx->pending] = 0x80;
    store_be64(ctx->block + nblocks * B - 8, bits);
    blocks(ctx->state, ctx->block, static_cast<int32_t>(nblocks));
}

const uint32_t sha256_iv[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
const uint32_t sha224_iv[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                               0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
const uint64_t sha512_iv[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                               0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                               0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
const uint64_t sha384_iv[8] = {0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL, 0x9159015a3070dd17ULL,
                               0x152fecd8f70e5939ULL, 0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL,
                               0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL};

template <class Ctx, class Word>
void sha2_start(Ctx *ctx, const Word *iv)
{
    ctx->total = 0;
    ctx->pending = 0;
    std::memcpy(ctx->state, iv, sizeof ctx->state);
}

inline void store_be(uint8_t *p, uint32_t v) { store_be32(p, v); }
inline void store_be(uint8_t *p, uint64_t v) { store_be64(p, v); }

// Pads, then writes the first `words` state words big-endian: SHA-224 and
// SHA-384 are the truncated outputs of the same compression.
template <class Ctx, uint32_t B, class Blocks>
void sha2_final(Ctx *ctx, Blocks blocks, uint8_t *digest, int words)
{
    sha2_finish<Ctx, B>(ctx, blocks);
    for (int i = 0; i < words; ++i)
        store_be(digest + sizeof ctx->state[0] * i, ctx->state[i]);
}

template <class Ctx, class Blocks>
void sha2_transf(Ctx *ctx, const uint8_t *data, int32_t block_count, Blocks blocks)
{
    if (block_count >= 1)
        blocks(ctx->state, data, block_count);
}

// One digest over one buffer through the streaming calls.
template <class Ctx>
void sha2_oneshot(void (*init)(Ctx *), void (*update)(Ctx *, const uint8_t *, uint32_t),
                  void (*final)(Ctx *, uint8_t *), const uint8_t *data, uint32_t len, uint8_t *digest)
{
    Ctx ctx;
    init(&ctx);
    update(&ctx, data, len);
    final(&ctx, digest);
}

} // namespace

extern "C" {

void sha1_transform(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = load_be32(block + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = rol32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = rol32(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol32(b, 30);
        b = a;
        a = t;
    }
    state[0] += a; state[1] += b; state[2] += c; state[3] += d; state[4] += e;
}

void sha1_init(kv_sha1_ctx *ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xEFCDAB89;
    ctx->state[2] = 0x98BADCFE;
    ctx->state[3] = 0x10325476;
    ctx->state[4] = 0xC3D2E1F0;
    ctx->count[0] = ctx->count[1] = 0;
}

void sha1_update(kv_sha1_ctx *ctx, const uint8_t *data, uint64_t len)
{
    if (!data || len == 0)
        return;
    uint64_t bits = (uint64_t(ctx->count[1]) << 32) | ctx->count[0];
    size_t used = size_t((bits >> 3) & 63);
    bits += len * 8;
    ctx->count[0] = uint32_t(bits);
    ctx->count[1] = uint32_t(bits >> 32);
    size_t i = 0;
    if (used + len >= 64) {
        i = 64 - used;
        std::memcpy(ctx->buffer + used, data, i);
        sha1_transform(ctx->state, ctx->buffer);
        for (; i + 63 < len; i += 64)
            sha1_transform(ctx->state, data + i);
        used = 0;
    }
    std::memcpy(ctx->buffer + used, data + i, size_t(len - i));
}

void sha1_final(kv_sha1_ctx *ctx, uint8_t digest[20])
{
    const uint64_t bits = (uint64_t(ctx->count[1]) << 32) | ctx->count[0];
    size_t used = size_t((bits >> 3) & 63);
    ctx->buffer[used++] = 0x80;
    if (used > 56) {
        std::memset(ctx->buffer + used, 0, 64 - used);
        sha1_transform(ctx->state, ctx->buffer);
        used = 0;
    }
    std::memset(ctx->buffer + used, 0, 56 - used);
    store_be64(ctx->buffer + 56, bits);
    sha1_transform(ctx->state, ctx->buffer);
    for (int i = 0; i < 5; ++i)
        store_be32(digest + 4 * i, ctx->state[i]);
    ctx->count[0] = ctx->count[1] = 0;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void sha256_transf(kv_sha256_ctx *ctx, const uint8_t *data, int32_t block_count)
{
    sha2_transf(ctx, data, block_count, sha256_blocks);
}
void sha256_transform(kv_sha256_ctx *ctx, const uint8_t block[64]) { sha256_transf(ctx, block, 1); }

void sha256_init(kv_sha256_ctx *ctx) { sha2_start(ctx, sha256_iv); }
void sha224_init(kv_sha224_ctx *ctx) { sha2_start(ctx, sha224_iv); }

void sha256_update(kv_sha256_ctx *ctx, const uint8_t *data, uint32_t len)
{
    sha2_update<kv_sha256_ctx, 64>(ctx, data, len, sha256_blocks);
}
void sha224_update(kv_sha224_ctx *ctx, const uint8_t *data, uint32_t len) { sha256_update(ctx, data, len); }

void sha256_final(kv_sha256_ctx *ctx, uint8_t digest[32])
{
    sha2_final<kv_sha256_ctx, 64>(ctx, sha256_blocks, digest, 8);
}
void sha224_final(kv_sha224_ctx *ctx, uint8_t digest[28])
{
    sha2_final<kv_sha256_ctx, 64>(ctx, sha256_blocks, digest, 7);
}

void sha256(const uint8_t *data, uint32_t len, uint8_t digest[32])
{
    sha2_oneshot(sha256_init, sha256_update, sha256_final, data, len, digest);
}
void sha224(const uint8_t *data, uint32_t len, uint8_t digest[28])
{
    sha2_oneshot(sha224_init, sha224_update, sha224_final, data, len, digest);
}

void sha512_transf(kv_sha512_ctx *ctx, const uint8_t *data, int32_t block_count)
{
    sha2_transf(ctx, data, block_count, sha512_blocks);
}
void sha512_transform(kv_sha512_ctx *ctx, const uint8_t block[128]) { sha512_transf(ctx, block, 1); }

void sha512_init(kv_sha512_ctx *ctx) { sha2_start(ctx, sha512_iv); }
void sha384_init(kv_sha384_ctx *ctx) { sha2_start(ctx, sha384_iv); }

void sha512_update(kv_sha512_ctx *ctx, const uint8_t *data, uint32_t len)
{
    sha2_update<kv_sha512_ctx, 128>(ctx, data, len, sha512_blocks);
}
void sha384_update(kv_sha384_ctx *ctx, const uint8_t *data, uint32_t len) { sha512_update(ctx, data, len); }

void sha512_final(kv_sha512_ctx *ctx, uint8_t digest[64])
{
    sha2_final<kv_sha512_ctx, 128>(ctx, sha512_blocks, digest, 8);
}
void sha384_final(kv_sha384_ctx *ctx, uint8_t digest[48])
{
    sha2_final<kv_sha512_ctx, 128>(ctx, sha512_blocks, digest, 6);
}

void sha512(const uint8_t *data, uint32_t len, uint8_t digest[64])
{
    sha2_oneshot(sha512_init, sha512_update, sha512_final, data, len, digest);
}
void sha384(const uint8_t *data, uint32_t len, uint8_t digest[48])
{
    sha2_oneshot(sha384_init, sha384_update, sha384_final, data, len, digest);
}

} // extern "C"
