// The topology page against the simulated network: five switches (the
// switch part of http_peers.py over TLS, one silent past the request
// time-out) answer "/API/switch/broadcast/Get" from the fixture network, and
// a recorder answers "/API/ChannelConfig/IPChannel/Get" with the camera MACs
// in upper case with colons. The page asks, builds and draws the map; the
// show-path dialog asks the recorder. Time runs scaled.
#include "Dialog_Base.h"
#include "KvTestSupport.h"
#include "FaceOperateServices.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "SwitchPeer.h"
#include "TopologyAids.h"
#include "httpObj.h"
#include "kvGraphicsScene.h"
#include "kvShowPath.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace topologytest;

namespace {

constexpr int kScale = 20;              // 20 s of request time-out last one second
constexpr double kSilentSeconds = 4.0;  // the silent switch answers after its request expired
constexpr double kLaterSeconds = 0.3;  // the other switches answer a little later
constexpr int kWaitMs = 30000;

// A slow build (sanitizers) needs more real time for the TLS exchanges with
// the switches: time runs that much less fast, so that a request that is
// answered never expires.
int timeScale() { return qMax(1, kScale / kvtest::slowdown()); }
// The silent switch still answers well after its request expired.
double silentSeconds() { return kSilentSeconds * kScale / timeScale(); }

class TopologyPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        switchtest::loadLanguage();
        kvInitThemeResources();
        kv::setTimeScale(timeScale());
        kvhttp::setSharedManager(&manager);
        Model_MsgHelper::setInstance(&helper);
        kvfaceops::installServices();
        const QJsonObject net = network();
        const QJsonArray list = net.value("switches").toArray();
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject s = list.at(i).toObject();
            QJsonObject script{{"broadcast", s.value("broadcast")}};
            // The first switch answers first and becomes the root.
            if (i == kSilent)
                script.insert("broadcast_delay", silentSeconds());
            else if (i > 0)
                script.insert("broadcast_delay", kLaterSeconds);
            peers.push_back(std::make_unique<switchtest::SwitchPeer>());
            ASSERT_TRUE(peers.back()->start(script, {QStringLiteral("--self-signed")}));
            switches.push_back(makeSwitch(quint64(i + 1), s.value("mac").toString(), s.value("name").toString(),
                                          s.value("ip").toString(), uint(s.value("ports").toInt())));
            bindHttps(*switches.back(), peers.back()->port);
        }
        // A switch reached over plain HTTP is not asked.
        plain = makeSwitch(9, hexMac(9), "Plain", "10.0.0.9");
        plain->m_realProtocol = 0;
        startRecorder(net.value("recorder").toObject());
        recorder = std::make_unique<DeviceIteminfo>(nullptr);
        recorder->m_id = 20;
        recorder->m_devType = 3;
        recorder->m_macAddr = net.value("recorder").toObject().value("mac").toString();
        bindHttps(*recorder, recorderPort);
        kvtopology::setDeviceSource([this] {
            QList<DeviceIteminfo *> out{recorder.get(), plain.get()};
            for (auto it = switches.rbegin(); it != switches.rend(); ++it)
                out << it->get();
            return out;
        });
    }
    void TearDown() override
    {
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        kvtopology::setDeviceSource(nullptr);
        for (auto &p : peers)
            p->stop();
        if (recorderPeer.state() != QProcess::NotRunning) {
            recorderPeer.kill();
            recorderPeer.waitForFinished(kvtest::deadlineMs(switchtest::kPeerWaitMs));
        }
        for (auto &s : switches) {
            delete s->m_httpObj;
            s->m_httpObj = nullptr;
        }
        delete recorder->m_httpObj;
        recorder->m_httpObj = nullptr;
        Model_MsgHelper::setInstance(nullptr);
        kvhttp::setSharedManager(nullptr);
        kv::setTimeScale(1);
    }
    void startRecorder(const QJsonObject &recorderFixture)
    {
        ASSERT_TRUE(dir.isValid());
        QFile script(dir.filePath("recorder.json"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QJsonDocument(QJsonObject{{"/API/ChannelConfig/IPChannel/Get",
                                                recorderFixture.value("channels")}})
                         .toJson());
        script.close();
        recorderPeer.setProgram(kvtest::systemPython());
        recorderPeer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--self-signed",
                                   "--script", script.fileName(), "--log", dir.filePath("recorder.log")});
        recorderPeer.start();
        recorderPort = quint16(kvtest::readFirstLine(recorderPeer, switchtest::kPeerWaitMs).toUInt());
        ASSERT_NE(recorderPort, 0);
    }
    void openPage()
    {
        page = std::make_unique<KvNetTopology>();
        page->resize(1280, 900);
        page->show();
    }

    static constexpr int kSilent = 4; // the fifth switch
    QNetworkAccessManager manager;
    Model_MsgHelper helper;
    std::vector<std::unique_ptr<switchtest::SwitchPeer>> peers;
    std::vector<std::unique_ptr<DeviceIteminfo>> switches;
    std::unique_ptr<DeviceIteminfo> plain;
    std::unique_ptr<DeviceIteminfo> recorder;
    QTemporaryDir dir;
    QProcess recorderPeer;
    quint16 recorderPort = 0;
    std::unique_ptr<KvNetTopology> page;
};

TEST_F(TopologyPeer, the_page_asks_every_switch_and_shows_the_network)
{
    openPage();
    // The page's start-up timer sends the first collection.
    ASSERT_TRUE(kvtest::waitUntil([this] { return !page->levelItems().isEmpty(); }, kWaitMs));
    EXPECT_EQ(page->view()->sendCount(), 5) << "the plain-HTTP switch is not asked";
    EXPECT_EQ(page->view()->respondCount(), 5) << "the silent switch counts with its expired request";
    ASSERT_EQ(page->view()->m_listSwitchDev.size(), 5);
    EXPECT_EQ(page->view()->m_listSwitchDev.first(), switches.front().get()) << "in ascending device id";
    for (const auto &p : peers)
        EXPECT_TRUE(p->requests().contains(QStringLiteral("/API/switch/broadcast/Get")));
    // The first switch to answer is the root; on a loaded machine another may
    // beat the first switch, so the map is then placed below it by hand.
    if (page->rootSwitchItem()->m_strMac != hexMac(1))
        page->ResettoMap(page->switchInfo().value(hexMac(1)).pItem);
    ASSERT_EQ(page->rootSwitchItem()->m_strMac, hexMac(1));
    const QString hub = hexMac(1) + QStringLiteral("_7_UNKNOWN");
    struct Expect {
        QString mac;
        int level;
        QString parent;
    };
    for (const Expect &e : {Expect{hexMac(2), 2, hexMac(1)}, Expect{hexMac(3), 3, hexMac(2)},
                            Expect{hexMac(0x23), 4, hexMac(3)}, Expect{hexMac(4), 3, hub},
                            Expect{hexMac(5), 3, hub}, Expect{hexMac(0x14), 4, hexMac(4)},
                            Expect{hexMac(0x15), 3, hub}}) {
        kvRectItem *n = nodeByMac(*page, e.mac);
        ASSERT_NE(n, nullptr) << e.mac.toStdString();
        EXPECT_EQ(levelOf(*page, n), e.level) << e.mac.toStdString();
        EXPECT_EQ(n->m_strSwitchMac, e.parent) << e.mac.toStdString();
    }
    EXPECT_TRUE(page->switchInfo().value(hexMac(5)).mapPortDev.isEmpty()) << "the silent switch reported nothing";
    QApplication::processEvents();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/switch_topology_peer_page.png"));

    // The recorder is asked whether it records the hall camera; it lists the
    // camera's MAC in upper case with colons.
    bool animate = false;
    int result = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        auto *dialog = qobject_cast<kvShowPath *>(frame->contentWidget());
        if (!dialog)
            return int(ResultCancelled);
        QObject::connect(dialog, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = r; });
        dialog->cameraBox()->setCurrentIndex(dialog->cameraBox()->findText("192.168.1.23"));
        dialog->targetBox()->setCurrentIndex(dialog->targetBox()->findText("192.168.1.33"));
        dialog->okButton()->click();
        EXPECT_TRUE(kvtest::waitUntil([&] { return result != 0; }, kWaitMs));
        animate = dialog->getshowAnimationStatus();
        return result;
    });
    page->view()->showPath();
    EXPECT_EQ(result, int(ResultAccepted));
    EXPECT_TRUE(animate) << "the recorder records the camera";
    EXPECT_EQ(page->view()->scene(), page->pathScene());
    EXPECT_EQ(page->pathScene()->items().size(), 2 * 2 + 1) << "recorder above the switch above the camera";
}

TEST_F(TopologyPeer, a_refresh_starts_a_new_collection_and_keeps_the_chosen_root)
{
    openPage();
    ASSERT_TRUE(kvtest::waitUntil([this] { return !page->levelItems().isEmpty(); }, kWaitMs));
    page->ResettoMap(nodeByMac(*page, hexMac(3)));
    ASSERT_EQ(page->rootSwitchItem()->m_strMac, hexMac(3));
    page->view()->m_pBtnRefresh->click();
    ASSERT_TRUE(kvtest::waitUntil([this] { return !page->levelItems().isEmpty(); }, kWaitMs));
    EXPECT_EQ(page->rootSwitchItem()->m_strMac, hexMac(3));
    EXPECT_EQ(levelOf(*page, nodeByMac(*page, hexMac(1))), 3);
    for (const auto &p : peers)
        EXPECT_EQ(p->requests().count(QStringLiteral("/API/switch/broadcast/Get")), 2);
}

} // namespace
