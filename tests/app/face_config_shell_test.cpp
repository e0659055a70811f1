// The shell and the face configuration window: page 18 opens the window
// through the creator start-up installs; the attendance scene's set-up
// request lands on the attendance tab with the device; closing the tab
// saves the attendance page.
#include "../database/DbTestSupport.h"
#include "Attendance_HolidaySetupWidget.h"
#include "Attendance_PersonnelManagementWidget.h"
#include "KvDbSchema.h"
#include "KvSlotLease.h"
#include "TitleBar.h"
#include "kvAttendanceConfigTable.h"
#include "DeviceIteminfo.h"
#include "KvAppFaceConfig.h"
#include "KvFaceConfigDeviceDialog.h"
#include "KvStartup.h"
#include "kvFacesEnv.h"
#include "KvFaceConfig.h"
#include "kvAttendanceWidget.h"
#include "KvFaceLpdDataBaseWidget.h"
#include "KvShellServices.h"
#include "KvTestSupport.h"
#include "kvRecognition.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ShellTestInstall.h"
#include "kvAttendanceWidget.h"
#include "Model_MsgHelper.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <memory>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The tests look the page up under this key with isPageExist, while they open it by
// KvFaceConfig::kPageNumber; both have to lead to the same page.
const QString kFaceConfigKey = QStringLiteral("Face_Config");

// Gives each test its own message helper and a freshly installed page creator. The rights live in
// a member that the rights source reads when asked, so a test can change them while a window is
// open.
class FaceConfigShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        Model_MsgHelper::setInstance(&helper);
        // Static state outlives a test, so it is put back here rather than trusted to be as the
        // previous test left it.
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        kvappfaceconfig::install();
        // The lambda captures this and returns the member's value at the time of the call.
        // TearDown has to remove it, since the fixture object is gone after the test while the
        // KvShellServices instance stays.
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

// Start-up, as main runs it, hands the face pages the main window's list of
// windows it keeps raised: a face dialog is in it while it lives.
TEST(FaceConfigStartup, a_face_dialog_is_kept_in_front_of_the_main_window_while_it_lives)
{
    // Cleared first, so that the check below depends on what installUserServices sets up and not
    // on an earlier test's registrar.
    kvfaces::setTopWindowRegistrar(nullptr);
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    Model_ServiceLocator::kv_nLoginType = 0;
    auto services = std::make_unique<Model_ServiceLocator>();
    // A raw pointer to an object the unique_ptr owns; it is reset at the end of the test, before
    // that object is destroyed.
    Model_ServiceLocator::m_pthis = services.get();
    kvstartup::installUserServices(*services);
    // The list is compared with this snapshot instead of with an empty one, so windows already
    // listed do not disturb the result.
    const QList<QWidget *> before = MainWindow::watchedDialogs();
    {
        // The inner scope destroys the dialog before the last comparison, which shows that its
        // entry goes with it.
        KvFaceConfigDeviceDialog dialog(nullptr, nullptr);
        EXPECT_TRUE(MainWindow::watchedDialogs().contains(&dialog));
    }
    EXPECT_EQ(MainWindow::watchedDialogs(), before);
    Model_ServiceLocator::m_pthis = nullptr;
}

TEST_F(FaceConfigShell, page_eighteen_opens_the_recognition_tab)
{
    MainWindow window;
    window.openSubWindow(KvFaceConfig::kPageNumber, true);
    auto *page = qobject_cast<KvFaceConfig *>(window.isPageExist(kFaceConfigKey));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->recognitionPage(), nullptr);
    // Opening by number builds the recognition page only; the attendance page stays null until its
    // tab is chosen.
    EXPECT_EQ(page->attendancePage(), nullptr);
}

// The database transfer page in the main window at its smallest, 1280 x 800
// (larger screens only widen the operation column, the one that stretches):
// the device table's columns 20, 30, 250, 250 and 250 wide and the operation
// column taking the rest fit without a horizontal bar, and no column title or
// control text of the page is cut.
TEST_F(FaceConfigShell, the_database_transfer_page_fits_its_texts_in_the_smallest_window)
{
    const QSize size(1280, 800);
    MainWindow window;
    window.show();
    window.resize(size);
    window.openSubWindow(KvFaceConfig::kPageNumber, true);
    auto *page = qobject_cast<KvFaceConfig *>(window.isPageExist(kFaceConfigKey));
    ASSERT_NE(page, nullptr);
    kvRecognition *recognition = page->recognitionPage();
    ASSERT_NE(recognition, nullptr);
    recognition->pageButton(kvRecognition::DataBasePage)->click();
    QCoreApplication::processEvents();
    for (KvFaceLpdDataBaseWidget *db : {recognition->faceDataBasePage(), recognition->plateDataBasePage()}) {
        if (!db)
            continue;
        // A page on an unselected tab is hidden and its measurements mean little. The walk stops
        // at the nearest enclosing tab widget, the one that can make this page current; the
        // isVisible check below catches a page that did not come up.
        for (QWidget *up = db->parentWidget(); up; up = up->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
                tabs->setCurrentWidget(db);
                break;
            }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Pending layout requests are delivered before anything is measured, otherwise the widths
        // could still be those from before the tab change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        ASSERT_TRUE(db->isVisible());
        // A content minimum above 1280 x 800 would make the window grow, and the width checks
        // would then pass at the wrong size.
        ASSERT_EQ(window.size(), size);
        QTableView *table = db->table();
        QHeaderView *header = table->horizontalHeader();
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "the columns overflow the table";
        const int columns = table->model()->columnCount();
        // The right edge of the last column must meet the viewport's edge. The five fixed columns
        // add up to 800, so with a viewport of 1000 the last one gets 200, provided the header's
        // minimum does not widen the narrow ones.
        EXPECT_EQ(header->sectionPosition(columns - 1) + header->sectionSize(columns - 1),
                  table->viewport()->width());
        // With a header minimum of 35, for example, the expected widths become 35, 35, 250, 250
        // and 250.
        const int widths[] = {20, 30, 250, 250, 250};
        for (int c = 0; c < 5; ++c) // the header keeps none below its minimum
            EXPECT_EQ(header->sectionSize(c), std::max(widths[c], header->minimumSectionSize())) << c;
        for (int c = 0; c < columns; ++c) {
            const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
            // Eight pixels are required beyond the text itself: a title measuring 60 needs a
            // section of at least 68.
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title) + 8)
                << "title cut: " << title.toStdString();
        }
        for (QPushButton *button : {db->m_DataBaseImport, db->m_DataBaseExPort})
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                << "button cut: " << button->text().toStdString();
        // One picture, from the face page; saving in both passes would overwrite it under the same
        // name.
        if (db == recognition->faceDataBasePage())
            window.grab().save(kvtest::pictureDir() + QStringLiteral("/recognition_database_in_window.png"));
    }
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
    // Leaves the personnel page, so that the second request has to switch back to it; without this
    // step the last check would hold even if the request did nothing.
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
    // Withdrawn only after the page is open, since the test is about a page that already exists.
    // The rights source reads this member, so the next query sees the change.
    rights.aiConfig = false;
    DeviceIteminfo device;
    window.quickOpenAIConfig(&device);
    EXPECT_EQ(page->tabWidget()->currentIndex(), tab);
    // Still null, so the refused request did not build the attendance page behind the current tab
    // either.
    EXPECT_EQ(page->attendancePage(), nullptr);
}

// Returns the index of the tab whose data holds the page's address, or -1 if there is none. The
// addresses are compared as void pointers, so the page is passed as QWidget, the type whose
// address is expected in the tab data. Taking KvWindBase lets it serve the main window and a sub
// window alike.
int faceTabOf(KvWindBase &window, QWidget *page)
{
    for (int i = 0; i < window.titleBar()->count(); ++i)
        if (window.titleBar()->getData(i).value<void *>() == page)
            return i;
    return -1;
}

// Closing the page's tab keeps the attendance edits, also when the operator
// dragged the page into a window of its own first.
TEST_F(FaceConfigShell, closing_its_tab_saves_the_attendance_settings_in_any_window)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    kvAttendanceConfigTable store;
    // Declared after the store, so it is destroyed first, while the store it lent still exists.
    kvtest::SlotLease<kvAttendanceConfigTable> lease;
    lease.lend(Model_ServiceLocator::attendanceConfig, &store);
    Holiday_data_ newYear;
    newYear.Holiday = QStringLiteral("New Year");
    newYear.Days = 1;
    newYear.Holiday_type = 1;
    newYear.Date = QDate(2026, 1, 1);
    for (bool subWindow : {false, true}) {
        SCOPED_TRACE(subWindow ? "sub window" : "main window");
        // Empties the table for each pass; otherwise the holiday saved in the first pass would
        // still be there in the second and hide a missing save.
        store.insertHolidayData({});
        MainWindow window;
        window.openSubWindow(KvFaceConfig::kPageNumber, true);
        auto *page = qobject_cast<KvFaceConfig *>(window.isPageExist(kFaceConfigKey));
        ASSERT_NE(page, nullptr);
        page->tabWidget()->setCurrentIndex(1);
        ASSERT_NE(page->attendancePage(), nullptr);
        // Changes the widget only. The check for an empty store before the close confirms that
        // nothing has been written yet.
        page->attendancePage()->holidayPage()->setHolidayData({newYear});
        // The window whose title bar carries the page's tab; the close request has to go to that
        // one, with the index counted in its own bar.
        KvWindBase *holder = &window;
        if (subWindow) {
            // As a drag out of the main window and a drop outside every title bar does.
            ASSERT_TRUE(window.removeDragTab(faceTabOf(window, page), false));
            auto *sub = new KvWindBase(nullptr, true);
            sub->setSubWindowFlag();
            window.subWindows().append(sub);
            page->setParent(sub);
            sub->insertTab(0, page, QString(), QString(), QStringLiteral("Face"), false);
            ASSERT_GE(sub->pageStack()->indexOf(page), 0);
            holder = sub;
        }
        ASSERT_TRUE(store.getholiday().isEmpty());
        emit holder->titleBar()->tabCloseRequested(faceTabOf(*holder, page));
        // Exactly one row: the close saved the edit and did not store it twice.
        ASSERT_EQ(store.getholiday().size(), 1);
        EXPECT_EQ(store.getholiday().first().Holiday, QStringLiteral("New Year"));
    }
}

} // namespace
