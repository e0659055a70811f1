#pragma once
// SHA-1, SHA-224/256 and SHA-384/512 (FIPS 180-4) and HMAC-SHA-1 (RFC 2104)
// with their own contexts and no library, under unmangled names.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KV_SHA1_DIGEST_SIZE 20
#define KV_SHA224_DIGEST_SIZE 28
#define KV_SHA256_DIGEST_SIZE 32
#define KV_SHA384_DIGEST_SIZE 48
#define KV_SHA512_DIGEST_SIZE 64
#define KV_SHA256_BLOCK_SIZE 64
#define KV_SHA512_BLOCK_SIZE 128

typedef struct kv_sha1_ctx {
    uint32_t state[5];
    uint32_t count[2];      // message length in bits, low word first
    uint8_t buffer[64];
} kv_sha1_ctx;

// The byte total is 64-bit so that digests stay right beyond 512 MiB.
typedef struct kv_sha256_ctx {
    uint64_t total;         // bytes of the complete blocks processed
    uint32_t pending;       // bytes waiting in block (0..63)
    uint8_t block[2 * KV_SHA256_BLOCK_SIZE];
    uint32_t state[8];
} kv_sha256_ctx;
typedef kv_sha256_ctx kv_sha224_ctx;

typedef struct kv_sha512_ctx {
    uint64_t total;
    uint32_t pending;       // 0..127
    uint8_t block[2 * KV_SHA512_BLOCK_SIZE];
    uint64_t state[8];
} kv_sha512_ctx;
typedef kv_sha512_ctx kv_sha384_ctx;

void sha1_init(kv_sha1_ctx *ctx);
void sha1_update(kv_sha1_ctx *ctx, const uint8_t *data, uint64_t len);
void sha1_final(kv_sha1_ctx *ctx, uint8_t digest[20]);
void sha1_transform(uint32_t state[5], const uint8_t block[64]);

void sha256_init(kv_sha256_ctx *ctx);
void sha256_update(kv_sha256_ctx *ctx, const uint8_t *data, uint32_t len);
void sha256_final(kv_sha256_ctx *ctx, uint8_t digest[32]);
void sha256(const uint8_t *data, uint32_t len, uint8_t digest[32]);
void sha256_transf(kv_sha256_ctx *ctx, const uint8_t *data, int32_t block_count);
void sha256_transform(kv_sha256_ctx *ctx, const uint8_t block[64]);

void sha224_init(kv_sha224_ctx *ctx);
void sha224_update(kv_sha224_ctx *ctx, const uint8_t *data, uint32_t len);
void sha224_final(kv_sha224_ctx *ctx, uint8_t digest[28]);
void sha224(const uint8_t *data, uint32_t len, uint8_t digest[28]);

void sha512_init(kv_sha512_ctx *ctx);
void sha512_update(kv_sha512_ctx *ctx, const uint8_t *data, uint32_t len);
void sha512_final(kv_sha512_ctx *ctx, uint8_t digest[64]);
void sha512(const uint8_t *data, uint32_t len, uint8_t digest[64]);
void sha512_transf(kv_sha512_ctx *ctx, const uint8_t *data, int32_t block_count);
void sha512_transform(kv_sha512_ctx *ctx, const uint8_t block[128]);

void sha384_init(kv_sha384_ctx *ctx);
void sha384_update(kv_sha384_ctx *ctx, const uint8_t *data, uint32_t len);
void sha384_final(kv_sha384_ctx *ctx, uint8_t digest[48]);
void sha384(const uint8_t *data, uint32_t len, uint8_t digest[48]);

// HMAC-SHA-1 of key over data followed by data2 (skipped when null).
void sqlcipher_hmac(const uint8_t *key, int32_t key_len, const uint8_t *data, int32_t data_len,
                    const uint8_t *data2, int32_t data2_len, uint8_t out[20]);

#ifdef __cplusplus
}
#endif
