// The shell and the device management page: page 6 opens the page through
// its creator, and in the Tolva edition a start without devices shows the
// start choice, whose answer opens the page and starts its wizard.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAlarmConfigDelege.h"
#include "KvAppDeviceTrees.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvEquipmentmanagement.h"
#include "KvPlayBackModelDelege.h"
#include "KvRoleCheckDelegate.h"
#include "KvShellServices.h"
#include "KvShownMessage.h"
#include "KvTableView.h"
#include "Model_MsgHelper.h"
#include "Widget_Device_Online.h"
#include "KvTestSupport.h"
#include "ShellTestInstall.h"
#include "KvThemeResources.h"
#include "MainWindow.h"
#include "TitleBar.h"
#include "Model_ServiceLocator.h"
#include "kvItemData.h"
#include "kvWizardWidget.h"

#include <QApplication>
#include <QNetworkInterface>
#include <QTest>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class DevicePageShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shelltest::useTestInstall();
    }
    void SetUp() override
    {
        KvShellServices::instance()->registerPage(6, [](QWidget *parent) { return new KvEquipmentmanagement(parent); });
        kv::setTimeScale(100);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        KvShellServices::instance()->registerPage(6, nullptr);
        KvAppSettings::instance()->isTolva = false;
        kv::setTimeScale(1);
    }
};

} // namespace

TEST_F(DevicePageShell, tolva_start_without_devices_asks_and_opens_the_page_on_its_online_tab)
{
    KvAppSettings::instance()->isTolva = true;
    QStringList asked;
    kvwidgets::setDialogRunner([&asked](Dialog_Base *dialog) {
        asked << dialog->contentWidget()->metaObject()->className();
        return kvWizardWidget::kResultSearch;
    });
    MainWindow window;
    window.onShowctrl();
    ASSERT_TRUE(kvtest::waitUntil([&] { return window.isPageExist(QStringLiteral("Device_Management")); }, 5000));
    EXPECT_EQ(asked, QStringList{"kvWizardWidget"});
    auto *page = qobject_cast<KvEquipmentmanagement *>(window.isPageExist(QStringLiteral("Device_Management")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tabWidget->currentWidget(), page->onlineDevices());
}

TEST_F(DevicePageShell, closing_the_start_choice_opens_nothing_and_other_editions_never_ask)
{
    int asked = 0;
    kvwidgets::setDialogRunner([&asked](Dialog_Base *) {
        ++asked;
        return int(ResultCancelled);
    });
    {
        MainWindow window;
        window.onShowctrl(); // not the Tolva edition
        QTest::qWait(50);
        EXPECT_EQ(asked, 0);
    }
    KvAppSettings::instance()->isTolva = true;
    MainWindow window;
    window.showStartWizard();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.isPageExist(QStringLiteral("Device_Management")), nullptr);
    // Page 6 opened by hand is the device management page.
    window.openSubWindow(6, true);
    EXPECT_NE(qobject_cast<KvEquipmentmanagement *>(window.isPageExist(QStringLiteral("Device_Management"))), nullptr);
}

// The tab of the device management page does not close while its online
// device list searches: the operator is told to wait, and once the search
// has ended the tab closes.
TEST_F(DevicePageShell, the_device_page_keeps_its_tab_while_a_device_search_runs)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    // The discovery group on loopback, on ports of this process's own.
    KvMulticastTransport loopback;
    loopback.group = QHostAddress(QStringLiteral("127.0.0.1"));
    loopback.port = kvtest::freeLoopbackPort();
    loopback.localPort = kvtest::freeUdpPort();
    loopback.addresses = [] {
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(QStringLiteral("127.0.0.2")));
        return QList<KvMulticastAddress>{{QNetworkInterface::interfaceFromName(QStringLiteral("lo")), entry}};
    };
    Widget_Device_Online::setMulticastTransport(loopback);
    {
        MainWindow window;
        window.openSubWindow(6, true);
        auto *page = qobject_cast<KvEquipmentmanagement *>(window.isPageExist(QStringLiteral("Device_Management")));
        ASSERT_NE(page, nullptr);
        auto *online = qobject_cast<Widget_Device_Online *>(page->onlineDevices());
        ASSERT_NE(online, nullptr);
        auto closeTab = [&window, page] {
            for (int i = 0; i < window.titleBar()->count(); ++i)
                if (window.titleBar()->getData(i).value<void *>() == static_cast<QWidget *>(page))
                    emit window.titleBar()->tabCloseRequested(i);
        };
        online->refresh();
        ASSERT_FALSE(online->canBeCloseOrNot());
        closeTab();
        EXPECT_EQ(window.isPageExist(QStringLiteral("Device_Management")), page);
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1717));
        // Closing every tab ends although the page refuses (asked without a
        // bound, it would be asked for ever); the page keeps its tab.
        window.removeAllTab();
        EXPECT_EQ(window.isPageExist(QStringLiteral("Device_Management")), page);
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1717));
        // Nor is it pulled out to a window of its own.
        for (int i = 0; i < window.titleBar()->count(); ++i)
            if (window.titleBar()->getData(i).value<void *>() == static_cast<QWidget *>(page))
                emit window.titleBar()->tabLeave(i);
        EXPECT_TRUE(kvtest::waitUntil(
            [&helper] { return kvtest::takeShownMessage(helper) == LoadStringFromID(2415); }, 10000));
        EXPECT_EQ(window.isPageExist(QStringLiteral("Device_Management")), page);
        EXPECT_EQ(page->window(), static_cast<QWidget *>(&window));
        ASSERT_TRUE(kvtest::waitUntil([online] { return online->canBeCloseOrNot(); }, 60000));
        closeTab();
        EXPECT_EQ(window.isPageExist(QStringLiteral("Device_Management")), nullptr);
        EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
    }
    Widget_Device_Online::setMulticastTransport(std::nullopt);
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab, nullptr);
    Model_MsgHelper::setInstance(nullptr);
}

// The online device list sets a pointing hand over its buttons; leaving the
// table over one takes it back, so the rest of the window keeps the arrow.
TEST_F(DevicePageShell, leaving_the_online_device_list_over_a_button_gives_the_arrow_back)
{
    kvappdevicetrees::install(); // as start-up does
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    MainWindow window;
    window.openSubWindow(6, true);
    auto *page = qobject_cast<KvEquipmentmanagement *>(window.isPageExist(QStringLiteral("Device_Management")));
    ASSERT_NE(page, nullptr);
    page->tabWidget->setCurrentWidget(page->onlineDevices());
    auto *table = page->onlineDevices()->findChild<KvTableView *>(QStringLiteral("OnlineTableView"));
    ASSERT_NE(table, nullptr);
    QApplication::setOverrideCursor(Qt::PointingHandCursor); // as over a row's button
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(table, &leave);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // With no hand set, leaving takes nothing away.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QCoreApplication::sendEvent(table, &leave);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QApplication::restoreOverrideCursor();
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab, nullptr);
}

TEST(DeviceTreeDelegates, the_device_pages_trees_take_the_alarm_and_the_playback_pages_delegates)
{
    kvappdevicetrees::install();
    QTreeView view;
    auto *group = qobject_cast<KvAlarmConfigDelege *>(
        kvdevices::makeCheckDelegate(kvdevices::CheckTree::CustomGroupSource, &view));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mode(), KvAlarmConfigDelege::CustomGroup);
    EXPECT_EQ(group->parent(), &view);
    auto *import = qobject_cast<KvPlayBackModelDelege *>(
        kvdevices::makeCheckDelegate(kvdevices::CheckTree::ImportChannelsSource, &view));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->checkRole(), int(kvTree::PlaybackRole));
    EXPECT_EQ(import->parent(), &view);
    kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::CustomGroupSource, nullptr);
    kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::ImportChannelsSource, nullptr);
    EXPECT_NE(qobject_cast<KvRoleCheckDelegate *>(
                  kvdevices::makeCheckDelegate(kvdevices::CheckTree::CustomGroupSource, &view)),
              nullptr);
}
