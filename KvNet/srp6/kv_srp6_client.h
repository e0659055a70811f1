#pragma once
// Client side of the media-port SRP-6 login (SRP-6a arithmetic with SHA-1 on
// the 1024-bit group of RFC 5054) with the protocol's own M1 and M2 and the
// key and IV material the encrypted link modes take their keys from.
#include <openssl/bn.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvsrp {

constexpr std::size_t key_material_size = 1024;
constexpr std::size_t private_value_size = 32;

// A published group (N, g); not owned.
struct group {
    const BIGNUM *N;
    const BIGNUM *g;
};
// The group for an identifier ("1024"); null N for any other.
group group_by_id(const char *id);

// Big-endian bytes of x left-padded to n bytes (empty when x needs more).
std::string pad(const BIGNUM *x, std::size_t n);
// Minimal big-endian bytes of x.
std::string bytes_of(const BIGNUM *x);
// SHA-1 of a byte string.
std::string sha1(const std::string &data);
// Upper-case hexadecimal of x, two digits per byte from the first non-zero byte.
std::string hex_of(const BIGNUM *x);
// x parsed from hexadecimal text; null for an empty or invalid text.
BIGNUM *bn_from_hex(const std::string &text);
BIGNUM *bn_from_bytes(const std::string &bytes);

// RFC 5054 helpers; each returns a new number or null.
BIGNUM *calc_u(const BIGNUM *A, const BIGNUM *B, const BIGNUM *N);            // H(PAD(A) | PAD(B))
BIGNUM *calc_x(const std::string &salt, const std::string &identity, const std::string &password);
BIGNUM *calc_k(const BIGNUM *N, const BIGNUM *g);                              // H(N | PAD(g))
BIGNUM *calc_A(const BIGNUM *a, const BIGNUM *N, const BIGNUM *g);             // g^a mod N
// Client premaster secret (B - k g^x)^(a + u x) mod N.
BIGNUM *calc_client_key(const BIGNUM *N, const BIGNUM *B, const BIGNUM *g, const BIGNUM *x,
                        const BIGNUM *a, const BIGNUM *u);

// Key and IV material from the premaster secret: the key buffer holds the bytes
// of S's hexadecimal text, the IV buffer those of the reversed text.
bool derive_key_iv(const BIGNUM *S, std::uint8_t key[key_material_size], std::uint8_t iv[key_material_size]);

} // namespace kvsrp

// The protocol's proofs; null on failure.
BIGNUM *SRC_Calc_M1(const BIGNUM *N, const BIGNUM *g, const char *identity, const BIGNUM *s, const BIGNUM *A,
                    const BIGNUM *B, const BIGNUM *S);
BIGNUM *SRC_Calc_M2(const BIGNUM *N, const BIGNUM *A, const BIGNUM *M1, const BIGNUM *S);

// Two upper-case digits per byte and a NUL; nothing when 2 * count >= capacity
// or an argument is empty.
void kv_hex_to_string(const std::uint8_t *bytes, std::size_t count, char *out, std::size_t capacity);
// Decodes pairs of digits; nothing for a length of 0 or odd, a null pointer,
// a capacity of 0 or a length above twice the capacity.
void kv_string_to_hex(const char *text, std::size_t length, std::uint8_t *out, std::size_t capacity);

class kv_srp6_client {
public:
    kv_srp6_client();
    ~kv_srp6_client();
    kv_srp6_client(const kv_srp6_client &) = delete;
    kv_srp6_client &operator=(const kv_srp6_client &) = delete;

    // Starts an exchange with a random private value a.
    bool init_user_password(const std::string &identity, const char *password, const char *group_id);
    // The same with a given private value (the device simulator and tests).
    bool init_user_password(const std::string &identity, const char *password, const char *group_id,
                            const std::uint8_t *a, std::size_t a_len);
    bool get_A(std::string &a_text) const;
    bool get_M1(const std::string &b_text, const std::string &salt_text, std::string &m1_text);
    bool authenticated(const std::string &m2_text);

    void set_mode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    // The key buffer: 32 bytes once the mode is 4, else all 1024.
    const std::uint8_t *get_key(std::size_t &len) const;
    void get_key_iv(const std::uint8_t *&key, const std::uint8_t *&iv) const;

private:
    void clear_exchange();

    kvsrp::group group_{nullptr, nullptr};
    std::string identity_;
    std::string password_;
    BIGNUM *a_ = nullptr;
    BIGNUM *A_ = nullptr;
    BIGNUM *S_ = nullptr;
    std::string a_text_;
    std::string m1_text_;
    std::string m2_text_;
    int mode_ = 0;
    std::uint8_t key_[kvsrp::key_material_size] = {};
    std::uint8_t iv_[kvsrp::key_material_size] = {};
};
