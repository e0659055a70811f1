// Alarm reports and the alarm parameter channel over the media port, against
// the simulated device.
#include "AlarmSim.h"
#include "KvNetAlarm.h"
#include "alarm_param_info.h"
#include "alarm_request.h"
#include "media_session_util.h"
#include "ops_alarm_test_util.h"

#include <gtest/gtest.h>

#include <thread>

KV_TEST_ENVIRONMENT(kvnettest::Env);

namespace {

using alarmtest::Sink;
using alarmtest::wait_until;
using mediatest::Device;
using mediatest::LinkForm;

const std::uint8_t face_head[8] = {0, 3, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};

// Real time: the subscription after a drop must be answered within the
// 5 s connect limit, 100 ms on the fast clock.
class AlarmReportTest : public ::testing::TestWithParam<LinkForm> {
    kvnettest::TimeScale real_time_;
};

TEST_P(AlarmReportTest, delivers_key_frames_with_their_head_and_resubscribes_after_a_drop)
{
    Device d;
    devsim::AlarmDevice alarm(d.sim);
    ASSERT_TRUE(d.login(GetParam()));
    Sink sink;
    const AlarmRequestInfo info = sink.request_info();
    void *req = KvNetStartAlarmRequestInfo(d.handle, &info);
    ASSERT_NE(req, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.count(1) == 1; }));
    const auto links = alarm.report_links();
    ASSERT_EQ(links.size(), 1u);
    // The subscription carries report kind 5 and the login value.
    const auto subs = d.messages(kvnet::main_alarm_subscribe);
    ASSERT_EQ(subs.size(), 1u);
    ASSERT_EQ(subs[0].payload.size(), 12u);
    EXPECT_EQ(subs[0].payload[4], 5);

    const std::vector<std::uint8_t> body = {'f', 'a', 'c', 'e', 0, 1, 2};
    // A 'P' frame and an 'I' frame without data are not reports.
    ASSERT_TRUE(d.sim.send_frame(links[0], devsim::AlarmDevice::report_frame('P', 1, face_head, body)));
    ASSERT_TRUE(d.sim.send_frame(links[0], devsim::AlarmDevice::report_frame('I', 2, face_head, {})));
    ASSERT_TRUE(d.sim.send_frame(links[0], devsim::AlarmDevice::report_frame('I', 3, face_head, body)));
    ASSERT_TRUE(wait_until([&] { return sink.text_count() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(sink.texts[0], std::string(body.begin(), body.end()));
        EXPECT_EQ(std::memcmp(&sink.heads[0], face_head, 8), 0);
    }

    d.sim.drop(links[0]);
    ASSERT_TRUE(wait_until([&] { return sink.count(2) == 1 && sink.count(1) == 2; }));
    EXPECT_EQ(alarm.report_links().size(), 2u);

    KvNetStopAlarmRequestInfo(&req);
    EXPECT_EQ(req, nullptr);
    const std::size_t after_stop = sink.events();
    const auto links2 = alarm.report_links();
    d.sim.send_frame(links2.back(), devsim::AlarmDevice::report_frame('I', 9, face_head, body));
    d.sim.drop(links2.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink.events(), after_stop) << "no callback after stop";
}

INSTANTIATE_TEST_SUITE_P(Forms, AlarmReportTest, ::testing::Values(LinkForm::Sealed, LinkForm::Plain),
                         [](const ::testing::TestParamInfo<LinkForm> &i) {
                             return std::string(mediatest::form_name(i.param));
                         });

TEST(AlarmReport, refused_subscription_reports_only_the_end_and_tries_again)
{
    // Real time: each new try must be answered within its connect limit.
    const kvnettest::TimeScale real_time;
    Device d;
    devsim::AlarmDevice alarm(d.sim);
    alarm.set_report_ack(3);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink sink;
    const AlarmRequestInfo info = sink.request_info();
    void *req = KvNetStartAlarmRequestInfo(d.handle, &info);
    ASSERT_TRUE(wait_until([&] { return alarm.report_requests() >= 2 && sink.count(2) >= 2; }));
    EXPECT_EQ(sink.count(1), 0);
    KvNetStopAlarmRequestInfo(&req);
}

TEST(AlarmReport, waits_for_the_login_before_subscribing)
{
    // The silent logins end at the 15 s connect limit, made 1.5 s: the next
    // login has as long to be answered.
    const kvnettest::TimeScale clock(10);
    Device d;
    devsim::AlarmDevice alarm(d.sim);
    ASSERT_TRUE(d.sim.start());
    // Logins are silent at first: the connection stays unlogged.
    d.sim.on(kvnet::main_login_default, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    d.p = kvnettest::loopback_param(d.sim.port());
    d.p.auto_reconnect = 1;
    d.handle = KvNetConnectionStartV1(&d.p);
    ASSERT_NE(d.handle, nullptr);
    Sink sink;
    const AlarmRequestInfo info = sink.request_info();
    void *req = KvNetStartAlarmRequestInfo(d.handle, &info);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(alarm.report_requests(), 0);
    EXPECT_EQ(sink.events(), 0u);
    d.sim.on(kvnet::main_login_default, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, kvnettest::login_payload());
    });
    ASSERT_TRUE(wait_until([&] { return sink.count(1) == 1; }));
    KvNetStopAlarmRequestInfo(&req);
}

// ---- parameter channel ---------------------------------------------------

TEST(AlarmParam, texts_flow_both_ways_and_empty_texts_are_ignored)
{
    Device d;
    devsim::AlarmDevice alarm(d.sim);
    alarm.set_echo_heartbeats(true);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    // Heartbeats every 5 s made 500 ms: six of them pass within the wait, and
    // an echo has 2 s before four missing ones end the subscription.
    const kvnettest::TimeScale clock(10);
    Sink sink;
    const AlarmParamInfo info = sink.param_info();
    void *ch = KvNetStartAlarmParamInfo(d.handle, &info);
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.count(1) == 1; }));
    const auto subs = d.messages(kvnet::main_alarm_param_subscribe);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].payload.size(), 264u);

    const int link = alarm.param_links().at(0);
    ASSERT_TRUE(alarm.push_json(link, R"({"cmd":"face_lib"})"));
    ASSERT_TRUE(alarm.push_message(link, 999, {1, 2, 3}));   // unknown: printed and skipped
    ASSERT_TRUE(alarm.push_json(link, R"({"cmd":"second"})"));
    ASSERT_TRUE(wait_until([&] { return sink.text_count() == 2; }));
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        EXPECT_EQ(sink.texts[0], R"({"cmd":"face_lib"})");
        EXPECT_EQ(sink.texts[1], R"({"cmd":"second"})");
    }

    const std::string text = R"({"set":"threshold","value":80})";
    AlarmParamJson empty{};
    empty.param = text.c_str();
    empty.param_size = 0;
    KvNetSendAlarmParamJson(ch, &empty);
    AlarmParamJson null_text{};
    null_text.param_size = 5;
    KvNetSendAlarmParamJson(ch, &null_text);
    AlarmParamJson msg{};
    msg.param = text.c_str();
    msg.param_size = static_cast<uint32_t>(text.size());
    KvNetSendAlarmParamJson(ch, &msg);
    ASSERT_TRUE(wait_until([&] { return d.messages(kvnet::main_alarm_param_json).size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto sent = d.messages(kvnet::main_alarm_param_json);
    ASSERT_EQ(sent.size(), 1u) << "length 0 and null texts are not sent";
    EXPECT_EQ(std::string(sent[0].payload.begin(), sent[0].payload.end()), text);

    // Echoed heartbeats keep the one subscription.
    ASSERT_TRUE(wait_until([&] { return d.messages(kvnet::main_heartbeat).size() >= 6; }));
    EXPECT_EQ(sink.count(2), 0);
    EXPECT_EQ(alarm.param_requests(), 1);

    KvNetStopAlarmParamInfo(&ch);
    EXPECT_EQ(ch, nullptr);
    const std::size_t after_stop = sink.events();
    alarm.push_json(link, R"({"late":1})");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.events(), after_stop);
}

TEST(AlarmParam, a_silent_device_loses_the_subscription_after_four_heartbeats)
{
    Device d;
    devsim::AlarmDevice alarm(d.sim);
    ASSERT_TRUE(d.login(LinkForm::Plain));
    // Heartbeats every 5 s made 500 ms, so the loss comes after about 2 s;
    // each subscription has its 5 s connect limit made 500 ms to be answered.
    const kvnettest::TimeScale clock(10);
    Sink sink;
    const AlarmParamInfo info = sink.param_info();
    void *ch = KvNetStartAlarmParamInfo(d.handle, &info);
    ASSERT_TRUE(wait_until([&] { return sink.count(2) >= 1 && sink.count(1) >= 2; }));
    EXPECT_GE(d.messages(kvnet::main_heartbeat).size(), 4u);
    EXPECT_GE(alarm.param_requests(), 2);
    KvNetStopAlarmParamInfo(&ch);
}

TEST(AlarmParam, sending_before_the_subscription_queues_nothing_and_stop_is_prompt_after_a_refusal)
{
    // Real durations here: the retry wait after the refusal is the full 10 s,
    // so a prompt stop stands out from a waiting one on a loaded machine too.
    const kvnettest::TimeScale real_time;
    Device d;
    devsim::AlarmDevice alarm(d.sim);
    alarm.set_param_ack(1);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink sink;
    const AlarmParamInfo info = sink.param_info();
    auto *ch = static_cast<kvnet::CAlarmParamInfo *>(KvNetStartAlarmParamInfo(d.handle, &info));
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(wait_until([&] { return alarm.param_requests() == 1; }));
    const std::string text = "{}";
    AlarmParamJson msg{};
    msg.param = text.c_str();
    msg.param_size = 2;
    KvNetSendAlarmParamJson(ch, &msg);
    EXPECT_EQ(ch->queued(), 0u);
    // The channel now waits 10 s before its next attempt; the stop ends it.
    const auto t0 = std::chrono::steady_clock::now();
    void *h = ch;
    KvNetStopAlarmParamInfo(&h);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(sink.count(1), 0);
}

} // namespace
