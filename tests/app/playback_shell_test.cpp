// The remote playback in the shell: page kind 1 is the playback tab with
// the basic page first, and the main window's page changes reach its sound
// routing under the page's name.
#include "KvAppPlayback.h"
#include "KvShellServices.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "TitleBar.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Widget_Event_Playback.h"
#include "Widget_Playback.h"
#include "Widget_Playback_Smart.h"
#include "widget_tag_playback.h"
#include "widget_basic_playback.h"
#include "Widget_Playback_Videos.h"

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class PlaybackShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shelltest::useTestInstall();
        kvplayback::installPage();
    }
};

TEST_F(PlaybackShell, page_one_is_the_playback_tab_with_the_basic_page_and_its_time_line)
{
    MainWindow window;
    window.openSubWindow(1, true);
    auto *page = qobject_cast<Widget_Playback *>(window.isPageExist(QStringLiteral("Remote_PlayBack")));
    ASSERT_NE(page, nullptr);
    QTabWidget *tabs = page->tabWidget();
    EXPECT_EQ(tabs->currentWidget(), page->basicPage()->parentWidget());
    // Basic, smart, picture, tag and event search pages, then the backup
    // page, each in a tab page of its own.
    EXPECT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->widget(1), page->smartPage()->parentWidget());
    EXPECT_EQ(tabs->widget(3), page->tagPage()->parentWidget());
    EXPECT_EQ(tabs->widget(4), page->eventPage()->parentWidget());
    EXPECT_EQ(page->basicPage()->currentLayout(), 1);
    EXPECT_GT(page->basicPage()->windowCount(), 0);
    // Hiding and showing the page again goes through its own routing.
    window.openOrCloseSound(page, true);
    window.openOrCloseSound(page, false);
    EXPECT_EQ(page->basicPage()->playState(), 0);
}

TEST_F(PlaybackShell, smart_tab_marks_smart_search)
{
    MainWindow window;
    window.openSubWindow(1, true);
    auto *page = qobject_cast<Widget_Playback *>(window.isPageExist(QStringLiteral("Remote_PlayBack")));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isSmartSearch());
    page->tabWidget()->setCurrentIndex(1);
    EXPECT_TRUE(page->isSmartSearch());
    page->tabWidget()->setCurrentIndex(0);
    EXPECT_FALSE(page->isSmartSearch());
    emit page->smartPlayBackSig(false); // reaches the alarm bar of the window that opened the page
    page->windowBaseMoveRes();
}

// The smart search's selector belongs to the window the page was opened
// in: while it is shown the page is not pulled out to another window.
TEST_F(PlaybackShell, a_page_in_smart_search_stays_in_its_window_when_its_tab_is_pulled_out)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    {
        MainWindow window;
        window.openSubWindow(1, true);
        auto *page = qobject_cast<Widget_Playback *>(window.isPageExist(QStringLiteral("Remote_PlayBack")));
        ASSERT_NE(page, nullptr);
        page->tabWidget()->setCurrentIndex(1);
        ASSERT_TRUE(page->isSmartSearch());
        const int tabs = window.titleBar()->count();
        int index = -1;
        for (int i = 0; i < tabs; ++i)
            if (window.titleBar()->getData(i).value<void *>() == static_cast<QWidget *>(page))
                index = i;
        ASSERT_GE(index, 0);
        emit window.titleBar()->tabLeave(index);
        ASSERT_TRUE(kvtest::waitUntil(
            [&helper] {
                return helper.popup() && helper.popup()->isVisible()
                       && helper.popup()->textLabel()->text() == LoadStringFromID(1262);
            },
            10000));
        helper.popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_smart_drag_refused.png"));
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1262));
        // The same words are shown where another window refuses the page at
        // the drop, which then opens in a window of its own: they must not
        // say it stays where it was.
        EXPECT_FALSE(LoadStringFromID(1262).contains(QStringLiteral("stays"))) << LoadStringFromID(1262).toStdString();
        EXPECT_EQ(window.titleBar()->count(), tabs);
        EXPECT_EQ(page->window(), static_cast<QWidget *>(&window));
        EXPECT_EQ(window.getCurrentWidget(), static_cast<QWidget *>(page));
    }
    Model_MsgHelper::setInstance(nullptr);
}

TEST_F(PlaybackShell, closing_the_client_brings_a_full_screen_playback_grid_back_into_its_page)
{
    MainWindow window;
    window.showMaxReq();
    window.openSubWindow(1, true);
    auto *page = qobject_cast<Widget_Playback *>(window.isPageExist(QStringLiteral("Remote_PlayBack")));
    ASSERT_NE(page, nullptr);
    Widget_Playback_Videos *grid = page->basicPage()->videoGrid();
    grid->doFullscreen();
    ASSERT_TRUE(grid->isWindow());
    ASSERT_TRUE(kvtest::waitUntil([&] { return grid->isVisible(); }, 5000));
    window.closeWindowRespone(false);
    // No window of the page is left on screen once the main window hides.
    EXPECT_FALSE(grid->isWindow());
    EXPECT_FALSE(grid->isFullscreen());
    EXPECT_TRUE(page->basicPage()->isAncestorOf(grid));
    EXPECT_FALSE(grid->isVisible());
    DeviceIteminfo::s_bLogoutAllDev = false; // the closing client's mark
}

} // namespace
