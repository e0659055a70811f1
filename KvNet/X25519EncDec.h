#pragma once
// Sealed short messages for a device: X25519 key agreement, HKDF-Expand over
// SHA-256 and AES-256-GCM, in type-prefixed texts; plus Ed25519 signing and
// Base64. The free functions work on an opaque context from createX25519.
#include <cstdint>
#include <string>

// Type code of X25519 material in a type-prefixed text.
constexpr unsigned char X25519_TYPE_CODE = 0x30;

class X25519EncDec {
public:
    X25519EncDec() = default;
    ~X25519EncDec();
    X25519EncDec(const X25519EncDec &) = delete;
    X25519EncDec &operator=(const X25519EncDec &) = delete;

    std::string createPublicKey(bool base64);
    // As createPublicKey with a given 32-byte private key instead of a fresh
    // one (known-answer tests).
    std::string createPublicKeyFrom(const std::string &raw_private, bool base64);
    bool encrypt(const std::string &peer_public, const std::string &message, std::string &out, bool base64);
    bool decrypt(const std::string &peer_public, const std::string &sealed, std::string &out);
    bool encrypt256(const std::string &key, const std::string &iv, const std::string &message,
                    std::string &out, bool base64);
    bool decrypt256(const std::string &key, const std::string &sealed, std::string &out);
    bool ED25519_gen_from_private_key(const std::string &raw_private);
    bool ED25519_sign(const std::string &message, std::string &signature);
    void clearData();

    // Type-prefixed texts: first byte 0x01..0x7F is the type of a Base64
    // payload; any other first byte is the type with bit 7 set, raw payload.
    static std::string wrap(unsigned char type, const std::string &payload, bool base64);
    static bool unwrap(const std::string &text, unsigned char &type, std::string &payload);

    static std::string base64_encode(const std::string &in);
    static bool base64_decode(const std::string &in, std::string &out);

    // Key and IV of the last X25519 derivation.
    const std::string &derived_key() const { return key_; }
    const std::string &derived_iv() const { return iv_; }

private:
    bool derive(const std::string &peer_public);
    std::string adopt_key(void *key, bool base64);
    void release_keys();

    void *x25519_ = nullptr;   // EVP_PKEY
    void *ed25519_ = nullptr;  // EVP_PKEY
    std::string public_text_;
    std::string key_;
    std::string iv_;
};

void *createX25519();
std::string getPublicKey(void *ctx, bool base64);
bool encrypt(void *ctx, std::string peer_public, std::string message, std::string &out, bool base64);
bool decrypt(void *ctx, std::string peer_public, std::string sealed, std::string &out);
bool encrypt256(void *ctx, std::string key, std::string iv, std::string message, std::string &out,
                bool base64);
bool decrypt256(void *ctx, std::string key, std::string sealed, std::string &out);
bool destroyX25519(void *ctx);
bool base64_encode(void *ctx, std::string &in, std::string &out);
bool base64_decode(void *ctx, std::string &in, std::string &out);
bool ED25519_gen_from_private_key(void *ctx, std::string &raw_private);
bool ED25519_sign(void *ctx, const std::string &message, std::string &signature);
