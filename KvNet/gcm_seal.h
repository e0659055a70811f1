#pragma once
// AES-256-GCM sealing of the line's protocols: ciphertext, then the 12-byte IV,
// then the 16-byte tag (28 bytes more than the plaintext).
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace kvnet {

constexpr std::size_t gcm_key_size = 32;
constexpr std::size_t gcm_iv_size = 12;
constexpr std::size_t gcm_tag_size = 16;
constexpr std::size_t gcm_overhead = gcm_iv_size + gcm_tag_size;

struct aad_piece {
    const void *data;
    std::size_t len;
};

// Seals n bytes with a fresh random IV (output may equal input); n + 28, or 0
// on any failure (key length not 32, null pointer, n of 0, capacity below
// n + 28, cipher error). Empty additional-data pieces are skipped.
int gcm_encrypt(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *in, std::size_t n,
                std::uint8_t *out, std::size_t out_cap, std::initializer_list<aad_piece> aad = {});
// As gcm_encrypt with the caller's 12-byte IV.
int gcm_encrypt_iv(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *iv,
                   const std::uint8_t *in, std::size_t n, std::uint8_t *out, std::size_t out_cap,
                   std::initializer_list<aad_piece> aad = {});
// Opens m bytes of ciphertext, IV and tag (output may equal input); m - 28, or 0
// when m <= 28, the key is not 32 bytes, a pointer is null, the capacity is
// below m - 28 or the tag does not verify.
int gcm_decrypt(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *in, std::size_t m,
                std::uint8_t *out, std::size_t out_cap, std::initializer_list<aad_piece> aad = {});

} // namespace kvnet
