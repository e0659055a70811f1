// The device object itself: defaults, mapping tables, the handlers of its
// ability object, the upgrade time-out, remote rights and status requests.
#include "DeviceTestAids.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>

TEST(DeviceObject, new_device_has_the_documented_defaults)
{
    DeviceIteminfo dev(false, nullptr);
    EXPECT_EQ(dev.m_connectStatus, -1);
    EXPECT_EQ(dev.m_loginResult, 2);
    EXPECT_EQ(dev.m_devType, 10);
    EXPECT_EQ(dev.m_loginPortType, 3);
    EXPECT_EQ(dev.m_realProtocol, 2);
    EXPECT_TRUE(dev.m_encode);
    EXPECT_TRUE(dev.m_enableHttpCheck);
    EXPECT_EQ(dev.m_webPort, 0);
    EXPECT_EQ(dev.m_mediaPort, 0);
    EXPECT_EQ(dev.m_loginLimitCount, QStringLiteral("5"));
    EXPECT_EQ(dev.m_lockSeconds, QStringLiteral("30"));
    EXPECT_EQ(dev.m_pwdMaxLen, 15);
    EXPECT_EQ(dev.m_pwdMinLen, 8);
    EXPECT_EQ(dev.m_armState, -1);
    EXPECT_EQ(dev.m_customerId, -1);
    EXPECT_TRUE(dev.m_chStatesCleared);
    EXPECT_EQ(dev.m_paramWrap, nullptr);
    ASSERT_EQ(DeviceIteminfo::s_devtype.size(), 13);
    EXPECT_EQ(DeviceIteminfo::s_devtype.at(11), QStringLiteral("kv"));
    EXPECT_EQ(DeviceIteminfo::s_devtype.at(12), QStringLiteral("ddns"));
    ASSERT_EQ(DeviceIteminfo::s_vendertype.size(), 12);
    EXPECT_EQ(DeviceIteminfo::s_vendertype.at(11), QStringLiteral("E29"));
}

TEST(DeviceObject, second_create_connection_makes_nothing_new)
{
    DeviceIteminfo dev(true, nullptr);
    const int timers = dev.findChildren<QTimer *>().size();
    const int wraps = dev.findChildren<KvDevParamWrap *>().size();
    dev.CreateConnection();
    EXPECT_EQ(dev.findChildren<QTimer *>().size(), timers);
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(dev.findChildren<KvDevParamWrap *>().size(), 1);
}

TEST(DeviceObject, vendor_mapping_and_login_kind_edges)
{
    EXPECT_EQ(DeviceIteminfo::getVendor(6), 0);
    EXPECT_EQ(DeviceIteminfo::getVendor(7), 0);
    EXPECT_EQ(DeviceIteminfo::getVendor(5), 5);
    EXPECT_EQ(DeviceIteminfo::getVendor(3), 3);
    DeviceIteminfo dev;
    const struct {
        int kind;
        bool p2p;
    } kinds[] = {{0, false}, {1, true}, {12, true}, {13, false}, {-1, false}};
    for (const auto &k : kinds) {
        dev.m_loginType = k.kind;
        EXPECT_EQ(dev.isP2pLogin(), k.p2p) << k.kind;
    }
}

TEST(DeviceObject, online_and_logged_out_sets_by_state)
{
    DeviceIteminfo dev;
    for (int state = -1; state <= 20; ++state) {
        dev.m_connectStatus = state;
        const bool online = state == 1 || state == 13 || state == 14 || state == 18;
        const bool closes = state == 5 || state == 6 || state == 9 || state == 11 || state == 12 || state == 16
                            || state == 19;
        EXPECT_EQ(dev.isOnlineDev(), online) << state;
        EXPECT_EQ(dev.isNeedCloseAutoLogin(), closes) << state;
    }
}

TEST(DeviceObject, device_type_texts)
{
    DeviceIteminfo dev;
    const struct {
        int type;
        const char *text;
    } rows[] = {{0, "DVR"}, {1, "DVR"}, {2, "DVR"}, {6, "DVR"}, {3, "NVR"}, {4, "IPC"}, {7, "SWITCH"}};
    for (const auto &r : rows) {
        dev.m_devType = r.type;
        EXPECT_EQ(dev.getDeviceType(), QLatin1String(r.text)) << r.type;
    }
}

TEST(DeviceObject, tutk_module_family_ignores_case)
{
    DeviceIteminfo dev;
    dev.m_vpg = QStringLiteral("AA46_3333_3333");
    EXPECT_TRUE(dev.isKvVTutkP2P());
    dev.m_vpg = QStringLiteral("aa46_a120_a120");
    EXPECT_TRUE(dev.isKvVTutkP2P());
    dev.m_vpg = QStringLiteral("aa46_3333_3334");
    EXPECT_FALSE(dev.isKvVTutkP2P());
}

TEST(DeviceObject, p2p_id_limits_to_forty_characters)
{
    DeviceIteminfo dev;
    dev.m_p2pId = QString(50, QLatin1Char('x'));
    EXPECT_EQ(dev.getLimitP2p().size(), 40);
    EXPECT_EQ(DeviceIteminfo::getLimitID(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(DeviceObject, default_password_rules)
{
    DeviceIteminfo dev;
    DeviceIteminfo::EditionRules saved = DeviceIteminfo::editionRules();
    DeviceIteminfo::EditionRules &rules = DeviceIteminfo::editionRules();
    rules = DeviceIteminfo::EditionRules();
    EXPECT_FALSE(dev.IsDefaultPwd());
    rules.emptyPwdIsDefaultB = true;
    EXPECT_TRUE(dev.IsDefaultPwd());
    dev.m_password = QStringLiteral("12345678");
    EXPECT_FALSE(dev.IsDefaultPwd());
    rules.miradFactoryPwdCheck = true;
    rules.miradFactoryPwd = QStringLiteral("12345678");
    EXPECT_TRUE(dev.IsDefaultPwd());
    dev.m_password = QStringLiteral("1234567");
    EXPECT_FALSE(dev.IsDefaultPwd());
    rules = saved;
}

// The edition rules come from the settings file's "edition" group, as
// start-up reads it; absent keys leave each rule off or empty.
TEST(DeviceObject, edition_rules_are_read_from_the_settings_file)
{
    const DeviceIteminfo::EditionRules saved = DeviceIteminfo::editionRules();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("edition/ddnsServerHost"), QStringLiteral(" ddns.example.net "));
        ini.setValue(QStringLiteral("edition/quarnDdnsServerHost"), QStringLiteral("qn.example.net"));
        ini.setValue(QStringLiteral("edition/oem11A"), true);
        ini.setValue(QStringLiteral("edition/oem11B"), true);
        ini.setValue(QStringLiteral("edition/emptyPasswordIsDefaultA"), true);
        ini.setValue(QStringLiteral("edition/miradFactoryPasswordCheck"), true);
        ini.setValue(QStringLiteral("edition/miradFactoryPassword"), QStringLiteral("01234567"));
        ini.setValue(QStringLiteral("edition/autoPortAsHttp"), true);
        ini.setValue(QStringLiteral("edition/miradMainStreamModels"), QStringList{QStringLiteral("N4")});
    }
    {
        const QSettings ini(path, QSettings::IniFormat);
        DeviceIteminfo::readEditionRules(ini);
    }
    const DeviceIteminfo::EditionRules &rules = DeviceIteminfo::editionRules();
    EXPECT_EQ(rules.ddnsServerHost, QStringLiteral("ddns.example.net"));
    EXPECT_EQ(rules.quarnDdnsServerHost, QStringLiteral("qn.example.net"));
    EXPECT_TRUE(rules.oem11A && rules.oem11B);
    EXPECT_TRUE(rules.emptyPwdIsDefaultA);
    EXPECT_FALSE(rules.emptyPwdIsDefaultB);
    EXPECT_TRUE(rules.miradFactoryPwdCheck);
    EXPECT_EQ(rules.miradFactoryPwd, QStringLiteral("01234567"));
    EXPECT_TRUE(rules.autoPortAsHttp);
    EXPECT_EQ(rules.miradRelayQuietModels, QStringList{QStringLiteral("N4")});
    {
        // A new device sends the host and, with both OEM flags, OEM index 11.
        DeviceIteminfo dev;
        EXPECT_EQ(dev.m_ddnsServerAddr, QStringLiteral("ddns.example.net"));
        EXPECT_EQ(dev.m_oemType, 11);
        dev.m_password = QStringLiteral("01234567");
        EXPECT_TRUE(dev.IsDefaultPwd());
    }
    {
        const QSettings empty(dir.filePath(QStringLiteral("none.ini")), QSettings::IniFormat);
        DeviceIteminfo::readEditionRules(empty);
    }
    EXPECT_TRUE(rules.ddnsServerHost.isEmpty());
    EXPECT_FALSE(rules.oem11A || rules.oem11B || rules.emptyPwdIsDefaultA || rules.miradFactoryPwdCheck);
    EXPECT_TRUE(rules.miradFactoryPwd.isEmpty());
    EXPECT_TRUE(rules.miradRelayQuietModels.isEmpty());
    DeviceIteminfo::editionRules() = saved;
}

TEST(DeviceObject, conflict_free_p2p_id_is_taken)
{
    DeviceIteminfo dev;
    bool ok = false;
    dev.isConflict(QStringLiteral("P2P-1"), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dev.m_p2pId, QStringLiteral("P2P-1"));
    EXPECT_TRUE(dev.m_p2pIdChecked);
}

// ---- disk alarms from the ability object -------------------------------------

class DiskAlarmTest : public DeviceTest {};

TEST_F(DiskAlarmTest, closing_client_ignores_disk_alarms)
{
    hooks.alarmDialog = true;
    DeviceIteminfo::s_bLogoutAllDev = true;
    device->m_supportFaceOp = true;
    emit device->m_paramWrap->hddAlaramSig(2, true);
    DeviceIteminfo::s_bLogoutAllDev = false;
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    EXPECT_TRUE(hooks.logs.isEmpty());
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo")), 0);
}

TEST_F(DiskAlarmTest, types_below_two_only_ask_for_groups)
{
    hooks.alarmDialog = true;
    device->m_supportFaceOp = true;
    device->m_supportPlate = true;
    emit device->m_paramWrap->hddAlaramSig(1, true);
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo FDGroup_getInitGroupConfig_VMS 123")), 1);
    EXPECT_EQ(hooks.count(QStringLiteral("getLicensePlateGroup PlateGroup_getInitGroupConfig_VMS 223")), 1);
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    EXPECT_TRUE(hooks.logs.isEmpty());
    // Groups already known are not asked for again.
    device->m_faceGroups.insert(1, QJsonObject());
    emit device->m_paramWrap->hddAlaramSig(0, true);
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo")), 1);
}

TEST_F(DiskAlarmTest, muted_alarm_is_logged_without_a_row)
{
    hooks.alarmDialog = true;
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const bool old = settings->gen_IgnoreAllHddAlarm.defaultValue();
    settings->gen_IgnoreAllHddAlarm.setDefaultValue(true);
    emit device->m_paramWrap->hddAlaramSig(2, false);
    settings->gen_IgnoreAllHddAlarm.setDefaultValue(old);
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    ASSERT_EQ(hooks.logs.size(), 1);
    EXPECT_EQ(hooks.logs.at(0).code, 24);
}

TEST_F(DiskAlarmTest, alarm_shows_a_row_and_logs_by_device_kind)
{
    hooks.alarmDialog = true;
    const struct {
        int type;
        int devType;
        int code;
    } rows[] = {{2, 3, 24}, {2, 4, 31}, {3, 4, 32}, {4, 0, 23}, {5, 4, 34}, {7, 3, 28}, {8, 4, 36}, {6, 3, 23}};
    for (const auto &r : rows) {
        hooks.logs.clear();
        hooks.urgentRows.clear();
        device->m_devType = r.devType;
        emit device->m_paramWrap->hddAlaramSig(r.type, false);
        ASSERT_EQ(hooks.logs.size(), 1) << r.type;
        EXPECT_EQ(hooks.logs.at(0).code, r.code) << r.type << " " << r.devType;
        ASSERT_EQ(hooks.urgentRows.size(), 1);
        EXPECT_EQ(hooks.urgentRows.at(0).device, QStringLiteral("front"));
    }
}

TEST_F(DiskAlarmTest, popups_switched_off_for_the_device_add_no_row)
{
    hooks.alarmDialog = true;
    device->m_alarmPopupOff = 1;
    emit device->m_paramWrap->hddAlaramSig(3, false);
    EXPECT_TRUE(hooks.urgentRows.isEmpty());
    EXPECT_EQ(hooks.logs.size(), 1);
}

TEST_F(DiskAlarmTest, channel_state_video_loss_and_subscription_reach_their_targets)
{
    emit device->m_paramWrap->updateChState(3, 1);
    drainEvents();
    EXPECT_EQ(hooks.calls, (QStringList{QStringLiteral("updateChStates 3 1 1"),
                                        QStringLiteral("updateChStatesForRealDev 3 1"),
                                        QStringLiteral("refreshTreemodel")}));
    hooks.calls.clear();
    emit device->m_paramWrap->videoLossReq(true, 2);
    EXPECT_EQ(hooks.calls, QStringList{QStringLiteral("videoLossRsp 2 1")});
    QJsonObject sub{{QStringLiteral("event"), QStringLiteral("all")}};
    emit device->AlarmConfigRefresh(sub);
    EXPECT_EQ(device->m_alarmSubscribe, sub);
    emit device->m_paramWrap->updateJsonAlarmData(sub);
    EXPECT_EQ(hooks.jsonAlarms.size(), 1);
}

TEST_F(DiskAlarmTest, json_alarm_by_type_goes_to_the_distributor_only_in_device_login_mode)
{
    emit device->m_paramWrap->updateHddAlarm(4, 1, QDateTime::currentDateTime());
    EXPECT_TRUE(distributor.alarms.isEmpty());
    Model_ServiceLocator::kv_nLoginType = 1;
    emit device->m_paramWrap->updateHddAlarm(4, 1, QDateTime::currentDateTime());
    ASSERT_EQ(distributor.alarms.size(), 1);
    EXPECT_EQ(distributor.alarms.at(0).kind, 4);
    EXPECT_EQ(distributor.alarms.at(0).value, 1);
}

// ---- upgrade time-out -------------------------------------------------------

TEST_F(DiskAlarmTest, upgrade_timeout_ends_the_upgrade_and_clears_the_display_later)
{
    kv::setTimeScale(1000);
    DeviceIteminfo dev(true, nullptr);
    dev.m_id = 11;
    kv::setTimeScale(1);
    QSignalSpy over(&dev, &DeviceIteminfo::upgradeOver);
    dev.m_upgradeState = 1;
    dev.m_upgradeProgress = 40;
    dev.m_upgradeNewer = true;
    QTimer *timeout = nullptr;
    for (QTimer *t : dev.findChildren<QTimer *>()) {
        if (t->isSingleShot() && t->interval() == 360)
            timeout = t;
    }
    ASSERT_NE(timeout, nullptr);
    timeout->start();
    ASSERT_TRUE(kvtest::waitUntil([&] { return over.count() == 1; }, 5000));
    EXPECT_EQ(over.at(0).at(0).toULongLong(), 11u);
    EXPECT_EQ(dev.m_upgradeState, 2);
    EXPECT_EQ(dev.m_upgradeKind, 8);
    EXPECT_EQ(dev.m_upgradeProgress, 0);
    EXPECT_FALSE(dev.m_upgradeNewer);
    EXPECT_TRUE(kvtest::waitUntil([&] { return dev.m_upgradeState == 0; }, 5000));
}

// ---- remote rights and status requests ----------------------------------------

TEST(DeviceRights, masks_and_flags_come_from_the_login_reply)
{
    DeviceIteminfo dev;
    dev.m_loginRsp = QJsonDocument::fromJson(R"({"PreviewChannel":5,"PreviewChannel_EX":[1],
        "PlayBackChannel":4294967295,"UserPreview":true,"UserBackup":1,
        "PtzControlChannel_Ex":[1,2,3,4,5,6,7,8,9,10]})").object();
    const DevRemoteRights r = dev.getDevRemoteRights();
    EXPECT_EQ(r.PreviewChannel, 5u);
    EXPECT_EQ(r.PreviewChannel_EX[0], 1u);
    EXPECT_EQ(r.PreviewChannel_EX[1], 0u);
    EXPECT_EQ(r.PlayBackChannel, 4294967295u);
    EXPECT_TRUE(r.UserPreview);
    EXPECT_TRUE(r.UserBackup);
    EXPECT_FALSE(r.UserPlayBack);
    EXPECT_EQ(r.BackupChannel, 0u);
    // Entries past the eighth are not kept.
    EXPECT_EQ(r.PtzControlChannel_Ex[7], 8u);
}

TEST(DeviceRights, channel_lookup_outside_the_list_is_null)
{
    DeviceIteminfo dev;
    EXPECT_EQ(dev.getDevRemoteChannel(-1), nullptr);
    EXPECT_EQ(dev.getDevRemoteChannel(0), nullptr);
}

TEST(DeviceRights, query_callback_reads_mobile_device_and_subscription)
{
    DeviceIteminfo dev;
    QSignalSpy parsed(&dev, &DeviceIteminfo::ParseUsbJsonData);
    QSignalSpy refresh(&dev, &DeviceIteminfo::AlarmConfigRefresh);
    const QByteArray asString = R"({"msgType":"getMobileDevInfo","data":{"MobileDevEnable":"1"}})";
    const QByteArray asNumber = R"({"msgType":"getMobileDevInfo","data":{"MobileDevEnable":1}})";
    const QByteArray sub = R"({"msgType":"getPushSubscribe","data":{"a":1}})";
    DeviceIteminfo::UsbQueryCallBack(asString.constData(), asString.size(), &dev);
    DeviceIteminfo::UsbQueryCallBack(asNumber.constData(), asNumber.size(), &dev);
    DeviceIteminfo::UsbQueryCallBack(sub.constData(), sub.size(), &dev);
    DeviceIteminfo::UsbQueryCallBack("{broken", 7, &dev);
    DeviceIteminfo::UsbQueryCallBack(sub.constData(), sub.size(), nullptr);
    ASSERT_EQ(parsed.count(), 2);
    EXPECT_TRUE(parsed.at(0).at(0).toBool());
    EXPECT_FALSE(parsed.at(1).at(0).toBool());
    ASSERT_EQ(refresh.count(), 1);
}

TEST(DeviceRights, set_callback_reports_success_of_mobile_device_setting)
{
    DeviceIteminfo dev;
    QSignalSpy set(&dev, &DeviceIteminfo::SetUsbJsonData);
    const QByteArray ok = R"({"msgType":"setMobileDevInfo","data":{"result":"success"}})";
    const QByteArray failed = R"({"msgType":"setMobileDevInfo","data":{"result":"fail"}})";
    const QByteArray other = R"({"msgType":"other","data":{"result":"success"}})";
    DeviceIteminfo::UsbSetCallBack(true, ok.constData(), ok.size(), &dev);
    DeviceIteminfo::UsbSetCallBack(true, failed.constData(), failed.size(), &dev);
    DeviceIteminfo::UsbSetCallBack(true, other.constData(), other.size(), &dev);
    ASSERT_EQ(set.count(), 2);
    EXPECT_TRUE(set.at(0).at(0).toBool());
    EXPECT_FALSE(set.at(1).at(0).toBool());
}

class DeviceStatusTest : public DeviceTest {};

TEST_F(DeviceStatusTest, status_requests_within_the_delay_send_one_command)
{
    auto sent610 = std::make_shared<std::atomic<int>>(0);
    FakeSdk::instance().script("kv_send_simple_command", [sent610](FakeCall &call) {
        const auto *p = static_cast<simple_command_param *>(call.pointers.at(1));
        if (p && p->param == 610)
            ++*sent610;
        return std::intptr_t(0);
    });
    kv::setTimeScale(100); // the 3 s delay becomes 30 ms
    startLogin();
    for (int i = 0; i < 10; ++i)
        device->queryDevStatusReq();
    drainEvents();
    EXPECT_EQ(sent610->load(), 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return sent610->load() >= 1; }, 3000));
    kvtest::waitUntil([] { return false; }, 150);
    kv::setTimeScale(1);
    EXPECT_EQ(sent610->load(), 1);
}

TEST_F(DeviceStatusTest, face_group_reload_only_for_page_type_73)
{
    for (int type : {72, 74})
        device->updateGroupParamReq(QJsonObject{{QStringLiteral("pageType"), type}});
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo")), 0);
    emit device->m_paramWrap->GroupParamChanged(QJsonObject{{QStringLiteral("pageType"), 73}});
    EXPECT_EQ(hooks.count(QStringLiteral("getGroupInfo FDGroup_getInitGroupConfig_VMS 123")), 1);
}

TEST_F(DeviceStatusTest, face_parameters_need_a_session_and_a_channel)
{
    EXPECT_FALSE(device->sendFaceParam("x", 1));
    startLogin();
    EXPECT_FALSE(device->sendFaceParam("x", 1));
}

// ---- ONVIF light settings ------------------------------------------------------

TEST_F(DeviceStatusTest, light_write_stops_the_running_client_first)
{
    device->m_port = 8080;
    device->getOnvifLoginparam();
    void *first = device->m_onvifHttpClient;
    ASSERT_NE(first, nullptr);
    std::string sentJson;
    FakeSdk::instance().script("kv_start_http_client", [&](FakeCall &call) {
        sentJson = static_cast<http_client_param *>(call.pointers.at(0))->json;
        return std::intptr_t(0x5000);
    });
    device->setOnvifLightParam(QJsonObject{{QStringLiteral("light"), 1}}, nullptr, nullptr);
    const auto stops = FakeSdk::instance().callsOf("kv_stop_http_client");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops.at(0).pointers.at(0), first);
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(sentJson)).object();
    EXPECT_EQ(request.value(QStringLiteral("http_method")).toString(), QStringLiteral("post"));
    EXPECT_EQ(request.value(QStringLiteral("url")).toString(),
              QStringLiteral("http://10.0.0.2:8080/API/ChannelConfig/Deterrence/Control/Set"));
    const QJsonObject body =
        QJsonDocument::fromJson(request.value(QStringLiteral("post_data")).toString().toUtf8()).object();
    EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
    EXPECT_EQ(body.value(QStringLiteral("channel_info")).toArray().at(0).toObject().value(QStringLiteral("light")).toInt(),
              1);
    EXPECT_EQ(device->m_onvifHttpClient, reinterpret_cast<void *>(0x5000));
}

TEST_F(DeviceStatusTest, ability_answer_stores_the_list_and_stops_the_client)
{
    device->getOnvifLoginparam();
    ASSERT_NE(device->m_onvifHttpClient, nullptr);
    const QByteArray answer =
        R"({"status":"success","http_body":"{\"channel_info\":[{\"ability\":[\"light\",\"siren\"]}]}"})";
    DeviceIteminfo::HttpCallBackOnvifAbilities(answer.constData(), device.get());
    drainEvents();
    EXPECT_EQ(device->m_onvifAbilities.size(), 2);
    EXPECT_EQ(device->m_paramWrap->m_onvifAbilityArray.size(), 2);
    EXPECT_EQ(device->m_onvifHttpClient, nullptr);

    device->getOnvifLoginparam();
    const QByteArray empty = R"({"status":"success","http_body":"{\"channel_info\":[]}"})";
    DeviceIteminfo::HttpCallBackOnvifAbilities(empty.constData(), device.get());
    drainEvents();
    EXPECT_TRUE(device->m_onvifAbilities.isEmpty());
    EXPECT_EQ(device->m_onvifHttpClient, nullptr);

    device->getOnvifLoginparam();
    const QByteArray failed = R"({"status":"fail","http_body":"{}"})";
    DeviceIteminfo::HttpCallBackOnvifAbilities(failed.constData(), device.get());
    drainEvents();
    EXPECT_NE(device->m_onvifHttpClient, nullptr);
}
