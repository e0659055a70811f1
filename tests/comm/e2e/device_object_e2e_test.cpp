// The device object logs in and out through its session handle, the real
// wrapper and the network SDK, against the simulated device.
#include "../../Equipmentmanagement/DeviceLeftovers.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDeviceHooks.h"
#include "KvDeviceTreeEnv.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "WrapperTestDevice.h"
#include "devBase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 10000;

struct ChannelHooks : KvDeviceHooks {
    QStringList calls;
    void updateChStates(DeviceIteminfo *, int ch, bool online, int state) override
    {
        calls << QStringLiteral("updateChStates %1 %2 %3").arg(ch).arg(online).arg(state);
    }
};

class DeviceObjectE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        DeviceIteminfo::setHooks(&hooks);
        sim.login_json();  // the simulator listens from here on
        device = kvwraptest::make_device_object<DeviceIteminfo>(sim, 9, QStringLiteral("front"));
    }
    void TearDown() override
    {
        if (device)
            device->logout(false, false, false, true);
        QCoreApplication::processEvents();
        if (device)
            kvtest::releaseDeviceLeftovers(*device);
        device.reset();
        DeviceIteminfo::setHooks(nullptr);
    }

    ChannelHooks hooks;
    kvwraptest::WrapperTestDevice sim;
    std::unique_ptr<DeviceIteminfo> device;
};

TEST_F(DeviceObjectE2e, login_marks_the_device_online_and_logout_closes_the_link)
{
    device->login(false, false, QString());
    ASSERT_NE(device->m_conn, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1; }, kWaitMs))
        << "status " << device->m_connectStatus;
    EXPECT_TRUE(device->isLoggedIn());
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("updateChStates -1 1 0"))) << hooks.calls.join(',').toStdString();
    // The session handle reads the device's facts through the wrapper.
    int channels = 0, analog = 0;
    ASSERT_TRUE(device->m_conn->getchNums(channels, analog));
    EXPECT_EQ(channels, 4);

    device->logout(false, false, false, true);
    EXPECT_EQ(device->m_conn, nullptr);
    EXPECT_FALSE(device->isLoggedIn());
    EXPECT_EQ(device->m_connectStatus, -1);
    EXPECT_TRUE(sim.sim().wait_closed(0, kWaitMs));
    {
        QMutexLocker lock(&devBase::s_devMutex);
        EXPECT_TRUE(devBase::s_devMaps.isEmpty());
    }
}

TEST_F(DeviceObjectE2e, wrong_password_sets_status_5_and_logs_the_device_out)
{
    device->m_password = QStringLiteral("not-the-password");
    device->login(false, false, QString());
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 5; }, kWaitMs))
        << "status " << device->m_connectStatus;
    EXPECT_FALSE(device->isLoggedIn());
    // The device object gave up its session handle itself; the device worker
    // destroys the session after, in its own time.
    EXPECT_EQ(device->m_conn, nullptr);
    EXPECT_TRUE(kvtest::waitUntil(
        [] {
            QMutexLocker lock(&devBase::s_devMutex);
            return devBase::s_devMaps.isEmpty();
        },
        kWaitMs));
}

// A device added by a host name that the name server does not know, or
// whose name server never answers, says so where the operator looks (its
// status, the device tree's tooltip), not only "offline": a typo is told
// from a switched-off recorder. A name the hosts file knows logs in.
TEST_F(DeviceObjectE2e, a_host_name_that_does_not_resolve_is_told_by_its_cause)
{
    KV_RUN_IN_MOUNT_AND_NETWORK_NAMESPACE();
    // The client's English texts, so that the status is compared by its words.
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(LoadStringFromID(4745).isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString host = QStringLiteral("front-door.cameras.test");
    const QString known = QStringLiteral("hall.cameras.test");
    {
        QFile resolv(dir.filePath(QStringLiteral("resolv.conf")));
        ASSERT_TRUE(resolv.open(QIODevice::WriteOnly));
        resolv.write("nameserver 127.0.0.1\noptions timeout:1 attempts:1\n");
        QFile hosts(dir.filePath(QStringLiteral("hosts")));
        ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
        hosts.write("127.0.0.1 localhost\n127.0.0.1 " + known.toLatin1() + "\n");
    }
    QString error;
    ASSERT_TRUE(kvtest::bindOver(dir.filePath(QStringLiteral("resolv.conf")), QStringLiteral("/etc/resolv.conf"), &error))
        << error.toStdString();
    ASSERT_TRUE(kvtest::bindOver(dir.filePath(QStringLiteral("hosts")), QStringLiteral("/etc/hosts"), &error))
        << error.toStdString();
    struct Case {
        const char *name;
        const char *server; // how the name server answers
        QString address;
        int text; // the status said; 0: logged in
    };
    const Case cases[] = {
        {"not known to the name server", "unknown", host, 4745},
        {"the name server does not answer", "silent", host, 4746},
        {"known to the hosts file", "unknown", known, 0},
    };
    KvDeviceTreeEnv tree;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(kvtest::systemPython(), {kvtest::sourceDir() + QStringLiteral("/comm/e2e/name_server.py"),
                                              QLatin1String(c.server)});
        ASSERT_TRUE(server.waitForReadyRead(kvtest::deadlineMs(kWaitMs))) << server.readAll().constData();
        device->m_address = c.address;
        device->login(false, false, QString());
        if (c.text) {
            const QString said = LoadStringFromID(c.text).arg(c.address);
            EXPECT_TRUE(kvtest::waitUntil([&] { return device->getDevLoginStatus() == said; }, kWaitMs))
                << device->getDevLoginStatus().toStdString();
            EXPECT_FALSE(device->isLoggedIn());
            EXPECT_EQ(tree.loginStatusText(device.get()), said) << "the tree's tooltip";
        } else {
            EXPECT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1; }, kWaitMs))
                << device->getDevLoginStatus().toStdString();
            EXPECT_EQ(device->getDevLoginStatus(), LoadStringFromID(68));
        }
        device->logout(false, false, false, true);
        QCoreApplication::processEvents();
        server.kill();
        server.waitForFinished();
    }
    UnInitXmlLanguage();
}

} // namespace
