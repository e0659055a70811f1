// The topology view and what it opens: zoom limits, the level pop-up and its
// setting, the search, the node menus, the node commands' dialogs, the
// show-path dialog and the path picture, the rename dialog, the node and
// link items, the unknown-device list and the PDF export (pdfinfo and
// pdftoppm read the file). Pictures of the page and dialogs are saved.
#include "Dialog_Base.h"
#include "KvTestSupport.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvSettingsInstall.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "KvThemeResources.h"
#include "KvWidgetAction.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "TopologyAids.h"
#include "kvBaseLineEdit.h"
#include "kvExportImage.h"
#include "kvGraphicsScene.h"
#include "kvLineItem.h"
#include "kvModifyName.h"
#include "kvShowPath.h"
#include "kvSwitchConfig.h"
#include "kvUnknownDevList.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace topologytest;

namespace {

// An empty string stands for "no message shown", so a test can compare against QString() without
// checking whether a popup exists.
QString shownText(Model_MsgHelper &helper) { return helper.popup() ? helper.popup()->getUrlText() : QString(); }

// The widget stays shown after the call. Callers that go on to click its buttons, as the rename
// test does, work on a visible widget from here on.
void savePicture(QWidget *w, const QString &name)
{
    w->show();
    // Lets pending layout and paint events run, so the picture shows the laid-out widget.
    QApplication::processEvents();
    w->grab().save(kvtest::pictureDir() + QStringLiteral("/switch_topology_%1.png").arg(name));
}

// The page reads its surroundings from process-wide state: the settings path, the message helper,
// the device source and the dialog runner. SetUp swaps in the test's own before the page is built,
// and TearDown puts neutral values back once the page is gone.
class TopologyView : public ::testing::Test {
protected:
    void SetUp() override
    {
        switchtest::loadLanguage();
        kvInitThemeResources();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs on
        // the user's own settings file.
        ASSERT_TRUE(home.isValid());
        savedSettings = *GlobalArg::settingConfigPath();
        // Closed before the path changes, so that settings opened on the old path are not carried
        // over into the test's own client.ini.
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = home.filePath(QStringLiteral("client.ini"));
        Model_MsgHelper::setInstance(&helper);
        // The lambda reads the member when it is called, not now. A test can therefore fill
        // `devices` after the page has been built.
        kvtopology::setDeviceSource([this] { return devices; });
        page = std::make_unique<KvNetTopology>();
        // Without its timer the page collects nothing on its own. What it shows comes from the
        // test, usually through Net::collect.
        page->collectionTimer()->stop();
    }
    void TearDown() override
    {
        // The page goes first, while the helper and the device source it may still use are in
        // place.
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        kvtopology::setDeviceSource(nullptr);
        Model_MsgHelper::setInstance(nullptr);
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
    }
    // Every modal frame is recorded by its content's class and handed to play,
    // which acts as the user; the result is what the content reported.
    void runDialogs(std::function<void(QWidget *)> play = nullptr)
    {
        // The runner outlives this call, so `play` is captured by value. It stands in for the
        // modal loop: the content acts and reports within the call, and the caller gets the result
        // as from a real dialog.
        kvwidgets::setDialogRunner([this, play](Dialog_Base *frame) {
            QWidget *content = frame->contentWidget();
            // The meta object gives the runtime class name, which the tests compare with a list of
            // literals. A frame without content still adds an empty entry, so the number of
            // dialogs stays right.
            opened << (content ? QString::fromLatin1(content->metaObject()->className()) : QString());
            // Stays the answer unless the content emits doneRequest during `play`. With no `play`,
            // each dialog counts as cancelled.
            int result = ResultCancelled;
            if (auto *d = qobject_cast<Widget_DialogBase *>(content))
                QObject::connect(d, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) {
                    result = r;
                });
            if (play)
                play(content);
            return result;
        });
    }

    QTemporaryDir home;
    QString savedSettings;
    Model_MsgHelper helper;
    // Plain pointers that the fixture does not own. The objects are held elsewhere, for example by
    // the unique_ptr around the recorder in ShowPathCases.
    QList<DeviceIteminfo *> devices;
    // Class names of the dialogs' contents in the order they opened, filled by the dialog runner.
    QStringList opened;
    std::unique_ptr<KvNetTopology> page;
};

// ---- zoom and levels ----

TEST_F(TopologyView, zoom_takes_25_steps_in_and_7_out)
{
    for (int i = 0; i < 25; ++i)
        page->view()->m_pBtnZoomIn->click();
    // 25 steps in reach 75, and 7 steps out on a fresh page reach 43, so both pages start at 50.
    // These two values are the limits.
    EXPECT_EQ(page->zoom(), 75);
    EXPECT_TRUE(shownText(helper).isEmpty());
    // Kept to show that a refused step leaves the view's scale alone as well as the counter.
    const qreal scaled = page->view()->transform().m11();
    page->slotZoom(1);
    EXPECT_EQ(shownText(helper), LoadStringFromID(1965));
    EXPECT_EQ(page->zoom(), 75);
    EXPECT_DOUBLE_EQ(page->view()->transform().m11(), scaled);
    // A second page starts from the middle again. From 75 it would take 32 steps to reach the
    // lower limit.
    auto fresh = std::make_unique<KvNetTopology>();
    fresh->collectionTimer()->stop();
    for (int i = 0; i < 7; ++i)
        fresh->view()->m_pBtnZoomOut->click();
    EXPECT_EQ(fresh->zoom(), 43);
    fresh->slotZoom(-1);
    EXPECT_EQ(shownText(helper), LoadStringFromID(1966));
    EXPECT_EQ(fresh->zoom(), 43);
}

TEST_F(TopologyView, the_level_popup_reads_and_writes_the_stored_level)
{
    struct Stored {
        QVariant value;
        int level;
    };
    // An invalid QVariant means that the key is missing. A missing key, 11, 0, -3 and the text "x"
    // all lie outside 1 to 10 and read as 7, while 4 and the upper limit 10 are taken as stored.
    for (const Stored &s : {Stored{QVariant(), 7}, Stored{11, 7}, Stored{0, 7}, Stored{-3, 7}, Stored{"x", 7},
                            Stored{4, 4}, Stored{10, 10}}) {
        if (s.value.isValid())
            KvAppSettingItemBase::settings()->setValue(QStringLiteral("switch/level"), s.value);
        else
            KvAppSettingItemBase::settings()->remove(QStringLiteral("switch/level"));
        // Built anew for each value, because the checks below look at what a popup shows right
        // after construction.
        kvSwitchConfig popup;
        EXPECT_EQ(popup.level(), s.level) << s.value.toString().toStdString();
        EXPECT_EQ(popup.slider()->value(), s.level);
        EXPECT_EQ(popup.readOut()->text(), QString::number(s.level));
    }
    KvAppSettingItemBase::settings()->remove(QStringLiteral("switch/level"));
    kvSwitchConfig popup;
    EXPECT_EQ(popup.slider()->minimum(), 1);
    EXPECT_EQ(popup.slider()->maximum(), 10);
    // Moving the slider changes the read-out at once but not level(), which keeps 7 until the
    // choice is confirmed. InitStatus then moves the slider back from 3 to 7.
    popup.slider()->setValue(3);
    EXPECT_EQ(popup.readOut()->text(), QStringLiteral("3"));
    popup.close();
    EXPECT_EQ(popup.level(), 7) << "moved but not confirmed";
    popup.InitStatus();
    EXPECT_EQ(popup.slider()->value(), 7);
    int confirmed = 0;
    QObject::connect(&popup, &kvSwitchConfig::setConfirmlevel, [&confirmed] { ++confirmed; });
    popup.okButton()->click();
    EXPECT_EQ(confirmed, 1);
    // The key was removed above and toInt() of a missing value is 0, so a 7 here proves that OK
    // wrote it even though the level had not changed.
    EXPECT_EQ(KvAppSettingItemBase::settings()->value(QStringLiteral("switch/level")).toInt(), 7);
    savePicture(&popup, QStringLiteral("level_popup"));
}

TEST_F(TopologyView, the_config_button_toggles_the_level_popup)
{
    page->resize(1000, 700);
    // isVisible() depends on what is really on the screen, so the page has to be shown before the
    // popup's visibility means anything.
    page->show();
    QApplication::processEvents();
    page->view()->m_pBtnConfig->click();
    EXPECT_TRUE(page->view()->levelPopup()->isVisible());
    page->view()->m_pBtnConfig->click();
    EXPECT_FALSE(page->view()->levelPopup()->isVisible());
}

TEST_F(TopologyView, drags_move_the_map_and_right_clicks_pick_only_nodes)
{
    Net net;
    // The page's device source hands out this list, so it is filled before the collected data is
    // fed to the page.
    devices = net.list();
    net.collect(*page);
    page->resize(1000, 700);
    page->show();
    QApplication::processEvents();
    QWidget *viewport = page->view()->viewport();
    kvRectItem *root = page->rootItem();
    // The drag is measured on the root item: it should move by exactly the distance the mouse
    // went.
    const QPointF before = root->pos();
    const QPoint start = page->view()->mapFromScene(QPointF(400, -300));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // Built by hand because QTest::mouseMove takes no held buttons. A move event has NoButton as
    // its button and names the pressed left one among the held buttons.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(30, 12), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 12));
    EXPECT_EQ(root->pos(), before + QPointF(30, 12)) << "view pixels added to the drag node";
    // The wheel over the view neither zooms nor scrolls it.
    const QTransform transform = page->view()->transform();
    // An angle delta of 120 is one notch of an ordinary wheel, enough to zoom or scroll a view
    // that reacts to it.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page->view(), &wheel);
    EXPECT_EQ(page->view()->transform(), transform);
    // Right clicks: a node becomes the current node; a link or empty space changes nothing.
    kvRectItem *s2 = nodeByMac(*page, hexMac(2));
    // The node's own origin (0, 0) is the middle of its frame, so this clicks the centre of the
    // node.
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, page->view()->mapFromScene(s2->mapToScene(0, 0)));
    EXPECT_EQ(page->view()->currentItem(), s2);
    // An open menu would take the next click, so it is hidden before clicking in the view again.
    page->view()->popMenu()->hide();
    // A node hangs below its parent node through a link: its parent item is the kvLineItem, not
    // the other node.
    auto *link = dynamic_cast<kvLineItem *>(s2->parentItem());
    ASSERT_NE(link, nullptr);
    // The point lies 40 above the link's end, clear of the node that hangs from that end.
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier,
                      page->view()->mapFromScene(link->mapToScene(QPointF(link->getLastPoint()) + QPointF(0, -40))));
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, page->view()->mapFromScene(QPointF(5000, 5000)));
    EXPECT_EQ(page->view()->currentItem(), s2);
    page->view()->popMenu()->hide();
}

TEST_F(TopologyView, a_double_click_opens_the_details_and_the_button_folds_the_children)
{
    Net net;
    devices = net.list();
    net.collect(*page);
    page->resize(1000, 700);
    page->show();
    QApplication::processEvents();
    // The page has a window of its own here; the details frame still opens over the main window.
    static QWidget *mainWindow = new QWidget; // kept: the service locator keeps the first main window for good
    Model_ServiceLocator::setMainWnd(mainWindow);
    QWidget *frameParent = nullptr;
    // Set directly rather than through runDialogs, because this test also needs the frame's parent
    // widget.
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        QWidget *content = frame->contentWidget();
        opened << (content ? QString::fromLatin1(content->metaObject()->className()) : QString());
        frameParent = frame->parentWidget();
        return int(ResultCancelled);
    });
    QWidget *viewport = page->view()->viewport();
    kvRectItem *s2 = nodeByMac(*page, hexMac(2));
    // Brings the node into the viewport, so that the mapped point is one the view can receive a
    // click on.
    page->view()->centerOn(s2);
    QApplication::processEvents();
    const QPoint centre = page->view()->mapFromScene(s2->mapToScene(0, 0));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(opened, QStringList{"kvDevicedetails"});
    // If the page's window were the main window, the next check could not tell the two apart, so
    // the test stops here in that case.
    ASSERT_NE(page->window(), Model_ServiceLocator::mainWnd());
    EXPECT_EQ(frameParent, Model_ServiceLocator::mainWnd());
    // State 2 is offline. The second double click hits the same point as the first, so the state
    // is what makes the difference.
    s2->setCurStatus(2);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    kvRectItem *camera = nodeByMac(*page, hexMac(0x13));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier,
                       page->view()->mapFromScene(camera->mapToScene(0, 0)));
    EXPECT_EQ(opened, QStringList{"kvDevicedetails"}) << "offline switches and other kinds open nothing";
    // The expand button below the frame folds and unfolds the subtree.
    kvRectItem *s3 = nodeByMac(*page, hexMac(3));
    ASSERT_TRUE(s3->isVisible());
    // The upper half of the button lies inside the node's frame, where the node takes the press.
    const QPoint button = page->view()->mapFromScene(s2->mapToScene(s2->buttonRect().center() + QPointF(0, -5)));
    const int apart = QApplication::doubleClickInterval() + 100; // each press a press, not a double click
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, button, apart);
    EXPECT_FALSE(s3->isVisible());
    // "g" is the offline colour, from the state set above, and "+" means folded. An unfolded node
    // in the same state shows "g-".
    EXPECT_EQ(s2->buttonPicture(), QStringLiteral("Switch/g+"));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, button, apart);
    EXPECT_TRUE(s3->isVisible());
}

// ---- search ----

TEST_F(TopologyView, search_prefers_addresses_then_names_then_cameras)
{
    page->resize(1000, 700);
    page->show();
    // This node's name equals the other node's address. It also comes first in the list searched
    // below, so taking the first match of either sort would land on the wrong node.
    auto *byName = new kvRectItem(1, QStringLiteral("192.168.1.10"), QStringLiteral("10.1.1.1"), hexMac(1));
    auto *byAddress = new kvRectItem(2, QStringLiteral("Recorder"), QStringLiteral("192.168.001.010"), hexMac(2));
    auto *camera = new kvRectItem(4, QStringLiteral("Cam"), QStringLiteral("10.0.0.7"), hexMac(3));
    byName->setPos(-3000, 0);
    byAddress->setPos(3000, 0);
    camera->setPos(0, 3000);
    for (kvRectItem *n : {byName, byAddress, camera})
        page->mapScene()->addItem(n);
    // centerOn can scroll no further than the scene rectangle. It reaches well past the nodes at
    // 3000, so that they can come to the middle.
    page->mapScene()->setSceneRect(-5000, -5000, 10000, 10000);
    page->view()->m_listDevItem = {byName, byAddress};
    page->view()->m_listIpcItem = {camera};
    // Gives the scene point now in the middle of the view, which is how a test sees where a search
    // has led.
    auto centre = [this] {
        return page->view()->mapToScene(page->view()->viewport()->rect().center());
    };
    struct Case {
        QString text;
        QPointF at;
    };
    for (const Case &c : {Case{"192.168.1.10", {3000, 0}}, Case{"Recorder", {3000, 0}},
                          Case{"10.1.1.1", {-3000, 0}}, Case{"10.0.0.7", {0, 3000}}, Case{"Cam", {0, 3000}}}) {
        // Moves away from the previous hit, so that a search which does nothing cannot pass on the
        // position left by the case before.
        page->view()->centerOn(0, 0);
        page->view()->searchField()->setText(c.text);
        page->view()->setCenCer();
        // The view scrolls in whole pixels, so the centre may miss the node by a little; 5 scene
        // units allow for that.
        EXPECT_LT(QLineF(centre(), c.at).length(), 5) << c.text.toStdString();
    }
    page->view()->centerOn(0, 0);
    // A text that matches nothing leaves the view where it was, while an empty field below is
    // answered with a message.
    page->view()->searchField()->setText(QStringLiteral("nothing"));
    page->view()->setCenCer();
    EXPECT_LT(QLineF(centre(), QPointF(0, 0)).length(), 5);
    page->view()->searchField()->clear();
    page->view()->setCenCer();
    EXPECT_EQ(shownText(helper), LoadStringFromID(1949));
}

// ---- node menus and commands ----

TEST_F(TopologyView, menus_depend_on_kind_and_state)
{
    auto bound = makeSwitch(1, hexMac(1), "S", "10.0.0.1");
    struct Case {
        int kind;
        int state;
        bool withDevice;
        // Language ids of the expected entries, in menu order.
        QList<int> texts;
        // What fillMenu returns. It can be false although the menu has been filled, as for a
        // switch node without a device.
        bool shown;
    };
    const QList<int> six{1950, 1951, 1952, 142, 1953, 1954};
    // A switch (kind 1) has six entries in states 0 and 1 and none when offline. Without a device
    // the six are filled in but the menu is not to be shown. Kinds 6 and 4 have one entry of their
    // own, and the remaining kinds have none.
    for (const Case &c : {Case{6, 0, false, {1955}, true}, Case{4, 0, false, {1092}, true},
                          Case{1, 0, true, six, true}, Case{1, 1, true, six, true}, Case{1, 2, true, {}, false},
                          Case{1, 0, false, six, false}, Case{0, 0, false, {}, false}, Case{2, 0, false, {}, false},
                          Case{3, 0, false, {}, false}, Case{5, 0, false, {}, false},
                          Case{7, 0, false, {}, false}}) {
        kvRectItem node(c.kind, QStringLiteral("n"), QStringLiteral("10.0.0.9"), hexMac(9));
        if (c.withDevice)
            node.setCurDevice(bound.get());
        // Writes the field directly, so just the state that fillMenu reads is changed.
        node.m_nStatus = c.state;
        // A new helper for each case, so a message from an earlier case cannot be taken for this
        // one's.
        Model_MsgHelper fresh;
        Model_MsgHelper::setInstance(&fresh);
        EXPECT_EQ(page->view()->fillMenu(&node), c.shown) << c.kind << "/" << c.state;
        EXPECT_EQ(page->view()->currentItem(), &node);
        QList<int> texts;
        for (QAction *a : page->view()->popMenu()->actions()) {
            const QString text = qobject_cast<KvWidgetAction *>(a)->text();
            // Turns the shown texts back into ids, so the check does not depend on the language.
            // The result follows the order of the menu, which is therefore checked too.
            for (int id : {1950, 1951, 1952, 142, 1953, 1954, 1955, 1092})
                if (LoadStringFromID(id) == text)
                    texts << id;
        }
        EXPECT_EQ(texts, c.texts) << c.kind << "/" << c.state;
        // A switch that is not offline but has no device. Of the table above only Case{1, 0,
        // false} meets this, and it must show message 3237; the other cases must show nothing.
        const bool unbound = c.kind == 1 && c.state != 2 && !c.withDevice;
        EXPECT_EQ(shownText(fresh), unbound ? LoadStringFromID(3237) : QString()) << c.kind;
        // Must come before `fresh` goes out of scope at the end of the round, or the global
        // pointer would refer to a destroyed helper.
        Model_MsgHelper::setInstance(&helper);
        page->view()->fillMenu(&node); // leave no pointer to the node behind
        page->view()->popMenu()->clear();
    }
}

TEST_F(TopologyView, every_node_command_opens_its_dialog)
{
    Net net;
    devices = net.list();
    net.collect(*page);
    // No `play`, so each dialog is recorded and comes back cancelled, and the commands change
    // nothing on the map.
    runDialogs();
    kvRectItem *s2 = nodeByMac(*page, hexMac(2));
    // fillMenu makes the node the current item, and the Show... commands that follow act on that
    // one. The menu itself need not be opened.
    page->view()->fillMenu(s2);
    page->view()->ShowDevStatusPage();
    page->view()->ShowEventhandlingPage();
    page->view()->ShowRemoteConfigPage();
    page->view()->ShowModifyNamePage();
    page->view()->ShowUpgradePage();
    // The node for unknown devices is found by a key built from its switch's MAC and a suffix, not
    // by a MAC of its own.
    page->view()->fillMenu(nodeByMac(*page, hexMac(2) + QStringLiteral("_4_UNKNOWN")));
    page->view()->ShowUnKnownDetailInfo();
    page->view()->fillMenu(nodeByMac(*page, hexMac(0x13)));
    page->view()->ShowIPCPreview();
    EXPECT_EQ(shownText(helper), LoadStringFromID(1959)) << "no configured camera with that MAC";
    // Six dialogs for seven commands: the camera preview ended in the message above instead of a
    // dialog.
    EXPECT_EQ(opened, (QStringList{"KvDeviceStatusPage", "kvEventHandling", "kvRemoteSwitchSetting", "kvModifyName",
                                   "KvDevUpgradeWidget", "kvUnknownDevList"}));
    page->view()->fillMenu(s2);
    // Making switch 2 the root resets the current item to null, so a further command needs a new
    // fillMenu first.
    page->view()->ShowSetRootNodePage();
    EXPECT_EQ(page->rootSwitchItem()->m_strMac, hexMac(2));
    EXPECT_EQ(page->view()->currentItem(), nullptr);
}

TEST_F(TopologyView, rename_refuses_an_empty_name_and_keeps_spaces)
{
    Net net;
    devices = net.list();
    net.collect(*page);
    kvRectItem *s3 = nodeByMac(*page, hexMac(3));
    // The lambda captures this by reference, so the text set further down, just before the
    // command, is the one typed into the dialog.
    QString typed;
    QStringList messages;
    runDialogs([&](QWidget *content) {
        auto *rename = qobject_cast<kvModifyName *>(content);
        ASSERT_NE(rename, nullptr);
        EXPECT_EQ(rename->nameField()->text(), QStringLiteral("Switch 3"));
        // The label names the field; the frame's title says what happens.
        ASSERT_NE(rename->findChild<QLabel *>(QStringLiteral("m_pLabNameN")), nullptr);
        EXPECT_EQ(rename->findChild<QLabel *>(QStringLiteral("m_pLabNameN"))->text(), LoadStringFromID(4080));
        // The empty name is tried first. OK is refused with a message, getName() keeps the old
        // name and the dialog stays usable, which lets the same dialog go on to the accepted try.
        rename->nameField()->clear();
        rename->okButton()->click();
        messages << shownText(helper);
        EXPECT_EQ(rename->getName(), QStringLiteral("Switch 3"));
        rename->nameField()->setText(typed);
        savePicture(rename, QStringLiteral("rename"));
        rename->okButton()->click();
    });
    // Three spaces are not an empty name: they are neither trimmed nor refused.
    typed = QStringLiteral("   ");
    page->view()->fillMenu(s3);
    page->view()->ShowModifyNamePage();
    EXPECT_EQ(messages, QStringList{LoadStringFromID(1964)});
    // The new name has to reach both the node on the map and the device behind it; index 2 is the
    // third switch, "Switch 3".
    EXPECT_EQ(s3->m_strName, QStringLiteral("   "));
    EXPECT_EQ(net.switches[2]->m_name, QStringLiteral("   "));
    // On cancel the typed text is dropped: getName() gives its initial empty string, not "typed".
    kvModifyName cancelled;
    cancelled.nameField()->setText(QStringLiteral("typed"));
    int result = 0;
    QObject::connect(&cancelled, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    cancelled.cancelButton()->click();
    EXPECT_EQ(result, int(ResultCancelled));
    EXPECT_EQ(cancelled.getName(), QString());
}

// ---- show path ----

struct PathCase {
    // Becomes the last part of the gtest name, so it may hold just letters, digits and underscores
    // and must differ between cases.
    const char *name;
    int recorderState; // -1 not configured, 0 offline, 1 online
    QJsonObject reply; // the recorder's channel reply (online only)
    bool animated;
    int message; // 0 none
};

class ShowPathCases : public TopologyView, public ::testing::WithParamInterface<PathCase> {};

// OK is accepted in each case, and what varies is the animation and the message. An unknown or
// offline recorder is settled at once, while an online one is first asked for its channels and the
// dialog waits for a successful reply.
TEST_P(ShowPathCases, a_recorder_target_is_asked_whether_it_records_the_camera)
{
    const PathCase &c = GetParam();
    auto recorder = std::make_unique<DeviceIteminfo>(nullptr);
    recorder->m_id = 7;
    recorder->m_macAddr = hexMac(0x23);
    recorder->m_address = QStringLiteral("192.168.1.33");
    recorder->m_connectStatus = c.recorderState == 1 ? 1 : 0;
    // With -1 the recorder is missing from the device list, while its node is still offered as a
    // target. This is the "not configured" case.
    if (c.recorderState >= 0)
        devices << recorder.get();
    kvRectItem camera(4, "Hall camera", "192.168.1.23", hexMac(0x13));
    kvRectItem nvr(2, "Recorder", "192.168.1.33", hexMac(0x23));
    kvRectItem group(6, "", "", "g");
    kvShowPath dialog;
    // The two calls add up: the recorder goes to the targets and the camera to the cameras. The
    // node of kind 6 goes to neither, so both boxes end with one entry.
    dialog.setSelectDevice({&nvr, &group});
    dialog.setSelectDevice({&camera});
    EXPECT_EQ(dialog.targetBox()->count(), 1);
    EXPECT_EQ(dialog.cameraBox()->count(), 1);
    // Nothing is chosen beforehand, so the user has to pick both ends before OK has an effect.
    EXPECT_EQ(dialog.cameraBox()->currentIndex(), -1);
    int result = 0;
    QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    dialog.okButton()->click();
    EXPECT_EQ(result, 0) << "nothing chosen: OK does nothing";
    dialog.cameraBox()->setCurrentIndex(0);
    dialog.targetBox()->setCurrentIndex(0);
    dialog.okButton()->click();
    if (c.recorderState == 1) {
        EXPECT_EQ(result, 0) << "waits for the recorder";
        // Both replies carry the same 182 and 200, so the body alone decides. After "failed" the
        // dialog keeps waiting and still takes the next reply.
        emit recorder->getDevChannelInfo(182, QJsonObject{{"result", "failed"}}, 200);
        EXPECT_EQ(result, 0) << "a reply without success is not the answer";
        emit recorder->getDevChannelInfo(182, c.reply, 200);
    }
    EXPECT_EQ(result, int(ResultAccepted));
    EXPECT_EQ(dialog.m_pIpcItem, &camera);
    EXPECT_EQ(dialog.m_pDstItem, &nvr);
    EXPECT_EQ(dialog.getshowAnimationStatus(), c.animated);
    QString expected;
    // The texts 1830 and 1831 have a place for the recorder's address, and 1832 is shown as it
    // stands.
    if (c.message == 1831)
        expected = LoadStringFromID(1831).arg(QStringLiteral("192.168.1.33"));
    else if (c.message == 1830)
        expected = LoadStringFromID(1830).arg(QStringLiteral("192.168.1.33"));
    else if (c.message)
        expected = LoadStringFromID(c.message);
    EXPECT_EQ(shownText(helper), expected);
}

// A recorder's reply with two channels. CH2 has a MAC that fits no camera, so the outcome rests on
// CH1.
QJsonObject channels(const QString &mac)
{
    return QJsonObject{{"result", "success"},
                       {"data", QJsonObject{{"channel_info", QJsonObject{{"CH1", QJsonObject{{"mac_address", mac}}},
                                                                         {"CH2", QJsonObject{{"mac_address", "x"}}}}}}}};
}

// MACs are compared without regard to separators or case: 00:1A:2B:00:00:13 is the same camera as
// 00-1a-2b-00-00-13. The address ending in 14 is another camera and gives message 1832 and no
// animation.
INSTANTIATE_TEST_SUITE_P(
    TopologyView, ShowPathCases,
    ::testing::Values(PathCase{"unknown_recorder", -1, {}, false, 1831},
                      PathCase{"offline_recorder", 0, {}, false, 1830},
                      PathCase{"recorded_same_text", 1, channels("00-1a-2b-00-00-13"), true, 0},
                      // Fault: an upper-case colon MAC was reported as not recorded.
                      PathCase{"recorded_upper_case_colons", 1, channels("00:1A:2B:00:00:13"), true, 0},
                      PathCase{"not_recorded", 1, channels("00:1A:2B:00:00:14"), false, 1832}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

TEST_F(TopologyView, a_switch_target_is_accepted_at_once_and_animated)
{
    kvRectItem camera(4, "c", "10.0.0.4", hexMac(4));
    kvRectItem sw(1, "s", "10.0.0.1", hexMac(1));
    kvShowPath dialog;
    dialog.setSelectDevice({&sw, &camera});
    dialog.cameraBox()->setCurrentIndex(0);
    dialog.targetBox()->setCurrentIndex(0);
    int result = 0;
    QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    savePicture(&dialog, QStringLiteral("show_path_dialog"));
    // No reply is needed for a switch target, so the result is there as soon as the click returns.
    dialog.okButton()->click();
    EXPECT_EQ(result, int(ResultAccepted));
    EXPECT_TRUE(dialog.getshowAnimationStatus());
}

// Lists the addresses of the scene's nodes from top to bottom. A node without an address gives an
// empty string, so it still holds its place in the chain.
QStringList chainTopDown(kvGraphicsScene *scene)
{
    QList<kvRectItem *> nodes;
    for (QGraphicsItem *item : scene->items())
        if (auto *n = dynamic_cast<kvRectItem *>(item))
            nodes << n;
    // items() comes in stacking order, so the nodes are sorted by height. Scene positions are
    // needed because pos() of a nested node is relative to its parent item.
    std::sort(nodes.begin(), nodes.end(),
              [](kvRectItem *a, kvRectItem *b) { return a->scenePos().y() < b->scenePos().y(); });
    QStringList out;
    for (kvRectItem *n : nodes)
        out << n->m_strIp;
    return out;
}

TEST_F(TopologyView, the_path_chains_through_the_common_switch)
{
    Net net;
    devices = net.list();
    net.collect(*page);
    page->resize(1200, 900);
    runDialogs([&](QWidget *content) {
        auto *dialog = qobject_cast<kvShowPath *>(content);
        ASSERT_NE(dialog, nullptr);
        // findText gives -1 for a text that is not there. That would leave the box without a
        // choice, and OK would do nothing.
        dialog->cameraBox()->setCurrentIndex(dialog->cameraBox()->findText("192.168.1.25"));
        dialog->targetBox()->setCurrentIndex(dialog->targetBox()->findText("192.168.1.33"));
        dialog->okButton()->click();
    });
    // The runner plays the dialog within this call, so the view already has the path scene when it
    // returns.
    page->view()->showPath();
    ASSERT_EQ(page->view()->scene(), page->pathScene());
    // The page has not been shown yet. isVisibleTo asks whether the button would be visible if the
    // page were, where isVisible() would be false for it in both states.
    EXPECT_TRUE(page->view()->m_pBtnClosePath->isVisibleTo(page.get()));
    EXPECT_FALSE(page->view()->m_pBtnRefresh->isVisibleTo(page.get()));
    // The target is on top. The chain runs from the recorder through switches 3 and 2 to switch 1,
    // the one both ends share, then down to the camera. The empty text is a node without an
    // address.
    EXPECT_EQ(chainTopDown(page->pathScene()),
              (QStringList{"192.168.1.33", "192.168.1.3", "192.168.1.2", "192.168.1.1", "", "192.168.1.5",
                           "192.168.1.25"}));
    int animated = 0;
    for (QGraphicsItem *item : page->pathScene()->items())
        if (auto *link = dynamic_cast<kvLineItem *>(item))
            animated += link->isAnimated() ? 1 : 0;
    EXPECT_EQ(animated, 0) << "the recorder is not a configured device: no animation";
    EXPECT_EQ(shownText(helper), LoadStringFromID(1831).arg(QStringLiteral("192.168.1.33")));
    savePicture(page.get(), QStringLiteral("path"));
    // A camera right below the target switch: two nodes.
    page->setShowPath(nodeByMac(*page, hexMac(1)), nodeByMac(*page, hexMac(0x11)), false);
    EXPECT_EQ(chainTopDown(page->pathScene()), (QStringList{"192.168.1.1", "192.168.1.21"}));
    const int zoom = page->zoom();
    page->view()->m_pBtnClosePath->click();
    EXPECT_EQ(page->view()->scene(), page->mapScene());
    EXPECT_EQ(page->zoom(), zoom);
    EXPECT_TRUE(page->view()->m_pBtnRefresh->isVisibleTo(page.get()));
    EXPECT_FALSE(page->view()->m_pLabShowPath->isVisibleTo(page.get()));
}

TEST_F(TopologyView, the_page_shows_the_network)
{
    Net net;
    devices = net.list();
    net.collect(*page);
    page->resize(1280, 900);
    page->show();
    page->view()->centerOn(page->rootSwitchItem());
    // Four steps out make room for more of the network in the picture.
    for (int i = 0; i < 4; ++i)
        page->slotZoom(-1);
    QApplication::processEvents();
    savePicture(page.get(), QStringLiteral("page"));
    const QImage shot = page->grab().toImage();
    // The root switch's frame is drawn in the accent colour where the view shows it.
    const QPoint at = page->view()->mapFromScene(page->rootSwitchItem()->mapToScene(QPointF(-120, 0)));
    // The picture is of the whole page, so the point goes from view to page coordinates before it
    // is looked up.
    const QPoint inPage = page->view()->viewport()->mapTo(page.get(), at);
    bool accent = false;
    // The frame line is thin and the view is scaled, so rounding may shift it by a pixel or so; a
    // few columns on either side are tried.
    for (int dx = -3; dx <= 3 && !accent; ++dx) {
        const QColor c = shot.pixelColor(inPage + QPoint(dx, 0));
        // The accent #6e95fa has blue 140 above red and 101 above green. The smaller limits leave
        // room for edges blended with the background, while white and grey, with equal parts,
        // fail.
        accent = c.blue() > c.red() + 40 && c.blue() > c.green() + 20;
    }
    EXPECT_TRUE(accent);
}

// ---- items ----

// The item painted alone on white, its origin at `origin`.
QImage paintedAlone(QGraphicsItem &item, QSize size, QPoint origin)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(origin);
    // The style option and the widget are null here, so an item's paint() must do without both.
    item.paint(&p, nullptr, nullptr);
    p.end();
    return image;
}

// The node's origin is at (150, 100) and its frame starts 120 to the left, so the pixel read is
// (30, 100), in the middle of the left edge.
QColor frameColour(kvRectItem &node) { return paintedAlone(node, QSize(300, 200), QPoint(150, 100)).pixelColor(150 - 120, 100); }

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. The alarm red #ff0000 and the dark red #932900 are 108 + 41 + 0 = 149 apart, so a limit
// of 60 tells them apart.
int colourDistance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

TEST_F(TopologyView, nodes_take_the_colour_of_their_state)
{
    struct Case {
        int state;
        QColor colour;
        QString picture;
        QString button;
    };
    kvRectItem parent(1, "p", "10.0.0.1", hexMac(1));
    kvRectItem node(1, "n", "10.0.0.2", hexMac(2));
    // The link is made a child of the node, which gives the node something below it and, with
    // setCurChildrenPlus, a fold button. The node deletes the link with itself.
    auto *link = new kvLineItem(QPoint(0, 70), QPoint(0, 170), &node);
    Q_UNUSED(link);
    node.setCurChildrenPlus();
    // State 0 comes last, so the normal colour and pictures must also come back after alarm and
    // offline.
    for (const Case &c : {Case{1, QColor("#ff0000"), "Switch/SwitchdeviceAlarm", "Switch/r-"},
                          Case{2, QColor("#666666"), "Switch/SwitchdeviceOffline", "Switch/g-"},
                          Case{0, QColor("#6e95fa"), "Switch/Switchdevice", "Switch/b-"}}) {
        node.setCurStatus(c.state);
        const QColor seen = frameColour(node);
        EXPECT_LT(colourDistance(seen, c.colour), 60)
            << c.state << " " << seen.name().toStdString();
        EXPECT_EQ(node.pictureName(), c.picture);
        EXPECT_EQ(node.buttonPicture(), c.button);
    }
    // Folds the node. The state change that follows may replace the colour letter of the button
    // picture but not its "+".
    node.setChildStatus(false);
    node.setCurStatus(1);
    EXPECT_EQ(node.buttonPicture(), QStringLiteral("Switch/r+")) << "collapsed stays collapsed";
    // Kind 5 keeps the normal switch picture even when offline, unlike kind 1 above.
    kvRectItem unknownSwitch(5, "u", "", "");
    unknownSwitch.setCurStatus(2);
    EXPECT_EQ(unknownSwitch.pictureName(), QStringLiteral("Switch/Switchdevice"));
    // A kind outside the known ones gets no picture and the badge text 1969.
    kvRectItem strange(8, "x", "", "");
    EXPECT_TRUE(strange.pictureName().isEmpty());
    EXPECT_EQ(strange.badgeText(), LoadStringFromID(1969));
    // A switch node names its kind; the port attributes' on/off column keeps its own text.
    EXPECT_EQ(node.badgeText(), QStringLiteral("PoE switch"));
    EXPECT_NE(node.badgeText(), LoadStringFromID(1968));
}

// The Maroon edition draws frames, badges and links in its dark-red accent;
// alarm and offline keep their own colours.
TEST_F(TopologyView, the_maroon_edition_draws_the_picture_in_dark_red)
{
    // The default accent #6e95fa is 37 + 108 + 250 = 395 away from #932900, so leftover blue
    // cannot pass.
    auto near = [](const QColor &seen, const QColor &wanted) { return colourDistance(seen, wanted) < 60; };
    kvtest::selectEdition("MAROON");
    kvRectItem node(1, "n", "10.0.0.2", hexMac(2));
    EXPECT_TRUE(near(frameColour(node), QColor("#932900"))) << frameColour(node).name().toStdString();
    EXPECT_EQ(node.stateColour(), QColor("#932900"));
    node.setCurStatus(1);
    EXPECT_EQ(node.stateColour(), QColor("#ff0000"));
    node.setCurStatus(2);
    EXPECT_EQ(node.stateColour(), QColor("#666666"));
    kvLineItem link(QPoint(0, 70), QPoint(0, 170), nullptr);
    const QImage image = paintedAlone(link, QSize(40, 200), QPoint(20, 0));
    // The image's origin is at x = 20, so this pixel is the link's point (0, 120), in the middle
    // of its vertical run from 70 to 170.
    EXPECT_TRUE(near(image.pixelColor(20, 120), QColor("#932900"))) << image.pixelColor(20, 120).name().toStdString();

    Net net;
    devices = net.list();
    net.collect(*page);
    page->resize(1280, 900);
    page->view()->centerOn(page->rootSwitchItem());
    for (int i = 0; i < 4; ++i)
        page->slotZoom(-1);
    savePicture(page.get(), QStringLiteral("page_maroon"));
    // The edition applies to the whole process and has to be put back for the tests that follow.
    // The checks above are EXPECTs, which do not leave the test, so a failed one does not skip
    // this line.
    kvtest::selectEdition("lumivest");
    EXPECT_EQ(kvtopology::accentColour(), QStringLiteral("#6e95fa"));
}

// Setting the geometry a node or link already has repaints nothing; a new
// one is taken at once. A press where a childless node's button would be
// folds nothing.
TEST_F(TopologyView, unchanged_geometry_repaints_nothing)
{
    QGraphicsScene scene;
    auto *node = new kvRectItem(1, "n", "10.0.0.2", hexMac(2));
    scene.addItem(node);
    // The items nest as node, link, leaf, and the scene owns them through the top one.
    auto *link = new kvLineItem(QPoint(0, 70), QPoint(0, 170), node);
    auto *leaf = new kvRectItem(4, "c", "10.0.0.3", hexMac(3), link);
    leaf->setPos(0, 230);
    QGraphicsView view(&scene);
    view.resize(400, 500);
    view.show();
    QApplication::processEvents();
    // Created after the first paint has been worked off, so the changes from building the scene
    // are not counted.
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    // The same frame and line the two items already have.
    node->setRect(QRectF(-120, -60, 240, 120));
    link->setLine(QPoint(0, 70), QPoint(0, 170));
    // The scene reports its changes from the event loop, not from within the setters, so without
    // this the count would be 0 whatever had been done.
    QApplication::processEvents();
    EXPECT_EQ(changed.size(), 0);

    node->setRect(QRectF(-100, -50, 200, 100));
    link->setLine(QPoint(0, 60), QPoint(40, 170));
    QApplication::processEvents();
    // Qt may gather both changes into one signal, so at least one is asked for rather than two.
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(node->boundingRect(), QRectF(-100, -50, 200, 100));
    // From (0, 60) to (40, 170) the box is 40 wide and 110 high. A slanted link has a width of its
    // own and is not widened as a vertical one is.
    EXPECT_EQ(link->boundingRect(), QRectF(0, 60, 40, 110));

    // The leaf has no children: its button is not drawn, yet its area still takes the press.
    view.centerOn(leaf);
    QApplication::processEvents();
    ASSERT_FALSE(leaf->buttonRect().isEmpty()) << "the button area is set by every paint";
    const QString before = leaf->buttonPicture();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.mapFromScene(leaf->mapToScene(leaf->buttonRect().center() + QPointF(0, -5))));
    EXPECT_EQ(leaf->buttonPicture(), before);
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_TRUE(link->isVisible());
}

TEST_F(TopologyView, uplink_ports_are_labelled_g1_and_g2)
{
    auto sw16 = makeSwitch(1, hexMac(1), "16", "10.0.0.1", 18);
    // The subtype is set by hand for the first switch, while the second keeps what makeSwitch gave
    // it.
    sw16->m_devSubType = kSwitch16Code;
    auto sw8 = makeSwitch(2, hexMac(2), "8", "10.0.0.2", 10);
    devices = {sw16.get(), sw8.get()};
    struct Case {
        QString switchMac;
        int port;
        QString text;
    };
    const QString portWord = LoadStringFromID(708);
    // The label depends on the switch that the node's switch MAC leads to. Port 18 is G2 on the
    // first switch but a plain number on the second and on hexMac(9), which is not in the list.
    // Ports 0 and -1 give no text.
    for (const Case &c : {Case{hexMac(1), 17, "G1"}, Case{hexMac(1), 18, "G2"}, Case{hexMac(1), 3, portWord + ": 3"},
                          Case{hexMac(2), 9, "G1"}, Case{hexMac(2), 18, portWord + ": 18"},
                          Case{hexMac(9), 18, portWord + ": 18"}, Case{hexMac(1), 0, ""}, Case{hexMac(1), -1, ""}}) {
        kvRectItem node(4, "c", "10.0.0.9", hexMac(9));
        node.m_strSwitchMac = c.switchMac;
        node.m_nPort = c.port;
        EXPECT_EQ(node.portText(), c.text) << c.port;
    }
}

TEST_F(TopologyView, long_names_are_elided_and_shown_whole_in_a_tool_tip)
{
    const QString longName = QStringLiteral("Warehouse north entrance switch");
    QString text = longName;
    QFont font;
    // The text is shortened in place, and the return value says whether it had to be cut.
    EXPECT_TRUE(kvRectItem::geteElidedText(font, text, 120));
    EXPECT_NE(text, longName);
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    QString shortName = QStringLiteral("S1");
    EXPECT_FALSE(kvRectItem::geteElidedText(font, shortName, 120));
    auto *node = new kvRectItem(1, longName, QStringLiteral("10.0.0.1"), hexMac(1));
    page->mapScene()->addItem(node);
    page->resize(800, 600);
    page->show();
    QApplication::processEvents();
    node->ShowCompleteName();
    // QToolTip::text() gives the tool tip now showing in the application, so this reads what the
    // user would see.
    EXPECT_EQ(QToolTip::text(), longName);
}

TEST_F(TopologyView, the_arrow_takes_51_positions_per_cycle)
{
    kvLineItem link(QPoint(0, 70), QPoint(0, 170));
    // A vertical line has no width. Its box is widened by 10 to each side, so that the arrow drawn
    // on it fits and is repainted.
    EXPECT_EQ(link.boundingRect(), QRectF(-10, 70, 20, 100));
    kvLineItem wide(QPoint(0, 70), QPoint(300, 230));
    EXPECT_EQ(wide.boundingRect(), QRectF(0, 70, 300, 160));
    EXPECT_FALSE(link.isAnimated());
    link.setAnimation();
    EXPECT_TRUE(link.animationTimer()->isActive());
    EXPECT_EQ(link.animationTimer()->interval(), 50);
    // The steps are made by hand. No event loop runs in between, so the active timer adds none of
    // its own.
    QList<quint32> seen{link.arrowY()};
    for (int i = 0; i < 60; ++i) {
        link.paintAnimation();
        seen << link.arrowY();
    }
    EXPECT_EQ(seen.at(0), 170u);
    // The arrow runs from the end point to the start point: 100 units in 50 steps, a mean of 2 per
    // step. Counting both ends makes 51 positions, and the next step begins again at 170.
    EXPECT_EQ(seen.at(50), 70u);
    EXPECT_EQ(seen.at(51), 170u) << "back to the end after 51 positions";
    EXPECT_EQ(seen.mid(0, 51).toSet().size(), 51);
    // Takes one more step, so the arrow is away from its end point and the restart can be seen.
    link.paintAnimation();
    link.setAnimation();
    EXPECT_EQ(link.arrowY(), 170u) << "a second start restarts at the end point";
    link.setLine(QPoint(0, 70), QPoint(0, 170));
    EXPECT_EQ(link.boundingRect(), QRectF(-10, 70, 20, 100));
}

// ---- unknown-device list ----

TEST_F(TopologyView, the_unknown_device_list_shows_kinds_and_rows)
{
    QList<_otherdevInfo> devs;
    // One row for each named kind; 7 and 0 have no name of their own, and both read "Unknown".
    for (int kind : {1, 2, 3, 4, 5, 7, 0}) {
        _otherdevInfo d;
        d.nDevType = kind;
        d.strName = QStringLiteral("Device %1").arg(kind);
        d.strIp = QStringLiteral("10.0.0.%1").arg(kind);
        d.strMac = hexMac(kind);
        d.strVer = QStringLiteral("V2.%1").arg(kind);
        devs << d;
    }
    kvUnknownDevList list(devs);
    kvUnknownDevModel *model = list.model();
    ASSERT_EQ(model->rowCount(), 7);
    ASSERT_EQ(model->columnCount(), 6);
    QStringList kinds;
    for (int r = 0; r < 7; ++r)
        kinds << model->index(r, 2).data().toString();
    EXPECT_EQ(kinds, (QStringList{"Switch", "NVR", "DVR", "IPC", "Unknown Switch", "Unknown", "Unknown"}));
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(model->index(2, 4).data().toString(), hexMac(3));
    EXPECT_EQ(model->index(2, 5).data().toString(), QStringLiteral("V2.3"));
    EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), LoadStringFromID(480));
    // The columns are 0 to 5, so 6 is the first one past the end. There are no row titles either.
    EXPECT_FALSE(model->headerData(6, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(1, Qt::Vertical).isValid());
    // The given widths where titles and entries fit them; the MAC addresses
    // need more than the given 150 pixels, and cut in every row they could
    // not be read: that column (and the kind column with "Unknown Switch")
    // widens to its entries.
    QTableView *table = list.table();
    // QTableView redeclares sizeHintForColumn as protected. Through the base class it is public,
    // and the call still reaches the table's own version.
    const auto entriesNeed = [table](int c) { return static_cast<QAbstractItemView *>(table)->sizeHintForColumn(c); };
    EXPECT_EQ(table->columnWidth(0), 50);
    EXPECT_EQ(table->columnWidth(1), 100);
    EXPECT_EQ(table->columnWidth(3), 130);
    // Makes sure that the addresses really need more than 150 pixels here, without which the next
    // check would not prove any widening.
    EXPECT_GT(entriesNeed(4), 150);
    EXPECT_EQ(table->columnWidth(4), entriesNeed(4));
    EXPECT_EQ(table->columnWidth(2), qMax(110, entriesNeed(2)));
    savePicture(&list, QStringLiteral("unknown_devices"));
    kvUnknownDevList empty({});
    EXPECT_EQ(empty.model()->rowCount(), 0);
    EXPECT_EQ(empty.model()->headerData(0, Qt::Horizontal).toString(), LoadStringFromID(106));
}

// ---- export ----

struct Pdf {
    QString info;
    QImage page;
};

// Reads the file back with two outside programs. If one cannot run, its part stays empty or null
// and the callers' checks fail instead of passing unnoticed.
Pdf readPdf(const QString &path, const QString &picture = QString())
{
    Pdf out;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(kvtest::deadlineMs(30000));
    out.info = QString::fromUtf8(info.readAllStandardOutput());
    const QString prefix = QFileInfo(path).absolutePath() + QStringLiteral("/page");
    QProcess ppm;
    // With -singlefile the picture is named after the prefix without a page number. At 30 dots per
    // inch a landscape A4 page is about 351 x 248 pixels, small but enough to measure.
    ppm.start(QStringLiteral("pdftoppm"), {"-r", "30", "-png", "-singlefile", path, prefix});
    ppm.waitForFinished(kvtest::deadlineMs(30000));
    out.page = QImage(prefix + QStringLiteral(".png"));
    if (!picture.isEmpty())
        out.page.save(kvtest::pictureDir() + QStringLiteral("/switch_topology_%1.png").arg(picture));
    return out;
}

// The smallest rectangle around the pixels darker than `below`. It starts as a null rectangle,
// which a union ignores, so a blank page gives an empty result.
QRect inkBox(const QImage &image, int below = 128)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < below)
                box |= QRect(x, y, 1, 1);
    return box;
}

class Export : public TopologyView {
protected:
    // Fills in a new export dialog and presses its save button. A result of 0 means that the
    // dialog did not finish, which is how the tests recognise a refused path.
    int save(QGraphicsScene *scene, const QString &path)
    {
        kvExportImage dialog;
        dialog.setScene(scene);
        dialog.pathField()->setText(path);
        int result = 0;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
        QPushButton *saveButton = nullptr;
        // The button is found by its text, so the save goes through the same click as the user's.
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->text() == LoadStringFromID(221))
                saveButton = b;
        if (saveButton)
            saveButton->click();
        written = dialog.writtenPath();
        return result;
    }
    QString written;
    QTemporaryDir out;
};

TEST_F(Export, a_three_to_one_scene_fills_the_width_of_one_landscape_page)
{
    QGraphicsScene scene;
    // Without a pen the scene is exactly 3000 x 1000; an outline would add its own width. The
    // black fill is the ink measured below.
    scene.addRect(0, 0, 3000, 1000, QPen(Qt::NoPen), QBrush(Qt::black));
    EXPECT_EQ(save(&scene, out.filePath("map")), int(ResultAccepted));
    EXPECT_EQ(written, out.filePath("map.pdf")) << "no suffix gets .pdf";
    EXPECT_EQ(shownText(helper), LoadStringFromID(1855));
    const Pdf pdf = readPdf(written, QStringLiteral("export_wide"));
    EXPECT_TRUE(pdf.info.contains(QRegExp("Pages:\\s+1\\n"))) << pdf.info.toStdString();
    // A4 landscape is 841.9 x 595.3 points, and 841 and 842 are both taken because the size may be
    // rounded.
    EXPECT_TRUE(pdf.info.contains(QRegExp("Page size:\\s+84[12](\\.\\d+)? x 595"))) << pdf.info.toStdString();
    ASSERT_FALSE(pdf.page.isNull());
    EXPECT_GT(pdf.page.width(), pdf.page.height()) << "landscape";
    const QRect ink = inkBox(pdf.page);
    // The left margin serves as the measure for the other sides: top and right must match it
    // within 2 pixels.
    const int margin = ink.left();
    EXPECT_LT(margin, pdf.page.width() / 20);
    EXPECT_NEAR(ink.top(), margin, 2) << "placed at the top left of the paintable area";
    EXPECT_NEAR(pdf.page.width() - 1 - ink.right(), margin, 2) << "fills the paintable width";
    EXPECT_NEAR(double(ink.width()) / ink.height(), 3.0, 0.15);
    EXPECT_EQ(scene.backgroundBrush().color(), QColor(Qt::white));
}

TEST_F(Export, a_tall_scene_fills_the_height_and_a_png_name_is_kept)
{
    QGraphicsScene scene;
    // At 1 to 4 the height is what limits the size. On a page of about 351 x 248 pixels the ink
    // can be no wider than 62, well under half the width.
    scene.addRect(0, 0, 500, 2000, QPen(Qt::NoPen), QBrush(Qt::black));
    EXPECT_EQ(save(&scene, out.filePath("map.png")), int(ResultAccepted));
    EXPECT_EQ(written, out.filePath("map.png"));
    const Pdf pdf = readPdf(written);
    EXPECT_TRUE(pdf.info.contains(QStringLiteral("Pages:"))) << "a PDF under the png name";
    const QRect ink = inkBox(pdf.page);
    EXPECT_NEAR(pdf.page.height() - 1 - ink.bottom(), ink.top(), 2) << "fills the paintable height";
    EXPECT_LT(ink.width(), pdf.page.width() / 2);
}

// Fault: the scene was first rasterised at full size, so a wide map failed
// and an empty PDF was reported saved.
TEST_F(Export, a_huge_scene_is_painted_straight_onto_the_page)
{
    QGraphicsScene scene;
    // As a 32-bit picture this scene would need 200000 x 60000 x 4 bytes, some 48 GB.
    scene.addRect(0, 0, 200000, 60000, QPen(Qt::NoPen), QBrush(Qt::black));
    EXPECT_EQ(save(&scene, out.filePath("huge.pdf")), int(ResultAccepted));
    const Pdf pdf = readPdf(written);
    ASSERT_FALSE(pdf.page.isNull());
    const QRect ink = inkBox(pdf.page);
    EXPECT_NEAR(pdf.page.width() - 1 - ink.right(), ink.left(), 2);
    EXPECT_LT(QFileInfo(written).size(), 1024 * 1024) << "no full-size picture inside";
}

// The map saved over an earlier one on a disk that cannot take it whole
// (no room left: it fails at its close; 4 KiB less than the document): the
// disk is told full, the earlier file stays as it was and no part of the
// new one is left.
TEST_F(Export, a_map_the_disk_cannot_take_whole_is_told_and_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // A picture of noise on the map: the document holds some 100 KB.
    QImage noise(200, 200, QImage::Format_RGB32);
    // A fixed start value gives the same noise on each run. The unsigned arithmetic wraps around
    // at 32 bits, and such noise hardly compresses, so the document stays large.
    quint32 seed = 17;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    QGraphicsScene scene;
    scene.addPixmap(QPixmap::fromImage(noise));
    // Saved once where there is room, to learn how many bytes the whole document takes.
    ASSERT_EQ(save(&scene, out.filePath("whole.pdf")), int(ResultAccepted));
    const qint64 documentBytes = QFileInfo(written).size();
    // Keeps documentBytes - 4096 clearly above zero, so the second case really differs from a full
    // disk.
    ASSERT_GT(documentBytes, 8 * 1024);
    const QString disk = out.filePath("small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/map.pdf");
    const QByteArray before = "%PDF-1.4 the map of last week";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    for (const qint64 left : {qint64(0), documentBytes - 4096}) {
        SCOPED_TRACE(left);
        // The filler of the previous round has to go first, so that fillDisk can leave the new
        // amount of room.
        QFile::remove(disk + QStringLiteral("/.filler"));
        ASSERT_TRUE(kvtest::fillDisk(disk, left));
        EXPECT_EQ(save(&scene, path), 0);
        EXPECT_EQ(shownText(helper), kvwritefolder::diskFullText(disk));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("map.pdf")}); // the filler is hidden
    }
}

TEST_F(Export, the_topology_map_is_exported_from_the_view)
{
    Net net;
    devices = net.list();
    net.collect(*page);
    runDialogs([&](QWidget *content) {
        auto *dialog = qobject_cast<kvExportImage *>(content);
        ASSERT_NE(dialog, nullptr);
        dialog->pathField()->setText(out.filePath("topology"));
        savePicture(dialog, QStringLiteral("export_dialog"));
        dialog->saveImage();
    });
    page->view()->m_pBtnExport->click();
    EXPECT_EQ(opened, QStringList{"kvExportImage"});
    // The typed path had no suffix, so the file is looked for with the .pdf that the export adds.
    const Pdf pdf = readPdf(out.filePath("topology.pdf"), QStringLiteral("export_map"));
    ASSERT_FALSE(pdf.page.isNull());
    // At 30 dots per inch the map's thin lines come out pale, so nearly anything darker than white
    // counts as ink here.
    EXPECT_FALSE(inkBox(pdf.page, 240).isEmpty());
}

// The save-file dialog starts in the settings file's folder; a chosen name
// fills the path field, a cancelled choice keeps it and says so.
TEST_F(Export, the_file_button_asks_for_a_name_and_a_cancel_keeps_the_path)
{
    KvAppSettings::instance()->sync(); // the settings file exists, so its folder does
    const QString settingsFile = KvAppSettings::instance()->fileName();
    ASSERT_FALSE(settingsFile.isEmpty());
    const QString folder = QFileInfo(settingsFile).absolutePath();
    kvExportImage dialog;
    dialog.show();
    QPushButton *fileButton = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("..."))
            fileButton = b;
    ASSERT_NE(fileButton, nullptr);
    struct Case {
        bool accept;
        QString expectedPath;
        QString message;
    };
    const QString chosen = out.filePath(QStringLiteral("chosen.pdf"));
    // The order matters: the accepted case puts the name into the field, and the cancelled one
    // must then find it unchanged.
    for (const Case &c : {Case{true, chosen, QString()}, Case{false, chosen, LoadStringFromID(1299)}}) {
        Model_MsgHelper fresh;
        Model_MsgHelper::setInstance(&fresh);
        QString startFolder;
        QString title;
        bool seen = false;
        // The dialog runs its own event loop: act on it once it is up.
        QTimer poll;
        poll.setInterval(20);
        int rounds = 0;
        // Runs inside the file dialog's event loop, since the click below does not return until
        // that dialog has closed.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFileDialog *box = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    box = d;
            // 1500 rounds of 20 ms are about 30 seconds.
            if (++rounds > 1500) // no dialog came: end the wait rather than hang
                QApplication::exit(1);
            if (!box)
                return;
            // Stopped at the first sight of the dialog, so it is operated once.
            poll.stop();
            seen = true;
            startFolder = box->directory().absolutePath();
            title = box->windowTitle();
            // As the user does: type the name and press the dialog's button.
            QTimer::singleShot(0, box, [box, &c, &chosen] {
                auto *buttons = box->findChild<QDialogButtonBox *>();
                if (c.accept) {
                    // "fileNameEdit" is the object name of the name field in Qt's own file dialog;
                    // a native dialog has no such child.
                    if (auto *name = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        name->setText(chosen);
                    if (buttons && buttons->button(QDialogButtonBox::Save))
                        buttons->button(QDialogButtonBox::Save)->click();
                } else if (buttons && buttons->button(QDialogButtonBox::Cancel)) {
                    buttons->button(QDialogButtonBox::Cancel)->click();
                }
                if (box->isVisible()) // the dialog refused: end the wait rather than hang
                    box->reject();
            });
        });
        poll.start();
        fileButton->click();
        poll.stop();
        // Without a dialog the strings compared below would just be empty, so the test stops here
        // with a clear cause.
        ASSERT_TRUE(seen);
        EXPECT_EQ(startFolder, folder);
        EXPECT_EQ(title, LoadStringFromID(1853));
        EXPECT_EQ(dialog.pathField()->text(), c.expectedPath) << c.accept;
        EXPECT_EQ(shownText(fresh), c.message) << c.accept;
        // Put back before `fresh` is destroyed at the end of the round.
        Model_MsgHelper::setInstance(&helper);
    }
}

TEST_F(Export, an_existing_file_is_overwritten_without_asking)
{
    const QString path = out.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the new document, so writing over the start alone would leave a tail of
        // x behind.
        old.write(QByteArray(200000, 'x'));
    }
    QGraphicsScene scene;
    scene.addRect(0, 0, 300, 100, QPen(Qt::NoPen), QBrush(Qt::black));
    EXPECT_EQ(save(&scene, path), int(ResultAccepted));
    // This local file hides the fixture's string of the same name. The path already ends in .pdf,
    // so it is the file the export wrote.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_FALSE(bytes.contains(QByteArray(64, 'x'))) << "nothing of the old file is left";
}

TEST_F(Export, bad_paths_are_refused_and_the_dialog_stays)
{
    QGraphicsScene scene;
    scene.addRect(0, 0, 10, 10);
    // An empty path and a missing folder are told apart by their messages, and both leave the
    // dialog open with a result of 0.
    EXPECT_EQ(save(&scene, QString()), 0);
    EXPECT_EQ(shownText(helper), LoadStringFromID(2272));
    EXPECT_EQ(save(&scene, out.filePath("no/such/folder/map.pdf")), 0);
    EXPECT_EQ(shownText(helper), LoadStringFromID(1854));
    EXPECT_EQ(save(nullptr, out.filePath("none.pdf")), int(ResultAccepted)) << "no scene: closes, writes nothing";
    EXPECT_FALSE(QFile::exists(out.filePath("none.pdf")));
}

} // namespace
