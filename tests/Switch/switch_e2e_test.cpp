// A simulated PoE switch (the device role of http_peers.py with its switch
// part) stored, loaded and logged in over HTTPS through the real wrapper and
// network SDK: its 64-bit type and MAC arrive exactly, its details panel
// polls it, and the alarm reports of its event checks change the front panel
// and the event rows live.
#include "../devices/DevicesE2eAids.h"
#include "DbTestSupport.h"
#include "KvAppSettings.h"
#include "KvDeviceHooks.h"
#include "KvSwitchEnv.h"
#include "KvSwitchServices.h"
#include "KvSwitchSubSession.h"
#include "MediaToolsSim.h"
#include "Model_MsgHelper.h"
#include "remote_upgrade.h"
#include "StoredDevices.h"
#include "SwitchLoginAids.h"
#include "SwitchPeer.h"
#include "SwitchTestAids.h"
#include "WrapperTestDevice.h"
#include "kvDevicedetails.h"
#include "kvEventHandling.h"
#include "kvEventHandlingModel.h"
#include "kvSwitchDevSimulation.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kE2eWaitMs = 60000;
const QColor kRed(0xe0, 0x30, 0x30);
const QColor kGreen(0x2e, 0xb8, 0x5c);
// The 8-port model's type code, above 2^53, as the switch writes it.
const char kTypeText[] = "5437541296697706753";

// Hands the switch reports to the registry's event model, as start-up does.
class SwitchHooks final : public KvDeviceHooks {
public:
    void analysisSwitchAlarmEvent(DeviceIteminfo *device, const QJsonObject &report) override
    {
        kvswitch::analyseAlarm(device, report);
    }
};

QJsonObject report(const QJsonArray &items)
{
    const QJsonObject entry{{"time", "05/06/2026 10:11:12"}, {"port_alarm", items}};
    return QJsonObject{{"result", "success"}, {"data", QJsonObject{{"first_flag", false}, {"alarm_list", QJsonArray{entry}}}}};
}

QJsonObject item(int port, const char *link)
{
    return QJsonObject{{"port", port}, {"port_category", "poe"}, {"link_state", link}, {"port_name", "x"}};
}

// The script with the switch's login information spliced in as text.
QByteArray scriptText(const QJsonArray &reports)
{
    QJsonObject script = switchtest::fixture("ports_8.json");
    script.insert("reports", reports);
    QByteArray text = QJsonDocument(script).toJson(QJsonDocument::Compact);
    text.chop(1);
    text += QByteArray(",\"device_info\":{\"channel_num\":10,\"analog_channel_num\":0,\"dev_type\":") + kTypeText
            + ",\"mac_addr\":\"00:11:22:33:44:66\"}}";
    return text;
}

QColor colourAt(QWidget *w, const QPoint &at) { return QColor(w->grab().toImage().pixel(at)); }

class SwitchE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        prepareDevicePages();
        DeviceIteminfo::setHooks(&hooks);
        kvswitch::installServices();
        locator.createServices();
        ASSERT_NE(Model_ServiceLocator::getEventModel(), nullptr);
        model = std::make_unique<KvEquipmentModel>();
    }
    void TearDown() override
    {
        KvSwitchEnv::setTopologyOpen(nullptr);
        Model_MsgHelper::setInstance(nullptr);
        if (KvAppSettings *settings = KvAppSettings::instance())
            settings->isNormal = normalBefore;
        releaseDeviceModel(model);
        peer.stop();
        DeviceIteminfo::setHooks(nullptr);
        Model_ServiceLocator::setEventModelMaker(nullptr);
        Model_ServiceLocator::setEventService(nullptr);
    }
    DeviceIteminfo *loginSwitch()
    {
        if (!kvtest::storeDevice(switchtest::httpsSwitchRecord(peer.port, QStringLiteral("pw"))) || !kvtest::loadStoredDevices(*model) || model->rowCount() != 1)
            return nullptr;
        DeviceIteminfo *sw = model->devices().first();
        model->LoginAllDevice();
        const bool online = kvtest::waitUntil([&] { return sw->m_connectStatus == 1 && sw->m_logined; }, kE2eWaitMs);
        return online ? sw : nullptr;
    }

    dbtest::Databases dbs;
    SharedHttpManager http;
    SwitchHooks hooks;
    Model_ServiceLocator locator;
    switchtest::SwitchPeer peer;
    std::unique_ptr<KvEquipmentModel> model;
    Model_MsgHelper notices;
    bool normalBefore = false;
};

TEST_F(SwitchE2e, alarms_of_a_logged_in_switch_change_its_panel_and_rows_live)
{
    ASSERT_TRUE(peer.startText(scriptText({}), {QStringLiteral("--self-signed")}));
    DeviceIteminfo *sw = loginSwitch();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->m_devSubType, kvSwitchPorts::kSwitch8Ports) << "the whole 64-bit type";
    EXPECT_EQ(sw->m_macAddr, "00-11-22-33-44-66");
    EXPECT_EQ(sw->getDeviceType(), "SWITCH");
    kvEventHandlingModel *events = Model_ServiceLocator::getEventModel();

    // The standalone details panel asks the switch itself.
    kvDevicedetails panel(true);
    panel.InitDevice(sw);
    panel.getDevicedetails();
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel.tableWidget->rowCount() == 10; }, kE2eWaitMs));
    EXPECT_EQ(panel.m_pLabPOEPercentage->text(), "45.5W/30W");
    EXPECT_EQ(panel.tableWidget->item(8, 0)->text(), "G1");
    EXPECT_EQ(panel.widget->curSwitch(), kvSwitchDevSimulation::kLayout8);
    kvEventHandling page(sw, sw->m_name);
    panel.show();
    page.show();

    // Port 3 goes down: the front panel turns red there and the row appears.
    ASSERT_TRUE(peer.writeScriptText(scriptText({report({item(3, "offline"), item(4, "online")})})));
    ASSERT_TRUE(kvtest::waitUntil([&] { return events->getDevPortStatus(sw).value(3).state == "alarm"; }, kE2eWaitMs));
    const QPoint port3 = kvSwitchDevSimulation::devicePortRect(kvSwitchDevSimulation::kLayout8, 3, true).center();
    const QPoint port4 = kvSwitchDevSimulation::devicePortRect(kvSwitchDevSimulation::kLayout8, 4, true).center();
    EXPECT_EQ(colourAt(panel.widget, port3), kRed);
    EXPECT_EQ(colourAt(panel.widget, port4), kGreen);
    ASSERT_EQ(page.m_pTableViewEvent->model()->rowCount(), 2);
    panel.grab().save(kvtest::pictureDir() + QStringLiteral("/switch_e2e_panel_alarm.png"));
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/switch_e2e_events.png"));

    // Port 3 comes back: its alarm row goes, the port is green again, and
    // with the topology page open the operator is told of the port event.
    switchtest::loadLanguage();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    normalBefore = settings->isNormal;
    settings->isNormal = true;
    KvSwitchEnv::setTopologyOpen([] { return true; });
    Model_MsgHelper::setInstance(&notices);
    ASSERT_TRUE(peer.writeScriptText(scriptText({report({item(3, "offline"), item(4, "online")}),
                                                 report({item(3, "online")})})));
    ASSERT_TRUE(kvtest::waitUntil([&] { return events->getDevPortStatus(sw).value(3).state == "online"; }, kE2eWaitMs));
    EXPECT_EQ(colourAt(panel.widget, port3), kGreen);
    ASSERT_NE(notices.popup(), nullptr);
    EXPECT_EQ(notices.popup()->getUrlText(), LoadStringFromID(1851));
    notices.popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/switch_e2e_port_notice.png"));
    const QList<EventHandling> rows = events->storedRows(sw);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, kvEventHandlingModel::kLinkUp);
    EXPECT_EQ(rows[1].status, kvEventHandlingModel::kLinkUp);
    EXPECT_EQ(rows[1].port, 4);
    EXPECT_EQ(page.m_pTableViewEvent->model()->rowCount(), 2);
}

// A camera behind a switch port reached only over the media port (no HTTP
// interface in its login): the session logs in through the real wrapper and
// network SDK, chooses the SDK road, its upgrade request reaches the
// simulated device, and the device's refusal ("version same") comes back as
// the session's state 27.
TEST(SwitchSubDeviceSdk, media_port_device_takes_the_sdk_road)
{
    prepareDevicePages();
    kvwraptest::WrapperTestDevice camera;
    const std::string login = camera.login_json(); // starts the simulator
    const int port = QJsonDocument::fromJson(QByteArray::fromStdString(login)).object().value("port").toInt();
    ASSERT_GT(port, 0);
    devsim::UpgradeScript script;
    script.request_ack = 63;
    devsim::UpgradeDevice upgradeSim(camera.sim(), script);
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.sw");
    // A packaged file whose checksum holds: its 276-byte head and no parts.
    QByteArray file(276, '\0');
    {
        std::vector<std::uint8_t> covered(file.begin(), file.begin() + 4);
        covered.insert(covered.end(), file.begin() + 8, file.end());
        std::uint8_t crc[4];
        kvnet::put_u32(crc, kvnet::upgrade_crc32(0, covered.data(), covered.size()));
        file.replace(4, 4, reinterpret_cast<const char *>(crc), 4);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }

    KvSwitchSubSession session;
    session.m_ip = QStringLiteral("127.0.0.1");
    session.m_port = port;
    QList<int> states;
    QObject::connect(&session, &KvSwitchSubSession::sendUpdateModel, [&] { states << session.m_status; });
    session.SetUpgradeInfo(QString::fromLatin1(kvwraptest::WrapperTestDevice::user()),
                           QString::fromLatin1(kvwraptest::WrapperTestDevice::password()), path, "fw.sw", file,
                           file.size());
    const bool done = kvtest::waitUntil([&] { return session.m_status == 27; }, kE2eWaitMs);
    QStringList seen;
    for (int state : states)
        seen << QString::number(state);
    ASSERT_TRUE(done) << "states: " << seen.join(',').toStdString();
    EXPECT_TRUE(states.contains(2)) << "the login succeeded first";
    EXPECT_EQ(session.m_nIsHttps, KvSwitchSubSession::kNoHttp) << "a media-port login: the SDK road";
    EXPECT_GE(upgradeSim.requests(), 1);
}

} // namespace
