#pragma once
// Device side of the media-port SRP-6 exchange: verifier, B, the premaster
// secret and the check of the client's M1.
#include "srp6/kv_srp6_client.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// v = g^x mod N, B = (k v + g^b) mod N, S = (A v^u)^b mod N; each a new number or null.
BIGNUM *srp_calc_verifier(const std::string &salt, const std::string &identity, const std::string &password,
                          const BIGNUM *N, const BIGNUM *g);
BIGNUM *srp_calc_B(const BIGNUM *b, const BIGNUM *N, const BIGNUM *g, const BIGNUM *v);
BIGNUM *srp_calc_server_key(const BIGNUM *A, const BIGNUM *v, const BIGNUM *u, const BIGNUM *b, const BIGNUM *N);

class srp6_server {
public:
    srp6_server();
    ~srp6_server();
    srp6_server(const srp6_server &) = delete;
    srp6_server &operator=(const srp6_server &) = delete;

    // The account the device knows: identity (as the client sends it),
    // password and salt (hexadecimal). A fixed b may be given (tests).
    void set_account(const std::string &identity, const std::string &password, const std::string &salt_hex);
    void set_fixed_b(const std::vector<std::uint8_t> &b) { fixed_b_ = b; }

    // Step 1: the client's A and identity; the B and salt texts to send. False
    // for an unknown identity or an A that is 0 mod N.
    bool start(const std::string &a_text, const std::string &identity, std::string &b_text, std::string &salt_text);
    // Step 2: the client's M1; the M2 text to send. False when M1 is wrong.
    bool verify(const std::string &m1_text, std::string &m2_text);
    // Key and IV material of the session, after a successful verify.
    const std::uint8_t *key() const { return key_; }
    const std::uint8_t *iv() const { return iv_; }

private:
    void reset();

    std::string identity_;
    std::string password_;
    std::string salt_hex_;
    std::vector<std::uint8_t> fixed_b_;
    BIGNUM *A_ = nullptr;
    BIGNUM *b_ = nullptr;
    BIGNUM *B_ = nullptr;
    BIGNUM *v_ = nullptr;
    std::uint8_t key_[kvsrp::key_material_size] = {};
    std::uint8_t iv_[kvsrp::key_material_size] = {};
};

} // namespace devsim
