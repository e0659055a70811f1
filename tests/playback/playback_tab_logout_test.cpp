// The playback tab when a device logs out: that device's channels checked in
// the basic list are unchecked (without the check box's notice) and the
// basic calendar is searched again; other devices' channels stay checked.
// A device group handed to the tab (the live tree's playback entry) opens
// the basic tab with the group's first four channels checked.
#include "tree_fixture.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeLogins.h"
#include "KvDeviceHooks.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback.h"
#include "widget_basic_playback.h"
#include "widget_tag_playback.h"
#include "KvTreeView.h"
#include "kvPlayVideoBackupWidget.h"
#include "kvpopupwidget.h"
#include <QTabWidget>
#include <QToolButton>
#include "kvGroupData.h"
#include "kvItemData.h"

#include <QSignalSpy>
#include <QtTest/QTest>
#include <QTimer>
#include <QDataStream>
#include <QMimeData>

#include "Widget_Playback_Video.h"

#include <functional>
#include <memory>

namespace {

using namespace treetest;

class PlaybackTabLogout : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        a = env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.addDevice(2, 11, QStringLiteral("NVR-B"));
        env.online << 1 << 2;
        env.storedGroups = {groupRow(1, QStringLiteral("Devices"), 0), groupRow(2, QStringLiteral("Custom"), 0, 10),
                            groupRow(10, QStringLiteral("NVR-A"), 1), groupRow(11, QStringLiteral("NVR-B"), 1)};
        for (quint64 i = 0; i < 5; ++i)
            env.storedChannels.append(channelRow(101 + i, QStringLiteral("A%1").arg(i + 1), 10, 1, i));
        env.storedChannels.append(channelRow(201, QStringLiteral("B1"), 11, 2, 0));
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        kvTreeEnv::install(&env);
        model = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(model, nullptr);
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
    }
    void TearDown() override
    {
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        kvTreeEnv::install(nullptr);
    }
    kvChannelData *ch(quint64 id) { return model->getmChannel().value(id, nullptr); }
    bool check(quint64 id)
    {
        kvChannelData *c = ch(id);
        return c && model->setData(model->getModelIndex(c), 2, kvTree::PlaybackRole);
    }

    FakeEnv env;
    DeviceIteminfo *a = nullptr;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
};

TEST_F(PlaybackTabLogout, a_logged_out_device_leaves_the_basic_list_and_others_stay)
{
    ASSERT_TRUE(check(101));
    ASSERT_TRUE(check(103));
    ASSERT_TRUE(check(201));
    Widget_Playback tab;
    QSignalSpy echo(model, &kvTreeModel::SendCkBoxChangeToPB);
    tab.searchRecFilesByMonth(a);
    EXPECT_EQ(ch(101)->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(ch(103)->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(ch(201)->checkState(kvTree::PlaybackRole), 2);
    EXPECT_EQ(echo.count(), 0); // unchecked by the program, not by a click
    EXPECT_EQ(model->getPlaybackCheckLs(false), QList<kvChannelData *>{ch(201)});
    // Again: nothing of that device is checked any more, nothing changes.
    tab.searchRecFilesByMonth(a);
    EXPECT_EQ(ch(201)->checkState(kvTree::PlaybackRole), 2);
    tab.searchRecFilesByMonth(nullptr);
}

// The device's logouts as the client makes them, on the fake device library,
// with the client's hook that tells the playback tabs: a logout that a new
// session follows (Edit Device and Save, the new login after the device
// ended its session, a refused login awaiting the next edit) leaves the
// device's channels checked, as their windows play again on that session;
// a logout for good unchecks them.
TEST_F(PlaybackTabLogout, a_logout_for_a_new_session_keeps_the_devices_channels_checked)
{
    kvtest::FakeLogins logins;
    struct TabHooks : KvDeviceHooks {
        Widget_Playback *tab = nullptr;
        void refreshRemotePlaybackMonth(DeviceIteminfo *device) override
        {
            if (tab)
                tab->searchRecFilesByMonth(device);
        }
    } hooks;
    DeviceIteminfo::setHooks(&hooks);
    struct Unhook {
        ~Unhook() { DeviceIteminfo::setHooks(nullptr); }
    } unhook;
    a->m_address = QStringLiteral("10.0.0.9");
    a->ResetLoginCurDev();
    logins.report("success");
    ASSERT_TRUE(a->isLoggedIn());
    Widget_Playback tab;
    hooks.tab = &tab;
    struct Case {
        const char *what;
        std::function<void()> act;
        bool kept;
    };
    const Case cases[] = {
        {"the device ends the session", [&] { logins.report("user or password error"); }, true},
        {"Edit Device and Save", [&] { a->ResetLoginCurDev(); }, true},
        {"the new login refused",
         [&] {
             a->ResetLoginCurDev();
             logins.report("user or password error");
         },
         true},
        {"a logout for good", [&] { a->logout(false, true, true, true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(check(101));
        ASSERT_TRUE(check(201));
        c.act();
        EXPECT_EQ(ch(101)->checkState(kvTree::PlaybackRole), c.kept ? 2 : 0);
        EXPECT_EQ(ch(201)->checkState(kvTree::PlaybackRole), 2) << "another device's channel stays";
        if (!a->m_conn)
            a->login(false, true, QString());
        logins.report("success");
        ASSERT_TRUE(a->isLoggedIn());
    }
}

TEST_F(PlaybackTabLogout, a_group_handed_to_the_tab_opens_the_basic_tab_with_its_first_four_channels)
{
    ASSERT_TRUE(check(201));
    Widget_Playback tab;
    QTabWidget *tabs = tab.tabWidget();
    tabs->setCurrentIndex(tabs->count() - 1);
    ASSERT_NE(tabs->currentIndex(), 0);
    kvGroupData *group = model->getGroupByGrpID(10);
    ASSERT_NE(group, nullptr);
    // The simulated devices never answer: the waiting dialog is ended as an
    // answer would end it.
    QTimer::singleShot(0, &tab, [&tab] { emit tab.basicPage()->basicStopDialog(); });
    tab.openDragDevResp(group);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), LoadStringFromID(2361));
    for (quint64 id : {101, 102, 103, 104})
        EXPECT_EQ(ch(id)->checkState(kvTree::PlaybackRole), 2) << id;
    EXPECT_EQ(ch(105)->checkState(kvTree::PlaybackRole), 0);
    // What was checked before is left for the group.
    EXPECT_EQ(ch(201)->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(model->getPlaybackCheckLs(false).size(), 4);
    tab.openDragDevResp(nullptr);
    EXPECT_EQ(model->getPlaybackCheckLs(false).size(), 4);
}

// Checking a channel for tags or for backup only changes check states (one
// device at a time); the page's tree must repaint so the boxes of the other
// device's channels go empty on screen.
TEST_F(PlaybackTabLogout, tag_and_backup_checks_repaint_their_pages_trees)
{
    Widget_Playback tab;
    tab.resize(1200, 800);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    struct Row {
        const char *page;
        QWidget *widget;
        KvTreeView *tree;
        int role;
    };
    ASSERT_NE(tab.tagPage(), nullptr);
    const Row rows[] = {
        {"tag", tab.tagPage(), tab.tagPage()->treeView(), kvTree::TagPlaybackRole},
        {"backup", tab.backupPage(), tab.backupPage()->treeView(), kvTree::BackupPlaybackRole},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.page);
        ASSERT_NE(r.tree, nullptr);
        tab.showPage(r.widget);
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++count;
                return false;
            }
        } paints;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(r.tree->window(), kvtest::deadlineMs(5000)));
        QCoreApplication::processEvents();
        r.tree->viewport()->installEventFilter(&paints);
        QCoreApplication::processEvents();
        paints.count = 0;
        ASSERT_TRUE(model->setData(model->getModelIndex(ch(101)), 2, r.role));
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, kvtest::deadlineMs(10000)));
        // Checking a channel of the other device clears the first one's box.
        paints.count = 0;
        ASSERT_TRUE(model->setData(model->getModelIndex(ch(201)), 2, r.role));
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, kvtest::deadlineMs(10000)));
        EXPECT_EQ(ch(101)->checkState(r.role), 0);
        r.tree->viewport()->removeEventFilter(&paints);
        model->setData(model->getModelIndex(ch(201)), 0, r.role);
    }
    tab.showPage(tab.tagPage());
    tab.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_tag_page_tree.png"));
}

// The search panes of the tag and backup pages sit in side bars whose
// handle folds them away and brings them back.
TEST_F(PlaybackTabLogout, tag_and_backup_search_panes_fold_into_side_bars)
{
    Widget_Playback tab;
    tab.resize(1200, 800);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    for (QWidget *page : {static_cast<QWidget *>(tab.tagPage()), static_cast<QWidget *>(tab.backupPage())}) {
        tab.showPage(page);
        QCoreApplication::processEvents();
        KvTreeView *tree = page == tab.tagPage() ? tab.tagPage()->treeView() : tab.backupPage()->treeView();
        ASSERT_NE(tree, nullptr);
        KvDockSideBar *dock = nullptr;
        for (QWidget *w = tree->parentWidget(); w && !dock; w = w->parentWidget())
            dock = qobject_cast<KvDockSideBar *>(w);
        ASSERT_NE(dock, nullptr) << page->metaObject()->className();
        EXPECT_TRUE(tree->isVisible());
        dock->handle()->click();
        EXPECT_FALSE(tree->isVisible());
        dock->handle()->click();
        EXPECT_TRUE(tree->isVisible());
    }
}

} // namespace

// The search pages' check boxes live in the shared device tree: closing the
// playback tab clears every page's checks in account login, so a reopened tab
// starts with nothing checked; logged in to one device directly they stay.
TEST_F(PlaybackTabLogout, closing_the_tab_clears_every_pages_checks_in_account_login_only)
{
    struct LoginType {
        int before = Model_ServiceLocator::kv_nLoginType;
        ~LoginType() { Model_ServiceLocator::kv_nLoginType = before; }
    } restore;
    const int roles[] = {kvTree::PlaybackRole, kvTree::SmartPlaybackRole, kvTree::PicturePlaybackRole,
                         kvTree::TagPlaybackRole, kvTree::EventPlaybackRole, kvTree::BackupPlaybackRole};
    for (int loginType : {0, 1}) {
        SCOPED_TRACE(loginType);
        Model_ServiceLocator::kv_nLoginType = loginType;
        auto tab = std::make_unique<Widget_Playback>();
        // Checked while the tab is open, as the pages' trees check them.
        for (int role : roles)
            ASSERT_TRUE(model->setData(model->getModelIndex(ch(102)), 2, role)) << role;
        ASSERT_EQ(model->getPlaybackCheckLs(false).size(), 1);
        tab.reset();
        const int expected = loginType == 0 ? Qt::Unchecked : Qt::Checked;
        for (int role : roles)
            EXPECT_EQ(ch(102)->checkState(role), expected) << role;
        EXPECT_EQ(model->getPlaybackCheckLs(false).size(), loginType == 0 ? 0 : 1);
        EXPECT_EQ(model->getPlaybackCheckLs(true).size(), loginType == 0 ? 0 : 1);
        for (int role : roles)
            model->setData(model->getModelIndex(ch(102)), 0, role);
    }
}

namespace {

std::unique_ptr<QMimeData> channelDrag(kvChannelData *channel)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << qint32(KvTreeView::kDragChannel) << qint64(reinterpret_cast<quintptr>(channel));
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QLatin1String(KvTreeView::kDragFormat), payload);
    return mime;
}

// A channel dropped from the tree on a basic window that shows another
// channel: the window is selected, the channel it showed leaves the basic
// check list and the dropped one joins it.
TEST_F(PlaybackTabLogout, a_channel_dropped_on_a_window_takes_the_place_of_its_channel_in_the_basic_list)
{
    Widget_Playback tab;
    // The simulated devices never answer: any waiting dialog is ended.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &tab, [&tab] { emit tab.basicPage()->basicStopDialog(); });
    stopper.start(100);
    QList<Widget_Playback_Video *> windows = tab.basicPage()->findChildren<Widget_Playback_Video *>();
    ASSERT_GE(windows.size(), 2);
    Widget_Playback_Video *target = windows.at(1);
    KvTreeView *tree = tab.basicPage()->treeView();
    ASSERT_TRUE(target->takeDrop(channelDrag(ch(101)).get(), tree));
    EXPECT_EQ(target->getChannel(), ch(101));
    EXPECT_EQ(ch(101)->checkState(kvTree::PlaybackRole), 2);
    ASSERT_TRUE(target->takeDrop(channelDrag(ch(103)).get(), tree));
    EXPECT_TRUE(target->isSelected());
    EXPECT_EQ(target->getChannel(), ch(103));
    EXPECT_EQ(ch(101)->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(ch(103)->checkState(kvTree::PlaybackRole), 2);
    EXPECT_EQ(model->getPlaybackCheckLs(false), QList<kvChannelData *>{ch(103)});
}

} // namespace
