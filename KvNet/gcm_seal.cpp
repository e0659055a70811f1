#include "gcm_seal.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>

namespace kvnet {

namespace {

using cipher_ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool add_aad(EVP_CIPHER_CTX *ctx, std::initializer_list<aad_piece> aad, bool enc)
{
    for (const aad_piece &p : aad) {
        if (!p.data || p.len == 0)
            continue;
        if (p.len > INT_MAX)
            return false;
        int outl = 0;
        const int ok = enc ? EVP_EncryptUpdate(ctx, nullptr, &outl, static_cast<const unsigned char *>(p.data),
                                               static_cast<int>(p.len))
                           : EVP_DecryptUpdate(ctx, nullptr, &outl, static_cast<const unsigned char *>(p.data),
                                               static_cast<int>(p.len));
        if (ok != 1)
            return false;
    }
    return true;
}

} // namespace

int gcm_encrypt_iv(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *iv,
                   const std::uint8_t *in, std::size_t n, std::uint8_t *out, std::size_t out_cap,
                   std::initializer_list<aad_piece> aad)
{
    if (!key || key_len != gcm_key_size || !iv || !in || !out || n == 0 || n > INT_MAX - gcm_overhead ||
        out_cap < n + gcm_overhead)
        return 0;
    // The IV may live inside the output area: keep a copy.
    std::uint8_t iv_copy[gcm_iv_size];
    std::memcpy(iv_copy, iv, gcm_iv_size);
    cipher_ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int outl = 0;
    int finl = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, gcm_iv_size, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, iv_copy) != 1 || !add_aad(ctx.get(), aad, true) ||
        EVP_EncryptUpdate(ctx.get(), out, &outl, in, static_cast<int>(n)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + outl, &finl) != 1 ||
        static_cast<std::size_t>(outl + finl) != n)
        return 0;
    std::memcpy(out + n, iv_copy, gcm_iv_size);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, gcm_tag_size, out + n + gcm_iv_size) != 1)
        return 0;
    return static_cast<int>(n + gcm_overhead);
}

int gcm_encrypt(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *in, std::size_t n,
                std::uint8_t *out, std::size_t out_cap, std::initializer_list<aad_piece> aad)
{
    std::uint8_t iv[gcm_iv_size];
    if (RAND_bytes(iv, sizeof iv) != 1)
        return 0;
    return gcm_encrypt_iv(key, key_len, iv, in, n, out, out_cap, aad);
}

int gcm_decrypt(const std::uint8_t *key, std::size_t key_len, const std::uint8_t *in, std::size_t m,
                std::uint8_t *out, std::size_t out_cap, std::initializer_list<aad_piece> aad)
{
    if (!key || key_len != gcm_key_size || !in || !out || m <= gcm_overhead || m > INT_MAX)
        return 0;
    const std::size_t n = m - gcm_overhead;
    if (out_cap < n)
        return 0;
    std::uint8_t iv[gcm_iv_size];
    std::uint8_t tag[gcm_tag_size];
    std::memcpy(iv, in + n, gcm_iv_size);
    std::memcpy(tag, in + n + gcm_iv_size, gcm_tag_size);
    cipher_ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int outl = 0;
    int finl = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, gcm_iv_size, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 || !add_aad(ctx.get(), aad, false) ||
        EVP_DecryptUpdate(ctx.get(), out, &outl, in, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, gcm_tag_size, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + outl, &finl) != 1) {
        // Nothing unauthenticated is left behind.
        std::memset(out, 0, n);
        return 0;
    }
    return static_cast<int>(n);
}

} // namespace kvnet
