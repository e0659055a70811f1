// Digest and Basic answers to a 401 challenge, checked against the example of
// RFC 7616 section 3.9.1 (SHA-256 and MD5) with its client nonce injected.
#include "http_auth.h"

#include <gtest/gtest.h>

using namespace kvnet;

namespace {

const char rfc_challenge_sha256[] =
    "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=SHA-256, "
    "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
    "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";
const char rfc_challenge_md5[] =
    "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=MD5, "
    "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
    "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";
const char rfc_cnonce[] = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";

class DigestTest : public ::testing::Test {
protected:
    void SetUp() override { set_cnonce_source([] { return std::string(rfc_cnonce); }); }
    void TearDown() override { set_cnonce_source(nullptr); }
};

std::string answer(const std::string &challenge, const std::string &method = "GET",
                   const std::string &uri = "/dir/index.html")
{
    std::string out;
    EXPECT_TRUE(make_authorization("Mufasa", "Circle of Life", challenge, method, uri, out));
    return out;
}

} // namespace

TEST_F(DigestTest, answers_rfc7616_sha256_example)
{
    const std::string a = answer(rfc_challenge_sha256);
    EXPECT_NE(a.find("response=\"753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1\""), std::string::npos) << a;
    EXPECT_NE(a.find("algorithm=SHA-256"), std::string::npos);
    EXPECT_NE(a.find("cnonce=\"f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ\""), std::string::npos);
    EXPECT_NE(a.find(",nc=00000001,"), std::string::npos);
}

TEST_F(DigestTest, answers_rfc7616_md5_example)
{
    const std::string a = answer(rfc_challenge_md5);
    EXPECT_NE(a.find("response=\"8ca523f5e9506fed4657c9700eebdbec\""), std::string::npos) << a;
}

TEST_F(DigestTest, echoes_opaque_and_chooses_auth_from_a_qop_list)
{
    const std::string a = answer(rfc_challenge_sha256);
    EXPECT_NE(a.find("opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\""), std::string::npos) << a;
    EXPECT_NE(a.find("qop=\"auth\""), std::string::npos) << a;
}

TEST_F(DigestTest, lists_parameters_in_order_without_algorithm_when_none_given)
{
    const std::string a = answer("Digest realm=\"r\", nonce=\"n\", qop=\"auth\"", "GET", "/x");
    const auto u = a.find("username=\"Mufasa\"");
    const auto r = a.find("realm=\"r\"");
    const auto n = a.find("nonce=\"n\"");
    const auto uri = a.find("uri=\"/x\"");
    const auto q = a.find("qop=\"auth\"");
    const auto c = a.find("cnonce=");
    ASSERT_NE(u, std::string::npos);
    EXPECT_LT(u, r);
    EXPECT_LT(r, n);
    EXPECT_LT(n, uri);
    EXPECT_LT(uri, q);
    EXPECT_LT(q, c);
    EXPECT_EQ(a.find("algorithm"), std::string::npos);
    EXPECT_EQ(a.find("opaque"), std::string::npos);
}

TEST_F(DigestTest, keeps_an_nc_given_by_the_challenge)
{
    EXPECT_NE(answer("Digest realm=\"r\", nonce=\"n\", qop=auth, nc=00000005").find(",nc=00000005,"), std::string::npos);
}

TEST_F(DigestTest, userhash_sends_the_hashed_user_name)
{
    const std::string a = answer("Digest realm=\"r\", nonce=\"n\", qop=\"auth\", algorithm=SHA-256, userhash=true");
    const std::string h = parse_details::sha256("Mufasa:r");
    EXPECT_NE(a.find("username=\"" + h + "\",userhash=\"true\""), std::string::npos) << a;
}

struct ChallengeCase {
    const char *name;
    const char *challenge;
    bool answered;
};

class ChallengeTable : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(ChallengeTable, answers_or_refuses)
{
    std::string out;
    EXPECT_EQ(make_authorization("u", "p", GetParam().challenge, "GET", "/x", out), GetParam().answered)
        << GetParam().name << " -> " << out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChallengeTable,
    ::testing::Values(ChallengeCase{"stale_false", "Digest realm=\"r\", nonce=\"n\", stale=false", false},
                      ChallengeCase{"stale_upper_false", "Digest realm=\"r\", nonce=\"n\", stale=FALSE", true},
                      ChallengeCase{"utf8_realm", "Digest realm=\"Kamera S\xC3\xBC" "d\", nonce=\"n\", stale=FALSE", true},
                      ChallengeCase{"capitals_only", "DIGEST realm=\"r\"", false},
                      ChallengeCase{"delimiter_in_name", "Digest re@lm=\"r\"", false},
                      ChallengeCase{"control_in_value", "Digest realm=\"r\x01\"", false},
                      ChallengeCase{"name_without_equals", "Digest realm", false},
                      ChallengeCase{"unterminated_quote", "Digest realm=\"abc", false},
                      ChallengeCase{"trailing_backslash", "Digest realm=\"abc\\", false},
                      // An escaped line end would end the answer's header line.
                      ChallengeCase{"escaped_line_feed", "Digest realm=\"a\\\nb\", nonce=\"n\"", false},
                      ChallengeCase{"escaped_byte_above_ascii", "Digest realm=\"a\\\xad\", nonce=\"n\"", false},
                      ChallengeCase{"empty_parameters", "Digest ", true}),
    [](const ::testing::TestParamInfo<ChallengeCase> &i) { return std::string(i.param.name); });

TEST(DigestParse, escaped_quote_stays_in_the_value)
{
    hl::crypto::auth_params set;
    ASSERT_TRUE(hl::crypto::parse_auth_params(" realm=\"a\\\"b\", nonce=n", set));
    EXPECT_EQ(set["realm"], "a\"b");
    EXPECT_EQ(set["nonce"], "n");
}

struct EchoCase {
    const char *name;
    const char *challenge;
    const char *realm;     // as the device sent it, unescaped
    const char *opaque;
    const char *nc;        // the count sent back
    const char *algorithm; // the name sent back, "" for none
};

class DigestEcho : public DigestTest, public ::testing::WithParamInterface<EchoCase> {};

// Echoed values reach the device as it sent them, and what it cannot take
// unquoted is not sent unquoted: the answer reads back field by field.
TEST_P(DigestEcho, answer_reads_back_with_the_values_answered)
{
    const EchoCase &c = GetParam();
    const std::string a = answer(c.challenge);
    ASSERT_EQ(a.rfind("Digest ", 0), 0u) << a;
    hl::crypto::auth_params sent;
    ASSERT_TRUE(hl::crypto::parse_auth_params(a.substr(7), sent)) << a;
    EXPECT_EQ(sent["realm"], c.realm) << a;
    EXPECT_EQ(sent["opaque"], c.opaque) << a;
    EXPECT_EQ(sent["nc"], c.nc) << a;
    EXPECT_EQ(sent["algorithm"], c.algorithm) << a;
    EXPECT_EQ(sent["username"], "Mufasa");
    EXPECT_EQ(sent["uri"], "/dir/index.html");
}

INSTANTIATE_TEST_SUITE_P(
    Values, DigestEcho,
    ::testing::Values(
        EchoCase{"quote_and_backslash", R"(Digest realm="a\"b\\c", nonce="n", opaque="x\"y")", "a\"b\\c", "x\"y",
                 "00000001", ""},
        EchoCase{"comma_in_quoted_opaque", R"(Digest realm="r", nonce="n", opaque="o\",response=\"0")", "r",
                 "o\",response=\"0", "00000001", ""},
        EchoCase{"count_that_is_no_token", R"(Digest realm="r", nonce="n", nc="1,realm=x")", "r", "", "00000001", ""},
        EchoCase{"algorithm_that_is_no_token", R"(Digest realm="r", nonce="n", algorithm="MD5, x")", "r", "", "00000001",
                 ""},
        EchoCase{"plain_values", R"(Digest realm="r", nonce="n", nc=0000000a, algorithm=MD5)", "r", "", "0000000a",
                 "MD5"}),
    [](const ::testing::TestParamInfo<EchoCase> &i) { return std::string(i.param.name); });

// Basic goes out over any link: a device that offers only Basic is answered.
TEST(BasicAuth, answers_with_base64_of_user_colon_password)
{
    std::string out;
    ASSERT_TRUE(make_authorization("u", "p", "Basic realm=\"x\"", "GET", "/", out));
    EXPECT_EQ(out, "Basic dTpw");
    // A 401 without any challenge is answered the same way.
    out.clear();
    ASSERT_TRUE(make_authorization("Mufasa", "Circle of Life", "", "POST", "/API/Web/Login", out));
    EXPECT_EQ(out, "Basic TXVmYXNhOkNpcmNsZSBvZiBMaWZl");
}

struct OfferCase {
    const char *name;
    std::vector<std::string> offered;
    const char *chosen;
};

class ChallengeChoice : public ::testing::TestWithParam<OfferCase> {};

// Of several challenges in one response the Digest one is answered, wherever it stands.
TEST_P(ChallengeChoice, takes_digest_before_basic)
{
    EXPECT_EQ(preferred_challenge(GetParam().offered), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, ChallengeChoice,
    ::testing::Values(OfferCase{"basic_then_digest", {"Basic realm=\"a\"", "Digest realm=\"b\", nonce=\"n\""},
                                "Digest realm=\"b\", nonce=\"n\""},
                      OfferCase{"digest_then_basic", {"Digest realm=\"b\"", "Basic realm=\"a\""}, "Digest realm=\"b\""},
                      OfferCase{"basic_naming_digest_in_its_realm",
                                {"Basic realm=\"digest lab\"", "Digest realm=\"b\""}, "Digest realm=\"b\""},
                      OfferCase{"basic_only", {"Basic realm=\"a\""}, "Basic realm=\"a\""},
                      OfferCase{"none", {}, ""}),
    [](const ::testing::TestParamInfo<OfferCase> &i) { return std::string(i.param.name); });

struct StaleCase {
    const char *name;
    const char *challenge;
    bool renewed;
};

class StaleChallenge : public ::testing::TestWithParam<StaleCase> {};

// A 401 to an answer sent with nonce "old" refuses nothing only when its
// Digest challenge calls that nonce stale and brings another one.
TEST_P(StaleChallenge, goes_again_only_for_a_new_nonce_called_stale)
{
    const std::string sent = "Digest username=\"admin\",realm=\"dev\",nonce=\"old\",uri=\"/API/Web/Login\",qop=\"auth\","
                             "cnonce=\"c\",nc=00000001,response=\"r\"";
    EXPECT_EQ(stale_nonce_renewed(GetParam().challenge, sent), GetParam().renewed);
}

INSTANTIATE_TEST_SUITE_P(
    Challenges, StaleChallenge,
    ::testing::Values(StaleCase{"stale_with_a_new_nonce", "Digest realm=\"dev\", nonce=\"new\", stale=true", true},
                      StaleCase{"flag_and_name_in_capitals", "digest realm=\"dev\", NONCE=\"new\", STALE=TRUE", true},
                      StaleCase{"quoted_flag", "Digest realm=\"dev\", nonce=\"new\", stale=\"true\"", true},
                      StaleCase{"stale_with_the_answered_nonce", "Digest realm=\"dev\", nonce=\"old\", stale=true", false},
                      StaleCase{"not_stale", "Digest realm=\"dev\", nonce=\"new\"", false},
                      StaleCase{"stale_false", "Digest realm=\"dev\", nonce=\"new\", stale=false", false},
                      StaleCase{"stale_without_a_nonce", "Digest realm=\"dev\", stale=true", false},
                      StaleCase{"basic", "Basic realm=\"dev\", stale=true", false},
                      StaleCase{"malformed", "Digest realm=\"dev, nonce=\"new\", stale=true", false}),
    [](const ::testing::TestParamInfo<StaleCase> &i) { return std::string(i.param.name); });

TEST(ClientNonce, is_random_and_uuid_shaped)
{
    const std::string a = make_uuid_string();
    const std::string b = make_uuid_string();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a[8], '-');
    EXPECT_EQ(a[14], '4');
}
