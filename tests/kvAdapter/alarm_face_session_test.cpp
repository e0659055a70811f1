// The face sessions end to end: the wrapper device logged in to the
// simulator, the network SDK's alarm request and parameter channel below.
#include "AlarmSim.h"
#include "WrapperTestDevice.h"
#include "kv_sdk_wrapper.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using kvwraptest::wait_until;

struct Got {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> data;   // text, head text
    std::vector<std::string> statuses;
    static void on_face(const char *d, int n, const char *json, void *user)
    {
        auto *g = static_cast<Got *>(user);
        std::lock_guard<std::mutex> lock(g->mutex);
        g->data.emplace_back(std::string(d, std::size_t(n)), json ? json : "");
    }
    static void on_param(const char *d, int n, void *user) { on_face(d, n, nullptr, user); }
    static void on_status(const char *json, void *user)
    {
        auto *g = static_cast<Got *>(user);
        std::lock_guard<std::mutex> lock(g->mutex);
        g->statuses.emplace_back(json);
    }
    std::size_t events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return data.size() + statuses.size();
    }
    std::size_t data_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return data.size();
    }
    // Waits (bounded) for the session's first status text.
    bool wait_first_status()
    {
        return wait_until([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return !statuses.empty();
        });
    }
};

// A wrapper device logged in to a simulator that answers the alarm
// requests and echoes heartbeats, and the collector of one session.
class FaceSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        alarm.set_echo_heartbeats(true);
        h = dev.login();
        ASSERT_NE(h, nullptr) << dev.status().joined();
    }

    kvwraptest::WrapperTestDevice dev;
    devsim::AlarmDevice alarm{dev.sim()};
    void *h = nullptr;
    Got got;
};
class FaceAlarmReport : public FaceSession {};
class FaceParam : public FaceSession {};

// A version-2 block with one face record (channel 3, snapshot 41).
std::vector<uint8_t> one_face_block()
{
    std::vector<uint8_t> b(16 + 112, 0);
    b[0] = 16;
    b[4] = 1;
    b[8] = 2;
    uint8_t *r = b.data() + 16;
    r[0] = 112;
    r[4] = 3;
    r[16] = 41;
    r[36] = 24;
    r[38] = 1;
    r[39] = 15;
    return b;
}

const std::string success = kvwraptest::status_text("success");

TEST_F(FaceAlarmReport, converts_device_reports_and_is_single_per_device)
{
    human_face_alarm_report_param p{};
    p.device = h;
    p.data_callback = &Got::on_face;
    p.status_callback = &Got::on_status;
    p.user = &got;
    void *ses = kv_start_human_face_alarm_report(&p);
    ASSERT_NE(ses, nullptr);
    EXPECT_EQ(kv_start_human_face_alarm_report(&p), nullptr) << "one face alarm report per device";
    ASSERT_TRUE(wait_until([&] { return !alarm.report_links().empty(); }));
    ASSERT_TRUE(got.wait_first_status());
    EXPECT_EQ(got.statuses[0], success);

    const int link = alarm.report_links().back();
    const uint8_t binary[8] = {0, 2, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(dev.sim().send_frame(link, devsim::AlarmDevice::report_frame('I', 1, binary, one_face_block())));
    const uint8_t plate[8] = {7, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(dev.sim().send_frame(link, devsim::AlarmDevice::report_frame('I', 2, plate, {'{', '}'})));
    ASSERT_TRUE(wait_until([&] { return got.data_count() == 2; }));
    {
        std::lock_guard<std::mutex> lock(got.mutex);
        Json::Value faces;
        std::string errs;
        std::istringstream in(got.data[0].first);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &faces, &errs));
        EXPECT_EQ(faces["FaceInfo"][0]["Chn"].asUInt(), 3u);
        EXPECT_EQ(faces["FaceInfo"][0]["SnapId"].asUInt(), 41u);
        EXPECT_EQ(faces["FaceInfo"][0]["StartTime"].asUInt(), 1705276800u);
        EXPECT_EQ(got.data[0].second, "{\n\t\"report type\" : 1,\n\t\"version\" : 2\n}");
        EXPECT_EQ(got.data[1].first, "{}");
        EXPECT_EQ(got.data[1].second, "{\n\t\"report type\" : 7,\n\t\"version\" : 1\n}");
    }

    EXPECT_EQ(kv_stop_human_face_alarm_report(ses), 0);
    const std::size_t after = got.events();
    dev.sim().send_frame(link, devsim::AlarmDevice::report_frame('I', 3, plate, {'{', '}'}));
    dev.sim().drop(link);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(got.events(), after) << "no callback after stop";

    void *again = kv_start_human_face_alarm_report(&p);
    EXPECT_NE(again, nullptr) << "a new one may start once the first is stopped";
    EXPECT_EQ(kv_stop_human_face_alarm_report(again), 0);
    EXPECT_EQ(kv_stop_human_face_alarm_report(nullptr), -5);
}

TEST_F(FaceParam, texts_both_ways_and_wrong_sessions_refused)
{
    human_face_param p{};
    p.device = h;
    p.data_callback = &Got::on_param;
    p.status_callback = &Got::on_status;
    p.user = &got;
    void *ses = kv_start_human_face_param(&p);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(got.wait_first_status());
    EXPECT_EQ(got.statuses[0], success);

    const std::string text = R"({"face_lib":"add"})";
    EXPECT_EQ(kv_send_human_face_param(ses, text.c_str(), 0), 0);
    EXPECT_EQ(kv_send_human_face_param(ses, nullptr, 4), 0);
    EXPECT_EQ(kv_send_human_face_param(ses, text.c_str(), int(text.size())), 0);
    auto sent = [&] {
        std::vector<std::string> out;
        for (const auto &m : dev.sim().received())
            if (m.head.main == 283)
                out.emplace_back(m.payload.begin(), m.payload.end());
        return out;
    };
    ASSERT_TRUE(wait_until([&] { return sent().size() == 1; }));
    EXPECT_EQ(sent()[0], text);

    const int link = alarm.param_links().back();
    ASSERT_TRUE(alarm.push_json(link, R"({"result":"ok"})"));
    ASSERT_TRUE(wait_until([&] { return got.data_count() == 1; }));
    {
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.data[0].first, R"({"result":"ok"})");
    }

    EXPECT_EQ(kv_send_human_face_param(nullptr, text.c_str(), 3), -5);
    human_face_alarm_report_param rp{};
    rp.device = h;
    rp.data_callback = &Got::on_face;
    void *report = kv_start_human_face_alarm_report(&rp);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(kv_send_human_face_param(report, text.c_str(), 3), -1);
    EXPECT_EQ(kv_stop_human_face_alarm_report(report), 0);

    EXPECT_EQ(kv_stop_human_face_param(ses), 0);
    const std::size_t after = got.events();
    alarm.push_json(link, R"({"late":1})");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(got.events(), after);
}

} // namespace
