#include "evp_hkdf.h"

#include "kv_line_constants.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <climits>
#include <memory>

namespace sl::crypto {

namespace {
constexpr std::size_t min_secret_size = 32;
}

bool evp_hkdf::expand(const std::uint8_t *prk, std::size_t prk_len, const std::uint8_t *info,
                      std::size_t info_len, std::uint8_t *out, std::size_t out_len)
{
    if (!prk || prk_len == 0 || !out || out_len == 0 || prk_len > INT_MAX || info_len > INT_MAX)
        return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_hkdf_mode(ctx.get(), EVP_PKEY_HKDEF_MODE_EXPAND_ONLY) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), prk, static_cast<int>(prk_len)) <= 0)
        return false;
    if (info && info_len > 0 &&
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info, static_cast<int>(info_len)) <= 0)
        return false;
    std::size_t len = out_len;
    return EVP_PKEY_derive(ctx.get(), out, &len) > 0 && len == out_len;
}

std::string evp_hkdf::info_text(const std::string &label)
{
    return std::string(kvnet::hkdf_info_prefix) + label;
}

bool evp_hkdf::hkdf_expand(const std::uint8_t *secret, std::size_t secret_len, const std::string &label,
                           std::uint8_t *out, std::size_t out_len)
{
    if (secret_len < min_secret_size)
        return false;
    const std::string info = info_text(label);
    return expand(secret, secret_len, reinterpret_cast<const std::uint8_t *>(info.data()), info.size(),
                  out, out_len);
}

} // namespace sl::crypto
