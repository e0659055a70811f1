#pragma once
// HKDF-Expand (RFC 5869) with SHA-256.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sl::crypto {

class evp_hkdf {
public:
    // Expands prk with the given info into out_len bytes; false for an empty
    // prk or out_len of 0 or a library failure.
    static bool expand(const std::uint8_t *prk, std::size_t prk_len, const std::uint8_t *info,
                       std::size_t info_len, std::uint8_t *out, std::size_t out_len);
    // Expands a shared secret (at least 32 bytes) with the sealed-message info
    // text: the fixed prefix followed by label.
    static bool hkdf_expand(const std::uint8_t *secret, std::size_t secret_len, const std::string &label,
                            std::uint8_t *out, std::size_t out_len);
    static std::string info_text(const std::string &label);
};

} // namespace sl::crypto
