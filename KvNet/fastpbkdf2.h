#pragma once
// PBKDF2 (RFC 8018 section 5.2) with HMAC-SHA-1, HMAC-SHA-256 or HMAC-SHA-512,
// two compressions per iteration, no allocation.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Iteration counts come from devices: outside this range a call is refused.
#define KV_PBKDF2_MIN_ITERATIONS 1u
#define KV_PBKDF2_MAX_ITERATIONS 2000000u

// 0 on success. -1 (output zeroed when there is one) for an iteration count
// outside [KV_PBKDF2_MIN_ITERATIONS, KV_PBKDF2_MAX_ITERATIONS], a null output
// or an output length of 0, or a null password or salt with a non-zero length.
int kvpbkdf2_hmac_sha1(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt,
                       uint32_t iterations, uint8_t *out, size_t nout);
int kvpbkdf2_hmac_sha256(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt,
                         uint32_t iterations, uint8_t *out, size_t nout);
int kvpbkdf2_hmac_sha512(const uint8_t *pw, size_t npw, const uint8_t *salt, size_t nsalt,
                         uint32_t iterations, uint8_t *out, size_t nout);

#ifdef __cplusplus
}
#endif
