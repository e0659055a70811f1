#include "FrameCipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <mutex>

namespace sl { namespace crypto { namespace frame { namespace aes_cbc {

aes_cbc_obj::aes_cbc_obj(const uint8_t *material, size_t materialLen, int keyLen, bool encrypt)
{
    if (!material || materialLen < 40 || (keyLen != 16 && keyLen != 32))
        return;
    m_ctx = EVP_CIPHER_CTX_new();
    if (!m_ctx)
        return;
    const EVP_CIPHER *c = keyLen == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    uint8_t zeroIv[16] = {};
    if (EVP_CipherInit_ex(m_ctx, c, nullptr, material, zeroIv, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(m_ctx, 0) != 1) {
        EVP_CIPHER_CTX_free(m_ctx);
        m_ctx = nullptr;
        return;
    }
    std::memcpy(m_ivPrefix, material + 32, 8);
}

aes_cbc_obj::~aes_cbc_obj()
{
    if (m_ctx)
        EVP_CIPHER_CTX_free(m_ctx);
}

bool aes_cbc_obj::crypto(const uint8_t *in, size_t length, uint8_t *out, uint64_t seed)
{
    if (!m_ctx || !in || !out || length == 0 || seed == 0 || length % 16 != 0 || length > 0x7fffffff)
        return false;
    uint8_t iv[16];
    std::memcpy(iv, m_ivPrefix, 8);
    for (int i = 0; i < 8; ++i)
        iv[8 + i] = uint8_t(seed >> (8 * i));
    if (EVP_CipherInit_ex(m_ctx, nullptr, nullptr, nullptr, iv, -1) != 1)
        return false;
    int outLen = 0;
    if (EVP_CipherUpdate(m_ctx, out, &outLen, in, int(length)) != 1 || size_t(outLen) != length)
        return false;
    uint8_t rest[32];
    int restLen = 0;
    if (EVP_CipherFinal_ex(m_ctx, rest, &restLen) != 1 || restLen != 0)
        return false;
    return true;
}

}}}} // namespace sl::crypto::frame::aes_cbc

uint32_t GenerateCrc(uint32_t crc, const uint8_t *data, size_t length)
{
    static uint32_t table[256];
    static std::once_flag once;
    std::call_once(once, [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    });
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

namespace {
std::mutex g_keyMutex;
// Built-in defaults; KvRecordSetPasswordFieldKey overrides them at start-up.
std::string g_keyText = "6b7646696c6550617373776f72644669656c644b657956616c756530303031aa";
std::string g_ivText = "6b76466965644976303030303030aa01";
} // namespace

void KvRecordSetPasswordFieldKey(const std::string &keyText, const std::string &ivText)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (keyText.size() >= 16)
        g_keyText = keyText;
    if (ivText.size() >= 16)
        g_ivText = ivText;
}

std::string KvRecordPasswordFieldKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_keyText;
}

std::string KvRecordPasswordFieldIv()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_ivText;
}

bool KvRecordPasswordField(const uint8_t in[16], uint8_t out[16])
{
    const std::string key = KvRecordPasswordFieldKey();
    const std::string iv = KvRecordPasswordFieldIv();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    int n = 0;
    int fin = 0;
    const bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_128_ofb(), nullptr, reinterpret_cast<const uint8_t *>(key.data()),
                                       reinterpret_cast<const uint8_t *>(iv.data())) == 1
                    && EVP_EncryptUpdate(ctx, out, &n, in, 16) == 1 && n == 16
                    && EVP_EncryptFinal_ex(ctx, out + n, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}
