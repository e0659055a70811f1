// The shell and the data analysis window: page 19 opens the window through
// the creator that start-up installs; the attendance scene's request opens
// (or brings back) the window on its attendance page with the device, and
// without the data-analysis right only says so. The attendance scene page
// (page 16) shows its windows' names and counter bars only while it is the
// main window's current page.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppAttendanceScene.h"
#include "KvAppDataAnalysis.h"
#include "KvAppDeviceHooks.h"
#include "KvAttendance.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvShellServices.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ShellDeviceTree.h"
#include "ShellTestInstall.h"
#include "kvAISceneAttendance.h"
#include "kvAISceneScreen.h"
#include "kvAttendanceDataAnalysis.h"
#include "kvDataAnalysis.h"
#include "kvDataAnalysisCross.h"
#include "kvDataAnalysisFace.h"
#include "kvDataAnalysisHeatMap.h"
#include "kvDataAnalysisHumanVehicle.h"
#include "KvTreeView.h"
#include "kvTreeModelProxy.h"

#include <QPushButton>
#include <QStackedWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr int kNoRightText = 1751;
const QString kPageKey = QStringLiteral("Data_Analysis");

class DataAnalysisShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        Model_MsgHelper::setInstance(&helper);
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        kvappanalysis::install();
        KvShellServices::instance()->setRightsSource([this] { return rights; });
    }
    void TearDown() override
    {
        KvShellServices::instance()->setRightsSource(nullptr);
        KvShellServices::instance()->registerPage(kvDataAnalysis::kPageNumber, nullptr);
        KvShellServices::instance()->registerPage(kvAISceneAttendance::kPageNumber, nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }

    Model_MsgHelper helper;
    KvUserRights rights = KvUserRights::superUser();
};

TEST_F(DataAnalysisShell, attendance_request_opens_page_four_with_the_device_also_on_an_open_window)
{
    MainWindow window;
    DeviceIteminfo device;
    window.openSubWindow(kvDataAnalysis::kPageNumber, true);
    auto *page = qobject_cast<kvDataAnalysis *>(window.isPageExist(kPageKey));
    ASSERT_NE(page, nullptr);
    page->buttons()[2]->click();
    ASSERT_EQ(page->stack()->currentIndex(), kvDataAnalysis::CrossPage);

    window.quickOpenAISearch(&device);
    EXPECT_EQ(window.isPageExist(kPageKey), page);
    EXPECT_EQ(page->stack()->currentIndex(), kvDataAnalysis::AttendancePage);
    EXPECT_TRUE(page->buttons()[4]->property("selected").toBool());
    EXPECT_EQ(page->attendancePage()->recordPage()->currentDevice(), &device);
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
}

TEST_F(DataAnalysisShell, the_face_attendance_page_opens_from_the_windows_last_button)
{
    MainWindow window;
    window.openSubWindow(kvDataAnalysis::kPageNumber, true);
    auto *page = qobject_cast<kvDataAnalysis *>(window.isPageExist(kPageKey));
    ASSERT_NE(page, nullptr);
    page->buttons().last()->click();
    EXPECT_EQ(page->stack()->currentIndex(), kvDataAnalysis::FaceAttendancePage);
    ASSERT_NE(page->faceAttendancePage(), nullptr);
    EXPECT_EQ(page->stack()->currentWidget(), static_cast<QWidget *>(page->faceAttendancePage()));
    EXPECT_EQ(page->buttons().last()->toolTip(), LoadStringFromID(1606));
}

TEST_F(DataAnalysisShell, attendance_request_creates_the_window_when_none_is_open)
{
    MainWindow window;
    DeviceIteminfo device;
    ASSERT_EQ(window.isPageExist(kPageKey), nullptr);
    window.quickOpenAISearch(&device);
    auto *page = qobject_cast<kvDataAnalysis *>(window.isPageExist(kPageKey));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->stack()->currentIndex(), kvDataAnalysis::AttendancePage);
    EXPECT_EQ(page->attendancePage()->recordPage()->currentDevice(), &device);
}

TEST_F(DataAnalysisShell, without_the_right_only_message_1751_is_shown)
{
    MainWindow window;
    DeviceIteminfo device;
    window.openSubWindow(kvDataAnalysis::kPageNumber, true);
    auto *page = qobject_cast<kvDataAnalysis *>(window.isPageExist(kPageKey));
    ASSERT_NE(page, nullptr);
    rights.dataAnalyze = false;
    window.quickOpenAISearch(&device);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kNoRightText));
    EXPECT_EQ(page->stack()->currentIndex(), kvDataAnalysis::FacePage);
    EXPECT_EQ(page->attendancePage()->recordPage()->currentDevice(), nullptr);
}

TEST_F(DataAnalysisShell, the_attendance_scene_shows_its_display_bars_only_while_it_is_the_current_page)
{
    kvappattendancescene::install();
    MainWindow window;
    window.openSubWindow(kvAISceneAttendance::kPageNumber, true);
    auto *scene = qobject_cast<kvAISceneAttendance *>(window.isPageExist(QStringLiteral("Face_Attendance")));
    ASSERT_NE(scene, nullptr);
    QStackedWidget *stack = window.pageStack();
    ASSERT_EQ(stack->currentWidget(), scene);
    EXPECT_TRUE(scene->preview()->displayBarFlag());

    window.openSubWindow(kvDataAnalysis::kPageNumber, true);
    ASSERT_NE(stack->currentWidget(), scene);
    EXPECT_FALSE(scene->preview()->displayBarFlag()) << "another page was made current";

    window.openSubWindow(kvAISceneAttendance::kPageNumber, true);
    EXPECT_EQ(window.isPageExist(QStringLiteral("Face_Attendance")), scene) << "opening it again raises the page";
    EXPECT_EQ(stack->currentWidget(), scene);
    EXPECT_TRUE(scene->preview()->displayBarFlag());
}

} // namespace

namespace {
// The analysis pages list the devices the tree's filters let through, from
// the marks the device object sets on its group through start-up's hooks.
TEST(DataAnalysisDeviceTree, the_heat_map_page_lists_an_http_device_once_its_login_information_arrives)
{
    shelltest::useTestInstall();
    KvAppDeviceHooks hooks;
    DeviceIteminfo::setHooks(&hooks);
    struct HooksReset {
        ~HooksReset() { DeviceIteminfo::setHooks(nullptr); }
    } hooksReset;
    {
        shelltest::DeviceTree models;
        ASSERT_NE(models.devices(), nullptr);
        kvTreeModel *tree = models.tree();
        ASSERT_NE(tree, nullptr);
        DeviceIteminfo *device = models.device(601, 20, QStringLiteral("Shop camera"));
        models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
        kvGroupData *group = models.group(20, 1, QStringLiteral("Shop camera"), kvTree::Group);

        kvDataAnalysisHeatMap page(nullptr, tree);
        auto *view = page.findChild<KvTreeView *>();
        ASSERT_NE(view, nullptr);
        auto *proxy = qobject_cast<kvTreeModelProxy *>(view->model());
        ASSERT_NE(proxy, nullptr);
        auto listed = [&] {
            proxy->update();
            return proxy->mapFromSource(tree->getModelIndex(group)).isValid();
        };

        // Logged in and able to make heat maps, but its login information has not come.
        device->m_logined = true;
        device->m_loginResult = 0;
        device->m_supportHeatMap = true;
        tree->updateGrpIconStatusForDev(device);
        EXPECT_FALSE(listed());
        // The HTTP API's login information marks the group: the page lists it.
        device->updateLoginInfo(QJsonObject{{QStringLiteral("info"),
                                             QJsonObject{{QStringLiteral("isApiDev"), true},
                                                         {QStringLiteral("protocol"), QStringLiteral("http")},
                                                         {QStringLiteral("real_port"), 80}}}});
        EXPECT_TRUE(listed());
        // A logout takes the mark (and the device) away again.
        device->logout(false, false, false, true);
        tree->updateGrpIconStatusForDev(device);
        EXPECT_FALSE(listed());
    }
}

// Each statistics page re-reads which devices it lists when the device model
// reports a connection change, not only at the tree's own deferred refresh:
// the group's marks change here without the tree hearing of it, and only the
// device model's signal, delivered at once, can make the page see them.
struct StatusPageRow {
    const char *name;
    std::function<QWidget *(kvTreeModel *)> make;
    std::function<void(kvGroupData *)> able;
};

class DataAnalysisConnectionStatus : public ::testing::TestWithParam<StatusPageRow> {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
    void SetUp() override
    {
        DeviceIteminfo::setHooks(&hooks);
        models = std::make_unique<shelltest::DeviceTree>();
    }
    void TearDown() override
    {
        models.reset();
        DeviceIteminfo::setHooks(nullptr);
    }
    KvAppDeviceHooks hooks;
    std::unique_ptr<shelltest::DeviceTree> models;
};

// The first change of a burst re-filters at once; one that follows it within
// the coalescing window re-filters when the window ends.
TEST_P(DataAnalysisConnectionStatus, a_connection_change_refilters_the_page_tree_at_once)
{
    const StatusPageRow row = GetParam();
    kvTreeModel *tree = models->tree();
    ASSERT_NE(models->devices(), nullptr);
    ASSERT_NE(tree, nullptr);
    models->device(601, 20, QStringLiteral("Shop camera"));
    models->group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
    kvGroupData *group = models->group(20, 1, QStringLiteral("Shop camera"), kvTree::Group);
    row.able(group);
    group->loginInfoKnown = true;
    group->setStatus(0);

    std::unique_ptr<QWidget> page(row.make(tree));
    auto *view = page->findChild<KvTreeView *>();
    ASSERT_NE(view, nullptr);
    auto *proxy = qobject_cast<kvTreeModelProxy *>(view->model());
    ASSERT_NE(proxy, nullptr);
    auto listed = [&] { return proxy->mapFromSource(tree->getModelIndex(group)).isValid(); };
    proxy->update();
    ASSERT_TRUE(listed());

    // Offline: the page drops the device as soon as the model says so.
    group->setStatus(1);
    EXPECT_TRUE(listed()); // nothing told the page yet
    emit models->devices()->devConnectStatusChange(601);
    EXPECT_FALSE(listed());
    // Back online: listed again, at the latest when the window ends.
    group->setStatus(0);
    emit models->devices()->devConnectStatusChange(601);
    EXPECT_TRUE(kvtest::waitUntil(listed, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DataAnalysisConnectionStatus,
    ::testing::Values(
        StatusPageRow{"face", [](kvTreeModel *t) -> QWidget * { return new kvDataAnalysisFace(nullptr, t); },
                      [](kvGroupData *g) { g->faceCapable = true; }},
        StatusPageRow{"human_vehicle",
                      [](kvTreeModel *t) -> QWidget * { return new kvDataAnalysisHumanVehicle(nullptr, t); },
                      [](kvGroupData *g) { g->humanVehicleCapable = true; }},
        StatusPageRow{"cross", [](kvTreeModel *t) -> QWidget * { return new kvDataAnalysisCross(nullptr, t); },
                      [](kvGroupData *g) { g->crossCountCapable = true; }},
        StatusPageRow{"heat_map", [](kvTreeModel *t) -> QWidget * { return new kvDataAnalysisHeatMap(nullptr, t); },
                      [](kvGroupData *g) { g->heatMapCapable = true; }}),
    [](const ::testing::TestParamInfo<StatusPageRow> &info) { return std::string(info.param.name); });
} // namespace
