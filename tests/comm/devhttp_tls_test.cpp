// Certificates, credentials and the repeated-refusal rule of the device HTTP client.
#include "devhttp/DevHttpTestAids.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace {

const QJsonObject kTlsRequest{{QStringLiteral("version"), QStringLiteral("1.0")}};

FakeReply challenge(const QByteArray &scheme)
{
    FakeReply r;
    r.status = 401;
    r.header("Content-Type", "text/html");
    if (scheme == "Basic")
        r.header("WWW-Authenticate", "Basic realm=\"device\"");
    else
        r.header("WWW-Authenticate", "Digest realm=\"device\", nonce=\"abc123\", qop=\"auth\"");
    r.body = "denied";
    return r;
}

QString pinKeyOf(const FakeDeviceServer &server) { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

class HttpObjSecurityTest : public DevHttpTest {
protected:
    void attach(httpObj &client)
    {
        QObject::connect(&client, &httpObj::HttpResp,
                         [this](int t, const QJsonObject &o, int c) { answers.append({t, o, c, 0}); });
    }
    bool waitAnswers(int n) { return wait([&] { return answers.size() >= n; }); }
    // Counts the client's reports of an ended session in `ended`.
    void watchEnded(httpObj &client)
    {
        QObject::connect(&client, &httpObj::sessionEnded, [this] { ++ended; });
    }
    void postToRefusingDevice(const std::function<QString(int)> &path,
                              const std::function<void(httpObj &, const int &)> &check);
    FakeDevice device;
    QList<Answer> answers;
    int ended = 0;
};

TEST_F(HttpObjSecurityTest, https_pins_the_first_certificate_and_refuses_a_changed_one)
{
    FakeDeviceServer server(QStringLiteral("device_a"));
    ASSERT_TRUE(server.start());
    device.pointAt(server, 1);
    httpObj client(nullptr, &device);
    attach(client);

    ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Login/Heartbeat"), kTlsRequest, 1, 20));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_FALSE(client.pinStore()->pin(pinKeyOf(server)).isEmpty());
    ASSERT_EQ(server.requests.size(), 1);

    // Same address, another certificate: refused before the request (and its cookie) goes out.
    server.useCertificate(QStringLiteral("device_b"));
    kvhttp::clearConnections(manager.get());
    ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Login/Heartbeat"), kTlsRequest, 2, 20));
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(answers[1].code, 1);
    EXPECT_EQ(answers[1].obj.value("client_error").toString(), kvhttp::kErrCertificateChanged);
    EXPECT_EQ(answers[1].obj.value("htt_status").toInt(), 0);
    EXPECT_EQ(server.requests.size(), 1);

    // The operator accepts the new certificate: the pin is learnt again.
    client.pinStore()->clearPin(pinKeyOf(server));
    ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Login/Heartbeat"), kTlsRequest, 3, 20));
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(answers[2].code, 0);
}

TEST_F(HttpObjSecurityTest, device_supplied_pin_store_is_used)
{
    struct PinnedDevice : FakeDevice {
        KvMemoryCertPinStore store;
        KvCertPinStore *certPins() override { return &store; }
    } pinned;
    FakeDeviceServer server(QStringLiteral("device_a"));
    ASSERT_TRUE(server.start());
    pinned.pointAt(server, 1);
    pinned.store.setPin(pinKeyOf(server), QByteArray(32, 'x')); // remembered from an earlier run
    httpObj client(nullptr, &pinned);
    attach(client);
    ASSERT_TRUE(client.postAPI(QStringLiteral("/API/A"), kTlsRequest, 1, 20));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].obj.value("client_error").toString(), kvhttp::kErrCertificateChanged);
    EXPECT_TRUE(server.requests.isEmpty());
}

// The transport's worker waits while the client's thread judges a device's
// certificate. The shared manager going meanwhile (here from inside the
// judgement: the client's thread then waits for the worker in its turn) ends
// the wait at once: no hang of either thread, no answer, the client lives on.
TEST_F(HttpObjSecurityTest, the_manager_going_while_a_certificate_is_judged_ends_the_wait_at_once)
{
    struct JudgingPins : KvCertPinStore {
        KvMemoryCertPinStore pins;
        mutable std::function<void()> onJudge;
        QByteArray pin(const QString &key) const override
        {
            if (onJudge)
                std::exchange(onJudge, nullptr)();
            return pins.pin(key);
        }
        void setPin(const QString &key, const QByteArray &sha256) override { pins.setPin(key, sha256); }
        void clearPin(const QString &key) override { pins.clearPin(key); }
    };
    struct JudgingDevice : FakeDevice {
        JudgingPins store;
        KvCertPinStore *certPins() override { return &store; }
    } judging;
    FakeDeviceServer server(QStringLiteral("device_a"));
    ASSERT_TRUE(server.start());
    judging.pointAt(server, 1);
    httpObj client(nullptr, &judging);
    attach(client);
    qint64 stopMs = -1;
    judging.store.onJudge = [&] {
        QElapsedTimer t;
        t.start();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        stopMs = t.elapsed();
    };
    ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Login/Heartbeat"), kTlsRequest, 1, 20));
    ASSERT_TRUE(wait([&] { return stopMs >= 0; }));
    // Far below the worker's limits of an unanswered question (30 s) and of its own stop (10 s).
    EXPECT_LT(stopMs, 5000);
    settle();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(client.isExistHttpApi(1));
    EXPECT_FALSE(client.postAPI(QStringLiteral("/API/Login/Heartbeat"), kTlsRequest, 2, 20));
}

TEST_F(HttpObjSecurityTest, full_url_request_to_self_signed_server_fails_as_transfer)
{
    FakeDeviceServer server(QStringLiteral("device_a"));
    ASSERT_TRUE(server.start());
    httpObj client(nullptr, nullptr);
    attach(client);
    client.getDownloadFile(QStringLiteral("t"), QStringLiteral("https://127.0.0.1:%1/f").arg(server.serverPort()), 5,
                           180);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 1);
    EXPECT_EQ(answers[0].obj.value("htt_status").toInt(), 0);
    EXPECT_TRUE(server.requests.isEmpty());
}

struct ChallengeCase {
    const char *name;
    QByteArray scheme;
    bool tls;
    bool expectCredentials;
};

class HttpObjChallengeCases : public HttpObjSecurityTest, public ::testing::WithParamInterface<ChallengeCase> {};

TEST_P(HttpObjChallengeCases, answers_challenges_except_basic_in_clear)
{
    const ChallengeCase c = GetParam();
    FakeDeviceServer server(c.tls ? QStringLiteral("device_a") : QString());
    ASSERT_TRUE(server.start());
    server.handler = [&](const FakeRequest &req) {
        if (!req.headers.contains("authorization"))
            return challenge(c.scheme);
        return FakeReply::json(R"({"result":"success"})");
    };
    device.pointAt(server, c.tls ? 1 : 0);
    httpObj client(nullptr, &device);
    attach(client);
    ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Secure"), kTlsRequest, 8, 20));
    ASSERT_TRUE(waitAnswers(1));
    if (c.expectCredentials) {
        EXPECT_EQ(answers[0].code, 0);
        ASSERT_EQ(server.requests.size(), 2);
        const QByteArray auth = server.requests[1].headers.value("authorization");
        EXPECT_TRUE(auth.startsWith(c.scheme)) << auth.constData();
        if (c.scheme == "Basic") {
            EXPECT_EQ(QByteArray::fromBase64(auth.mid(6)), "admin:pw-secret");
        }
    } else {
        EXPECT_EQ(answers[0].code, 1);
        EXPECT_EQ(answers[0].obj.value("htt_status").toInt(), 401);
        ASSERT_EQ(server.requests.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Challenges, HttpObjChallengeCases,
                         ::testing::Values(ChallengeCase{"basic_over_http_refused", "Basic", false, false},
                                           ChallengeCase{"basic_over_https", "Basic", true, true},
                                           ChallengeCase{"digest_over_http", "Digest", false, true},
                                           ChallengeCase{"digest_over_https", "Digest", true, true}),
                         [](const ::testing::TestParamInfo<ChallengeCase> &info) {
                             return std::string(info.param.name);
                         });

// A device that refuses every credential gets six requests to the paths
// `path` gives; `check` then sees the client and its count of log-out signals.
void HttpObjSecurityTest::postToRefusingDevice(const std::function<QString(int)> &path,
                                                const std::function<void(httpObj &, const int &)> &check)
{
    FakeDeviceServer server;
    ASSERT_TRUE(server.start());
    server.handler = [](const FakeRequest &) { return challenge("Digest"); };
    device.pointAt(server, 0);
    httpObj client(nullptr, &device);
    attach(client);
    int logouts = 0;
    QObject::connect(&client, &httpObj::SendLoginOutSig, [&] { ++logouts; });
    // The clock stands still: every challenge falls within the first second.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(client.postAPI(path(i), kTlsRequest, 100 + i, 20));
    check(client, logouts);
}

TEST_F(HttpObjSecurityTest, repeated_refusals_within_a_second_end_requests_once_and_ask_for_new_login)
{
    postToRefusingDevice([](int i) { return QStringLiteral("/API/Refused/%1").arg(i); },
                         [this](httpObj &client, const int &logouts) {
                             ASSERT_TRUE(wait([&] { return logouts == 1; }));
                             settle(200);
                             EXPECT_EQ(logouts, 1);
                             // Requests still pending at the fifth challenge end with the
                             // session's refusal, before the signal; each is answered once.
                             for (int i = 0; i < 6; ++i)
                                 EXPECT_FALSE(client.isExistHttpApi(100 + i));
                             ASSERT_EQ(answers.size(), 6);
                             QList<int> types;
                             int ended = 0;
                             for (const Answer &a : answers) {
                                 types << a.msgType;
                                 ended += a.obj.value("client_error").toString() == kvhttp::kErrSessionEnded ? 1 : 0;
                             }
                             std::sort(types.begin(), types.end());
                             EXPECT_EQ(types, (QList<int>{100, 101, 102, 103, 104, 105}));
                             EXPECT_GE(ended, 1);
                         });
}

// The session of the new login is refused as well: the client asks for no
// further login (the device would refuse that one too, and so on without
// end) and reports the refusal once; every request still gets its answer.
TEST_F(HttpObjSecurityTest, refusals_of_the_new_logins_session_end_the_logins_and_are_reported_once)
{
    postToRefusingDevice([](int i) { return QStringLiteral("/API/Refused/%1").arg(i); },
                         [this](httpObj &client, const int &logouts) {
                             int refused = 0;
                             QObject::connect(&client, &httpObj::credentialsRefused, [&] { ++refused; });
                             ASSERT_TRUE(wait([&] { return logouts == 1; }));
                             device.cookie = QStringLiteral("session=after-new-login");
                             for (int i = 0; i < 6; ++i)
                                 ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Refused/%1").arg(i), kTlsRequest,
                                                            200 + i, 20));
                             ASSERT_TRUE(wait([&] { return refused == 1; }));
                             settle(200);
                             EXPECT_EQ(logouts, 1);
                             EXPECT_EQ(refused, 1);
                             EXPECT_TRUE(waitAnswers(12));
                         });
}

TEST_F(HttpObjSecurityTest, challenges_of_the_own_logout_do_not_count_towards_a_new_login)
{
    postToRefusingDevice([](int) { return QString::fromLatin1(kvhttp::kLogoutPath); },
                         [this](httpObj &, const int &logouts) {
                             // Every request gets its answer: none was dropped by a log-out.
                             ASSERT_TRUE(waitAnswers(6));
                             EXPECT_EQ(logouts, 0);
                         });
}

struct CounterCase {
    const char *name;
    QList<qint64> challengeTimesMs;
    QList<int> firingAt; // indexes of the challenges that fire the rule
};

class ChallengeCounterCases : public ::testing::TestWithParam<CounterCase> {};

TEST_P(ChallengeCounterCases, fires_on_five_challenges_within_a_second_of_the_first)
{
    KvChallengeCounter counter;
    QList<int> fired;
    const CounterCase c = GetParam();
    for (int i = 0; i < c.challengeTimesMs.size(); ++i) {
        if (counter.onChallenge(c.challengeTimesMs[i]))
            fired.append(i);
    }
    EXPECT_EQ(fired, c.firingAt);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ChallengeCounterCases,
    ::testing::Values(CounterCase{"five_within_800ms", {0, 200, 400, 600, 800}, {4}},
                      CounterCase{"four_are_not_enough", {0, 100, 200, 300}, {}},
                      CounterCase{"fifth_at_999ms_counts", {0, 1, 2, 3, 999}, {4}},
                      CounterCase{"fifth_at_1000ms_does_not", {0, 1, 2, 3, 1000}, {}},
                      CounterCase{"sixth_starts_a_new_count", {0, 1, 2, 3, 4, 5000, 5001, 5002, 5003, 5004}, {4, 9}},
                      // A slow first series keeps its first time: the rule never fires again.
                      CounterCase{"spread_over_three_seconds_never_fires",
                                  {0, 750, 1500, 2250, 3000, 3001, 3002, 3003, 3004, 3005},
                                  {}}),
    [](const ::testing::TestParamInfo<CounterCase> &info) { return std::string(info.param.name); });


// What a refused request says about the session: the device ended it only
// when the refused request carried the current cookie of a session the device
// had accepted before, and only once per session.
struct SessionCase {
    const char *name;
    bool acceptedBefore;   // a request of the session succeeded first
    const char *path;      // the refused request
    bool cookieChangedMeanwhile; // a new login replaced the session before the refusal arrived
    int refusals;
    int expectedEnded;
};

class HttpObjSessionCases : public HttpObjSecurityTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(HttpObjSessionCases, reports_an_ended_session_once_and_only_for_the_current_one)
{
    const SessionCase c = GetParam();
    FakeDeviceServer server;
    ASSERT_TRUE(server.start());
    server.handler = [&](const FakeRequest &req) {
        if (req.path == "/API/Accepted")
            return FakeReply::json(R"({"result":"success"})");
        if (c.cookieChangedMeanwhile)
            device.cookie = QStringLiteral("session=next");
        return FakeReply::json("", 401);
    };
    device.pointAt(server, 0);
    httpObj client(nullptr, &device);
    attach(client);
    watchEnded(client);
    int sent = 0;
    if (c.acceptedBefore) {
        ASSERT_TRUE(client.postAPI(QStringLiteral("/API/Accepted"), kTlsRequest, 1, 20));
        ASSERT_TRUE(waitAnswers(++sent));
    }
    for (int i = 0; i < c.refusals; ++i) {
        ASSERT_TRUE(client.postAPI(QString::fromLatin1(c.path), kTlsRequest, 2, 20));
        ASSERT_TRUE(waitAnswers(++sent));
        EXPECT_EQ(answers.last().obj.value("htt_status").toInt(), 401) << "the caller still gets its answer";
    }
    EXPECT_EQ(ended, c.expectedEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, HttpObjSessionCases,
    ::testing::Values(SessionCase{"accepted_then_refused_twice", true, "/API/SystemInfo/Base/Get", false, 2, 1},
                      SessionCase{"never_accepted", false, "/API/SystemInfo/Base/Get", false, 1, 0},
                      SessionCase{"late_refusal_of_a_replaced_session", true, "/API/SystemInfo/Base/Get", true, 1, 0},
                      SessionCase{"own_logout_refused", true, "/API/Web/Logout", false, 1, 0}),
    [](const ::testing::TestParamInfo<SessionCase> &info) { return std::string(info.param.name); });

// After a new login the next session is judged afresh: its end is reported too.
TEST_F(HttpObjSecurityTest, a_new_session_ended_again_is_reported_again)
{
    FakeDeviceServer server;
    ASSERT_TRUE(server.start());
    bool refuse = false;
    server.handler = [&](const FakeRequest &) {
        return refuse ? FakeReply::json("", 401) : FakeReply::json(R"({"result":"success"})");
    };
    device.pointAt(server, 0);
    httpObj client(nullptr, &device);
    attach(client);
    watchEnded(client);
    int sent = 0;
    for (const char *cookie : {"session=one", "session=two"}) {
        device.cookie = QString::fromLatin1(cookie);
        refuse = false;
        ASSERT_TRUE(client.postAPI(QStringLiteral("/API/A"), kTlsRequest, 1, 20));
        ASSERT_TRUE(waitAnswers(++sent));
        refuse = true;
        ASSERT_TRUE(client.postAPI(QStringLiteral("/API/A"), kTlsRequest, 1, 20));
        ASSERT_TRUE(waitAnswers(++sent));
    }
    EXPECT_EQ(ended, 2);
}

} // namespace
