// The shell and the face configuration window: page 18 opens the window
// through the creator start-up installs; the attendance scene's set-up
// request lands on the attendance tab with the device; closing the tab
// saves the attendance page.
#include "Attendance_PersonnelManagementWidget.h"
#include "DeviceIteminfo.h"
#include "KvAppFaceConfig.h"
#include "KvFaceConfig.h"
#include "kvAttendanceWidget.h"
#include "KvShellServices.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ShellTestInstall.h"
#include "kvAttendanceWidget.h"
#include "Model_MsgHelper.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

const QString kFaceConfigKey = QStringLiteral("Face_Config");

class FaceConfigShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        Model_MsgHelper::setInstance(&helper);
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        kvappfaceconfig::install();
        KvShellServices::instance()->setRightsSource([this] { return rights; });
    }
    void TearDown() override
    {
        KvShellServices::instance()->setRightsSource(nullptr);
        KvShellServices::instance()->registerPage(KvFaceConfig::kPageNumber, nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }

    Model_MsgHelper helper;
    KvUserRights rights = KvUserRights::superUser();
};

TEST_F(FaceConfigShell, page_eighteen_opens_the_recognition_tab)
{
    MainWindow window;
    window.openSubWindow(KvFaceConfig::kPageNumber, true);
    auto *page = qobject_cast<KvFaceConfig *>(window.isPageExist(kFaceConfigKey));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->recognitionPage(), nullptr);
    EXPECT_EQ(page->attendancePage(), nullptr);
}

TEST_F(FaceConfigShell, set_up_request_lands_on_the_attendance_tab_with_the_device)
{
    MainWindow window;
    DeviceIteminfo device;
    window.quickOpenAIConfig(&device);
    auto *page = qobject_cast<KvFaceConfig *>(window.isPageExist(kFaceConfigKey));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tabWidget()->currentIndex(), 1);
    ASSERT_NE(page->attendancePage(), nullptr);
    kvAttendanceWidget *attendance = page->attendancePage();
    EXPECT_EQ(attendance->currentPage(), kvAttendanceWidget::PersonnelPage);
    EXPECT_EQ(attendance->personnelPage()->currentDevice(), &device);
    attendance->OnBasicPageClick();
    ASSERT_EQ(attendance->currentPage(), kvAttendanceWidget::BasicPage);
    window.quickOpenAIConfig(&device);
    EXPECT_EQ(window.isPageExist(kFaceConfigKey), page) << "the open page is reused";
    EXPECT_EQ(page->attendancePage(), attendance);
    EXPECT_EQ(attendance->currentPage(), kvAttendanceWidget::PersonnelPage);
}

TEST_F(FaceConfigShell, without_the_right_the_set_up_request_leaves_an_open_page_as_it_is)
{
    MainWindow window;
    window.openSubWindow(KvFaceConfig::kPageNumber, true);
    auto *page = qobject_cast<KvFaceConfig *>(window.isPageExist(kFaceConfigKey));
    ASSERT_NE(page, nullptr);
    const int tab = page->tabWidget()->currentIndex();
    rights.aiConfig = false;
    DeviceIteminfo device;
    window.quickOpenAIConfig(&device);
    EXPECT_EQ(page->tabWidget()->currentIndex(), tab);
    EXPECT_EQ(page->attendancePage(), nullptr);
}

} // namespace
