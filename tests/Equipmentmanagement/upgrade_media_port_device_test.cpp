// The firmware upgrade of a recorder reached over its media port, as the
// client runs it: the device object starts the upgrade of its own session,
// the SDK driver finds the network connection through what start-up
// installs, and the simulated recorder receives the file.
#include "DeviceIteminfo.h"
#include "KvAppDeviceHooks.h"
#include "KvTestSupport.h"
#include "KvUpgradeCodes.h"
#include "MediaPortFirmware.h"
#include "WrapperTestDevice.h"
#include "batchUpgrade.h"
#include "devBase.h"
#include "kvVendorDispatch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace kvupgrade;
using upgradetest::mediaPortFirmware;

namespace {

constexpr int kWaitMs = 30000;
constexpr int kMediaPort = 2;
constexpr int kSdkRecorder = 1;

QByteArray sha(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

class MediaPortUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        KvAppDeviceHooks::install();
        kvwraptest::DeviceFacts facts;
        facts.channels = 1;
        facts.device_type = kSdkRecorder;
        sim = std::make_unique<kvwraptest::WrapperTestDevice>(facts);
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 0x500000003ull; // the upgrade's number is its low half
        device->CreateConnection();
        // A media-port login: the session's wrapper device is the simulator's.
        device->m_realProtocol = kMediaPort;
        device->m_conn = devBase::createDev(0);
        qt_destroy_device(0, device->m_conn->m_devHandle);
        device->m_conn->m_devHandle = sim->login();
        ASSERT_NE(device->m_conn->m_devHandle, nullptr) << sim->status().joined();
        device->m_logined = true;
    }
    void TearDown() override
    {
        if (device) {
            device->stopUpgrade();
            if (devBase *conn = device->m_conn) {
                device->m_conn = nullptr;
                conn->m_devHandle = nullptr; // the simulator's fixture ends the wrapper device
                devBase::destroyDev(&conn);
            }
        }
        device.reset();
        sim.reset();
        batchUpgrade::setUpgraderFactory(nullptr);
    }
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<kvwraptest::WrapperTestDevice> sim;
    std::unique_ptr<DeviceIteminfo> device;
};

} // namespace

TEST_F(MediaPortUpgrade, the_recorder_receives_the_file_over_its_session_and_the_device_waits_for_its_restart)
{
    devsim::UpgradeDevice recorder(sim->sim(), devsim::UpgradeScript{});
    const QByteArray bytes = mediaPortFirmware();
    const QString path = writeFile(bytes);
    ASSERT_FALSE(path.isEmpty());
    QList<int> progress;
    auto *batch = qobject_cast<batchUpgrade *>(device->m_batchUpgrade);
    ASSERT_NE(batch, nullptr);
    QObject::connect(batch, &batchUpgrade::currentProgress, [&progress](int, int value) { progress << value; });
    QSignalSpy over(device.get(), SIGNAL(upgradeOver(qulonglong)));

    device->startUpgrade(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->m_upgradeKind == Accepted || over.size() > 0; },
                                kvtest::deadlineMs(kWaitMs)));
    EXPECT_EQ(device->m_upgradeKind, int(Accepted));
    // The file is in; the device object waits for the recorder to come back.
    EXPECT_TRUE(over.isEmpty());
    EXPECT_EQ(device->m_upgradeState, 1);
    EXPECT_TRUE(device->m_upgradeTimeoutTimer->isActive());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_EQ(recorder.requests(), 1);
    const devsim::Bytes received = recorder.data();
    EXPECT_EQ(sha(QByteArray(reinterpret_cast<const char *>(received.data()), int(received.size()))), sha(bytes));
}

TEST_F(MediaPortUpgrade, a_session_the_sdk_refuses_ends_the_attempt_with_8)
{
    devsim::UpgradeDevice recorder(sim->sim(), devsim::UpgradeScript{});
    const QString path = writeFile(mediaPortFirmware());
    ASSERT_FALSE(path.isEmpty());
    // The SDK refuses file kinds it has no transfer for.
    constexpr int kUnknownFileKind = 9;
    _UPGRADE_DEV_INFO info;
    info.number = 3;
    info.upgradeType = kMediaPort;
    info.sdkHandle = device->m_conn->m_devHandle;
    info.fileType = kUnknownFileKind;
    batchUpgrade batch;
    batch.setUpgradeInfo(info);
    ASSERT_TRUE(batch.setUpgradeFile(path));
    QSignalSpy status(&batch, &batchUpgrade::upgradeStatus);
    batch.startUpgrade();
    ASSERT_TRUE(status.size() == 1 || status.wait(kvtest::deadlineMs(kWaitMs)));
    EXPECT_EQ(status.first().at(0).toInt(), 3);
    EXPECT_EQ(status.first().at(1).toInt(), int(OtherFailure));
    EXPECT_EQ(recorder.requests(), 0);
    batch.stopUpgrade();
}
