// KvEquipmentModel: paced start-up login (at most 30 at once, then 20 per
// tick), the auto-login edition's queue, logging the checked rows in and out,
// and the selection checks before a batch upgrade. Logins are counted on the
// recording fake of the device SDK wrapper; ticks are driven by hand.
#include "CXmlLanguage.h"
#include "EquipmentModelAids.h"
#include "KvClock.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "devBase.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

namespace {

struct PacingCase {
    const char *name;
    int devices;
    bool firstAutoLogin;
    const char *edition;
    int immediate;         // logins started by LoginAllDevice itself
    bool loginTimer;       // the paced-login timer runs afterwards
    bool autoLoginTimer;   // the auto-login timer runs afterwards
    std::vector<int> ticks; // logins started by each following tick
};

void PrintTo(const PacingCase &c, std::ostream *os) { *os << c.name; }

class LoginPacing : public EquipmentModelTest, public ::testing::WithParamInterface<PacingCase> {};

} // namespace

TEST_P(LoginPacing, logs_in_at_most_30_at_once_then_20_per_tick)
{
    const PacingCase &c = GetParam();
    settings()->company = QString::fromLatin1(c.edition);
    settings()->Login_FirstAutoLoginDev.setDefaultValue(c.firstAutoLogin);
    addDevices(c.devices);
    for (auto &device : devices)
        device->m_autoLogin = true;

    model->LoginAllDevice();
    EXPECT_EQ(logins(), c.immediate);
    EXPECT_EQ(model->loginTimer()->isActive(), c.loginTimer);
    EXPECT_EQ(model->autoLoginTimer() && model->autoLoginTimer()->isActive(), c.autoLoginTimer);
    if (c.loginTimer)
        EXPECT_EQ(model->loginTimer()->interval(), kv::scaledMs(KvEquipmentModel::kLoginTickMs));

    int total = c.immediate;
    for (size_t i = 0; i < c.ticks.size(); ++i) {
        SCOPED_TRACE(i);
        if (c.loginTimer)
            model->loginDevice();
        else
            model->autoLoginDevice();
        total += c.ticks[i];
        EXPECT_EQ(logins(), total);
        const bool last = i + 1 == c.ticks.size();
        QTimer *timer = c.loginTimer ? model->loginTimer() : model->autoLoginTimer();
        EXPECT_EQ(timer->isActive(), !last);
    }
    EXPECT_EQ(model->autoLoginQueue().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, LoginPacing,
    ::testing::Values(PacingCase{"thirty_at_once", 30, true, "", 30, false, false, {}},
                      PacingCase{"thirty_one_by_timer", 31, true, "", 0, true, false, {20, 11}},
                      PacingCase{"auto_login_edition_queue", 75, false, "DRUMET", 30, false, true, {20, 20, 5}},
                      PacingCase{"first_auto_login_off", 40, false, "", 0, false, false, {}}),
    [](const ::testing::TestParamInfo<PacingCase> &info) { return std::string(info.param.name); });

TEST_F(EquipmentModelTest, paced_login_skips_devices_with_a_session_and_starts_again_at_the_first)
{
    addDevices(31);
    devices[0]->login(false, true, QString());
    ASSERT_EQ(logins(), 1);
    model->LoginAllDevice();
    model->loginDevice();
    // The device with a session used one of the 20 places.
    EXPECT_EQ(logins(), 1 + 19);
    model->loginDevice();
    EXPECT_EQ(logins(), 31);
    EXPECT_FALSE(model->loginTimer()->isActive());
    // A later large import starts the timer again from the first device.
    for (auto &device : devices)
        device->logout(false, false, false, true);
    model->loginTimer()->start();
    model->loginDevice();
    EXPECT_EQ(logins(), 31 + 20);
}

TEST_F(EquipmentModelTest, paced_login_runs_on_its_timer)
{
    addDevices(45);
    model->LoginAllDevice();
    EXPECT_EQ(logins(), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !model->loginTimer()->isActive(); }, 10000));
    EXPECT_EQ(logins(), 45);
}

TEST_F(EquipmentModelTest, auto_login_queue_skips_devices_logged_in_by_hand_and_deleted_ones)
{
    settings()->company = QStringLiteral("DRUMET");
    settings()->Login_FirstAutoLoginDev.setDefaultValue(false);
    addDevices(34);
    for (auto &device : devices)
        device->m_autoLogin = true;
    devices[33]->m_autoLogin = false; // never logged in at start-up
    model->LoginAllDevice();
    ASSERT_EQ(logins(), 30);
    ASSERT_EQ(model->autoLoginQueue().size(), 3);
    devices[30]->login(true, true, QString()); // by hand while queued
    ASSERT_TRUE(model->deleteDeviceInfo(-1, nullptr, devices[31].get()));
    const int before = logins();
    model->autoLoginDevice();
    EXPECT_EQ(logins(), before + 1); // only the 33rd device
    EXPECT_TRUE(model->autoLoginQueue().isEmpty());
    EXPECT_FALSE(model->autoLoginTimer()->isActive());
}

TEST_F(EquipmentModelTest, login_or_out_acts_on_checked_rows_and_stores_auto_login_in_its_edition)
{
    addDevices(3);
    devices[0]->m_checked = true;
    devices[2]->m_checked = true;
    model->LoginOrOutDev(true);
    EXPECT_EQ(logins(), 2);
    EXPECT_NE(devices[0]->m_conn, nullptr);
    EXPECT_EQ(devices[1]->m_conn, nullptr);
    model->LoginOrOutDev(false);
    EXPECT_EQ(devices[0]->m_conn, nullptr);
    EXPECT_EQ(devices[2]->m_conn, nullptr);
    EXPECT_FALSE(devices[0]->m_autoLogin);

    settings()->company = QStringLiteral("DRUMET");
    model->LoginOrOutDev(true);
    EXPECT_TRUE(devices[0]->m_autoLogin);
    EXPECT_FALSE(devices[1]->m_autoLogin);
    model->LoginOrOutDev(false);
    EXPECT_FALSE(devices[2]->m_autoLogin);
}

namespace {

struct UpgradeCase {
    const char *name;
    int ownLoggedIn;   // checked, logged-in devices of the own protocol
    int onvifLoggedIn; // checked, logged-in ONVIF cameras (placed first)
    int offline;       // checked devices that are not logged in (placed first)
    bool result;
    int message;       // string id shown, 0 none
    int stillChecked;
};

void PrintTo(const UpgradeCase &c, std::ostream *os) { *os << c.name; }

class BatchUpgradeSelection : public EquipmentModelTest, public ::testing::WithParamInterface<UpgradeCase> {};

} // namespace

TEST_P(BatchUpgradeSelection, unchecks_what_cannot_be_upgraded_and_reports_the_first_problem)
{
    const UpgradeCase &c = GetParam();
    int id = 1;
    for (int i = 0; i < c.offline; ++i)
        addDevice(id++)->m_checked = true;
    for (int i = 0; i < c.onvifLoggedIn; ++i) {
        DeviceIteminfo *device = addDevice(id++);
        device->m_checked = true;
        device->m_logined = true;
        device->m_factoryType = 3;
    }
    for (int i = 0; i < c.ownLoggedIn; ++i) {
        DeviceIteminfo *device = addDevice(id++);
        device->m_checked = true;
        device->m_logined = true;
        device->m_factoryType = i % 2 ? 6 : 0; // 6 counts as the own protocol
    }
    addDevice(id++); // an unchecked device never counts
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    QSignalSpy header(model.get(), &KvEquipmentModel::checkStateToCustomHeaderView);

    EXPECT_EQ(model->startBatchUpgrade(), c.result);
    EXPECT_EQ(model->getSelectDevice().size(), c.stillChecked);
    ASSERT_GE(header.size(), 2);
    EXPECT_EQ(header.at(header.size() - 2).at(1).toInt(), 0);
    EXPECT_EQ(header.last().at(1).toInt(), 8);
    if (c.message) {
        ASSERT_NE(Msg()->popup(), nullptr);
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(c.message));
    } else if (Msg()->popup()) {
        EXPECT_TRUE(Msg()->popup()->textLabel()->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, BatchUpgradeSelection,
                         ::testing::Values(UpgradeCase{"twelve_devices", 12, 0, 0, false, 2371, 10},
                                           UpgradeCase{"onvif_camera_only", 0, 1, 0, false, 2370, 0},
                                           UpgradeCase{"none_checked", 0, 0, 0, false, 2372, 0},
                                           UpgradeCase{"offline_first", 2, 0, 1, false, 2369, 2},
                                           UpgradeCase{"ten_devices", 10, 0, 0, true, 0, 10}),
                         [](const ::testing::TestParamInfo<UpgradeCase> &info) { return std::string(info.param.name); });

TEST_F(EquipmentModelTest, p2p_reset_reaches_only_p2p_devices_with_a_session)
{
    DeviceIteminfo *byAddress = addDevice(1);
    DeviceIteminfo *p2pOnline = addDevice(2);
    DeviceIteminfo *p2pOffline = addDevice(3);
    p2pOnline->m_loginType = 3;
    p2pOffline->m_loginType = 12;
    byAddress->login(false, true, QString());
    p2pOnline->login(false, true, QString());
    model->resetP2PNet();
    ASSERT_EQ(FakeSdk::instance().count("kv_reset_connection"), 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_reset_connection").at(0).pointers.at(0), p2pOnline->m_conn->m_devHandle);
}
