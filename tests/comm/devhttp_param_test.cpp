// The parameter request helper and the switch sub-device client against scripted devices.
#include "devhttp/DevHttpTestAids.h"

#include "Httparam.h"
#include "KvSwSubhttpObj.h"

#include <QJsonDocument>

namespace {

struct Credentials : HttparamContext {
    bool httpCredentials(QString *user, QString *password) const override
    {
        *user = QStringLiteral("admin");
        *password = QStringLiteral("recover-pw");
        return true;
    }
};

struct ParamAnswer {
    QString target;
    int code = -1;
    HttparamContext *context = nullptr;
    int kind = 0;
    QJsonObject obj;
};

class HttparamTest : public DevHttpTest {
protected:
    void SetUp() override
    {
        DevHttpTest::SetUp();
        ASSERT_TRUE(server.start());
        helper = std::make_unique<Httparam>();
        QObject::connect(helper.get(), &Httparam::HttpResp,
                         [this](const QString &t, int c, HttparamContext *ctx, int k, const QJsonObject &o) {
                             answers.append({t, c, ctx, k, o});
                         });
    }
    void TearDown() override
    {
        helper.reset();
        DevHttpTest::TearDown();
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    bool waitAnswers(int n) { return wait([&] { return answers.size() >= n; }); }

    FakeDeviceServer server;
    Credentials context;
    std::unique_ptr<Httparam> helper;
    QList<ParamAnswer> answers;
};

const QJsonObject kBody{{QStringLiteral("data"), QJsonObject{{QStringLiteral("user"), QStringLiteral("admin")}}}};

TEST_F(HttparamTest, refuses_empty_url_or_missing_context)
{
    EXPECT_FALSE(helper->post_http(QString(), kBody, &context, 169));
    EXPECT_FALSE(helper->post_http(url("/API/AccountRules/Get"), kBody, nullptr, 169));
    settle();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(HttparamTest, success_answer_gives_code_zero_with_status_and_context)
{
    ASSERT_TRUE(helper->post_http(url("/API/AccountRules/Get"), kBody, &context, 169));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].target, url("/API/AccountRules/Get"));
    EXPECT_EQ(answers[0].context, &context);
    EXPECT_EQ(answers[0].kind, 169);
    EXPECT_EQ(answers[0].obj.value("htt_status").toInt(), 200);
    EXPECT_FALSE(answers[0].obj.contains("currentIndex"));
    const FakeRequest &req = server.requests[0];
    EXPECT_EQ(req.headers.value("content-type"), "application/json");
    EXPECT_FALSE(req.headers.contains("cookie"));
    EXPECT_FALSE(req.target.contains('?'));
    EXPECT_EQ(req.body, QJsonDocument(kBody).toJson(QJsonDocument::Compact));
}

struct ParamReplyCase {
    const char *name;
    QByteArray body;
    int expectCode;
    int expectMembers; // members of the answer object, "htt_status" included
};

class HttparamReplyCases : public HttparamTest, public ::testing::WithParamInterface<ParamReplyCase> {};

TEST_P(HttparamReplyCases, judges_the_answer_by_its_result)
{
    const ParamReplyCase c = GetParam();
    server.handler = [&](const FakeRequest &) {
        FakeReply r;
        r.header("Content-Type", "text/plain"); // not looked at
        r.body = c.body;
        return r;
    };
    ASSERT_TRUE(helper->post_http(url("/API/Login/TransKey/Get"), QJsonObject(), &context, 170));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_TRUE(server.requests[0].body.isEmpty()); // empty object, empty body
    EXPECT_EQ(answers[0].code, c.expectCode);
    EXPECT_EQ(answers[0].obj.size(), c.expectMembers);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttparamReplyCases,
    ::testing::Values(ParamReplyCase{"success", R"({"result":"success","data":{}})", 0, 3},
                      ParamReplyCase{"failure", R"({"result":"failed","error_code":"bad"})", 1, 3},
                      ParamReplyCase{"redirect_without_location", R"({"result":"x","error_code":"http_redirect_https"})",
                                     1, 3},
                      ParamReplyCase{"truncated", R"({"result":"succ)", 1, 1},
                      ParamReplyCase{"empty", "", 1, 1}),
    [](const ::testing::TestParamInfo<ParamReplyCase> &info) { return std::string(info.param.name); });

// A device at an IPv6 address: its host goes in brackets, and the request
// reaches it.
TEST_F(HttparamTest, a_device_at_an_ipv6_address_is_reached)
{
    Ipv6Device v6;
    ASSERT_TRUE(v6.start());
    ASSERT_TRUE(helper->post_param(QStringLiteral("/API/Login/TransKey/Get"), kBody, &v6.device, 7));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    ASSERT_EQ(v6.server.requests.size(), 1);
    EXPECT_EQ(v6.server.requests[0].headers.value("host"), "[::1]:" + QByteArray::number(v6.server.serverPort()));
}

TEST_F(HttparamTest, device_demanding_https_gets_the_same_request_again_over_https)
{
    FakeDeviceServer secure(QStringLiteral("device_a"));
    ASSERT_TRUE(secure.start());
    const QString location = QStringLiteral("https://127.0.0.1:%1/API/Login/TransKey/Get").arg(secure.serverPort());
    server.handler = [&](const FakeRequest &) {
        FakeReply r = FakeReply::json(R"({"result":"failed","error_code":"http_redirect_https"})", 200);
        r.header("Location", location.toLatin1());
        return r;
    };
    secure.handler = [](const FakeRequest &) { return FakeReply::json(R"({"result":"success","key":"k"})"); };
    ASSERT_TRUE(helper->post_http(url("/API/Login/TransKey/Get"), kBody, &context, 179));
    ASSERT_TRUE(waitAnswers(1));
    settle();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].target, location);
    EXPECT_EQ(answers[0].kind, 179);
    EXPECT_EQ(answers[0].context, &context);
    ASSERT_EQ(secure.requests.size(), 1);
    EXPECT_EQ(secure.requests[0].body, QJsonDocument(kBody).toJson(QJsonDocument::Compact));
}

TEST_F(HttparamTest, redirect_to_another_host_or_to_plain_http_is_refused)
{
    FakeDeviceServer other;
    ASSERT_TRUE(other.start());
    const QStringList locations{
        QStringLiteral("https://localhost:%1/API/X").arg(other.serverPort()), // another host name
        QStringLiteral("http://127.0.0.1:%1/API/X").arg(other.serverPort()),  // not HTTPS
    };
    int next = 0;
    server.handler = [&](const FakeRequest &) {
        FakeReply r = FakeReply::json(R"({"result":"failed","error_code":"http_redirect_https"})");
        r.header("Location", locations[next++].toLatin1());
        return r;
    };
    for (int i = 0; i < locations.size(); ++i) {
        ASSERT_TRUE(helper->post_http(url("/API/X"), kBody, &context, 180));
        ASSERT_TRUE(waitAnswers(i + 1));
        EXPECT_EQ(answers[i].code, 1);
    }
    EXPECT_TRUE(other.requests.isEmpty());
}

TEST_F(HttparamTest, huge_answer_is_refused_with_a_clear_error)
{
    kvhttp::setMaxReplyBytes(4096);
    server.handler = [](const FakeRequest &) {
        return FakeReply::json("{\"result\":\"success\",\"pad\":\"" + QByteArray(100000, 'p') + "\"}");
    };
    ASSERT_TRUE(helper->post_http(url("/API/AccountRules/Get"), kBody, &context, 169));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 1);
    EXPECT_EQ(answers[0].obj.value("client_error").toString(), kvhttp::kErrReplyTooLarge);
}

TEST_F(HttparamTest, silent_peer_is_answered_with_code_two_after_fifteen_seconds)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    ASSERT_TRUE(helper->post_http(url("/Check"), QJsonObject(), &context, 2147483647));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    advanceSeconds(15);
    settle();
    EXPECT_TRUE(answers.isEmpty());
    advanceSeconds(1);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 2);
    EXPECT_TRUE(answers[0].obj.isEmpty());
    EXPECT_EQ(answers[0].target, url("/Check"));
}

TEST_F(HttparamTest, clear_emits_nothing)
{
    ASSERT_TRUE(helper->post_http(url("/Stop"), QJsonObject(), &context, 2147483647));
    helper->clear_http();
    advanceSeconds(30);
    settle();
    EXPECT_TRUE(answers.isEmpty());
}

// The shared manager (owned by the service registry) may go first at shut-down,
// taking its replies along: the helper forgets them and sends nothing more.
TEST_F(HttparamTest, the_shared_manager_going_first_leaves_nothing_to_time_out_or_clear)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    ASSERT_TRUE(helper->post_http(url("/Check"), QJsonObject(), &context, 7));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    kvhttp::setSharedManager(nullptr);
    manager.reset();
    EXPECT_FALSE(helper->post_http(url("/Again"), QJsonObject(), &context, 8));
    advanceSeconds(30);
    settle();
    helper->clear_http();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(HttparamTest, digest_challenge_is_answered_with_the_context_credentials)
{
    server.handler = [](const FakeRequest &req) {
        if (req.headers.contains("authorization"))
            return FakeReply::json(R"({"result":"success"})");
        FakeReply r;
        r.status = 401;
        r.header("WWW-Authenticate", "Digest realm=\"device\", nonce=\"n1\", qop=\"auth\"");
        return r;
    };
    ASSERT_TRUE(helper->post_http(url("/API/Recovery"), kBody, &context, 178));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[1].headers.value("authorization").contains("username=\"admin\""));
}

// ---- switch sub-device client ----

struct SubAnswer {
    int msgType;
    QJsonObject obj;
    int code;
};

class SwSubTest : public DevHttpTest {
protected:
    void SetUp() override
    {
        DevHttpTest::SetUp();
        ASSERT_TRUE(server.start());
        sub.pointAt(server, 0);
        client = std::make_unique<KvSwSubhttpObj>(&sub, nullptr);
        QObject::connect(client.get(), &KvSwSubhttpObj::HttpSubResp,
                         [this](int t, const QJsonObject &o, int c) { answers.append({t, o, c}); });
    }
    void TearDown() override
    {
        client.reset();
        DevHttpTest::TearDown();
    }
    bool waitAnswers(int n) { return wait([&] { return answers.size() >= n; }); }
    FakeDeviceServer server;
    FakeDevice sub;
    std::unique_ptr<KvSwSubhttpObj> client;
    QList<SubAnswer> answers;
};

TEST_F(SwSubTest, upgrade_session_requests_reach_their_paths)
{
    server.handler = [](const FakeRequest &) {
        FakeReply r;
        r.header("Content-Type", "text/plain"); // JSON text under another type still parses
        r.header("x-download-token", "dl-1");
        r.body = R"({"result":"success"})";
        return r;
    };
    client->postAPI(QStringLiteral("/API/Maintenance/SystemUpgrade/Token"), QJsonObject(), 0, 20);
    client->postFile(QStringLiteral("/API/Maintenance/SystemUpgrade/Upgrade"), QByteArray("IMG"), QStringLiteral("ut"),
                     1, 150);
    client->postAPI(QStringLiteral("/API/Maintenance/TransKey/Get"), QJsonObject(), 181, 20);
    ASSERT_TRUE(waitAnswers(3));
    QMap<QByteArray, FakeRequest> byPath;
    for (const FakeRequest &r : server.requests)
        byPath.insert(r.path, r);
    ASSERT_EQ(byPath.size(), 3);
    const FakeRequest token = byPath.value("/API/Maintenance/SystemUpgrade/Token");
    EXPECT_EQ(token.headers.value("content-type"), "application/json");
    EXPECT_EQ(token.headers.value("x-csrftoken"), "tok-123");
    EXPECT_EQ(token.headers.value("cookie"), "session=abc");
    EXPECT_EQ(token.headers.value("content-encoding"), "gzip");
    EXPECT_TRUE(token.target.contains('?'));
    const FakeRequest upload = byPath.value("/API/Maintenance/SystemUpgrade/Upgrade");
    EXPECT_EQ(upload.headers.value("x-upgrade-token"), "ut");
    EXPECT_EQ(upload.body, "IMG");
    EXPECT_TRUE(byPath.contains("/API/Maintenance/TransKey/Get"));
    for (const SubAnswer &a : answers) {
        EXPECT_EQ(a.code, 0) << a.msgType;
        EXPECT_EQ(a.obj.value("currentIndex").toInt(), a.msgType);
        EXPECT_EQ(a.obj.value("x-download-token").toString(), "dl-1");
    }
}

TEST_F(SwSubTest, gzip_reply_without_the_flag_is_not_inflated)
{
    server.handler = [](const FakeRequest &) {
        FakeReply r = FakeReply::json(httpObj::GzipCompress(R"({"result":"success"})"));
        r.header("Content-Encoding", "gzip");
        return r;
    };
    client->postAPI(QStringLiteral("/API/Maintenance/TransKey/Get"), QJsonObject(), 181, 20);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 1);
    EXPECT_EQ(answers[0].obj.value("htt_status").toInt(), 200);

    sub.gzip = true;
    client->postAPI(QStringLiteral("/API/Maintenance/TransKey/Get"), QJsonObject(), 181, 20);
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(answers[1].code, 0);
}

TEST_F(SwSubTest, media_only_sub_device_sends_nothing)
{
    sub.protocol = 2;
    client->postAPI(QStringLiteral("/API/Maintenance/SystemUpgrade/Token"), QJsonObject(), 0, 20);
    client->postFile(QStringLiteral("/API/Maintenance/SystemUpgrade/Upgrade"), "IMG", QStringLiteral("ut"), 1, 150);
    settle();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(SwSubTest, silent_upload_times_out_after_150_seconds)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    client->postFile(QStringLiteral("/API/Maintenance/SystemUpgrade/Upgrade"), QByteArray(100000, 'f'),
                     QStringLiteral("ut"), 1, 150);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    advanceSeconds(150);
    settle();
    EXPECT_TRUE(answers.isEmpty());
    advanceSeconds(1);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 2);
    EXPECT_EQ(answers[0].msgType, 1);
    EXPECT_TRUE(answers[0].obj.isEmpty());
}

TEST_F(SwSubTest, deleting_the_client_with_requests_pending_emits_nothing)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    client->postAPI(QStringLiteral("/API/Maintenance/SystemUpgrade/Token"), QJsonObject(), 0, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    client.reset();
    advanceSeconds(60);
    settle();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(SwSubTest, the_shared_manager_going_first_leaves_nothing_to_time_out)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    client->postAPI(QStringLiteral("/API/Maintenance/SystemUpgrade/Token"), QJsonObject(), 0, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    kvhttp::setSharedManager(nullptr);
    manager.reset();
    client->postAPI(QStringLiteral("/API/Maintenance/SystemUpgrade/Token"), QJsonObject(), 1, 20);
    advanceSeconds(60);
    settle();
    client.reset();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(SwSubTest, changed_certificate_of_sub_device_is_refused)
{
    FakeDeviceServer secure(QStringLiteral("device_a"));
    ASSERT_TRUE(secure.start());
    sub.pointAt(secure, 1);
    client->postAPI(QStringLiteral("/API/Maintenance/TransKey/Get"), QJsonObject(), 181, 20);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    secure.useCertificate(QStringLiteral("device_b"));
    kvhttp::clearConnections(manager.get());
    client->postAPI(QStringLiteral("/API/Maintenance/TransKey/Get"), QJsonObject(), 181, 20);
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(answers[1].code, 1);
    EXPECT_EQ(answers[1].obj.value("client_error").toString(), kvhttp::kErrCertificateChanged);
    EXPECT_EQ(secure.requests.size(), 1);
}

} // namespace
