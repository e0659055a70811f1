// The live view in the shell: page kind 0 is the live view page, the grid
// state goes into the window status file at close and comes back at start,
// the device tree learns how many live windows show a channel, and the
// overload guard sees the live windows.
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppLiveView.h"
#include "KvAppPlayback.h"
#include "KvAppSettings.h"
#include "KvPreview.h"
#include "KvShellServices.h"
#include "KvTestSupport.h"
#include "ShellTestInstall.h"
#include "KvThemeResources.h"
#include "KvVideoScreen.h"
#include "KvWindowStatus.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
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
        main.views << view;
        KvWindowStatusFile::saveWidgetsStatus(*GlobalArg::statusConfigPath(), {main}, false);
    }
    {
        MainWindow window;
        KvPreview *page = livePage(window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->layoutIndex(), 4);
        EXPECT_EQ(page->grid()->windowsPerPage(), 9);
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
    EXPECT_EQ(playback->currentWidget(), static_cast<QWidget *>(playback->basicPage()));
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
