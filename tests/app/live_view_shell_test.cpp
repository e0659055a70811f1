// The live view in the shell: page kind 0 is the live view page, the grid
// state goes into the window status file at close and comes back at start,
// the device tree learns how many live windows show a channel, and the
// overload guard sees the live windows.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDeviceTreeEnv.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "kvCustomTreeWidget.h"
#include "kvTreeModel.h"
#include "GlobalArg.h"
#include "KvAppLiveView.h"
#include "KvAppPlayback.h"
#include "KvAppSettings.h"
#include "KvPreview.h"
#include "KvShellServices.h"
#include "KvTestSupport.h"
#include "ShellDeviceTree.h"
#include "ShellTestInstall.h"
#include "WindowStateCuts.h"
#include "KvThemeResources.h"
#include "KvVideoScreen.h"
#include "KvWindowStatus.h"
#include "MainWindow.h"
#include "KvWindBase.h"

#include <QResizeEvent>
#include <QTabWidget>
#include <QTest>
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "PreviewTree.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "TitleBar.h"
#include "VideoControlBarManager.h"
#include "Widget_Playback.h"
#include "kvChannelData.h"
#include "widget_basic_playback.h"
#include "kvGroupData.h"
#include "kvTreeEnv.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

class LiveViewShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shelltest::useTestInstall();
        kvliveview::installPage();
        kvplayback::installPage();
    }
    void SetUp() override { QFile::remove(*GlobalArg::statusConfigPath()); }

    static KvPreview *livePage(MainWindow &w)
    {
        for (int i = 0; i < w.titleBar()->count(); ++i) {
            auto *page = static_cast<QWidget *>(w.titleBar()->getData(i).value<void *>());
            if (auto *live = qobject_cast<KvPreview *>(page))
                return live;
        }
        return nullptr;
    }
};

TEST_F(LiveViewShell, grid_layout_goes_into_the_status_file_and_comes_back)
{
    {
        WindowStatus main;
        main.isMainWindow = true;
        ViewStatus view;
        view.viewType = 1;
        view.isCurView = true;
        MainViewStatus grid;
        grid.screenIndex = 4;
        view.mainViews << grid;
        // Every grid state of a page is applied in order: the last one decides.
        MainViewStatus second;
        second.screenIndex = 7;
        view.mainViews << second;
        main.views << view;
        KvWindowStatusFile::saveWidgetsStatus(*GlobalArg::statusConfigPath(), {main}, false);
    }
    {
        MainWindow window;
        KvPreview *page = livePage(window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->layoutIndex(), 7);
        EXPECT_EQ(page->grid()->windowsPerPage(), 13);
        page->switchScreenLayout(10);
        window.saveWindowsStatus();
    }
    const QList<WindowStatus> saved = KvWindowStatusFile::readWidgetsStatus(*GlobalArg::statusConfigPath());
    ASSERT_EQ(saved.size(), 1);
    ASSERT_EQ(saved[0].views.size(), 1);
    ASSERT_EQ(saved[0].views[0].mainViews.size(), 1);
    EXPECT_EQ(saved[0].views[0].mainViews[0].screenIndex, 10);
    EXPECT_TRUE(saved[0].views[0].mainViews[0].streams.isEmpty());
    MainWindow again;
    ASSERT_NE(livePage(again), nullptr);
    EXPECT_EQ(livePage(again)->layoutIndex(), 10);
}

// The main window built on a window state cut anywhere opens the live page
// the file held before the cut, in its layout once the grid's keys are
// whole: the page's kind stands after its grid and channels in the file, and
// a cut among them once left the main window without its live page.
TEST_F(LiveViewShell, a_window_state_cut_anywhere_opens_the_live_page_it_held)
{
    const QString path = *GlobalArg::statusConfigPath();
    // A window the operator left at a place of its own, not maximised.
    WindowStatus left = windowstatecuts::liveMainWindow(7, {StreamStatus{41, 0, 1, 0}, StreamStatus{42, 1, 0, 0}});
    left.isFullScreen = false;
    left.windowGeometry = QRect(40, 30, 1100, 760);
    KvWindowStatusFile::saveWidgetsStatus(path, {left}, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const int pageFlags = windowstatecuts::lineOf(whole, "1\\view_status\\1\\mainViewName");
    const int gridLast = windowstatecuts::lineOf(whole, "mainview_status\\1\\screenIndex");
    const int placeLine = windowstatecuts::lineOf(whole, "windowGeometry");
    ASSERT_GT(pageFlags, 0);
    ASSERT_GT(gridLast, pageFlags);
    ASSERT_GT(placeLine, 0);
    for (const windowstatecuts::Cut &c : windowstatecuts::everyCut(whole)) {
        SCOPED_TRACE(c.name.toStdString());
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(cut.write(c.bytes), c.bytes.size());
        cut.close();
        MainWindow window;
        // Its place, where the cut left it, or maximised as at a first start:
        // never shrunk to its minimum at the screen's middle.
        if (c.wholeLines >= placeLine) {
            // (at the window's minimum size where the one kept was smaller)
            EXPECT_EQ(window.geometry().topLeft(), left.windowGeometry.topLeft());
            EXPECT_FALSE(window.isMaximizedState());
        } else
            EXPECT_TRUE(window.isMaximizedState()) << window.geometry().width() << "x" << window.geometry().height();
        KvPreview *page = livePage(window);
        ASSERT_EQ(page != nullptr, c.wholeLines >= pageFlags);
        if (!page)
            continue;
        if (c.wholeLines >= gridLast)
            EXPECT_EQ(page->layoutIndex(), 7);
    }
}

// A file that was not cut and leaves the window's place empty (the place
// written empty, or its key missing as in a file made by hand) opens the
// window maximised on the screen as at a first start, with the live page
// the file held. Kept with its size of nothing and centred, the window
// opened at its minimum size with its corner at the screen's middle and ran
// off the right and bottom edges.
TEST_F(LiveViewShell, a_whole_window_state_without_a_place_opens_the_window_maximised_on_the_screen)
{
    const QString path = *GlobalArg::statusConfigPath();
    WindowStatus placeless = windowstatecuts::liveMainWindow(7, {StreamStatus{41, 0, 1, 0}});
    placeless.isFullScreen = false;
    placeless.windowGeometry = QRect();
    KvWindowStatusFile::saveWidgetsStatus(path, {placeless}, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray empty = file.readAll();
    file.close();
    ASSERT_TRUE(empty.contains("windowGeometry=@Rect(0 0 0 0)")) << empty.constData();
    QList<QByteArray> lines = windowstatecuts::linesOf(empty);
    const int placeLine = windowstatecuts::lineOf(empty, "windowGeometry");
    ASSERT_GT(placeLine, 0);
    lines.removeAt(placeLine - 1);
    const QByteArray keyless = lines.join('\n') + '\n';
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QByteArray &bytes : {empty, keyless}) {
        SCOPED_TRACE(bytes == empty ? "the place written empty" : "no place key");
        QFile whole(path);
        ASSERT_TRUE(whole.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(whole.write(bytes), bytes.size());
        whole.close();
        ASSERT_EQ(KvWindowStatusFile::cutLine(path), 0);
        MainWindow window;
        EXPECT_TRUE(window.isMaximizedState());
        // From the screen's corner, not from its middle.
        EXPECT_EQ(window.geometry().topLeft(), screen.topLeft());
        KvPreview *page = livePage(window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->layoutIndex(), 7);
    }
}

TEST_F(LiveViewShell, the_live_views_alarm_entry_opens_the_alarm_configuration_page)
{
    MainWindow window;
    window.openSubWindow(0, true);
    KvPreview *page = livePage(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(window.isPageExist(QStringLiteral("Alarm_Config")), nullptr);
    emit page->OpenAIAlarmConfig();
    EXPECT_NE(window.isPageExist(QStringLiteral("Alarm_Config")), nullptr);
    // The device objects reach the window's channel list by name.
    EXPECT_TRUE(QMetaObject::invokeMethod(&window, "SetListViewChannelName", Qt::DirectConnection,
                                          Q_ARG(QList<kvChannelData *>, QList<kvChannelData *>{})));
}

TEST_F(LiveViewShell, the_live_trees_playback_entry_opens_the_remote_playback_page_on_its_basic_tab)
{
    MainWindow window;
    window.openSubWindow(0, true);
    KvPreview *page = livePage(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(window.isPageExist(QStringLiteral("Remote_PlayBack")), nullptr);
    kvGroupData group;
    emit page->playbackRequest(&group);
    auto *playback = qobject_cast<Widget_Playback *>(window.isPageExist(QStringLiteral("Remote_PlayBack")));
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->tabWidget()->currentWidget()->isAncestorOf(playback->basicPage()));
}

// The main window's 1920 x 1080 action makes the live page lay itself out
// again: it is resized by one pixel and back.
TEST_F(LiveViewShell, the_main_windows_full_hd_action_relays_the_live_page_out)
{
    MainWindow window;
    window.openSubWindow(0, true);
    KvPreview *page = livePage(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(KvWindBase::s_mainwindow, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
    struct Sizes : QObject {
        QList<QSize> seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                seen << static_cast<QResizeEvent *>(e)->size();
            return false;
        }
    } sizes;
    page->installEventFilter(&sizes);
    const QSize before = page->size();
    emit KvWindBase::s_mainwindow->show19201280Sig();
    page->removeEventFilter(&sizes);
    ASSERT_GE(sizes.seen.size(), 2);
    EXPECT_EQ(sizes.seen.first(), before - QSize(1, 1));
    EXPECT_EQ(sizes.seen.last(), before);
}

// Another tab hides the live page's windows (their players pause) and takes
// its sound; coming back shows them again.
TEST_F(LiveViewShell, another_tab_hides_the_live_windows_and_coming_back_shows_them)
{
    MainWindow window;
    window.openSubWindow(0, true);
    KvPreview *page = livePage(window);
    ASSERT_NE(page, nullptr);
    const QList<PreviewVideoFrame *> cells = page->grid()->windows();
    ASSERT_FALSE(cells.isEmpty());
    auto hidden = [&cells] {
        int n = 0;
        for (PreviewVideoFrame *f : cells)
            n += f->video()->isHidden() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(hidden(), 0);
    window.titleBar()->setCurrentIndex(0); // the home tab
    EXPECT_EQ(hidden(), cells.size());
    int live = -1;
    for (int i = 0; i < window.titleBar()->count(); ++i)
        if (window.titleBar()->getData(i).value<void *>() == static_cast<QWidget *>(page))
            live = i;
    ASSERT_GE(live, 0);
    window.titleBar()->setCurrentIndex(live);
    EXPECT_EQ(hidden(), 0);
}

// The manual alarm button of the live view acts on the device selected in
// the page's device tree: its group row or one of its channels; a group
// shows all its channels or only the online ones.
TEST_F(LiveViewShell, the_panel_buttons_act_on_the_device_selected_in_the_tree)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    {
        shelltest::DeviceTree models; // as start-up makes the device and tree models
        kvTreeModel *tree = models.tree();
        ASSERT_NE(models.devices(), nullptr);
        ASSERT_NE(tree, nullptr);
        DeviceIteminfo *device = models.device(501, 10, QStringLiteral("Lobby NVR"));
        models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
        kvGroupData *lobby = models.group(10, 1, QStringLiteral("Lobby NVR"), kvTree::Group);
        auto *door = new kvChannelData();
        door->setID(100);
        door->setGroupID(10);
        door->setDeviceID(501);
        door->setTreeItemName(QStringLiteral("Door"));
        tree->addChannel(door, false);

        MainWindow window;
        window.openSubWindow(0, true);
        KvPreview *page = livePage(window);
        ASSERT_NE(page, nullptr);
        auto *devTree = page->findChild<kvCustomTreeWidget *>();
        auto *manual = page->findChild<QPushButton *>(QStringLiteral("m_pBtnManual"));
        ASSERT_NE(devTree, nullptr);
        ASSERT_NE(manual, nullptr);
        const QString offline = LoadStringFromID(1720);
        for (kvItemData *node : {static_cast<kvItemData *>(lobby), static_cast<kvItemData *>(door)}) {
            SCOPED_TRACE(node->itemName().toStdString());
            const QModelIndex row = devTree->proxy()->mapFromSource(tree->getModelIndex(node));
            ASSERT_TRUE(row.isValid());
            devTree->getPreviewTree()->setCurrentIndex(row);
            EXPECT_EQ(devTree->getCurSelDevItem(), device);
            manual->click();
            EXPECT_EQ(kvtest::takeShownMessage(helper), offline); // the device has not logged in
        }
        devTree->getPreviewTree()->setCurrentIndex(QModelIndex());
        manual->click();
        EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());

        // The group's "online channels only" hides its offline channel, "all channels" shows it again.
        auto *view = qobject_cast<PreviewTree *>(devTree->getPreviewTree());
        ASSERT_NE(view, nullptr);
        auto shown = [&] { return devTree->proxy()->mapFromSource(tree->getModelIndex(door)).isValid(); };
        emit view->clickGroup(lobby, PreviewTree::ShowOnline);
        EXPECT_FALSE(shown());
        emit view->clickGroup(lobby, PreviewTree::ShowAll);
        EXPECT_TRUE(shown());
    }
    Model_MsgHelper::setInstance(nullptr);
}

// The live view chooses between the media port and the HTTP interface by the
// protocol each device's login runs on (PTZ ability, custom tags, USB state).
TEST_F(LiveViewShell, the_device_trees_environment_reports_the_protocol_each_login_runs_on)
{
    KvDeviceTreeEnv::install();
    EXPECT_EQ(kvTreeEnv::instance()->realProtocol(nullptr), kvTreeEnv::kMediaPortProtocol);
    for (int protocol : {0, 1, 2}) {
        SCOPED_TRACE(protocol);
        DeviceIteminfo device;
        device.m_realProtocol = protocol;
        EXPECT_EQ(kvTreeEnv::instance()->realProtocol(&device), protocol);
    }
}

TEST_F(LiveViewShell, one_ptz_and_one_fisheye_panel_open_across_the_live_pages)
{
    MainWindow window;
    window.openSubWindow(0, true);
    window.openSubWindow(0, false);
    QList<KvPreview *> pages;
    for (int i = 0; i < window.pageStack()->count(); ++i)
        if (auto *p = qobject_cast<KvPreview *>(window.pageStack()->widget(i)))
            pages << p;
    ASSERT_EQ(pages.size(), 2);
    VideoControlBarManager *first = pages[0]->grid()->controlBar();
    VideoControlBarManager *second = pages[1]->grid()->controlBar();
    first->setPtzDialog(true);
    EXPECT_TRUE(first->ptzDialog()->isVisible());
    second->setPtzDialog(true);
    EXPECT_FALSE(first->ptzDialog()->isVisible());
    EXPECT_TRUE(second->ptzDialog()->isVisible());
    first->setFishDialog(true);
    second->setFishDialog(true);
    EXPECT_FALSE(first->fisheyeDialog()->isVisible());
    EXPECT_TRUE(second->fisheyeDialog()->isVisible());
}

TEST_F(LiveViewShell, device_tree_counts_the_live_windows_of_a_channel)
{
    kvChannelData channel;
    EXPECT_EQ(kvTreeEnv::instance()->previewWindowCount(&channel), 0);
    PreviewVideoFrame a(nullptr, false);
    PreviewVideoFrame b(nullptr, false);
    PreviewMap::mapChToVideo(&channel, a.video());
    PreviewMap::mapChToVideo(&channel, b.video());
    EXPECT_EQ(kvTreeEnv::instance()->previewWindowCount(&channel), 2);
    PreviewMap::breakChToVideoMap(&channel, a.video());
    PreviewMap::breakChToVideoMap(&channel, b.video());
    EXPECT_EQ(kvTreeEnv::instance()->previewWindowCount(&channel), 0);
}

} // namespace
