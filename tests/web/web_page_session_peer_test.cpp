// The device web page window over a device object logged in to the
// simulated recorder through the real wrapper and network SDK: the page's
// live picture across a new session of the device (Edit Device and Save)
// made while the device was off line.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "DevicePageAids.h"
#include "KvDeviceHooks.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "Model_ServiceLocator.h"
#include "WebTestSettings.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvDevThread.h"
#include "kvWebPage.h"
#include "kvWebView.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

devicepages::EngineEnvironment s_engine;

using devicepages::kPageWaitMs;
using devicepages::kWaitMs;

constexpr int kChannels = 4;
constexpr int kChannel = 1;

kvwraptest::DeviceFacts recorderFacts()
{
    kvwraptest::DeviceFacts f;
    f.channels = kChannels;
    f.device_type = 1;
    return f;
}

class WebPageSessionPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settingsFile = std::make_unique<ScopedSettingsFile>(dir.filePath(QStringLiteral("client.ini")));
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvWebPage::setWaitIndicator([](QWidget *, bool) {});
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        DeviceIteminfo::setHooks(&hooks);
        const auto frames = devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
        ASSERT_FALSE(frames.empty());
        media.set_live_pace_us(devsim::fixture_frame_interval_us);
        media.script_live(frames, 1 << 20);
        sim.login_json(); // the simulator listens from here on
        device = kvwraptest::make_device_object<DeviceIteminfo>(sim, 9, QStringLiteral("Lobby recorder"));
    }
    void TearDown() override
    {
        window.reset();
        settle();
        if (device)
            device->logout(false, false, false, true);
        settle();
        device.reset();
        media.stop();
        DeviceIteminfo::setHooks(nullptr);
        kvWebPage::setWaitIndicator(nullptr);
        settingsFile.reset();
    }
    static void settle() { devicepages::settleWorker(); }
    bool loggedIn()
    {
        return kvtest::waitUntil([&] { return device->m_connectStatus == 1 && device->isLoggedIn(); }, kWaitMs);
    }
    bool waitMessage(int mainType, int subType, int timeoutMs = kWaitMs)
    {
        return devicepages::waitPageMessage(
            window->bridgePage(), [&](const QJsonObject &m) { return devicepages::isEnvelope(m, mainType, subType); },
            timeoutMs);
    }
    void pageSends(const QJsonObject &message) { devicepages::pageSends(window->bridgePage(), message); }
    bool liveStreams(int links)
    {
        return kvtest::waitUntil([&] { return media.open_live_links() == links; }, kWaitMs);
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedSettingsFile> settingsFile;
    KvDeviceHooks hooks;
    kvwraptest::WrapperTestDevice sim{recorderFacts()};
    devsim::MediaDevice media{sim.sim()};
    std::unique_ptr<DeviceIteminfo> device;
    std::unique_ptr<kvWebPage> window;
};

// The device stops answering while its page shows a channel's live picture;
// the operator mends its address with Edit Device and Save: the page's
// picture ends with the old session and plays the same channel again on
// the new one.
TEST_F(WebPageSessionPeer, an_off_line_devices_page_plays_its_channel_again_on_the_new_session)
{
    device->login(false, false, QString());
    ASSERT_TRUE(loggedIn()) << "status " << device->m_connectStatus;
    window = std::make_unique<kvWebPage>(nullptr);
    window->setDev(device.get());
    window->startPage(0, QStringLiteral("no such edition"), QStringLiteral("VIE"), -1);
    ASSERT_NE(window->bridgePage(), nullptr);
    window->show();
    ASSERT_TRUE(devicepages::waitPageMessage(
        window->bridgePage(), [](const QJsonObject &m) { return m.value("msgID").toInt(-1) == 0; }, kPageWaitMs));
    pageSends(QJsonObject{{"msgID", 1}}); // the login reply gives the channel count
    ASSERT_TRUE(waitMessage(0, 101));
    window->startStream(kChannel, 0);
    ASSERT_NE(window->previewHandle(), nullptr);
    ASSERT_TRUE(liveStreams(1));

    // The device is gone from the network: its links drop and no new one is
    // taken, so the device object reports it off line.
    sim.sim().set_drop_on_accept(true);
    for (int c = 0; c < sim.sim().connection_count(); ++c)
        sim.sim().drop(c);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !device->isOnlineDev(); }, kWaitMs))
        << "status " << device->m_connectStatus;
    // Back at the mended address: Edit Device and Save logs in again.
    sim.sim().set_drop_on_accept(false);
    device->ResetLoginCurDev();
    settle();
    ASSERT_TRUE(loggedIn()) << "status " << device->m_connectStatus;
    ASSERT_TRUE(kvtest::waitUntil([&] { return window->previewHandle() != nullptr; }, kWaitMs));
    EXPECT_TRUE(liveStreams(1)) << "the page's picture streams on the new session";
    const long sent = media.live_frames_sent();
    EXPECT_TRUE(kvtest::waitUntil([&] { return media.live_frames_sent() > sent + 10; }, kWaitMs));
    window->startOrstopStream(true);
    EXPECT_TRUE(liveStreams(0));
}

} // namespace
