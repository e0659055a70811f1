// HKDF-Expand against RFC 5869, X25519 against RFC 7748, Ed25519 against RFC
// 8032, and the sealed-message texts; the derived key and IV of the RFC 7748
// key pair come from golden/make_golden.py.
#include "X25519EncDec.h"
#include "evp_hkdf.h"
#include "gcm_seal.h"
#include "kvnet_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using kvnettest::hex;
using kvnettest::unhex;
using kvnettest::unhex_str;

namespace {

struct HkdfCase {
    const char *prk;
    std::string info;
    std::size_t length;
    const char *okm;
};

class HkdfExpand : public ::testing::TestWithParam<HkdfCase> {};

TEST_P(HkdfExpand, matches_rfc5869)
{
    const HkdfCase &c = GetParam();
    const auto prk = unhex(c.prk);
    const auto info = unhex(c.info);
    std::vector<uint8_t> out(c.length);
    ASSERT_TRUE(sl::crypto::evp_hkdf::expand(prk.data(), prk.size(), info.data(), info.size(), out.data(), out.size()));
    EXPECT_EQ(hex(out), c.okm);
}

std::string info80()
{
    std::string s;
    for (int i = 0xb0; i <= 0xff; ++i)
        s += hex(reinterpret_cast<const uint8_t *>(&i), 1);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Rfc5869, HkdfExpand,
    ::testing::Values(
        HkdfCase{"077709362C2E32DF0DDC3F0DC47BBA6390B6C73BB50F9C3122EC844AD7C2B3E5", "F0F1F2F3F4F5F6F7F8F9", 42,
                 "3CB25F25FAACD57A90434F64D0362F2A2D2D0A90CF1A5A4C5DB02D56ECC4C5BF34007208D5B887185865"},
        HkdfCase{"06A6B88C5853361A06104C9CEB35B45CEF760014904671014A193F40C15FC244", info80(), 82,
                 "B11E398DC80327A1C8E7F78C596A49344F012EDA2D4EFAD8A050CC4C19AFA97C59045A99CAC7827271CB41C65E590E09DA"
                 "3275600C2F09B8367793A9ACA3DB71CC30C58179EC3E87C14C01D5C1F3434F1D87"},
        HkdfCase{"19EF24A32C717B167F33A91D6F648BDF96596776AFDB6377AC434C1C293CCB04", "", 42,
                 "8DA4E775A563C18F715F802A063C5A31B8A11F5C5EE1879EC3454E5F3C738D2D9D201395FAA4B61A96C8"}));

TEST(HkdfExpandLimits, refuses_short_secrets_and_empty_outputs)
{
    const std::vector<uint8_t> secret(31, 1);
    uint8_t out[16];
    EXPECT_FALSE(sl::crypto::evp_hkdf::hkdf_expand(secret.data(), secret.size(), "key", out, sizeof out));
    const std::vector<uint8_t> ok(32, 1);
    EXPECT_FALSE(sl::crypto::evp_hkdf::hkdf_expand(ok.data(), ok.size(), "key", out, 0));
    EXPECT_EQ(sl::crypto::evp_hkdf::info_text("key").size(), 10u);
    EXPECT_EQ(sl::crypto::evp_hkdf::info_text("iv").size(), 9u);
}

// RFC 7748 section 6.1.
const char alice_private[] = "77076D0A7318A57D3C16C17251B26645DF4C2F87EBC0992AB177FBA51DB92C2A";
const char alice_public[] = "8520F0098930A754748B7DDCB43EF75A0DBF3A0D26381AF4EBA4A98EAA9B4E6A";
const char bob_private[] = "5DAB087E624A8A4B79E17F8B83800EE66F3BB1292618B6FD1C2F8B27FF88E0EB";
const char bob_public[] = "DE9EDB7D7B7DC1B4D35B61C2ECE435373F8343C85B78674DADFC7E146F882B4F";

struct Ctx {
    void *p = createX25519();
    ~Ctx() { destroyX25519(p); }
    X25519EncDec &obj() { return *static_cast<X25519EncDec *>(p); }
};

TEST(X25519, public_keys_and_derived_material_match_rfc7748_and_golden)
{
    Ctx alice;
    Ctx bob;
    const std::string a_pub = alice.obj().createPublicKeyFrom(unhex_str(alice_private), false);
    const std::string b_pub = bob.obj().createPublicKeyFrom(unhex_str(bob_private), false);
    ASSERT_EQ(a_pub.size(), 33u);
    EXPECT_EQ(static_cast<unsigned char>(a_pub[0]), 0xB0);
    EXPECT_EQ(hex(a_pub.substr(1)), alice_public);
    EXPECT_EQ(hex(b_pub.substr(1)), bob_public);

    std::string sealed;
    ASSERT_TRUE(encrypt(alice.p, b_pub, "hello", sealed, true));
    const auto g = kvnettest::golden();
    EXPECT_EQ(hex(alice.obj().derived_key()), g.at("x25519.key"));
    EXPECT_EQ(hex(alice.obj().derived_iv()), g.at("x25519.iv"));

    std::string opened;
    ASSERT_TRUE(decrypt(bob.p, a_pub, sealed, opened));
    EXPECT_EQ(opened, "hello");
    EXPECT_EQ(hex(bob.obj().derived_key()), g.at("x25519.key"));
}

TEST(X25519, public_key_texts_have_their_fixed_forms)
{
    Ctx c;
    const std::string b64 = getPublicKey(c.p, true);
    ASSERT_EQ(b64.size(), 45u);
    EXPECT_EQ(b64[0], '0');
    EXPECT_EQ(b64.back(), '=');
    const std::string raw = getPublicKey(c.p, false);
    ASSERT_EQ(raw.size(), 33u);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0xB0);
}

TEST(X25519, sealed_five_bytes_are_33_payload_bytes_in_both_forms)
{
    Ctx a;
    Ctx b;
    const std::string a_pub = getPublicKey(a.p, true);
    const std::string b_pub = getPublicKey(b.p, true);
    std::string base64_form;
    std::string raw_form;
    ASSERT_TRUE(encrypt(a.p, b_pub, "12345", base64_form, true));
    ASSERT_TRUE(encrypt(a.p, b_pub, "12345", raw_form, false));
    EXPECT_EQ(base64_form.size(), 45u);
    EXPECT_EQ(base64_form[0], '0');
    EXPECT_EQ(raw_form.size(), 34u);
    // The Base64 text and the raw text of the same payload open alike.
    unsigned char type = 0;
    std::string payload;
    ASSERT_TRUE(X25519EncDec::unwrap(base64_form, type, payload));
    EXPECT_EQ(payload.size(), 33u);
    std::string out1;
    std::string out2;
    ASSERT_TRUE(decrypt(b.p, a_pub, base64_form, out1));
    ASSERT_TRUE(decrypt(b.p, a_pub, X25519EncDec::wrap(type, payload, false), out2));
    EXPECT_EQ(out1, "12345");
    EXPECT_EQ(out2, "12345");
}

TEST(X25519, each_message_gets_its_own_nonce)
{
    Ctx a;
    Ctx b;
    const std::string b_pub = getPublicKey(b.p, false);
    getPublicKey(a.p, false);
    std::string first;
    std::string second;
    ASSERT_TRUE(encrypt(a.p, b_pub, "same text", first, false));
    ASSERT_TRUE(encrypt(a.p, b_pub, "same text", second, false));
    // Layout: type byte, ciphertext (9), IV (12), tag (16).
    EXPECT_NE(first.substr(10, 12), second.substr(10, 12));
    EXPECT_NE(first, second);
}

TEST(X25519, a_new_key_pair_cannot_open_old_messages)
{
    Ctx a;
    Ctx b;
    const std::string a_pub = getPublicKey(a.p, true);
    const std::string b_pub = getPublicKey(b.p, true);
    std::string sealed;
    ASSERT_TRUE(encrypt(a.p, b_pub, "secret", sealed, true));
    getPublicKey(b.p, true); // b replaces its pair
    std::string out;
    EXPECT_FALSE(decrypt(b.p, a_pub, sealed, out));
}

TEST(X25519, refuses_bad_inputs)
{
    Ctx a;
    std::string out;
    const std::string peer = X25519EncDec::wrap(0x30, std::string(32, '\x09'), true);
    EXPECT_FALSE(encrypt(a.p, peer, "x", out, true)); // no key pair yet
    getPublicKey(a.p, true);
    EXPECT_FALSE(encrypt(a.p, "", "x", out, true));
    EXPECT_FALSE(encrypt(a.p, X25519EncDec::wrap(0x31, std::string(32, '\x09'), true), "x", out, true));
    EXPECT_FALSE(encrypt(a.p, X25519EncDec::wrap(0x30, std::string(31, '\x09'), true), "x", out, true));
    EXPECT_FALSE(encrypt(a.p, peer, "", out, true));
    EXPECT_FALSE(encrypt(nullptr, peer, "x", out, true));
    EXPECT_EQ(getPublicKey(nullptr, true), "");
    EXPECT_FALSE(destroyX25519(nullptr));
}

TEST(SealWithKey, opens_what_it_seals_and_refuses_tampering)
{
    Ctx c;
    const std::string key(32, 'k');
    const std::string iv(12, 'i');
    std::string sealed;
    ASSERT_TRUE(encrypt256(c.p, key, iv, "payload", sealed, false));
    std::string out;
    ASSERT_TRUE(decrypt256(c.p, key, sealed, out));
    EXPECT_EQ(out, "payload");
    std::string tampered = sealed;
    tampered.back() ^= 1;
    EXPECT_FALSE(decrypt256(c.p, key, tampered, out));
    // A payload of exactly 28 bytes holds no message.
    EXPECT_FALSE(decrypt256(c.p, key, X25519EncDec::wrap(0x30, std::string(28, 'z'), false), out));
    EXPECT_FALSE(encrypt256(c.p, std::string(16, 'k'), iv, "x", sealed, false));
    EXPECT_FALSE(encrypt256(c.p, key, std::string(8, 'i'), "x", sealed, false));
    EXPECT_FALSE(decrypt256(c.p, std::string(16, 'k'), sealed, out));
}

struct B64Case {
    std::string text;
    bool ok;
    std::size_t bytes;
};

class Base64Decode : public ::testing::TestWithParam<B64Case> {};

TEST_P(Base64Decode, follows_the_fixed_rules)
{
    Ctx c;
    std::string in = GetParam().text;
    std::string out = "stale";
    EXPECT_EQ(base64_decode(c.p, in, out), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(out.size(), GetParam().bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Base64Decode,
                         ::testing::Values(B64Case{"TWFu", true, 3}, B64Case{"TWE=", true, 2}, B64Case{"TQ==", true, 1},
                                           B64Case{"TWF", false, 0}, B64Case{"", true, 0}, B64Case{"TW u", false, 0},
                                           B64Case{"TWF\n", false, 0}, B64Case{"TW*u", false, 0}));

TEST(Base64, round_trips_every_length)
{
    Ctx c;
    for (int n = 0; n < 10; ++n) {
        std::string in(static_cast<std::size_t>(n), '\xA5');
        std::string enc;
        std::string dec;
        ASSERT_TRUE(base64_encode(c.p, in, enc));
        EXPECT_EQ(enc.size(), static_cast<std::size_t>((n + 2) / 3 * 4));
        ASSERT_TRUE(base64_decode(c.p, enc, dec));
        EXPECT_EQ(dec, in);
    }
    std::string man = "Man";
    std::string enc;
    base64_encode(c.p, man, enc);
    EXPECT_EQ(enc, "TWFu");
}

TEST(Ed25519, signs_like_rfc8032_test_1)
{
    Ctx c;
    std::string key = unhex_str("9D61B19DEFFD5A60BA844AF492EC2CC44449C5697B326919703BAC031CAE7F60");
    ASSERT_TRUE(ED25519_gen_from_private_key(c.p, key));
    std::string sig;
    ASSERT_TRUE(ED25519_sign(c.p, "", sig));
    EXPECT_EQ(hex(sig), "E5564300C360AC729086E2CC806E828A84877F1EB8E5D974D873E065224901555FB8821590A33BACC61E39701CF9B46B"
                        "D25BF5F0595BBE24655141438E7A100B");
    std::string empty;
    EXPECT_FALSE(ED25519_gen_from_private_key(c.p, empty));
    EXPECT_FALSE(ED25519_sign(c.p, "", sig)); // the failed set-up left no key
}

TEST(GcmSeal, rejects_wrong_sizes_and_authenticates_the_extra_data)
{
    const std::vector<uint8_t> key(32, 7);
    std::vector<uint8_t> buf(5 + 28);
    std::memcpy(buf.data(), "hello", 5);
    const uint8_t aad[3] = {1, 2, 3};
    ASSERT_EQ(kvnet::gcm_encrypt(key.data(), 32, buf.data(), 5, buf.data(), buf.size(), {{aad, 3}}), 33);
    std::vector<uint8_t> out(5);
    EXPECT_EQ(kvnet::gcm_decrypt(key.data(), 32, buf.data(), 33, out.data(), 5, {{aad, 3}}), 5);
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
    const uint8_t other[3] = {1, 2, 4};
    EXPECT_EQ(kvnet::gcm_decrypt(key.data(), 32, buf.data(), 33, out.data(), 5, {{other, 3}}), 0);
    EXPECT_EQ(kvnet::gcm_decrypt(key.data(), 32, buf.data(), 28, out.data(), 5), 0);
    EXPECT_EQ(kvnet::gcm_decrypt(key.data(), 16, buf.data(), 33, out.data(), 5), 0);
    EXPECT_EQ(kvnet::gcm_encrypt(key.data(), 32, buf.data(), 5, buf.data(), 32), 0);
    EXPECT_EQ(kvnet::gcm_encrypt(key.data(), 32, buf.data(), 0, buf.data(), 33), 0);
}

} // namespace
