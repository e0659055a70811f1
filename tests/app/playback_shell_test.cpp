// The remote playback in the shell: page kind 1 is the playback tab with
// the basic page first, and the main window's page changes reach its sound
// routing under the page's name.
#include "KvAppPlayback.h"
#include "KvShellServices.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "Widget_Event_Playback.h"
#include "Widget_Playback.h"
#include "Widget_Playback_Smart.h"
#include "widget_tag_playback.h"
#include "widget_basic_playback.h"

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
    EXPECT_EQ(page->currentWidget(), page->basicPage());
    // Basic, smart, picture, tag and event search pages, then the backup page.
    EXPECT_EQ(page->count(), 6);
    EXPECT_EQ(page->widget(1), static_cast<QWidget *>(page->smartPage()));
    EXPECT_EQ(page->widget(3), static_cast<QWidget *>(page->tagPage()));
    EXPECT_EQ(page->widget(4), static_cast<QWidget *>(page->eventPage()));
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
    page->setCurrentIndex(1);
    EXPECT_TRUE(page->isSmartSearch());
    page->setCurrentIndex(0);
    EXPECT_FALSE(page->isSmartSearch());
    emit page->smartPlayBackSig(false); // reaches the alarm bar of the window that opened the page
    page->windowBaseMoveRes();
}

} // namespace
