// The whole way of a device found on the local network, over real multicast
// inside a private network namespace: an inactive simulated recorder is
// found by the online tab, activated with a camera password and re-addressed
// through the initialisation dialog, handed to the device table, which adds
// it to the list, and it logs in with the password it was given.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "DevicesE2eAids.h"
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvEquipmentModel.h"
#include "KvMulticastExchange.h"
#include "KvOnlineDevicesModel.h"
#include "MulticastResponder.h"
#include "WrapperTestDevice.h"
#include "Widget_Device_Online.h"
#include "kvLineEdit.h"
#include "widget_Device_Initialize.h"
#include "widget_device_table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <unistd.h>

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kChainWaitMs = 30000;
constexpr int kChainScale = 5;
constexpr const char *kGroup = "239.255.255.250";
constexpr quint16 kGroupPort = 9555;

// Set in the copy of this program that runs inside the namespace.
constexpr const char *kInsideVariable = "KV_ONLINE_CHAIN_INSIDE";

// The address the recorder is given, one a device can have (no loopback
// address is), held by the namespace's loopback interface, where the
// simulated recorder listens too.
constexpr const char *kNewAddress = "10.77.0.1";

// Loopback up with multicast routed over it and the new address on it, in
// the namespace this process was started in.
bool prepareLoopback()
{
    const QList<QStringList> steps = {
        {"link", "set", "lo", "up"},
        {"link", "set", "lo", "multicast", "on"},
        {"route", "add", "224.0.0.0/4", "dev", "lo"},
        {"addr", "add", QStringLiteral("%1/8").arg(QLatin1String(kNewAddress)), "dev", "lo"},
    };
    for (const QStringList &s : steps) {
        if (QProcess::execute(QStringLiteral("ip"), s) != 0)
            return false;
    }
    return true;
}

QByteArray recorderScript(quint16 mediaPort)
{
    return QByteArray(R"({"devices": [
      {"multi_id": "rec-1", "nonce": "5eed5eed", "set_pwd_code": 0, "update_code": 0,
       "info": {"dev_type": "NVR", "dev_name": "yard recorder", "mac": "aa:bb:cc:00:0c:01",
                "wired_ip": "127.0.0.2", "wired_mask": "255.0.0.0", "wired_gw": "127.0.0.254",
                "dev_category": "NVR", "channel_number": 4, "software_version": "V8.3.0-240101",
                "unused_22": true, "web_port": 0, "media_port": )")
           + QByteArray::number(mediaPort) + R"(}}
    ]})";
}

void runChain();

// The SDK's threads start with the program: the whole program runs again in
// a network namespace of its own, and only this test in it.
TEST(OnlineChain, inactive_recorder_found_activated_readdressed_added_and_logged_in)
{
    if (qEnvironmentVariableIsSet(kInsideVariable)) {
        runChain();
        return;
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "a network namespace needs root";
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args{QStringLiteral("-n"), QCoreApplication::applicationFilePath()};
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (!a.startsWith(QLatin1String("--gtest_filter")))
            args << a;
    }
    args << QStringLiteral("--gtest_filter=OnlineChain.*");
    inside.start(QStringLiteral("unshare"), args);
    ASSERT_TRUE(inside.waitForStarted(kvtest::deadlineMs(30000)));
    ASSERT_TRUE(inside.waitForFinished(kvtest::deadlineMs(kChainWaitMs * 4)));
    EXPECT_EQ(inside.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(inside.exitCode(), 0);
}

void runChain()
{
    ASSERT_TRUE(prepareLoopback());
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    prepareDevicePages();
    kv::setTimeScale(kChainScale);
    // The recorder's login side (listening on every address of the
    // namespace) and its discovery side.
    qputenv("KV_DEVSIM_BIND_ADDRESS", "0.0.0.0");
    auto sim = std::make_unique<kvwraptest::WrapperTestDevice>();
    sim->login_json();
    const quint16 mediaPort = sim->sim().port();
    ASSERT_NE(mediaPort, 0);
    MulticastResponder responder(recorderScript(mediaPort), {},
                                 {"--bind", "0.0.0.0", "--port", QString::number(kGroupPort), "--group",
                                  QString::fromLatin1(kGroup), "--iface-addr", "127.0.0.1"});
    ASSERT_EQ(responder.port(), kGroupPort);
    KvMulticastTransport transport;
    transport.group = QHostAddress(QString::fromLatin1(kGroup));
    transport.port = kGroupPort;
    // The answers come back to the search's port: one that no other search
    // on this machine drew (two started in the same second draw the same).
    transport.localPort = kvtest::freeUdpPort();
    transport.addresses = [] {
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(QStringLiteral("127.0.0.2")));
        return QList<KvMulticastAddress>{{QNetworkInterface::interfaceFromName(QStringLiteral("lo")), entry}};
    };
    Widget_Device_Online::setMulticastTransport(transport);

    auto model = std::make_unique<KvEquipmentModel>();
    {
        Widget_Device_Online tab;
        tab.setDevicesModel(model.get());
        widget_device_table table(nullptr, model.get());
        QObject::connect(&tab, &Widget_Device_Online::AddOnlineDeviceRequest,
                         [&] { tab.addChosenDevices(&table); });
        int searched = 0;
        QObject::connect(&tab, &Widget_Device_Online::searchCompleted, [&searched] { ++searched; });
        tab.refresh();
        ASSERT_TRUE(kvtest::waitUntil([&] { return searched == 1; }, kChainWaitMs));
        ASSERT_EQ(tab.model()->rowCount(), 1);
        KvEquipment *row = tab.model()->toList().at(0);
        EXPECT_FALSE(row->activated);
        EXPECT_EQ(row->ipAddress, QStringLiteral("127.0.0.2"));

        const QString password = QString::fromLatin1(kvwraptest::WrapperTestDevice::password());
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *page = dialog->findChild<widget_Device_Initialize *>();
            if (!page)
                return int(ResultConfirmed); // the device table's notices
            EXPECT_FALSE(page->activationBox()->isHidden());
            page->passwordEdit()->setText(password);
            page->confirmEdit()->setText(password);
            page->activationPwdEdit()->setText(QStringLiteral("Cam2026ok"));
            emit page->activationPwdEdit()->textEdited(QStringLiteral("Cam2026ok"));
            page->dhcpSwitch()->setBtnStatus(false);
            // Readdressed to where the test's login reaches it, with a mask
            // and a gateway of that subnet, as the rules ask.
            page->ipEdit()->setText(QLatin1String(kNewAddress));
            page->maskEdit()->setText(QStringLiteral("255.0.0.0"));
            page->gatewayEdit()->setText(QStringLiteral("10.0.0.254"));
            int result = int(ResultCancelled);
            QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
            page->modifyButton()->click();
            return result;
        });
        tab.EidtedDevInfoRespone(0);
        ASSERT_TRUE(kvtest::waitUntil([&] { return model->devices().size() == 1; }, kChainWaitMs));
        kvwidgets::setDialogRunner(nullptr);

        const QList<QJsonObject> sets = responder.requests(QStringLiteral("set_pwd"));
        ASSERT_EQ(sets.size(), 1);
        EXPECT_FALSE(sets.at(0).value(QStringLiteral("conn_ipc_enable")).toBool());
        EXPECT_EQ(sets.at(0).value(QStringLiteral("conn_ipc_pwd")).toString(), QStringLiteral("Cam2026ok"));
        const QList<QJsonObject> steps = responder.requests(QStringLiteral("update"));
        ASSERT_EQ(steps.size(), 2);
        EXPECT_TRUE(steps.at(1).value(QStringLiteral("digest_ok")).toBool());
        EXPECT_EQ(steps.at(1).value(QStringLiteral("wired_ip")).toString(), QLatin1String(kNewAddress));
    }
    Widget_Device_Online::setMulticastTransport(std::nullopt);

    DeviceIteminfo *device = model->devices().at(0);
    EXPECT_EQ(device->m_address, QLatin1String(kNewAddress));
    EXPECT_EQ(device->m_user, QStringLiteral("admin"));
    EXPECT_EQ(device->m_password, QString::fromLatin1(kvwraptest::WrapperTestDevice::password()));
    EXPECT_EQ(device->m_port, mediaPort);
    // The table started its login at the new address, choosing the protocol by itself.
    EXPECT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1 && device->m_logined; }, kChainWaitMs))
        << device->m_connectStatus;
    releaseDeviceModel(model);
    kv::setTimeScale(1);
}

} // namespace
