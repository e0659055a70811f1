// The one-request HTTP client handle against the scripted HTTP peer: the
// method and body, session fields, the report for success, failure, empty
// bodies and time-outs, and the stop that silences a late report.
#include "http_client_handle.h"
#include "KvNetSessions.h"
#include "kv_json.h"
#include "media_http_peer_util.h"
#include "media_session_util.h"

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace mediatest;

namespace {

struct Reports {
    std::mutex mutex;
    std::vector<std::string> texts;
    static void on_report(const KvNetHttpClientInfoReport *r)
    {
        auto *s = static_cast<Reports *>(r->user_data);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->texts.emplace_back(r->json);
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
    Json::Value first()
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value v;
        if (!texts.empty())
            kvnet::parse_json(texts[0], v);
        return v;
    }
};

KvNetHttpClientInfo request(Reports &r, const std::string &url)
{
    static thread_local std::string keep;
    keep = url;
    KvNetHttpClientInfo i{};
    i.url = keep.c_str();
    i.callback = &Reports::on_report;
    i.user_data = &r;
    return i;
}

std::string base(const HttpPeer &p) { return "http://127.0.0.1:" + std::to_string(p.port()); }

const char *const script = R"({
  "/api/ok?x=1": {"status": 200, "body": "{\"result\":\"success\"}",
                  "headers": {"Set-Cookie": "session=77", "X-csrftoken": "tok-9"}},
  "/api/cookie-only": {"status": 200, "body": "x", "headers": {"Set-Cookie": "session=77"}},
  "/api/missing": {"status": 404, "body": "not here"},
  "/api/empty": {"status": 200, "body": ""},
  "/api/slow": {"status": 200, "body": "late", "delay": 3}
})";

TEST(HttpClientHandle, post_success_reports_body_token_and_cookie)
{
    HttpPeer peer(script);
    Reports r;
    KvNetHttpClientInfo i = request(r, base(peer) + "/api/ok?x=1#frag");
    i.is_post = 1;
    i.post_data = R"({"a":1})";
    i.cookie = "c=1";
    i.csrf_token = "t-1";
    i.user = "admin";
    i.password = "secret";
    i.burn_token = "burn";
    i.order_device_id = 42;
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    KvNetStopHttpClient(&h);
    EXPECT_EQ(h, nullptr);
    const Json::Value v = r.first();
    EXPECT_EQ(v["status"].asString(), "success");
    EXPECT_EQ(v["http_code"].asInt(), 200);
    EXPECT_EQ(v["http_body"].asString(), R"({"result":"success"})");
    EXPECT_EQ(v["token"].asString(), "tok-9");
    EXPECT_EQ(v["cookie"].asString(), "session=77");
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "POST");
    EXPECT_EQ(reqs[0]["path"].asString(), "/api/ok?x=1");
    EXPECT_EQ(reqs[0]["body"].asString(), R"({"a":1})");
    EXPECT_EQ(reqs[0]["headers"]["Cookie"].asString(), "c=1");
    EXPECT_EQ(reqs[0]["headers"]["X-csrftoken"].asString(), "t-1");
    EXPECT_EQ(reqs[0]["headers"]["x-burn-token"].asString(), "burn");
    EXPECT_EQ(reqs[0]["headers"]["x_order_device_id"].asString(), "42");
    // The report is the stream writer's default layout: tab indents, sorted keys.
    EXPECT_NE(r.texts[0].find("\n\t\"cookie\""), std::string::npos);
}

struct ReportCase {
    const char *name;
    const char *path;
    char is_post;
    const char *status;
    int code;
    const char *body;
    bool session_keys;
};

class HttpReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(HttpReportTest, reports_the_outcome)
{
    const ReportCase c = GetParam();
    HttpPeer peer(script);
    Reports r;
    KvNetHttpClientInfo i = request(r, base(peer) + c.path);
    i.is_post = c.is_post;
    i.post_data = "ignored unless posting";
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    KvNetStopHttpClient(&h);
    const Json::Value v = r.first();
    EXPECT_EQ(v["status"].asString(), c.status);
    EXPECT_EQ(v["http_code"].asInt(), c.code);
    EXPECT_EQ(v["http_body"].asString(), c.body);
    EXPECT_EQ(v.isMember("token"), c.session_keys);
    EXPECT_EQ(v.isMember("cookie"), c.session_keys);
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), c.is_post == 1 ? "POST" : "GET");
    if (c.is_post != 1) {
        EXPECT_EQ(reqs[0]["body"].asString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HttpReportTest,
                         ::testing::Values(ReportCase{"get_when_is_post_is_2", "/api/ok?x=1", 2, "success", 200,
                                                      R"({"result":"success"})", true},
                                           ReportCase{"not_found", "/api/missing", 0, "fail", 404, "", false},
                                           ReportCase{"empty_body", "/api/empty", 1, "unknown error", 200, "", false},
                                           ReportCase{"cookie_without_token", "/api/cookie-only", 0, "success", 200,
                                                      "x", false}),
                         [](const ::testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.name); });

TEST(HttpClientHandle, a_read_time_out_is_reported_with_code_0)
{
    HttpPeer peer(script);
    Reports r;
    KvNetHttpClientInfo i = request(r, base(peer) + "/api/slow");
    i.request_timeout = 1;
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    KvNetStopHttpClient(&h);
    EXPECT_EQ(r.first()["status"].asString(), "read_timeout");
    EXPECT_EQ(r.first()["http_code"].asInt(), 0);
}

TEST(HttpClientHandle, time_outs_beyond_an_hour_are_taken_and_the_request_runs)
{
    HttpPeer peer(script);
    Reports r;
    KvNetHttpClientInfo i = request(r, base(peer) + "/api/ok?x=1");
    i.connect_timeout = 100000;
    i.request_timeout = 0xFFFFFFFFu;
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    KvNetStopHttpClient(&h);
    EXPECT_EQ(r.first()["status"].asString(), "success");
}

TEST(HttpClientHandle, a_refused_connection_is_reported_with_code_0)
{
    Reports r;
    const kvtest::RefusingPort refusing;
    const quint16 port = refusing.port();
    ASSERT_NE(port, 0);
    KvNetHttpClientInfo i = request(r, "http://127.0.0.1:" + std::to_string(port) + "/x");
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    KvNetStopHttpClient(&h);
    EXPECT_EQ(r.first()["status"].asString(), "connect_err");
    EXPECT_EQ(r.first()["http_code"].asInt(), 0);
}

TEST(HttpClientHandle, stop_before_the_reply_silences_the_report)
{
    HttpPeer peer(script);
    Reports r;
    KvNetHttpClientInfo i = request(r, base(peer) + "/api/slow");
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return peer.requests().size() == 1; }));
    KvNetStopHttpClient(&h);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(r.size(), 0u);
}

TEST(HttpClientHandle, refuses_missing_fields)
{
    Reports r;
    EXPECT_EQ(KvNetStartHttpClient(nullptr), nullptr);
    KvNetHttpClientInfo i = request(r, "http://127.0.0.1:1/x");
    i.callback = nullptr;
    EXPECT_EQ(KvNetStartHttpClient(&i), nullptr);
    i = request(r, "http://127.0.0.1:99999/x");
    EXPECT_EQ(KvNetStartHttpClient(&i), nullptr);
    i.url = nullptr;
    EXPECT_EQ(KvNetStartHttpClient(&i), nullptr);
    void *none = nullptr;
    KvNetStopHttpClient(&none);
    KvNetStopHttpClient(nullptr);
    EXPECT_EQ(r.size(), 0u);
}

struct UrlCase {
    const char *url;
    bool https;
    int port;
    const char *target;
};

class UrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, scheme_port_and_target)
{
    kvnet::http_target t;
    ASSERT_TRUE(kvnet::parse_client_url(GetParam().url, t));
    EXPECT_EQ(t.https, GetParam().https);
    EXPECT_EQ(t.port, GetParam().port);
    EXPECT_EQ(t.target, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlTest,
    ::testing::Values(UrlCase{"http://dev.local/a/b", false, 80, "/a/b"},
                      UrlCase{"HTTP://dev.local/a", true, 443, "/a"},
                      UrlCase{"https://dev.local:8443/x?y=1", true, 8443, "/x?y=1"},
                      UrlCase{"http://10.0.0.2:8080/p/q?r=s#frag", false, 8080, "/p/q?r=s"},
                      UrlCase{"http://10.0.0.2:/p", false, 80, "/p"},
                      UrlCase{"http://10.0.0.2", false, 80, "/"},
                      UrlCase{"ftp://10.0.0.2/p", true, 443, "/p"}));

// The host to connect to is the address alone: an IPv6 one without the
// brackets the URL writes it in, where "[::1]" went to the resolver.
TEST(HttpClientUrl, an_ipv6_host_is_taken_without_its_brackets)
{
    const struct {
        const char *url;
        const char *host;
    } rows[] = {{"http://[::1]:8080/x", "::1"}, {"https://[2001:db8::7]/a", "2001:db8::7"},
                {"http://10.0.0.2:8080/p", "10.0.0.2"}, {"http://dev.local/a", "dev.local"}};
    for (const auto &r : rows) {
        kvnet::http_target t;
        ASSERT_TRUE(kvnet::parse_client_url(r.url, t)) << r.url;
        EXPECT_EQ(t.host, r.host) << r.url;
    }
}

// A device's HTTP client at an IPv6 address reaches it.
TEST(HttpClientHandle, a_device_at_an_ipv6_address_is_reached)
{
    HttpPeer peer(script, "::1");
    ASSERT_NE(peer.port(), 0);
    Reports r;
    KvNetHttpClientInfo i = request(r, "http://[::1]:" + std::to_string(peer.port()) + "/api/ok?x=1");
    void *h = KvNetStartHttpClient(&i);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    KvNetStopHttpClient(&h);
    EXPECT_EQ(r.first()["http_code"].asInt(), 200) << r.first().toStyledString();
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["headers"]["Host"].asString(), "[::1]");
}

} // namespace

namespace {

// Sessions on a connection logged in over HTTP whose stream key cannot be
// fetched: each pass ends with its closing code and the sessions stop cleanly.
TEST(HttpRouteSessions, a_failed_key_fetch_ends_each_pass_with_the_closing_code)
{
    HttpPeer peer(R"({"/API/Web/Get_Private_Key": {"status": 404, "body": ""}})");
    kvnet::DevConnection conn;
    kvnet::login_info info;
    info.protocol = "http";
    info.ip = "127.0.0.1";
    info.port = peer.port();
    info.cookie = "session=1";
    info.token = "tok";
    conn.UpdateLoginState(1, &info);

    Sink live, play, talk;
    KvNetPreviewParam lp{};
    lp.auto_reconnect = 1;
    lp.data_callback = &Sink::on_frame;
    lp.status_callback = &Sink::on_status;
    lp.user = &live;
    void *lh = KvNetStartPreviewV1(&conn, &lp);
    ASSERT_NE(lh, nullptr);
    KvNetRecordPlayParamEx pp{};
    pp.data_callback = &Sink::on_record_frame;
    pp.status_callback = &Sink::on_status;
    pp.user = &play;
    void *ph = KvNetStartRecordPlayV2(&conn, &pp);
    ASSERT_NE(ph, nullptr);
    KvNetDualtalkParam tp{};
    tp.data_callback = &Sink::on_frame;
    tp.status_callback = &Sink::on_status;
    tp.user = &talk;
    void *th = KvNetStartDualtalk(&conn, &tp);
    ASSERT_NE(th, nullptr);

    EXPECT_TRUE(wait_until([&] { return live.count(KvNetMsgPreviewStreamClosed) >= 2; }));
    EXPECT_TRUE(wait_until([&] { return play.count(KvNetMsgRecordPlayClosed) >= 2; }));
    EXPECT_TRUE(wait_until([&] { return talk.count(KvNetMsgDualtalkClosed) == 1; }));
    KvNetStopPreview(&conn, &lh);
    KvNetStopRecordPlay(&ph);
    KvNetStopDualtalk(&th);
    EXPECT_EQ(live.frame_count(), 0u);
    EXPECT_EQ(live.count(KvNetMsgPreviewOpenStream), 0);
    // Talk never reopens.
    EXPECT_EQ(talk.count(KvNetMsgDualtalkClosed), 1);
    EXPECT_GE(peer.requests().size(), 4u);
}

} // namespace
