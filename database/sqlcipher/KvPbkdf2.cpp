#include "KvPbkdf2.h"

// The one-block SHA-512 interface keeps its state in a plain struct that is
// copied, never allocated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace kvsqlcipher {

namespace {

constexpr std::size_t kBlock = SHA512_CBLOCK;       // 128
constexpr std::size_t kDigest = SHA512_DIGEST_LENGTH; // 64

// HMAC-SHA-512 with its keyed inner and outer states prepared once.
class HmacSha512 {
public:
    HmacSha512(const unsigned char *key, std::size_t keyLen)
    {
        unsigned char block[kBlock] = {};
        if (keyLen > kBlock) {
            SHA512(key, keyLen, block);
        } else if (keyLen > 0) {
            std::memcpy(block, key, keyLen);
        }
        unsigned char pad[kBlock];
        for (std::size_t i = 0; i < kBlock; ++i)
            pad[i] = static_cast<unsigned char>(block[i] ^ 0x36);
        SHA512_Init(&m_inner);
        SHA512_Update(&m_inner, pad, kBlock);
        for (std::size_t i = 0; i < kBlock; ++i)
            pad[i] = static_cast<unsigned char>(block[i] ^ 0x5c);
        SHA512_Init(&m_outer);
        SHA512_Update(&m_outer, pad, kBlock);
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~HmacSha512()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
    }
    // mac = HMAC(key, first || second)
    void mac(const unsigned char *first, std::size_t firstLen, const unsigned char *second, std::size_t secondLen,
             unsigned char *out) const
    {
        SHA512_CTX c = m_inner;
        SHA512_Update(&c, first, firstLen);
        if (secondLen > 0)
            SHA512_Update(&c, second, secondLen);
        unsigned char inner[kDigest];
        SHA512_Final(inner, &c);
        c = m_outer;
        SHA512_Update(&c, inner, kDigest);
        SHA512_Final(out, &c);
        OPENSSL_cleanse(inner, sizeof inner);
        OPENSSL_cleanse(&c, sizeof c);
    }

private:
    SHA512_CTX m_inner;
    SHA512_CTX m_outer;
};

} // namespace

bool pbkdf2HmacSha512(const unsigned char *password, std::size_t passwordLen, const unsigned char *salt,
                      std::size_t saltLen, unsigned iterations, unsigned char *out, std::size_t outLen)
{
    if (iterations == 0 || outLen == 0 || (outLen + kDigest - 1) / kDigest > 0xffffffffu)
        return false;
    const HmacSha512 hmac(password, passwordLen);
    unsigned char u[kDigest];
    unsigned char t[kDigest];
    for (std::size_t block = 1, done = 0; done < outLen; ++block) {
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        hmac.mac(salt, saltLen, index, sizeof index, u);
        std::memcpy(t, u, kDigest);
        for (unsigned round = 1; round < iterations; ++round) {
            hmac.mac(u, kDigest, nullptr, 0, u);
            for (std::size_t i = 0; i < kDigest; ++i)
                t[i] ^= u[i];
        }
        const std::size_t n = outLen - done < kDigest ? outLen - done : kDigest;
        std::memcpy(out + done, t, n);
        done += n;
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return true;
}

} // namespace kvsqlcipher
