// Events posted to a device object: connection reports and the login state
// machine, the login reply, device information answers, face replies, named
// reports and binary alarms.
#include "../database/DbTestSupport.h"
#include "DeviceTestAids.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "QDataBaseEvent.h"
#include "kvChannelData.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

namespace {
// Hands a heap-allocated event to a receiver and runs the queue before returning, so a caller can
// assert on the result in its next statement. QCoreApplication::postEvent takes ownership of the
// event, so it must come from new, be posted once and not be touched afterwards.
void post(QObject *to, QEvent *event)
{
    QCoreApplication::postEvent(to, event);
    drainEvents();
}
} // namespace

class ReplyTest : public DeviceTest {};

TEST_F(ReplyTest, three_closes_in_a_row_go_offline_and_raise_one_offline_alarm)
{
    // The arguments are the login reply, the channel count, the analog count and the session type,
    // the same order DeviceTypeTest uses. The stored counts set below equal the scripted 4 and 4,
    // so the login itself brings no change of channels.
    scriptSession(R"({"ChannelNum":4})", 4, 4, 3);
    device->m_channelNum = 4;
    device->m_analogNum = 4;
    startLogin();
    reportStatus("success");
    ASSERT_EQ(device->m_connectStatus, 1);
    EXPECT_TRUE(device->m_logined);
    EXPECT_TRUE(device->m_offlineAlarmArmed);
    // Created after the login, so the spy holds just the reports caused by the closes below and
    // not the one for "success".
    QSignalSpy status(device.get(), &DeviceIteminfo::sendConnectStatus);
    reportStatus("close");
    EXPECT_EQ(device->m_connectStatus, 0);
    reportStatus("connecting"); // neither counts nor resets
    reportStatus("close");
    EXPECT_EQ(device->m_connectStatus, 0);
    EXPECT_TRUE(distributor.alarms.isEmpty());
    // The third close decides. The count runs 1 at the first close, stays 1 over "connecting",
    // then 2 and 3. The state is 0 up to the second close and becomes 2 here, together with a
    // single alarm of kind 17 and value 1.
    reportStatus("close");
    EXPECT_EQ(device->m_connectStatus, 2);
    ASSERT_EQ(distributor.alarms.size(), 1);
    EXPECT_EQ(distributor.alarms.at(0).kind, 17);
    EXPECT_EQ(distributor.alarms.at(0).value, 1);
    EXPECT_FALSE(device->m_logined);
    // The log record of the lost connection went to the alarm intake on each close while logged in.
    ASSERT_FALSE(hooks.jsonAlarms.isEmpty());
    // The ASSERT before this guards at(0), which must not be called on an empty list. The record
    // is nested: the operation number 19 sits in the "logInfo" object of the alarm.
    EXPECT_EQ(hooks.jsonAlarms.at(0).value(QStringLiteral("logInfo")).toObject().value(QStringLiteral("Operation")).toInt(),
              19);
    // Three more closes: the alarm is not raised twice.
    reportStatus("close");
    // Six closes in all have now arrived. The alarm list must still hold one entry, so a device
    // that stays unreachable does not repeat its alarm every three closes.
    reportStatus("close");
    reportStatus("close");
    EXPECT_EQ(distributor.alarms.size(), 1);
    // An ASSERT and not an EXPECT, because last() on an empty spy is undefined and the test has to
    // stop first.
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().at(1).toBool()); // a reconnection after a successful login
}

// Two closes stay below the three that take a device offline, so the loss of the login seen here
// comes without state 2. The push of offline channels happens on the change from logged in to
// logged out, which is why a second "connecting" adds none.
TEST_F(ReplyTest, connecting_clears_the_login_and_pushes_offline_channels_once)
{
    scriptSession(R"({})", 1, 0, 4);
    device->m_channelNum = 1;
    startLogin();
    reportStatus("success");
    // The successful login records hook calls of its own. Clearing them leaves just what the
    // closes and "connecting" cause.
    hooks.calls.clear();
    reportStatus("close");
    reportStatus("close");
    reportStatus("connecting");
    EXPECT_EQ(device->m_connectStatus, 0);
    EXPECT_FALSE(device->m_logined);
    EXPECT_EQ(hooks.count(QStringLiteral("updateChStates -1 0 0")), 1);
    reportStatus("connecting");
    EXPECT_EQ(hooks.count(QStringLiteral("updateChStates -1 0 0")), 1);
}

// One row of the status table: the text the device reports, the expected m_connectStatus, and
// whether the session is given up, which the test sees as m_conn being null.
struct StatusCase {
    const char *status;
    int code;
    bool logsOut;
};

class StatusMappingTest : public DeviceTest, public ::testing::WithParamInterface<StatusCase> {};

// Each text arrives right after startLogin, with no earlier success, so m_connectStatus is still
// -1 when it is handled. A result of -1 therefore means that the text was not taken.
TEST_P(StatusMappingTest, status_text_sets_the_state_and_may_log_out)
{
    const StatusCase c = GetParam();
    startLogin();
    reportStatus(c.status);
    EXPECT_EQ(device->m_connectStatus, c.code) << c.status;
    // Compares two truth values, so it fails both when a session is kept that should go and when
    // one is dropped that should stay.
    EXPECT_EQ(device->m_conn == nullptr, c.logsOut) << c.status;
}

// The texts are lookup keys, so keep them letter for letter, odd spellings included. Codes are not
// unique: "max user" and "http have login" both give 8. A failure does not imply a logout either:
// "connect fail" gives 2 and keeps the session, while "user or password error" gives 5 and drops
// it.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusMappingTest,
    ::testing::Values(StatusCase{"connect fail", 2, false}, StatusCase{"login_failed_or_block", 16, true},
                      StatusCase{"unknown error", 3, false}, StatusCase{"user logined", 4, false},
                      StatusCase{"user or password error", 5, true}, StatusCase{"user no right", 6, true},
                      StatusCase{"ip filter", 7, false}, StatusCase{"max user", 8, false},
                      StatusCase{"http have login", 8, false}, StatusCase{"user disabled", 9, true},
                      StatusCase{"force change password", 10, false}, StatusCase{"force close brower", 11, true},
                      StatusCase{"forbidden ip", 12, true}, StatusCase{"p2p mode", 13, false},
                      StatusCase{"relay mode", 14, false}, StatusCase{"illegal_param", 17, false},
                      StatusCase{"lan mode", 18, false}, StatusCase{"disable media in auto mode", 19, true},
                      StatusCase{"no such status", -1, false}, StatusCase{"", -1, false}));

// The payload is not JSON, so no status can be read from it at all. A well-formed report with an
// unmapped text is the "no such status" row of StatusMappingTest.
TEST_F(ReplyTest, unknown_status_changes_nothing_and_emits_nothing)
{
    startLogin();
    QSignalSpy status(device.get(), &DeviceIteminfo::sendConnectStatus);
    report("not json at all");
    EXPECT_EQ(device->m_connectStatus, -1);
    EXPECT_EQ(status.count(), 0);
}

// State 8 is sticky. "user or password error" would otherwise give 5 and drop the session, as the
// status table shows. Here the state stays 8 and m_conn stays set, and "success" is what leads
// out, to state 1.
TEST_F(ReplyTest, max_users_ignores_everything_but_success_and_first_login)
{
    scriptSession(R"({})", 0, 0, 3);
    startLogin();
    reportStatus("max user");
    ASSERT_EQ(device->m_connectStatus, 8);
    reportStatus("user or password error");
    reportStatus("close");
    EXPECT_EQ(device->m_connectStatus, 8);
    EXPECT_NE(device->m_conn, nullptr);
    reportStatus("success");
    EXPECT_EQ(device->m_connectStatus, 1);
}

TEST_F(ReplyTest, closing_client_drops_the_success_report)
{
    startLogin();
    // The flag is static and so shared by every device in the process. It is set after startLogin,
    // so the login is already under way when the report is dropped, and it is cleared before the
    // checks so that it cannot leak into a later test.
    DeviceIteminfo::s_bLogoutAllDev = true;
    reportStatus("success");
    DeviceIteminfo::s_bLogoutAllDev = false;
    EXPECT_EQ(device->m_connectStatus, -1);
    EXPECT_FALSE(device->m_logined);
}

// One row of the device type rule. The first four fields script the session and want is the
// resulting m_devType. The field order differs from the argument order of scriptSession, so take
// care when adding rows.
struct TypeCase {
    int sessionType;
    int channels;
    int analog;
    const char *reply;
    int want;
};

class DeviceTypeTest : public DeviceTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DeviceTypeTest, device_type_rule)
{
    const TypeCase c = GetParam();
    scriptSession(c.reply, c.channels, c.analog, c.sessionType);
    startLogin();
    reportStatus("success");
    EXPECT_EQ(device->m_devType, c.want);
}

// Session type 0 leaves the type to be worked out: one channel without analog inputs gives 4, and
// a magic_channel_num of 3 gives 3 with an analog count of -3 but 0 with an analog count of 0.
// Type 7 is taken as it is. "IP Speaker" turns session type 3 into 1000, yet has no effect on the
// one-channel device of type 0, which stays 4.
INSTANTIATE_TEST_SUITE_P(Types, DeviceTypeTest,
                         ::testing::Values(TypeCase{0, 1, 0, "{}", 4},
                                           TypeCase{0, 2, -3, R"({"magic_channel_num":3})", 3},
                                           TypeCase{0, 2, 0, R"({"magic_channel_num":3})", 0},
                                           TypeCase{3, 8, 8, R"({"device_type":"IP Speaker"})", 1000},
                                           TypeCase{0, 1, 0, R"({"device_type":"IP Speaker"})", 4},
                                           TypeCase{7, 8, 0, "{}", 7}));

// The zero channel comes on top of the session's count: 8 channels plus ZeroChFlag 1 makes
// ChannelNum 9. The session type 3 device answers with "MacAddr"; the API device further down uses
// "mac_addr", and both end up with hyphens.
TEST_F(ReplyTest, zero_channel_adds_a_channel_and_mac_uses_hyphens)
{
    scriptSession(R"({"ZeroChFlag":1,"MacAddr":"aa:bb:cc:dd:ee:ff","dev_type":12})", 8, 8, 3);
    startLogin();
    QSignalSpy changed(device.get(), &DeviceIteminfo::updateChannelNumAndDevType);
    reportStatus("success");
    EXPECT_EQ(device->m_loginRsp.value(QStringLiteral("ChannelNum")).toInt(), 9);
    EXPECT_TRUE(device->m_paramWrap->m_bZeroChn);
    EXPECT_EQ(device->m_macAddr, QStringLiteral("aa-bb-cc-dd-ee-ff"));
    EXPECT_EQ(device->m_devSubType, 12u);
    // The reply has no "autoOpenPreview" key, so preview stays on by default. The API device test
    // sends the key as false and gets false.
    EXPECT_TRUE(device->m_previewStatus);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(1).toBool()); // counts differ from the stored ones
}

// A switch's device type word lies above 2^53: the login reply's number is
// read with all 64 bits, so the model codes the switch pages compare match.
TEST_F(ReplyTest, sub_type_of_a_device_without_the_http_api_keeps_all_64_bits)
{
    // The third number is 2^53 + 1, the smallest positive integer a double cannot hold; a reading
    // through double would give 9007199254740992. The second is the largest 64-bit value, which a
    // signed reading could not keep.
    const struct {
        const char *number;
        quint64 expected;
    } cases[] = {{"5437541296697705729", 0x4B760700012F0501ULL},
                 {"18446744073709551615", ~quint64(0)},
                 {"9007199254740993", 9007199254740993ULL}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // The number is pasted in as text. Building the reply from a QJsonObject could round it to
        // a double before the device ever saw it.
        scriptSession(QByteArray(R"({"MacAddr":"aa","dev_type":)") + c.number + "}", 1, 0, 7);
        startLogin();
        reportStatus("success");
        EXPECT_EQ(device->m_devSubType, c.expected);
        // The same device logs in again for the next number, so the session is ended and its
        // queued events are handled first. Otherwise a late event could reach the next round.
        device->logout(false, false, false, true);
        drainEvents();
    }
}

// Abilities arrive by two routes in one login: some in the session's login reply, others in the
// "device_info" text of the status report. The test feeds both and checks that neither hides the
// other.
TEST_F(ReplyTest, api_device_flags_and_exact_sub_type)
{
    scriptSession(R"({"mac_addr":"01:02","support_ai_cc":true,"support_disarming":true,"autoOpenPreview":false,
                      "ZeroChFlag":true,"support_ftp_upgrade":true})",
                  4, 0, 4);
    startLogin();
    const QString deviceInfo =
        QStringLiteral(R"({"data":{"device_preview_ability":["manual_alarm"],"accepted_compress_encoding":["gzip"],)"
                       R"("dev_type":18446744073709551615,"support_license_plate":true}})");
    // "device_info" is a string that itself contains JSON, not a nested object. QJsonDocument does
    // the escaping when the outer report is written, so the device has to parse twice. The
    // dev_type inside is the 64-bit maximum and must survive both steps.
    QJsonObject info{{QStringLiteral("isApiDev"), true}, {QStringLiteral("device_info"), deviceInfo}};
    QJsonObject status{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("info"), info}};
    report(QJsonDocument(status).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(device->m_supportManualAlarm);
    EXPECT_TRUE(device->acceptsGzip());
    EXPECT_EQ(device->m_devSubType, 18446744073709551615ull);
    EXPECT_TRUE(device->m_supportPlate);
    // From here on most values come from the scripted login reply: support_ai_cc,
    // support_disarming, autoOpenPreview, support_ftp_upgrade (which gives kind 2) and mac_addr.
    // ZeroChFlag is a JSON true here and the number 1 in the zero channel test; both are accepted.
    EXPECT_TRUE(device->m_supportAiCC);
    EXPECT_TRUE(device->m_supportDisarming);
    EXPECT_FALSE(device->m_previewStatus);
    EXPECT_EQ(device->m_ftpUpgradeKind, 2);
    EXPECT_EQ(device->m_macAddr, QStringLiteral("01-02"));
    EXPECT_TRUE(device->m_paramWrap->m_bZeroChn);
    EXPECT_EQ(hooks.count(QStringLiteral("setGroupSingleCamera")), 1);

    // A later login whose reply lost a key loses the ability.
    device->logout(false, false, false, true);
    scriptSession(R"({})", 4, 0, 4);
    startLogin();
    reportStatus("success");
    // The same device object is reused, so these checks show that a login overwrites old abilities
    // instead of adding to them. A missing dev_type gives sub type 0 and not the earlier maximum.
    EXPECT_FALSE(device->m_supportAiCC);
    EXPECT_FALSE(device->m_supportDisarming);
    EXPECT_EQ(device->m_devSubType, 0u);
}

// The human and vehicle search ability is the login reply's flag, and in
// normal login mode the ability object's answer takes its place: a recorder
// without the HTTP API that has the ability bit is offered on the human and
// vehicle pages, a model the ability object rules out is not.
TEST_F(ReplyTest, human_vehicle_ability_is_the_ability_objects_in_normal_mode)
{
    // Each row pairs a login mode and an API flag with a reply. In the first two rows just the
    // second element of ControlBitArray differs, and it alone turns the answer from true to false.
    // The last two rows send the same reply, so the login mode alone explains their different
    // results.
    const struct {
        const char *name;
        int loginMode;
        bool api;
        const char *loginReply;
        bool expected;
    } cases[] = {
        {"recorder with the control bit", 0, false, R"({"ControlBitArray":[0,1]})", true},
        {"recorder without the control bit", 0, false, R"({"ControlBitArray":[0,0]})", false},
        {"api camera with the flag", 0, true, R"({"support_human_vehicle_search":true})", true},
        {"api camera of the excluded model", 0, true,
         R"({"support_human_vehicle_search":true,"HighType":1266026240})", false},
        {"direct login keeps the reply's flag", 1, true,
         R"({"support_human_vehicle_search":true,"HighType":1266026240})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // This is a global, read during the login, so it has to be set before startLogin. The end
        // of the loop body puts it back to 0 after the logout.
        Model_ServiceLocator::kv_nLoginType = c.loginMode;
        scriptSession(c.loginReply, 4, 4, 3);
        device->m_channelNum = 4;
        device->m_analogNum = 4;
        startLogin();
        QJsonObject info{{QStringLiteral("isApiDev"), c.api}};
        report(QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("info"), info}})
                   .toJson(QJsonDocument::Compact));
        ASSERT_EQ(device->m_connectStatus, 1);
        EXPECT_EQ(device->m_supportHumanVehicleSearch, c.expected);
        device->logout(false, false, false, true);
        drainEvents();
        Model_ServiceLocator::kv_nLoginType = 0;
    }
}

// Compare the recorder login below, where the same "success" does ask for group information.
// Session type 7 together with the HTTP protocol is what keeps the device quiet here.
TEST_F(ReplyTest, switch_over_http_asks_nothing_of_the_switch)
{
    scriptSession(R"({})", 8, 0, 7);
    startLogin();
    // The protocol is told in the "connecting" report and not in "success", so this one must come
    // first for the device to know how it is connected.
    report(R"({"status":"connecting","info":{"protocol":"http","real_port":80}})");
    reportStatus("success");
    EXPECT_EQ(device->m_devType, 7);
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo")), 0);
}

// Follows one ordinary login from end to end: signals and state first, then the requests to the
// tree and group hooks, and last the query that reaches the SDK. The signal counts of one also
// show that a login is not announced twice.
TEST_F(ReplyTest, recorder_login_publishes_state_and_asks_for_groups)
{
    scriptSession(R"({})", 4, 4, 3);
    device->m_channelNum = 4;
    device->m_analogNum = 4;
    startLogin();
    QSignalSpy success(device.get(), &DeviceIteminfo::loginSuccess);
    QSignalSpy status(device.get(), &DeviceIteminfo::sendConnectStatus);
    reportStatus("success");
    EXPECT_EQ(success.count(), 1);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toInt(), 1);
    EXPECT_EQ(device->m_loginResult, 0);
    EXPECT_FALSE(device->m_loginTime.isEmpty());
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo FDGroup_getInitGroupConfig_VMS 123")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("getLicensePlateGroup PlateGroup_getInitGroupConfig_VMS 223")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("updateChStates -1 1 0")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("openPreviewForChLogin")), 1);
    // The device-information query went to the device.
    bool queried = false;
    // The query does not have to be there when reportStatus returns, so the fake's call list is
    // polled for up to 2000 ms. Once a call with "query" in its name has been seen, queried stays
    // true over later polls.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            for (const FakeCall &c : FakeSdk::instance().calls())
                queried = queried || c.name.find("query") != std::string::npos;
            return queried;
        },
        2000));
}

// Works with a manual clock. The slots lie at 0, 2000 and 4000 ms, and the logins happen at 0, 300
// and 600 ms. The waits are the differences: 0, 2000 - 300 = 1700 and 4000 - 600 = 3400.
TEST_F(ReplyTest, upgrade_checks_of_many_logins_are_spaced_two_seconds_apart)
{
    kv::ManualClock clock;
    kv::setClock(&clock);
    // The time of the last slot is static and shared by the devices. Clearing it keeps a slot
    // taken by an earlier test from delaying the first login here.
    DeviceIteminfo::m_CurdateTime = QDateTime();
    scriptSession(R"({})", 1, 0, 4);
    QList<int> delays;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    for (int i = 0; i < 3; ++i) {
        auto dev = std::make_unique<DeviceIteminfo>(true, nullptr);
        dev->m_channelNum = 1;
        dev->login(false, true, QString());
        // Reports through the registered callback with its own user pointer, and drains the queue
        // so that the device has set up its timer before the next line reads it.
        login.status_callback("{\"status\":\"success\"}", login.user);
        drainEvents();
        ASSERT_NE(dev->m_upgradeCheckTimer, nullptr);
        // A timer that is not running counts as a wait of 0, which is what the first device gives.
        delays << (dev->m_upgradeCheckTimer->isActive() ? dev->m_upgradeCheckTimer->interval() : 0);
        clock.advanceMs(300);
        devices.push_back(std::move(dev));
    }
    // The clock is a local variable, so the global pointer to it must be taken back before this
    // function ends. From here on the devices are logged out on the default clock.
    kv::setClock(nullptr);
    for (auto &dev : devices)
        dev->logout(false, false, false, true);
    drainEvents();
    EXPECT_EQ(delays, (QList<int>{0, 1700, 3400}));
}

// Sends the same answer twice to a device in different states. A name already there wins over the
// device's own, so "front" stays in the first round, and "dev name" is taken once the name is
// empty.
TEST_F(ReplyTest, device_information_answer_fills_name_version_and_p2p_id)
{
    startLogin();
    QSignalSpy changed(device.get(), &DeviceIteminfo::updateChannelNumAndDevType);
    // Carries both "P2pUID" and "iot_id", with different values, so the check can tell which key
    // was used.
    const char *answer = R"({"P2pUID":"P2P-9","DeviceName":"dev name","SoftwareVer":"v2","DeviceType":"N4","iot_id":"IOT"})";
    post(device.get(), new QDevDataEvent(kvevent::ParamQueryResult, 502, 0, answer, nullptr));
    EXPECT_EQ(device->m_name, QStringLiteral("front"));
    EXPECT_EQ(device->m_version, QStringLiteral("v2"));
    EXPECT_EQ(device->m_equipmentType, QStringLiteral("N4"));
    EXPECT_EQ(device->m_p2pId, QStringLiteral("P2P-9"));
    EXPECT_TRUE(device->m_p2pIdChecked);
    EXPECT_EQ(changed.count(), 1);

    device->m_name.clear();
    device->m_loginType = 11; // "kv": the id comes from "iot_id"
    // In the second round an id is present and m_p2pIdChecked is already set. Neither "P2P-9" nor
    // "IOT" may replace it.
    device->m_p2pId = QStringLiteral("KEEP");
    post(device.get(), new QDevDataEvent(kvevent::ParamQueryResult, 502, 0, answer, nullptr));
    EXPECT_EQ(device->m_name, QStringLiteral("dev name"));
    EXPECT_EQ(device->m_p2pId, QStringLiteral("KEEP"));

    // An answer that cannot be parsed emits nothing: the count of 2 is one signal for each of the
    // two good answers.
    post(device.get(), new QDevDataEvent(kvevent::ParamQueryResult, 502, 0, "broken", nullptr));
    EXPECT_EQ(changed.count(), 2);
}

// The version string is the probe. An event of type ParamQueryResult with code 502 would set it to
// "v9" in a running session, so an empty version after each post shows that the event was passed
// over: first for want of a session, then because of its type.
TEST_F(ReplyTest, events_without_session_or_of_other_types_are_ignored)
{
    post(device.get(), new QDevDataEvent(kvevent::ParamQueryResult, 502, 0, R"({"SoftwareVer":"v9"})", nullptr));
    EXPECT_TRUE(device->m_version.isEmpty());
    startLogin();
    post(device.get(), new QDevDataEvent(kvevent::SimpleCommandResult, 610, 0, R"({"SoftwareVer":"v9"})", nullptr));
    post(device.get(), new QDataBaseEvent(kvevent::ChannelsLoaded, 3, true, nullptr));
    EXPECT_TRUE(device->m_version.isEmpty());
}

TEST_F(ReplyTest, binary_alarm_is_forwarded_even_before_login)
{
    // Starts the session but reports no "success", so the device is not logged in when the alarm
    // arrives.
    startLogin();
    QList<QByteArray> raw;
    // The signal carries a bare pointer and a length, so the slot copies the bytes while the call
    // lasts instead of keeping the pointer.
    QObject::connect(device.get(), &DeviceIteminfo::AlarmRptSgl, [&](WORD kind, void *data, UINT length) {
        raw << QByteArray::number(kind) + ':' + QByteArray(static_cast<const char *>(data), int(length));
    });
    // Three bytes without a terminating zero. Code that took the data for a C string would read
    // past the end; the length 3 passed with the event is what bounds it.
    const char bytes[] = {'a', 'b', 'c'};
    post(device.get(), new QAlaramEvent(kvevent::AlarmReport, 5, bytes, 3, nullptr));
    ASSERT_EQ(raw.size(), 1);
    EXPECT_EQ(raw.at(0), QByteArray("5:abc"));
}

TEST_F(ReplyTest, face_replies_are_routed_by_their_keys)
{
    startLogin();
    QSignalSpy fail(device.get(), &DeviceIteminfo::AttendanceSearchFail);
    QSignalSpy ftp(device.get(), &DeviceIteminfo::FtpUpgradeData);
    QSignalSpy link(device.get(), &DeviceIteminfo::faceLinkStatus);
    QSignalSpy web(device.get(), &DeviceIteminfo::faceWebParam);
    // The event is built from a pointer into json and its size. post handles the event before it
    // returns, so the byte array lives long enough in either case.
    auto send = [&](const QByteArray &json) {
        post(device.get(), new QDevDataEvent(kvevent::FaceOperationData, json.constData(), json.size(), nullptr));
    };
    // One reply may raise more than one signal: "fail" raises the search failure and the message
    // type raises the upgrade data. It does not also go on to the link status, which stays at 0.
    send(R"({"status":"fail","msgType":"getFtpUpgradeInfo"})");
    EXPECT_EQ(fail.count(), 1);
    EXPECT_EQ(ftp.count(), 1);
    EXPECT_EQ(link.count(), 0);
    // "VMS" without a face object of the device's own falls through to the status test.
    send(R"({"status":"success","msgType":"x","data":{"MsgId":"Face_VMS"}})");
    EXPECT_EQ(link.count(), 1);
    EXPECT_EQ(device->m_faceLinkStatus.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
    // Without a "status" key the reply is taken as web parameters. The broken text after it must
    // leave that count at 1.
    send(R"({"msgType":"x","data":{"MsgId":"other"}})");
    EXPECT_EQ(web.count(), 1);
    send(R"({broken)");
    EXPECT_EQ(web.count(), 1);
}

// The three sends after the first each miss by one thing: a name without "Ex", an empty object,
// and a text that is not JSON. The count stays at 1, so a match on the beginning of the name would
// fail here.
TEST_F(ReplyTest, named_reports_select_their_kind_by_exact_name)
{
    startLogin();
    auto send = [&](const char *name, const char *json) {
        post(device.get(), new QDevDataEvent(kvevent::JsonAlarmReport, name, json, nullptr));
    };
    send("KvSDKSwitchAlarmStatusEx", R"({"a":1})");
    EXPECT_EQ(hooks.count(QStringLiteral("analysisSwitchAlarmEvent")), 1);
    send("KvSDKSwitchAlarmStatus", R"({"a":1})");
    send("KvSDKSwitchAlarmStatusEx", R"({})");
    send("KvSDKSwitchAlarmStatusEx", R"(nope)");
    EXPECT_EQ(hooks.count(QStringLiteral("analysisSwitchAlarmEvent")), 1);
    send("MsgAlarmJsonInfo", R"({"alarm":1})");
    EXPECT_EQ(hooks.jsonAlarms.size(), 1);
    send("MsgHttpLoginRangeInfo", R"({"data":{"password":{"max_len":32,"min_len":6},"device_type":"IPC",
                                      "support_recover_password":true}})");
    // The nested password limits are copied as numbers, while "IPC" and the recover flag each
    // become 1 in an integer field.
    EXPECT_EQ(device->m_pwdMaxLen, 32);
    EXPECT_EQ(device->m_pwdMinLen, 6);
    EXPECT_EQ(device->m_apiDevIsIpc, 1);
    EXPECT_EQ(device->m_supportRecoverPwd, 1);
}

// Calls the handler directly, with no session and no event. "login_range_info" is JSON inside a
// string, as "device_info" is, while the address facts stand beside it as plain values.
TEST_F(ReplyTest, login_range_with_info_takes_the_connection_facts)
{
    QJsonObject info{{QStringLiteral("login_range_info"), QStringLiteral(R"({"data":{"password_enc":true}})")},
                     {QStringLiteral("real_ip_or_id"), QStringLiteral("ID1")},
                     {QStringLiteral("ip"), QStringLiteral("1.2.3.4")},
                     {QStringLiteral("port"), 81}};
    device->analysisLoginRange(QJsonObject{{QStringLiteral("info"), info}});
    EXPECT_EQ(device->m_realIpOrId, QStringLiteral("ID1"));
    EXPECT_EQ(device->m_realIp, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(device->m_realPort, 81);
    EXPECT_EQ(device->m_passwordEnc, 1);
}

TEST_F(ReplyTest, added_channel_that_nothing_takes_is_deleted)
{
    startLogin();
    // A QPointer turns null when its object is destroyed, which makes the deletion visible without
    // touching freed memory.
    QPointer<kvChannelData> orphan = new kvChannelData; // no table row, so no tree node
    device->m_newChannels = {orphan.data()};
    // ChannelsLoaded with code 4 stands for the store's answer to added channels. It empties
    // m_newChannels, whether the nodes were taken or not.
    post(device.get(), new QDataBaseEvent(kvevent::ChannelsLoaded, 4, true, nullptr));
    EXPECT_TRUE(orphan.isNull());
    EXPECT_TRUE(device->m_newChannels.isEmpty());
}

// Channels the device reports beyond those it had are stored in base.db and
// handed to the tree; every one of them, also one the tree does not take
// (its device's group not in the tree), gets its client alarm configuration
// from one job on the "Alarm" worker, made from the stored rows, and the
// nodes nobody took are freed without that job reading them.
TEST_F(ReplyTest, every_added_channel_gets_its_alarm_configuration_also_one_the_tree_does_not_take)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    startLogin(); // the store's answer counts for a device with its session
    // The holder is a local object and the hooks belong to the fixture, which outlives it. That is
    // why channelHolder and takes are cleared at the end of the test.
    QObject group;
    hooks.channelHolder = &group;
    struct Case {
        const char *what;
        std::function<bool(kvChannelData *)> takes;
        int kept;
    };
    const Case cases[] = {
        {"the tree takes none", [](kvChannelData *) { return false; }, 0},
        {"the tree takes the first", [](kvChannelData *c) { return c->getNO() == 0; }, 1},
        {"the tree takes both", [](kvChannelData *) { return true; }, 2},
    };
    quint64 deviceId = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an ID of its own, 41, 42 and 43, so the rows of one case cannot appear in
        // the query of the next. With the stored count put back to 0, a report of 2 channels means
        // two new ones.
        device->m_id = ++deviceId;
        device->m_channelNum = 0;
        hooks.takes = c.takes;
        const int runsBefore = hooks.alarmConfigRuns().size();
        EXPECT_FALSE(device->updateGroupChannels(2, 0)); // stored first, told later
        ASSERT_EQ(device->m_newChannels.size(), 2);
        // Guarded copies have to be taken now, because the store's answer empties m_newChannels
        // and may free the nodes.
        QList<QPointer<kvChannelData>> nodes;
        for (kvChannelData *n : qAsConst(device->m_newChannels))
            nodes << n;
        ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_newChannels.isEmpty(); }, 20000))
            << "the store's answer did not come";
        // Waits for exactly one more run than before. A job for each channel would overshoot the
        // count and end in a timeout.
        ASSERT_TRUE(kvtest::waitUntil([&] { return hooks.alarmConfigRuns().size() == runsBefore + 1; }, 20000));
        const QStringList stored =
            dbtest::baseRows(QStringLiteral("SELECT ID || '/' || DeviceID || '/' || NO FROM TGroupChannel "
                                            "WHERE DeviceID = %1 ORDER BY NO")
                                 .arg(deviceId));
        ASSERT_EQ(stored.size(), 2);
        // The run's rows must equal the stored ones in ID, device and number, and in order. This
        // holds in the first case too, where no node survives.
        EXPECT_EQ(hooks.alarmConfigRuns().last(), stored);
        int kept = 0;
        for (const QPointer<kvChannelData> &n : nodes)
            kept += n ? 1 : 0;
        EXPECT_EQ(kept, c.kept) << "the nodes nobody took are freed, the tree's kept";
        drainEvents();
    }
    hooks.channelHolder = nullptr;
    hooks.takes = nullptr;
}

// Two nodes differ just in having a row ID. The one with ID 5 is added to the tree and the other
// is not, so one "addChannel" call is expected. The state, icon and preview calls come once for
// the device, not once per channel.
TEST_F(ReplyTest, added_channels_with_a_row_join_the_tree_and_the_device_goes_live)
{
    startLogin();
    auto *withRow = new kvChannelData(device.get());
    withRow->m_id = 5;
    auto *withoutRow = new kvChannelData(device.get());
    device->m_newChannels = {withRow, withoutRow};
    hooks.calls.clear();
    post(device.get(), new QDataBaseEvent(kvevent::ChannelsLoaded, 4, true, nullptr));
    EXPECT_EQ(hooks.count(QStringLiteral("addChannel 0")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("updateChStates -1 1 0")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("updateGrpIconStatusForDev")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("openPreviewForChLogin")), 1);
}
