// The device object logs in and out through its session handle, the real
// wrapper and the network SDK, against the simulated device.
#include "../../Equipmentmanagement/DeviceLeftovers.h"
#include "DeviceIteminfo.h"
#include "KvDeviceHooks.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "WrapperTestDevice.h"
#include "devBase.h"

#include <QCoreApplication>
#include <QStringList>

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

} // namespace
