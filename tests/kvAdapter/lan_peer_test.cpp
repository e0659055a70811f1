// LAN search and modification through kv_* against devices answering on
// loopback addresses (local addresses and port injected into the network SDK,
// nothing broadcast), and remote tests of a logged-in device through the
// simulator, answered through the device's remote-test callback.
#include "LanResponder.h"
#include "KvTestSupport.h"
#include "WrapperTestDevice.h"
#include "wrap_test_util.h"

#include "kv_sdk_wrapper.h"
#include "kv_time.h"
#include "search_device.h"
#include "search_modify.h"

#include "KvWideLetters.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

using devsim::Datagram;
using devsim::LanReceived;
using devsim::LanResponder;

namespace {

std::string addr(int last) { return "127.0.0." + std::to_string(last); }

using kvwraptest::parse;

using Reports = kvwraptest::ReportTexts;

class LanWrapperPeer : public ::testing::Test {
    kvnettest::TimeScale real_time_;

protected:
    void TearDown() override { kvnet::clear_lan_overrides(); }
    void point_at(const LanResponder &r, int modify_timeout_ms = 3000)
    {
        kvnet::lan_overrides o;
        o.port = r.port();
        o.use_interfaces = true;
        o.interfaces = {inet_addr("127.0.0.1")};
        o.modify_receive_timeout_ms = modify_timeout_ms;
        kvnet::set_lan_overrides(o);
    }
};

SearchDevRsp answer_of(const std::string &ip, const std::string &mac)
{
    SearchDevRsp r = LanResponder::device(ip, mac, "cam");
    r.media_port = 9000;
    r.net_mode = 5;
    r.sys_year = 2024;
    r.sys_month = 13;
    r.sys_day = 1;
    return r;
}

} // namespace

TEST_F(LanWrapperPeer, range_search_reports_each_device_once_then_null)
{
    LanResponder responder;
    for (int i = 2; i <= 4; ++i) {
        const SearchDevRsp rsp = answer_of(addr(i), i == 4 ? "MAC-B" : "MAC-A");
        responder.add(addr(i), [rsp](const LanReceived &req) {
            return std::vector<Datagram>{LanResponder::search_answer(req, rsp)};
        });
    }
    ASSERT_TRUE(responder.start());
    point_at(responder);
    Reports reports;
    ASSERT_EQ(kv_search_device(R"({"oem type":"B14","start ip":"127.0.0.2","stop ip":"127.0.0.4"})",
                               &Reports::on_text, &reports),
              0);
    ASSERT_TRUE(reports.wait_end(kvwraptest::wait_ms));
    ASSERT_EQ(reports.texts.size(), 2u);
    EXPECT_EQ(reports.ends, 1);
    std::set<std::string> macs;
    for (const auto &t : reports.texts) {
        const Json::Value j = parse(t);
        macs.insert(j["mac addr"].asString());
        EXPECT_EQ(j["network mode"].asString(), "unknown");
        EXPECT_FALSE(j.isMember("system time"));
        // The whole record came through: the text is the report of what the device sent.
        Json::StreamWriterBuilder writer;
        EXPECT_EQ(t, Json::writeString(writer, search_modify::device_report(
                          answer_of(j["ip"].asString(), j["mac addr"].asString()))));
        EXPECT_EQ(t.rfind("{\n\t\"analogy channel number\" : 0,\n", 0), 0u) << t;
    }
    EXPECT_EQ(macs, (std::set<std::string>{"MAC-A", "MAC-B"}));
    for (const auto &r : responder.received()) {
        EXPECT_EQ(r.head.main, 623); // "B14": code 4
        EXPECT_EQ(r.length, 760u);
    }
    EXPECT_EQ(responder.received().size(), 3u);
}

TEST_F(LanWrapperPeer, modify_reaches_the_original_address_and_takes_its_verdict)
{
    const struct {
        std::uint16_t ack;
        int result;
    } rows[] = {{0, 0}, {4, -1}};
    for (const auto &row : rows) {
        LanResponder responder;
        responder.add(addr(5), [row](const LanReceived &req) {
            return std::vector<Datagram>{LanResponder::modify_answer(req, row.ack, "12")};
        });
        ASSERT_TRUE(responder.start());
        point_at(responder, 500);
        EXPECT_EQ(kv_modify_device(R"({"user":"administrator","password":"a-long-password-text",
            "original ip":"127.0.0.5","change ip":"127.0.0.6","network mode":"bogus","point to point":true,
            "media port":9000})"),
                  row.result);
        const auto got = responder.received();
        ASSERT_EQ(got.size(), 1u); // long texts: no short form
        EXPECT_EQ(got[0].head.main, 13);
        ASSERT_EQ(got[0].payload.size(), 744u);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(got[0].payload.data())), "12");
        EXPECT_EQ(got[0].payload[224], 0);   // unknown network mode
        EXPECT_EQ(got[0].payload[225], 1);
        EXPECT_EQ(got[0].payload[227], 1);   // point to point
        EXPECT_EQ(got[0].from, "127.0.0.1");
    }
}

// ---------------------------------------------------------------------------
// Remote tests

namespace {

struct TestAnswers {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<unsigned, std::string>> items;
    static void on_test(unsigned type, const char *json, void *user)
    {
        auto *a = static_cast<TestAnswers *>(user);
        // Told under the lock: the waiter, once it has its answer, ends the
        // case and destroys this object, which the SDK's thread must no
        // longer touch by then.
        std::lock_guard<std::mutex> lock(a->mutex);
        a->items.emplace_back(type, json ? json : "(null)");
        a->cv.notify_all();
    }
    bool wait_count(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(kvwraptest::wait_ms)), [&] { return items.size() >= n; });
    }
};

bool last_of(devsim::DeviceSim &sim, std::uint16_t main, devsim::Received &out)
{
    bool found = false;
    for (const auto &m : sim.received())
        if (m.head.main == main) {
            out = m;
            found = true;
        }
    return found;
}

} // namespace

TEST(LanWrapperRemoteTest, answers_arrive_as_json_through_the_device_callback)
{
    kvwraptest::WrapperTestDevice dev;
    dev.sim().on(309, [](const devsim::Received &m, devsim::Link &) {
        return devsim::Action::answer(m, 0, std::vector<std::uint8_t>{2, 75, 1});
    });
    dev.sim().on(420, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0, {}); });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    TestAnswers answers;
    ASSERT_EQ(kv_remote_test(h, 309, R"({"HddBitmap":3,"ChBitmap":16})", &TestAnswers::on_test, &answers), 0);
    ASSERT_TRUE(answers.wait_count(1));
    EXPECT_EQ(answers.items[0].first, 309u);
    EXPECT_EQ(answers.items[0].second, "{\n\t\"HddNO\" : 2,\n\t\"Process\" : 75,\n\t\"State\" : 1\n}");
    devsim::Received sent;
    ASSERT_TRUE(last_of(dev.sim(), 309, sent));
    ASSERT_EQ(sent.payload.size(), 20u);
    EXPECT_EQ(sent.payload[0], 3);
    EXPECT_EQ(sent.payload[4], 16);

    // A later request replaces the callback; an empty Wi-Fi list is reported.
    TestAnswers second;
    ASSERT_EQ(kv_remote_test(h, 420, "{}", &TestAnswers::on_test, &second), 0);
    ASSERT_TRUE(second.wait_count(1));
    EXPECT_EQ(second.items[0].first, 420u);
    EXPECT_EQ(second.items[0].second, "{\n\t\"COUNT\" : 0\n}");
    EXPECT_EQ(answers.items.size(), 1u);

    EXPECT_EQ(kv_remote_test(h, 309, "not json", &TestAnswers::on_test, &answers), -3);

    // A type without a request of its own: the all-zero request is still sent
    // and its acceptance decides the result.
    EXPECT_EQ(kv_remote_test(h, 999, R"({"any":1})", &TestAnswers::on_test, &answers), 0);
    EXPECT_TRUE(kvwraptest::wait_until([&] {
        for (const auto &m : dev.sim().received())
            if (m.head.main == 0 && m.head.sub == 0 && m.payload.empty())
                return true;
        return false;
    }));
}

// The FTP test's login and password and the Wi-Fi join's network name take
// 36 bytes of the request, where the pages keep 64: a text of 35 or 36 bytes
// of wide letters reaches the device whole; 37 bytes are not sent at all
// (-5), where the device used to test the text cut, ASCII too.
TEST(LanWrapperRemoteTest, a_login_or_network_name_longer_than_the_test_record_is_not_tested_cut)
{
    kvwraptest::WrapperTestDevice dev;
    for (int type : {323, 421})
        dev.sim().on(std::uint16_t(type), [](const devsim::Received &m, devsim::Link &) {
            return devsim::Action::answer(m, 0, std::vector<std::uint8_t>(8, 0));
        });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    const struct {
        int type;
        const char *key;
        std::size_t offset;
    } fields[] = {{323, "FtpLoginName", 40}, {323, "FtpLoginPwd", 76}, {421, "ssid", 0}, {421, "pskValue", 200}};
    constexpr std::size_t room = 36;
    for (const auto &f : fields) {
        for (const std::string &letter : {std::string("a"), kvtest::wideLetters()[0], kvtest::wideLetters()[1]}) {
            for (std::size_t bytes : {room - 1, room, room + 1}) {
                SCOPED_TRACE(std::to_string(f.type) + " " + f.key + ", " + std::to_string(bytes) + " bytes of " +
                             std::to_string(letter.size()) + "-byte letters");
                Json::Value keys(Json::objectValue);
                keys[f.key] = kvtest::lettersOf(bytes, letter);
                const std::string json = Json::writeString(Json::StreamWriterBuilder(), keys);
                const std::size_t before = dev.sim().received().size();
                TestAnswers answers;
                const int result = kv_remote_test(h, unsigned(f.type), json.c_str(), &TestAnswers::on_test, &answers);
                if (bytes > room) {
                    EXPECT_EQ(result, -5);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    const auto all = dev.sim().received();
                    for (std::size_t i = before; i < all.size(); ++i)
                        EXPECT_NE(all[i].head.main, f.type) << "sent anyway";
                    continue;
                }
                ASSERT_EQ(result, 0);
                ASSERT_TRUE(answers.wait_count(1));
                devsim::Received sent;
                ASSERT_TRUE(last_of(dev.sim(), std::uint16_t(f.type), sent));
                const std::string field(sent.payload.begin() + long(f.offset), sent.payload.begin() + long(f.offset + room));
                EXPECT_EQ(field.substr(0, bytes), kvtest::lettersOf(bytes, letter));
                EXPECT_EQ(field.substr(bytes), std::string(room - bytes, '\0'));
            }
        }
    }
}

TEST(LanWrapperRemoteTest, pir_flags_and_email_start_and_stop)
{
    kvwraptest::WrapperTestDevice dev;
    std::vector<std::uint8_t> record(288, 0);
    record[0] = 4; // step between the flags
    record[280] = 1;
    record[284] = 0;
    // Chunked answer of message 211: offset, chunk bytes, one chunk.
    std::vector<std::uint8_t> reply(8 + 8 + record.size(), 0);
    const std::uint32_t chunk = std::uint32_t(8 + record.size());
    std::memcpy(reply.data() + 4, &chunk, 4);
    const std::uint32_t len = std::uint32_t(record.size());
    std::memcpy(reply.data() + 12, &len, 4);
    std::memcpy(reply.data() + 16, record.data(), record.size());
    dev.sim().on(211, [reply](const devsim::Received &m, devsim::Link &) {
        return devsim::Action::answer(m, 0, reply);
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    TestAnswers answers;
    ASSERT_EQ(kv_remote_test(h, 723, "{}", &TestAnswers::on_test, &answers), 0);
    ASSERT_TRUE(answers.wait_count(1));
    EXPECT_EQ(answers.items[0].first, 723u);
    EXPECT_EQ(answers.items[0].second, "{\n\t\"PirFlag\" : \n\t[\n\t\t1,\n\t\t0\n\t]\n}");
    devsim::Received sent;
    ASSERT_TRUE(last_of(dev.sim(), 211, sent));
    EXPECT_EQ(sent.head.sub, 723);

    // The e-mail test keeps its request id; its stop names it to the device.
    ASSERT_EQ(kv_remote_test(h, 301, R"({"SMTP":"smtp.example.org","Port":25})", &TestAnswers::on_test, &answers), 0);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return last_of(dev.sim(), 301, sent); }));
    EXPECT_EQ(sent.payload.size(), 308u);
    const std::uint32_t seq = sent.head.seq;
    ASSERT_EQ(kv_remote_test(h, 412, "{}", &TestAnswers::on_test, &answers), 0);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return last_of(dev.sim(), 412, sent); }));
    EXPECT_TRUE(sent.payload.empty());
    // A late answer to the stopped test reaches nobody.
    kvnet::MsgHeadWrap late;
    late.main = 301;
    late.seq = seq;
    ASSERT_TRUE(dev.sim().send(0, kvnet::make_message(late, std::vector<std::uint8_t>{1, 0, 0, 0})));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(answers.items.size(), 1u);
}

// The talk-support test (367) reads its verdict from the status record the
// network SDK builds from the reply's ack: a refusal without payload still
// reaches the page, and a device payload never stands in for the ack.
TEST(LanWrapperRemoteTest, talk_support_answer_carries_the_replys_ack)
{
    kvwraptest::WrapperTestDevice dev;
    std::uint16_t ack = 5;
    std::vector<std::uint8_t> payload;
    dev.sim().on(367, [&ack, &payload](const devsim::Received &m, devsim::Link &) {
        return devsim::Action::answer(m, ack, payload);
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    TestAnswers refused;
    ASSERT_EQ(kv_remote_test(h, 367, "{}", &TestAnswers::on_test, &refused), 0);
    ASSERT_TRUE(refused.wait_count(1));
    EXPECT_EQ(refused.items[0].first, 367u);
    EXPECT_EQ(refused.items[0].second, "{\n\t\"RetVal\" : 5\n}");

    // A long payload whose bytes 4..7 hold another number.
    ack = 0;
    payload.assign(80, 0);
    payload[4] = 9;
    TestAnswers accepted;
    ASSERT_EQ(kv_remote_test(h, 367, "{}", &TestAnswers::on_test, &accepted), 0);
    ASSERT_TRUE(accepted.wait_count(1));
    EXPECT_EQ(accepted.items[0].second, "{\n\t\"RetVal\" : 0\n}");
}
