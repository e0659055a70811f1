// Login, logout and the alarm routes of a device session handle, through the
// real wrapper and network SDK to the simulated device.
#include "SessionE2eFixture.h"

#include "KvNetMsg.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::status_text;

namespace kve2e {
namespace {

constexpr std::uint16_t kMainAlarm = 890;  // unsolicited alarm report, kind in the sub number

// The channel messages of a login to a three-channel recorder.
const char *const kChannelStatus =
    "[\n\t{\n\t\t\"online\" : true\n\t},\n\t{\n\t\t\"online\" : true\n\t},\n\t{\n\t\t\"online\" : true\n\t}\n]";
const char *const kChannelStatusEx =
    "{\n\t\"channel status\" : \n\t[\n\t\t{\n\t\t\t\"online\" : 1\n\t\t},\n\t\t{\n\t\t\t\"online\" : 1\n\t\t},"
    "\n\t\t{\n\t\t\t\"online\" : 1\n\t\t}\n\t]\n}";

// An alarm report the device pushes on its login link (connection 0).
bool pushAlarm(devsim::DeviceSim &sim, std::uint16_t kind, const std::string &bytes)
{
    kvnet::MsgHeadWrap h;
    h.main = kMainAlarm;
    h.sub = kind;
    return sim.send(0, kvnet::make_message(h, reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

TEST_F(SessionE2e, login_posts_the_wrapper_status_texts_and_refreshes_the_alarm_state_first)
{
    ASSERT_EQ(startConnect(), 0);
    ASSERT_TRUE(waitForStatus("\"status\" : \"success\"")) << device.status().joined();
    EXPECT_EQ(texts(kvevent::ConnectStatus),
              (std::vector<std::string>{status_text("connecting"), mediaSuccessText(device.sim().port())}));
    for (const SeenEvent &e : receiver.ofType(kvevent::ConnectStatus)) {
        EXPECT_EQ(e.user, &connectUser);
        EXPECT_EQ(e.thread, QThread::currentThread());
    }

    // The handle reads the device through the wrapper.
    int channels = -1, analog = -1;
    EXPECT_TRUE(dev->getchNums(channels, analog));
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(analog, 2);
    EXPECT_EQ(dev->getDevType(), 1);
    QJsonObject reply;
    ASSERT_TRUE(dev->getDevRsp(reply));
    EXPECT_FALSE(reply.isEmpty());

    // The refresh ran before the success event was posted, with the login
    // reply's own alarm and magic channel counts.
    const auto refreshes = processor.refreshes();
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].devId, kDevId);
    EXPECT_EQ(refreshes[0].channels, 3);
    EXPECT_EQ(refreshes[0].analog, 2);
    EXPECT_EQ(refreshes[0].alarm, reply.value(QStringLiteral("GetAlarmChns")).toInt());
    EXPECT_EQ(refreshes[0].magic, reply.value(QStringLiteral("magic_channel_num")).toInt());
    EXPECT_EQ(refreshes[0].type, 1);
}

TEST_F(SessionE2e, wrong_password_is_posted_unread_and_never_refreshes)
{
    ASSERT_EQ(startConnect(R"({"password":"not-the-password"})"), 0);
    ASSERT_TRUE(waitForStatus("user or password error")) << device.status().joined();
    const auto statuses = texts(kvevent::ConnectStatus);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], status_text("connecting"));
    EXPECT_EQ(statuses[1], status_text("user or password error"));
    settle();
    for (const std::string &t : texts(kvevent::ConnectStatus))
        EXPECT_EQ(t.find("success"), std::string::npos) << t;
    EXPECT_TRUE(processor.refreshes().isEmpty());
    EXPECT_TRUE(receiver.ofType(kvevent::JsonAlarmReport).isEmpty());
    int channels = -1, analog = -1;
    dev->getchNums(channels, analog);
    EXPECT_EQ(channels, 0);
}

TEST_F(SessionE2e, bad_login_text_is_refused_without_contacting_the_device)
{
    device.login_json();  // the simulator listens
    dev = devBase::createDev(0);
    for (const char *bad : {"", "[]", "{\"ip or id\": \"127.0.0.1\"", "null"}) {
        _Connect_Params_ p;
        p.receiver = &receiver;
        p.json = bad;
        EXPECT_EQ(dev->startConnect(p), -3) << bad;
    }
    settle(100);
    EXPECT_EQ(device.sim().connection_count(), 0);
    EXPECT_TRUE(receiver.events.isEmpty());
}

TEST_F(SessionE2e, logout_closes_the_link_and_nothing_is_posted_afterwards)
{
    ASSERT_TRUE(login()) << device.status().joined();
    ASSERT_TRUE(waitForEvent(kvevent::JsonAlarmReport));
    EXPECT_EQ(dev->stopConnect(), 0);
    EXPECT_TRUE(device.sim().wait_closed(0, kWaitMs));
    settle(100);
    const int seen = receiver.events.size();
    // The device goes away and comes back: a logged-out handle hears nothing.
    device.sim().stop();
    settle();
    EXPECT_EQ(receiver.events.size(), seen);
    EXPECT_EQ(processor.refreshes().size(), 1);
}

TEST_F(SessionE2e, device_gone_posts_close_to_the_receiver)
{
    ASSERT_TRUE(login()) << device.status().joined();
    // On a loaded machine the login may have taken a second attempt, whose
    // first link's close is already among the statuses: the close looked for
    // is the first status after the device went.
    const size_t before = texts(kvevent::ConnectStatus).size();
    device.sim().stop();
    ASSERT_TRUE(kvtest::waitUntil([&] { return texts(kvevent::ConnectStatus).size() > before; }, kWaitMs))
        << device.status().joined();
    const auto statuses = texts(kvevent::ConnectStatus);
    EXPECT_EQ(statuses[before], status_text("close"));
    // Only the first login refreshed the alarm state.
    EXPECT_EQ(processor.refreshes().size(), 1);
}

TEST_F(SessionE2e, channel_status_messages_of_a_login_reach_the_handle_as_1044)
{
    ASSERT_TRUE(login()) << device.status().joined();
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.ofType(kvevent::JsonAlarmReport).size() >= 2; }, kWaitMs));
    const auto events = receiver.ofType(kvevent::JsonAlarmReport);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].text, QStringLiteral("KvSDKChannelStatus"));
    EXPECT_EQ(events[0].data, QByteArray(kChannelStatus));
    EXPECT_EQ(events[1].text, QStringLiteral("KvSDKChannelStatusEx"));
    EXPECT_EQ(events[1].data, QByteArray(kChannelStatusEx));
    for (const SeenEvent &e : events)
        EXPECT_EQ(e.user, dev);
    // Named messages other than the two alarm-processing ones never reach the processor.
    EXPECT_TRUE(processor.alarms().isEmpty());
}

TEST_F(SessionE2e, device_alarm_reports_are_routed_by_kind_and_name)
{
    ASSERT_TRUE(login()) << device.status().joined();
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.ofType(kvevent::JsonAlarmReport).size() >= 2; }, kWaitMs));
    receiver.events.clear();

    const std::string record("\x01\x02\x00\x04", 4);
    const std::string httpAlarm = R"({"alarm":"motion","chn":2})";
    const std::string jsonAlarm = R"({"alarm":"io","chn":1})";
    // Reports go out on one link and arrive in order; kind 615 comes last
    // and marks the end.
    ASSERT_TRUE(pushAlarm(device.sim(), 612, record));        // no route: dropped
    ASSERT_TRUE(pushAlarm(device.sim(), 861, record));        // alarm processing
    ASSERT_TRUE(pushAlarm(device.sim(), 65502, httpAlarm));   // "MsgHttpAlarmInfo": alarm processing
    ASSERT_TRUE(pushAlarm(device.sim(), 287, jsonAlarm));     // "MsgAlarmJsonInfo": the device object
    ASSERT_TRUE(pushAlarm(device.sim(), 615, record));        // the device object (1007)
    ASSERT_TRUE(kvtest::waitUntil([&] { return !receiver.ofType(kvevent::AlarmReport).isEmpty(); }, kWaitMs));
    settle(100);

    const auto binary = receiver.ofType(kvevent::AlarmReport);
    ASSERT_EQ(binary.size(), 1);
    EXPECT_EQ(binary[0].alarmKind, 615);
    EXPECT_EQ(binary[0].data, QByteArray(record.data(), int(record.size())));
    EXPECT_EQ(binary[0].user, dev);

    const auto named = receiver.ofType(kvevent::JsonAlarmReport);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named[0].text, QStringLiteral("MsgAlarmJsonInfo"));
    EXPECT_EQ(named[0].data, QByteArray::fromStdString(jsonAlarm));
    EXPECT_EQ(named[0].user, dev);

    const auto handed = processor.alarms();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0].devId, kDevId);
    EXPECT_EQ(handed[0].kind, 861);
    EXPECT_EQ(handed[0].bytes, QByteArray(record.data(), int(record.size())));
    EXPECT_EQ(handed[1].devId, kDevId);
    EXPECT_EQ(handed[1].kind, 65502);
    EXPECT_EQ(handed[1].bytes, QByteArray::fromStdString(httpAlarm));
    EXPECT_EQ(receiver.events.size(), 2);
}

TEST_F(SessionE2e, alarms_after_destroy_reach_nobody)
{
    ASSERT_TRUE(login()) << device.status().joined();
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.ofType(kvevent::JsonAlarmReport).size() >= 2; }, kWaitMs));
    devBase *handle = dev;
    devBase::destroyDev(&handle);
    dev = nullptr;
    EXPECT_EQ(handle, nullptr);
    {
        QMutexLocker lock(&devBase::s_devMutex);
        EXPECT_TRUE(devBase::s_devMaps.isEmpty());
    }
    EXPECT_TRUE(device.sim().wait_closed(0, kWaitMs));
    const int seen = receiver.events.size();
    // Whatever the device still sends finds no handle.
    pushAlarm(device.sim(), 615, "x");
    pushAlarm(device.sim(), 861, "x");
    device.sim().stop();
    settle();
    EXPECT_EQ(receiver.events.size(), seen);
    EXPECT_TRUE(processor.alarms().isEmpty());
}

} // namespace
} // namespace kve2e
