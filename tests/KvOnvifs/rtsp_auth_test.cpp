// Authorization values, checked by a Python script that computes them as a
// server does (digest_reference.py).
#include "digest_client.h"
#include "http_auth.h"
#include "request_context.h"

#include "KvTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

rtsp::client_types::connect_param cam(const std::string &user = "admin", const std::string &password = "pa ss")
{
    rtsp::client_types::connect_param p;
    p.host = "127.0.0.9";
    p.port = "554";
    p.path = "/live";
    p.user = user;
    p.password = password;
    return p;
}

// Takes the CSeq from the context, so call it after build_request for the request being answered.
// The function returns void because a fatal gtest assertion needs that; a failure here leaves only
// this helper, and the calling test goes on.
void reply(rtsp::rtsp_client::request_context &ctx, const std::string &status, const std::string &www)
{
    std::string text = "RTSP/1.0 " + status + "\r\nCSeq: " + std::to_string(ctx.cseq) + "\r\n";
    std::size_t from = 0;
    // One header line per part: "A|B" gives two WWW-Authenticate lines in that order, and a text
    // without a bar gives one.
    for (;;) {
        const std::size_t sep = www.find('|', from);
        text += "WWW-Authenticate: " + www.substr(from, sep == std::string::npos ? std::string::npos : sep - from) +
                "\r\n";
        if (sep == std::string::npos)
            break;
        from = sep + 1;
    }
    // The empty line ends the header; no body follows.
    text += "\r\n";
    ASSERT_GE(ctx.parse_reply(text.data(), text.size()), 0);
}

// Gives an empty string when the request has no Authorization header, which the tests use to tell
// "no answer" from a wrong one.
std::string authorization_of(const std::string &request)
{
    const std::size_t at = request.find("Authorization: ");
    if (at == std::string::npos)
        return {};
    // 15 is the length of "Authorization: ". With the header at 100 and its line end at 150, this
    // takes 35 characters from 115.
    return request.substr(at + 15, request.find("\r\n", at) - at - 15);
}

// The Python reference's verdict on one value.
std::string reference(const std::string &authorization, const std::string &method, const std::string &nonce,
                      const char *opaque = nullptr, const std::string &user = "admin",
                      const std::string &password = "pa ss")
{
    QJsonObject o;
    o["authorization"] = QString::fromStdString(authorization);
    o["method"] = QString::fromStdString(method);
    o["user"] = QString::fromStdString(user);
    o["password"] = QString::fromStdString(password);
    o["nonce"] = QString::fromStdString(nonce);
    // A null opaque leaves the key out of the JSON altogether instead of sending an empty value.
    if (opaque)
        o["opaque"] = opaque;
    QProcess py;
    py.start(kvtest::systemPython(), {kvtest::sourceDir() + "/KvOnvifs/digest_reference.py"});
    // Callers compare the result with "ok", so a missing interpreter fails the test with this text
    // in the message.
    if (!py.waitForStarted(kvtest::deadlineMs(5000)))
        return "no python";
    py.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n");
    // Closing the channel gives the script its end of input; without it a script that reads to the
    // end would wait until the deadline.
    py.closeWriteChannel();
    py.waitForFinished(kvtest::deadlineMs(10000));
    // Only standard output is trimmed, and standard error is appended. The result equals "ok" only
    // if the script wrote nothing to standard error, and a Python traceback shows up in the
    // failure message.
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString() +
           QString::fromUtf8(py.readAllStandardError()).toStdString();
}

struct auth_case {
    const char *name;
    const char *challenges; // WWW-Authenticate lines, '|' between them
    // Passed to the reference separately from the challenge text, so it must be kept equal to the
    // nonce written there; the basic row has none.
    const char *nonce;
    const char *opaque;
    const char *must_contain;
    // Null skips this check.
    const char *must_not_contain;
};

// The rows run as Table/AuthAnswer, while the plain TEST cases below run as AuthAnswer, so the
// filter AuthAnswer.* leaves the rows out.
class AuthAnswer : public ::testing::TestWithParam<auth_case> {};

TEST_P(AuthAnswer, server_accepts_the_answer)
{
    const auth_case &c = GetParam();
    rtsp::rtsp_client::request_context ctx(cam());
    ctx.build_request(rtsp::options, false);
    reply(ctx, "401 Unauthorized", c.challenges);
    // 2 is the result these tests expect for a 401 to OPTIONS; the answer can be built only after
    // this call has taken in the challenge.
    ASSERT_EQ(ctx.check_options_reply(), 2);
    const std::string first = authorization_of(ctx.build_request(rtsp::options, true));
    EXPECT_EQ(reference(first, "OPTIONS", c.nonce, c.opaque), "ok") << first;
    EXPECT_NE(first.find(c.must_contain), std::string::npos) << first;
    if (c.must_not_contain) {
        EXPECT_EQ(first.find(c.must_not_contain), std::string::npos) << first;
    }
    // Every later request answers for its own method, from the same material.
    const std::string next = authorization_of(ctx.build_request(rtsp::describe, false));
    EXPECT_EQ(reference(next, "DESCRIBE", c.nonce, c.opaque), "ok") << next;
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores. Rows with two challenges put the weaker one first, so that taking the
// first line offered would fail them.
INSTANTIATE_TEST_SUITE_P(
    Table, AuthAnswer,
    ::testing::Values(
        auth_case{"basic", "Basic realm=\"cam\"", "", nullptr, "Basic YWRtaW46cGEgc3M=", nullptr},
        auth_case{"digest_over_basic", "Basic realm=\"cam\"|Digest realm=\"a cam\", nonce=n1", "n1", nullptr,
                  "Digest ", "qop="},
        auth_case{"rfc2069_without_qop", "Digest realm=\"cam\", nonce=\"n2\"", "n2", nullptr, "response=", "cnonce="},
        auth_case{"qop_auth", "Digest realm=\"cam\", nonce=\"n3\", qop=\"auth,auth-int\"", "n3", nullptr,
                  "qop=auth, nc=00000001", nullptr},
        auth_case{"qop_auth_int_only", "Digest realm=\"cam\", nonce=\"n3b\", qop=\"auth-int\"", "n3b", nullptr,
                  "qop=auth-int", nullptr},
        auth_case{"opaque_echoed", "Digest realm=\"cam\", nonce=\"n4\", opaque=\"0paque\", qop=\"auth\"", "n4",
                  "0paque", "opaque=\"0paque\"", nullptr},
        auth_case{"userhash", "Digest realm=\"cam\", nonce=\"n5\", userhash=true, qop=\"auth\"", "n5", nullptr,
                  "userhash=true", "username=\"admin\""},
        auth_case{"sha256_preferred",
                  "Digest realm=\"cam\", nonce=\"n6\", algorithm=MD5, qop=\"auth\"|"
                  "Digest realm=\"cam\", nonce=\"n6\", algorithm=SHA-256, qop=\"auth\"",
                  "n6", nullptr, "algorithm=SHA-256", nullptr},
        auth_case{"sha256_only", "Digest realm=\"cam\", nonce=\"n7\", algorithm=SHA-256", "n7", nullptr,
                  "algorithm=SHA-256", nullptr},
        auth_case{"md5_sess", "Digest realm=\"cam\", nonce=\"n8\", algorithm=MD5-sess, qop=\"auth\"", "n8", nullptr,
                  "algorithm=MD5-sess", nullptr}),
    [](const ::testing::TestParamInfo<auth_case> &i) { return std::string(i.param.name); });

// Field order and quoting of the answer: userhash right after username, every
// value in double quotes but the algorithm and userhash tokens (RFC 7616
// forbids quoting them: a strict server refuses algorithm="MD5"), no algorithm
// field for a challenge without one.
TEST(AuthAnswer, fields_come_in_their_order_values_quoted_tokens_bare)
{
    struct row {
        const char *challenge;
        const char *head;
        const char *tail;
    };
    // The expected username under userhash: the MD5 of user, colon and realm.
    const std::string hashed = parse_details::md5("admin:cam");
    for (const row &r : {row{"Digest realm=\"cam\", nonce=\"u1\", algorithm=MD5, userhash=true", ", userhash=true, realm=\"cam\", nonce=\"u1\", uri=\"rtsp://127.0.0.9:554/live\", algorithm=MD5, response=\"", nullptr},
                         row{"Digest realm=\"cam\", nonce=\"u2\"", ", realm=\"cam\", nonce=\"u2\", uri=\"rtsp://127.0.0.9:554/live\", response=\"", "algorithm="}}) {
        rtsp::rtsp_client::request_context ctx(cam());
        ctx.build_request(rtsp::options, false);
        reply(ctx, "401 Unauthorized", r.challenge);
        ASSERT_EQ(ctx.check_options_reply(), 2);
        const std::string value = authorization_of(ctx.build_request(rtsp::options, true));
        // The tail has two roles: it is text that must be absent, and its null marks the row whose
        // username is hashed.
        const std::string user = r.tail ? "admin" : hashed;
        // rfind with position 0 tries the start of the value only, so this is a prefix check.
        EXPECT_EQ(value.rfind("Digest username=\"" + user + "\"" + r.head, 0), 0u) << value;
        if (r.tail) {
            EXPECT_EQ(value.find(r.tail), std::string::npos) << value;
        }
        // response=" is 10 characters long. What remains after it must be 33, which also proves
        // that response is the last field.
        EXPECT_EQ(value.size() - value.find("response=\"") - 10, 33u) << value; // 32 hex digits and the quote
    }
}

TEST(AuthAnswer, stale_or_new_nonce_is_answered_again_same_challenge_is_not)
{
    rtsp::rtsp_client::request_context ctx(cam());
    ctx.begin_step();
    ctx.build_request(rtsp::options, false);
    reply(ctx, "401 Unauthorized", "Digest realm=\"cam\", nonce=\"s1\", qop=\"auth\"");
    ASSERT_EQ(ctx.check_options_reply(), 2);
    EXPECT_TRUE(ctx.challenge_renewed());
    ctx.build_request(rtsp::options, true);
    // Both things change here: the nonce is new and stale is set.
    reply(ctx, "401 Unauthorized", "Digest realm=\"cam\", nonce=\"s2\", qop=\"auth\", stale=true");
    ASSERT_EQ(ctx.check_options_reply(), 2);
    EXPECT_TRUE(ctx.challenge_renewed());
    const std::string again = authorization_of(ctx.build_request(rtsp::options, true));
    EXPECT_EQ(reference(again, "OPTIONS", "s2"), "ok") << again;
    // The same challenge again means the credentials are wrong: no further answer.
    reply(ctx, "401 Unauthorized", "Digest realm=\"cam\", nonce=\"s2\", qop=\"auth\"");
    ASSERT_EQ(ctx.check_options_reply(), 2);
    // The nonce s2 was already answered by the request built above, so answering again would only
    // repeat refused credentials.
    EXPECT_FALSE(ctx.challenge_renewed());
}

TEST(AuthAnswer, two_users_of_one_host_and_nonce_keep_their_own_passwords)
{
    rtsp::rtsp_client::request_context a(cam("alice", "one"));
    rtsp::rtsp_client::request_context b(cam("bob", "two"));
    // Both contexts get their material before either is checked below. Checking a before b had
    // answered would not show b replacing a's material.
    for (auto *ctx : {&a, &b}) {
        ctx->build_request(rtsp::options, false);
        reply(*ctx, "401 Unauthorized", "Digest realm=\"cam\", nonce=\"shared\"");
        ASSERT_EQ(ctx->check_options_reply(), 2);
        ctx->build_request(rtsp::options, true);
    }
    EXPECT_EQ(reference(authorization_of(a.build_request(rtsp::describe, false)), "DESCRIBE", "shared", nullptr,
                        "alice", "one"),
              "ok");
    EXPECT_EQ(reference(authorization_of(b.build_request(rtsp::describe, false)), "DESCRIBE", "shared", nullptr, "bob",
                        "two"),
              "ok");
    // Host, realm and nonce are the same for both, so the key has to depend on the credentials
    // too.
    EXPECT_NE(a.material_key, b.material_key);
}

TEST(AuthAnswer, malformed_challenges_give_no_answer)
{
    // In turn: a quoted nonce that is never closed, a semicolon inside an unquoted realm, and no
    // nonce at all.
    for (const char *bad : {"Digest realm=\"cam\", nonce=\"x;y", "Digest realm=cam;x, nonce=1", "Digest realm=\"cam\""}) {
        std::string value;
        std::string key;
        EXPECT_FALSE(digest_client::authorize(bad, "u", "p", "h", "rtsp://h/", "OPTIONS", value, key)) << bad;
        EXPECT_TRUE(value.empty());
    }
    std::string value;
    std::string key;
    EXPECT_FALSE(digest_client::authorize(std::string("Digest nonce=\"") + std::string(1100, 'a') + "\"", "u", "p", "h",
                                          "rtsp://h/", "OPTIONS", value, key));
}

TEST(AuthAnswer, material_expires_after_two_unused_periods)
{
    std::string value;
    std::string key;
    ASSERT_TRUE(digest_client::authorize("Digest realm=\"e\", nonce=\"expiring\"", "u", "p", "exp-host", "rtsp://h/",
                                         "OPTIONS", value, key));
    // Material is found again by its key through this one manager, so the test uses a host name of
    // its own.
    auto &cache = digest_client::resp_material_manager::instance();
    cache.expire();
    cache.expire();
    // Two periods without use have passed and the material still answers. After this use, the
    // third period in a row below removes it.
    EXPECT_TRUE(digest_client::authorize_again(key, "rtsp://h/", "PLAY", value)); // a use restarts the age
    cache.expire();
    cache.expire();
    cache.expire();
    EXPECT_FALSE(digest_client::authorize_again(key, "rtsp://h/", "PLAY", value));
    // value still held the PLAY answer from the call that succeeded, so this shows that a refused
    // call clears it.
    EXPECT_TRUE(value.empty());
}

} // namespace

namespace {

// A host that only the camera named gets no credentials in clear: with
// kFlagNoBasic a Basic challenge is left unanswered, a Digest one is answered.
TEST(AuthAnswer, no_basic_flag_answers_digest_only)
{
    struct no_basic_case {
        const char *challenges;
        const char *prefix; // expected start of the answer; empty: no answer
    };
    for (const no_basic_case c : {no_basic_case{"Basic realm=\"cam\"", ""},
                                  no_basic_case{"Basic realm=\"cam\"|Digest realm=\"a cam\", nonce=n1", "Digest "}}) {
        rtsp::client_types::connect_param p = cam();
        // Set before the context is built from p; the other flags are kept.
        p.session_flags |= rtsp::kFlagNoBasic;
        rtsp::rtsp_client::request_context ctx(p);
        ctx.build_request(rtsp::options, false);
        reply(ctx, "401 Unauthorized", c.challenges);
        // The result is not checked, since what counts here is the request built next.
        ctx.check_options_reply();
        const std::string answer = authorization_of(ctx.build_request(rtsp::options, true));
        EXPECT_EQ(answer.substr(0, std::strlen(c.prefix)), c.prefix) << c.challenges << ": " << answer;
        // With an empty prefix the comparison above holds for any answer, so this case needs its
        // own check.
        if (!*c.prefix)
            EXPECT_TRUE(answer.empty()) << answer;
    }
}

} // namespace
