// Wrapper tools without a device: the parameter page router (operation per
// type, results, buffer limits, per-page serialisation), the P2P services
// (type codes, records, reports, results with the network SDK of this
// system), the HTTP client's request record and the null-handle results.
#include "CParamBase.h"
#include "kv_wrapper_http_client.h"
#include "p2p_tunnel.h"
#include "param_router.h"

#include "kv_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

CKvDevice *fake_device()
{
    static int marker = 0;
    return reinterpret_cast<CKvDevice *>(&marker);
}

// A page that records which operation ran, with which device.
class RecordingPage : public CParamBase {
public:
    std::string answer = "{\"ok\":1}";
    int save = 1;
    std::string last;
    CKvDevice *device_seen = nullptr;

    std::string QueryAll(bool defaults) override { return note(defaults ? "QueryAll(true)" : "QueryAll(false)"); }
    std::string QueryAll(std::string data) override { return note("QueryAll(" + data + ")"); }
    std::string GetAll() override { return note("GetAll"); }
    std::string QueryOne(int ch) override { return note("QueryOne(" + std::to_string(ch) + ")"); }
    std::string QueryAll2() override { return note("QueryAll2"); }
    int SaveAll(std::string data) override { return saved("SaveAll(" + data + ")"); }
    int SaveOne(int ch, std::string data) override { return saved("SaveOne(" + std::to_string(ch) + "," + data + ")"); }
    int ModifyPassword(std::string data) override { return saved("ModifyPassword(" + data + ")"); }

private:
    std::string note(const std::string &call)
    {
        last = call;
        device_seen = m_device;
        return answer;
    }
    int saved(const std::string &call)
    {
        last = call;
        device_seen = m_device;
        return save;
    }
};

std::string request(int message, long long type, const char *data = nullptr)
{
    Json::Value v;
    v["message"] = message;
    v["type"] = Json::Int64(type);
    if (data)
        v["data"] = data;
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

struct RouterFixture : ::testing::Test {
    RecordingPage *page = nullptr;
    std::atomic<int> made{0};
    std::unique_ptr<param_router> router;
    void SetUp() override
    {
        std::vector<param_router::page_row> table = {
            {573, "RecordingPage", [this] {
                 ++made;
                 auto p = std::make_unique<RecordingPage>();
                 page = p.get();
                 return std::unique_ptr<CParamBase>(std::move(p));
             }},
            // A second row for the same number: the first page stays.
            {573, "Other", [] { return std::unique_ptr<CParamBase>(new RecordingPage()); }},
            {701, "BasePage", [] { return std::make_unique<CParamBase>(); }},
            {702, "Missing", param_router::factory()},
        };
        router = std::make_unique<param_router>(std::move(table));
    }
    // The fake device's page of 573: each device gets its own on first use.
    RecordingPage &devicePage()
    {
        if (!page) {
            char buffer[64];
            router->query(fake_device(), request(573, 0).c_str(), buffer, sizeof buffer);
        }
        return *page;
    }
};

TEST_F(RouterFixture, query_types_call_the_matching_page_operation)
{
    struct Row {
        long long type;
        const char *call;   // null: no operation
        int result;
    };
    const Row rows[] = {
        {0, "QueryOne(0)", 0},          {254, "QueryOne(254)", 0}, {255, nullptr, -1},
        {256, nullptr, -1},             {300, nullptr, -1},        {400, nullptr, -1},
        {600, nullptr, -1},             {900, "QueryAll(xyz)", 0}, {1000, "QueryAll(false)", 0},
        {1100, "QueryAll2", 0},         {1200, "QueryAll(true)", 0}, {1300, "GetAll", 0},
        {-1, nullptr, -1},
    };
    char buffer[64];
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        router->fill();
        devicePage().last.clear();
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(router->query(fake_device(), request(573, row.type, "xyz").c_str(), buffer, sizeof buffer),
                  row.result);
        EXPECT_EQ(page->last, row.call ? row.call : "");
        if (row.result == 0) {
            EXPECT_STREQ(buffer, "{\"ok\":1}");
            EXPECT_EQ(page->device_seen, fake_device());
        } else {
            EXPECT_EQ(buffer[0], 'Z'); // nothing written
        }
    }
    EXPECT_EQ(made.load(), 1);
}

TEST_F(RouterFixture, page_answers_map_to_results)
{
    router->fill();
    char buffer[16];
    devicePage().answer = "err";
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), buffer, sizeof buffer), -1);
    page->answer = "no_right";
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), buffer, sizeof buffer), -18);
    page->answer = "";
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), buffer, sizeof buffer), -6);
    // Exactly the buffer size minus one fits; the buffer size does not.
    page->answer = std::string(sizeof buffer - 1, 'a');
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), buffer, sizeof buffer), 0);
    EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1);
    std::memset(buffer, 'Z', sizeof buffer);
    page->answer = std::string(sizeof buffer, 'b');
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), buffer, sizeof buffer), -6);
    EXPECT_EQ(buffer[0], 'Z');
    page->answer = "{}";
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), nullptr, 0), -6);
}

TEST_F(RouterFixture, requests_refused_before_any_page_is_called)
{
    char buffer[16];
    struct Row {
        const char *name;
        CKvDevice *device;
        std::string text;
        int result;
    };
    const Row rows[] = {
        {"null device before parsing", nullptr, "not json", -4},
        {"array", fake_device(), "[573, 1000]", -3},
        {"not json", fake_device(), "{\"message\":", -3},
        {"message not a number", fake_device(), "{\"message\":\"573\",\"type\":1000}", -3},
        {"type not a number", fake_device(), "{\"message\":573,\"type\":true}", -3},
        {"data not a text", fake_device(), "{\"message\":573,\"type\":900,\"data\":{}}", -3},
        {"unknown number", fake_device(), request(999, 1000), -11},
        {"number without its page class", fake_device(), request(702, 1000), -11},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(router->query(row.device, row.text.c_str(), buffer, sizeof buffer), row.result);
        EXPECT_EQ(router->set(row.device, row.text.c_str(), "{}"), row.result);
    }
    EXPECT_TRUE(page == nullptr || page->last.empty());
}

TEST_F(RouterFixture, set_types_and_page_results)
{
    router->fill();
    devicePage();
    struct Row {
        long long type;
        int page_result;
        const char *call;
        int result;
    };
    const Row rows[] = {
        {3, 1, "SaveOne(3,{\"v\":1})", 0},     {254, 2, "SaveOne(254,{\"v\":1})", -18},
        {800, 1, "ModifyPassword({\"v\":1})", 0}, {2000, 0, "SaveAll({\"v\":1})", -1},
        {2000, 7, "SaveAll({\"v\":1})", -1},   {255, 1, nullptr, -1},
        {900, 1, nullptr, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        page->last.clear();
        page->save = row.page_result;
        EXPECT_EQ(router->set(fake_device(), request(573, row.type).c_str(), "{\"v\":1}"), row.result);
        EXPECT_EQ(page->last, row.call ? row.call : "");
    }
    // Operations no page overrides keep the base answers.
    EXPECT_EQ(router->set(fake_device(), request(701, 801).c_str(), "{}"), 0);
    EXPECT_EQ(router->set(fake_device(), request(701, 2000).c_str(), "{}"), 0);
    char buffer[16];
    EXPECT_EQ(router->query(fake_device(), request(701, 400).c_str(), buffer, sizeof buffer), -1);
    EXPECT_EQ(router->query(fake_device(), request(701, 1000).c_str(), buffer, sizeof buffer), -1);
}

TEST_F(RouterFixture, after_clear_every_number_answers_minus_11_for_good)
{
    router->fill();
    devicePage();
    router->clear();
    router->fill();
    char buffer[16];
    EXPECT_EQ(router->query(fake_device(), request(573, 1000).c_str(), buffer, sizeof buffer), -11);
    EXPECT_EQ(made.load(), 1);
}

// Calls on one device's page never overlap; calls on two pages may.
class SlowPage : public CParamBase {
public:
    explicit SlowPage(std::atomic<int> &inside, std::atomic<int> &most) : inside_(inside), most_(most) {}
    std::string QueryAll(bool) override
    {
        const int now = ++inside_;
        int seen = most_.load();
        while (now > seen && !most_.compare_exchange_weak(seen, now)) {
        }
        // Long enough for another call to arrive meanwhile; bounded.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (inside_.load() < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside_;
        return "{}";
    }

private:
    std::atomic<int> &inside_;
    std::atomic<int> &most_;
};

TEST(ParamRouter, calls_on_one_page_are_serialised_and_different_pages_run_together)
{
    for (bool same_page : {true, false}) {
        SCOPED_TRACE(same_page ? "same page" : "two pages");
        std::atomic<int> inside{0};
        std::atomic<int> most{0};
        param_router router({{1, "A", [&] { return std::make_unique<SlowPage>(inside, most); }},
                             {2, "B", [&] { return std::make_unique<SlowPage>(inside, most); }}});
        auto call = [&](int message) {
            char buffer[16];
            EXPECT_EQ(router.query(fake_device(), request(message, 1000).c_str(), buffer, sizeof buffer), 0);
        };
        std::thread a(call, 1);
        std::thread b(call, same_page ? 1 : 2);
        a.join();
        b.join();
        EXPECT_EQ(most.load(), same_page ? 1 : 2);
    }
}

TEST(ParamRouter, global_table_lists_94_numbers_and_answers_minus_11_without_page_classes)
{
    const auto &table = param_page_table();
    EXPECT_EQ(table.size(), 94u);
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].message, table[i].message);
    int dummy = 0;
    char buffer[32];
    EXPECT_EQ(kv_query_param(nullptr, "{", buffer, sizeof buffer), -4);
    EXPECT_EQ(kv_query_param(&dummy, "[1]", buffer, sizeof buffer), -3);
    // A number whose page class does not exist yet (none once every class is built).
    const auto unbuilt = std::find_if(table.begin(), table.end(), [](const auto &row) { return !row.make; });
    if (unbuilt != table.end()) {
        EXPECT_EQ(kv_query_param(&dummy, request(unbuilt->message, 1000).c_str(), buffer, sizeof buffer), -11)
            << unbuilt->page_class;
    }
    EXPECT_EQ(kv_set_param(&dummy, request(999, 2000).c_str(), "{}"), -11);
    EXPECT_EQ(kv_set_param(nullptr, request(508, 2000).c_str(), "{}"), -4);
}

// ---------------------------------------------------------------------------
// P2P services.

TEST(P2pTunnel, type_codes_of_tunnel_and_status_check)
{
    struct Row {
        const char *text;
        int tunnel;
        int status;
    };
    const Row rows[] = {{"ip", 0, 0},     {"id", 1, 1},          {"tutk", 2, 2},        {"mirad", 4, 4},
                        {"B02", 4, 4},    {"vv", 5, 5},          {"kvvv", 7, 7},        {"velmor", 10, 10},
                        {"A02", 10, 10},  {"quarn qn", 11, 11},  {"B03", 11, 11},       {"ombry", 21, 21},
                        {"ddns", 23, 23}, {"RUV", 14, 0},        {"shangyun v2", 9, 0}, {"kv", 24, 24},
                        {"b02", 0, 0},    {"", 0, 0},            {"BO3", 0, 0}};
    for (const Row &row : rows) {
        EXPECT_EQ(p2p_tunnel_type_code(row.text), row.tunnel) << row.text;
        EXPECT_EQ(p2p_status_type_code(row.text), row.status) << row.text;
    }
}

std::string status_of(const std::string &text, int *port = nullptr)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string err;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &err)) << text;
    if (port)
        *port = v["port"].asInt();
    return v["status"].asString();
}

TEST(P2pTunnel, reports_for_sdk_states)
{
    int port = 0;
    EXPECT_EQ(status_of(p2p_tunnel_report_text(0, 0)), "connecting");
    EXPECT_EQ(status_of(p2p_tunnel_report_text(101, 40123), &port), "success");
    EXPECT_EQ(port, 40123);
    for (uint32_t s : {2u, 3u, 4u})
        EXPECT_EQ(status_of(p2p_tunnel_report_text(s, 0)), "close") << s;
    EXPECT_EQ(status_of(p2p_tunnel_report_text(7, 0)), "");
    EXPECT_EQ(p2p_tunnel_report_text(3, 0), "{\n\t\"status\" : \"close\"\n}");
}

TEST(P2pTunnel, tunnel_and_status_records)
{
    std::string id;
    std::string server;
    KvNetP2PTunnelParam t;
    ASSERT_TRUE(build_p2p_tunnel_param(
        "{\"ip or id\":\"AB12\",\"media port\":-5,\"p2p type\":\"RUV\",\"ddns id server addr\":\"\"}", id, server, t));
    EXPECT_STREQ(t.ip_or_id, "AB12");
    EXPECT_EQ(t.media_port, -5);
    EXPECT_EQ(t.p2p_type, 14);
    EXPECT_EQ(t.ddns_id_server_addr, nullptr); // empty text: no server
    ASSERT_TRUE(build_p2p_tunnel_param("{\"ddns id server addr\":\"dir.example\"}", id, server, t));
    EXPECT_STREQ(t.ddns_id_server_addr, "dir.example");
    EXPECT_FALSE(build_p2p_tunnel_param("[1]", id, server, t));

    KvNetP2PStatusParam s;
    const std::string long_id(80, 'x');
    ASSERT_EQ(build_p2p_status_param(
                  ("{\"p2p id\":\"" + long_id + "\",\"p2p type\":\"RUV\",\"time out\":3000}").c_str(), s),
              0);
    EXPECT_EQ(std::string(s.p2p_id, sizeof s.p2p_id), std::string(64, 'x'));
    EXPECT_EQ(s.time_out, 3000u);
    EXPECT_EQ(s.p2p_type, 0);
    EXPECT_EQ(build_p2p_status_param("{\"p2p id\":\"a\",\"p2p type\":\"id\",\"time out\":0}", s), -14);
    EXPECT_EQ(build_p2p_status_param("{\"p2p type\":\"id\",\"time out\":5}", s), -14);
    EXPECT_EQ(build_p2p_status_param("7", s), -3);
}

struct ToolTexts {
    std::mutex mutex;
    std::vector<std::string> texts;
    static void on_text(const char *text, void *user)
    {
        auto *t = static_cast<ToolTexts *>(user);
        std::lock_guard<std::mutex> lock(t->mutex);
        t->texts.emplace_back(text ? text : "");
    }
};

TEST(P2pTunnel, entries_with_the_network_sdk_of_this_system)
{
    ToolTexts texts;
    EXPECT_EQ(kv_start_p2p_tunnel("{\"ip or id\":\"AB12\",\"p2p type\":\"id\"}", ToolTexts::on_text, &texts), nullptr);
    EXPECT_EQ(kv_start_p2p_tunnel("nope", ToolTexts::on_text, &texts), nullptr);
    EXPECT_EQ(kv_stop_p2p_tunnel(nullptr), -5);
    const char *valid = "{\"p2p id\":\"AB12\",\"p2p type\":\"id\",\"time out\":3000}";
    EXPECT_EQ(kv_check_p2p_status(valid, ToolTexts::on_text, &texts), -1);
    EXPECT_EQ(kv_check_p2p_status(valid, nullptr, &texts), -14);
    EXPECT_EQ(kv_check_p2p_status("{\"p2p id\":\"AB12\",\"p2p type\":\"id\",\"time out\":0}", ToolTexts::on_text, &texts),
              -14);
    EXPECT_EQ(kv_check_p2p_status("[]", ToolTexts::on_text, &texts), -3);
    EXPECT_TRUE(texts.texts.empty());
    EXPECT_EQ(kv_register_p2p_process_callback(nullptr, nullptr), -1);
    EXPECT_EQ(kv_init_p2p_resource_manual("{\"p2p type\":\"\"}"), -14);
    EXPECT_EQ(kv_init_p2p_resource_manual("{\"p2p type\":\"vv\"}"), -1);
    EXPECT_EQ(kv_init_p2p_resource_manual("\"vv\""), -3);
}

TEST(P2pTunnel, report_to_a_session_that_is_not_active_is_dropped)
{
    p2p_tunnel session;
    KvNetP2PReport r{};
    r.state = 101;
    r.user = &session;
    p2p_tunnel::KvNetP2PTunnelCallbackFunction(&r);
    p2p_tunnel::KvNetP2PTunnelCallbackFunction(nullptr);
    r.user = nullptr;
    p2p_tunnel::KvNetP2PTunnelCallbackFunction(&r);
    EXPECT_EQ(session.stop(), 0);
}

// ---------------------------------------------------------------------------
// HTTP client request record and null handles.

TEST(HttpClientRecord, method_body_and_refused_requests)
{
    struct Row {
        const char *json;
        bool accepted;
        char is_post;
        bool has_body;
    };
    const Row rows[] = {
        {"{\"url\":\"http://h/a\",\"http_method\":\"get\",\"post_data\":\"x\"}", true, 0, false},
        {"{\"url\":\"http://h/a\",\"http_method\":\"GET\",\"post_data\":\"x\"}", true, 1, true},
        {"{\"url\":\"http://h/a\"}", true, 1, false},
        {"{\"url\":\"http://h/a\",\"post_data\":null}", true, 1, false},
        {"{\"http_method\":\"get\"}", false, 0, false},
        {"{\"url\":5}", false, 0, false},
        {"{\"url\":\"http://h/a\",\"post_data\":{}}", false, 0, false},
        {"[\"http://h/a\"]", false, 0, false},
        {"{", false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.json);
        std::string url;
        std::string body;
        KvNetHttpClientInfo info;
        ASSERT_EQ(build_http_client_info(row.json, url, body, info), row.accepted);
        if (!row.accepted)
            continue;
        EXPECT_STREQ(info.url, "http://h/a");
        EXPECT_EQ(info.is_post, row.is_post);
        EXPECT_EQ(info.post_data != nullptr, row.has_body);
        if (row.has_body) {
            EXPECT_STREQ(info.post_data, "x");
        }
        EXPECT_EQ(info.connect_timeout, 0u);
        EXPECT_EQ(info.request_timeout, 0u);
    }
}

TEST(ToolsEntries, null_handles)
{
    EXPECT_EQ(kv_stop_http_client(nullptr), -5);
    EXPECT_EQ(kv_start_http_client(nullptr), nullptr);
    http_client_param bad{};
    bad.json = "[]";
    EXPECT_EQ(kv_start_http_client(&bad), nullptr);
    simple_command_param cmd{};
    EXPECT_EQ(kv_send_simple_command(nullptr, &cmd), -4);
    EXPECT_EQ(kv_query_simple_command(nullptr, &cmd), -4);
    async_query_json_param q{};
    async_set_json_param s{};
    EXPECT_EQ(kv_start_async_query_json(nullptr, &q), 0);
    EXPECT_EQ(kv_start_async_set_json(nullptr, &s), 0);
    int dummy = 0;
    EXPECT_EQ(kv_stop_async_json(&dummy, nullptr), -5);
    EXPECT_EQ(kv_stop_async_json(nullptr, reinterpret_cast<void *>(5)), -5);
    remote_import_param im{};
    EXPECT_EQ(kv_remote_import(&im), -4);
    EXPECT_EQ(kv_remote_import(nullptr), -4);
    remote_export_param ex{};
    EXPECT_EQ(kv_remote_export(&ex), -4);
}

} // namespace
