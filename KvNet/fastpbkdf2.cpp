#include "fastpbkdf2.h"

#include "kv_sha.h"

#include <cstring>

namespace {

inline void pbkdf2_store_be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Securely forgets key-dependent stack data.
void wipe(void *p, size_t n)
{
    volatile uint8_t *v = static_cast<volatile uint8_t *>(p);
    while (n--)
        *v++ = 0;
}

struct sha1_traits {
    using ctx = kv_sha1_ctx;
    using word = uint32_t;
    static constexpr size_t block = 64;
    static constexpr size_t digest = 20;
    static constexpr size_t words = 5;
    static void init(ctx *c) { sha1_init(c); }
    static void update(ctx *c, const uint8_t *d, size_t n) { sha1_update(c, d, n); }
    static void final(ctx *c, uint8_t *out) { sha1_final(c, out); }
    static void compress(ctx *c, const uint8_t *blk) { sha1_transform(c->state, blk); }
    static word *state(ctx *c) { return c->state; }
};

// SHA-256 and SHA-512 differ only in their types, sizes and entry points.
template <class Ctx, class Word, size_t Block, size_t Digest, void (*Init)(Ctx *),
          void (*Update)(Ctx *, const uint8_t *, uint32_t), void (*Final)(Ctx *, uint8_t *),
          void (*Compress)(Ctx *, const uint8_t *)>
struct sha2_traits {
    using ctx = Ctx;
    using word = Word;
    static constexpr size_t block = Block;
    static constexpr size_t digest = Digest;
    static constexpr size_t words = 8;
    static void init(ctx *c) { Init(c); }
    // The SHA-2 update calls take 32-bit lengths: larger inputs go in pieces.
    static void update(ctx *c, const uint8_t *d, size_t n)
    {
        while (n > 0) {
            const uint32_t take = n > 0x7FFFFFFF ? 0x7FFFFFFF : uint32_t(n);
            Update(c, d, take);
            d += take;
            n -= take;
        }
    }
    static void final(ctx *c, uint8_t *out) { Final(c, out); }
    static void compress(ctx *c, const uint8_t *blk) { Compress(c, blk); }
    static word *state(ctx *c) { return c->state; }
};

using sha256_traits = sha2_traits<kv_sha256_ctx, uint32_t, 64, 32, sha256_init, sha256_update,
                                  sha256_final, sha256_transform>;
using sha512_traits = sha2_traits<kv_sha512_ctx, uint64_t, 128, 64, sha512_init, sha512_update,
                                  sha512_final, sha512_transform>;

template <class W>
void words_to_bytes(const W *w, size_t bytes, uint8_t *out)
{
    for (size_t i = 0; i < bytes; ++i)
        out[i] = uint8_t(w[i / sizeof(W)] >> (8 * (sizeof(W) - 1 - i % sizeof(W))));
}

// HMAC with the inner and outer contexts prepared once (RFC 2104).
template <class T>
struct hmac_state {
    typename T::ctx inner;
    typename T::ctx outer;

    void set_key(const uint8_t *key, size_t nkey)
    {
        uint8_t k[T::block] = {};
        if (nkey > T::block) {
            typename T::ctx c;
            T::init(&c);
            T::update(&c, key, nkey);
            T::final(&c, k);
            wipe(&c, sizeof c);
        } else if (nkey > 0) {
            std::memcpy(k, key, nkey);
        }
        uint8_t pad[T::block];
        for (size_t i = 0; i < T::block; ++i)
            pad[i] = k[i] ^ 0x36;
        T::init(&inner);
        T::update(&inner, pad, T::block);
        for (size_t i = 0; i < T::block; ++i)
            pad[i] = k[i] ^ 0x5C;
        T::init(&outer);
        T::update(&outer, pad, T::block);
        wipe(k, sizeof k);
        wipe(pad, sizeof pad);
    }

    void wipe_all() { wipe(this, sizeof *this); }
};

template <class T>
int pbkdf2(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt, uint32_t iterations,
           uint8_t *out, size_t nout)
{
    if (!out || nout == 0)
        return -1;
    if (iterations < KV_PBKDF2_MIN_ITERATIONS || iterations > KV_PBKDF2_MAX_ITERATIONS ||
        (!pw && npw) || (!salt && nsalt)) {
        std::memset(out, 0, nout);
        return -1;
    }
    using word = typename T::word;
    hmac_state<T> h;
    h.set_key(pw, npw);

    // One block that holds U, the 0x80 byte, zeros and the bit length of the
    // outer message (key block + digest); reused for the inner and outer step.
    uint8_t blk[T::block] = {};
    blk[T::digest] = 0x80;
    const uint64_t bits = uint64_t(T::block + T::digest) * 8;
    for (int i = 0; i < 8; ++i)
        blk[T::block - 1 - i] = uint8_t(bits >> (8 * i));

    const size_t nblocks = (nout + T::digest - 1) / T::digest;
    for (size_t b = 1; b <= nblocks; ++b) {
        uint8_t counter[4];
        pbkdf2_store_be32(counter, uint32_t(b));
        typename T::ctx c = h.inner;
        T::update(&c, salt, nsalt);
        T::update(&c, counter, 4);
        T::final(&c, blk);
        c = h.outer;
        T::update(&c, blk, T::digest);
        T::final(&c, blk); // blk now starts with U1

        word acc[T::words];
        // U1 as state words of the digest length.
        for (size_t w = 0; w < T::words; ++w) {
            word v = 0;
            for (size_t k = 0; k < sizeof(word); ++k)
                v = (v << 8) | blk[w * sizeof(word) + k];
            acc[w] = v;
        }
        for (uint32_t j = 1; j < iterations; ++j) {
            typename T::ctx in = h.inner;
            T::compress(&in, blk);
            words_to_bytes(T::state(&in), T::digest, blk);
            typename T::ctx ou = h.outer;
            T::compress(&ou, blk);
            const word *u = T::state(&ou);
            for (size_t w = 0; w < T::words; ++w)
                acc[w] ^= u[w];
            words_to_bytes(u, T::digest, blk);
        }
        uint8_t t[T::digest];
        words_to_bytes(acc, T::digest, t);
        const size_t off = (b - 1) * T::digest;
        const size_t take = nout - off < T::digest ? nout - off : T::digest;
        std::memcpy(out + off, t, take);
        wipe(t, sizeof t);
        wipe(acc, sizeof acc);
    }
    wipe(blk, sizeof blk);
    h.wipe_all();
    return 0;
}

} // namespace

extern "C" {

int kvpbkdf2_hmac_sha1(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt,
                       uint32_t iterations, uint8_t *out, size_t nout)
{
    return pbkdf2<sha1_traits>(pw, npw, salt, nsalt, iterations, out, nout);
}

int kvpbkdf2_hmac_sha256(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt,
                         uint32_t iterations, uint8_t *out, size_t nout)
{
    return pbkdf2<sha256_traits>(pw, npw, salt, nsalt, iterations, out, nout);
}

int kvpbkdf2_hmac_sha512(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt,
                         uint32_t iterations, uint8_t *out, size_t nout)
{
    return pbkdf2<sha512_traits>(pw, npw, salt, nsalt, iterations, out, nout);
}

void sqlcipher_hmac(const uint8_t *key, int32_t key_len, const uint8_t *data, int32_t data_len,
                    const uint8_t *data2, int32_t data2_len, uint8_t out[20])
{
    hmac_state<sha1_traits> h;
    h.set_key(key, key_len > 0 ? size_t(key_len) : 0);
    uint8_t inner[20];
    kv_sha1_ctx c = h.inner;
    if (data && data_len > 0)
        sha1_update(&c, data, uint64_t(data_len));
    if (data2 && data2_len > 0)
        sha1_update(&c, data2, uint64_t(data2_len));
    sha1_final(&c, inner);
    c = h.outer;
    sha1_update(&c, inner, sizeof inner);
    sha1_final(&c, out);
    wipe(inner, sizeof inner);
    h.wipe_all();
}

} // extern "C"
