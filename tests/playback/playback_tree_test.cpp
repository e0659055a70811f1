// The basic playback page over the shared device tree model: the tree lists
// the channels under their devices (so that they can be checked for
// playback) and the channel filter narrows it by name.
#include "PreviewTreeFixture.h"
#include "KvTestSupport.h"

#include "DbTestSupport.h"
#include "FakeSdk.h"
#include "KvAppSettings.h"
#include "KvDbSchema.h"
#include "KvPlainDeviceHooks.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"

#include <QTest>

#include "KvLineEditFades.h"

#include "kvBaseLineEdit.h"
#include "kvTreeModelProxy.h"
#include "widget_basic_playback.h"
#include "KvTreeView.h"
#include "kvItemData.h"
#include "kvPlayVideoBackupWidget.h"
#include "Widget_Playback_Smart.h"

using namespace pvtest;

namespace {

class PlaybackTree : public TreePage {
protected:
    void TearDown() override
    {
        if (playback)
            kvtest::settleClearButtonFades(playback.get());
        playback.reset();
        TreePage::TearDown();
    }
    bool shown(quint64 channelId) const
    {
        return playback->treeProxy()->mapFromSource(model->getModelIndex(model->getmChannel().value(channelId)))
            .isValid();
    }
    std::unique_ptr<widget_basic_playback> playback;
};

TEST_F(PlaybackTree, channels_are_listed_and_the_filter_narrows_them_by_name)
{
    playback = std::make_unique<widget_basic_playback>(nullptr, 4);
    for (quint64 id : {101, 104, 201, 202})
        EXPECT_TRUE(shown(id)) << id;
    playback->channelFilter()->setText(QStringLiteral("b2"));
    EXPECT_TRUE(shown(202));
    EXPECT_FALSE(shown(101));
    EXPECT_FALSE(shown(201));
    EXPECT_EQ(playback->treeProxy()->regExp().patternSyntax(), QRegExp::FixedString);
    playback->channelFilter()->setText(QStringLiteral("A1")); // case-insensitive, fixed text
    EXPECT_TRUE(shown(101));
    EXPECT_FALSE(shown(202));
    playback->channelFilter()->clear();
    EXPECT_TRUE(shown(202) && shown(101));
}

// The backup page lists the same tree for its own check boxes: the filter
// narrows it, a double click opens or closes a device but not a channel,
// and the channels checked for backup are the ones its search asks for.
TEST_F(PlaybackTree, backup_page_tree_filters_folds_and_gives_the_backup_checked_channels)
{
    kvPlayVideoBackupWidget backup;
    ASSERT_NE(backup.treeView(), nullptr);
    auto *proxy = qobject_cast<kvTreeModelProxy *>(backup.treeView()->model());
    ASSERT_NE(proxy, nullptr);
    auto visible = [&](quint64 id) {
        return proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(id))).isValid();
    };
    EXPECT_TRUE(visible(101) && visible(202));
    backup.filter()->setText(QStringLiteral("b2"));
    EXPECT_TRUE(visible(202));
    EXPECT_FALSE(visible(101));
    backup.filter()->clear();

    const QModelIndex channel = proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(101)));
    const QModelIndex device = channel.parent();
    ASSERT_TRUE(device.isValid());
    ASSERT_TRUE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(channel);
    EXPECT_TRUE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(device);
    EXPECT_FALSE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(device);
    EXPECT_TRUE(backup.treeView()->isExpanded(device));
    backup.onTreeViewDoubleClicked(QModelIndex()); // nothing

    model->getmChannel().value(202)->setCheckState(kvTree::BackupPlaybackRole, 2);
    QList<kvChannelData *> checked;
    model->getBackupChList(checked);
    EXPECT_EQ(checked, QList<kvChannelData *>{model->getmChannel().value(202)});
    model->getmChannel().value(202)->setCheckState(kvTree::BackupPlaybackRole, 0);
    backup.resize(1243, 765);
    backup.show();
    backup.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_tree_pane.png"));
    kvtest::settleClearButtonFades(&backup);
}

// The smart page's tree has the same filter; a double click on a device row
// (through the tree) opens or closes it, one on a channel does nothing.
TEST_F(PlaybackTree, smart_page_tree_filters_and_folds_devices)
{
    Widget_Playback_Smart smart;
    auto *proxy = qobject_cast<kvTreeModelProxy *>(smart.treeView()->model());
    ASSERT_NE(proxy, nullptr);
    auto visible = [&](quint64 id) {
        return proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(id))).isValid();
    };
    EXPECT_TRUE(visible(101) && visible(202));
    EXPECT_EQ(smart.filterField()->placeholderText(), LoadStringFromID(475));
    smart.filterField()->setText(QStringLiteral("b2"));
    EXPECT_TRUE(visible(202));
    EXPECT_FALSE(visible(101));
    smart.filterField()->clear();
    EXPECT_TRUE(visible(101));

    const QModelIndex channel = proxy->mapFromSource(model->getModelIndex(model->getmChannel().value(101)));
    const QModelIndex device = channel.parent();
    ASSERT_TRUE(device.isValid());
    ASSERT_TRUE(smart.treeView()->isExpanded(device));
    emit smart.treeView()->doubleClicked(channel);
    EXPECT_TRUE(smart.treeView()->isExpanded(device));
    emit smart.treeView()->doubleClicked(device);
    EXPECT_FALSE(smart.treeView()->isExpanded(device));
    emit smart.treeView()->doubleClicked(device);
    EXPECT_TRUE(smart.treeView()->isExpanded(device));
    kvtest::settleClearButtonFades(&smart);
}

// The basic page's tree over a real "base" copy, its devices in the
// registry's device model, as the device row's login button needs them.
class PlaybackTreeLogin : public PlaybackTree {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        Model_ServiceLocator::setDeviceModelHooks(&hooks);
        Model_ServiceLocator::kv_nLoginType = 0;
        PlaybackTree::SetUp();
        KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
        ASSERT_NE(devices, nullptr);
        for (quint64 id : {1, 2})
            devices->addDeviceInfo(dev(id), false);
        dbtest::baseRows(QStringLiteral("INSERT INTO TDevice(ID, Name, AutoLogin) VALUES(2, 'NVR-B', 1)"));
    }
    void TearDown() override
    {
        if (KvAppSettings *s = Model_ServiceLocator::getSettings())
            s->company.clear();
        Model_ServiceLocator::kv_nLoginType = 0;
        PlaybackTree::TearDown();
        Model_ServiceLocator::setDeviceModelHooks(nullptr);
    }
    // A left press and release at the right end of the device row of group
    // `groupId`, where its login or logout button stands.
    void pressButton(quint64 groupId)
    {
        KvTreeView *view = playback->treeView();
        const QModelIndex row = playback->treeProxy()->mapFromSource(idx(grp(groupId)));
        ASSERT_TRUE(row.isValid());
        view->scrollTo(row);
        const QRect r = view->visualRect(row);
        ASSERT_GT(r.width(), 40);
        const QPoint at(r.right() - 14, r.center().y());
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static QString storedAutoLogin()
    {
        return dbtest::baseRows(QStringLiteral("SELECT AutoLogin FROM TDevice WHERE ID = 2")).value(0);
    }

    dbtest::Databases dbs;
    kvtest::PlainDeviceHooks hooks;
};

// The device row's button logs the device out while it is online and in
// while it is offline; the edition that logs in only the devices marked for
// it keeps that choice on the device and in the device table, the others
// leave both alone. In device-login mode the button does nothing.
TEST_F(PlaybackTreeLogin, the_device_button_logs_in_and_out_and_the_edition_keeps_the_choice)
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    ASSERT_NE(settings, nullptr);
    playback = std::make_unique<widget_basic_playback>(nullptr, 4);
    playback->resize(1280, 720);
    playback->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(playback.get(), kvtest::deadlineMs(5000)));
    DeviceIteminfo *b = dev(2);
    struct Case {
        const char *company;
        bool keeps;
    } cases[] = {{"DRUMET", true}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.company);
        settings->company = QLatin1String(c.company);
        b->m_autoLogin = true;
        dbtest::baseRows(QStringLiteral("UPDATE TDevice SET AutoLogin = 1 WHERE ID = 2"));
        grp(11)->setStatus(0);
        pressButton(11);
        EXPECT_TRUE(kvtest::waitUntil([b] { return !b->m_logined; }, 5000));
        EXPECT_EQ(b->m_autoLogin, !c.keeps);
        EXPECT_EQ(storedAutoLogin(), c.keeps ? QStringLiteral("0") : QStringLiteral("1"));

        b->m_autoLogin = !c.keeps ? false : b->m_autoLogin;
        dbtest::baseRows(QStringLiteral("UPDATE TDevice SET AutoLogin = 0 WHERE ID = 2"));
        const int logins = FakeSdk::instance().count("kv_device_login_ex");
        grp(11)->setStatus(1);
        pressButton(11);
        EXPECT_TRUE(kvtest::waitUntil(
            [logins] { return FakeSdk::instance().count("kv_device_login_ex") == logins + 1; }, 5000));
        EXPECT_EQ(b->m_autoLogin, c.keeps);
        EXPECT_EQ(storedAutoLogin(), c.keeps ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Logged in to one device directly: the button is not there to press.
    settings->company = QStringLiteral("DRUMET");
    Model_ServiceLocator::kv_nLoginType = 1;
    const int logins = FakeSdk::instance().count("kv_device_login_ex");
    b->m_autoLogin = false;
    grp(11)->setStatus(1);
    pressButton(11);
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), logins);
    EXPECT_FALSE(b->m_autoLogin);
    Model_ServiceLocator::kv_nLoginType = 0;
    kvtest::settleClearButtonFades(playback.get());
}

} // namespace
