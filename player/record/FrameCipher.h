#pragma once
// Frame cipher and check values of protected private record files.
//
// What this protection is: confidentiality of key frames and audio under a
// password, and detection of accidental corruption. It is NOT tamper-proofing:
// the per-frame check values and the file CRC are unkeyed CRC-32s, so anyone
// who can decrypt (knows the password) can alter frames and recompute them.
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace sl { namespace crypto { namespace frame { namespace aes_cbc {

class aes_cbc_obj {
public:
    // material: at least 40 bytes (key, then 8-byte IV prefix at byte 32).
    aes_cbc_obj(const uint8_t *material, size_t materialLen, int keyLen, bool encrypt);
    ~aes_cbc_obj();
    aes_cbc_obj(const aes_cbc_obj &) = delete;
    aes_cbc_obj &operator=(const aes_cbc_obj &) = delete;

    bool usable() const { return m_ctx != nullptr; }
    // Transforms length bytes (multiple of 16) with IV = prefix || seed (LE).
    bool crypto(const uint8_t *in, size_t length, uint8_t *out, uint64_t seed);

private:
    EVP_CIPHER_CTX *m_ctx = nullptr;
    uint8_t m_ivPrefix[8] = {};
};

}}}} // namespace sl::crypto::frame::aes_cbc

// CRC-32 (IEEE 802.3, reflected) updated from crc, without pre/post inversion.
uint32_t GenerateCrc(uint32_t crc, const uint8_t *data, size_t length);

// Key and IV texts of the password field of "ZELKFile" heads (64 and 32
// hexadecimal digits; their first 16 characters are used as raw bytes).
// Process-wide; start-up sets them from the client's settings. Defaults are the
// values every writer and reader used so far.
void KvRecordSetPasswordFieldKey(const std::string &keyText64Hex, const std::string &ivText32Hex);
std::string KvRecordPasswordFieldKey();
std::string KvRecordPasswordFieldIv();
// Encrypts (or decrypts) a 16-byte password field with AES-128-OFB.
bool KvRecordPasswordField(const uint8_t in[16], uint8_t out[16]);
