// SHA family, HMAC-SHA-1 and PBKDF2 against published vectors: FIPS 180-4
// examples (NIST), RFC 2202, RFC 6070 and RFC 7914; the extra edge inputs were
// computed with Python's hashlib.
#include "fastpbkdf2.h"
#include "kv_sha.h"
#include "kvnet_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kvnettest::hex;

namespace {

const uint8_t *u8(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string digest(const std::string &algo, const std::string &msg)
{
    uint8_t out[64];
    const auto n = static_cast<uint32_t>(msg.size());
    if (algo == "sha1") {
        kv_sha1_ctx c;
        sha1_init(&c);
        sha1_update(&c, u8(msg), msg.size());
        sha1_final(&c, out);
        return lower(hex(out, 20));
    }
    if (algo == "sha224") {
        sha224(u8(msg), n, out);
        return lower(hex(out, 28));
    }
    if (algo == "sha256") {
        sha256(u8(msg), n, out);
        return lower(hex(out, 32));
    }
    if (algo == "sha384") {
        sha384(u8(msg), n, out);
        return lower(hex(out, 48));
    }
    sha512(u8(msg), n, out);
    return lower(hex(out, 64));
}

struct DigestCase {
    const char *algo;
    std::string message;
    const char *expected;
};

class ShaVector : public ::testing::TestWithParam<DigestCase> {};

TEST_P(ShaVector, matches_the_published_digest)
{
    EXPECT_EQ(digest(GetParam().algo, GetParam().message), GetParam().expected);
}

const std::string m448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string m896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
                         "rsmnopqrstnopqrstu";

INSTANTIATE_TEST_SUITE_P(
    Nist, ShaVector,
    ::testing::Values(
        DigestCase{"sha1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        DigestCase{"sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        DigestCase{"sha1", m448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        DigestCase{"sha1", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        DigestCase{"sha224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        DigestCase{"sha224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        DigestCase{"sha256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"sha256", m448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"sha256", std::string(1000000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        DigestCase{"sha256", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        DigestCase{"sha256", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        DigestCase{"sha384", "",
                   "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        DigestCase{"sha384", "abc",
                   "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        DigestCase{"sha384", m896,
                   "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        DigestCase{"sha512", "",
                   "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
                   "63b931bd47417a81a538327af927da3e"},
        DigestCase{"sha512", "abc",
                   "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
                   "454d4423643ce80e2a9ac94fa54ca49f"},
        DigestCase{"sha512", m896,
                   "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
                   "c7d329eeb6dd26545e96e55b874be909"},
        DigestCase{"sha512", std::string(111, 'a'),
                   "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c"
                   "68d04e297b0eb7b2b4d60fc6b566a2"},
        DigestCase{"sha512", std::string(112, 'a'),
                   "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719e"
                   "cbb152f58f130a407c8830604b70ca"}));

TEST(Sha256, piecewise_updates_equal_one_call)
{
    std::string msg;
    for (int i = 0; i < 1000; ++i)
        msg += static_cast<char>(i * 7);
    uint8_t whole[32];
    sha256(u8(msg), static_cast<uint32_t>(msg.size()), whole);
    for (std::size_t piece : {1u, 63u, 64u, 65u}) {
        kv_sha256_ctx c;
        sha256_init(&c);
        for (std::size_t off = 0; off < msg.size(); off += piece)
            sha256_update(&c, u8(msg) + off, static_cast<uint32_t>(std::min(piece, msg.size() - off)));
        uint8_t out[32];
        sha256_final(&c, out);
        EXPECT_EQ(hex(out, 32), hex(whole, 32)) << "piece " << piece;
    }
}

TEST(Sha512, piecewise_updates_equal_one_call)
{
    const std::string msg(777, 'q');
    uint8_t whole[64];
    sha512(u8(msg), static_cast<uint32_t>(msg.size()), whole);
    for (std::size_t piece : {1u, 127u, 128u, 129u}) {
        kv_sha512_ctx c;
        sha512_init(&c);
        for (std::size_t off = 0; off < msg.size(); off += piece)
            sha512_update(&c, u8(msg) + off, static_cast<uint32_t>(std::min(piece, msg.size() - off)));
        uint8_t out[64];
        sha512_final(&c, out);
        EXPECT_EQ(hex(out, 64), hex(whole, 64)) << "piece " << piece;
    }
}

struct HmacCase {
    std::string key;
    std::string data;
    const char *expected;
};

class HmacSha1 : public ::testing::TestWithParam<HmacCase> {};

TEST_P(HmacSha1, matches_rfc2202)
{
    uint8_t out[20];
    const HmacCase &c = GetParam();
    sqlcipher_hmac(u8(c.key), int32_t(c.key.size()), u8(c.data), int32_t(c.data.size()), nullptr, 0, out);
    EXPECT_EQ(lower(hex(out, 20)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc2202, HmacSha1,
    ::testing::Values(HmacCase{std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
                      HmacCase{"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
                      HmacCase{std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
                               "aa4ae5e15272d00e95705637ce8a3b55ed402112"}));

TEST(HmacSha1Split, second_data_continues_the_first)
{
    const std::string key = "Jefe";
    const std::string a = "what do ya want ";
    const std::string b = "for nothing?";
    uint8_t out[20];
    sqlcipher_hmac(u8(key), 4, u8(a), int32_t(a.size()), u8(b), int32_t(b.size()), out);
    EXPECT_EQ(lower(hex(out, 20)), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

enum class Prf { sha1, sha256, sha512 };

struct PbkdfCase {
    Prf prf;
    std::string password;
    std::string salt;
    uint32_t iterations;
    std::size_t length;
    const char *expected;
};

int run_pbkdf2(Prf prf, const std::string &pw, const std::string &salt, uint32_t c, uint8_t *out, std::size_t n)
{
    switch (prf) {
    case Prf::sha1: return kvpbkdf2_hmac_sha1(u8(pw), pw.size(), u8(salt), salt.size(), c, out, n);
    case Prf::sha256: return kvpbkdf2_hmac_sha256(u8(pw), pw.size(), u8(salt), salt.size(), c, out, n);
    default: return kvpbkdf2_hmac_sha512(u8(pw), pw.size(), u8(salt), salt.size(), c, out, n);
    }
}

class Pbkdf2 : public ::testing::TestWithParam<PbkdfCase> {};

TEST_P(Pbkdf2, matches_the_published_output)
{
    const PbkdfCase &c = GetParam();
    std::vector<uint8_t> out(c.length);
    ASSERT_EQ(run_pbkdf2(c.prf, c.password, c.salt, c.iterations, out.data(), out.size()), 0);
    EXPECT_EQ(lower(hex(out)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc6070Rfc7914, Pbkdf2,
    ::testing::Values(
        PbkdfCase{Prf::sha1, "password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        PbkdfCase{Prf::sha1, "password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        PbkdfCase{Prf::sha1, "password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        PbkdfCase{Prf::sha1, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
                  "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        PbkdfCase{Prf::sha1, std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
                  "56fa6aa75548099dcc37d7f03425e0c3"},
        PbkdfCase{Prf::sha256, "passwd", "salt", 1, 64,
                  "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c"
                  "71b845b1e30bd509112041d3a19783"},
        PbkdfCase{Prf::sha256, "Password", "NaCl", 80000, 64,
                  "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a"
                  "272bdebba1d078478f62b397f33c8d"},
        PbkdfCase{Prf::sha512, "password", "salt", 1, 64,
                  "867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252c02d470a285a0501bad999bfe943c08f05"
                  "0235d7d68b1da55e63f73b60a57fce"},
        PbkdfCase{Prf::sha512, "password", "salt", 2, 100,
                  "e1d9c16aa681708a45f5c7c4e215ceb66e011a2e9f0040713f18aefdb866d53cf76cab2868a39b9f7840edce4fef5a82be"
                  "67335c77a6068e04112754f27ccf4e473e311ad827b68945f4e2dddb204c78e40e2495141e411cd272d020640d673cd34a"
                  "a29f"},
        PbkdfCase{Prf::sha512, std::string(200, 'x'), "salt", 3, 64,
                  "7e06f7557aae6057f38260ec33f67b9675bebccb8b17931386629a07d32149d2378b0cb294a152173818b94281c3db47d1"
                  "69e538b02deb3f2457884f1a3e04d9"}));

TEST(Pbkdf2Limits, refuses_iteration_counts_outside_the_sane_range)
{
    for (uint32_t count : {0u, KV_PBKDF2_MAX_ITERATIONS + 1, 16777216u, 0xFFFFFFFFu}) {
        uint8_t out[32];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(kvpbkdf2_hmac_sha256(u8(std::string("pw")), 2, u8(std::string("salt")), 4, count, out, sizeof out),
                  -1)
            << count;
        EXPECT_EQ(hex(out, 32), std::string(64, '0')) << "output is zeroed, not left stale";
    }
}

TEST(Pbkdf2Limits, refuses_a_missing_output)
{
    uint8_t out[4];
    EXPECT_EQ(kvpbkdf2_hmac_sha1(u8(std::string("pw")), 2, nullptr, 0, 1, nullptr, 4), -1);
    EXPECT_EQ(kvpbkdf2_hmac_sha1(u8(std::string("pw")), 2, nullptr, 0, 1, out, 0), -1);
    EXPECT_EQ(kvpbkdf2_hmac_sha1(nullptr, 3, nullptr, 0, 1, out, 4), -1);
}

} // namespace
