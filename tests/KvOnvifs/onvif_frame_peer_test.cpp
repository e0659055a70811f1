// The call frame against the simulated camera: the authentication ladder,
// the WS-Security token and its Created time, the clock, faults and reply
// variants, HTTPS trust and the credential fields.
#include "NetNamespace.h"
#include "OnvifSim.h"

#include "kv_tls.h"
#include "onvif/onvif_client.h"
#include "onvif/onvif_ptz.h"
#include "onvif/onvif_search.h"
#include "onvif/soap_request_header.h"
#include "soapH.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

int sim_requests(const SimCamera &cam, const char *op) { return int(cam.sim.requests(QLatin1String(op)).size()); }

QJsonObject cfg(std::initializer_list<QPair<QString, QJsonValue>> items)
{
    QJsonObject o;
    for (const auto &i : items)
        o.insert(i.first, i.second);
    return o;
}

struct LadderCase {
    const char *auth;
    const char *password;
    int attempts;
    int result;
    const char *name;
};

class Ladder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(Ladder, climbs_from_plain_to_digest_to_ws_security)
{
    const LadderCase &c = GetParam();
    OnvifSim sim(cfg({{"auth", c.auth}}));
    KvNet_Onvif_t req = sim.openRequest("admin", c.password);
    KvNet_RetVal_t ret{};
    NVC_Dev_s *dev = nvc_dev_open(&req, &ret);
    DevCloser closer{dev};
    const QList<QJsonObject> calls = sim.requests(QStringLiteral("GetCapabilities"));
    EXPECT_EQ(calls.size(), c.attempts);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
    // No password in clear: Basic never leaves on plain HTTP, whatever the camera asks.
    for (const QJsonObject &o : sim.requests())
        EXPECT_NE(o.value(QStringLiteral("authorization_scheme")).toString(), QStringLiteral("Basic"));
    if (c.result == 0) {
        ASSERT_NE(dev, nullptr);
        EXPECT_TRUE(calls.last().value(QStringLiteral("auth_ok")).toBool());
        EXPECT_EQ(ret.code, 0);
    } else {
        EXPECT_EQ(dev, nullptr);
        EXPECT_EQ(ret.code, c.result);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Ladder,
                         ::testing::Values(LadderCase{"none", "secret", 1, 0, "none"},
                                           LadderCase{"digest", "secret", 2, 0, "digest"},
                                           LadderCase{"digest-noqop", "secret", 2, 0, "digest_without_qop"},
                                           LadderCase{"wsse", "secret", 3, 0, "ws_security_only"},
                                           LadderCase{"wsse400", "secret", 2, 0, "fault_400_not_authorized"},
                                           LadderCase{"digest", "wrong", 3, 401, "digest_wrong_password"},
                                           LadderCase{"wsse", "wrong", 3, 401, "wsse_wrong_password"},
                                           LadderCase{"wsse400", "wrong", 2, 401, "fault_400_wrong_password"},
                                           // Digest only, a fault instead of 401 until a user is named: the
                                           // fault leads to the token, which this camera refuses too.
                                           LadderCase{"digest-fault", "secret", 2, 401, "digest_after_a_fault"},
                                           LadderCase{"digest-fault", "wrong", 2, 401, "digest_after_a_fault_wrong"},
                                           // A new nonce in every challenge.
                                           LadderCase{"digest-every", "secret", 2, 0, "digest_challenge_on_every_request"},
                                           // Basic asked on plain HTTP: never answered.
                                           LadderCase{"basic", "secret", 2, 401, "basic_on_plain_http"},
                                           // A camera asking for both: the Digest answer stays with the token.
                                           LadderCase{"digest+wsse", "secret", 3, 0, "digest_and_ws_security"},
                                           LadderCase{"digest+wsse", "wrong", 3, 401, "digest_and_ws_security_wrong"}),
                         [](const ::testing::TestParamInfo<LadderCase> &i) { return std::string(i.param.name); });

// A camera that answers GetCapabilities without credentials opens whatever
// the password; the first call that needs credentials then climbs the ladder
// once, as every call does: a wrong password costs its refused requests
// (three, or two where a fault rather than a challenge leads to the token)
// and no more (no round for the clock, which only a session whose
// credentials were once accepted may meet), call after call.
struct OpenCapabilitiesCase {
    const char *name;
    const char *auth;
    int triesPerCall;
};
class OpenCapabilities : public ::testing::TestWithParam<OpenCapabilitiesCase> {};

TEST_P(OpenCapabilities, a_wrong_password_is_refused_at_each_step_of_the_ladder_per_call)
{
    const int tries = GetParam().triesPerCall;
    OnvifSim sim(cfg({{"auth", GetParam().auth}, {"open_ops", QJsonArray{QStringLiteral("GetCapabilities")}}}));
    KvNet_Onvif_t req = sim.openRequest("admin", "wrong");
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    EXPECT_EQ(sim.requests(QStringLiteral("GetCapabilities")).size(), 1);
    const int clock = int(sim.requests(QStringLiteral("GetSystemDateAndTime")).size());
    EXPECT_EQ(NVC_Get_Service(closer.dev), 401);
    QList<QJsonObject> calls = sim.requests(QStringLiteral("GetServices"));
    EXPECT_EQ(calls.size(), tries);
    for (const QJsonObject &o : calls)
        EXPECT_FALSE(o.value(QStringLiteral("auth_ok")).toBool());
    // Another call of the same session: as many more, never more.
    EXPECT_EQ(NVC_Get_Service(closer.dev), 401);
    EXPECT_EQ(sim.requests(QStringLiteral("GetServices")).size(), 2 * tries);
    EXPECT_LE(int(sim.requests(QStringLiteral("GetSystemDateAndTime")).size()) - clock, 2)
        << "at most the clock that dates each call's one token";
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

// The right password on the same camera: the calls go through, and the
// session counts as logged in only from the first accepted credentials on.
TEST_P(OpenCapabilities, the_right_password_goes_through)
{
    OnvifSim sim(cfg({{"auth", GetParam().auth}, {"open_ops", QJsonArray{QStringLiteral("GetCapabilities")}}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    EXPECT_EQ(NVC_Get_Service(closer.dev), 0);
    EXPECT_TRUE(sim.requests(QStringLiteral("GetServices")).last().value(QStringLiteral("auth_ok")).toBool());
    EXPECT_EQ(NVC_Get_profiles(closer.dev), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenCapabilities,
                         ::testing::Values(OpenCapabilitiesCase{"digest", "digest", 3},
                                           OpenCapabilitiesCase{"ws_security", "wsse", 3},
                                           OpenCapabilitiesCase{"ws_security_fault_400", "wsse400", 2},
                                           OpenCapabilitiesCase{"digest_and_ws_security", "digest+wsse", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain HTTP listener on loopback that records every byte the client
// sends and answers each request with the given reply: the wire as the
// client wrote it, whatever a simulator would make of it.
class WireCapture {
public:
    explicit WireCapture(std::string reply) : m_reply(std::move(reply))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        EXPECT_EQ(::listen(m_fd, 16), 0);
        socklen_t len = sizeof sa;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~WireCapture()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    uint16_t port() const { return m_port; }
    std::string bytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

private:
    void serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            timeval tv{5, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::string request;
            char buf[4096];
            ssize_t n;
            // Headers, then the body the Content-Length announces.
            while ((n = ::recv(c, buf, sizeof buf, 0)) > 0) {
                request.append(buf, size_t(n));
                const size_t blank = request.find("\r\n\r\n");
                if (blank == std::string::npos)
                    continue;
                const size_t at = request.find("Content-Length: ");
                const size_t want = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
                if (request.size() >= blank + 4 + want)
                    break;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bytes += request;
            }
            ::send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    std::string m_reply;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_bytes;
};

// What leaves the client on plain HTTP, captured on the wire, for a camera
// that asks for Basic, one that asks for Digest and one that refuses without
// a challenge: never Basic credentials, never the password in any form.
TEST(Wire, no_basic_credentials_leave_on_plain_http)
{
    const std::string fault = "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
                              "xmlns:ter=\"http://www.onvif.org/ver10/error\"><e:Body><e:Fault><e:Code><e:Value>"
                              "e:Sender</e:Value><e:Subcode><e:Value>ter:NotAuthorized</e:Value></e:Subcode></e:Code>"
                              "<e:Reason><e:Text xml:lang=\"en\">Sender not Authorized</e:Text></e:Reason></e:Fault>"
                              "</e:Body></e:Envelope>";
    auto reply = [&](const char *status, const char *challenge) {
        return std::string("HTTP/1.1 ") + status + "\r\n" + challenge + "Content-Type: application/soap+xml\r\n"
               "Content-Length: " + std::to_string(fault.size()) + "\r\nConnection: close\r\n\r\n" + fault;
    };
    const std::string replies[] = {
        reply("401 Unauthorized", "WWW-Authenticate: Basic realm=\"cam\"\r\n"),
        reply("401 Unauthorized", "WWW-Authenticate: Basic realm=\"cam\"\r\nWWW-Authenticate: Digest realm=\"cam\", "
                                  "nonce=\"abc\", qop=\"auth\"\r\n"),
        reply("400 Bad Request", ""),
    };
    for (const std::string &r : replies) {
        WireCapture wire(r);
        KvNet_Onvif_t req{};
        strcpy(req.address, "127.0.0.1");
        req.httpPort = wire.port();
        req.timeoutSeconds = 5;
        strcpy(req.userName, "admin");
        strcpy(req.password, "secret");
        KvNet_RetVal_t ret{};
        DevCloser closer{nvc_dev_open(&req, &ret)};
        EXPECT_EQ(closer.dev, nullptr);
        const std::string sent = wire.bytes();
        EXPECT_NE(sent.find("POST "), std::string::npos);
        EXPECT_EQ(sent.find("Authorization: Basic"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("YWRtaW46c2VjcmV0"), std::string::npos); // admin:secret in Base64
        EXPECT_EQ(sent.find("secret"), std::string::npos);
    }
}

TEST(Ladder400, not_authorized_fault_goes_straight_to_ws_security)
{
    OnvifSim sim(cfg({{"auth", "wsse400"}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    const QList<QJsonObject> calls = sim.requests(QStringLiteral("GetCapabilities"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[1].value(QStringLiteral("digest_header")).toBool());
    EXPECT_TRUE(calls[1].contains(QStringLiteral("wsse")));
}

struct LadderCallCase {
    const char *auth;
    int refusalsPerCall;       // tries each call has refused before its token is taken
    bool answersKeptChallenge; // the first try answers the Digest challenge the open kept
    const char *name;
    const char *algorithm = "MD5"; // of the camera's Digest challenge
};

class EveryCall : public ::testing::TestWithParam<LadderCallCase> {};

// A camera that took the UsernameToken once is still sent none with the
// first try of every later call of every service (events too, whose
// addressing header is made per try): each call climbs the ladder on its own.
// A camera whose challenge an accepted call answered has that challenge
// answered by every first try: the plain try would only be refused. A
// challenge of a hash the client cannot make (SHA-512-256) is never answered:
// a wrong answer, refused, would end each call as a changed password.
TEST_P(EveryCall, climbs_the_ladder_with_no_token_on_the_first_try)
{
    const LadderCallCase &c = GetParam();
    OnvifSim sim(cfg({{"auth", c.auth}, {"digest_algorithm", c.algorithm}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    const int before = sim.requests().size();
    bool subscriptionPolicy = false;
    bool pullPoint = false;
    EXPECT_EQ(NVC_Get_Service(closer.dev), 0);
    EXPECT_EQ(NVC_Get_profiles(closer.dev), 0);
    EXPECT_EQ(NVC_Event_GetCap(closer.dev, &subscriptionPolicy, &pullPoint), 0);
    EXPECT_TRUE(pullPoint);
    EXPECT_EQ(NVC_Event_PullPointSubscription(closer.dev, 60), 0);
    EXPECT_EQ(NVC_Event_Renew(closer.dev, 60), 0);
    EXPECT_EQ(NVC_Event_UnSubscribe(closer.dev), 0);
    const QList<QJsonObject> all = sim.requests();
    int refused = 0;
    int accepted = 0;
    bool firstTry = true;
    for (int i = before; i < all.size(); ++i) {
        const QJsonObject &o = all[i];
        const std::string op = o.value(QStringLiteral("op")).toString().toStdString();
        if (firstTry) {
            EXPECT_FALSE(o.contains(QStringLiteral("wsse"))) << op << ": the first try carries no token";
            EXPECT_EQ(o.value(QStringLiteral("digest_header")).toBool(), c.answersKeptChallenge) << op;
        }
        if (o.value(QStringLiteral("auth_ok")).toBool()) {
            EXPECT_TRUE(o.contains(QStringLiteral("wsse"))) << op;
            ++accepted;
            firstTry = true;
        } else {
            ++refused;
            firstTry = false;
        }
    }
    EXPECT_GE(accepted, 6);
    EXPECT_EQ(refused, accepted * c.refusalsPerCall);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryCall,
                         ::testing::Values(LadderCallCase{"wsse", 1, true, "ws_security_only"},
                                           LadderCallCase{"wsse400", 1, false, "not_authorized_fault"},
                                           LadderCallCase{"digest+wsse", 1, true, "digest_and_ws_security"},
                                           LadderCallCase{"wsse", 1, true, "ws_security_sha256_challenge", "SHA-256"},
                                           LadderCallCase{"wsse", 1, false, "ws_security_sha512_256_challenge",
                                                          "SHA-512-256"}),
                         [](const ::testing::TestParamInfo<LadderCallCase> &i) { return std::string(i.param.name); });

// A Digest camera, once its challenge was answered and taken: every later
// call answers it with its first try. A nonce the camera calls stale (or
// replaces) is answered anew at once; a refused answer to its current
// challenge (the password changed) ends the call with 401 at once, without
// the token's tries.
struct KeptChallengeCase {
    const char *name;
    const char *auth;
    int staleAfter;       // the camera's nonce serves this many answers (0: all)
    bool passwordChanged; // changed after the open
    int refusedPerCall;   // of the calls after the open
    const char *algorithm = "MD5"; // of the camera's challenge
};

class KeptChallenge : public ::testing::TestWithParam<KeptChallengeCase> {};

TEST_P(KeptChallenge, answers_from_the_first_try)
{
    const KeptChallengeCase &c = GetParam();
    OnvifSim sim(cfg({{"auth", c.auth}, {"digest_stale_after", c.staleAfter}, {"digest_algorithm", c.algorithm}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    if (c.passwordChanged)
        ASSERT_NE(sim.get("/password?value=changed").find("password set"), std::string::npos);
    constexpr int kCalls = 6;
    int staleInAll = 0;
    for (int i = 0; i < kCalls; ++i) {
        SCOPED_TRACE(i);
        const int before = int(sim.requests().size());
        EXPECT_EQ(NVC_Get_Service(closer.dev), c.passwordChanged ? 401 : 0);
        const QList<QJsonObject> all = sim.requests();
        int refused = 0;
        int stale = 0;
        for (int k = before; k < all.size(); ++k) {
            const QJsonObject &o = all[k];
            if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
                continue;
            EXPECT_TRUE(o.value(QStringLiteral("digest_header")).toBool()) << "a try without the answer";
            EXPECT_FALSE(o.contains(QStringLiteral("wsse"))) << "no token for a Digest camera";
            refused += !o.value(QStringLiteral("auth_ok")).toBool();
            stale += o.value(QStringLiteral("stale_nonce")).toBool();
        }
        if (c.staleAfter > 0)
            EXPECT_EQ(refused, stale) << "only a stale nonce is refused";
        else
            EXPECT_EQ(refused, c.refusedPerCall);
        staleInAll += stale;
    }
    EXPECT_EQ(staleInAll > 0, c.staleAfter > 0);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptChallenge,
                         ::testing::Values(KeptChallengeCase{"digest", "digest", 0, false, 0},
                                           KeptChallengeCase{"digest_without_qop", "digest-noqop", 0, false, 0},
                                           KeptChallengeCase{"stale_every_second_answer", "digest", 2, false, 0},
                                           // A new nonce in every challenge: each is answered once.
                                           KeptChallengeCase{"new_nonce_every_challenge", "digest-every", 0, false, 1},
                                           KeptChallengeCase{"password_changed", "digest", 0, true, 1},
                                           KeptChallengeCase{"sha256", "digest", 0, false, 0, "SHA-256"}),
                         [](const ::testing::TestParamInfo<KeptChallengeCase> &i) { return std::string(i.param.name); });

// A camera that calls every answer's nonce stale, each time with a new one
// (its nonces never last to the next request): no refusal of the password.
// The call answers each new nonce, more often than the ladder's three tries,
// until its time (three exchanges of the record's time-out) is up, and then
// fails as such, not with 401.
TEST(StaleNonce, called_stale_to_the_end_fails_the_call_in_its_time_without_a_refusal)
{
    constexpr int kTimeoutSeconds = 1;
    OnvifSim sim(cfg({{"auth", "digest"},
                      {"answer_delay_ms", 200},
                      {"stale_in_a_row", QJsonObject{{"GetDeviceInformation", 1000000}}}}));
    KvNet_Onvif_t req = sim.openRequest("admin", "secret", kTimeoutSeconds);
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Get_Service(closer.dev), 0);
    ASSERT_EQ(NVC_Get_profiles(closer.dev), 0);
    KvNet_DevInfo_s info{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NVC_Get_DeviceInfo(closer.dev, &info), kNvcNonceStale);
    const auto took = std::chrono::steady_clock::now() - start;
    const QList<QJsonObject> calls = sim.requests(QStringLiteral("GetDeviceInformation"));
    EXPECT_GT(calls.size(), 3);
    for (const QJsonObject &o : calls)
        EXPECT_TRUE(o.value(QStringLiteral("stale_in_a_row")).toBool()) << "a try that answered no new nonce";
    // Its time, and at most the exchange under way when it was up.
    EXPECT_LT(took, std::chrono::seconds((3 + 2) * kTimeoutSeconds * kvtest::slowdown()));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// A camera that took its challenge's answer only beside the UsernameToken
// refuses that answer alone on every first try, also with the right password
// (ws_security_only, digest_and_ws_security of EveryCall): after a password
// change its refusal is no proof, so each call still climbs to the token and
// ends with 401, costing as many tries as the one before and never more than
// three (the kept answer; with the token; with the token and the answer to
// the refusal's own challenge).
class KeptChallengeWithToken : public ::testing::TestWithParam<const char *> {};

TEST_P(KeptChallengeWithToken, a_changed_password_ends_each_call_with_401_after_the_token)
{
    OnvifSim sim(cfg({{"auth", GetParam()}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    ASSERT_NE(sim.get("/password?value=changed").find("password set"), std::string::npos);
    int previous = -1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int before = int(sim.requests(QStringLiteral("GetServices")).size());
        EXPECT_EQ(NVC_Get_Service(closer.dev), 401);
        const QList<QJsonObject> calls = sim.requests(QStringLiteral("GetServices")).mid(before);
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_TRUE(calls.first().value(QStringLiteral("digest_header")).toBool()) << "the kept answer first";
        EXPECT_FALSE(calls.first().contains(QStringLiteral("wsse"))) << "no token on the first try";
        int tokens = 0;
        for (const QJsonObject &o : calls) {
            EXPECT_FALSE(o.value(QStringLiteral("auth_ok")).toBool());
            tokens += o.contains(QStringLiteral("wsse"));
        }
        EXPECT_GE(tokens, 1) << "the token is tried";
        EXPECT_LE(calls.size(), 3);
        if (previous >= 0)
            EXPECT_EQ(calls.size(), previous) << "no call costs more than the one before";
        previous = int(calls.size());
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, KeptChallengeWithToken, ::testing::Values("wsse", "digest+wsse"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return i.param == std::string("wsse") ? std::string("ws_security_only")
                                                                   : std::string("digest_and_ws_security");
                         });

// A camera that wants each nonce count above every count that came before
// it on the same nonce (RFC 7616 3.4) refuses an answer that arrives after a
// higher one as it refuses a wrong password.
namespace nonce_count {

struct Answers {
    int requests = 0;
    int refused = 0;      // other than for a stale nonce
    int bare = 0;         // sent without an answer to a challenge, and so refused
    int notRising = 0;    // arrived with a count the camera had seen on its nonce
    int overlapping = 0;  // arrived while another answer of its nonce was not yet checked
    QMap<QString, int> first; // nonce -> the lowest count it was answered with
};

Answers answersAfter(const OnvifSim &sim, int before)
{
    Answers a;
    const QList<QJsonObject> all = sim.requests();
    for (int k = 0; k < all.size(); ++k) {
        const QJsonObject &o = all[k];
        if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
            continue;
        if (!o.contains(QStringLiteral("nc"))) {
            a.bare += k >= before && !o.value(QStringLiteral("digest_header")).toBool() &&
                      !o.value(QStringLiteral("auth_ok")).toBool();
            continue;
        }
        const QString nonce = o.value(QStringLiteral("nonce")).toString();
        const int nc = o.value(QStringLiteral("nc")).toInt();
        a.first[nonce] = a.first.contains(nonce) ? std::min(a.first[nonce], nc) : nc;
        if (k < before)
            continue;
        ++a.requests;
        a.notRising += !o.value(QStringLiteral("nc_rising")).toBool();
        a.overlapping += o.value(QStringLiteral("nonce_overlap")).toBool();
        a.refused += !o.value(QStringLiteral("auth_ok")).toBool() && !o.value(QStringLiteral("stale_nonce")).toBool();
    }
    return a;
}

// At least requests answers, none refused, each count above those before it
// on its nonce, and each nonce counted from 1. No request went without an
// answer to draw a challenge of its own: each such one is a refusal the
// camera counts against the account.
void expectRisingFromOne(const Answers &a, int requests)
{
    EXPECT_GE(a.requests, requests);
    EXPECT_EQ(a.notRising, 0);
    EXPECT_EQ(a.refused, 0);
    EXPECT_EQ(a.bare, 0) << "requests sent without an answer while the camera's nonce was known";
    for (auto it = a.first.cbegin(); it != a.first.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "the first count of nonce " << it.key().toStdString();
}

struct Case {
    const char *name;
    int staleAfter; // the camera's nonce serves this many answers (0: all)
};

class TwoThreads : public ::testing::TestWithParam<Case> {};

// The connection and the alarm threads of one device answer its kept
// challenge at the same time, to a camera that takes its connections one
// after the other: each request reaches it with a count above every one
// before it on that nonce, also when the camera replaces its nonce and both
// threads answer the new one (each fresh nonce counted from 1).
TEST_P(TwoThreads, answering_one_kept_challenge_send_rising_counts)
{
    const Case &c = GetParam();
    SimCamera cam(cfg({{"auth", "digest"},
                       {"digest_nc_rising", true},
                       {"digest_stale_after", c.staleAfter},
                       {"one_at_a_time", true}}));
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    const int before = int(sim.requests().size());
    constexpr int kCallsPerThread = 30;
    std::atomic<int> failed{0};
    auto calls = [&] {
        for (int i = 0; i < kCallsPerThread; ++i) {
            KvNet_DevInfo_s info{};
            failed += NVC_Get_DeviceInfo(cam.d.dev, &info) != 0;
        }
    };
    std::thread connection(calls);
    std::thread alarms(calls);
    connection.join();
    alarms.join();
    EXPECT_EQ(failed.load(), 0) << "calls refused";
    const Answers a = answersAfter(sim, before);
    expectRisingFromOne(a, 2 * kCallsPerThread);
    EXPECT_EQ(a.first.size() > 1, c.staleAfter > 0);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoThreads,
                         // A nonce that serves many answers: a call's answer to the
                         // nonce that replaced its stale one is not itself stale.
                         ::testing::Values(Case{"one_nonce", 0}, Case{"nonce_replaced_every_twenty_answers", 20}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

struct ThreadedCase {
    const char *name;
    bool noncePerChallenge; // each challenge names a nonce of its own
};

class ThreadedCamera : public ::testing::TestWithParam<ThreadedCase> {};

// The camera of these cases: each connection served on its own thread, which
// checks a Digest answer's count a few milliseconds late and refuses one that
// does not rise; with events, a pull point that holds a pull until its time-out.
QJsonObject threadedCamera(const ThreadedCase &c, bool events)
{
    QJsonObject config = cfg({{"auth", "digest"},
                              {"digest_nc_rising", true},
                              {"digest_check_jitter_ms", 4},
                              {"digest_nonce_per_challenge", c.noncePerChallenge}});
    if (events)
        config.insert(QStringLiteral("timed_events"), QJsonObject{{"period", 3600}, {"channels", 1}});
    return config;
}

// Since the log's entry before: at least requests answers, no two of one
// nonce at the camera unchecked at once, none refused, each nonce counted
// from 1 and rising; nothing malformed.
void expectOrderlyAnswers(const OnvifSim &sim, int before, int requests)
{
    const Answers a = answersAfter(sim, before);
    EXPECT_EQ(a.overlapping, 0);
    expectRisingFromOne(a, requests);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// A camera that serves each connection on its own thread, which takes a few
// milliseconds before it checks a Digest answer's nonce count, and refuses a
// count at or below one it has checked. The connection thread (its liveness
// check) and the alarm thread of one device call at the same time: no two
// requests of one nonce are ever at the camera together unchecked, so none
// is refused and no call fails; a request that finds the kept nonce on its
// way waits for it, and never goes without an answer.
TEST_P(ThreadedCamera, never_has_two_requests_of_one_nonce_in_flight)
{
    const ThreadedCase &c = GetParam();
    SimCamera cam(threadedCamera(c, false));
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    const int before = int(sim.requests().size());
    constexpr int kCallsPerThread = 30;
    std::atomic<int> failed{0};
    std::thread connection([&] {
        for (int i = 0; i < kCallsPerThread; ++i)
            failed += NVC_Get_Service(cam.d.dev) != 0;
    });
    std::thread alarms([&] {
        for (int i = 0; i < kCallsPerThread; ++i) {
            KvNet_DevInfo_s info{};
            failed += NVC_Get_DeviceInfo(cam.d.dev, &info) != 0;
        }
    });
    connection.join();
    alarms.join();
    EXPECT_EQ(failed.load(), 0) << "calls refused";
    expectOrderlyAnswers(sim, before, 2 * kCallsPerThread);
}

void ignoreText(const char *, int, void *, int, void *) {}

// A pull of the camera's messages on a thread of its own, which the camera
// may hold for up to pull_ms; joined by finish() or at the end.
class PullOnThread {
public:
    PullOnThread(SimCamera &cam, int pull_ms)
        : thread_([this, dev = cam.d.dev, pull_ms] {
              result_ = NVC_Event_PullMsg(dev, kvtest::deadlineMs(pull_ms), 1, ignoreText, nullptr);
              done_ = true;
          })
    {
    }
    ~PullOnThread()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // Whether the camera had the pull within a few seconds.
    static bool reachedCamera(const OnvifSim &sim)
    {
        return kvtest::waitUntil([&] { return !sim.requests(QStringLiteral("PullMessages")).isEmpty(); },
                                 kvtest::deadlineMs(5000));
    }
    bool done() const { return done_.load(); }
    // Waits for the pull to end; its result.
    int finish()
    {
        thread_.join();
        return result_.load();
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> result_{-1};
    std::thread thread_;
};

// A pull that the camera holds until its time-out has its nonce on the way
// all that while. A call of another thread meanwhile waits briefly and then
// goes beside the pull, whose count the camera checked as it arrived, while
// the pull still waits, on a camera that names a nonce per challenge and on
// one with a nonce for all. Neither call is refused.
TEST_P(ThreadedCamera, a_call_beside_a_held_pull_is_not_refused)
{
    const ThreadedCase &c = GetParam();
    SimCamera cam(threadedCamera(c, true), false);
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 0), 0);
    const int before = int(sim.requests().size());
    PullOnThread pull(cam, 5000);
    const bool held = PullOnThread::reachedCamera(sim);
    EXPECT_TRUE(held) << "the pull never reached the camera";
    EXPECT_EQ(NVC_Get_Service(cam.d.dev), 0); // the connection thread's look at the device
    if (held)
        EXPECT_FALSE(pull.done()) << "the call waited for the pull";
    EXPECT_EQ(pull.finish(), 0);
    expectOrderlyAnswers(sim, before, 2);
}

// The most requests the camera was answering at once since the log's entry before.
int mostInFlight(const OnvifSim &sim, int before)
{
    const QList<QJsonObject> all = sim.requests();
    int most = 0;
    for (int i = before; i < all.size(); ++i)
        most = std::max(most, all[i].value(QStringLiteral("in_flight")).toInt());
    return most;
}

// A camera that answers every request well over a second late, checks each
// Digest count on its connection's own thread, and has a pull point whose
// subscription the alarm thread renews while the operator's calls go on
// beside it: the two threads' requests are at the camera together, never
// one after the other only, and still no two answers of one nonce are there
// unchecked at once, so none is refused and no call fails: the answers wait
// only briefly for each other.
TEST_P(ThreadedCamera, a_slow_camera_answers_the_calls_of_two_threads_at_once)
{
    const ThreadedCase &c = GetParam();
    QJsonObject slow = threadedCamera(c, true);
    slow.insert(QStringLiteral("answer_delay_ms"), 1500);
    SimCamera cam(slow, false);
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 0), 0);
    const int before = int(sim.requests().size());
    constexpr int kCallsPerThread = 3;
    std::atomic<int> failed{0};
    std::thread alarms([&] {
        for (int i = 0; i < kCallsPerThread; ++i)
            failed += NVC_Event_Renew(cam.d.dev, 60) != 0;
    });
    std::thread operatorCalls([&] {
        for (int i = 0; i < kCallsPerThread; ++i)
            failed += NVC_Get_Service(cam.d.dev) != 0;
    });
    alarms.join();
    operatorCalls.join();
    EXPECT_EQ(failed.load(), 0) << "calls refused";
    EXPECT_GE(mostInFlight(sim, before), 2) << "the calls went one after the other";
    expectOrderlyAnswers(sim, before, 2 * kCallsPerThread);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadedCamera,
                         ::testing::Values(ThreadedCase{"one_nonce_for_all", false},
                                           ThreadedCase{"a_nonce_per_challenge", true}),
                         [](const ::testing::TestParamInfo<ThreadedCase> &i) { return std::string(i.param.name); });

// A camera that offers qop auth-int alone has each call answer its challenge
// after the 401 (the kept answer cannot hash the body): the camera keeps its
// nonce, so each such answer counts on from the last one, not from 1 again.
TEST(NonceCount, answers_after_each_refusal_count_on_on_the_same_nonce)
{
    SimCamera cam(cfg({{"auth", "digest"}, {"digest_qop", "auth-int"}, {"digest_nc_rising", true}}));
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    const int before = int(sim.requests().size());
    constexpr int kCalls = 4;
    for (int i = 0; i < kCalls; ++i) {
        KvNet_DevInfo_s info{};
        EXPECT_EQ(NVC_Get_DeviceInfo(cam.d.dev, &info), 0) << i;
    }
    const Answers a = answersAfter(sim, before);
    EXPECT_EQ(a.requests, kCalls);
    EXPECT_EQ(a.notRising, 0);
    EXPECT_EQ(a.refused, 0);
    ASSERT_EQ(a.first.size(), 1);
    EXPECT_EQ(a.first.first(), 1);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// Holds the first request of one thread after its connection is made, while
// its SOAP header is about to be written (the hook every request passes),
// until a request of another thread passes the same point, or a while; then
// gives that one time to be sent. Lets another request be connected later
// but counted and sent earlier, as a busy machine's scheduling does now and
// then.
struct HeldAfterConnect {
    static HeldAfterConnect *current;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id held; // the thread whose request is held
    bool heldReached = false;
    bool otherReached = false;
    int (*next)(soap *) = nullptr;

    HeldAfterConnect()
    {
        next = kv_soap_request_header;
        current = this;
        kv_soap_request_header = hook;
    }
    ~HeldAfterConnect()
    {
        kv_soap_request_header = next;
        current = nullptr;
    }
    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(5000)), [&] { return heldReached; });
    }
    static int hook(soap *s)
    {
        HeldAfterConnect *h = current;
        // Only the pass that writes to the open connection.
        if (h && (s->mode & SOAP_IO_LENGTH) == 0 && soap_valid_socket(s->socket)) {
            std::unique_lock<std::mutex> lock(h->mutex);
            if (std::this_thread::get_id() == h->held && !h->heldReached) {
                h->heldReached = true;
                h->changed.notify_all();
                // A client that keeps the other request from connecting
                // meanwhile never lets it get here.
                if (h->changed.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(1000)),
                                        [&] { return h->otherReached; }))
                    h->changed.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(300)),
                                        [] { return false; });
            } else if (std::this_thread::get_id() != h->held) {
                h->otherReached = true;
                h->changed.notify_all();
            }
        }
        return h && h->next ? h->next(s) : SOAP_OK;
    }
};
HeldAfterConnect *HeldAfterConnect::current = nullptr;

// A camera that serves its connections one after the other reads the request
// connected first first: a request connected later that drew its count and
// was sent earlier would reach it after a higher count, and be refused as a
// replay. The count follows the order of the connections.
TEST(NonceCount, a_request_connected_first_carries_the_lower_count)
{
    SimCamera cam(cfg({{"auth", "digest"}, {"digest_nc_rising", true}, {"one_at_a_time", true}}));
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    const int before = int(sim.requests().size());
    std::atomic<int> first{-1}, second{-1};
    auto call = [&](std::atomic<int> &rc) {
        KvNet_DevInfo_s info{};
        rc = NVC_Get_DeviceInfo(cam.d.dev, &info);
    };
    {
        HeldAfterConnect held;
        std::thread connectedFirst([&] {
            {
                std::lock_guard<std::mutex> lock(held.mutex);
                held.held = std::this_thread::get_id();
            }
            call(first);
        });
        const bool reached = held.waitHeld();
        EXPECT_TRUE(reached) << "the first request never reached its header";
        std::thread other;
        if (reached)
            other = std::thread([&] { call(second); });
        connectedFirst.join();
        if (other.joinable())
            other.join();
    }
    EXPECT_EQ(first.load(), 0);
    EXPECT_EQ(second.load(), 0);
    const Answers a = answersAfter(sim, before);
    EXPECT_EQ(a.requests, 2);
    EXPECT_EQ(a.notRising, 0);
    EXPECT_EQ(a.refused, 0);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// The kernel's count of connections a full accept queue dropped (their SYN
// is sent again after a second, then after two more...) in this network
// namespace; -1 when it cannot be read.
long long listenOverflows()
{
    QFile f(QStringLiteral("/proc/net/netstat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("TcpExt:") || !lines[i + 1].startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const int at = names.indexOf("ListenOverflows");
        return at > 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

// Set in the run of the slow-connection test inside its own network namespace.
const char *const kSlowConnectionInside = "KV_ONVIF_SLOW_CONNECTION_INSIDE";
// The exchange time-out of that run: the slow connection's SYNs, sent again
// after 1, 3, 7 and 15 s, all fall within it, however late the stall ends.
constexpr int kSlowConnectionTimeoutSeconds = 30;

// Whether a Digest answer of op reached the camera after the first before requests.
bool answeredSince(const OnvifSim &sim, int before, const char *op)
{
    const QList<QJsonObject> all = sim.requests();
    for (int k = before; k < all.size(); ++k)
        if (all[k].value(QStringLiteral("op")).toString() == QLatin1String(op) && all[k].contains(QStringLiteral("nc")))
            return true;
    return false;
}

// A camera that names one nonce in every challenge and checks each answer's
// count on its connection's own thread. A request (its event service, on a
// port of its own) takes the nonce while its connection is slow to be made:
// the camera's accept queue is full, its SYN is dropped and sent again
// later. Another thread's request of that nonce meanwhile waits for it to be
// written and to reach the camera first, not just half a second from when it
// took the nonce itself: it would otherwise reach the camera before the slow
// one, or beside it, and of two answers of one nonce at the camera at once
// either may be checked first. The camera holds the slow connection back
// until the other request's answer reaches it, or, when it rightly waits,
// for longer than the client's brief wait and its way to the camera take,
// so that the order, not the machine's speed, decides. The first round
// teaches the client that the camera names one nonce for all; the second is
// answered from the kept challenge at once. The test runs in a network
// namespace of its own, where the kernel's count of dropped connections is
// this camera's alone (the strict run of the same test, at the same time,
// has one of its own); it is skipped where such a namespace is refused.
TEST(NonceCount, a_request_beside_a_slow_connection_waits_for_it_to_be_written)
{
    if (qEnvironmentVariableIsEmpty(kSlowConnectionInside)) {
        QString output;
        int code = -1;
        if (!kvtest::runInsideNamespace("NonceCount.a_request_beside_a_slow_connection_waits_for_it_to_be_written",
                                        kSlowConnectionInside, output, code))
            GTEST_SKIP() << "no private network namespace here: " << output.toStdString();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    SimCamera cam(cfg({{"auth", "digest"},
                       {"digest_nc_rising", true},
                       {"digest_check_jitter_ms", 4},
                       {"own_port_paths", QJsonArray{"onvif/events"}}}));
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    cam.d.dev->timeoutSeconds = kSlowConnectionTimeoutSeconds;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int before = int(sim.requests().size());
        const long long overflows = listenOverflows();
        ASSERT_GE(overflows, 0) << "no /proc/net/netstat";
        // Held back until released below (the bound only ends a test gone astray).
        const std::string stall = "/stall_own_port?ms=" + std::to_string(kvtest::deadlineMs(60000));
        ASSERT_NE(sim.get(stall).find("stalled"), std::string::npos);
        std::atomic<int> slow{-1}, other{-1};
        std::thread slowConnection([&] {
            bool policy = false, pullPoint = false;
            slow = NVC_Event_GetCap(cam.d.dev, &policy, &pullPoint);
        });
        // Its first SYN is dropped: it holds the nonce, not yet connected.
        const bool dropped = kvtest::waitUntil([&] { return listenOverflows() > overflows; }, 20000);
        std::thread beside;
        if (dropped) {
            beside = std::thread([&] { other = NVC_Get_Service(cam.d.dev); });
            // Its answer reaches the camera now only if it does not wait for
            // the slow one (half a second after it took the nonce and its
            // way to the camera); rightly it waits for the whole bound.
            kvtest::waitUntil([&] { return answeredSince(sim, before, "GetServices"); }, 3000);
        }
        const bool released = sim.get("/stall_own_port?ms=0").find("stalled") != std::string::npos;
        slowConnection.join();
        if (beside.joinable())
            beside.join();
        ASSERT_TRUE(released);
        ASSERT_TRUE(dropped) << "the camera's accept queue did not hold the connection back";
        EXPECT_EQ(slow.load(), 0);
        EXPECT_EQ(other.load(), 0);
        int slowCount = -1, otherCount = -1;
        const QList<QJsonObject> all = sim.requests();
        for (int k = before; k < all.size(); ++k) {
            const QJsonObject &o = all[k];
            if (!o.contains(QStringLiteral("nc")) || !o.value(QStringLiteral("auth_ok")).toBool())
                continue;
            const QString op = o.value(QStringLiteral("op")).toString();
            if (op == QLatin1String("GetServiceCapabilities"))
                slowCount = o.value(QStringLiteral("nc")).toInt();
            else if (op == QLatin1String("GetServices"))
                otherCount = o.value(QStringLiteral("nc")).toInt();
        }
        ASSERT_GT(slowCount, 0) << "the slow request was not answered";
        ASSERT_GT(otherCount, 0) << "the other request was not answered";
        EXPECT_LT(slowCount, otherCount) << "the request that took the nonce first reached the camera second";
        const Answers a = answersAfter(sim, before);
        EXPECT_EQ(a.overlapping, 0);
        EXPECT_EQ(a.notRising, 0);
        EXPECT_EQ(a.refused, 0);
    }
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// On a camera that names one nonce in every challenge, a pull the camera
// holds for seconds keeps nobody waiting once the camera has had it for the
// brief wait: each call of another thread meanwhile answers the same nonce
// beside it, and the log says so once for the device, not at every call.
TEST(NonceCount, calls_beside_a_held_pull_of_the_one_nonce_go_at_once_and_are_logged_once)
{
    SimCamera cam(threadedCamera(ThreadedCase{"one_nonce_for_all", false}, true), false);
    const OnvifSim &sim = cam.sim;
    ASSERT_NE(cam.d.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 0), 0);
    const int before = int(sim.requests().size());
    testing::internal::CaptureStdout();
    PullOnThread pull(cam, 8000);
    const bool held = PullOnThread::reachedCamera(sim);
    constexpr int kCalls = 6;
    int failed = 0;
    for (int i = 0; i < kCalls; ++i)
        failed += NVC_Get_Service(cam.d.dev) != 0;
    const bool stillHeld = !pull.done();
    const int pullResult = pull.finish();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(held) << "the pull never reached the camera";
    EXPECT_TRUE(stillHeld) << "the calls waited for the pull";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(pullResult, 0);
    size_t said = 0;
    for (size_t at = out.find("Digest nonce"); at != std::string::npos; at = out.find("Digest nonce", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << out;
    expectOrderlyAnswers(sim, before, kCalls + 1);
}

} // namespace nonce_count

TEST(UsernameToken, takes_created_from_the_date_of_the_refusal)
{
    OnvifSim sim(cfg({{"auth", "wsse"}, {"date", "Tue, 15 Dec 2026 10:04:05 GMT"}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    const QJsonObject w = sim.requests(QStringLiteral("GetCapabilities")).last().value(QStringLiteral("wsse")).toObject();
    EXPECT_EQ(w.value(QStringLiteral("created")).toString(), QStringLiteral("2026-12-15T10:04:05Z"));
    EXPECT_EQ(w.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2026-12-15T10:04:05Z"));
    EXPECT_EQ(w.value(QStringLiteral("id")).toString(), QStringLiteral("Username"));
    EXPECT_EQ(w.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(w.value(QStringLiteral("nonce_bytes")).toInt(), 20);
    // No second exchange for the clock when the refusal carried a date.
    EXPECT_TRUE(sim.requests(QStringLiteral("GetSystemDateAndTime")).isEmpty());
}

// Without a Date header the token is dated by the camera's clock, asked once,
// in whatever year it stands: also a clock that came up at 1970.
class UsernameTokenClock : public ::testing::TestWithParam<const char *> {};

TEST_P(UsernameTokenClock, without_a_date_header_takes_the_device_clock)
{
    OnvifSim sim(cfg({{"auth", "wsse"}, {"date", ""}, {"clock", GetParam()}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    const QJsonObject w = sim.requests(QStringLiteral("GetCapabilities")).last().value(QStringLiteral("wsse")).toObject();
    EXPECT_EQ(w.value(QStringLiteral("created")).toString(), QLatin1String(GetParam()));
    EXPECT_EQ(sim.requests(QStringLiteral("GetSystemDateAndTime")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, UsernameTokenClock,
                         ::testing::Values("2025-01-02T03:04:05Z", "1970-01-01T00:00:07Z", "1999-12-31T23:59:59Z"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return "year_" + std::string(i.param, 4);
                         });

struct LocalClockCase {
    const char *name;
    const char *zone;  // the camera's TimeZone.TZ
    const char *clock; // its clock in UTC; the reply tells it only as LocalDateTime in the zone
};

class LocalClockOnly : public ::testing::TestWithParam<LocalClockCase> {};

// A camera whose clock reply holds only LocalDateTime and TimeZone, and
// whose answers carry no Date header: the token is dated by that local time
// taken to UTC by the zone (the simulator writes it with the C library's
// reading of the zone), and the camera, which refuses a Created that is no
// xs:dateTime, takes it.
TEST_P(LocalClockOnly, dates_the_token_by_the_local_time_and_zone)
{
    const LocalClockCase &c = GetParam();
    OnvifSim sim(
        cfg({{"auth", "wsse"}, {"date", ""}, {"clock", c.clock}, {"clock_fields", "local"}, {"time_zone", c.zone}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    const QJsonObject w = sim.requests(QStringLiteral("GetCapabilities")).last().value(QStringLiteral("wsse")).toObject();
    EXPECT_EQ(w.value(QStringLiteral("created")).toString(), QLatin1String(c.clock));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

// The clock record of such a camera reads its time in UTC, also when the
// camera takes Digest and no token is ever dated.
TEST_P(LocalClockOnly, reads_the_clock_in_utc)
{
    const LocalClockCase &c = GetParam();
    for (const char *auth : {"wsse", "digest"}) {
        SCOPED_TRACE(auth);
        OnvifSim sim(cfg({{"auth", auth}, {"date", ""}, {"clock", c.clock}, {"clock_fields", "local"},
                          {"time_zone", c.zone}}));
        KvNet_Onvif_t req = sim.openRequest();
        KvNet_RetVal_t ret{};
        DevCloser closer{nvc_dev_open(&req, &ret)};
        ASSERT_NE(closer.dev, nullptr) << sim.errorText();
        KvNet_SysTemDateAndTime_s t{};
        ASSERT_EQ(NVC_Get_SystemDateAndTime(closer.dev, &t), 0);
        char text[32];
        std::snprintf(text, sizeof text, "%d-%02u-%02uT%02u:%02u:%02uZ", 2000 + t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        EXPECT_STREQ(text, c.clock);
        EXPECT_STREQ(t.timeZone, c.zone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalClockOnly,
    ::testing::Values(LocalClockCase{"eight_hours_east", "CST-8", "2027-01-02T12:21:22Z"},
                      LocalClockCase{"a_day_back_over_the_year_s_end", "CST-8:00:00", "2026-12-31T19:00:00Z"},
                      LocalClockCase{"west_in_winter", "EST5EDT,M3.2.0,M11.1.0", "2026-12-15T10:04:05Z"},
                      LocalClockCase{"west_in_summer", "EST5EDT,M3.2.0,M11.1.0", "2026-07-01T10:04:05Z"},
                      LocalClockCase{"summer_time_by_the_default_rules", "EST5EDT", "2026-07-01T10:04:05Z"},
                      LocalClockCase{"central_europe_in_summer", "CET-1CEST,M3.5.0,M10.5.0/3", "2026-07-01T10:04:05Z"},
                      LocalClockCase{"southern_summer_across_the_year", "AEST-10AEDT,M10.1.0,M4.1.0/3",
                                     "2026-01-15T10:04:05Z"},
                      LocalClockCase{"southern_winter", "AEST-10AEDT,M10.1.0,M4.1.0/3", "2026-07-15T10:04:05Z"},
                      LocalClockCase{"half_hours_named_in_brackets", "<+0530>-5:30", "2026-12-15T10:04:05Z"},
                      LocalClockCase{"three_hours_west_in_brackets", "<-03>3", "2026-12-15T01:04:05Z"},
                      LocalClockCase{"julian_day_rules", "XST5XDT,J60/2,J300/2", "2026-03-01T08:00:00Z"},
                      LocalClockCase{"utc", "UTC0", "2026-12-15T10:04:05Z"}),
    [](const ::testing::TestParamInfo<LocalClockCase> &i) { return std::string(i.param.name); });

// A local time whose zone cannot be read, or a clock reply with no time at
// all: the token is dated by the workstation's clock, never 2000-00-00, and
// the camera takes it.
TEST(LocalClockOnly, an_unreadable_zone_dates_the_token_by_the_workstation)
{
    for (const char *zone : {"", "Mars/Olympus", "GMT+"}) {
        SCOPED_TRACE(zone);
        OnvifSim sim(cfg({{"auth", "wsse"}, {"date", ""}, {"clock_fields", "local"}, {"time_zone", zone}}));
        KvNet_Onvif_t req = sim.openRequest();
        KvNet_RetVal_t ret{};
        const time_t before = time(nullptr);
        DevCloser closer{nvc_dev_open(&req, &ret)};
        const time_t after = time(nullptr);
        ASSERT_NE(closer.dev, nullptr) << sim.errorText();
        const QString created = sim.requests(QStringLiteral("GetCapabilities"))
                                    .last()
                                    .value(QStringLiteral("wsse"))
                                    .toObject()
                                    .value(QStringLiteral("created"))
                                    .toString();
        tm t{};
        ASSERT_NE(strptime(created.toLatin1().constData(), "%Y-%m-%dT%H:%M:%SZ", &t), nullptr)
            << created.toStdString();
        const time_t at = timegm(&t);
        EXPECT_GE(at, before);
        EXPECT_LE(at, after);
        EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
    }
}

// The secured calls of a session on a camera that sends no Date header.
void securedCalls(NVC_Dev_s *dev)
{
    EXPECT_EQ(NVC_Get_Service(dev), 0);
    EXPECT_EQ(NVC_Get_profiles(dev), 0);
    KvNet_DevInfo_s info{};
    EXPECT_EQ(NVC_Get_DeviceInfo(dev, &info), 0);
    KvNet_NetworkInfo_s net{};
    EXPECT_EQ(NVC_Get_NetworkInterfacesInfo(dev, &net), 0);
}

// Requests refused for their token's time (the simulator's MessageExpired).
int staleTokens(const OnvifSim &sim)
{
    int n = 0;
    for (const QJsonObject &o : sim.requests())
        n += o.value(QStringLiteral("stale_token")).toBool();
    return n;
}

// A WS-Security camera without a Date header whose clock runs two hours
// ahead of the workstation's, opened.
struct SkewedCamera {
    OnvifSim sim{cfg({{"auth", "wsse"}, {"date", ""}, {"clock_offset", 7200}})};
    DevCloser closer{open()};
    NVC_Dev_s *open()
    {
        KvNet_Onvif_t req = sim.openRequest();
        KvNet_RetVal_t ret{};
        return nvc_dev_open(&req, &ret);
    }
};

// Tokens of a session that carried a UsernameToken, and the clock questions.
int tokensSent(const OnvifSim &sim)
{
    int n = 0;
    for (const QJsonObject &o : sim.requests())
        n += o.contains(QStringLiteral("wsse"))
             && o.value(QStringLiteral("op")).toString() != QLatin1String("GetSystemDateAndTime");
    return n;
}

// A camera without a Date header whose clock is two hours off the
// workstation's: every token is dated by the camera's clock, asked for that
// token, so none is refused for its time.
TEST(CameraClock, is_asked_for_every_token_without_a_date_header)
{
    SkewedCamera cam;
    OnvifSim &sim = cam.sim;
    DevCloser &closer = cam.closer;
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    securedCalls(closer.dev);
    EXPECT_GE(tokensSent(sim), 5);
    EXPECT_EQ(int(sim.requests(QStringLiteral("GetSystemDateAndTime")).size()), tokensSent(sim));
    EXPECT_EQ(staleTokens(sim), 0);
    for (const char *op : {"GetServices", "GetProfiles", "GetDeviceInformation", "GetNetworkInterfaces"})
        EXPECT_TRUE(sim.requests(QLatin1String(op)).last().value(QStringLiteral("auth_ok")).toBool()) << op;
}

// The camera's clock is set while the session runs (by hand, or NTP): the
// next token already takes the new clock; no call is refused for its time or
// costs a try more.
TEST(CameraClock, set_while_the_session_runs_dates_the_next_token)
{
    SkewedCamera cam;
    OnvifSim &sim = cam.sim;
    DevCloser &closer = cam.closer;
    ASSERT_NE(closer.dev, nullptr) << sim.errorText();
    ASSERT_EQ(NVC_Get_Service(closer.dev), 0);
    ASSERT_EQ(NVC_Get_profiles(closer.dev), 0);
    const std::string answer = sim.get("/clock?offset=-3600");
    ASSERT_NE(answer.find("clock set"), std::string::npos) << answer;
    const int before = int(sim.requests(QStringLiteral("GetDeviceInformation")).size());
    KvNet_DevInfo_s info{};
    EXPECT_EQ(NVC_Get_DeviceInfo(closer.dev, &info), 0);
    EXPECT_LE(int(sim.requests(QStringLiteral("GetDeviceInformation")).size()) - before, 3);
    securedCalls(closer.dev);
    EXPECT_EQ(staleTokens(sim), 0);
    EXPECT_EQ(int(sim.requests(QStringLiteral("GetSystemDateAndTime")).size()), tokensSent(sim));
}

struct StaleAnswerCase {
    const char *name;
    const char *answer; // the simulator's stale_answer
};
class ClockJump : public ::testing::TestWithParam<StaleAnswerCase> {};

// PTZ and replay calls of a session, each refused or not.
std::vector<int> ptzAndReplay(NVC_Dev_s *dev)
{
    std::vector<int> out;
    for (uint32_t cmd : {1u, 18u, 10u}) { // move up, stop, go to preset
        KvNet_Ptz_Ctl_s c{};
        c.enPtzCmd = cmd;
        c.speed = 50;
        strcpy(c.token, "2");
        out.push_back(NVC_Control_PTZ_Operation(dev, &c));
    }
    char uri[256] = {};
    out.push_back(NVC_QueryRecordingReplayUri(dev, 0, uri, sizeof uri));
    return out;
}

// The camera's clock jumps an hour forward mid-session, on a camera that
// would refuse a stale token without naming the time: the PTZ calls and the
// replay go on, since each token asks the camera's clock.
TEST_P(ClockJump, the_calls_go_on_with_tokens_dated_by_the_clock_asked_for_each)
{
    SimCamera cam(cfg({{"auth", "wsse"}, {"date", ""}, {"clock_offset", 7200}, {"stale_answer", GetParam().answer}}));
    ASSERT_NE(cam.d.dev, nullptr) << cam.sim.errorText();
    ASSERT_EQ(NVC_FindRecordings(cam.d.dev), 0);
    ASSERT_EQ(NVC_GetRecordResults(cam.d.dev), 0);
    const std::vector<int> ok(4, 0);
    ASSERT_EQ(ptzAndReplay(cam.d.dev), ok);
    const std::string answer = cam.sim.get("/clock?offset=10800");
    ASSERT_NE(answer.find("clock set"), std::string::npos) << answer;
    EXPECT_EQ(ptzAndReplay(cam.d.dev), ok);
    EXPECT_EQ(ptzAndReplay(cam.d.dev), ok);
    EXPECT_EQ(staleTokens(cam.sim), 0);
    EXPECT_EQ(sim_requests(cam, "GetSystemDateAndTime"), tokensSent(cam.sim));
}

// A wrong password at login is refused as before: no extra round for the
// clock, which is asked only to date the first token.
TEST_P(ClockJump, a_wrong_password_at_login_fails_without_a_clock_round)
{
    OnvifSim sim(cfg({{"auth", "wsse"}, {"date", ""}, {"clock_offset", 7200}, {"stale_answer", GetParam().answer}}));
    KvNet_Onvif_t req = sim.openRequest("admin", "wrong");
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    EXPECT_EQ(closer.dev, nullptr);
    EXPECT_EQ(ret.code, 401);
    EXPECT_EQ(sim.requests(QStringLiteral("GetSystemDateAndTime")).size(), 1);
    EXPECT_EQ(staleTokens(sim), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClockJump,
                         ::testing::Values(StaleAnswerCase{"message_expired", "expired"},
                                           StaleAnswerCase{"not_authorized", "not_authorized"},
                                           StaleAnswerCase{"http_401", "401"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Clock, is_read_into_the_record_and_asks_for_ws_security_when_refused)
{
    OnvifSim sim(cfg({{"auth", "wsse"}, {"clock_needs_auth", true}, {"clock_extra", "<!-- standard-zuzoro -->"}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    // Every call asks plainly first: refused, then the token.
    const int before = sim.requests(QStringLiteral("GetSystemDateAndTime")).size();
    KvNet_SysTemDateAndTime_s t{};
    ASSERT_EQ(NVC_Get_SystemDateAndTime(closer.dev, &t), 0);
    QList<QJsonObject> calls = sim.requests(QStringLiteral("GetSystemDateAndTime"));
    ASSERT_EQ(calls.size() - before, 2);
    EXPECT_FALSE(calls.last().value(QStringLiteral("digest_header")).toBool());
    KvNet_SysTemDateAndTime_s again{};
    ASSERT_EQ(NVC_Get_SystemDateAndTime(closer.dev, &again), 0);
    calls = sim.requests(QStringLiteral("GetSystemDateAndTime"));
    ASSERT_EQ(calls.size() - before, 4);
    EXPECT_FALSE(calls[calls.size() - 2].contains(QStringLiteral("wsse")));
    EXPECT_TRUE(calls.last().value(QStringLiteral("auth_ok")).toBool());
    EXPECT_STREQ(t.timeZone, "CST-8");
    EXPECT_EQ(t.dateTimeType, 1);
    EXPECT_EQ(t.daylightSavings, 1);
    EXPECT_EQ(t.year, 26);
    EXPECT_EQ(t.month, 12u);
    EXPECT_EQ(t.day, 15u);
    EXPECT_EQ(t.hour, 10u);
    EXPECT_EQ(t.minute, 4u);
    EXPECT_EQ(t.second, 5u);
    EXPECT_EQ(t.zuzoroReply, 1u);
}

TEST(Clock, a_year_before_2000_leaves_the_year_alone)
{
    OnvifSim sim(cfg({{"clock", "1999-06-07T08:09:10Z"}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    KvNet_SysTemDateAndTime_s t{};
    t.year = 77;
    ASSERT_EQ(NVC_Get_SystemDateAndTime(closer.dev, &t), 0);
    EXPECT_EQ(t.year, 77);
    EXPECT_EQ(t.month, 6u);
    EXPECT_EQ(t.zuzoroReply, 0u);
}

struct FaultCase {
    const char *kind;
    const char *name;
};

class ReplyFault : public ::testing::TestWithParam<FaultCase> {};

// A failing, silent or cut reply fails the open with the runtime's code and
// leaves nothing behind.
TEST_P(ReplyFault, fails_the_open_with_a_status)
{
    OnvifSim sim(cfg({{"faults", QJsonObject{{"GetCapabilities", GetParam().kind}}}}));
    KvNet_Onvif_t req = sim.openRequest("admin", "secret", 1);
    KvNet_RetVal_t ret{};
    NVC_Dev_s *dev = nvc_dev_open(&req, &ret);
    EXPECT_EQ(dev, nullptr);
    nvc_dev_close(dev);
    EXPECT_NE(ret.code, 0);
    EXPECT_NE(ret.code, 401);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyFault,
                         ::testing::Values(FaultCase{"500", "http_500"}, FaultCase{"silence", "silence"},
                                           FaultCase{"cut", "cut_xml"}),
                         [](const ::testing::TestParamInfo<FaultCase> &i) { return std::string(i.param.name); });

// Runs f with standard output and error going to a file; returns what was written.
template <class F>
std::string captureOutput(F f)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    fflush(stdout);
    fflush(stderr);
    const int out = dup(1);
    const int err = dup(2);
    dup2(file.handle(), 1);
    dup2(file.handle(), 2);
    f();
    fflush(stdout);
    fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    QFile back(file.fileName());
    EXPECT_TRUE(back.open(QIODevice::ReadOnly));
    return back.readAll().toStdString();
}

struct HostileCase {
    const char *kind;
    bool refused;             // the call fails with the runtime's status
    const char *manufacturer; // otherwise: what the record holds (null: any text)
    const char *logged;       // refused: the reason the log line gives
};

class HostileReply : public ::testing::TestWithParam<HostileCase> {};

// A camera answering with an entity bomb or an external entity naming a local
// file (both need a DTD, which no SOAP message carries), bytes that are no XML
// or a page that is no SOAP: the call fails with the runtime's status and a log
// line saying why.
// An undeclared entity becomes the runtime's unknown-character mark, never its
// name or anything it might stand for; nesting far past any real reply is
// skipped as an unknown extension. Nothing of the file or of an expansion
// reaches the record, and the device record works on for the next calls.
TEST_P(HostileReply, is_refused_or_read_harmlessly_and_leaves_the_record_usable)
{
    const HostileCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET-4711");
    secret.close();
    SimCamera cam(cfg({{"faults", QJsonObject{{"GetDeviceInformation", c.kind}}}, {"secret_file", secretPath}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_DevInfo_s info{};
    int rc = -1;
    const std::string log = captureOutput([&] { rc = NVC_Get_DeviceInfo(cam.d.dev, &info); });
    if (c.refused) {
        EXPECT_NE(rc, 0) << "manufacturer read as " << info.manufacturer;
        EXPECT_NE(rc, 401);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    } else {
        EXPECT_EQ(rc, 0);
        if (c.manufacturer)
            EXPECT_STREQ(info.manufacturer, c.manufacturer);
    }
    EXPECT_EQ(std::string(info.manufacturer).find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(std::string(info.manufacturer).find("lollol"), std::string::npos);
    EXPECT_EQ(std::string(info.manufacturer).find("nosuch"), std::string::npos);
    EXPECT_EQ(sim_requests(cam, "GetDeviceInformation"), 1) << "no credentials asked for a broken reply";
    // The record is whole: the next calls on it work.
    EXPECT_EQ(NVC_Get_profiles(cam.d.dev), 0);
    EXPECT_EQ(cam.d.dev->profileCount, 4);
    char dns[256] = {};
    EXPECT_EQ(NVC_Get_DNS(cam.d.dev, dns), 0);
    EXPECT_STREQ(dns, "192.168.1.1");
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileReply,
                         ::testing::Values(
                             HostileCase{"entity_bomb", true, "", "document type declaration in the reply"},
                             HostileCase{"external_entity", true, "", "document type declaration in the reply"},
                             HostileCase{"garbage", true, "", "carries no SOAP reply"},
                             HostileCase{"not_soap", true, "", "not the one the call expects"},
                             HostileCase{"unknown_entity", false, nullptr, ""},
                             HostileCase{"deep", false, "SimCam", ""}),
                         [](const ::testing::TestParamInfo<HostileCase> &i) { return std::string(i.param.kind); });

class ReplyVariant : public ::testing::TestWithParam<const char *> {};

TEST_P(ReplyVariant, is_read_like_the_plain_reply)
{
    OnvifSim sim(cfg({{"variant", QJsonArray{GetParam()}}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr) << ret.code;
    EXPECT_STREQ(closer.dev->services->media->address, "http://10.0.0.5:8080/onvif/Media");
    EXPECT_EQ(closer.dev->services->device->channelCount, 4);
    EXPECT_EQ(NVC_Get_profiles(closer.dev), 0);
    EXPECT_EQ(closer.dev->profileCount, 4);
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyVariant, ::testing::Values("prefix", "soap11", "mustUnderstandKnown"));

// A vendor header the client does not know, marked mustUnderstand: the
// reply is not taken, and the open fails with the runtime's status.
TEST(ReplyHeader, not_understood_but_marked_must_understand_fails_the_call)
{
    OnvifSim sim(cfg({{"variant", QJsonArray{"mustUnderstand"}}}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    EXPECT_EQ(closer.dev, nullptr);
    EXPECT_EQ(ret.code, 8); // the runtime's MustUnderstand code
    // One exchange: no credentials asked for a header fault.
    EXPECT_EQ(sim.requests(QStringLiteral("GetCapabilities")).size(), 1);
}

TEST(Secrets, no_password_reaches_any_output_of_a_login)
{
    const std::string good = "Pw-good-7731";
    const std::string bad = "Pw-bad-5519";
    OnvifSim sim(cfg({{"auth", "digest"}, {"password", QString::fromStdString(good)}}));
    const std::string text = captureOutput([&] {
        for (const std::string &pw : {bad, good}) {
            KvNet_Onvif_t req = sim.openRequest("admin", pw.c_str());
            KvNet_RetVal_t ret{};
            DevCloser closer{nvc_dev_open(&req, &ret)};
            if (closer.dev) {
                NVC_Get_Service(closer.dev);
                NVC_Get_profiles(closer.dev);
                NVC_GetStreamUriNew(closer.dev);
                KvNet_Users_s u{};
                strcpy(u.userName, "newuser");
                strcpy(u.password, bad.c_str());
                NVC_Creat_Users(closer.dev, &u);
            }
        }
    });
    EXPECT_NE(text.find("NVC_Get_capabilities failed"), std::string::npos) << "the failed login logs nothing";
    EXPECT_EQ(text.find(good), std::string::npos);
    EXPECT_EQ(text.find(bad), std::string::npos);
}

TEST(Credentials, a_long_password_works_with_digest_and_ws_security)
{
    const QString longPassword = QString(100, QLatin1Char('p')) + QStringLiteral("-end");
    for (const char *auth : {"digest", "wsse"}) {
        OnvifSim sim(cfg({{"auth", auth}, {"password", longPassword}}));
        KvNet_Onvif_t req = sim.openRequest("admin", longPassword.toLatin1().constData());
        KvNet_RetVal_t ret{};
        DevCloser closer{nvc_dev_open(&req, &ret)};
        EXPECT_NE(closer.dev, nullptr) << auth << " " << ret.code;
    }
}

TEST(Credentials, a_password_that_does_not_end_within_its_field_is_refused_without_traffic)
{
    OnvifSim sim(cfg({}));
    KvNet_Onvif_t req = sim.openRequest();
    memset(req.password, 'x', sizeof(req.password));
    KvNet_RetVal_t ret{};
    EXPECT_EQ(nvc_dev_open(&req, &ret), nullptr);
    EXPECT_EQ(ret.code, -1);
    req = sim.openRequest();
    memset(req.userName, 'u', sizeof(req.userName));
    EXPECT_EQ(nvc_dev_open(&req, &ret), nullptr);
    EXPECT_TRUE(sim.requests().isEmpty());
}

TEST(Credentials, user_accounts_are_sent_whole_or_refused)
{
    OnvifSim sim(cfg({}));
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser closer{nvc_dev_open(&req, &ret)};
    ASSERT_NE(closer.dev, nullptr);
    KvNet_Users_s u{};
    const std::string name(40, 'n');
    const std::string pw = std::string(60, 'q') + "!";
    strcpy(u.userName, name.c_str());
    strcpy(u.password, pw.c_str());
    u.userLevel = 1;
    ASSERT_EQ(NVC_Creat_Users(closer.dev, &u), 0);
    const QJsonObject sent = sim.requests(QStringLiteral("CreateUsers")).last();
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("User/Username")).toStdString(), name);
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("User/Password")).toStdString(), pw);
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("User/UserLevel")), QStringLiteral("Operator"));

    memset(u.password, 'z', sizeof(u.password));
    EXPECT_EQ(NVC_Set_Users(closer.dev, &u), -1);
    EXPECT_TRUE(sim.requests(QStringLiteral("SetUser")).isEmpty());

    // An empty user name is the camera's to judge: the request goes out.
    KvNet_Users_s unnamed{};
    strcpy(unnamed.password, "pw");
    NVC_Creat_Users(closer.dev, &unnamed);
    ASSERT_EQ(sim.requests(QStringLiteral("CreateUsers")).size(), 2);
    const QJsonObject sentUnnamed = sim.requests(QStringLiteral("CreateUsers")).last();
    EXPECT_TRUE(sentUnnamed.value(QStringLiteral("values")).toObject().contains(QStringLiteral("User/Username")));
    EXPECT_EQ(OnvifSim::value(sentUnnamed, QStringLiteral("User/Username")), QString());
    EXPECT_EQ(OnvifSim::value(sentUnnamed, QStringLiteral("User/Password")), QStringLiteral("pw"));
}

class Https : public ::testing::Test {
protected:
    void SetUp() override { kvnet::set_cert_pin_store(nullptr); }
    void TearDown() override { kvnet::set_cert_pin_store(nullptr); }
};

TEST_F(Https, a_self_signed_camera_is_pinned_at_first_use_and_a_changed_certificate_is_refused)
{
    OnvifSim sim(cfg({{"auth", "digest"}}), {QStringLiteral("--https")});
    KvNet_Onvif_t req = sim.openRequest();
    req.https = 1;
    KvNet_RetVal_t ret{};
    {
        DevCloser closer{nvc_dev_open(&req, &ret)};
        ASSERT_NE(closer.dev, nullptr) << ret.code;
    }
    const std::string key = "127.0.0.1:" + std::to_string(sim.port());
    std::string pinned;
    ASSERT_TRUE(kvnet::cert_pins()->get(key, pinned));
    EXPECT_EQ(pinned.size(), 64u);
    {
        DevCloser again{nvc_dev_open(&req, &ret)};
        EXPECT_NE(again.dev, nullptr) << "the pinned certificate is accepted again";
    }
    const int seen = sim.requests().size();
    kvnet::cert_pins()->put(key, std::string(64, '0'));
    ret.code = 0;
    EXPECT_EQ(nvc_dev_open(&req, &ret), nullptr);
    EXPECT_NE(ret.code, 0);
    EXPECT_EQ(sim.requests().size(), seen) << "no request reaches a device whose certificate changed";
    std::string still;
    ASSERT_TRUE(kvnet::cert_pins()->get(key, still));
    EXPECT_EQ(still, std::string(64, '0')) << "a refused certificate does not replace the pin";
}

} // namespace

// A simulator that ends before it names its port is started once more, and
// the failure then shows what it wrote on its error stream (the reason a
// loaded test run lost its camera), not only that no port came.
TEST(Simulator, a_start_that_fails_shows_the_simulator_s_error_output)
{
    EXPECT_NONFATAL_FAILURE(
        {
            // A stream setting that is no object: the camera's start-up fails.
            OnvifSim broken(QJsonObject{{QStringLiteral("rtsp"), 5}});
        },
        "attempt 2 ended with exit code 1 before naming its port; its error output:\nTraceback");
}

struct OwnPortCase {
    const char *name;
    const char *path;        // the service's path, served on a port of its own
    const char *servicePaths; // the simulator's service_paths (null: none)
    int (*call)(NVC_Dev_s *);
};

int readProfiles(NVC_Dev_s *dev) { return NVC_Get_profiles(dev); }
int readPtzNodes(NVC_Dev_s *dev)
{
    NVC_PTZ_AUX_ aux{};
    const int rc = NVC_Get_PTZ_Nodes(dev, &aux);
    // The auxiliary command texts are the caller's.
    for (int i = 0; i < kNvcAuxCommands; ++i)
        free(aux.auxCommands[i]);
    return rc;
}
int readImaging(NVC_Dev_s *dev)
{
    KvNet_ImagingColor_s c{};
    return NVC_Get_ImagingColorInfo(dev, &c);
}
int readEventCapabilities(NVC_Dev_s *dev)
{
    bool policy = false;
    bool pull = false;
    return NVC_Event_GetCap(dev, &policy, &pull);
}
int findRecordings(NVC_Dev_s *dev) { return NVC_FindRecordings(dev); }
int readReplayUri(NVC_Dev_s *dev)
{
    if (NVC_FindRecordings(dev) != 0 || NVC_GetRecordResults(dev) != 0)
        return -2;
    char uri[256] = {};
    return NVC_QueryRecordingReplayUri(dev, 0, uri, sizeof uri);
}

class OwnPort : public ::testing::TestWithParam<OwnPortCase> {};

// A camera behind address translation (its addresses name 10.0.0.5:8080,
// which nobody reaches) whose service listens on a port of its own, named
// in its address: the call goes to the device's host at that port, never to
// the device port, which answers 404.
TEST_P(OwnPort, a_service_on_a_port_of_its_own_is_called_there_at_the_device_s_host)
{
    const OwnPortCase &c = GetParam();
    QJsonObject config = cfg({{"own_port_paths", QJsonArray{QLatin1String(c.path)}}});
    if (c.servicePaths)
        config.insert(QStringLiteral("service_paths"), QLatin1String(c.servicePaths));
    SimCamera cam(config);
    ASSERT_NE(cam.d.dev, nullptr) << cam.sim.errorText();
    EXPECT_EQ(c.call(cam.d.dev), 0);
    EXPECT_TRUE(cam.sim.ofKind("wrong_port").isEmpty()) << "a request went to the other port";
    int atService = 0;
    for (const QJsonObject &o : cam.sim.ofKind("request"))
        atService += o.value(QStringLiteral("path")).toString().startsWith(QLatin1Char('/') + QLatin1String(c.path));
    EXPECT_GT(atService, 0);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Services, OwnPort,
                         ::testing::Values(OwnPortCase{"media", "onvif/Media", nullptr, readProfiles},
                                           OwnPortCase{"ptz", "onvif/ptz", nullptr, readPtzNodes},
                                           OwnPortCase{"imaging", "onvif/imaging", nullptr, readImaging},
                                           OwnPortCase{"events", "onvif/events", nullptr, readEventCapabilities},
                                           OwnPortCase{"search", "onvif/search_service", "capabilities", findRecordings},
                                           OwnPortCase{"replay", "onvif/replay_service", "capabilities", readReplayUri}),
                         [](const ::testing::TestParamInfo<OwnPortCase> &i) { return std::string(i.param.name); });

// The addresses a camera hands out, in every form it writes them: a path
// alone (a valid xs:anyURI), a user part, no scheme; and a device given as an
// IPv6 address in full form. Each call reaches its service at the device's
// host and port, never the runtime's standard output or the camera's own idea
// of its host (10.0.0.5:8080, which nobody reaches).
struct AddressFormCase {
    const char *name;
    const char *form; // the simulator's xaddr_form
    const char *auth;
    bool ipv6;        // the simulator on ::1, the device given as 0:0:0:0:0:0:0:1
    bool ownEventPort = false; // the event service and its subscriptions on a port of their own
};

class AddressForm : public ::testing::TestWithParam<AddressFormCase> {};

void collectPulled(const char *text, int length, void *, int, void *user)
{
    static_cast<std::vector<std::string> *>(user)->emplace_back(text, size_t(length));
}

TEST_P(AddressForm, every_service_is_called_at_the_device_s_host)
{
    const AddressFormCase &c = GetParam();
    QJsonObject config = cfg({{"xaddr_form", QLatin1String(c.form)},
                              {"auth", QLatin1String(c.auth)},
                              {"pull_messages", QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "true"}}}});
    if (c.ownEventPort)
        config.insert(QStringLiteral("own_port_paths"), QJsonArray{"onvif/events", "onvif/pullpoint", "onvif/subscription"});
    OnvifSim sim(config,
                 c.ipv6 ? QStringList{QStringLiteral("--host"), QStringLiteral("::1")} : QStringList{});
    ASSERT_NE(sim.port(), 0);
    KvNet_Onvif_t req = sim.openRequest();
    if (c.ipv6)
        strcpy(req.address, "0:0:0:0:0:0:0:1");
    KvNet_RetVal_t ret{};
    DevCloser d{nvc_dev_open(&req, &ret)};
    ASSERT_NE(d.dev, nullptr) << sim.errorText();
    EXPECT_EQ(NVC_Get_Service(d.dev), 0);
    EXPECT_EQ(readProfiles(d.dev), 0);
    EXPECT_EQ(NVC_GetStreamUriNew(d.dev), 0);
    EXPECT_EQ(readImaging(d.dev), 0);
    EXPECT_EQ(readPtzNodes(d.dev), 0);
    EXPECT_EQ(readEventCapabilities(d.dev), 0);
    // The pull point's address is handed out in the same form.
    ASSERT_EQ(NVC_Event_PullPointSubscription(d.dev, 0), 0);
    std::vector<std::string> pulled;
    EXPECT_EQ(NVC_Event_PullMsg(d.dev, 1000, 5, collectPulled, &pulled), 0);
    EXPECT_EQ(pulled.size(), 1u);
    EXPECT_EQ(NVC_Event_UnSubscribe(d.dev), 0);
    QStringList reached;
    for (const QJsonObject &o : sim.ofKind("request"))
        if (o.value(QStringLiteral("auth_ok")).toBool())
            reached << o.value(QStringLiteral("op")).toString();
    for (const char *op : {"GetServices", "GetProfiles", "GetStreamUri", "GetImagingSettings", "GetNodes",
                           "GetServiceCapabilities", "CreatePullPointSubscription", "PullMessages", "Unsubscribe"})
        EXPECT_TRUE(reached.contains(QLatin1String(op))) << op << " never answered";
    EXPECT_TRUE(sim.ofKind("wrong_port").isEmpty()) << "a request went to the other port";
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cameras, AddressForm,
                         ::testing::Values(AddressFormCase{"paths_alone", "path", "none", false},
                                           AddressFormCase{"paths_alone_with_ws_security", "path", "wsse", false},
                                           AddressFormCase{"paths_alone_with_digest", "path", "digest", false},
                                           AddressFormCase{"user_part", "user", "digest", false},
                                           AddressFormCase{"user_part_before_an_own_port", "user", "digest", false, true},
                                           AddressFormCase{"no_scheme", "no_scheme", "wsse", false},
                                           AddressFormCase{"no_scheme_own_port", "no_scheme", "digest", false, true},
                                           AddressFormCase{"full_form_ipv6_device", "url", "digest", true},
                                           AddressFormCase{"full_form_ipv6_device_paths_alone", "path", "none", true}),
                         [](const ::testing::TestParamInfo<AddressFormCase> &i) { return std::string(i.param.name); });
