// Wrapper tools against real peers: the HTTP client session against a local
// Python HTTP server (success, failure status, network error, session
// headers, GET and POST), and, on a logged-in simulated device, async JSON
// query and set, simple commands, temporary-parameter queries, parameter
// import and export.
#include "ApiSim.h"
#include "WrapperTestDevice.h"
#include "wrap_test_util.h"

#include "KvNet.h"
#include "KvNetMsg.h"
#include "KvTestSupport.h"
#include "kv_sdk_wrapper.h"
#include "param_router.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>

KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::wait_until;

namespace {

// The peer of tools_http_peer.py; it prints its port first.
class HttpPeer {
public:
    HttpPeer()
    {
        proc_.setProgram(kvtest::systemPython());
        proc_.setArguments({kvtest::sourceDir() + "/kvAdapter/tools_http_peer.py"});
        proc_.start();
        port_ = uint16_t(kvtest::readFirstLine(proc_, kvwraptest::wait_ms).toUInt());
    }
    ~HttpPeer()
    {
        proc_.kill();
        proc_.waitForFinished(kvtest::deadlineMs(kvwraptest::wait_ms));
    }
    std::string url(const char *path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    uint16_t port() const { return port_; }

private:
    QProcess proc_;
    uint16_t port_ = 0;
};

using kvwraptest::parse;

std::string request_text(const std::string &url, const char *method, const char *body)
{
    Json::Value v;
    v["url"] = url;
    if (method)
        v["http_method"] = method;
    if (body)
        v["post_data"] = body;
    return Json::writeString(Json::StreamWriterBuilder(), v);
}

// Runs one request and returns the outcome text (empty when none came).
std::string run(const std::string &json)
{
    kvwraptest::TextLog log;
    http_client_param p{};
    p.json = json.c_str();
    p.callback = [](const char *text, void *user) { static_cast<kvwraptest::TextLog *>(user)->add(text); };
    p.user = &log;
    void *session = kv_start_http_client(&p);
    EXPECT_NE(session, nullptr);
    if (!session)
        return std::string();
    EXPECT_TRUE(wait_until([&] { return log.size() == 1; }));
    EXPECT_EQ(kv_stop_http_client(session), 0);
    const auto texts = log.texts();
    return texts.empty() ? std::string() : texts[0];
}

TEST(ToolsHttpClient, outcomes_of_the_exchange)
{
    HttpPeer peer;
    ASSERT_NE(peer.port(), 0);
    struct Row {
        const char *path;
        const char *status;
        int code;
        const char *body;
        bool session_headers;
    };
    const Row rows[] = {
        {"/token", "success", 200, "{\"result\":\"ok\"}", true},
        {"/plain", "success", 200, "{\"result\":\"plain\"}", false},
        {"/missing", "fail", 404, "", false},
        {"/empty", "unknown error", 200, "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const Json::Value out = parse(run(request_text(peer.url(row.path), "get", nullptr)));
        EXPECT_EQ(out["status"].asString(), row.status);
        EXPECT_EQ(out["http_code"].asInt(), row.code);
        EXPECT_EQ(out["http_body"].asString(), row.body);
        EXPECT_EQ(out.isMember("token"), row.session_headers);
        EXPECT_EQ(out.isMember("cookie"), row.session_headers);
        if (row.session_headers) {
            EXPECT_EQ(out["token"].asString(), "tok-7");
            EXPECT_NE(out["cookie"].asString().find("session=abc"), std::string::npos);
        }
    }
}

TEST(ToolsHttpClient, method_and_body_reach_the_server)
{
    HttpPeer peer;
    ASSERT_NE(peer.port(), 0);
    struct Row {
        const char *method;
        const char *body;
        const char *seen_method;
        const char *seen_body;
    };
    const Row rows[] = {
        {"get", "ignored", "GET", ""},
        {"GET", "{\"a\":1}", "POST", "{\"a\":1}"},   // only the exact "get" is a GET
        {nullptr, nullptr, "POST", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.method ? row.method : "(none)");
        const Json::Value out = parse(run(request_text(peer.url("/echo"), row.method, row.body)));
        ASSERT_EQ(out["status"].asString(), "success");
        const Json::Value seen = parse(out["http_body"].asString());
        EXPECT_EQ(seen["method"].asString(), row.seen_method);
        EXPECT_EQ(seen["body"].asString(), row.seen_body);
    }
}

TEST(ToolsHttpClient, network_error_reports_its_message_and_code_0)
{
    const kvtest::RefusingPort refusing;
    const uint16_t port = refusing.port();
    ASSERT_NE(port, 0);
    const Json::Value out =
        parse(run(request_text("http://127.0.0.1:" + std::to_string(port) + "/token", "get", nullptr)));
    EXPECT_EQ(out["http_code"].asInt(), 0);
    EXPECT_NE(out["status"].asString(), "success");
    EXPECT_NE(out["status"].asString(), "fail");
    EXPECT_FALSE(out["status"].asString().empty());
    EXPECT_EQ(out["http_body"].asString(), "");
}

TEST(ToolsHttpClient, no_report_reaches_the_caller_after_stop)
{
    HttpPeer peer;
    ASSERT_NE(peer.port(), 0);
    kvwraptest::TextLog log;
    const std::string json = request_text(peer.url("/slow"), "get", nullptr);
    http_client_param p{};
    p.json = json.c_str();
    p.callback = [](const char *text, void *user) { static_cast<kvwraptest::TextLog *>(user)->add(text); };
    p.user = &log;
    void *session = kv_start_http_client(&p);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(kv_stop_http_client(session), 0);
    // The answer would come after half a second; nothing may arrive.
    EXPECT_FALSE(wait_until([&] { return log.size() > 0; }, 1200));
}

// ---------------------------------------------------------------------------
// On a logged-in device.

constexpr uint16_t main_json_list = 710;

struct JsonAnswers {
    std::mutex mutex;
    std::vector<std::string> texts;
    static void on_text(const char *text, int length, void *user)
    {
        auto *a = static_cast<JsonAnswers *>(user);
        std::lock_guard<std::mutex> lock(a->mutex);
        a->texts.emplace_back(text ? std::string(text, std::size_t(length)) : std::string("(null)"));
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
};

using kvwraptest::received_of;

TEST(ToolsDevice, async_json_query_and_set_answers_and_stop)
{
    kvwraptest::WrapperTestDevice dev;
    dev.sim().on(main_json_list, [](const devsim::Received &msg, devsim::Link &) {
        const std::string reply = "{\"echo\":" + std::string(msg.payload.begin(), msg.payload.end()) + "}";
        return devsim::Action::answer(msg, 0, std::vector<uint8_t>(reply.begin(), reply.end()));
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();

    JsonAnswers answers;
    const std::string query = "{\"q\":1}";
    async_query_json_param q{};
    q.message = main_json_list;
    q.json = query.c_str();
    q.json_length = uint32_t(query.size());
    q.callback = JsonAnswers::on_text;
    q.user = &answers;
    const int seq = kv_start_async_query_json(h, &q);
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(wait_until([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.texts[0], "{\"echo\":{\"q\":1}}");
    EXPECT_EQ(kv_stop_async_json(h, reinterpret_cast<void *>(std::intptr_t(seq))), 0);

    const std::string set = "{\"s\":2}";
    async_set_json_param s{};
    s.message = main_json_list;
    s.json = set.c_str();
    s.json_length = uint32_t(set.size());
    s.callback = JsonAnswers::on_text;
    s.user = &answers;
    const int seq2 = kv_start_async_set_json(h, &s);
    ASSERT_GT(seq2, seq);
    ASSERT_TRUE(wait_until([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.texts[1], "{\"echo\":{\"s\":2}}");
    EXPECT_EQ(kv_stop_async_json(h, reinterpret_cast<void *>(std::intptr_t(seq2))), 0);
    EXPECT_EQ(kv_stop_async_json(h, nullptr), -5);
}

TEST(ToolsDevice, simple_command_and_temporary_query)
{
    kvwraptest::WrapperTestDevice dev;
    dev.sim().on(640, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, std::vector<uint8_t>(12, 0x5C));
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();

    std::vector<uint8_t> buffer = devsim::sized_record(12, 0x21);
    simple_command_param cmd{};
    cmd.command = 630;
    cmd.param = 5;
    cmd.data = buffer.data();
    cmd.data_length = int32_t(buffer.size());
    EXPECT_EQ(kv_send_simple_command(h, &cmd), 0);
    ASSERT_TRUE(wait_until([&] { return !received_of(dev.sim(), 630).empty(); }));
    const devsim::Received sent = received_of(dev.sim(), 630).back();
    EXPECT_EQ(sent.head.sub, 5);
    ASSERT_EQ(sent.payload.size(), 16u);
    EXPECT_EQ(kvnet::get_u32(sent.payload.data()), 12u);

    // The list goes out only with a size above 0.
    uint8_t list[3] = {7, 8, 9};
    uint8_t area[8] = {};
    struct Row {
        int32_t list_length;
        std::vector<uint8_t> payload;
    };
    const Row rows[] = {{0, {}}, {-3, {}}, {3, {7, 8, 9}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.list_length);
        std::memset(area, 0, sizeof area);
        simple_command_param q{};
        q.command = 640;
        q.param = 1;
        q.list = list;
        q.list_length = row.list_length;
        q.data = area;
        q.data_length = sizeof area;
        const std::size_t before = received_of(dev.sim(), 640).size();
        EXPECT_EQ(kv_query_simple_command(h, &q), 0);
        const auto all = received_of(dev.sim(), 640);
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.back().payload, row.payload);
        // The answer lands in the caller's area, cut to its size.
        EXPECT_EQ(area[7], 0x5C);
    }
}

TEST(ToolsDevice, simple_command_on_a_device_without_connection_sends_nothing)
{
    void *h = kv_create_device();
    ASSERT_NE(h, nullptr);
    uint8_t data[8] = {8, 0, 0, 0};
    simple_command_param cmd{};
    cmd.command = 630;
    cmd.data = data;
    cmd.data_length = sizeof data;
    EXPECT_EQ(kv_send_simple_command(h, &cmd), 0);
    EXPECT_EQ(kv_query_simple_command(h, &cmd), 0);
    async_query_json_param q{};
    EXPECT_EQ(kv_start_async_query_json(h, &q), 0);
    EXPECT_EQ(kv_stop_async_json(h, reinterpret_cast<void *>(5)), -1);
    remote_import_param im{};
    im.device = h;
    im.data = data;
    im.length = sizeof data;
    EXPECT_EQ(kv_remote_import(&im), -1);
    im.data = nullptr;
    EXPECT_EQ(kv_remote_import(&im), -14);
    im.data = data;
    im.length = -1;
    EXPECT_EQ(kv_remote_import(&im), -14);
    im.length = int32_t(KvNetImportDataCapacity) + 1;
    EXPECT_EQ(kv_remote_import(&im), -14);
    remote_export_param ex{};
    ex.device = h;
    EXPECT_EQ(kv_remote_export(&ex), -1);
    kv_destroy_device(h);
}

struct ChunkLog {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> chunks;
    static void on_chunk(const void *data, uint32_t length, void *user)
    {
        auto *c = static_cast<ChunkLog *>(user);
        std::lock_guard<std::mutex> lock(c->mutex);
        const auto *p = static_cast<const uint8_t *>(data);
        c->chunks.emplace_back(p, p + (p ? length : 0));
    }
};

TEST(ToolsDevice, parameter_export_and_import)
{
    kvwraptest::WrapperTestDevice dev;
    devsim::TransferSim transfer(dev.sim());
    transfer.set_payload({10, 20, 30});
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();

    ChunkLog chunks;
    remote_export_param ex{};
    ex.device = h;
    ex.callback = ChunkLog::on_chunk;
    ex.user = &chunks;
    EXPECT_EQ(kv_remote_export(&ex), 0);
    ASSERT_EQ(chunks.chunks.size(), 1u);
    EXPECT_EQ(chunks.chunks[0], (std::vector<uint8_t>{10, 20, 30}));
    transfer.set_open_ack(50);
    EXPECT_EQ(kv_remote_export(&ex), -1);
    EXPECT_EQ(chunks.chunks.size(), 1u);

    transfer.set_open_ack(0);
    std::vector<uint8_t> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    remote_import_param im{};
    im.device = h;
    im.data = data.data();
    im.length = int32_t(data.size());
    EXPECT_EQ(kv_remote_import(&im), 0);
    const auto imports = transfer.imports();
    ASSERT_EQ(imports.size(), 2u);
    ASSERT_EQ(imports[1].payload.size(), data.size() + 40);
    EXPECT_EQ(kvnet::get_u32(imports[1].payload.data()), uint32_t(data.size() + 40));
    EXPECT_EQ(kvnet::get_u32(imports[1].payload.data() + 4), uint32_t(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), imports[1].payload.begin() + 40));
    transfer.set_block_ack(3);
    EXPECT_EQ(kv_remote_import(&im), -1);
}

TEST(ToolsDevice, parameter_query_of_a_logged_in_device_without_page_classes)
{
    kvwraptest::WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    // A number whose page class does not exist yet (none once every class is built).
    const auto &table = param_page_table();
    const auto unbuilt = std::find_if(table.begin(), table.end(), [](const auto &row) { return !row.make; });
    if (unbuilt == table.end())
        return;
    const std::string number = std::to_string(unbuilt->message);
    char buffer[64];
    EXPECT_EQ(kv_query_param(h, ("{\"message\":" + number + ",\"type\":1000,\"data\":\"\"}").c_str(), buffer,
                             sizeof buffer),
              -11)
        << unbuilt->page_class;
    EXPECT_EQ(kv_set_param(h, ("{\"message\":" + number + ",\"type\":801}").c_str(), "{}"), -11);
}

} // namespace
