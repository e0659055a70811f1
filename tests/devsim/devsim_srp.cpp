/*
 * Computes the device's half of an SRP-6 login with OpenSSL big numbers. start() takes the
 * client's A, derives the verifier from the stored account and answers with B and the salt;
 * verify() rebuilds the shared secret from the numbers start() left in the object, checks M1
 * against it and then yields M2 and the key material. The free functions return a number the
 * caller must free, which the class holds as raw pointers until reset().
 */
#include "devsim_srp.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <memory>

namespace devsim {

namespace {
struct bn_deleter {
    void operator()(BIGNUM *p) const { BN_clear_free(p); }
};
using bn_ptr = std::unique_ptr<BIGNUM, bn_deleter>;
using ctx_ptr = std::unique_ptr<BN_CTX, void (*)(BN_CTX *)>;
} // namespace

BIGNUM *srp_calc_verifier(const std::string &salt, const std::string &identity, const std::string &password,
                          const BIGNUM *N, const BIGNUM *g)
{
    bn_ptr x(kvsrp::calc_x(salt, identity, password));
    ctx_ptr ctx(BN_CTX_new(), BN_CTX_free);
    bn_ptr v(BN_new());
    if (!x || !ctx || !v || BN_mod_exp(v.get(), g, x.get(), N, ctx.get()) != 1)
        return nullptr;
    return v.release();
}

BIGNUM *srp_calc_B(const BIGNUM *b, const BIGNUM *N, const BIGNUM *g, const BIGNUM *v)
{
    ctx_ptr ctx(BN_CTX_new(), BN_CTX_free);
    bn_ptr k(kvsrp::calc_k(N, g));
    bn_ptr gb(BN_new());
    bn_ptr kv(BN_new());
    bn_ptr B(BN_new());
    // The chain stops at the first failure, so no null number reaches the arithmetic. With N = 23,
    // g = 5, b = 3, v = 4 and a k of 2, gb is 125 mod 23 = 10, kv is 8 and B is 18.
    if (!ctx || !k || !gb || !kv || !B || BN_mod_exp(gb.get(), g, b, N, ctx.get()) != 1 ||
        BN_mod_mul(kv.get(), k.get(), v, N, ctx.get()) != 1 || BN_mod_add(B.get(), kv.get(), gb.get(), N, ctx.get()) != 1)
        return nullptr;
    return B.release();
}

BIGNUM *srp_calc_server_key(const BIGNUM *A, const BIGNUM *v, const BIGNUM *u, const BIGNUM *b, const BIGNUM *N)
{
    ctx_ptr ctx(BN_CTX_new(), BN_CTX_free);
    bn_ptr vu(BN_new());
    bn_ptr base(BN_new());
    bn_ptr S(BN_new());
    if (!ctx || !vu || !base || !S || BN_mod_exp(vu.get(), v, u, N, ctx.get()) != 1 ||
        BN_mod_mul(base.get(), A, vu.get(), N, ctx.get()) != 1 || BN_mod_exp(S.get(), base.get(), b, N, ctx.get()) != 1)
        return nullptr;
    return S.release();
}

srp6_server::srp6_server() = default;

srp6_server::~srp6_server() { reset(); }

void srp6_server::reset()
{
    // BN_clear_free accepts null, so this also works after a start() that stopped halfway.
    // Clearing the pointers afterwards prevents a second free and makes verify() refuse until the
    // next start().
    BN_clear_free(A_);
    BN_clear_free(b_);
    BN_clear_free(B_);
    BN_clear_free(v_);
    A_ = b_ = B_ = v_ = nullptr;
}

void srp6_server::set_account(const std::string &identity, const std::string &password, const std::string &salt_hex)
{
    identity_ = identity;
    password_ = password;
    salt_hex_ = salt_hex;
}

bool srp6_server::start(const std::string &a_text, const std::string &identity, std::string &b_text,
                        std::string &salt_text)
{
    reset();
    const kvsrp::group grp = kvsrp::group_by_id("1024");
    if (!grp.N || identity != identity_)
        return false;
    A_ = kvsrp::bn_from_hex(a_text);
    bn_ptr s(kvsrp::bn_from_hex(salt_hex_));
    ctx_ptr ctx(BN_CTX_new(), BN_CTX_free);
    bn_ptr rem(BN_new());
    // If A were a multiple of N, srp_calc_server_key would give 0 whatever the password, so such
    // an A ends the login here.
    if (!A_ || !s || !ctx || !rem || BN_mod(rem.get(), A_, grp.N, ctx.get()) != 1 || BN_is_zero(rem.get()))
        return false;
    // A fixed b makes B repeatable; without one each start() draws fresh random bytes.
    std::vector<std::uint8_t> b = fixed_b_;
    if (b.empty()) {
        b.resize(kvsrp::private_value_size);
        if (RAND_bytes(b.data(), int(b.size())) != 1)
            return false;
    }
    b_ = BN_bin2bn(b.data(), int(b.size()), nullptr);
    v_ = srp_calc_verifier(kvsrp::bytes_of(s.get()), identity_, password_, grp.N, grp.g);
    if (!b_ || !v_)
        return false;
    B_ = srp_calc_B(b_, grp.N, grp.g, v_);
    if (!B_)
        return false;
    b_text = kvsrp::hex_of(B_);
    salt_text = salt_hex_;
    return true;
}

bool srp6_server::verify(const std::string &m1_text, std::string &m2_text)
{
    const kvsrp::group grp = kvsrp::group_by_id("1024");
    if (!A_ || !B_ || !b_ || !v_)
        return false;
    bn_ptr s(kvsrp::bn_from_hex(salt_hex_));
    bn_ptr u(kvsrp::calc_u(A_, B_, grp.N));
    if (!s || !u)
        return false;
    bn_ptr S(srp_calc_server_key(A_, v_, u.get(), b_, grp.N));
    if (!S)
        return false;
    bn_ptr m1(SRC_Calc_M1(grp.N, grp.g, identity_.c_str(), s.get(), A_, B_, S.get()));
    // The comparison is between texts, so M1 must be spelled exactly as hex_of writes it.
    if (!m1 || kvsrp::hex_of(m1.get()) != m1_text)
        return false;
    bn_ptr m2(SRC_Calc_M2(grp.N, A_, m1.get(), S.get()));
    if (!m2)
        return false;
    m2_text = kvsrp::hex_of(m2.get());
    return kvsrp::derive_key_iv(S.get(), key_, iv_);
}

} // namespace devsim
