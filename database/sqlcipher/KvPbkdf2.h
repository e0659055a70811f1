#pragma once
// PBKDF2 with HMAC-SHA-512 (RFC 8018), the derivation SQLCipher 4 applies to
// a password and a file's salt. OpenSSL's own PBKDF2 allocates on every
// round; this one allocates nothing, so that a memory checker that records
// every allocation does not make each database open take many seconds.
#include <cstddef>

namespace kvsqlcipher {

// Fills out (outLen bytes) from the password and salt; false when the
// lengths cannot be encoded or iterations is 0.
bool pbkdf2HmacSha512(const unsigned char *password, std::size_t passwordLen, const unsigned char *salt,
                      std::size_t saltLen, unsigned iterations, unsigned char *out, std::size_t outLen);

} // namespace kvsqlcipher
