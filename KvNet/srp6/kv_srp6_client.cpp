#include "kv_srp6_client.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace kvsrp {

namespace {

// The 1024-bit group of RFC 5054, appendix A; generator 2.
constexpr const char group1024_N[] =
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C9C256576D674DF7496EA81D3383B4813D692C6E0"
    "E0D5D8E250B98BE48E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B297BCF1885C529F566660E57EC"
    "68EDBC3C05726CC02FD4CBF4976EAA9AFD5138FE8376435B9FC61D2FC0EB06E3";
constexpr const char group1024_id[] = "1024";

struct bn_deleter {
    void operator()(BIGNUM *p) const { BN_clear_free(p); }
};
struct ctx_deleter {
    void operator()(BN_CTX *p) const { BN_CTX_free(p); }
};
using bn_ptr = std::unique_ptr<BIGNUM, bn_deleter>;
using ctx_ptr = std::unique_ptr<BN_CTX, ctx_deleter>;

struct group_store {
    BIGNUM *N = nullptr;
    BIGNUM *g = nullptr;
    group_store()
    {
        BN_hex2bn(&N, group1024_N);
        g = BN_new();
        if (g)
            BN_set_word(g, 2);
    }
    ~group_store()
    {
        BN_free(N);
        BN_free(g);
    }
};

const group_store &group1024()
{
    static const group_store store;
    return store;
}

std::size_t bytes_n(const BIGNUM *N) { return static_cast<std::size_t>(BN_num_bytes(N)); }

} // namespace

group group_by_id(const char *id)
{
    if (!id || std::strcmp(id, group1024_id) != 0 || !group1024().N || !group1024().g)
        return group{nullptr, nullptr};
    return group{group1024().N, group1024().g};
}

std::string bytes_of(const BIGNUM *x)
{
    std::string out(static_cast<std::size_t>(BN_num_bytes(x)), '\0');
    if (!out.empty())
        BN_bn2bin(x, reinterpret_cast<unsigned char *>(&out[0]));
    return out;
}

std::string pad(const BIGNUM *x, std::size_t n)
{
    const std::size_t len = static_cast<std::size_t>(BN_num_bytes(x));
    if (len > n)
        return std::string();
    std::string out(n, '\0');
    if (len)
        BN_bn2bin(x, reinterpret_cast<unsigned char *>(&out[n - len]));
    return out;
}

std::string sha1(const std::string &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha1(), nullptr) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char *>(digest), n);
}

std::string hex_of(const BIGNUM *x)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string b = bytes_of(x);
    std::string out;
    out.reserve(b.size() * 2);
    for (unsigned char c : b) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

BIGNUM *bn_from_hex(const std::string &text)
{
    if (text.empty() || text.size() > 4096 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return nullptr;
    BIGNUM *bn = nullptr;
    if (BN_hex2bn(&bn, text.c_str()) != static_cast<int>(text.size())) {
        BN_free(bn);
        return nullptr;
    }
    return bn;
}

BIGNUM *bn_from_bytes(const std::string &bytes)
{
    return BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()), nullptr);
}

BIGNUM *calc_u(const BIGNUM *A, const BIGNUM *B, const BIGNUM *N)
{
    if (!A || !B || !N)
        return nullptr;
    const std::size_t n = bytes_n(N);
    const std::string pa = pad(A, n);
    const std::string pb = pad(B, n);
    if (pa.empty() || pb.empty())
        return nullptr;
    const std::string h = sha1(pa + pb);
    return h.empty() ? nullptr : bn_from_bytes(h);
}

BIGNUM *calc_x(const std::string &salt, const std::string &identity, const std::string &password)
{
    const std::string inner = sha1(identity + ":" + password);
    if (inner.empty())
        return nullptr;
    const std::string h = sha1(salt + inner);
    return h.empty() ? nullptr : bn_from_bytes(h);
}

BIGNUM *calc_k(const BIGNUM *N, const BIGNUM *g)
{
    if (!N || !g)
        return nullptr;
    const std::string pg = pad(g, bytes_n(N));
    if (pg.empty())
        return nullptr;
    const std::string h = sha1(bytes_of(N) + pg);
    return h.empty() ? nullptr : bn_from_bytes(h);
}

BIGNUM *calc_A(const BIGNUM *a, const BIGNUM *N, const BIGNUM *g)
{
    ctx_ptr ctx(BN_CTX_new());
    bn_ptr A(BN_new());
    if (!a || !N || !g || !ctx || !A || BN_mod_exp(A.get(), g, a, N, ctx.get()) != 1)
        return nullptr;
    return A.release();
}

BIGNUM *calc_client_key(const BIGNUM *N, const BIGNUM *B, const BIGNUM *g, const BIGNUM *x, const BIGNUM *a,
                        const BIGNUM *u)
{
    if (!N || !B || !g || !x || !a || !u)
        return nullptr;
    ctx_ptr ctx(BN_CTX_new());
    bn_ptr k(calc_k(N, g));
    bn_ptr gx(BN_new());
    bn_ptr kgx(BN_new());
    bn_ptr base(BN_new());
    bn_ptr ux(BN_new());
    bn_ptr exp(BN_new());
    bn_ptr S(BN_new());
    if (!ctx || !k || !gx || !kgx || !base || !ux || !exp || !S ||
        BN_mod_exp(gx.get(), g, x, N, ctx.get()) != 1 || BN_mod_mul(kgx.get(), k.get(), gx.get(), N, ctx.get()) != 1 ||
        BN_mod_sub(base.get(), B, kgx.get(), N, ctx.get()) != 1 || BN_mul(ux.get(), u, x, ctx.get()) != 1 ||
        BN_add(exp.get(), a, ux.get()) != 1 || BN_mod_exp(S.get(), base.get(), exp.get(), N, ctx.get()) != 1)
        return nullptr;
    return S.release();
}

bool derive_key_iv(const BIGNUM *S, std::uint8_t key[key_material_size], std::uint8_t iv[key_material_size])
{
    if (!S)
        return false;
    std::memset(key, 0, key_material_size);
    std::memset(iv, 0, key_material_size);
    std::string text = hex_of(S);
    if (text.size() / 2 > key_material_size)
        return false;
    kv_string_to_hex(text.data(), text.size(), key, key_material_size);
    std::reverse(text.begin(), text.end());
    kv_string_to_hex(text.data(), text.size(), iv, key_material_size);
    OPENSSL_cleanse(&text[0], text.size());
    return true;
}

} // namespace kvsrp

using kvsrp::bn_from_bytes;
using kvsrp::pad;
using kvsrp::sha1;

BIGNUM *SRC_Calc_M1(const BIGNUM *N, const BIGNUM *g, const char *identity, const BIGNUM *s, const BIGNUM *A,
                    const BIGNUM *B, const BIGNUM *S)
{
    if (!N || !g || !identity || !s || !A || !B || !S)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(BN_num_bytes(N));
    const std::string hn = sha1(pad(N, n));
    const std::string hg = sha1(kvsrp::bytes_of(g));
    if (hn.empty() || hn.size() != hg.size())
        return nullptr;
    std::string x(hn.size(), '\0');
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = char(hn[i] ^ hg[i]);
    const std::string hi = sha1(identity);
    if (BN_ucmp(s, N) >= 0 || BN_ucmp(A, N) >= 0 || BN_ucmp(B, N) >= 0 || BN_ucmp(S, N) >= 0)
        return nullptr;
    std::string data = x + hi + pad(s, n) + pad(A, n) + pad(B, n) + pad(S, n);
    const std::string m1 = sha1(data);
    OPENSSL_cleanse(&data[0], data.size());
    return m1.empty() ? nullptr : bn_from_bytes(m1);
}

BIGNUM *SRC_Calc_M2(const BIGNUM *N, const BIGNUM *A, const BIGNUM *M1, const BIGNUM *S)
{
    if (!N || !A || !M1 || !S)
        return nullptr;
    if (BN_ucmp(A, N) >= 0 || BN_ucmp(M1, N) >= 0 || BN_ucmp(S, N) >= 0)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(BN_num_bytes(N));
    std::string data = pad(A, n) + pad(M1, n) + pad(S, n);
    const std::string m2 = sha1(data);
    OPENSSL_cleanse(&data[0], data.size());
    return m2.empty() ? nullptr : bn_from_bytes(m2);
}

void kv_hex_to_string(const std::uint8_t *bytes, std::size_t count, char *out, std::size_t capacity)
{
    static const char digits[] = "0123456789ABCDEF";
    if (!bytes || !out || count == 0 || capacity == 0 || 2 * count >= capacity)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * count] = 0;
}

void kv_string_to_hex(const char *text, std::size_t length, std::uint8_t *out, std::size_t capacity)
{
    if (!text || !out || length == 0 || length % 2 != 0 || capacity == 0 || length > 2 * capacity)
        return;
    auto nibble = [](char ch) -> std::uint8_t {
        const auto c = static_cast<unsigned char>(ch);
        if (c > '9')
            return std::uint8_t((c + 57) & 0x0F); // 'A'..'F' and 'a'..'f' give 10..15
        return std::uint8_t((c - '0') & 0x0F);
    };
    std::memset(out, 0, length / 2);
    for (std::size_t i = 0; i < length / 2; ++i)
        out[i] = std::uint8_t(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
}

kv_srp6_client::kv_srp6_client() = default;

kv_srp6_client::~kv_srp6_client()
{
    clear_exchange();
    BN_clear_free(a_);
    BN_clear_free(A_);
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
    if (!password_.empty())
        OPENSSL_cleanse(&password_[0], password_.size());
}

void kv_srp6_client::clear_exchange()
{
    BN_clear_free(S_);
    S_ = nullptr;
    m1_text_.clear();
    m2_text_.clear();
}

bool kv_srp6_client::init_user_password(const std::string &identity, const char *password, const char *group_id)
{
    std::uint8_t a[kvsrp::private_value_size];
    if (RAND_priv_bytes(a, sizeof a) != 1)
        return false;
    const bool ok = init_user_password(identity, password, group_id, a, sizeof a);
    OPENSSL_cleanse(a, sizeof a);
    return ok;
}

bool kv_srp6_client::init_user_password(const std::string &identity, const char *password, const char *group_id,
                                        const std::uint8_t *a, std::size_t a_len)
{
    if (identity.empty() || !password || !a || a_len == 0)
        return false;
    const kvsrp::group grp = kvsrp::group_by_id(group_id);
    if (!grp.N)
        return false;
    group_ = grp;
    identity_ = identity;
    if (!password_.empty())
        OPENSSL_cleanse(&password_[0], password_.size());
    password_ = password;
    BN_clear_free(a_);
    BN_clear_free(A_);
    a_ = nullptr;
    A_ = nullptr;
    a_text_.clear();
    clear_exchange();
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
    a_ = BN_bin2bn(a, static_cast<int>(a_len), nullptr);
    if (!a_)
        return false;
    BN_set_flags(a_, BN_FLG_CONSTTIME);
    A_ = kvsrp::calc_A(a_, group_.N, group_.g);
    if (!A_)
        return false;
    a_text_ = kvsrp::hex_of(A_);
    return true;
}

bool kv_srp6_client::get_A(std::string &a_text) const
{
    if (!A_ || a_text_.empty())
        return false;
    a_text = a_text_;
    return true;
}

bool kv_srp6_client::get_M1(const std::string &b_text, const std::string &salt_text, std::string &m1_text)
{
    clear_exchange();
    if (b_text.empty() || salt_text.empty() || !A_ || !a_ || !group_.N)
        return false;
    using kvsrp::bn_ptr;
    bn_ptr B(kvsrp::bn_from_hex(b_text));
    bn_ptr s(kvsrp::bn_from_hex(salt_text));
    std::unique_ptr<BN_CTX, void (*)(BN_CTX *)> ctx(BN_CTX_new(), BN_CTX_free);
    bn_ptr rem(BN_new());
    if (!B || !s || !ctx || !rem || BN_mod(rem.get(), B.get(), group_.N, ctx.get()) != 1 || BN_is_zero(rem.get()))
        return false;
    bn_ptr u(kvsrp::calc_u(A_, B.get(), group_.N));
    bn_ptr x(kvsrp::calc_x(kvsrp::bytes_of(s.get()), identity_, password_));
    if (!u || !x)
        return false;
    S_ = kvsrp::calc_client_key(group_.N, B.get(), group_.g, x.get(), a_, u.get());
    if (!S_)
        return false;
    bn_ptr m1(SRC_Calc_M1(group_.N, group_.g, identity_.c_str(), s.get(), A_, B.get(), S_));
    if (!m1)
        return false;
    bn_ptr m2(SRC_Calc_M2(group_.N, A_, m1.get(), S_));
    if (!m2)
        return false;
    m1_text_ = kvsrp::hex_of(m1.get());
    m2_text_ = kvsrp::hex_of(m2.get());
    m1_text = m1_text_;
    return true;
}

bool kv_srp6_client::authenticated(const std::string &m2_text)
{
    if (m2_text.empty() || m2_text_.empty() || !S_)
        return false;
    if (m2_text.size() != m2_text_.size() ||
        CRYPTO_memcmp(m2_text.data(), m2_text_.data(), m2_text.size()) != 0)
        return false;
    return kvsrp::derive_key_iv(S_, key_, iv_);
}

const std::uint8_t *kv_srp6_client::get_key(std::size_t &len) const
{
    len = mode_ == 4 ? 32 : kvsrp::key_material_size;
    return key_;
}

void kv_srp6_client::get_key_iv(const std::uint8_t *&key, const std::uint8_t *&iv) const
{
    key = key_;
    iv = iv_;
}
