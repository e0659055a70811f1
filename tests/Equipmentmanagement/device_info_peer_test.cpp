// The device object's information query through the parameter worker and the
// real device wrapper against the device simulator: the 700-byte block of
// message 502 fills the device's software version and type, and asking for
// the second block brings the keys of message 803.
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "ParamStore.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvVendorDispatch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kInfoMessage = 502;
constexpr uint16_t kSimpleCommandMain = 890;
constexpr int kAnswerMs = 20000;

// Takes the 1027 answers the parameter worker posts.
class Answers : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(kvevent::ParamQueryResult))
            return QObject::event(e);
        auto *answer = static_cast<QDevDataEvent *>(e);
        code = answer->value2;
        text = QByteArray(answer->data ? answer->data : "");
        done = true;
        return true;
    }
    bool done = false;
    int code = 1;
    QByteArray text;
};

class DeviceInfoPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.m_conn = devBase::createDev(0);
        std::string error;
        ASSERT_TRUE(store.load_file(devsim::fixture_path("params/sys_info.json"), &error)) << error;
        ASSERT_TRUE(store.load_file(devsim::fixture_path("params/sys_info_ext.json"), &error)) << error;
        // The two simple commands ahead of the query are answered at once.
        sim.sim().on(kSimpleCommandMain, [](const devsim::Received &msg, devsim::Link &) {
            return devsim::Action::answer(msg, 0);
        });
    }
    void TearDown() override
    {
        devBase *conn = device.m_conn;
        device.m_conn = nullptr;
        // The wrapper device belongs to the simulator's fixture, which ends it.
        conn->m_devHandle = nullptr;
        devBase::destroyDev(&conn);
    }
    bool login()
    {
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, device.m_conn->m_devHandle);
        device.m_conn->m_devHandle = sim.login();
        return device.m_conn->m_devHandle != nullptr;
    }

    kvwraptest::WrapperTestDevice sim;
    devsim::ParamStore store{sim.sim()};
    DeviceIteminfo device{nullptr};
};

TEST_F(DeviceInfoPeerTest, information_query_fills_version_and_type_from_the_device_block)
{
    ASSERT_TRUE(login()) << sim.status().joined();
    device.m_queryAfterLogin = true;
    bool changed = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&device, "queryDevInfo", Qt::DirectConnection, Q_ARG(bool &, changed)));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !device.m_version.isEmpty(); }, kAnswerMs));
    EXPECT_EQ(device.m_version, QStringLiteral("V4.2.1"));
    EXPECT_EQ(device.m_equipmentType, QStringLiteral("NVR-8"));
    EXPECT_EQ(store.queries(kInfoMessage), 1);
    EXPECT_EQ(store.queries(803), 0); // the object asks without the second block
    EXPECT_FALSE(device.m_queryAfterLogin);
}

TEST_F(DeviceInfoPeerTest, second_block_keys_through_the_parameter_worker)
{
    ASSERT_TRUE(login()) << sim.status().joined();
    Answers answers;
    const QString request = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"message", kInfoMessage},
                                  {"type", 900},
                                  {"data", QStringLiteral("{\"bQuerySecondParam\": true}")}})
            .toJson());
    kvDevWrap::getDevWrap()->postQueryMsgToDev(0, device.m_conn->m_devHandle, kInfoMessage, request, &answers);
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers.done; }, kAnswerMs));
    kvDevWrap::getDevWrap()->RemoveWebRemoteMap(&answers);
    ASSERT_EQ(answers.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(answers.text).object();
    EXPECT_EQ(o.value("DeviceType").toString(), QStringLiteral("NVR-8"));
    EXPECT_EQ(o.value("DeviceIDEx").toString(), QStringLiteral("EXT-ID"));
    EXPECT_EQ(o.value("NVRVersion").toString(), QStringLiteral("NVR9"));
    EXPECT_EQ(o.value("P2PSwitch").toInt(), 1);
    EXPECT_EQ(store.queries(803), 1);
}

} // namespace
