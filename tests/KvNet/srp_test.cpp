// SRP-6 client: u, k, x, A and S against RFC 5054 appendix B (with its a), and
// the protocol's M1, M2, key and IV against golden/make_golden.py.
#include "srp6/kv_srp6_client.h"
#include "kvnet_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using kvnettest::hex;
using kvnettest::unhex;
using kvnettest::unhex_str;

namespace {

struct BnFree {
    void operator()(BIGNUM *p) const { BN_clear_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn bn(const std::string &hex_text) { return Bn(kvsrp::bn_from_hex(hex_text)); }

const char rfc_salt[] = "BEB25379D1A8581EB5A727673A2441EE";
const char rfc_a[] = "60975527035CF2AD1989806F0407210BC81EDC04E2762A56AFD529DDDA2D4393";
const char rfc_A[] =
    "61D5E490F6F1B79547B0704C436F523DD0E560F0C64115BB72557EC44352E8903211C04692272D8B2D1A5358A2CF1B6E0BFCF99F921530EC"
    "8E39356179EAE45E42BA92AEACED825171E1E8B9AF6D9C03E1327F44BE087EF06530E69F66615261EEF54073CA11CF5858F0EDFDFE15EFEA"
    "B349EF5D76988A3672FAC47B0769447B";
const char rfc_B[] =
    "BD0C61512C692C0CB6D041FA01BB152D4916A1E77AF46AE105393011BAF38964DC46A0670DD125B95A981652236F99D9B681CBF87837EC99"
    "6C6DA04453728610D0C6DDB58B318885D7D82C7F8DEB75CE7BD4FBAA37089E6F9C6059F388838E7A00030B331EB76840910440B1B27AAEAE"
    "EB4012B7D7665238A8E3FB004B117B58";
const char rfc_S[] =
    "B0DC82BABCF30674AE450C0287745E7990A3381F63B387AAF271A10D233861E359B48220F7C4693C9AE12B0A6F67809F0876E2D013800D6C"
    "41BB59B6D5979B5C00A172B4A2A5903A0BDCAF8A709585EB2AFAFA8F3499B200210DCC1F10EB33943CD67FC88A2F39A4BE5BEC4EC0A3212D"
    "C346D7E474B29EDE8A469FFECA686E5A";

TEST(Srp6Rfc5054, k_x_u_A_and_S_match_appendix_b)
{
    const kvsrp::group g = kvsrp::group_by_id("1024");
    ASSERT_NE(g.N, nullptr);
    EXPECT_EQ(BN_num_bits(g.N), 1024);
    Bn k(kvsrp::calc_k(g.N, g.g));
    EXPECT_EQ(kvsrp::hex_of(k.get()), "7556AA045AEF2CDD07ABAF0F665C3E818913186F");
    Bn x(kvsrp::calc_x(unhex_str(rfc_salt), "alice", "password123"));
    EXPECT_EQ(kvsrp::hex_of(x.get()), "94B7555AABE9127CC58CCF4993DB6CF84D16C124");
    Bn a = bn(rfc_a);
    Bn A(kvsrp::calc_A(a.get(), g.N, g.g));
    EXPECT_EQ(kvsrp::hex_of(A.get()), rfc_A);
    Bn B = bn(rfc_B);
    Bn u(kvsrp::calc_u(A.get(), B.get(), g.N));
    EXPECT_EQ(kvsrp::hex_of(u.get()), "CE38B9593487DA98554ED47D70A7AE5F462EF019");
    Bn S(kvsrp::calc_client_key(g.N, B.get(), g.g, x.get(), a.get(), u.get()));
    EXPECT_EQ(kvsrp::hex_of(S.get()), rfc_S);
}

class Srp6Golden : public ::testing::TestWithParam<const char *> {};

TEST_P(Srp6Golden, proofs_key_and_iv_match_the_independent_script)
{
    const auto g = kvnettest::golden();
    const std::string c = GetParam();
    ASSERT_TRUE(g.count(c + ".M1")) << "golden.txt missing";
    const std::string identity = unhex_str(g.at(c + ".identity"));
    const std::string password = unhex_str(g.at(c + ".password"));
    const auto a = unhex(g.at(c + ".a"));
    kv_srp6_client client;
    ASSERT_TRUE(client.init_user_password(identity, password.c_str(), "1024", a.data(), a.size()));
    std::string a_text;
    ASSERT_TRUE(client.get_A(a_text));
    EXPECT_EQ(a_text, g.at(c + ".A"));
    std::string m1;
    ASSERT_TRUE(client.get_M1(g.at(c + ".B"), g.at(c + ".salt"), m1));
    EXPECT_EQ(m1, g.at(c + ".M1"));
    ASSERT_TRUE(client.authenticated(g.at(c + ".M2")));
    const uint8_t *key = nullptr;
    const uint8_t *iv = nullptr;
    client.get_key_iv(key, iv);
    const std::string want_key = g.at(c + ".key");
    const std::string want_iv = g.at(c + ".iv");
    EXPECT_EQ(hex(key, want_key.size() / 2), want_key);
    EXPECT_EQ(hex(iv, want_iv.size() / 2), want_iv);
    for (std::size_t i = want_key.size() / 2; i < kvsrp::key_material_size; ++i)
        ASSERT_EQ(key[i], 0) << i;
    std::size_t len = 0;
    client.get_key(len);
    EXPECT_EQ(len, kvsrp::key_material_size);
    client.set_mode(4);
    client.get_key(len);
    EXPECT_EQ(len, 32u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Srp6Golden, ::testing::Values("rfc", "device"));

TEST(Srp6Client, identity_is_required_but_an_empty_password_is_not)
{
    kv_srp6_client c;
    EXPECT_FALSE(c.init_user_password("", "pw", "1024"));
    EXPECT_FALSE(c.init_user_password("alice", nullptr, "1024"));
    EXPECT_FALSE(c.init_user_password("alice", "pw", "2048"));
    std::string a;
    EXPECT_FALSE(c.get_A(a));
    EXPECT_TRUE(c.init_user_password("alice", "", "1024"));
    EXPECT_TRUE(c.get_A(a));
    EXPECT_GE(a.size(), 200u);
}

TEST(Srp6Client, fresh_a_for_every_exchange)
{
    kv_srp6_client c;
    std::string first;
    std::string second;
    ASSERT_TRUE(c.init_user_password("alice", "pw", "1024"));
    ASSERT_TRUE(c.get_A(first));
    ASSERT_TRUE(c.init_user_password("alice", "pw", "1024"));
    ASSERT_TRUE(c.get_A(second));
    EXPECT_NE(first, second);
}

TEST(Srp6Client, rejects_B_that_is_zero_modulo_N)
{
    kv_srp6_client c;
    const auto a = unhex(rfc_a);
    ASSERT_TRUE(c.init_user_password("alice", "password123", "1024", a.data(), a.size()));
    const std::string N = kvsrp::hex_of(kvsrp::group_by_id("1024").N);
    std::string m1;
    EXPECT_FALSE(c.get_M1(N, rfc_salt, m1));
    EXPECT_FALSE(c.get_M1("00", rfc_salt, m1));
    EXPECT_FALSE(c.get_M1("", rfc_salt, m1));
    EXPECT_FALSE(c.get_M1(rfc_B, "", m1));
    EXPECT_FALSE(c.get_M1("not hex", rfc_salt, m1));
    EXPECT_FALSE(c.authenticated("00")); // no M2 expected after a failed step
}

TEST(Srp6Client, m2_comparison_is_exact_and_case_sensitive)
{
    const auto g = kvnettest::golden();
    const auto a = unhex(g.at("rfc.a"));
    kv_srp6_client c;
    ASSERT_TRUE(c.init_user_password("alice", "password123", "1024", a.data(), a.size()));
    std::string m1;
    ASSERT_TRUE(c.get_M1(g.at("rfc.B"), g.at("rfc.salt"), m1));
    std::string lower = g.at("rfc.M2");
    for (char &ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(c.authenticated(lower));
    EXPECT_FALSE(c.authenticated(""));
    EXPECT_FALSE(c.authenticated(g.at("rfc.M2") + "0"));
    const uint8_t *key = nullptr;
    const uint8_t *iv = nullptr;
    c.get_key_iv(key, iv);
    EXPECT_EQ(key[0], 0); // no key material before authentication
    EXPECT_TRUE(c.authenticated(g.at("rfc.M2")));
    EXPECT_EQ(key[0], 0xB0);
}

TEST(Srp6Proofs, refuse_values_not_below_N)
{
    const kvsrp::group g = kvsrp::group_by_id("1024");
    Bn one = bn("01");
    Bn n_copy(BN_dup(g.N));
    EXPECT_EQ(SRC_Calc_M1(g.N, g.g, "alice", one.get(), one.get(), one.get(), n_copy.get()), nullptr);
    EXPECT_EQ(SRC_Calc_M2(g.N, n_copy.get(), one.get(), one.get()), nullptr);
    Bn m1(SRC_Calc_M1(g.N, g.g, "alice", one.get(), one.get(), one.get(), one.get()));
    EXPECT_NE(m1, nullptr);
}

TEST(Srp6Keys, key_skips_leading_zero_bytes_and_iv_reverses_the_text)
{
    Bn s = bn("00AB12");
    uint8_t key[kvsrp::key_material_size];
    uint8_t iv[kvsrp::key_material_size];
    ASSERT_TRUE(kvsrp::derive_key_iv(s.get(), key, iv));
    EXPECT_EQ(hex(key, 3), "AB1200");
    EXPECT_EQ(hex(iv, 3), "21BA00");
}

struct HexCase {
    const char *text;
    std::size_t capacity;
    const char *bytes; // expected hex of the output, or null when nothing is written
};

class StringToHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(StringToHex, decodes_pairs_or_writes_nothing)
{
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof out);
    const HexCase &c = GetParam();
    kv_string_to_hex(c.text, std::strlen(c.text), out, c.capacity);
    if (c.bytes) {
        EXPECT_EQ(hex(out, std::strlen(c.bytes) / 2), c.bytes);
    } else {
        EXPECT_EQ(out[0], 0xEE);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StringToHex,
                         ::testing::Values(HexCase{"0a1B", 8, "0A1B"}, HexCase{"ABCDEF", 3, "ABCDEF"},
                                           HexCase{"abcdef", 3, "ABCDEF"}, HexCase{"ABC", 8, nullptr},
                                           HexCase{"", 8, nullptr}, HexCase{"AABBCC", 2, nullptr},
                                           HexCase{"AA", 0, nullptr}));

TEST(HexToString, writes_two_digits_per_byte_only_when_they_fit)
{
    const uint8_t bytes[3] = {0x0A, 0xBC, 0xFF};
    char out[8];
    std::memset(out, 'z', sizeof out);
    kv_hex_to_string(bytes, 3, out, 7);
    EXPECT_STREQ(out, "0ABCFF");
    std::memset(out, 'z', sizeof out);
    kv_hex_to_string(bytes, 3, out, 6); // no room for the NUL
    EXPECT_EQ(out[0], 'z');
    kv_hex_to_string(bytes, 0, out, 8);
    EXPECT_EQ(out[0], 'z');
}

} // namespace
