// The shell and the topology page against the simulated network: page 21
// opens through the main window as start-up registers it; the five fixture
// switches (the switch part of http_peers.py over TLS) are online and logged
// in, the page asks each of them for its neighbours and draws the map inside
// the main window (picture saved).
#include "DeviceIteminfo.h"
#include "FaceOperateServices.h"
#include "KvNetTopology.h"
#include "KvShellServices.h"
#include "MainWindow.h"
#include "Model_MsgHelper.h"
#include "ShellTestInstall.h"
#include "SwitchPeer.h"
#include "TopologyAids.h"
#include "kvGraphicsView.h"
#include "kvRectItem.h"

#include <QApplication>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace topologytest;

// MainWindow finds an open page by this text key, while openSubWindow takes the page number; both
// have to name the same page.
const QString kTopologyKey = QStringLiteral("Topology_Management");
constexpr int kShellWaitMs = 30000;
constexpr double kLaterSeconds = 0.3; // the root switch answers first

// Each fixture switch is a pair: a scripted peer in peers and the device object that talks to it
// in switches, both under the same index. The services, sources and managers set here are global,
// so TearDown has to take back those that point into the fixture.
class TopologyShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        Model_MsgHelper::setInstance(&helper);
        kvhttp::setSharedManager(&manager);
        kvfaceops::installServices();
        KvShellServices::instance()->setRightsSource([] { return KvUserRights::superUser(); });
        KvShellServices::instance()->registerPage(KvNetTopology::kPageNumber,
                                                  [](QWidget *parent) { return new KvNetTopology(parent); });
        // Index i becomes device number i + 1, so the first entry of the list is switch 1.
        const QJsonArray list = network().value(QStringLiteral("switches")).toArray();
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject s = list.at(i).toObject();
            QJsonObject script{{"broadcast", s.value("broadcast")}};
            // Entry 0 answers at once and entries 1 to 4 wait 0.3 seconds, so the answers come in
            // a known order: switch 1 before the others.
            if (i > 0)
                script.insert("broadcast_delay", kLaterSeconds);
            peers.push_back(std::make_unique<switchtest::SwitchPeer>());
            // A failed start leaves SetUp at once and skips the test body, but TearDown still
            // runs. By then peers can hold one entry more than switches, which is why TearDown
            // walks the two lists separately.
            ASSERT_TRUE(peers.back()->start(script, {QStringLiteral("--self-signed")}));
            switches.push_back(makeSwitch(quint64(i + 1), s.value("mac").toString(), s.value("name").toString(),
                                          s.value("ip").toString(), uint(s.value("ports").toInt())));
            bindHttps(*switches.back(), peers.back()->port);
        }
        // The page gets plain pointers; the fixture keeps ownership. The function captures this,
        // so it must be withdrawn before the fixture goes.
        kvtopology::setDeviceSource([this] {
            QList<DeviceIteminfo *> out;
            for (const auto &s : switches)
                out << s.get();
            return out;
        });
    }
    void TearDown() override
    {
        kvtopology::setDeviceSource(nullptr);
        for (auto &p : peers)
            p->stop();
        // The HTTP objects go while the shared manager is still a live member, and the cleared
        // pointer leaves nothing dangling for the destruction of the device that follows.
        for (auto &s : switches) {
            delete s->m_httpObj;
            s->m_httpObj = nullptr;
        }
        KvShellServices::instance()->registerPage(KvNetTopology::kPageNumber, nullptr);
        KvShellServices::instance()->setRightsSource(nullptr);
        kvhttp::setSharedManager(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }

    QNetworkAccessManager manager;
    Model_MsgHelper helper;
    std::vector<std::unique_ptr<switchtest::SwitchPeer>> peers;
    std::vector<std::unique_ptr<DeviceIteminfo>> switches;
};

TEST_F(TopologyShell, page_twenty_one_asks_the_logged_in_switches_and_draws_the_map)
{
    // The window is local to the test, so it is destroyed before TearDown stops the peers and
    // withdraws the device source.
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    window.openSubWindow(KvNetTopology::kPageNumber, true);
    auto *page = qobject_cast<KvNetTopology *>(window.isPageExist(kTopologyKey));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    // The page's start-up timer sends the collection; the map is placed when
    // the last switch has answered.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->view()->respondCount() == 5 && !page->levelItems().isEmpty(); },
                                  kShellWaitMs));
    // Together with the count kept by each peer this shows one request per switch: five sent in
    // all, and none of them a repeat to the same peer.
    EXPECT_EQ(page->view()->sendCount(), 5);
    for (const auto &p : peers)
        EXPECT_EQ(p->requests().count(QStringLiteral("/API/switch/broadcast/Get")), 1);
    // The page picks a root by itself. When that is not switch 1 the map is laid out again from
    // it, because the level checks below hold only for that root.
    if (page->rootSwitchItem()->m_strMac != hexMac(1))
        page->ResettoMap(page->switchInfo().value(hexMac(1)).pItem);
    ASSERT_EQ(page->rootSwitchItem()->m_strMac, hexMac(1));
    for (int n = 1; n <= 5; ++n) {
        kvRectItem *node = nodeByMac(*page, hexMac(n));
        ASSERT_NE(node, nullptr) << n;
        EXPECT_NE(node->scene(), nullptr) << n << " is drawn";
    }
    // Levels depend on the root: with switch 1 on top, switch 2 stands on level 2 and names the
    // root's address as its switch.
    EXPECT_EQ(levelOf(*page, nodeByMac(*page, hexMac(2))), 2);
    EXPECT_EQ(nodeByMac(*page, hexMac(2))->m_strSwitchMac, hexMac(1));
    // The second opening reuses the page.
    window.openSubWindow(KvNetTopology::kPageNumber, true);
    // The same pointer as before proves that no second page was built.
    EXPECT_EQ(window.isPageExist(kTopologyKey), page);
    // Pending layout and paint events run first, so that the picture shows the settled page.
    QApplication::processEvents();
    window.grab().save(kvtest::pictureDir() + QStringLiteral("/shell_topology_page.png"));
}

} // namespace
