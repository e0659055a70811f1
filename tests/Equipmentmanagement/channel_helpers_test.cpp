// The registry's channel helpers: default names, zoom support and factory
// type of a channel's device, as a table.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <gtest/gtest.h>

namespace {

// The device every channel belongs to (or none).
class OneDeviceEnv : public kvTreeEnv {
public:
    DeviceIteminfo *device = nullptr;
    // The id is ignored, so one assignment to the device field decides what each lookup gives, and
    // a null field stands for a channel without a device.
    DeviceIteminfo *deviceById(quint64) override { return device; }
    int loginMode() override { return 0; }
};

class ChannelHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvTreeEnv::install(&m_env);
        // The expected names are built from loaded strings, so the language table has to be in
        // place before a test body runs.
        InitXmlLanguage(kvtest::programDir() + "/Language/ENU.xml");
    }
    void TearDown() override
    {
        UnInitXmlLanguage();
        kvTreeEnv::install(nullptr);
    }
    // A fresh member for each test, so the device starts as null; it is still alive when TearDown
    // uninstalls it.
    OneDeviceEnv m_env;
};

TEST_F(ChannelHelpers, names_count_analog_and_magic_channels_first_then_ip_channels_from_one)
{
    DeviceIteminfo device;
    device.m_analogNum = 4;
    device.m_magicChNum = 2;
    KvDevParamWrap abilities;
    // The abilities are a local declared after the device and are destroyed before it, which is
    // why the test clears this pointer at its end.
    device.m_paramWrap = &abilities;
    m_env.device = &device;
    const QString local = LoadStringFromID(1051);
    const QString ip = LoadStringFromID(1052);
    ASSERT_FALSE(local.isEmpty());
    ASSERT_NE(local, ip);
    // Channel numbers count from 0 and names from 1. With 4 + 2 = 6 local channels, number 5 is
    // local 6, number 6 is IP 1 and number 9 is IP 4.
    const struct {
        int no;
        QString name;
    } cases[] = {
        {0, local + "1"}, {3, local + "4"}, {5, local + "6"}, {6, ip + "1"}, {9, ip + "4"},
    };
    kvChannelData channel;
    for (const auto &c : cases) {
        channel.setNO(quint64(c.no));
        EXPECT_EQ(Model_ServiceLocator::getChName(&channel), c.name) << c.no;
    }
    // A negative magic count cancels analog inputs: an NVR reporting 4 analog
    // and -4 magic channels has IP channels only.
    device.m_magicChNum = -4;
    // Here 4 + (-4) leaves 0 local channels, so numbers 0, 3 and 7 become IP 1, 4 and 8.
    for (int no : {0, 3, 7}) {
        channel.setNO(quint64(no));
        EXPECT_EQ(Model_ServiceLocator::getChName(&channel), ip + QString::number(no + 1)) << no;
    }
    device.m_magicChNum = 2;
    // The recorder's last channel is its zero channel when the abilities say so.
    for (int i = 0; i < 10; ++i)
        abilities.m_chnInfoList.append(new ChnStatusInfo{});
    // The ten entries make 9 the last number; 8 must keep an ordinary name even with the flag set.
    abilities.m_bZeroChn = true;
    channel.setNO(9);
    EXPECT_EQ(Model_ServiceLocator::getChName(&channel), QStringLiteral("Zero Ch"));
    channel.setNO(8);
    EXPECT_NE(Model_ServiceLocator::getChName(&channel), QStringLiteral("Zero Ch"));
    // qDeleteAll frees the entries but leaves their pointers in the list, so the clear has to
    // follow.
    qDeleteAll(abilities.m_chnInfoList);
    abilities.m_chnInfoList.clear();
    device.m_paramWrap = nullptr;
}

TEST_F(ChannelHelpers, zoom_and_factory_type_follow_the_device_and_default_without_one)
{
    kvChannelData channel;
    EXPECT_EQ(Model_ServiceLocator::getChName(nullptr), QStringLiteral("Ch"));
    EXPECT_EQ(Model_ServiceLocator::getChName(&channel), QStringLiteral("Ch"));
    EXPECT_FALSE(Model_ServiceLocator::isSupportVideoZoom(&channel));
    EXPECT_FALSE(Model_ServiceLocator::isSupportVideoZoom(nullptr));
    EXPECT_EQ(Model_ServiceLocator::getChFactoryType(&channel), 4);
    EXPECT_EQ(Model_ServiceLocator::getChFactoryType(nullptr), 4);
    DeviceIteminfo device;
    m_env.device = &device;
    // The table leaves out 4, the answer without a device, so a fallback cannot pass for a value
    // read from the device.
    const struct {
        int factory;
        bool zoom;
    } table[] = {{0, true}, {1, false}, {2, false}, {3, true}, {6, true}, {7, true}};
    for (const auto &row : table) {
        device.m_factoryType = row.factory;
        EXPECT_EQ(Model_ServiceLocator::isSupportVideoZoom(&channel), row.zoom) << row.factory;
        EXPECT_EQ(Model_ServiceLocator::getChFactoryType(&channel), row.factory);
    }
}

} // namespace
