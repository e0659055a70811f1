// The JSON pass-through page (429): queries answer the device's text as it
// arrived, saves run synchronously or asynchronously, and each asynchronous
// answer reaches the web message channel of the device that started it.
#include "param_net_util.h"

#include "CKvDevice.h"
#include "KvNetMsg.h"
#include "pages/JsonPage.h"
#include "wrap_test_util.h"

#include <gtest/gtest.h>

#include <mutex>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace json_page_test {

using namespace nettest;

constexpr uint16_t json_main = 429;
constexpr uint16_t ack_busy = 50;

// The device side of 429: queries ({"get": ...}) are answered at once with
// `answer`, synchronous saves with `save_ack`, asynchronous saves ("Async" in
// the text) are kept to be answered later on their link, or never.
class JsonDevice {
public:
    JsonDevice()
    {
        a.dev.sim().on(json_main, [this](const devsim::Received &msg, devsim::Link &) {
            std::lock_guard<std::mutex> lock(mutex);
            const std::string text(msg.payload.begin(), msg.payload.end());
            texts.push_back(text);
            if (text.find("\"get\"") != std::string::npos)
                return devsim::Action::answer(msg, 0, std::vector<uint8_t>(answer.begin(), answer.end()));
            if (text.find("Async") != std::string::npos && text.find("\"Async\":false") == std::string::npos) {
                waiting.push_back(msg);
                return devsim::Action::silence();
            }
            return devsim::Action::answer(msg, save_ack);
        });
    }
    bool login()
    {
        if (!a.login())
            return false;
        cms_register_callback_param p{};
        p.callback = &JsonDevice::on_web;
        p.user = this;
        return kv_cms_register_callback(a.handle, &p) == 0;
    }
    CKvDevice *device() { return CKvDevice::get_device(a.handle); }
    // Answers the oldest waiting asynchronous save on its link.
    bool answer_waiting(const std::string &reply)
    {
        devsim::Received msg;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (waiting.empty())
                return false;
            msg = waiting.front();
            waiting.erase(waiting.begin());
        }
        kvnet::MsgHeadWrap h;
        h.main = msg.head.main;
        h.sub = msg.head.sub;
        h.seq = msg.head.seq;
        h.ack = 0;
        const std::vector<uint8_t> payload(reply.begin(), reply.end());
        return a.dev.sim().send(msg.connection, kvnet::make_message(h, payload));
    }
    std::string last_text()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.empty() ? std::string() : texts.back();
    }
    std::size_t waiting_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting.size();
    }
    std::size_t sent_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
    std::vector<std::string> web()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return web_texts;
    }
    static void on_web(unsigned type, const char *json, void *user)
    {
        auto *self = static_cast<JsonDevice *>(user);
        // The web channel may ask the page again while the answer is delivered.
        const bool pending = JsonPage::pending_for(self->device());
        std::lock_guard<std::mutex> lock(self->mutex);
        self->pending_while_told.push_back(pending);
        self->web_types.push_back(type);
        self->web_texts.push_back(json ? json : "");
    }

    ParamDevice a;
    std::mutex mutex;
    std::string answer = R"({"z":1,"a":[2]})";
    uint16_t save_ack = 0;
    std::vector<std::string> texts;
    std::vector<devsim::Received> waiting;
    std::vector<unsigned> web_types;
    std::vector<bool> pending_while_told;
    std::vector<std::string> web_texts;
};

TEST(JsonPagePeer, query_answers_the_device_text_unchanged)
{
    JsonDevice d;
    ASSERT_TRUE(d.login());
    std::string text;
    ASSERT_EQ(query_with_data(d.a, json_main, R"({"get":"Video"})", &text), 0);
    EXPECT_EQ(text, R"({"z":1,"a":[2]})"); // keys in the device's order, no line feed added
    EXPECT_EQ(d.last_text(), R"({"get":"Video"})");
    const std::size_t sent = d.sent_count();
    EXPECT_EQ(query_with_data(d.a, json_main, ""), failed);
    EXPECT_EQ(query_with_data(d.a, json_main, "{"), failed);
    EXPECT_EQ(d.a.query(json_main, 1000), failed);
    EXPECT_EQ(d.a.query(json_main, 1200), failed);
    EXPECT_EQ(d.sent_count(), sent);
}

TEST(JsonPagePeer, synchronous_saves_report_done_refused_and_bad_text)
{
    JsonDevice d;
    ASSERT_TRUE(d.login());
    EXPECT_EQ(d.a.save(json_main, R"({"set":1})"), 0);
    EXPECT_EQ(d.last_text(), R"({"set":1})");
    EXPECT_EQ(d.a.save(json_main, R"({"set":2,"Async":false})"), 0);
    EXPECT_EQ(d.waiting_count(), 0u);
    d.save_ack = ack_busy;
    EXPECT_EQ(d.a.save(json_main, R"({"set":3})"), no_right); // not reported as success
    const std::size_t sent = d.sent_count();
    EXPECT_EQ(d.a.save(json_main, "null"), failed);
    EXPECT_EQ(d.a.save(json_main, "{"), failed);
    EXPECT_EQ(d.sent_count(), sent);
}

TEST(JsonPagePeer, each_asynchronous_answer_reaches_its_own_device)
{
    JsonDevice one;
    JsonDevice two;
    ASSERT_TRUE(one.login());
    ASSERT_TRUE(two.login());
    JsonPage page; // the registry's page behaves the same; a page of its own shows the codes
    page.m_device = one.device();
    EXPECT_EQ(page.SaveAll(R"({"Async":true,"n":1})"), JsonPage::async_started);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return one.waiting_count() == 1; }));
    EXPECT_EQ(page.SaveAll(R"({"Async":true,"n":2})"), JsonPage::async_pending);
    EXPECT_EQ(page.SaveAll(R"({"n":3})"), JsonPage::async_pending);
    EXPECT_EQ(one.sent_count(), 1u); // nothing more was sent
    // Another device starts its own while the first one waits.
    page.m_device = two.device();
    EXPECT_EQ(page.SaveAll(R"({"Async":1,"n":4})"), JsonPage::async_started);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return two.waiting_count() == 1; }));
    // The answers come in the other order; the page points at the second device.
    ASSERT_TRUE(one.answer_waiting(R"({"data":{"result":5}})"));
    ASSERT_TRUE(kvwraptest::wait_until([&] { return one.web().size() == 1; }));
    ASSERT_TRUE(two.answer_waiting(R"({"data":{"result":0},"x":"y"})"));
    ASSERT_TRUE(kvwraptest::wait_until([&] { return two.web().size() == 1; }));
    Json::Value first = kvwraptest::parse(one.web()[0]);
    EXPECT_EQ(first["Page"], 429);
    EXPECT_EQ(first["ParamData"]["result"], 5);
    EXPECT_EQ(first["ParamData"]["data"]["result"], 5);
    Json::Value second = kvwraptest::parse(two.web()[0]);
    EXPECT_EQ(second["ParamData"]["result"], 0);
    EXPECT_EQ(second["ParamData"]["x"], "y");
    EXPECT_EQ(one.web_types[0], 35u);
    EXPECT_FALSE(one.pending_while_told[0]); // the answer ended the save before it was told
    EXPECT_EQ(two.web().size(), 1u);
    EXPECT_EQ(one.web().size(), 1u);
    // The answer ended the pending save: the next one is accepted.
    page.m_device = one.device();
    EXPECT_FALSE(JsonPage::pending_for(one.device()));
    EXPECT_EQ(page.SaveAll(R"({"Async":true,"n":5})"), JsonPage::async_started);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return one.waiting_count() == 1; }));
    ASSERT_TRUE(one.answer_waiting("not json"));
    ASSERT_TRUE(kvwraptest::wait_until([&] { return one.web().size() == 2; }));
    const Json::Value bad = kvwraptest::parse(one.web()[1]);
    EXPECT_EQ(bad["ParamData"], "JsonPage json parse err.");
    EXPECT_EQ(bad["Page"], 429);
}

TEST(JsonPagePeer, pending_save_through_the_registry_and_logout_drops_the_answer)
{
    JsonDevice d;
    ASSERT_TRUE(d.login());
    CKvDevice *device = d.device();
    EXPECT_EQ(d.a.save(json_main, R"({"Async":true})"), failed); // started: every code but 1 and 2 reads -1
    ASSERT_TRUE(kvwraptest::wait_until([&] { return d.waiting_count() == 1; }));
    EXPECT_TRUE(JsonPage::pending_for(device));
    EXPECT_EQ(d.a.save(json_main, R"({"Async":true})"), failed);
    EXPECT_EQ(d.sent_count(), 1u);
    ASSERT_EQ(kv_device_logout(d.a.handle), 0);
    EXPECT_FALSE(JsonPage::pending_for(device));
    // The stopped link abandoned the request (one empty call back): nothing
    // reaches the web channel, neither then nor from a late answer.
    EXPECT_TRUE(d.web().empty());
    d.answer_waiting(R"({"data":{"result":0}})");
    // Logged in again, the device may start a new save.
    d.a.dev.status().clear(); // login() waits for a new success status
    ASSERT_TRUE(d.login());
    JsonPage page;
    page.m_device = d.device();
    EXPECT_EQ(page.SaveAll(R"({"Async":true})"), JsonPage::async_started);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return d.waiting_count() == 1; }));
    EXPECT_TRUE(JsonPage::pending_for(d.device()));
    EXPECT_TRUE(d.web().empty()); // the late answer of the old link reached no one
}

} // namespace json_page_test
