// Disk and SD-card alarms, disk-change notices, arming, push subscription and
// the device information replies.
#include "DeviceOpsTestAids.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"

#include <QUrl>

using namespace devops;

class DeviceAlarmTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        DeviceOpsTest::SetUp();
        hooks.alarmDialog = true;
        settings = KvAppSettings::instance();
        ASSERT_NE(settings, nullptr);
        setIgnore(false);
    }
    void TearDown() override
    {
        setIgnore(false);
        kv::setTimeScale(1);
        DeviceOpsTest::TearDown();
    }
    void report(int code, const QString &serial = QStringLiteral("SN1"))
    {
        QMetaObject::invokeMethod(device.get(), "addHddAlarm", Qt::DirectConnection,
                                  Q_ARG(QJsonObject, (QJsonObject{{QStringLiteral("HddStatus"), code},
                                                                  {QStringLiteral("HddSN"), serial}})));
    }
    static void setIgnore(bool on) { KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/IgnoreAllHddAlarm"), on); }
    KvAppSettings *settings = nullptr;
};

struct DiskRow {
    int devType;
    int code;
    int text;
    int logType;
};

class DiskAlarmTableTest : public DeviceAlarmTest, public ::testing::WithParamInterface<DiskRow> {};

TEST_P(DiskAlarmTableTest, shows_text_and_logs_subtype_of_code_and_device_kind)
{
    const DiskRow row = GetParam();
    device->m_devType = row.devType;
    report(row.code);
    const QString text = T(3125) + QStringLiteral("SN1 ") + T(row.text);
    ASSERT_EQ(hooks.urgentRows.size(), 1);
    EXPECT_EQ(hooks.urgentRows.first().content, text);
    EXPECT_EQ(hooks.urgentRows.first().kind, T(71));
    EXPECT_EQ(hooks.urgentRows.first().device, QStringLiteral("front"));
    ASSERT_EQ(hooks.logs.size(), 1);
    EXPECT_EQ(hooks.logs.first().code, row.logType);
    EXPECT_EQ(hooks.logs.first().text, text);
}

INSTANTIATE_TEST_SUITE_P(Codes, DiskAlarmTableTest,
                         ::testing::Values(DiskRow{4, 4, 3120, 30}, DiskRow{3, 4, 98, 23}, DiskRow{4, 2, 3119, 31},
                                           DiskRow{1, 2, 103, 24}, DiskRow{1, 3, 407, 25}, DiskRow{4, 5, 3121, 34},
                                           DiskRow{1, 5, 26, 27}, DiskRow{4, 7, 3122, 35}, DiskRow{1, 7, 2197, 28},
                                           DiskRow{4, 8, 3123, 36}, DiskRow{1, 8, 309, 29}, DiskRow{4, 9, 3124, 23},
                                           DiskRow{1, 1, 78, 23}));

TEST_F(DeviceAlarmTest, sd_card_alarms_are_logged_at_once_then_once_per_period_with_the_last_text)
{
    kv::setTimeScale(100000); // 15 minutes become 9 ms
    device->m_devType = 4;
    report(3, QStringLiteral("A"));
    report(3, QStringLiteral("B"));
    report(3, QStringLiteral("C"));
    EXPECT_EQ(hooks.urgentRows.size(), 3);
    ASSERT_EQ(hooks.logs.size(), 1);
    EXPECT_EQ(hooks.logs.first().code, 32);
    EXPECT_EQ(hooks.logs.first().text, T(3125) + QStringLiteral("A ") + T(3118));
    ASSERT_TRUE(wait([&] { return hooks.logs.size() == 2; }));
    EXPECT_EQ(hooks.logs.at(1).code, 23);
    EXPECT_EQ(hooks.logs.at(1).text, T(3125) + QStringLiteral("C ") + T(3118));
    settle(50);
    EXPECT_EQ(hooks.logs.size(), 2);
}

TEST_F(DeviceAlarmTest, ignored_disk_alarms_are_still_logged)
{
    setIgnore(true);
    report(2);
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    EXPECT_EQ(hooks.logs.size(), 1);
    setIgnore(false);
    device->m_alarmPopupOff = 1;
    report(2);
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    EXPECT_EQ(hooks.logs.size(), 2);
}

TEST_F(DeviceAlarmTest, disk_alarm_without_alarm_list_or_while_closing_is_dropped)
{
    hooks.alarmDialog = false;
    report(2);
    hooks.alarmDialog = true;
    DeviceIteminfo::s_bLogoutAllDev = true;
    report(2);
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    EXPECT_TRUE(hooks.logs.isEmpty());
}

TEST_F(DeviceAlarmTest, disk_changed_notices_by_type)
{
    const auto notice = [&](const QString &type) {
        device->HttpAlarmInfo(QJsonObject{{QStringLiteral("error_code"), QStringLiteral("disk_changed")},
                                          {QStringLiteral("type"), type}});
    };
    notice(QStringLiteral("offline"));
    notice(QStringLiteral("cancel"));
    notice(QStringLiteral("strange"));
    device->HttpAlarmInfo(QJsonObject{{QStringLiteral("error_code"), QStringLiteral("other")}});
    ASSERT_EQ(hooks.logs.size(), 3);
    EXPECT_EQ(hooks.logs.at(0).text, T(1627));
    EXPECT_EQ(hooks.logs.at(1).text, T(1629));
    EXPECT_EQ(hooks.logs.at(2).text, QString());
    EXPECT_EQ(hooks.logs.at(2).code, 23);
    EXPECT_EQ(hooks.urgentRows.size(), 3);
}

TEST_F(DeviceAlarmTest, realtime_report_sets_automatic_live_view_flag)
{
    device->HttpRealTimeDevAlarmInfo(QJsonObject{{QStringLiteral("autoOpenPreview"), false}});
    EXPECT_FALSE(device->m_previewStatus);
    device->HttpRealTimeDevAlarmInfo(QJsonObject{{QStringLiteral("other"), true}});
    EXPECT_FALSE(device->m_previewStatus);
}

TEST_F(DeviceAlarmTest, arming_uses_the_api_the_device_supports)
{
    device->m_supportDisarmNewApi = true;
    device->SetArmingInfo(true);
    device->m_supportDisarmNewApi = false;
    device->SetArmingInfo(false);
    device->getArmingInfo();
    ASSERT_TRUE(wait([&] { return server.requests.size() == 3; }));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/AlarmConfig/IPCDisarming/Set"),
                                    QStringLiteral("/API/AlarmConfig/Disarming/Set"),
                                    QStringLiteral("/API/AlarmConfig/Disarming/Get")}));
    EXPECT_EQ(body(0).value(QStringLiteral("data")).toObject(), (QJsonObject{{QStringLiteral("enable"), true}}));
    EXPECT_EQ(body(1).value(QStringLiteral("data")).toObject(), (QJsonObject{{QStringLiteral("disarming"), false}}));
    EXPECT_EQ(device->m_armState, 0);
}

TEST_F(DeviceAlarmTest, arming_reply_sets_state_only_with_disarming_value)
{
    QSignalSpy arm(device.get(), SIGNAL(sendGetArmInfo()));
    device->recHttpResp(266, QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("disarming"), true}}}}, 0);
    EXPECT_EQ(device->m_armState, 1);
    device->recHttpResp(266, QJsonObject{{QStringLiteral("data"), QJsonObject()}}, 0);
    device->recHttpResp(266, QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("disarming"), false}}}}, 2);
    device->recHttpResp(267, QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("disarming"), false}}}}, 0);
    EXPECT_EQ(device->m_armState, 1);
    EXPECT_EQ(arm.size(), 1);
}

TEST_F(DeviceAlarmTest, push_subscription_reply_and_request)
{
    const QJsonObject data{{QStringLiteral("push"), 1}};
    device->recHttpResp(225, QJsonObject{{QStringLiteral("data"), data}}, 0);
    EXPECT_EQ(device->m_alarmSubscribe, data);
    device->recHttpResp(225, QJsonObject{{QStringLiteral("data"), QJsonObject()}}, 2);
    EXPECT_EQ(device->m_alarmSubscribe, data);
    device->getVVpush();
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/PushSubscribe/Get"));
    EXPECT_EQ(body(0), QJsonObject());
}

// ---------------------------------------------------------------------------
// Device information replies

class DeviceInfoTest : public DeviceOpsTest {};

TEST_F(DeviceInfoTest, base_information_sets_version_and_takes_p2p_id_of_address_login)
{
    QSignalSpy changed(device.get(), SIGNAL(updateChannelNumAndDevType(DeviceIteminfo *, bool)));
    device->m_name.clear();
    device->m_loginType = 0;
    device->m_p2pId = QStringLiteral("OLD");
    const QJsonObject data{{QStringLiteral("software_version"), QStringLiteral("V2")},
                           {QStringLiteral("qrcode_str"), QStringLiteral("QR")},
                           {QStringLiteral("device_name"), QStringLiteral("Lobby")},
                           {QStringLiteral("p2p_id"), QStringLiteral("NEW")}};
    device->recHttpResp(0, QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}, {QStringLiteral("data"), data}}, 0);
    EXPECT_EQ(device->m_version, QStringLiteral("V2"));
    EXPECT_EQ(device->m_qrCode, QStringLiteral("QR"));
    EXPECT_EQ(device->m_name, QStringLiteral("Lobby"));
    EXPECT_EQ(device->m_p2pId, QStringLiteral("NEW"));
    EXPECT_TRUE(device->m_p2pIdChecked);
    EXPECT_TRUE(device->m_httpReachable);
    EXPECT_EQ(changed.size(), 1);

    DeviceIteminfo byId(nullptr);
    byId.m_loginType = 1;
    byId.m_p2pId = QStringLiteral("KEEP");
    byId.m_name = QStringLiteral("Mine");
    byId.analyzeinformation(QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}, {QStringLiteral("data"), data}}, 0);
    EXPECT_EQ(byId.m_p2pId, QStringLiteral("KEEP"));
    EXPECT_EQ(byId.m_name, QStringLiteral("Mine"));
}

TEST_F(DeviceInfoTest, base_information_with_timeout_marker_is_not_reachable)
{
    device->analyzeinformation(QJsonObject{{QStringLiteral("timeout"), QStringLiteral("Timeout")}}, 0);
    EXPECT_FALSE(device->m_httpReachable);
    device->analyzeinformation(QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}}, 2);
    EXPECT_FALSE(device->m_httpReachable);
}

TEST_F(DeviceInfoTest, storage_texts_of_two_disks_and_empty_list_keeps_them)
{
    const QJsonArray disks{QJsonObject{{QStringLiteral("free_size"), 1048576}, {QStringLiteral("total_size"), 2097152},
                                       {QStringLiteral("free_time"), 3600}, {QStringLiteral("total_time"), 7200}},
                           QJsonObject{{QStringLiteral("free_size"), 524288}, {QStringLiteral("total_size"), 1048576},
                                       {QStringLiteral("free_time"), 0}, {QStringLiteral("total_time"), 3599}}};
    device->getDisgStorageConfig(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("disk_info"), disks}}}}, 2);
    EXPECT_EQ(device->m_diskCapacityText, QStringLiteral("1024G/2048G; 512G/1024G; "));
    EXPECT_EQ(device->m_diskTimeText, QStringLiteral("1Hour/2Hour; 0Hour/0Hour; "));
    device->getDisgStorageConfig(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("disk_info"), QJsonArray()}}}}, 0);
    EXPECT_EQ(device->m_diskCapacityText, QStringLiteral("1024G/2048G; 512G/1024G; "));
}

TEST_F(DeviceInfoTest, permissions_of_the_login_user)
{
    device->m_user = QStringLiteral("op");
    const QJsonObject users{{QStringLiteral("a_admin"), QJsonObject{{QStringLiteral("username"), QStringLiteral("admin")}}},
                            {QStringLiteral("b_user"), QJsonObject{{QStringLiteral("username"), QStringLiteral("op")}}},
                            {QStringLiteral("c_user"), QJsonObject{{QStringLiteral("username"), QStringLiteral("op")}}}};
    device->GetUserPermission(users);
    EXPECT_EQ(device->m_userLevel, QStringLiteral("b_user"));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/SystemConfig/User/Get"));
    EXPECT_EQ(body(0), (QJsonObject{{QStringLiteral("user_level"), QStringLiteral("b_user")},
                                    {QStringLiteral("type"), QStringLiteral("GetPermission")}}));
    const QJsonObject reply{
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("b_user"),
                      QJsonObject{{QStringLiteral("permission"), QJsonObject{{QStringLiteral("manual_record"), true}}}}}}}};
    device->recHttpResp(278, reply, 0);
    EXPECT_TRUE(device->m_permManualRecord);
    EXPECT_FALSE(device->m_permManualCapture);
}

// A device password change that succeeded logs the device in again after
// the delay in account mode; a failed or refused change, or the direct
// device login (whose page logs in itself), starts nothing.
TEST_F(DeviceInfoTest, successful_password_change_starts_the_delayed_login_in_account_mode_only)
{
    struct Case {
        const char *name;
        int loginType;
        int status;
        const char *result;
        bool delayed;
    };
    const Case cases[] = {
        {"success in account mode", 0, 0, "success", true},
        {"refused", 0, 0, "fail", false},
        {"timed out", 0, 2, "success", false},
        {"direct device login", 1, 0, "success", false},
    };
    const int savedLoginType = Model_ServiceLocator::kv_nLoginType;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceIteminfo dev(nullptr);
        Model_ServiceLocator::kv_nLoginType = c.loginType;
        dev.analyzeSetPasswordRes(QJsonObject{{QStringLiteral("result"), QString::fromLatin1(c.result)}}, c.status);
        EXPECT_EQ(dev.m_delayLoginTimer != nullptr && dev.m_delayLoginTimer->isActive(), c.delayed);
        if (dev.m_delayLoginTimer)
            dev.m_delayLoginTimer->stop();
    }
    Model_ServiceLocator::kv_nLoginType = savedLoginType;
}

TEST_F(DeviceInfoTest, ai_configuration_reply_keeps_the_sub_list_of_the_last_ai_item)
{
    auto item = [](const char *title, const char *sub) {
        return QJsonObject{{QStringLiteral("title"), QString::fromLatin1(title)},
                           {QStringLiteral("sub"), QJsonArray{QString::fromLatin1(sub)}}};
    };
    const QJsonObject reply{{QStringLiteral("data"),
                             QJsonObject{{QStringLiteral("main"), QJsonArray{item("AI", "first"), item("Display", "x"),
                                                                             item("AI", "last")}}}}};
    device->recHttpResp(8, reply, 2);
    EXPECT_TRUE(device->m_devicePage.isEmpty());
    device->recHttpResp(8, reply, 0);
    EXPECT_EQ(device->m_devicePage, QJsonArray{QStringLiteral("last")});
}

TEST_F(DeviceInfoTest, system_user_configuration_reads_admin_recovery_flag)
{
    device->recHttpResp(238, QJsonObject{{QStringLiteral("data"),
                                          QJsonObject{{QStringLiteral("user_info"),
                                                       QJsonObject{{QStringLiteral("ADMIN"),
                                                                    QJsonObject{{QStringLiteral("recover_password_show"), true}}}}}}}},
                        0);
    EXPECT_TRUE(device->m_recover_password_show);
}

TEST_F(DeviceInfoTest, url_and_ability_tests)
{
    device->m_realPort = 8443;
    device->m_realProtocol = 1;
    EXPECT_EQ(device->getUrl(), QStringLiteral("https://127.0.0.1:8443"));
    // An IPv6 address goes in brackets, or the URL names no host.
    const QString kept = device->m_realIp;
    device->m_realIp = QStringLiteral("2001:db8::7");
    EXPECT_EQ(device->getUrl(), QStringLiteral("https://[2001:db8::7]:8443"));
    EXPECT_TRUE(QUrl(device->getUrl()).isValid());
    device->m_realIp = kept;
    device->m_realProtocol = 2;
    EXPECT_EQ(device->getUrl(), QString());
    for (int f : {0, 3, 6, 7}) {
        device->m_factoryType = f;
        EXPECT_TRUE(device->isSupportVideoZoom()) << f;
    }
    for (int f : {1, 2, 5}) {
        device->m_factoryType = f;
        EXPECT_FALSE(device->isSupportVideoZoom()) << f;
    }
    EXPECT_FALSE(device->isSupportSubType());
}

TEST_F(DeviceInfoTest, automatic_live_view_setting_is_posted_without_version)
{
    device->SendAutoOpenPreviewStatus(false);
    EXPECT_FALSE(device->m_previewStatus);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/SystemConfig/General/Set"));
    EXPECT_EQ(body(0), (QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("autoOpenPreview"), false}}}}));
}

TEST_F(DeviceInfoTest, customer_number_from_media_port_page_uses_main_port_without_web_port)
{
    QByteArray page = "<?xml version=\"1.0\"?><config><custom>42</custom></config>";
    server.handler = [&](const FakeRequest &) {
        FakeReply r;
        r.header("Content-Type", "text/xml");
        r.body = page;
        return r;
    };
    QNetworkAccessManager manager;
    device->m_customerNameManager = &manager;
    device->m_webPort = 0;
    device->getCustomerName();
    ASSERT_TRUE(wait([&] { return device->m_customerId == 42; }));
    EXPECT_EQ(QString::fromLatin1(server.requests.first().path), QStringLiteral("/new-cgi-bin/mediaport.cgi"));

    // Not a number gives 0; a page without the element keeps the number.
    page = "<config><custom>abc</custom></config>";
    device->getCustomerName();
    ASSERT_TRUE(wait([&] { return device->m_customerId == 0; }));
    device->m_customerId = 5;
    page = "<config><other>1</other></config>";
    device->getCustomerName();
    ASSERT_TRUE(wait([&] { return device->m_customerNameReply == nullptr; }));
    settle();
    EXPECT_EQ(device->m_customerId, 5);
    device->m_customerNameManager = nullptr;
}
