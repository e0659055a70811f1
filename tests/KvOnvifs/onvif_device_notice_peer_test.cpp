// What the operator is told of an ONVIF camera that logs in with live view
// but whose event service refuses the account: the device object of the
// client logged in through the vendor dispatch and the real adapter to the
// simulated camera, its notices read from the client's message pop-up.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvShownMessage.h"
#include "KvTestGroups.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "OnvifGuiEnv.h"
#include "OnvifSim.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvDevThread.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kLoginWaitMs = 45000;
constexpr int kTextEventsRefused = 4423;

KV_TEST_ENVIRONMENT(OnvifGuiEnv);

int eventServiceRefusals(const OnvifSim &sim)
{
    int n = 0;
    for (const QJsonObject &o : sim.ofKind("request"))
        n += o.value(QStringLiteral("path_refused")).toBool() ? 1 : 0;
    return n;
}

class DeviceNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        Model_MsgHelper::setInstance(&helper);
    }
    void TearDown() override
    {
        if (device)
            device->logout(false, false, true, true);
        // The session goes on the devices' worker: it has ended before the
        // adapter that frees its camera does.
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        device.reset();
        Model_MsgHelper::setInstance(nullptr);
        QCoreApplication::processEvents();
    }
    // The simulated camera as a stored ONVIF device, logged in as the client does.
    void login(const OnvifSim &sim)
    {
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 1;
        device->m_name = QStringLiteral("Loading bay 2 camera");
        device->m_address = QStringLiteral("127.0.0.1");
        device->m_port = quint16(sim.port());
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("secret");
        device->m_factoryType = 3;
        device->m_channelNum = 1;
        device->login(false, false, QString());
    }
    // Waits until the device is online and the camera was asked for `passes`
    // more supervision passes; the pop-up texts shown meanwhile.
    QStringList onlineThroughPasses(const OnvifSim &sim, int passes)
    {
        QStringList shown;
        auto collect = [&] {
            QCoreApplication::processEvents();
            Widget_Popup *popup = helper.popup();
            if (popup && popup->isVisible() && popup->textLabel()->text().contains(QStringLiteral("event service"))) {
                kvtest::savePicture(popup->grab().toImage(), QStringLiteral("onvif_events_refused_notice.png"));
                // Wrapped whole inside the pop-up.
                QLabel *label = popup->textLabel();
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
            }
            const QString text = kvtest::takeShownMessage(helper);
            if (!text.isEmpty())
                shown << text;
        };
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                collect();
                return device->isOnlineDev();
            },
            kLoginWaitMs))
            << sim.errorText();
        const int before = int(sim.requests(QStringLiteral("GetServices")).size());
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                collect();
                return int(sim.requests(QStringLiteral("GetServices")).size()) >= before + passes;
            },
            kLoginWaitMs));
        collect();
        return shown;
    }

    Model_MsgHelper helper;
    std::unique_ptr<DeviceIteminfo> device;
};

// Live view and no alarms: the device is online, and the operator is told
// once per login why no alarm comes, naming the device; the supervision
// passes after it neither ask the refusing service again nor tell it again.
// A second login tells it once more. Before, the reason went to the log only.
TEST_F(DeviceNotice, a_camera_refusing_its_events_is_online_and_told_once_per_login)
{
    OnvifSim sim(QJsonObject{{"auth", "digest"},
                             {"refused_paths", QJsonArray{"onvif/events", "onvif/pullpoint", "onvif/subscription"}},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}});
    ASSERT_NE(sim.port(), 0);
    const QString notice = LoadStringFromID(kTextEventsRefused).arg(QStringLiteral("Loading bay 2 camera"));
    ASSERT_FALSE(notice.isEmpty());
    login(sim);
    QStringList shown = onlineThroughPasses(sim, 2);
    EXPECT_EQ(shown.count(notice), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(device->isOnlineDev()) << "the notice is no state of the connection";
    EXPECT_GE(eventServiceRefusals(sim), 1);

    device->logout(false, false, true, true);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !device->isOnlineDev();
        },
        kLoginWaitMs));
    kvtest::takeShownMessage(helper);
    device->login(false, false, QString());
    shown = onlineThroughPasses(sim, 1);
    EXPECT_EQ(shown.count(notice), 1) << shown.join(QLatin1Char('|')).toStdString();
}

// A camera whose events answer tells nothing of the kind.
TEST_F(DeviceNotice, a_camera_whose_events_answer_tells_nothing)
{
    OnvifSim sim(QJsonObject{{"auth", "digest"},
                             {"device_io", QJsonObject{{"VideoSources", 1}, {"RelayOutputs", 0}}}});
    ASSERT_NE(sim.port(), 0);
    login(sim);
    const QStringList shown = onlineThroughPasses(sim, 1);
    const QString notice = LoadStringFromID(kTextEventsRefused).arg(QStringLiteral("Loading bay 2 camera"));
    EXPECT_EQ(shown.count(notice), 0) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(eventServiceRefusals(sim), 0);
}

} // namespace
