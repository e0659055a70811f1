// Choosing the recorder of the external command page in its device tree:
// the registry's shared tree and device model as start-up makes them, over
// the tree's fake environment (two recorders, one channel).
#include "SerialPageAids.h"

#include "KvEquipmentModel.h"
#include "kvTreeEnv.h"
#include "kvTreeModelProxy.h"
#include "tree_fixture.h"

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

} // namespace
