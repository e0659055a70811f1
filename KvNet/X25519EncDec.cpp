/*
 * Runs a sealed exchange in which each side publishes an X25519 public key and computes the same
 * AES key from its own private key and the other side's public text. A key pair has to be created
 * first, because encrypt and decrypt both go through derive, which fails without one. Public keys
 * and ciphertexts pass through wrap and unwrap, so one leading byte tells the reader the type and
 * whether Base64 follows. Key pairs and the last derived key and IV live in the object without a
 * lock, so calls on one context must not overlap.
 */
#include "X25519EncDec.h"

#include "evp_hkdf.h"
#include "gcm_seal.h"
#include "kv_line_constants.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr std::size_t x25519_key_size = 32;
constexpr std::size_t ed25519_signature_size = 64;

EVP_PKEY *pkey(void *p) { return static_cast<EVP_PKEY *>(p); }

const char b64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a character outside the alphabet, so a space or line break inside a text makes
// base64_decode fail instead of being skipped.
int b64_value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 0; // read as zero wherever it stands
    return -1;
}

// clear() alone would leave the old characters in the string's buffer. OPENSSL_cleanse overwrites
// them first and, unlike a plain memset, is not optimised away.
void cleanse(std::string &s)
{
    if (!s.empty())
        OPENSSL_cleanse(&s[0], s.size());
    s.clear();
}

const std::uint8_t *bytes(const std::string &s) { return reinterpret_cast<const std::uint8_t *>(s.data()); }

} // namespace

X25519EncDec::~X25519EncDec()
{
    // clearData wipes only the derived values, so the key pairs need their own release.
    clearData();
    release_keys();
}

void X25519EncDec::release_keys()
{
    // EVP_PKEY_free ignores null, so a pair that was never created needs no check. Resetting the
    // pointers keeps a second call from freeing the same key twice.
    EVP_PKEY_free(pkey(x25519_));
    EVP_PKEY_free(pkey(ed25519_));
    x25519_ = nullptr;
    ed25519_ = nullptr;
}

// Leaves both key pairs in place: a later encrypt or decrypt can still derive the key again from
// the peer's text.
void X25519EncDec::clearData()
{
    public_text_.clear();
    cleanse(key_);
    cleanse(iv_);
}

std::string X25519EncDec::base64_encode(const std::string &in)
{
    std::string out;
    // Rounds up to whole groups: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and overwrite the bits of its neighbours.
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += b64_alphabet[(v >> 18) & 63];
        out += b64_alphabet[(v >> 12) & 63];
        out += b64_alphabet[(v >> 6) & 63];
        out += b64_alphabet[v & 63];
    }
    const std::size_t rest = in.size() - i;
    // One left-over byte fills two characters: "M" (0x4D) splits into 19 and 16 and becomes
    // "TQ==". Two left-over bytes fill three, so "Ma" becomes "TWE=".
    if (rest == 1) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += b64_alphabet[(v >> 18) & 63];
        out += b64_alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += b64_alphabet[(v >> 18) & 63];
        out += b64_alphabet[(v >> 12) & 63];
        out += b64_alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Builds the bytes in a local string and swaps it in at the end, so a failed call leaves out
// empty. Because out is cleared before in is read, the two must be different strings. Empty input
// succeeds with an empty result.
bool X25519EncDec::base64_decode(const std::string &in, std::string &out)
{
    out.clear();
    if (in.size() % 4 != 0)
        return false;
    std::string result;
    result.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int d = b64_value(static_cast<unsigned char>(in[i + k]));
            if (d < 0)
                return false;
            v = v << 6 | unsigned(d);
        }
        result += char(v >> 16);
        result += char(v >> 8);
        result += char(v);
    }
    // Each group was decoded to three bytes, padding included, so the surplus is cut here. "TQ=="
    // gives 4D 00 00, pad is 2, and only 4D remains.
    std::size_t pad = 0;
    if (!in.empty() && in[in.size() - 1] == '=')
        ++pad;
    if (in.size() >= 2 && in[in.size() - 2] == '=')
        ++pad;
    result.resize(result.size() - pad);
    out.swap(result);
    return true;
}

// Bit 7 of the first byte carries the format: type 0x30 is written as 0x30 before Base64 and as
// 0xB0 before raw bytes. Types must therefore fit in seven bits.
std::string X25519EncDec::wrap(unsigned char type, const std::string &payload, bool base64)
{
    if (base64)
        return std::string(1, char(type & 0x7F)) + base64_encode(payload);
    return std::string(1, char(type | 0x80)) + payload;
}

// Reverses wrap and picks the format from the first byte alone. The type is stored before the
// payload is decoded, so it is meaningful only when the call returns true.
bool X25519EncDec::unwrap(const std::string &text, unsigned char &type, std::string &payload)
{
    if (text.empty())
        return false;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first >= 0x01 && first <= 0x7F) {
        type = first;
        return base64_decode(text.substr(1), payload);
    }
    // 0xB0 becomes 0x30 again. A first byte of zero lands here too and yields 0x80, which derive
    // and decrypt256 refuse as a type.
    type = first ^ 0x80;
    payload = text.substr(1);
    return true;
}

std::string X25519EncDec::createPublicKey(bool base64)
{
    EVP_PKEY *key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_keygen(ctx.get(), &key) <= 0)
        return std::string();
    // Ownership of the new key passes to adopt_key, so it is not freed here.
    return adopt_key(key, base64);
}

std::string X25519EncDec::createPublicKeyFrom(const std::string &raw_private, bool base64)
{
    // OpenSSL returns null when the length is not the 32 bytes X25519 needs, which ends in an
    // empty string.
    EVP_PKEY *key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes(raw_private), raw_private.size());
    if (!key)
        return std::string();
    return adopt_key(key, base64);
}

// Takes ownership of new_key and replaces the current pair. Messages sealed to the earlier public
// key can no longer be opened afterwards, since its private half is gone.
std::string X25519EncDec::adopt_key(void *new_key, bool base64)
{
    EVP_PKEY *key = pkey(new_key);
    EVP_PKEY_free(pkey(x25519_));
    x25519_ = key;
    std::string raw(x25519_key_size, '\0');
    std::size_t len = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(&raw[0]), &len) <= 0 ||
        len != x25519_key_size)
        return std::string();
    public_text_ = wrap(X25519_TYPE_CODE, raw, base64);
    return public_text_;
}

// Turns the peer's public text into key_ and iv_. It fails unless the text has the X25519 type,
// holds exactly 32 bytes and a key pair exists.
bool X25519EncDec::derive(const std::string &peer_public)
{
    unsigned char type = 0;
    std::string raw;
    if (!unwrap(peer_public, type, raw) || type != X25519_TYPE_CODE || raw.size() != x25519_key_size ||
        !x25519_)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(raw), raw.size()), EVP_PKEY_free);
    if (!peer)
        return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(pkey(x25519_), nullptr),
                                                                     EVP_PKEY_CTX_free);
    std::uint8_t secret[64];
    // Goes in as the buffer's capacity and comes back as the number of bytes written, which is
    // what the expansion below must use.
    std::size_t secret_len = sizeof secret;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) <= 0 ||
        EVP_PKEY_derive(ctx.get(), secret, &secret_len) <= 0)
        return false;
    std::uint8_t key[kvnet::gcm_key_size];
    std::uint8_t iv[kvnet::gcm_iv_size];
    // Two labels over the same secret give separate key and IV material.
    const bool ok = sl::crypto::evp_hkdf::hkdf_expand(secret, secret_len, kvnet::hkdf_label_key, key, sizeof key) &&
                    sl::crypto::evp_hkdf::hkdf_expand(secret, secret_len, kvnet::hkdf_label_iv, iv, sizeof iv);
    OPENSSL_cleanse(secret, sizeof secret);
    // Both members change together or not at all, so a failed expansion cannot pair a new key with
    // an old IV.
    if (ok) {
        key_.assign(reinterpret_cast<const char *>(key), sizeof key);
        iv_.assign(reinterpret_cast<const char *>(iv), sizeof iv);
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    return ok;
}

// Works with the caller's key and IV and touches no member, so no key pair is needed. Under one
// key each IV may be used only once, as GCM loses its protection when a nonce repeats.
bool X25519EncDec::encrypt256(const std::string &key, const std::string &iv, const std::string &message,
                              std::string &out, bool base64)
{
    if (key.size() != kvnet::gcm_key_size || iv.size() != kvnet::gcm_iv_size || message.empty())
        return false;
    std::string sealed(message.size() + kvnet::gcm_overhead, '\0');
    auto *dst = reinterpret_cast<std::uint8_t *>(&sealed[0]);
    if (kvnet::gcm_encrypt_iv(bytes(key), key.size(), bytes(iv), bytes(message), message.size(), dst,
                              sealed.size()) == 0)
        return false;
    out = wrap(X25519_TYPE_CODE, sealed, base64);
    return true;
}

// Needs no IV argument because the sealed payload supplies it. A payload no longer than the
// overhead would hold no text and is refused, matching encrypt256, which refuses empty messages.
bool X25519EncDec::decrypt256(const std::string &key, const std::string &sealed, std::string &out)
{
    unsigned char type = 0;
    std::string payload;
    if (!unwrap(sealed, type, payload) || type != X25519_TYPE_CODE || key.size() != kvnet::gcm_key_size ||
        payload.size() <= kvnet::gcm_overhead)
        return false;
    std::string plain(payload.size() - kvnet::gcm_overhead, '\0');
    const int n = kvnet::gcm_decrypt(bytes(key), key.size(), bytes(payload), payload.size(),
                                     reinterpret_cast<std::uint8_t *>(&plain[0]), plain.size());
    if (n <= 0)
        return false;
    // Reached only after gcm_decrypt reports a positive length, so out keeps its former content on
    // failure.
    out.swap(plain);
    return true;
}

bool X25519EncDec::encrypt(const std::string &peer_public, const std::string &message, std::string &out,
                           bool base64)
{
    if (!derive(peer_public))
        return false;
    // The derived IV is the same for every message of a key pair; a fresh random
    // IV per message avoids nonce reuse, and the opener reads it from the message.
    std::string iv(kvnet::gcm_iv_size, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(&iv[0]), static_cast<int>(iv.size())) != 1)
        return false;
    return encrypt256(key_, iv, message, out, base64);
}

// Here peer_public is the sender's text, while encrypt takes the recipient's. Both sides reach the
// same key, as X25519 gives one shared secret from either direction.
bool X25519EncDec::decrypt(const std::string &peer_public, const std::string &sealed, std::string &out)
{
    if (!derive(peer_public))
        return false;
    return decrypt256(key_, sealed, out);
}

// Drops the previous signing key before trying the new one, so after a failed call ED25519_sign
// returns false rather than signing with the old key.
bool X25519EncDec::ED25519_gen_from_private_key(const std::string &raw_private)
{
    EVP_PKEY_free(pkey(ed25519_));
    ed25519_ = nullptr;
    if (raw_private.empty())
        return false;
    ed25519_ = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(raw_private), raw_private.size());
    return ed25519_ != nullptr;
}

bool X25519EncDec::ED25519_sign(const std::string &message, std::string &signature)
{
    if (!ed25519_)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string sig(ed25519_signature_size, '\0');
    std::size_t len = sig.size();
    // No digest is named because Ed25519 does its own hashing. For the same reason the message
    // goes through the one-shot EVP_DigestSign, not through update calls.
    if (!md || EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, pkey(ed25519_)) <= 0 ||
        EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(&sig[0]), &len, bytes(message),
                       message.size()) <= 0)
        return false;
    sig.resize(len);
    signature.swap(sig);
    return true;
}

namespace {
X25519EncDec *context(void *ctx) { return static_cast<X25519EncDec *>(ctx); }
} // namespace

// The caller owns the context and must hand it to destroyX25519 exactly once.
void *createX25519() { return new X25519EncDec(); }

std::string getPublicKey(void *ctx, bool base64)
{
    return ctx ? context(ctx)->createPublicKey(base64) : std::string();
}

bool encrypt(void *ctx, std::string peer_public, std::string message, std::string &out, bool base64)
{
    return ctx && context(ctx)->encrypt(peer_public, message, out, base64);
}

bool decrypt(void *ctx, std::string peer_public, std::string sealed, std::string &out)
{
    return ctx && context(ctx)->decrypt(peer_public, sealed, out);
}

bool encrypt256(void *ctx, std::string key, std::string iv, std::string message, std::string &out, bool base64)
{
    return ctx && context(ctx)->encrypt256(key, iv, message, out, base64);
}

bool decrypt256(void *ctx, std::string key, std::string sealed, std::string &out)
{
    return ctx && context(ctx)->decrypt256(key, sealed, out);
}

bool destroyX25519(void *ctx)
{
    if (!ctx)
        return false;
    delete context(ctx);
    return true;
}

// The codec is static and uses nothing from the context; ctx is only checked for null.
bool base64_encode(void *ctx, std::string &in, std::string &out)
{
    if (!ctx)
        return false;
    out = X25519EncDec::base64_encode(in);
    return true;
}

bool base64_decode(void *ctx, std::string &in, std::string &out)
{
    return ctx && X25519EncDec::base64_decode(in, out);
}

bool ED25519_gen_from_private_key(void *ctx, std::string &raw_private)
{
    return ctx && context(ctx)->ED25519_gen_from_private_key(raw_private);
}

bool ED25519_sign(void *ctx, const std::string &message, std::string &signature)
{
    return ctx && context(ctx)->ED25519_sign(message, signature);
}
