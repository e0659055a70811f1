// Choosing the recorder of the external command page in its device tree:
// the registry's shared tree and device model as start-up makes them, over
// the tree's fake environment (two recorders, one channel).
#include "SerialPageAids.h"

#include "KvClientStyleSheet.h"
#include "KvEquipmentModel.h"
#include "KvTreeView.h"
#include "kvTreeEnv.h"
#include "kvTreeModelProxy.h"
#include "tree_fixture.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

using serialtest::PageTest;

// The device model that the registry makes holds the environment's devices.
struct TreeHooks : serialtest::DirectLoginHooks {
    treetest::FakeEnv *env = nullptr;
    KvEquipmentModel *createDevicesModel(QObject *parent) override
    {
        auto *model = new KvEquipmentModel(parent);
        for (auto &d : env->devs)
            model->addDeviceInfo(d.second.get(), false);
        return model;
    }
    void destroyDevicesModel(KvEquipmentModel *model) override { delete model; }
};

class TreeSelection : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        env.addDevice(1, 10, QStringLiteral("NVR-A"))->m_loginResult = 0;
        env.addDevice(2, 11, QStringLiteral("NVR-B"))->m_loginResult = 2; // not logged in
        env.online << 1 << 2;
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(2, QStringLiteral("Custom"), 0, 10),
                            treetest::groupRow(10, QStringLiteral("NVR-A"), 1),
                            treetest::groupRow(11, QStringLiteral("NVR-B"), 1)};
        env.storedChannels = {treetest::channelRow(101, QStringLiteral("A1"), 10, 1, 0)};
        treeHooks.env = &env;
        Model_ServiceLocator::setDeviceModelHooks(&treeHooks);
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        locator = std::make_unique<Model_ServiceLocator>();
        locator->createServices();
        tree = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(tree, nullptr);
        tree->InitData(nullptr);
        tree->copyGroupData(true);
        tree->copyChannelData();
        tree->initModel();
    }
    void TearDown() override
    {
        page.reset();
        flushBase();
        locator.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        Model_ServiceLocator::setDeviceModelHooks(nullptr);
        kvTreeEnv::install(nullptr);
        PageTest::TearDown();
    }
    // The row the tree view shows with this name.
    QModelIndex shown(const QString &name) const
    {
        QAbstractItemModel *m = page->deviceProxy();
        const QModelIndexList hits =
            m->match(m->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    }

    treetest::FakeEnv env;
    TreeHooks treeHooks;
    std::unique_ptr<Model_ServiceLocator> locator;
    kvTreeModel *tree = nullptr;
};

TEST_F(TreeSelection, a_group_node_selects_its_recorder_and_a_channel_node_clears_it)
{
    openPage();
    EXPECT_FALSE(f().tool_user[0]->isEnabled());
    const QModelIndex a = shown("NVR-A");
    ASSERT_TRUE(a.isValid());
    page->doTreeItemClicked(a);
    ASSERT_NE(page->currentDevice(), nullptr);
    EXPECT_EQ(page->currentDevice()->m_name, "NVR-A");
    EXPECT_EQ(f().deviceNameLabel->text(), LoadStringFromID(2246) + "NVR-A");
    EXPECT_TRUE(f().tool_user[0]->isEnabled());
    EXPECT_TRUE(f().playBtn[0]->isEnabled());

    // A recorder that is not logged in is selected with its controls off.
    page->doTreeItemClicked(shown("NVR-B"));
    ASSERT_NE(page->currentDevice(), nullptr);
    EXPECT_EQ(page->currentDevice()->m_name, "NVR-B");
    EXPECT_FALSE(f().tool_user[0]->isEnabled());
    EXPECT_FALSE(f().tool_send->isEnabled());

    const QModelIndex channel = shown("A1");
    ASSERT_TRUE(channel.isValid());
    page->doTreeItemClicked(channel);
    EXPECT_EQ(page->currentDevice(), nullptr);
    EXPECT_EQ(f().deviceNameLabel->text(), LoadStringFromID(2247));
    EXPECT_FALSE(f().playBtn[0]->isEnabled());

    // The tree panel hides and shows again.
    page->show();
    f().m_pBtnShow->click();
    EXPECT_TRUE(f().m_pGroupTreeWidget->isHidden());
    f().m_pBtnShow->click();
    EXPECT_FALSE(f().m_pGroupTreeWidget->isHidden());
}

// On the client's dark style the page's tree names its recorders in light
// text (the tree model's node colour is dark), and the voice unit's "kill"
// check box keeps its whole text clear of the Stop Play button, in the
// window the client opens the page in at both screen sizes (1100 wide, or
// wider where the page needs it).
TEST_F(TreeSelection, the_dark_style_shows_the_tree_and_the_voice_row_controls_whole)
{
    kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    openPage();
    struct Size {
        QSize page;
        const char *name;
    };
    for (const Size &size : {Size{QSize(1100, 760), "serial_page_dark_1600x1000"},
                             Size{QSize(1100, 730), "serial_page_dark_1280x800"}}) {
        SCOPED_TRACE(size.name);
        page->resize(size.page);
        page->show();
        QCoreApplication::processEvents();
        auto *view = page->findChild<KvTreeView *>();
        ASSERT_NE(view, nullptr);
        view->expandAll();
        QCoreApplication::processEvents();
        const QModelIndex a = shown("NVR-A");
        ASSERT_TRUE(a.isValid());
        const QImage tree = view->viewport()->grab().toImage();
        EXPECT_GT(kvtest::brightestGray(tree, view->visualRect(a)), 140);

        QCheckBox *kill = f().checkBox;
        QPushButton *stop = f().pushButton;
        const QRect killAt(kill->mapTo(page.get(), QPoint()), kill->size());
        const QRect stopAt(stop->mapTo(page.get(), QPoint()), stop->size());
        EXPECT_FALSE(killAt.intersects(stopAt));
        EXPECT_GE(kill->width(), kill->sizeHint().width());
        EXPECT_TRUE(page->rect().contains(stopAt));
        // The page fits the width of a 1280-pixel screen with its frame.
        EXPECT_LE(page->minimumSizeHint().width(), 1260);
        kvtest::savePicture(page->grab().toImage(), QString::fromLatin1(size.name) + ".png");
    }
}

} // namespace
