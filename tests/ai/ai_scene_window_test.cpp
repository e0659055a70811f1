// The AI scene window: its device list, tabs, device choice and the
// handling of status changes and deletions, with its child pages replaced
// by recorders and its devices talking to the device role of the simulator.
#include "AiSceneAids.h"

#include "KvClock.h"
#include "KvConnectionBurst.h"
#include "KvFaceDevBtn.h"
#include "tree_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

using namespace scenetest;

namespace {

// Adds nothing to SceneTest. The window, the devices, the call log and the counters used below are
// all members of that fixture.
class SceneWindow : public SceneTest {};

TEST_F(SceneWindow, lists_scene_devices_of_http_until_the_first_status_change)
{
    // Identifiers beyond 32 bits must still find their device.
    const quint64 big = (quint64(1) << 40) + 5;
    // The devices go in out of id order, while the expected list runs by rising id: 1, 4, 5, big.
    // "no scene" is kept out by its third argument and "media" by its fourth. "offline" is listed
    // at first because no status change has arrived yet.
    addDevice(4, "offline", true, 0, false);
    addDevice(1, "http");
    addDevice(2, "no scene", false);
    addDevice(3, "media", true, 2);
    addDevice(big, "big");
    addDevice(5, "https", true, 1);
    makeWindow();
    EXPECT_EQ(listedNames(), (QStringList{"http", "offline", "https", "big"}));
    EXPECT_EQ(itemOf(big)->data(kvAIScene::kDeviceIdRole).value<quint64>(), big);

    choose(big);
    // The devices vector keeps the order of the addDevice calls and includes the unlisted ones, so
    // the fifth device added is index 4 here, although it is the fourth row of the list.
    EXPECT_EQ(window->currentDevice(), devices[4].get());

    // The signal names device 1, yet it is device 4 that disappears: a status change filters the
    // whole list again, not just the row of the device it names.
    emit model->devConnectStatusChange(1);
    EXPECT_EQ(listedNames(), (QStringList{"http", "https", "big"}));
    // The current device stays marked after the rebuild.
    EXPECT_TRUE(itemOf(big)->isSelected());
    aitest::savePicture(window.get(), QStringLiteral("ai_scene_cross_counting_tab"));
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the device list at once and once more after the burst, with the devices as
// they are then; not once per change. A deleted device leaves the list at
// once.
TEST_F(SceneWindow, a_burst_of_connection_changes_rebuilds_the_list_a_few_times_not_once_per_change)
{
    // All fifty start off line, so the rows counted below come from the unfiltered first fill.
    for (quint64 id = 1; id <= 50; ++id)
        addDevice(id, QStringLiteral("NVR %1").arg(id), true, 0, false);
    makeWindow();
    ASSERT_EQ(listedNames().size(), 50); // every scene device until the first change
    // Clearing a QListWidget resets its model, while adding a single item just inserts a row, so
    // resets stand for whole rebuilds. The spy is made after the window so that the first fill is
    // not counted.
    QSignalSpy rebuilds(window->deviceList()->model(), &QAbstractItemModel::modelReset);
    // The modulo lets the burst run past fifty changes by starting again at the first device. The
    // three fields are set before the id is returned, so the device is already on line when that
    // id is announced.
    auto change = [&](int i) {
        DeviceIteminfo *d = devices.at(size_t(i % 50)).get();
        d->m_connectStatus = 1; // back on line, one after the other
        d->m_logined = true;
        d->m_loginResult = 0;
        return d->deviceId();
    };
    // The three callbacks give the rebuild count, the check after the first change and the
    // condition for the end. At the first change index 0 alone is on line, hence the single name;
    // the later rebuild must find all 50.
    const kvtest::BurstRebuilds pageShows{
        [&] { return rebuilds.count(); },
        [&] { EXPECT_EQ(listedNames(), QStringList{"NVR 1"}) << "the list as it was at the first change"; },
        [&] { return listedNames().size() == 50; }};
    // A fatal assertion inside a helper returns from the helper alone. This wrapper ends the test
    // as well, so the deletion below is not tried on a half-finished burst.
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(model.get(), change, pageShows));

    // Nothing waits between this signal and the next check, so the row has to go within the emit
    // itself, unlike the delayed second rebuild of a burst.
    emit model->delDevForVMSOpReq(7);
    EXPECT_EQ(listedNames().size(), 49);
    EXPECT_FALSE(listedNames().contains(QStringLiteral("NVR 7")));
}

TEST_F(SceneWindow, a_device_item_shows_the_status_icon_of_its_tree_node)
{
    treetest::FakeEnv treeEnv;
    kvTreeEnv::install(&treeEnv);
    treeEnv.addDevice(1, 10, QStringLiteral("in tree"));
    treeEnv.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(10, QStringLiteral("in tree"), 1)};
    kvTreeModel tree;
    tree.InitData(nullptr);
    tree.copyGroupData(true);
    tree.copyChannelData();
    tree.initModel();
    kvaiscene::env().tree = [&tree] { return &tree; };
    DeviceIteminfo *inTree = addDevice(1, "in tree");
    // The stored record is read, changed and written back as a whole. Group 10 is the number of
    // the "in tree" row above and so ties the device to its node; the second device gets no such
    // link.
    KvDeviceRecord r = inTree->stored();
    r.m_groupId = 10;
    inTree->setStored(r);
    addDevice(2, "no node");
    // Building the tree may already have asked for icons, so the count is taken here and the check
    // looks at the increase alone.
    const int asked = treeEnv.groupIconAsks.size();
    makeWindow();
    // Only the device with a node asks for its status icon.
    EXPECT_EQ(treeEnv.groupIconAsks.size(), asked + 1);
    EXPECT_EQ(listedNames(), (QStringList{"in tree", "no node"}));
    // The tree and its environment are locals, while the window belongs to the fixture and would
    // outlive them. It is destroyed here, while the tree it reaches through the environment still
    // exists, and the tree environment is uninstalled after it.
    window.reset();
    kvTreeEnv::install(nullptr);
}

TEST_F(SceneWindow, with_no_scene_device_the_list_is_empty)
{
    addDevice(1, "plain", false);
    makeWindow();
    EXPECT_EQ(window->deviceList()->count(), 0);
    // With no row to choose, no page recorder may be called, not even to clear itself.
    EXPECT_TRUE(calls.log.isEmpty());
    EXPECT_FALSE(window->pollTimer()->isActive());
}

TEST_F(SceneWindow, is_a_managed_window_whose_own_buttons_close_and_minimise_it)
{
    makeWindow();
    window->show();
    EXPECT_FALSE(window->windowFlags() & Qt::BypassWindowManagerHint);
    EXPECT_TRUE(window->windowFlags() & Qt::Window);
    EXPECT_TRUE(window->hideButton()->isVisible());
    EXPECT_TRUE(window->closeButton()->isVisible());
    QSignalSpy closed(window.get(), &kvAIScene::closewidget);
    window->closeButton()->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
    // On an empty list the index is -1 and value() returns the default true, so the check also
    // fails if nothing was recorded. It passes when the last recorded value is false.
    EXPECT_EQ(group->displayBar.value(group->displayBar.size() - 1, true), false);
}

TEST_F(SceneWindow, tabs_make_their_pages_once_and_inner_buttons_choose_pages)
{
    makeWindow();
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_TRUE(window->innerButton(0)->isSelectedEx());
    // The second visit to tab 1 has to reuse the page of the first, so faceMade stays 1 after
    // three clicks.
    window->tabButton(1)->click();
    window->tabButton(0)->click();
    window->tabButton(1)->click();
    EXPECT_EQ(faceMade, 1);
    ASSERT_NE(window->faceScene(), nullptr);
    EXPECT_EQ(window->faceScene()->parentWidget()->objectName(), QStringLiteral("page_5"));
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    // The attendance page must not exist until its own tab is clicked; visits to the other tabs do
    // not make it.
    EXPECT_EQ(attendanceMade, 0);
    window->tabButton(2)->click();
    window->tabButton(2)->click();
    EXPECT_EQ(attendanceMade, 1);
    EXPECT_EQ(window->tabs()->currentIndex(), 2);
    aitest::savePicture(window.get(), QStringLiteral("ai_scene_attendance_tab"));
    window->tabButton(1)->click();
    aitest::savePicture(window.get(), QStringLiteral("ai_scene_human_vehicle_tab"));
    window->tabButton(0)->click();

    struct Case {
        int button;
        int page;
        const char *call;
    };
    // Buttons 0 and 1 share page 0 and differ in the screen they ask the group for. Button 1 comes
    // first because button 0 is already selected, so every step is a real change. A null call
    // means that the log is not compared.
    const Case cases[] = {{1, 0, "group.setCurScreen(1)"}, {2, 1, nullptr}, {3, 2, "setup.updateInterface"},
                          {0, 0, "group.setCurScreen(0)"}};
    for (const Case &c : cases) {
        calls.log.clear();
        emit window->innerButton(c.button)->btnClicked();
        EXPECT_EQ(window->innerPages()->currentIndex(), c.page) << c.button;
        // Exactly one button may be selected, so the three others are checked for having let go.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window->innerButton(i)->isSelectedEx(), i == c.button) << c.button;
        if (c.call)
            EXPECT_EQ(calls.log, QStringList{c.call}) << c.button;
    }
    // The group view's own request for the setup page shows it.
    emit group->toSetupWidget();
    // The last case left page 0 showing, so page 2 can come from nothing but the signal.
    EXPECT_EQ(window->innerPages()->currentIndex(), 2);
}

TEST_F(SceneWindow, edition_looks)
{
    struct Case {
        const char *name;
        kvaiscene::Editions editions;
        QColor window;
        QString list;
        QString selectedTab;
    };
    kvaiscene::Editions jade;
    jade.jade = true;
    kvaiscene::Editions violet;
    violet.violet = true;
    kvaiscene::Editions plain;
    // The jade edition leaves the list without a style sheet of its own. Violet and default share
    // the window colour and differ in the list border and the selected tab's text.
    const Case cases[] = {
        {"jade", jade, QColor(211, 229, 218), QString(), ".QPushButton{color: #FF336ED3}"},
        {"violet", violet, QColor(24, 32, 40), "background-color:#182028;color:#ffffff;border:1px solid #a587ba;",
         ".QPushButton{color: #FF9604fb}"},
        {"default", plain, QColor(24, 32, 40), "background-color:#182028;color:#ffffff;border:1px solid #9cb7c4;",
         ".QPushButton{color: #FF336ED3}"},
    };
    for (const Case &c : cases) {
        // The override is set before the window is made, so that the window is built under it. A
        // new window is made for every edition.
        kvaiscene::setEditionsOverride(&c.editions);
        makeWindow();
        EXPECT_EQ(window->palette().color(QPalette::Window), c.window) << c.name;
        EXPECT_EQ(window->deviceList()->styleSheet(), c.list) << c.name;
        // The end of the sheet alone is compared, so other rules may stand before it. Qt reads
        // eight hex digits with alpha first: #FF336ED3 is an opaque 336ED3.
        EXPECT_TRUE(window->tabButton(0)->styleSheet().endsWith(c.selectedTab)) << c.name;
        EXPECT_TRUE(window->tabButton(1)->styleSheet().endsWith(".QPushButton{color: #FF95A5B9}")) << c.name;
        window->tabButton(1)->click();
        EXPECT_TRUE(window->tabButton(1)->styleSheet().endsWith(c.selectedTab)) << c.name;
        EXPECT_TRUE(window->tabButton(0)->styleSheet().endsWith(".QPushButton{color: #FF95A5B9}")) << c.name;
        if (QLatin1String(c.name) == QLatin1String("jade"))
            aitest::savePicture(window.get(), QStringLiteral("ai_scene_jade"));
    }
}

TEST_F(SceneWindow, a_device_that_is_not_logged_in_starts_nothing)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    DeviceIteminfo *dev = addDevice(1, "refused");
    // The burst test above uses 0 for a device that is logged in; a result of 2 has to keep the
    // choice from starting the poll, the busy display and the page calls.
    dev->m_loginResult = 2;
    makeWindow();
    choose(1);
    EXPECT_FALSE(window->pollTimer()->isActive());
    EXPECT_TRUE(busyStarts.isEmpty());
    EXPECT_TRUE(calls.log.isEmpty());
    EXPECT_FALSE(dev->m_httpObj->isExistHttpApi(kvAIScene::kConfigRange));
    EXPECT_FALSE(dev->m_httpObj->isExistHttpApi(kvAIScene::kRealTimeGet));
}

TEST_F(SceneWindow, choosing_a_device_wires_the_pages_and_choosing_it_again_restarts_the_poll_and_chain)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    addDevice(1, "scene");
    makeWindow();
    choose(1);
    // The order of the first three calls is fixed, with the setup page cleared before it gets the
    // new device. The search page may be told at any later point.
    EXPECT_EQ(calls.log.mid(0, 3), (QStringList{"group.setCurDevice", "setup.clearData", "setup.setCurDevice"}));
    EXPECT_TRUE(calls.log.contains("search.setDevice"));
    EXPECT_TRUE(window->pollTimer()->isActive());
    EXPECT_EQ(window->pollTimer()->interval(), kv::scaledMs(kvAIScene::kPollMs));
    EXPECT_EQ(busyStarts, QList<int>{kvAIScene::kBusySeconds});
    // A running poll would send further requests and spoil the exact counts below.
    window->pollTimer()->stop(); // only the choices poll here
    ASSERT_TRUE(wait([&] { return countKind("268") == 1 && countKind("92") == 1; }));

    choose(1);
    EXPECT_TRUE(window->pollTimer()->isActive());
    window->pollTimer()->stop();
    ASSERT_TRUE(wait([&] { return countKind("268") == 2 && countKind("92") == 2; }));
    // These three counts have no wait of their own, so their requests must have arrived by the
    // time the second "268" and "92" have.
    EXPECT_EQ(countKind("116"), 2);
    EXPECT_EQ(countKind("117"), 2);
    EXPECT_EQ(countKind("89"), 2);
    EXPECT_EQ(busyStarts.size(), 2);
    EXPECT_FALSE(busy);
}

TEST_F(SceneWindow, deleting_the_current_device_stops_the_poll_and_clears_the_pages)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    addDevice(1, "current");
    addDevice(2, "other");
    makeWindow();
    choose(1);
    // Waiting for the first request lets the choice get under way before the log is cleared, so
    // that the log below holds the effects of the deletions.
    ASSERT_TRUE(wait([&] { return countKind("268") == 1; }));

    calls.log.clear();
    emit model->delDevForVMSOpReq(2);
    EXPECT_TRUE(calls.log.isEmpty());
    EXPECT_TRUE(window->pollTimer()->isActive());
    EXPECT_EQ(window->currentDevice(), devices[0].get());

    emit model->delDevForVMSOpReq(1);
    EXPECT_FALSE(window->pollTimer()->isActive());
    EXPECT_EQ(window->currentDevice(), nullptr);
    // All three pages let go of the device before the setup page is cleared. On choosing a device
    // the clearing comes before setup.setCurDevice instead.
    EXPECT_EQ(calls.log, (QStringList{"group.setCurDevice(null)", "setup.setCurDevice(null)", "search.setDevice(null)",
                                      "setup.clearData"}));
    // Its replies no longer reach the window.
    const int before = calls.log.size();
    // The fixture still holds the device object, so it can emit after its deletion was announced.
    // An unchanged log shows that the window no longer listens to it.
    emit devices[0]->sendHttpObjSigAISceneCC(kvAIScene::kRealTimeGet, QJsonObject{{"result", "success"}}, 0);
    EXPECT_EQ(calls.log.size(), before);
}

} // namespace
