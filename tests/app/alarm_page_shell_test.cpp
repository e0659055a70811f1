// The shell and the alarm configuration page: page 7 opens the page through
// the creator that start-up installs, once, under its page name.
#include "AlarmConfigPage.h"
#include "KvAppAlarmConfig.h"
#include "KvShellServices.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class AlarmPageShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void TearDown() override { KvShellServices::instance()->registerPage(AlarmConfigPage::kPageNumber, nullptr); }
};

TEST_F(AlarmPageShell, page_7_opens_the_alarm_configuration_once)
{
    kvalarmconfig::installPage();
    MainWindow window;
    window.openSubWindow(AlarmConfigPage::kPageNumber);
    auto *page = qobject_cast<AlarmConfigPage *>(window.isPageExist(QStringLiteral("Alarm_Config")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->form().tabWidget->count(), 3); // no IP speakers in this edition
    window.openSubWindow(AlarmConfigPage::kPageNumber);
    EXPECT_EQ(window.isPageExist(QStringLiteral("Alarm_Config")), page);
}

} // namespace
